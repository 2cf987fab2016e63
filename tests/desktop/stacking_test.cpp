#include <doctest/doctest.h>

#include "screen_pixels.h"
#include "test_support.h"

namespace {

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM data) {
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
  return TRUE;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(parent, &CollectWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

TEST_SUITE("stacking") {

TEST_CASE("every child window of the desktop clips its siblings") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  for (ui::MenuItem* item : {form.N2, form.N3, form.N5}) test::ChooseMenuItem(form, *item);
  std::vector<HWND> windows = Descendants(form.Handle());
  REQUIRE(windows.size() >= 14);
  for (HWND hwnd : windows) {
    std::string what = ui::Narrow(test::ClassName(hwnd) + L" " + test::WindowText(hwnd));
    CAPTURE(what);
    CHECK((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CLIPSIBLINGS) != 0);
  }
}

TEST_CASE("button \"C\" stays under the file manager on screen when clicked, focused, hidden and shown") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::ChooseMenuItem(form, *form.N5);
  // Moved as a user moves it: chosen by its surface, placed by a click on the wallpaper
  // left of "C", so that it covers the button's lower half.
  test::Click(*form.Panel6, 300, 30);
  test::Click(test::ScreenPoint(form.Panel1->Handle(), 5, 48));
  REQUIRE(form.Panel6->Left() == 4);
  REQUIRE(form.Panel6->Top() == 47);
  RECT covered = test::Overlap(form.Button2->Handle(), form.Panel6->Handle());
  REQUIRE(covered.bottom - covered.top == 17);
  POINT in_view = test::ScreenPoint(*form.Button2, 16, 6);
  REQUIRE(WindowFromPoint(in_view) == form.Button2->Handle());

  const test::ScreenPixels file_manager(covered);
  {
    // The place does show the button when the file manager is away.
    form.HideFileManager();
    test::Settle();
    CHECK_FALSE(test::ScreenPixels(covered) == file_manager);
    form.ShowFileManager();
    test::Settle();
    REQUIRE(test::ScreenPixels(covered) == file_manager);
  }

  test::MoveMouse(in_view);
  test::PressMouse(test::Button::Left);
  CHECK(test::ScreenPixels(covered) == file_manager);  // drawn pressed
  test::ReleaseMouse(test::Button::Left);
  CHECK(GetFocus() == form.Button2->Handle());
  CHECK(form.Panel2->Visible());  // the click did reach the button
  CHECK(test::ScreenPixels(covered) == file_manager);
  test::PressKey(VK_SPACE);  // pressed by the keyboard
  CHECK(test::ScreenPixels(covered) == file_manager);
  test::PressKey(VK_TAB);  // the focus moves on
  CHECK(test::ScreenPixels(covered) == file_manager);

  // Hidden and shown again by its close box and the menu.
  test::Click(*form.CheckBox6);
  REQUIRE_FALSE(form.Panel6->Visible());
  test::Click(in_view);
  test::ChooseMenuItem(form, *form.N5);
  CHECK(test::ScreenPixels(covered) == file_manager);
}

TEST_CASE("the log stays under the command line's strip as it fills, scrolls and takes the focus") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::ChooseMenuItem(form, *form.N3);
  test::TypeText(L"open ЖЖЖЖ");  // the strip shows a typed line where the log would paint over it
  for (int i = 0; i < 40; ++i) form.Memo1->AppendLine(L"Відкрит " + std::to_wstring(i));
  // Away from the command line, whose caret blinks in the strip.
  test::Click(*form.Memo1);
  REQUIRE(GetFocus() == form.Memo1->Handle());
  RECT strip = test::Overlap(form.Memo1->Handle(), form.mPanel3->Handle());
  REQUIRE(strip.bottom > strip.top);
  const test::ScreenPixels clear(strip);
  {
    // Without the strip, the log shows there.
    form.mPanel3->Hide();
    test::Settle();
    CHECK_FALSE(test::ScreenPixels(strip) == clear);
    form.mPanel3->Show();
    test::Settle();
    REQUIRE(test::ScreenPixels(strip) == clear);
  }

  for (WORD key : {VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN}) {
    CAPTURE(key);
    test::PressKey(key, {VK_CONTROL});
    CHECK(test::ScreenPixels(strip) == clear);
  }
  form.Memo1->AppendLine(L"Закрит");
  test::Settle();
  CHECK(test::ScreenPixels(strip) == clear);
  test::Click(*form.Memo1, 20, form.Memo1->Height() - 12);  // just above the strip
  CHECK(test::ScreenPixels(strip) == clear);
}

}  // TEST_SUITE
