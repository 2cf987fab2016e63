#include "ui/wake_up_line.h"

#include <atomic>
#include <map>
#include <utility>

#include "ui/application.h"
#include "ui/error.h"
#include "ui/handles.h"
#include "ui/window_class.h"

namespace ui {
namespace {

constexpr wchar_t kWakeUpClass[] = L"TarvelloWakeUps";
// wparam: the line's number.
constexpr UINT kWakeUp = WM_APP + 1;

// The open lines, by number; the window exists while any is open.
std::map<UINT_PTR, std::function<void()>> lines;
UINT_PTR next_line = 1;
OwnedWindow window;
std::atomic<HWND> window_handle{nullptr};  // for the workers

LRESULT CALLBACK WakeUpProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

void MakeWindow() {
  if (window) return;
  RegisterWindowClass(kWakeUpClass, &WakeUpProc, 0);
  window.Reset(CreateWindowExW(0, kWakeUpClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                               nullptr));
  if (!window) ThrowLastError(L"Cannot start the program's background work");
  window_handle = window.Get();
}

LRESULT CALLBACK WakeUpProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kWakeUp) return DefWindowProcW(hwnd, message, wparam, lparam);
  auto found = lines.find(static_cast<UINT_PTR>(wparam));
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

void WakeUpLine::Open(std::function<void()> woken, bool later) {
  Close();
  if (!later) MakeWindow();
  id_ = next_line++;
  lines.emplace(id_, std::move(woken));
}

void WakeUpLine::Listen() {
  if (window) return;
  MakeWindow();
  if (id_) PostMessageW(window.Get(), kWakeUp, id_, 0);
}

void WakeUpLine::Close() {
  if (!id_) return;
  lines.erase(std::exchange(id_, 0));
  if (!lines.empty()) return;
  window_handle = nullptr;
  window.Reset();  // what is still queued for it goes with it
}

std::function<bool()> WakeUpLine::Sender() const {
  return [id = id_] {
    HWND hwnd = window_handle;
    return hwnd && PostMessageW(hwnd, kWakeUp, id, 0);
  };
}

}  // namespace ui
