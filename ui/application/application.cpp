#include "ui/application/application.h"

#include <ole2.h>

#include <algorithm>

#include "ui/platform/error.h"
#include "ui/platform/messages.h"
#include "ui/application/top_level.h"
#include "ui/platform/window_class.h"

namespace ui {
namespace {

constexpr wchar_t kApplicationClass[] = L"TarvelloApplication";
using messages::kReport;

}  // namespace

Application& Application::Get() {
  static Application application;
  return application;
}

void Application::Initialize() {
  if (hwnd_) return;
  // The common controls start now, unlike OLE: the first screen's button is
  // one of theirs, and their library loads with the program for its styles.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto load_icon = [&](int width_metric, int height_metric) {
    int width = GetSystemMetrics(width_metric), height = GetSystemMetrics(height_metric);
    HANDLE icon = LoadImageW(instance, L"MAINICON", IMAGE_ICON, width, height, LR_SHARED);
    if (!icon) icon = LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, width, height, LR_SHARED);
    return static_cast<HICON>(icon);
  };
  icon_ = load_icon(SM_CXICON, SM_CYICON);
  small_icon_ = load_icon(SM_CXSMICON, SM_CYSMICON);
  RegisterWindowClass(kApplicationClass, &Application::WindowProc, 0, icon_, small_icon_);
  // A visible window of no size gives the taskbar an entry with the title,
  // while the desktop keeps an empty caption. Off every screen, an X server
  // never maps it, so ending never waits for a window manager to unmap it.
  constexpr int kOffScreen = -32000;
  hwnd_ = CreateWindowExW(0, kApplicationClass, title_.c_str(), WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, kOffScreen,
                          kOffScreen, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!hwnd_) ThrowLastError(L"Cannot create the application window");
}

void Application::RequireOle() {
  if (com_initialized_) return;
  // OLE rather than bare COM: the shell's views need drag and drop and the clipboard.
  ThrowIfFailed(OleInitialize(nullptr), L"Cannot start COM");
  com_initialized_ = true;
}

void Application::ShowTaskbarEntry() {
  if (hwnd_ && !IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

void Application::Shutdown() {
  if (hwnd_) {
    reports_.clear();
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  if (com_initialized_) {
    OleUninitialize();
    com_initialized_ = false;
  }
}

void Application::SetTitle(const std::wstring& title) {
  title_ = title;
  if (hwnd_) SetWindowTextW(hwnd_, title_.c_str());
}

LRESULT CALLBACK Application::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Application& application = Get();
  switch (message) {
    case kReport:
      // One at a time: the error box runs a loop of its own, in which the next may come.
      while (!application.reports_.empty()) {
        std::wstring text = std::move(application.reports_.front());
        application.reports_.pop_front();
        application.ShowException(text);
      }
      return 0;
    case WM_ACTIVATE:
      // The taskbar entry activates this window; hand the activation on to the desktop.
      if (LOWORD(wparam) != WA_INACTIVE && application.main_form_ && application.main_form_->WindowHandle() &&
          IsWindowVisible(application.main_form_->WindowHandle())) {
        SetActiveWindow(application.main_form_->WindowHandle());
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing the taskbar entry closes the desktop, as its own close would.
      if (application.main_form_) {
        application.main_form_->Close();
        return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Application::SetModeCursor(HCURSOR cursor) {
  mode_cursor_ = cursor;
  RefreshCursor();
}

void Application::Dispatch(MSG& message) {
  try {
    // Key presses go to the top-level window first, which may keep them.
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
      HWND root = GetAncestor(message.hwnd, GA_ROOT);
      auto window = std::find_if(top_levels_.begin(), top_levels_.end(),
                                 [root](TopLevel* top) { return root && top->WindowHandle() == root; });
      if (window != top_levels_.end() && (*window)->PreTranslateKey(message)) return;
    }
  } catch (...) {
    HandleException();
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int Application::Run() {
  terminated_ = false;
  MSG message;
  for (;;) {
    BOOL result = GetMessageW(&message, nullptr, 0, 0);
    if (result == 0) {
      terminated_ = true;
      return static_cast<int>(message.wParam);
    }
    if (result == -1) return 1;
    Dispatch(message);
  }
}

void Application::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      terminated_ = true;
      return;
    }
    Dispatch(message);
  }
}

void Application::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

void Application::BeginWork() {
  if (work_++ == 0) RefreshCursor();
}

void Application::EndWork() {
  if (work_ > 0 && --work_ == 0) RefreshCursor();
}

// The pointer changes at once, not at the next move of the mouse.
void Application::RefreshCursor() {
  POINT point;
  if (!GetCursorPos(&point)) return;
  HWND under = WindowFromPoint(point);
  if (!under || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId()) return;
  LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
  SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

void Application::HandleException() {
  try {
    ShowException(CurrentExceptionText());
  } catch (...) {
    // Not even the text could be made: a box still tells the user, and nothing escapes to the platform.
    MessageBoxW(GetActiveWindow(), L"Out of memory", title_.c_str(), MB_OK | MB_ICONERROR);
  }
}

void Application::ReportLater(const std::wstring& text) noexcept {
  try {
    reports_.push_back(text);
    if (hwnd_ && (reports_.size() > 1 || PostMessageW(hwnd_, kReport, 0, 0))) return;
    reports_.pop_back();
  } catch (...) {
    return;  // no memory even for the text: nothing can be said
  }
  ShowException(text);  // no loop to carry it: said now rather than never
}

void Application::ShowException(const std::wstring& text) {
  HWND owner = GetActiveWindow();
  if (!owner && main_form_) owner = main_form_->WindowHandle();
  MessageBoxW(owner, text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace ui
