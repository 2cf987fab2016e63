// What the screen itself shows in a rectangle, read in one go: the pixels a
// user sees, whichever window painted them; or what one window paints of its
// own client area.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

class ScreenPixels {
 public:
  explicit ScreenPixels(const RECT& screen_rect);
  // What the window paints of its client area when asked to print it
  // (WM_PRINTCLIENT): its own surface and what is drawn on it, not the windows inside it.
  static ScreenPixels PaintedBy(HWND hwnd);
  // What draw paints on a black bitmap of that size.
  ScreenPixels(int width, int height, const std::function<void(HDC memory)>& draw);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Relative to the rectangle's top-left corner.
  COLORREF At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // The colour most pixels have.
  COLORREF Commonest() const;
  bool operator==(const ScreenPixels& other) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<COLORREF> pixels_;
};

// Where two readings of the same rectangle differ, for a failing check to
// show: how many pixels, their bounding box, and rows sampled from it.
std::string Difference(const ScreenPixels& a, const ScreenPixels& b);

// A window's rectangle on the screen, or the part of it that a second window overlaps.
RECT ScreenRect(HWND hwnd);
RECT Overlap(HWND a, HWND b);

}  // namespace test
