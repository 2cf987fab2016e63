/*
 * Reads pixels into a width-by-height grid of COLORREFs, either copied from the screen with BitBlt
 * or painted by a window through WM_PRINTCLIENT. Both public constructors feed the delegating one,
 * which makes a 32-bit top-down DIB section, lets the draw callback paint into it, then converts
 * the raw bytes. Commonest and Difference analyse finished readings, and ScreenRect and Overlap
 * give the screen rectangles to read.
 */
#include "screen_pixels.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace test {

ScreenPixels::ScreenPixels(const RECT& rect)
    : ScreenPixels(rect.right - rect.left, rect.bottom - rect.top, [&](HDC memory) {
        HDC screen = GetDC(nullptr);
        BitBlt(memory, 0, 0, rect.right - rect.left, rect.bottom - rect.top, screen, rect.left, rect.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
      }) {}

// The client rectangle starts at (0,0), so its right and bottom edges are the width and height.
ScreenPixels ScreenPixels::PaintedBy(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return ScreenPixels(client.right, client.bottom, [&](HDC memory) {
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  });
}

ScreenPixels::ScreenPixels(int width, int height, const std::function<void(HDC memory)>& draw)
    : width_(width), height_(height) {
  // A zero or negative size leaves an empty reading with no pixels, so At must not be called on
  // it.
  if (width_ <= 0 || height_ <= 0) {
    width_ = height_ = 0;
    return;
  }
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  // A negative height makes row 0 the top row, matching At's index y*width+x.
  info.bmiHeader.biHeight = -height_;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  draw(memory);
  // Completes any batched GDI drawing before the bits are read.
  GdiFlush();
  const auto* bgrx = static_cast<const BYTE*>(bits);
  pixels_.resize(static_cast<size_t>(width_) * height_);
  // Each pixel's bytes come as blue, green, red, unused, and RGB swaps them: bytes 10,20,30 give
  // RGB(0x30,0x20,0x10).
  for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = RGB(bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

COLORREF ScreenPixels::Commonest() const {
  std::map<COLORREF, int> counts;
  for (COLORREF pixel : pixels_) ++counts[pixel];
  COLORREF commonest = 0;
  int most = 0;
  for (auto [colour, count] : counts) {
    // The strict > keeps the first colour of a tie, and the map is ordered by value, so a tie goes
    // to the lowest COLORREF. An empty reading returns 0.
    if (count > most) commonest = colour, most = count;
  }
  return commonest;
}

std::string Difference(const ScreenPixels& a, const ScreenPixels& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "the readings differ in size";
  long count = 0;
  // The box starts inverted, so the first differing pixel sets all four sides.
  RECT box{a.Width(), a.Height(), -1, -1};
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      ++count;
      box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1), box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  char line[160];
  std::snprintf(line, sizeof line, "%ld pixels differ, within (%ld,%ld)-(%ld,%ld)", count, box.left, box.top,
                box.right, box.bottom);
  std::string text = line;
  if (count == 0) return text;
  // The first differing pixel of a few rows across the box, each as the two colours.
  for (int step = 0; step < 4; ++step) {
    // Samples the top row, the rows one and two thirds down, and the bottom row: for top 10 and
    // bottom 20 that gives 10, 13, 16 and 19. A sampled row with no difference adds nothing.
    const int y = box.top + (box.bottom - 1 - box.top) * step / 3;
    for (int x = box.left; x < box.right; ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      // Prints the COLORREF values, whose hex reads as blue, green, red.
      std::snprintf(line, sizeof line, "; at %d,%d %06lx vs %06lx", x, y, static_cast<unsigned long>(a.At(x, y)),
                    static_cast<unsigned long>(b.At(x, y)));
      text += line;
      break;
    }
  }
  return text;
}

RECT ScreenRect(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return rect;
}

RECT Overlap(HWND a, HWND b) {
  RECT first = ScreenRect(a), second = ScreenRect(b), overlap{};
  // IntersectRect leaves an all-zero rectangle when the windows do not overlap.
  IntersectRect(&overlap, &first, &second);
  return overlap;
}

}  // namespace test
