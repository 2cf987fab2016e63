#include "screen_pixels.h"

#include <map>

namespace test {

ScreenPixels::ScreenPixels(const RECT& rect)
    : ScreenPixels(rect.right - rect.left, rect.bottom - rect.top, [&](HDC memory) {
        HDC screen = GetDC(nullptr);
        BitBlt(memory, 0, 0, rect.right - rect.left, rect.bottom - rect.top, screen, rect.left, rect.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
      }) {}

ScreenPixels ScreenPixels::PaintedBy(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return ScreenPixels(client.right, client.bottom, [&](HDC memory) {
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  });
}

ScreenPixels::ScreenPixels(int width, int height, const std::function<void(HDC memory)>& draw)
    : width_(width), height_(height) {
  if (width_ <= 0 || height_ <= 0) {
    width_ = height_ = 0;
    return;
  }
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  draw(memory);
  GdiFlush();
  const auto* bgrx = static_cast<const BYTE*>(bits);
  pixels_.resize(static_cast<size_t>(width_) * height_);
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
    if (count > most) commonest = colour, most = count;
  }
  return commonest;
}

RECT ScreenRect(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return rect;
}

RECT Overlap(HWND a, HWND b) {
  RECT first = ScreenRect(a), second = ScreenRect(b), overlap{};
  IntersectRect(&overlap, &first, &second);
  return overlap;
}

}  // namespace test
