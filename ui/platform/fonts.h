// Which face and height draws a font crisply at a display scale.
#pragma once

#include <string>

#include "ui/platform/win.h"

namespace ui {

// The face and character height that draw a font given at 96 dpi crisply
// at a scale. A bitmap face keeps its own sizes; where it has none within a
// pixel of the scaled height, a scalable face of the same kind stands in.
struct FontChoice {
  std::wstring face;
  int height = 0;  // character height in pixels
};
FontChoice ChooseCrispFont(const std::wstring& face, int height_at_96, int dpi, BYTE charset);

}  // namespace ui
