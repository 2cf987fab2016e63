#include <doctest/doctest.h>

#include <functional>

#include "test_support.h"

namespace {

struct Visibility {
  bool console, explorer, background, file_manager;
  bool operator==(const Visibility&) const = default;
};

Visibility VisibilityOf(TForm1& form) {
  auto shown = [](ui::Panel* panel) {
    CHECK(panel->Visible() == (IsWindowVisible(panel->Handle()) != FALSE));
    return panel->Visible();
  };
  return {shown(form.Panel2), shown(form.Panel3), shown(form.Panel5), shown(form.Panel6)};
}

doctest::String toString(const Visibility& v) {
  return doctest::String("console ") + (v.console ? "shown" : "hidden") + ", explorer " +
         (v.explorer ? "shown" : "hidden") + ", background " + (v.background ? "shown" : "hidden") +
         ", file manager " + (v.file_manager ? "shown" : "hidden");
}

}  // namespace

TEST_SUITE("inner-windows") {

TEST_CASE("every show and hide path, through the real menu commands, buttons and close boxes") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::DialogWatcher watcher(form.Handle());
  struct Step {
    const char* what;
    std::function<void()> act;
    Visibility after;
  };
  const Step steps[] = {
      {"at start", [] {}, {false, false, false, false}},
      {"menu Все", [&] { test::ChooseMenuItem(form, *form.N2); }, {false, true, false, false}},
      {"menu Менеджер файлів", [&] { test::ChooseMenuItem(form, *form.N5); }, {false, true, false, true}},
      {"button C", [&] { test::Click(*form.Button2); }, {true, true, false, true}},
      {"context menu Налаштувати фон", [&] { test::ChooseMenuItem(form, *form.N6); }, {true, true, true, true}},
      {"menu Все again", [&] { test::ChooseMenuItem(form, *form.N2); }, {true, true, true, true}},
      {"Налаштувати фон again", [&] { test::ChooseMenuItem(form, *form.N6); }, {true, true, true, true}},
      // The background window covers most of the console's close box: click its visible edge.
      {"console close box", [&] { test::Click(*form.CheckBox1, 13, 8); }, {false, true, true, true}},
      {"menu Консоль", [&] { test::ChooseMenuItem(form, *form.N3); }, {true, true, true, true}},
      {"background close box", [&] { test::Click(*form.CheckBox5); }, {true, true, false, true}},
      {"file-manager close box", [&] { test::Click(*form.CheckBox6); }, {true, true, false, false}},
      {"explorer close box", [&] { test::Click(*form.CheckBox2); }, {true, false, false, false}},
      {"console close box again", [&] { test::Click(*form.CheckBox1); }, {false, false, false, false}},
  };
  const RECT places[] = {form.Panel2->BoundsRect(), form.Panel3->BoundsRect(), form.Panel5->BoundsRect(),
                         form.Panel6->BoundsRect()};
  for (const Step& step : steps) {
    std::string what = step.what;
    CAPTURE(what);
    step.act();
    CHECK(VisibilityOf(form) == step.after);
  }
  // Showing and hiding never moved a window.
  const RECT after[] = {form.Panel2->BoundsRect(), form.Panel3->BoundsRect(), form.Panel5->BoundsRect(),
                        form.Panel6->BoundsRect()};
  for (int i = 0; i < 4; ++i) CHECK(places[i] == after[i]);
  // "Налаштувати фон" ran the open dialog each time, modally.
  REQUIRE(watcher.Seen().size() == 2);
  for (const test::SeenDialog& dialog : watcher.Seen()) {
    CHECK(dialog.window_class == L"#32770");
    CHECK(dialog.owner_disabled);
  }
  CHECK(IsWindowEnabled(form.Handle()));
}

TEST_CASE("\"Консоль\" puts the focus in the command line; the button \"C\" does not") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::Click(*form.Button2);
  CHECK(form.Panel2->Visible());
  CHECK(GetFocus() != form.pt1->Handle());

  test::ChooseMenuItem(form, *form.N3);
  CHECK(GetFocus() == form.pt1->Handle());

  // Already visible, focus elsewhere: the menu item moves it back and leaves the window where it is.
  form.Memo1->SetFocus();
  RECT before = form.Panel2->BoundsRect();
  test::ChooseMenuItem(form, *form.N3);
  CHECK(GetFocus() == form.pt1->Handle());
  RECT now = form.Panel2->BoundsRect();
  CHECK(before == now);
}

TEST_CASE("close boxes toggle their mark, and are seen unchecked when the window comes back") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::ChooseMenuItem(form, *form.N3);
  CHECK(form.CheckBox1->Checked());
  test::Click(*form.CheckBox1);
  CHECK_FALSE(form.Panel2->Visible());
  CHECK_FALSE(form.CheckBox1->Checked());

  test::Click(*form.Button2);
  CHECK(form.Panel2->Visible());
  CHECK_FALSE(form.CheckBox1->Checked());

  // The Space key on a focused close box does what a click does.
  form.CheckBox1->SetFocus();
  test::PressKey(VK_SPACE);
  CHECK_FALSE(form.Panel2->Visible());
  CHECK(form.CheckBox1->Checked());
  // The focus did not stay inside the hidden window.
  CHECK_FALSE(IsChild(form.Panel2->Handle(), GetFocus()));
}

