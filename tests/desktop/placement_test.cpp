/*
 * Checks how the desktop form picks a window to move and how the wallpaper places it. A click on a
 * window's bare surface sets Placement.SelectedWindow. A later click on the wallpaper then moves
 * that window's top-left corner to the pointer, measured from Image3's corner. The first case
 * works through a table of choices and clicks, then checks that sizes, stacking and visibility are
 * unchanged. The second case tries other buttons, presses that end over a window, controls that
 * must record nothing, and a hidden window.
 */
#include <doctest/doctest.h>

#include "test_support.h"

namespace {

// A point on the desktop surface, in its own coordinates, on the screen.
POINT OnDesktop(TForm1& form, int x, int y) { return test::ScreenPoint(form.Panel1->Handle(), x, y); }

// The checks compare this corner with the point that PointerOnWallpaper gives.
POINT Corner(const ui::Control& control) { return POINT{control.Left(), control.Top()}; }

// Where the pointer is, in the wallpaper's own coordinates: where a click on
// the wallpaper puts the chosen window's corner.
POINT PointerOnWallpaper(TForm1& form) {
  POINT pointer;
  GetCursorPos(&pointer);
  ScreenToClient(form.Panel1->Handle(), &pointer);
  // Converts Panel1 client coordinates into wallpaper coordinates by removing Image3's offset. For
  // example, a pointer at client (500,400) with Image3 at (0,30) gives (500,370).
  return POINT{pointer.x - form.Image3->Left(), pointer.y - form.Image3->Top()};
}

using Choice = desktop::WindowPlacement;

// CHECK needs this to compare POINTs, and the StringMaker below prints them as (x,y) when a check
// fails.
bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

namespace doctest {
template <>
struct StringMaker<POINT> {
  static String convert(POINT p) { return String("(") + toString(p.x) + "," + toString(p.y) + ")"; }
};
}  // namespace doctest

TEST_SUITE("placement") {

TEST_CASE("choose a window by its bare surface, then click the wallpaper to move it there") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  RECT surface;
  // The surface's client size, used by the row that clicks just inside its right and bottom edges.
  GetClientRect(form.Panel1->Handle(), &surface);
  {
    test::DialogWatcher watcher(form.Handle());
    test::ChooseMenuItem(form, *form.N6);  // the background window (its dialog is cancelled)
  }
  for (ui::MenuItem* item : {form.N2, form.N5}) test::ChooseMenuItem(form, *item);
  test::Click(*form.Button2);
  // Recorded before any click, so the final check can show that the moves here change no window's
  // place in the order.
  const std::vector<HWND> stacking = test::ChildrenTopToBottom(form.Panel1->Handle());
  ui::Panel* const windows[] = {form.Panel2, form.Panel3, form.Panel5, form.Panel6};
  RECT before[4];
  // before[1] holds the explorer's bounds, which the check further down expects to be unchanged.
  for (int i = 0; i < 4; ++i) before[i] = windows[i]->BoundsRect();

  // Nothing chosen yet: the wallpaper moves nothing.
  test::Click(OnDesktop(form, 900, 600));
  test::Settle();
  CHECK(form.Placement.SelectedWindow == Choice::kNone);
  for (int i = 0; i < 4; ++i) CHECK(windows[i]->BoundsRect() == before[i]);

  struct Row {
    const char* what;
    ui::Panel* chosen;  // the window whose bare surface is clicked; null: the choice stands
    POINT on_surface;   // a bare place on it
    ui::Panel* moved;
    // A Choice value, compared with SelectedWindow.
    int selected;
    POINT click;        // then a click here on the wallpaper
  };
  // The rows run in order, and a row with a null chosen keeps the window chosen by the row before
  // it, so reordering the rows changes what moves. The last row puts the corner 4 and 3 pixels
  // inside the surface's right and bottom edges.
  const Row rows[] = {
      // Left of the background window, which covers the rest of the console's title band.
      {"console", form.Panel2, {80, 15}, form.Panel2, Choice::kConsole, {500, 400}},
      {"console again, without choosing", nullptr, {}, form.Panel2, Choice::kConsole, {800, 650}},
      {"file manager", form.Panel6, {300, 30}, form.Panel6, Choice::kFileManager, {640, 300}},
      {"background window", form.Panel5, {150, 27}, form.Panel5, Choice::kBackground, {1000, 120}},
      {"past the right and bottom edges", nullptr, {}, form.Panel5, Choice::kBackground,
       {static_cast<int>(surface.right) - 4, static_cast<int>(surface.bottom) - 3}},
  };
  for (const Row& row : rows) {
    std::string what = row.what;
    CAPTURE(what);
    if (row.chosen) test::Click(*row.chosen, row.on_surface.x, row.on_surface.y);
    // This is a REQUIRE because, with a wrong choice, the corner check below would be testing
    // another window.
    REQUIRE(form.Placement.SelectedWindow == row.selected);
    test::Click(OnDesktop(form, row.click.x, row.click.y));
    // The pointer still rests where the click left it, so reading it afterwards gives the
    // wallpaper point the corner must match.
    CHECK(Corner(*row.moved) == PointerOnWallpaper(form));
  }

  // The explorer cannot be chosen, nor can a window by its title strip, title or close box's neighbours.
  for (POINT p : {test::ScreenPoint(*form.Panel3, 200, 22), test::ScreenPoint(*form.Image7, 200, 5),
                  test::ScreenPoint(*form.Label6, 10, 6)}) {
    // Clicks on the explorer's surface, Image7 and Label6; each must leave the choice at
    // kBackground, which the last row set.
    test::Click(p);
    test::Settle();
    CHECK(form.Placement.SelectedWindow == Choice::kBackground);
  }
  CHECK(form.Panel3->BoundsRect() == before[1]);

  // Sizes, visibility and stacking are untouched.
  for (int i = 0; i < 4; ++i) {
    // The corners have moved, so only width and height are compared.
    RECT after = windows[i]->BoundsRect();
    CHECK(after.right - after.left == before[i].right - before[i].left);
    CHECK(after.bottom - after.top == before[i].bottom - before[i].top);
  }
  CHECK(test::ChildrenTopToBottom(form.Panel1->Handle()) == stacking);
  CHECK(form.Panel2->Visible());
  CHECK(form.Panel5->Visible());
}

TEST_CASE("which buttons and pointer paths move the chosen window") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::Click(*form.Button2);
  // Clicking the console at (200,15) chooses it; start keeps its corner for the subcases that must
  // not move it.
  test::Click(*form.Panel2, 200, 15);
  REQUIRE(form.Placement.SelectedWindow == Choice::kConsole);
  const POINT start = Corner(*form.Panel2);

