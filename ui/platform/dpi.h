// The display scale: what a window's pixels per inch are, which face and
// height draws a font crisply at them, and which size of a picture to show.
#pragma once

#include <string>

#include "ui/platform/win.h"

namespace ui {

// The pixels per inch a window is shown at, else the screen's (system-wide) figure.
int WindowDpi(HWND hwnd);
// The screen's pixels per inch, as a system-aware program sees them.
int SystemDpi();

// A value given at 96 dpi, at another scale, rounded.
inline int ScaleFrom96(int value, int dpi) { return MulDiv(value, dpi, 96); }

// The face and character height that draw a font given at 96 dpi crisply
// at a scale. A bitmap face keeps its own sizes; where it has none within a
// pixel of the scaled height, a scalable face of the same kind stands in.
struct FontChoice {
  std::wstring face;
  int height = 0;  // character height in pixels
};
FontChoice ChooseCrispFont(const std::wstring& face, int height_at_96, int dpi, BYTE charset);

// Of "<base>_16", "_24" and "_32" in the resources, the size nearest 16 pixels
// scaled (the smaller on a tie, so it fits); the plain base name when none is there.
struct SizedPicture {
  std::wstring name;
  int size = 16;
};
SizedPicture NearestPicture(const wchar_t* base, int dpi);

}  // namespace ui