TEST_CASE("the console's contents persist across hiding and showing") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::ChooseMenuItem(form, *form.N3);
  form.Memo1->AppendLine(L"Відкрит");
  SetWindowTextW(form.pt1->Handle(), L"st explore");
  test::Click(*form.CheckBox1);
  test::ChooseMenuItem(form, *form.N3);
  CHECK(form.Memo1->LineCount() == 1);
  CHECK(form.Memo1->Line(0) == L"Відкрит");
  CHECK(form.pt1->Text() == L"st explore");
}

TEST_CASE("the focus order in the console: log, command line, close box") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::ChooseMenuItem(form, *form.N3);
  form.Memo1->SetFocus();
  test::PressKey(VK_TAB);
  CHECK(GetFocus() == form.pt1->Handle());
  test::PressKey(VK_TAB);
  CHECK(GetFocus() == form.CheckBox1->Handle());
  test::PressKey(VK_TAB, true);
  CHECK(GetFocus() == form.pt1->Handle());
  test::PressKey(VK_TAB, true);
  CHECK(GetFocus() == form.Memo1->Handle());
}

TEST_CASE("an inner window's elements are made when it is first shown, once, as the table describes them") {
  test::Desktop desktop(test::Contents::AsAtStart);
  TForm1& form = *desktop;
  // At start the four windows exist, hidden and empty.
  for (ui::Panel* window : {form.Panel2, form.Panel3, form.Panel5, form.Panel6}) {
    CHECK(window->Handle() != nullptr);
    CHECK_FALSE(IsWindowVisible(window->Handle()));
    CHECK(window->Children().empty());
  }
  CHECK(form.pt1 == nullptr);
  CHECK(form.FileListBox1 == nullptr);
  CHECK(form.Button1 == nullptr);
  CHECK(form.ShellListView2 == nullptr);

  // "Консоль" makes the console's elements, shows it and puts the focus in the line just made.
  test::ChooseMenuItem(form, *form.N3);
  REQUIRE(form.pt1 != nullptr);
  CHECK(GetFocus() == form.pt1->Handle());
  CHECK(form.Panel2->Children().size() == 5);
  // Later rows lie above earlier ones, and Tab goes in the table's order.
  HWND top = GetWindow(form.Panel2->Handle(), GW_CHILD);
  CHECK(top == form.mPanel3->Handle());
  CHECK(GetWindow(top, GW_HWNDNEXT) == form.Memo1->Handle());
  CHECK(GetWindow(form.Memo1->Handle(), GW_HWNDNEXT) == form.CheckBox1->Handle());
  form.Memo1->SetFocus();
  test::PressKey(VK_TAB);
  CHECK(GetFocus() == form.pt1->Handle());
  test::PressKey(VK_TAB);
  CHECK(GetFocus() == form.CheckBox1->Handle());
  // The other windows still wait for their first showing.
  CHECK(form.FileListBox1 == nullptr);

  // Made once: hiding and showing again makes nothing new.
  ui::Memo* memo = form.Memo1;
  test::Click(*form.CheckBox1);
  test::Click(*form.Button2);
  CHECK(form.Panel2->Visible());
  CHECK(form.Memo1 == memo);
  CHECK(form.Panel2->Children().size() == 5);

  // The explorer, first shown from the menu, reads the working directory then.
  test::ChooseMenuItem(form, *form.N2);
  test::AwaitFileList(form);
  REQUIRE(form.FileListBox1 != nullptr);
  CHECK(IsWindowVisible(form.FileListBox1->Handle()));
  CHECK(form.FileListBox1->Loaded());
}

// Refuses to make edit controls on this thread while it lives: a failure of
// the platform halfway through making a window's contents.
class RefuseEdits {
 public:
  RefuseEdits() : hook_(SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId())) { REQUIRE(hook_); }
  ~RefuseEdits() { UnhookWindowsHookEx(hook_); }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND && test::ClassName(reinterpret_cast<HWND>(wparam)) == L"Edit") return 1;
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  HHOOK hook_;
};

TEST_CASE("a window whose contents cannot be made stays as it was, and is made whole at its next showing") {
  test::Desktop desktop(test::Contents::AsAtStart);
  TForm1& form = *desktop;
  REQUIRE(form.Panel2->onFirstShow);
  size_t owned = form.ComponentCount();
  {
    RefuseEdits refuse;
    CHECK_THROWS(form.ShowConsole());
  }
  // Nothing half made: no element, no field, no child of the window, and it is not shown.
  CHECK_FALSE(form.Panel2->Visible());
  CHECK_FALSE(IsWindowVisible(form.Panel2->Handle()));
  CHECK(form.ComponentCount() == owned);
  CHECK(form.Panel2->Children().empty());
  CHECK(GetWindow(form.Panel2->Handle(), GW_CHILD) == nullptr);
  for (const void* field : {static_cast<const void*>(form.Image2), static_cast<const void*>(form.Label1),
                            static_cast<const void*>(form.CheckBox1), static_cast<const void*>(form.Memo1),
                            static_cast<const void*>(form.mPanel3), static_cast<const void*>(form.pt1)}) {
    CHECK(field == nullptr);
  }

  // Shown again, it is made whole and works.
  form.ShowConsole();
  test::Settle();
  CHECK(form.Panel2->Visible());
  REQUIRE(form.pt1);
  REQUIRE(form.Memo1);
  CHECK(IsChild(form.Panel2->Handle(), form.pt1->Handle()));
  CHECK_FALSE(form.Panel2->onFirstShow);
}

}  // TEST_SUITE