  // doctest runs the test case from its start for each SUBCASE, so every subcase begins with the
  // console chosen at start.
  SUBCASE("right click: moves, and the context menu opens") {
    test::DialogWatcher watcher(form.Handle());
    test::Click(OnDesktop(form, 700, 500), test::Button::Right);
    // Waits for the context menu to be seen; exactly one window of the system menu class #32768 is
    // then expected.
    test::PumpUntil([&] { return !watcher.Seen().empty(); });
    CHECK(Corner(*form.Panel2) == PointerOnWallpaper(form));
    REQUIRE(watcher.Seen().size() == 1);
    CHECK(watcher.Seen()[0].window_class == L"#32768");
  }
  SUBCASE("middle click: moves") {
    test::Click(OnDesktop(form, 650, 450), test::Button::Middle);
    CHECK(Corner(*form.Panel2) == PointerOnWallpaper(form));
  }
  SUBCASE("left press on the wallpaper, release over a window: the wallpaper holds the mouse") {
    form.ShowExplorer();
    test::MoveMouse(OnDesktop(form, 900, 600));
    test::PressMouse(test::Button::Left);
    test::MoveMouse(test::ScreenPoint(*form.Panel3, 100, 100));
    test::ReleaseMouse(test::Button::Left);
    const POINT released = PointerOnWallpaper(form);
    const RECT explorer = form.Panel3->BoundsRect();
    // Requires the release point to lie inside the explorer, so this case really does end over a
    // window.
    REQUIRE(PtInRect(&explorer, released));
    // The console goes to where the button was released, not to where it was pressed.
    CHECK(Corner(*form.Panel2) == released);
  }
  SUBCASE("right press on the wallpaper, release over a window: no move") {
    test::DialogWatcher watcher(form.Handle());
    form.ShowExplorer();
    test::MoveMouse(OnDesktop(form, 900, 600));
    test::PressMouse(test::Button::Right);
    test::MoveMouse(test::ScreenPoint(*form.Panel3, 100, 100));
    test::ReleaseMouse(test::Button::Right);
    test::Settle();
    // A right press that ends over the explorer leaves the console at start.
    CHECK(Corner(*form.Panel2) == start);
  }
  SUBCASE("the build label and the button C record nothing and move nothing") {
    test::MoveMouse(OnDesktop(form, 300, 300));
    const POINT last = PointerOnWallpaper(form);
    // Confirms that moving over the wallpaper records the position before the label and button are
    // tried.
    REQUIRE(form.Placement.LastMouseX == last.x);
    REQUIRE(form.Placement.LastMouseY == last.y);
    test::MoveMouse(test::ScreenPoint(*form.Label5, 20, 6));
    test::Click(test::ScreenPoint(*form.Label5, 20, 6));
    test::MoveMouse(test::ScreenPoint(*form.Button2, 16, 16));
    test::Click(test::ScreenPoint(*form.Button2, 16, 16), test::Button::Middle);
    test::Settle();
    // After moving and clicking over Label5 and Button2, the recorded position is still the
    // wallpaper one.
    CHECK(form.Placement.LastMouseX == last.x);
    CHECK(form.Placement.LastMouseY == last.y);
    CHECK(Corner(*form.Panel2) == start);
  }
  SUBCASE("a hidden window moves all the same and shows up at its new place") {
    const RECT shown = form.Panel2->BoundsRect();
    // The click on CheckBox1 hides the console, which stays chosen.
    test::Click(*form.CheckBox1, 13, 8);
    REQUIRE_FALSE(form.Panel2->Visible());
    test::Click(OnDesktop(form, 760, 330));
    const POINT moved_to = PointerOnWallpaper(form);
    CHECK(Corner(*form.Panel2) == moved_to);
    CHECK_FALSE(form.Panel2->Visible());
    test::Click(*form.Button2);
    CHECK(form.Panel2->Visible());
    // Reappears at the new corner with its old width and height.
    CHECK(test::RectInParent(form.Panel2->Handle()) ==
          RECT{moved_to.x, moved_to.y, moved_to.x + shown.right - shown.left, moved_to.y + shown.bottom - shown.top});
  }
}

}  // TEST_SUITE
