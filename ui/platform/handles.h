// Owning wrappers for the platform's handles: one owner per handle, movable,
// never copied, released exactly once.
#pragma once

#include <utility>

#include "ui/platform/win.h"

namespace ui {

// Close: the platform's function that releases the handle.
template <class Handle, auto Close>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.handle_, Handle{}));
    return *this;
  }
  ~Owned() { Reset(); }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle{}; }
  Handle Release() { return std::exchange(handle_, Handle{}); }
  void Reset(Handle handle = Handle{}) {
    if (handle_ != Handle{}) Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_{};
};

using OwnedFont = Owned<HFONT, &DeleteObject>;
using OwnedBitmap = Owned<HBITMAP, &DeleteObject>;
using OwnedBrush = Owned<HBRUSH, &DeleteObject>;
using OwnedMenu = Owned<HMENU, &DestroyMenu>;
using OwnedDc = Owned<HDC, &DeleteDC>;
// A kernel handle that is valid (never INVALID_HANDLE_VALUE).
using OwnedHandle = Owned<HANDLE, &CloseHandle>;
// A directory search from FindFirstFile (never INVALID_HANDLE_VALUE).
using OwnedFind = Owned<HANDLE, &FindClose>;
// A window the program made for itself (hidden, message-only): destroyed with its owner, on the thread that made it.
using OwnedWindow = Owned<HWND, &DestroyWindow>;

// A window's device context (the screen's for no window), released at the end of the scope.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd = nullptr) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  // With GetDCEx's flags: DCX_WINDOW for the whole window, frame included.
  WindowDc(HWND hwnd, DWORD flags) : hwnd_(hwnd), dc_(GetDCEx(hwnd, nullptr, flags)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// Selects an object into a device context for one scope and puts the old one back.
class SelectObjectScope {
 public:
  SelectObjectScope(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  SelectObjectScope(const SelectObjectScope&) = delete;
  SelectObjectScope& operator=(const SelectObjectScope&) = delete;
  ~SelectObjectScope() { SelectObject(dc_, old_); }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Gives a device context its clipping back at the end of the scope: cheaper than
// RestoreDC, which selects every object again and has the display driver pay for each.
class ClipScope {
 public:
  explicit ClipScope(HDC dc) : dc_(dc), region_(CreateRectRgn(0, 0, 0, 0)) {
    had_region_ = region_ && GetClipRgn(dc, region_) == 1;
  }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;
  ~ClipScope() {
    SelectClipRgn(dc_, had_region_ ? region_ : nullptr);
    if (region_) DeleteObject(region_);
  }

 private:
  HDC dc_;
  HRGN region_;
  bool had_region_ = false;
};

// Text in a font and colour over what is already drawn; the DC's font,
// colour and background mode are given back after.
class TextScope {
 public:
  TextScope(HDC dc, HGDIOBJ font, COLORREF color)
      : dc_(dc), font_(SelectObject(dc, font)), color_(SetTextColor(dc, color)), mode_(SetBkMode(dc, TRANSPARENT)) {}
  TextScope(const TextScope&) = delete;
  TextScope& operator=(const TextScope&) = delete;
  ~TextScope() {
    SetBkMode(dc_, mode_);
    SetTextColor(dc_, color_);
    SelectObject(dc_, font_);
  }

 private:
  HDC dc_;
  HGDIOBJ font_;
  COLORREF color_;
  int mode_;
};

// COM on the calling thread (a worker's) for as long as it lives: each thread
// that uses COM starts it for itself, and ends it only if it started.
class ComApartment {
 public:
  explicit ComApartment(DWORD model = COINIT_MULTITHREADED) : result_(CoInitializeEx(nullptr, model)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  // A failure when COM could not be started on this thread.
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace ui
