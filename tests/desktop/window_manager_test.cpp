// What a window manager could change about the desktop: its place and size,
// a frame of its own, where a dialog opens, and where the focus goes back to.
// The suite runs on a display with a manager and on one without.
#include <doctest/doctest.h>

#include <optional>
#include <string>

#include "app/desktop_app.h"
#include "screen_pixels.h"
#include "test_support.h"
#include "ui/application/application.h"
#include "ui/platform/handles.h"

namespace {

RECT WorkArea() {
  RECT area{};
  REQUIRE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  return area;
}

struct DialogSeen {
  bool foreground = false;   // it took the keyboard from the desktop
  bool on_top = false;       // its middle is its own on screen, not the desktop's
  RECT box{};                // where it was then
  bool desktop_disabled = false;
};

// Presses Return straight into the queue, without pumping: called from inside the dialog's own loop.
void SendReturn() {
  INPUT keys[2]{};
  for (INPUT& key : keys) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_RETURN;
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
}

}  // namespace

TEST_SUITE("window-manager") {

TEST_CASE("the desktop covers the work area exactly, frameless, in front and with the keyboard") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  HWND hwnd = form.Handle();
  const RECT area = WorkArea();

  RECT window{};
  GetWindowRect(hwnd, &window);
  CHECK(window == area);
  // No frame of any kind: outside the client area there is the menu bar and nothing else.
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  CHECK((style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)) == 0);
  REQUIRE(GetMenu(hwnd) != nullptr);
  RECT client{};
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  CHECK(client.left == area.left);
  CHECK(client.right == area.right);
  CHECK(client.bottom == area.bottom);
  RECT framed = client;
  REQUIRE(AdjustWindowRectEx(&framed, static_cast<DWORD>(style), TRUE,
                             static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE))));
  CHECK(framed == window);

  CHECK(GetForegroundWindow() == hwnd);
  // Every corner of the work area is the desktop's own on screen.
  for (POINT corner : {POINT{area.left, area.top}, POINT{area.right - 1, area.top}, POINT{area.left, area.bottom - 1},
                       POINT{area.right - 1, area.bottom - 1}}) {
    CAPTURE(corner.x);
    CAPTURE(corner.y);
    CHECK(GetAncestor(WindowFromPoint(corner), GA_ROOT) == hwnd);
  }

  // Showing an inner window and clicking it changes none of that.
  test::ChooseMenuItem(form, *form.N3);
  test::Click(*form.Memo1);
  GetWindowRect(hwnd, &window);
  CHECK(window == area);
  CHECK(GetForegroundWindow() == hwnd);
}

TEST_CASE("an error box opens over the desktop with the keyboard, and closing it gives the focus back where it was") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::ChooseMenuItem(form, *form.N3);
  test::Click(*form.pt1);
  REQUIRE(GetFocus() == form.pt1->Handle());

  test::DialogWatcher watcher(form.Handle());
  DialogSeen seen;
  watcher.Answer = [&](HWND dialog) {
    seen.foreground = GetForegroundWindow() == dialog;
    RECT box{};
    GetWindowRect(dialog, &box);
    POINT middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    seen.on_top = GetAncestor(WindowFromPoint(middle), GA_ROOT) == dialog;
    seen.box = box;
    seen.desktop_disabled = !IsWindowEnabled(form.Handle());
    // Closed by the keyboard, as a user would close it.
    SendReturn();
    return true;
  };
  ui::Application::Get().ReportLater(L"a report over the desktop");
  REQUIRE(test::PumpUntil([&] { return watcher.Seen().size() == 1 && IsWindowEnabled(form.Handle()); }));
  test::Settle();

  REQUIRE(watcher.Seen()[0].caption == L"Tarvello Alfa 0.5");
  CHECK(seen.foreground);
  CHECK(seen.on_top);
  const RECT area = WorkArea();
  CAPTURE(seen.box);
  CAPTURE(area);
  CHECK((seen.box.left >= area.left && seen.box.top >= area.top && seen.box.right <= area.right &&
         seen.box.bottom <= area.bottom));
  CHECK(seen.desktop_disabled);
  // The desktop has the keyboard again, in the console's command line, and is where it was.
  REQUIRE(test::PumpUntil([&] { return GetForegroundWindow() == form.Handle(); }));
  CHECK(GetFocus() == form.pt1->Handle());
  RECT window{};
  GetWindowRect(form.Handle(), &window);
  CHECK(window == area);
  test::TypeText(L"x");
  CHECK(form.pt1->Text() == L"x");
}

