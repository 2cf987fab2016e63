/*
 * Checks the desktop's menu bar, its pictures as they appear on screen, the missing system menu,
 * closing through the taskbar entry, the wallpaper's context menu and the exit item. The helpers
 * read menu items by position, copy a 16x16 bitmap into top-down BGRA pixels, and search a screen
 * shot for that picture blended over the shot's commonest colour. OpenMenuReader runs from a
 * thread timer while the click's modal menu loop holds control. Its static active pointer must be
 * set before the timer starts and cleared after it is killed.
 */
#include <doctest/doctest.h>

#include "screen_pixels.h"
#include "test_support.h"
#include "ui/application/application.h"

namespace {

std::wstring MenuText(HMENU menu, UINT position) {
  // If the call fails, the buffer stays empty, so the result is an empty string rather than
  // garbage.
  wchar_t text[256] = L"";
  GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
  return text;
}

MENUITEMINFOW MenuItemInfo(HMENU menu, UINT position) {
  // cbSize is the first member, set by aggregate initialisation. Only the four fields named in
  // fMask are filled; the rest stay zero.
  MENUITEMINFOW info{sizeof info};
  info.fMask = MIIM_BITMAP | MIIM_ID | MIIM_STATE | MIIM_SUBMENU;
  GetMenuItemInfoW(menu, position, TRUE, &info);
  return info;
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP description{};
  GetObjectW(bitmap, sizeof description, &description);
  return SIZE{description.bmWidth, description.bmHeight};
}

// A menu item's picture as premultiplied BGRA, row by row.
std::vector<RGBQUAD> Picture(HBITMAP bitmap) {
  std::vector<RGBQUAD> pixels(16 * 16);
  BITMAPINFO info{};
  // A negative height asks for top-down rows, so index i is row i / 16, column i % 16, which is
  // the order ShowsOverBackground reads.
  info.bmiHeader = {sizeof info.bmiHeader, 16, -16, 1, 32, BI_RGB};
  HDC screen = GetDC(nullptr);
  int rows = GetDIBits(screen, bitmap, 0, 16, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // A bitmap that cannot give 16 rows stops the test here instead of comparing zeroed pixels.
  REQUIRE(rows == 16);
  return pixels;
}

// Allows 3 per channel either way: 100 and 103 are near, 100 and 104 are not.
bool Near(int a, int b) { return a - b <= 3 && b - a <= 3; }

// Whether the picture shows somewhere in the shot as it should: blended over
// the item's background (its commonest colour), transparent pixels included.
bool ShowsOverBackground(const test::ScreenPixels& shot, const std::vector<RGBQUAD>& picture) {
  COLORREF background = shot.Commonest();
  auto blended = [&](const RGBQUAD& p, int channel_of_background, BYTE own) {
    // This is the premultiplied blend: own + background × (255 − alpha) / 255. A clear pixel
    // (alpha 0, own 0) over a background of 240 gives 240, and an opaque one with own 200 gives
    // 200. The integer division truncates, and Near absorbs that.
    return own + channel_of_background * (255 - p.rgbReserved) / 255;
  };
  // Every 16x16 placement is tried. A shot narrower or shorter than 16 pixels returns false.
  for (int top = 0; top + 16 <= shot.Height(); ++top) {
    for (int left = 0; left + 16 <= shot.Width(); ++left) {
      bool all = true;
      // Stops at the first pixel that does not match.
      for (int i = 0; i < 256 && all; ++i) {
        const RGBQUAD& p = picture[i];
        COLORREF seen = shot.At(left + i % 16, top + i / 16);
        all = Near(GetRValue(seen), blended(p, GetRValue(background), p.rgbRed)) &&
              Near(GetGValue(seen), blended(p, GetGValue(background), p.rgbGreen)) &&
              Near(GetBValue(seen), blended(p, GetBValue(background), p.rgbBlue));
      }
      if (all) return true;
    }
  }
  return false;
}

// Reads the open drop-down menu's items off the screen once it has painted, then closes it.
struct OpenMenuReader {
  // The owner window that GetMenuItemRect needs to place the menu's items.
  HWND form;
  HMENU menu;
  // Whether the menu had nothing left to paint at the previous tick.
  bool painted = false;
  std::vector<test::ScreenPixels> items;
  // A timer with no window passes the callback no data of its own, so the reader is reached
  // through this pointer.
  static inline OpenMenuReader* active = nullptr;

  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    OpenMenuReader& self = *active;
    HWND shown = FindWindowW(L"#32768", nullptr);
    // Once the items have been read, later ticks do nothing, even if the menu is still closing.
    if (!shown || !IsWindowVisible(shown) || !self.items.empty()) return;
    // Painted at one tick; read at the next, as the menu's loop has gone idle
    // in between, and an idle thread's drawing has reached the screen.
    bool was_painted = self.painted;
    // GetUpdateRect returns zero when no part of the menu window is waiting to be painted.
    self.painted = !GetUpdateRect(shown, nullptr, FALSE);
    if (!was_painted || !self.painted) return;
    for (int position = 0; position < GetMenuItemCount(self.menu); ++position) {
      RECT rect{};
      GetMenuItemRect(self.form, self.menu, position, &rect);
      self.items.emplace_back(rect);
    }
    // Closing the menu ends the modal loop that the click entered, which lets the test's wait
    // finish.
    EndMenu();
  }
};

}  // namespace

