#include "ui/threading/worker_mailbox.h"

#include <map>

#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/platform/handles.h"
#include "ui/platform/messages.h"
#include "ui/platform/window_class.h"

namespace ui::wake_up_line {
namespace {

constexpr wchar_t kWakeUpClass[] = L"TarvelloWakeUps";
using messages::kWakeUp;

// The open lines, by number; the window exists while any is open (UI thread only).
std::map<Id, std::function<void()>> lines;
Id next_line = 1;
OwnedWindow window;
std::atomic<HWND> window_handle{nullptr};  // for the workers

LRESULT CALLBACK WakeUpProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kWakeUp) return DefWindowProcW(hwnd, message, wparam, lparam);
  auto found = lines.find(static_cast<Id>(wparam));
  if (found == lines.end()) return 0;  // closed meanwhile
  std::function<void()> woken = found->second;  // the handler may close its own line
  try {
    woken();
  } catch (...) {
    Application::Get().HandleException();
  }
  return 0;
}

}  // namespace

Id Open(std::function<void()> woken) {
  Id line = next_line++;
  lines.emplace(line, std::move(woken));
  return line;
}

void Listen(Id line) {
  if (window) return;
  RegisterWindowClass(kWakeUpClass, &WakeUpProc, 0);
  window.Reset(CreateWindowExW(0, kWakeUpClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                               nullptr));
  if (!window) ThrowLastError(L"Cannot start the program's background work");
  window_handle = window.Get();
  Post(line);
}

void Close(Id line) {
  lines.erase(line);
  if (!lines.empty()) return;
  window_handle = nullptr;
  window.Reset();  // what is still queued for it goes with it
}

bool Post(Id line) {
  HWND hwnd = window_handle;
  return hwnd && PostMessageW(hwnd, kWakeUp, line, 0);
}

}  // namespace ui::wake_up_line

namespace ui {

namespace background_work {

void Began() { Application::Get().BeginWork(); }

void Ended() { Application::Get().EndWork(); }

void Failed(const std::wstring& text) {
  if (!Application::Get().Terminated()) Application::Get().ShowException(text);
}

}  // namespace background_work

std::wstring FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (...) {
    return CurrentExceptionText();
  }
}

}  // namespace ui
