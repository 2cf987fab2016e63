// The desktop worked with the keyboard alone: real key input throughout,
// checked against the same results as the mouse tests.
#include <doctest/doctest.h>

#include <oleacc.h>

#include <string>

#include "recording_system_calls.h"
#include "test_support.h"

namespace {

// A 2x2 24-bit picture file, written byte by byte.
std::string SmallBitmap() {
  std::string bytes = {'B', 'M'};
  auto put32 = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  auto put16 = [&](uint16_t value) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
  };
  put32(14 + 40 + 16);  // file size
  put32(0);
  put32(14 + 40);  // pixels' offset
  put32(40);
  put32(2);  // width
  put32(2);  // height
  put16(1);
  put16(24);
  put32(0);  // BI_RGB
  put32(16);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int row = 0; row < 2; ++row) bytes += std::string("\x20\x40\x80\x20\x40\x80\0\0", 8);
  return bytes;
}


bool FocusIn(const ui::WinControl& window) {
  HWND focus = GetFocus();
  return focus && (focus == window.Handle() || IsChild(window.Handle(), focus));
}

}  // namespace

TEST_SUITE("keyboard") {

TEST_CASE("the explorer shown from the menu bar by keys; Enter runs the selected script, typing selects by name") {
  test::TempDirectory directory(L"tarvello-keyboard-scripts");
  directory.Add(L"alpha-open.txt", "open\r\n");
  directory.Add(L"beta-close.txt", "close\r\n");
  directory.Add(L"bravo-open.txt", "open\r\n");
  directory.Enter();
  test::Desktop desktop(test::Contents::AsAtStart);
  TForm1& form = *desktop;
  test::RecordingSystemCalls system;

  // F10 opens the menu bar, Down its menu, Enter its first item: "Все".
  test::PressKeys({VK_F10, VK_DOWN, VK_RETURN});
  REQUIRE(form.Panel3->Visible());
  test::AwaitFileList(form);
  test::DialogWatcher watcher(form.Handle());
  // F6 into the explorer lands on its list, not on its close box (first in tab
  // order). Nothing selected: Enter runs nothing and says nothing.
  test::PressKeys({VK_F6, VK_RETURN});
  REQUIRE(GetFocus() == form.FileListBox1->Handle());
  CHECK(system.calls.empty());
  CHECK(watcher.Seen().empty());

  // "br" selects "bravo-open.txt", past "beta-close.txt"; Enter runs it as a double-click would.
  test::TypeText(L"br");
  REQUIRE(form.FileListBox1->ItemIndex() == 2);
  test::PressKey(VK_RETURN);
  REQUIRE(system.calls.size() == 1);
  CHECK(system.calls[0].what == L"Set cdaudio door open wait");
  CHECK(system.calls[0].window == form.Handle());

  // One letter again and again steps through the names it starts.
  system.calls.clear();
  test::TypeText(L"b");
  CHECK(form.FileListBox1->ItemIndex() == 1);
  test::PressKey(VK_RETURN);
  REQUIRE(system.calls.size() == 1);
  CHECK(system.calls[0].what == L"Set cdaudio door closed wait");

  // Away to the desktop surface and back: F6 and then Enter run the selected row straight away.
  system.calls.clear();
  test::PressKey(VK_F6);
  REQUIRE(GetFocus() == form.Panel1->Handle());
  test::PressKeys({VK_F6, VK_RETURN});
  CHECK(GetFocus() == form.FileListBox1->Handle());
  REQUIRE(system.calls.size() == 1);
  CHECK(system.calls[0].what == L"Set cdaudio door closed wait");
  CHECK(watcher.Seen().empty());
}

TEST_CASE("F6 into a window for the first time focuses its main content; Tab order inside is unchanged") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  struct Case {
    const char* window;
    void (TForm1::*show)();
    void (TForm1::*hide)();
    ui::WinControl* content;
    ui::WinControl* before;  // the one before the content in tab order
  };
  const Case cases[] = {
      {"console", &TForm1::ShowConsole, &TForm1::HideConsole, form.pt1, form.Memo1},
      {"explorer", &TForm1::ShowExplorer, &TForm1::HideExplorer, form.FileListBox1, form.CheckBox2},
      {"background", &TForm1::ShowBackground, &TForm1::HideBackground, form.Button1, form.CheckBox5},
      {"file manager", &TForm1::ShowFileManager, &TForm1::HideFileManager, form.ShellListView2, form.CheckBox6},
  };
  for (const Case& c : cases) {
    CAPTURE(c.window);
    (form.*c.show)();
    test::Settle();
    form.Panel1->SetFocus();
    test::PressKey(VK_F6);
    HWND focus = GetFocus();
    CHECK((focus && (focus == c.content->Handle() || IsChild(c.content->Handle(), focus))));
    test::PressKey(VK_TAB, true);
    CHECK(GetFocus() == c.before->Handle());
    // A later visit returns to the control that last had the focus.
    test::PressKey(VK_F6);
    REQUIRE(GetFocus() == form.Panel1->Handle());
    test::PressKey(VK_F6);
    CHECK(GetFocus() == c.before->Handle());
    (form.*c.hide)();
    test::Settle();
  }
}