TEST_SUITE("menus") {

TEST_CASE("the menu bar: \"Меню\" with its four items, icons and bold default") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  HMENU bar = GetMenu(form.Handle());
  // The bar has exactly one top-level item, "Меню".
  REQUIRE(GetMenuItemCount(bar) == 1);
  CHECK(MenuText(bar, 0) == L"Меню");
  MENUITEMINFOW top = MenuItemInfo(bar, 0);
  // The program draws its pictures itself (see the on-screen test below).
  CHECK(top.hbmpItem == HBMMENU_CALLBACK);
  CHECK(BitmapSize(form.N1->Bitmap()).cx == 16);
  CHECK(BitmapSize(form.N1->Bitmap()).cy == 16);

  HMENU items = top.hSubMenu;
  REQUIRE(items);
  struct Row {
    ui::MenuItem* item;
    const wchar_t* text;
    bool has_icon;
  };
  const Row rows[] = {{form.N2, L"Все", true},
                      {form.N3, L"Консоль", true},
                      {form.N5, L"Менеджер файлів", false},
                      {form.N4, L"Вийти з системи", true}};
  REQUIRE(GetMenuItemCount(items) == 4);
  for (UINT position = 0; position < 4; ++position) {
    const Row& row = rows[position];
    CAPTURE(position);
    CHECK(MenuText(items, position) == row.text);
    MENUITEMINFOW info = MenuItemInfo(items, position);
    CHECK(info.wID == row.item->Command());
    CHECK((info.hbmpItem != nullptr) == row.has_icon);
    CHECK((row.item->Bitmap() != nullptr) == row.has_icon);
    if (row.has_icon) CHECK(info.hbmpItem == HBMMENU_CALLBACK);
    // Only the console item is the default, which the platform shows in bold.
    CHECK(((info.fState & MFS_DEFAULT) != 0) == (row.item == form.N3));
  }
  // FALSE asks for the command identifier rather than the position.
  CHECK(GetMenuDefaultItem(items, FALSE, 0) == form.N3->Command());
}

