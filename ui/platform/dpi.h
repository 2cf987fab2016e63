// The display scale: what a window's pixels per inch are, and a value given at 96 dpi at another.
#pragma once

#include "ui/platform/win.h"

namespace ui {

// The pixels per inch a window is shown at, else the screen's (system-wide) figure.
int WindowDpi(HWND hwnd);
// The screen's pixels per inch, as a system-aware program sees them.
int SystemDpi();

// A value given at 96 dpi, at another scale, rounded.
inline int ScaleFrom96(int value, int dpi) { return MulDiv(value, dpi, 96); }

}  // namespace ui