TEST_CASE("the Applications key on the focused desktop surface opens \"Налаштувати фон\"; a picture is chosen") {
  test::TempDirectory directory(L"tarvello-keyboard-picture");
  directory.Add(L"small.bmp", SmallBitmap());
  const std::wstring picture = directory.Path() + L"\\small.bmp";
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::DialogWatcher watcher(form.Handle());
  bool answered = false;
  watcher.Answer = [&](HWND dialog) {
    if (answered) return false;
    answered = true;
    return test::AnswerOpenDialog(dialog, picture);
  };

  // With no inner window shown, F6 goes to the desktop surface, and shows that it has the focus.
  test::PressKey(VK_F6);
  REQUIRE(GetFocus() == form.Panel1->Handle());
  CHECK((SendMessageW(form.Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0);

  // The menu opens at the focus; Down and Enter choose its item, the dialog is answered.
  test::PressKeys({VK_APPS, VK_DOWN, VK_RETURN});
  REQUIRE(test::PumpUntil([&] { return answered && !form.Image6->Loading() && form.Image6->GetImage(); }));
  CHECK(form.Panel5->Visible());
  CHECK(form.Image6->GetImage()->Width() == 2);

  // Shift+F10 opens the same menu; closed unchosen, it does nothing.
  answered = true;
  form.HideBackground();
  form.Panel1->SetFocus();
  size_t seen = watcher.Seen().size();
  test::PressKey(VK_F10, {VK_SHIFT});
  CHECK(watcher.Seen().size() == seen + 1);  // the menu, closed by the watcher
  CHECK_FALSE(form.Panel5->Visible());
}

TEST_CASE("F6 goes around the shown windows in stacking order, then the desktop surface; each keeps its focus") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  form.ShowConsole();
  form.ShowExplorer();
  test::AwaitFileList(form);
  form.ShowFileManager();
  test::Settle();

  // Topmost first: the file manager, the explorer, the console; then the surface, and round again.
  test::PressKey(VK_F6);
  CHECK(FocusIn(*form.Panel6));
  test::PressKey(VK_F6);
  CHECK(FocusIn(*form.Panel3));
  test::PressKey(VK_F6);
  CHECK(GetFocus() == form.pt1->Handle());  // the console's command line
  test::PressKey(VK_TAB, true);
  CHECK(GetFocus() == form.Memo1->Handle());
  test::PressKey(VK_F6);
  CHECK(GetFocus() == form.Panel1->Handle());
  test::PressKey(VK_F6);
  CHECK(FocusIn(*form.Panel6));

  // Backwards, and back into the console where its focus was left.
  test::PressKey(VK_F6, true);
  CHECK(GetFocus() == form.Panel1->Handle());
  test::PressKey(VK_F6, true);
  CHECK(GetFocus() == form.Memo1->Handle());

  // A hidden window is passed over.
  form.HideExplorer();
  test::PressKey(VK_F6, true);
  CHECK(FocusIn(*form.Panel6));
}

TEST_CASE("Alt+F7 and the arrows move the file manager as clicks on the wallpaper do; Esc puts it back") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  form.ShowFileManager();
  test::Settle();
  test::PressKey(VK_F6);
  REQUIRE(FocusIn(*form.Panel6));
  const RECT start = form.Panel6->BoundsRect();
  const int step = form.Scaled(8);

  test::PressKey(VK_F7, {VK_MENU});
  CHECK(form.Placement.SelectedWindow == desktop::WindowPlacement::kFileManager);
  CHECK(form.Placement.MovingByKeyboard);
  CHECK(GetCursor() == LoadCursorW(nullptr, IDC_SIZEALL));
  long moving_state = test::AccessibleState(form.Panel6->Handle());
  REQUIRE(moving_state != -1);
  CHECK((moving_state & STATE_SYSTEM_MOVEABLE) != 0);
  test::PressKey(VK_RIGHT);
  test::PressKey(VK_RIGHT);
  test::PressKey(VK_DOWN);
  test::PressKey(VK_RIGHT, {VK_CONTROL});
  CHECK(form.Panel6->Left() == start.left + 2 * step + 1);
  CHECK(form.Panel6->Top() == start.top + step);
  // The same state a click on the wallpaper uses: the pointer's last place is the corner.
  CHECK(form.Placement.LastMouseX == form.Panel6->Left());
  CHECK(form.Placement.LastMouseY == form.Panel6->Top());
  test::PressKey(VK_RETURN);
  CHECK_FALSE(form.Placement.MovingByKeyboard);
  CHECK(GetCursor() != LoadCursorW(nullptr, IDC_SIZEALL));
  CHECK((test::AccessibleState(form.Panel6->Handle()) & STATE_SYSTEM_MOVEABLE) == 0);
  const RECT kept = form.Panel6->BoundsRect();

  // Esc puts it back where this move began; the menu bar did not open on Alt's release.
  test::PressKey(VK_F7, {VK_MENU});
  test::PressKey(VK_UP);
  test::PressKey(VK_LEFT);
  CHECK(form.Panel6->Left() == kept.left - step);
  test::PressKey(VK_ESCAPE);
  CHECK(form.Panel6->BoundsRect() == kept);
  CHECK_FALSE(form.Placement.MovingByKeyboard);

  // Never further than a click on the wallpaper could put it.
  test::PressKey(VK_F7, {VK_MENU});
  for (int i = 0; i < 20; ++i) test::PressKey(VK_LEFT);
  CHECK(form.Panel6->Left() == 0);
  test::PressKey(VK_RETURN);

  // The explorer has no click that chooses it, so Alt+F7 does not move it.
  form.ShowExplorer();
  test::AwaitFileList(form);
  form.FileListBox1->SetFocus();
  test::PressKey(VK_F7, {VK_MENU});
  CHECK_FALSE(form.Placement.MovingByKeyboard);
  CHECK(form.Placement.SelectedWindow == desktop::WindowPlacement::kFileManager);
}

TEST_CASE("a window's close box closes it through Space") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  form.ShowConsole();
  test::Settle();
  test::PressKey(VK_F6);
  REQUIRE(GetFocus() == form.pt1->Handle());
  test::PressKey(VK_TAB);
  REQUIRE(GetFocus() == form.CheckBox1->Handle());
  test::PressKey(VK_SPACE);
  CHECK_FALSE(form.Panel2->Visible());
  CHECK_FALSE(IsWindowVisible(form.Panel2->Handle()));
  HWND focus = GetFocus();
  CHECK_FALSE((focus && IsChild(form.Panel2->Handle(), focus)));
}

}  // TEST_SUITE