TEST_CASE("menu pictures keep their transparency on screen, in the bar and in the open menu") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  HMENU bar = GetMenu(form.Handle());
  RECT bar_item{};
  REQUIRE(GetMenuItemRect(form.Handle(), bar, 0, &bar_item));
  CHECK(ShowsOverBackground(test::ScreenPixels(bar_item), Picture(form.N1->Bitmap())));

  // Opened by a real click on "Меню"; the items are read while it is open.
  OpenMenuReader reader{form.Handle(), GetSubMenu(bar, 0)};
  OpenMenuReader::active = &reader;
  // Its 50 ms ticks arrive through the messages that the menu's own loop dispatches while it is
  // open.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, &OpenMenuReader::OnTimer);
  test::Click(POINT{(bar_item.left + bar_item.right) / 2, (bar_item.top + bar_item.bottom) / 2});
  // The menu window, of the platform's menu class, is either gone or hidden once EndMenu has run.
  test::PumpUntil([] { return !FindWindowW(L"#32768", nullptr) || !IsWindowVisible(FindWindowW(L"#32768", nullptr)); });
  KillTimer(nullptr, timer);
  OpenMenuReader::active = nullptr;
  REQUIRE(reader.items.size() == 4);
  struct Row {
    const ui::MenuItem* item;
    bool has_picture;
  };
  const Row rows[] = {{form.N2, true}, {form.N3, true}, {form.N5, false}, {form.N4, true}};
  for (int position = 0; position < 4; ++position) {
    CAPTURE(position);
    // An item must be wider than the picture for it to fit with the text.
    REQUIRE(reader.items[position].Width() > 16);
    const Row& row = rows[position];
    REQUIRE((row.item->Bitmap() != nullptr) == row.has_picture);
    if (row.has_picture) CHECK(ShowsOverBackground(reader.items[position], Picture(row.item->Bitmap())));
  }
  // The item without a picture shows none of the others'.
  CHECK_FALSE(ShowsOverBackground(reader.items[2], Picture(form.N2->Bitmap())));
}

TEST_CASE("the desktop has no system menu: Alt+Space opens nothing, and nothing moves or collapses it") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  LONG_PTR style = GetWindowLongPtrW(form.Handle(), GWL_STYLE);
  CHECK((style & WS_SYSMENU) == 0);
  CHECK((style & WS_MINIMIZEBOX) == 0);
  CHECK((style & WS_MAXIMIZEBOX) == 0);
  CHECK(GetSystemMenu(form.Handle(), FALSE) == nullptr);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The desktop fills the work area exactly, and the checks below require that this stays true.
  REQUIRE(test::ScreenRect(form.Handle()) == work);

  test::DialogWatcher watcher(form.Handle());
  // With the focus on the desktop itself, then in the console's command line.
  test::Click(test::ScreenPoint(*form.Image3, 600, 400));
  test::PressKey(VK_SPACE, {VK_MENU});
  test::ChooseMenuItem(form, *form.N3);
  REQUIRE(GetFocus() == form.pt1->Handle());
  test::PressKey(VK_SPACE, {VK_MENU});
  CHECK(watcher.Seen().empty());
  // Alt+Space typed no space into the command line either.
  CHECK(form.pt1->Text().empty());
  // Minimize and maximize are sent directly, bypassing any menu. The checks that follow require
  // that both change nothing.
  for (WPARAM command : {SC_MINIMIZE, SC_MAXIMIZE}) {
    SendMessageW(form.Handle(), WM_SYSCOMMAND, command, 0);
    test::Settle();
  }
  CHECK_FALSE(IsIconic(form.Handle()));
  CHECK(IsWindowVisible(form.Handle()));
  CHECK(test::ScreenRect(form.Handle()) == work);
  CHECK_FALSE(ui::Application::Get().Terminated());

  // The menu bar still answers the keyboard: Alt, then ↓ opens "Меню" (sent at
  // once, as the bar's own loop takes the keys after Alt).
  INPUT keys[4] = {};
  // Pairs of press and release: every odd index is a key-up.
  const WORD codes[4] = {VK_MENU, VK_MENU, VK_DOWN, VK_DOWN};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i];
    keys[i].ki.dwFlags = i % 2 ? KEYEVENTF_KEYUP : 0;
  }
  // A single SendInput queues all four keys at once, so Down reaches the bar's loop right after
  // Alt.
  SendInput(4, keys, sizeof(INPUT));
  test::PumpUntil([&] { return !watcher.Seen().empty(); });
  // Exactly one menu window opened, the drop-down, and no other dialog.
  REQUIRE(watcher.Seen().size() == 1);
  CHECK(watcher.Seen()[0].window_class == L"#32768");
}

