#include "ui/platform/dpi.h"

#include "ui/platform/handles.h"

namespace ui {

int SystemDpi() {
  WindowDc screen;
  int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND hwnd) {
  // The program runs on Windows 7 too, whose user32 has no per-window scale.
  static const auto get_dpi = reinterpret_cast<UINT(WINAPI*)(HWND)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (UINT dpi = get_dpi && hwnd ? get_dpi(hwnd) : 0; dpi > 0) return static_cast<int>(dpi);
  return SystemDpi();
}

}  // namespace ui
