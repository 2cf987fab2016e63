#include "ui/platform/wine_workarounds.h"

#include <algorithm>

#include "ui/platform/handles.h"

namespace ui::wine {

bool Detected() {
  static const bool detected = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return detected;
}

void HideLayeredWindowWhileDrawn(HWND window) {
  // Should this fail, a layered window without attributes stays off screen too.
  if (!Detected()) SetLayeredWindowAttributes(window, 0, 0, LWA_ALPHA);
}

void ShowDrawnLayeredWindow(HWND window) {
  if (!Detected()) {
    SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
    return;
  }
  // Wine sends what is drawn to the display when it likes, even halfway through
  // a paint, and drops what it sent while the window was off screen: so the
  // window is copied onto itself just before and just after it goes there,
  // which sends all of it at once, and nothing is left to draw once it is
  // there (what its mapping asks to repaint, the menu bar included, is called
  // off: the drawing is all kept).
  auto send_whole = [window] {
    WindowDc whole(window, DCX_WINDOW | DCX_CACHE);
    RECT bounds{};
    GetWindowRect(window, &bounds);
    BitBlt(whole.Get(), 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top, whole.Get(), 0, 0, SRCCOPY);
  };
  send_whole();
  SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
  RedrawWindow(window, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOINTERNALPAINT | RDW_ALLCHILDREN);
  send_whole();
}

DWORD OwnerDataIconStyle(DWORD style) { return Detected() ? style & ~DWORD{LVS_AUTOARRANGE} : style; }

void MeasureOwnerDataIcons(HWND list) {
  if (!Detected()) return;
  // A new memory device context holds a bitmap of one pixel.
  OwnedDc memory(CreateCompatibleDC(nullptr));
  if (!memory) return;
  SendMessageW(list, LVM_SETITEMCOUNT, 1, 0);
  SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.Get()), PRF_CLIENT);
  SendMessageW(list, LVM_SETITEMCOUNT, 0, 0);
}

void PlaceOwnerDataIcons(HWND list) {
  if (Detected()) SendMessageW(list, LVM_ARRANGE, LVA_DEFAULT, 0);
}

void BringIn(void* block, size_t bytes) {
  constexpr size_t kPiece = 1u << 20;
  if (!Detected() || bytes < kPiece) return;  // a small one takes few faults: not worth the calls
  auto* at = static_cast<unsigned char*>(block);
  for (size_t done = 0; done < bytes; done += kPiece) {
    size_t piece = std::min(kPiece, bytes - done);
    // Refused past the process's lock limit: the rest comes as it is written.
    if (!VirtualLock(at + done, piece)) return;
    VirtualUnlock(at + done, piece);
  }
}

}  // namespace ui::wine