TEST_CASE("closing the taskbar entry closes the desktop and ends the loop") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  HWND entry = ui::Application::Get().Handle();
  CHECK(IsWindowVisible(entry));
  CHECK((GetWindowLongPtrW(entry, GWL_STYLE) & WS_SYSMENU) != 0);  // its own menu closes it
  // The message is posted rather than sent, so the application's loop handles it as it would a
  // real click on the close command.
  PostMessageW(entry, WM_SYSCOMMAND, SC_CLOSE, 0);
  test::PumpUntil([] { return ui::Application::Get().Terminated(); });
  CHECK(ui::Application::Get().Terminated());
  // The form's handle is null once its window has been destroyed.
  CHECK(form.Handle() == nullptr);
}

TEST_CASE("a right click on the wallpaper opens its context menu with its one item") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  HMENU popup = form.PopupMenu1->Handle();
  REQUIRE(GetMenuItemCount(popup) == 1);
  CHECK(MenuText(popup, 0) == L"Налаштувати фон");
  CHECK(GetMenuItemID(popup, 0) == form.N6->Command());

  test::DialogWatcher watcher(form.Handle());
  test::Click(test::ScreenPoint(*form.Image3, 600, 400), test::Button::Right);
  test::PumpUntil([&] { return !watcher.Seen().empty(); });
  REQUIRE(watcher.Seen().size() == 1);
  CHECK(watcher.Seen()[0].window_class == L"#32768");

  // Not over the label, the button or an inner window.
  form.ShowConsole();
  // The right clicks land on the label, the button and the console panel. None of them may open
  // the wallpaper menu.
  for (POINT point : {test::ScreenPoint(*form.Label5, 5, 5), test::ScreenPoint(*form.Button2, 5, 5),
                      test::ScreenPoint(*form.Panel2, 200, 15)}) {
    test::Click(point, test::Button::Right);
    test::Settle();
  }
  CHECK(watcher.Seen().size() == 1);
}

TEST_CASE("\"Вийти з системи\" ends the program at once, whatever windows are open") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  // All three windows are opened first, so the exit runs with each of them showing.
  for (ui::MenuItem* item : {form.N2, form.N3, form.N5}) test::ChooseMenuItem(form, *item);
  test::ChooseMenuItem(form, *form.N4);
  CHECK(ui::Application::Get().Terminated());
  CHECK(form.Handle() == nullptr);
}

TEST_CASE("the program itself: title on the taskbar entry, and the menu ends it") {
  test::RunningProgram program;
  bool started = test::PumpUntil([&] { return program.FindWindows(); }, 15000);
  REQUIRE(started);
  CHECK(test::WindowText(program.Application()) == L"Tarvello Alfa 0.5");
  CHECK(test::WindowText(program.Desktop()).empty());

  // Built from the same description, this process's own desktop has the same command numbers.
  test::Desktop same;
  // Posted across processes, using the command number taken from this process's own desktop.
  PostMessageW(program.Desktop(), WM_COMMAND, MAKEWPARAM(same->N4->Command(), 0), 0);
  bool ended = WaitForSingleObject(program.Process(), test::Scaled(15000ul)) == WAIT_OBJECT_0;
  CHECK(ended);
  // Starting at 1 means the check fails unless GetExitCodeProcess actually reports 0.
  DWORD exit_code = 1;
  GetExitCodeProcess(program.Process(), &exit_code);
  CHECK(exit_code == 0);
}

}  // TEST_SUITE
