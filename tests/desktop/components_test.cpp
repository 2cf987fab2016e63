#include <doctest/doctest.h>

#include <stdexcept>

#include "app/desktop_app.h"
#include "test_support.h"
#include "ui/application.h"
#include "ui/error.h"
#include "ui/resource_images.h"

namespace {

struct PointerEvent {
  char kind;  // 'm' move, 'u' release
  int x, y;
  bool operator==(const PointerEvent&) const = default;
};

doctest::String toString(const PointerEvent& e) {
  return doctest::String(std::string(1, e.kind).c_str()) + "(" + doctest::toString(e.x) + "," +
         doctest::toString(e.y) + ")";
}

}  // namespace

TEST_SUITE("components") {

TEST_CASE("the program shows the desktop once its first screen's pictures are decoded, never blank first") {
  std::unique_ptr<TForm1> form = app::StartDesktop();
  REQUIRE(form);
  CHECK_FALSE(IsWindowVisible(form->Handle()));
  bool wallpaper = false, menu_picture = false;
  app::ShowDesktopWhenReady(*form, [&] {
    wallpaper = form->Image3->GetImage() != nullptr;
    menu_picture = form->N1->Bitmap() != nullptr;
  });
  REQUIRE(test::PumpUntil([&] { return IsWindowVisible(form->Handle()) != FALSE; }));
  CHECK(wallpaper);
  CHECK(menu_picture);
  form.reset();
  test::Settle();  // what the closed desktop left queued is handled, never dropped
}

TEST_CASE("built-in pictures come from the worker: early askers get none, then the picture; a missing one is reported once") {
  test::Desktop desktop;

  // Never asked for at this scale: the first look asks for it and gets nothing yet.
  ui::ResourceImages::Found early = ui::ResourceImages::Take(L"GLYPH_FILE_32", SIZE{32, 32});
  CHECK_FALSE(early.image);
  CHECK_FALSE(early.rendered);
  test::AwaitPictures();
  ui::ResourceImages::Found late = ui::ResourceImages::Take(L"GLYPH_FILE_32", SIZE{32, 32});
  REQUIRE(late.image);
  CHECK(late.image->Width() == 32);

  // Asked for with a size: the worker renders it, and the first to take it at that size gets the rendering.
  ui::ResourceImages::Request(L"ICON_ALL_32", SIZE{32, 32});
  int ready = 0;
  ui::ResourceImages::WhenReady({L"ICON_ALL_32"}, 10000, [&] { ++ready; });
  REQUIRE(test::PumpUntil([&] { return ready > 0; }));
  test::Pump(50);
  CHECK(ready == 1);
  ui::ResourceImages::Found icon = ui::ResourceImages::Take(L"ICON_ALL_32", SIZE{32, 32});
  REQUIRE(icon.rendered);
  BITMAP bitmap{};
  REQUIRE(GetObjectW(icon.rendered.Get(), sizeof bitmap, &bitmap));
  CHECK(bitmap.bmWidth == 32);
  CHECK(bitmap.bmHeight == 32);
  CHECK_FALSE(ui::ResourceImages::Take(L"ICON_ALL_32", SIZE{32, 32}).rendered);  // taken once
  CHECK(ui::ResourceImages::Take(L"ICON_ALL_32", SIZE{32, 32}).image);

  // Ready already: at once.
  ui::ResourceImages::WhenReady({L"ICON_ALL_32"}, 10000, [&] { ++ready; });
  CHECK(ready == 2);

  // A name the program has no picture for: its error once, to the first that asks after it failed.
  ui::ResourceImages::Request(L"NO_SUCH_PICTURE");
  test::AwaitPictures();
  std::wstring error;
  try {
    ui::ResourceImages::Take(L"NO_SUCH_PICTURE");
  } catch (const ui::Error& failure) {
    error = failure.Message();
  }
  CHECK(error.find(L"NO_SUCH_PICTURE") != std::wstring::npos);
  CHECK_FALSE(ui::ResourceImages::Take(L"NO_SUCH_PICTURE").image);  // no second error box
}

TEST_CASE("a failure escaping a handler shows the default error box, and the desktop goes on") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  int clicks = 0;
  form.Button2->onClick = [&](ui::Component*) {
    ++clicks;
    if (clicks == 1) throw ui::Error(L"Не вдалося: файл зник");
    throw std::runtime_error("plain failure");
  };
  test::DialogWatcher watcher(form.Handle());
  test::Click(*form.Button2);
  test::PumpUntil([&] { return watcher.Seen().size() == 1; });
  test::Click(*form.Button2);
  test::PumpUntil([&] { return watcher.Seen().size() == 2; });

  REQUIRE(watcher.Seen().size() == 2);
  CHECK(clicks == 2);
  CHECK(watcher.Seen()[0].caption == L"Tarvello Alfa 0.5");
  CHECK(watcher.Seen()[0].texts == std::vector<std::wstring>{L"Не вдалося: файл зник"});
  CHECK(watcher.Seen()[1].texts == std::vector<std::wstring>{L"plain failure"});
  CHECK(IsWindow(form.Handle()));
  CHECK_FALSE(ui::Application::Get().Terminated());

  // Other handlers still work.
  test::ChooseMenuItem(form, *form.N2);
  CHECK(form.Panel3->Visible());
}