// A window at 0,y, active, so that a window manager puts it on screen: once
// it is there, the manager has dealt with everything asked of it before, such
// as taking the windows of earlier tests off the screen, in its own time.
ui::OwnedWindow ShownAfterEarlierWindows(int y) {
  WNDCLASSW type{};
  type.lpfnWndProc = DefWindowProcW;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
  type.lpszClassName = L"TarvelloTestBarrier";
  RegisterClassW(&type);  // fails harmlessly when registered already
  ui::OwnedWindow window(CreateWindowExW(0, type.lpszClassName, L"", WS_POPUP, 0, y, 64, 64, nullptr, nullptr,
                                         type.hInstance, nullptr));
  REQUIRE(window.Get());
  ShowWindow(window.Get(), SW_SHOW);
  // Its middle on screen, all of it in its colour.
  const RECT middle{24, y + 24, 40, y + 40};
  const COLORREF colour = GetSysColor(COLOR_HIGHLIGHT);
  REQUIRE_MESSAGE(test::PumpUntil([&] {
                    const test::ScreenPixels seen(middle);
                    for (int row = 0; row < seen.Height(); ++row) {
                      for (int column = 0; column < seen.Width(); ++column) {
                        if (seen.At(column, row) != colour) return false;
                      }
                    }
                    return true;
                  }),
                  "the window never showed on screen");
  return window;
}

TEST_CASE("the program's first frame on screen is already its whole first screen") {
  // The top of the screen, read in one go: the menu bar, the label, the
  // button and the wallpaper round them, each drawn by a paint of its own.
  const RECT top{0, 0, GetSystemMetrics(SM_CXSCREEN), 100};
  // A program whose pictures took longer than its longest wait for them
  // rightly goes on screen without them, and a machine that busy shows a
  // first frame later than that wait: such a run says nothing of the first
  // frame, and the program is started again, three times at most.
  for (int attempt = 1;; ++attempt) {
    CAPTURE(attempt);
    const ui::OwnedWindow barrier = ShownAfterEarlierWindows(top.bottom + 100);
    const test::ScreenPixels before(top);
    test::RunningProgram program;
    std::optional<test::ScreenPixels> first;
    const DWORD start = GetTickCount();
    DWORD first_after_ms = 0;
    while (!first && GetTickCount() - start < test::Scaled(30000ul)) {
      test::ScreenPixels now(top);
      if (!(now == before)) {
        first = std::move(now);
        first_after_ms = GetTickCount() - start;
      } else if (WaitForSingleObject(program.Process(), 1) == WAIT_OBJECT_0) {
        break;
      }
    }
    REQUIRE(first);

    // Once the desktop has handled a message sent after it was shown, what it shows is settled.
    REQUIRE(test::PumpUntil([&] { return program.FindWindows(); }, 15000));
    DWORD_PTR answer = 0;
    REQUIRE(SendMessageTimeoutW(program.Desktop(), WM_NULL, 0, 0, SMTO_NORMAL, test::Scaled(15000u), &answer));
    test::ScreenPixels settled(top);
    test::PumpUntil([&] {
      test::ScreenPixels again(top);
      return std::exchange(settled, again) == again;
    });
    CHECK(program.Close());
    if (first_after_ms >= app::kLongestHiddenMs && attempt < 3) {
      MESSAGE("the first frame came " << first_after_ms << " ms after the start: started again");
      continue;
    }
    CHECK_MESSAGE(*first == settled, (test::Difference(*first, settled) + "; before it: " +
                                      test::Difference(before, settled) + "; first seen after " +
                                      std::to_string(first_after_ms) + " ms"));
    break;
  }
}

}  // TEST_SUITE