TEST_CASE("the wallpaper receives pointer moves and releases by hit-testing, and holds the mouse for the left button") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  std::vector<PointerEvent> events;
  form.Image3->onMouseMove = [&](ui::Component* sender, ui::ShiftState, int x, int y) {
    CHECK(sender == form.Image3);
    events.push_back({'m', x, y});
  };
  form.Image3->onMouseUp = [&](ui::Component*, ui::MouseButton, ui::ShiftState, int x, int y) {
    events.push_back({'u', x, y});
  };
  form.ShowConsole();  // an inner window to release over
  test::Settle();

  SUBCASE("moves in the wallpaper's own coordinates") {
    test::MoveMouse(test::ScreenPoint(*form.Image3, 500, 450));
    test::PumpUntil([&] { return !events.empty(); });
    REQUIRE_FALSE(events.empty());
    CHECK(events.back() == PointerEvent{'m', 500, 450});
  }
  SUBCASE("nothing over the build label or the button") {
    test::MoveMouse(test::ScreenPoint(*form.Label5, 4, 4));
    test::Click(test::ScreenPoint(*form.Label5, 6, 6));
    test::Click(test::ScreenPoint(*form.Button2, 6, 6), test::Button::Middle);
    test::Settle();
    CHECK(events.empty());
  }
  SUBCASE("left button: the move and release over an inner window still reach the wallpaper") {
    test::MoveMouse(test::ScreenPoint(*form.Image3, 700, 500));
    test::PressMouse(test::Button::Left);
    POINT over_console = test::ScreenPoint(*form.Panel2, 100, 100);
    test::MoveMouse(over_console);
    test::ReleaseMouse(test::Button::Left);
    test::Settle();
    POINT expected = over_console;
    ScreenToClient(form.Panel1->Handle(), &expected);
    REQUIRE(events.size() >= 2);
    CHECK(events[events.size() - 2] == PointerEvent{'m', expected.x - 1, expected.y - 1});
    CHECK(events.back() == PointerEvent{'u', expected.x - 1, expected.y - 1});
  }
  SUBCASE("right button: a release over an inner window does not reach the wallpaper") {
    test::DialogWatcher watcher(form.Handle());
    test::MoveMouse(test::ScreenPoint(*form.Image3, 700, 500));
    test::PressMouse(test::Button::Right);
    test::MoveMouse(test::ScreenPoint(*form.Panel2, 100, 100));
    events.clear();
    test::ReleaseMouse(test::Button::Right);
    test::Settle();
    CHECK(events.empty());
  }
}

TEST_CASE("the log keeps every appended line past the edit control's default limit") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  const int lines = 4000;  // about 100,000 characters, three times the default limit
  for (int i = 0; i < lines; ++i) form.Memo1->AppendLine(L"рядок журналу номер " + std::to_wstring(i));
  CHECK(form.Memo1->LineCount() == lines);
  CHECK(form.Memo1->Line(0) == L"рядок журналу номер 0");
  CHECK(form.Memo1->Line(lines - 1) == L"рядок журналу номер 3999");
}

}  // TEST_SUITE
