#include <doctest/doctest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "app/desktop_app.h"
#include "test_support.h"
#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/pictures/resource_images.h"
#include "ui/threading/worker_mailbox.h"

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

// Background work that serves its jobs, or fails at one as a decoder might.
enum class Job { Serve, RunOutOfMemory, Fail };
struct Jobs {
  std::deque<Job> waiting;
  int served = 0;
};

void ServeJobs(ui::WorkerMailbox<Jobs>::Worker& worker) {
  while (worker.WaitForWork([](const Jobs& jobs) { return !jobs.waiting.empty(); })) {
    Job job = worker.state().waiting.front();
    worker.state().waiting.pop_front();
    worker.Unlocked([&] {
      if (job == Job::RunOutOfMemory) throw std::bad_alloc();
      if (job == Job::Fail) throw std::runtime_error("The picture cache is damaged");
    });
    ++worker.state().served;
    worker.Ready();
  }
}

struct Outcome {
  int value = 0;
  std::wstring error;
};

Outcome RunOutOfMemory(const int&, const std::function<bool()>&) { throw std::bad_alloc(); }

// Where a top-level window stands, as the system draws it on screen.
enum class OnScreen { Hidden, LayeredUnset, LayeredClear, LayeredOpaque, Plain };

OnScreen StateOf(HWND window) {
  if (!IsWindowVisible(window)) return OnScreen::Hidden;
  if (!(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED)) return OnScreen::Plain;
  BYTE alpha = 0;
  DWORD flags = 0;
  // A layered window is put on screen only once its attributes are set.
  if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags)) return OnScreen::LayeredUnset;
  return (flags & LWA_ALPHA) && alpha == 0 ? OnScreen::LayeredClear : OnScreen::LayeredOpaque;
}

bool Unseen(OnScreen state) {
  return state == OnScreen::Hidden || state == OnScreen::LayeredUnset || state == OnScreen::LayeredClear;
}

// The form's state each time it is made visible or paints,
// whenever that happens: before the test looks, or even within the call that starts it.
LRESULT CALLBACK RecordStates(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                              DWORD_PTR states) {
  bool shows = message == WM_WINDOWPOSCHANGED && (reinterpret_cast<WINDOWPOS*>(lparam)->flags & SWP_SHOWWINDOW);
  if (shows || message == WM_PAINT) {
    reinterpret_cast<std::vector<std::pair<UINT, OnScreen>>*>(states)->emplace_back(message, StateOf(window));
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

TEST_SUITE("components") {

TEST_CASE("the program shows the desktop once its first screen's pictures are decoded, never blank first") {
  std::unique_ptr<TForm1> form = app::StartDesktop();
  REQUIRE(form);
  CHECK_FALSE(IsWindowVisible(form->Handle()));
  std::vector<std::pair<UINT, OnScreen>> states;
  REQUIRE(SetWindowSubclass(form->Handle(), &RecordStates, 1, reinterpret_cast<DWORD_PTR>(&states)));
  bool shown = false, wallpaper = false, menu_picture = false;
  std::vector<std::pair<UINT, OnScreen>> before_shown;
  OnScreen when_shown = OnScreen::Hidden;
  app::ShowDesktopWhenReady(*form, [&] {
    shown = true;
    before_shown = states;
    when_shown = StateOf(form->Handle());
    wallpaper = form->Image3->GetImage() != nullptr;
    menu_picture = form->N1->Bitmap() != nullptr;
  });
  REQUIRE(test::PumpUntil([&] { return shown; }));
  RemoveWindowSubclass(form->Handle(), &RecordStates, 1);
  // It was drawn before it was shown, and unseen whenever it was drawn while
  // layered: it goes on screen complete or not at all.
  REQUIRE_FALSE(before_shown.empty());
  CHECK(before_shown.front().first == WM_WINDOWPOSCHANGED);
  auto first_paint = std::find_if(before_shown.begin(), before_shown.end(),
                                  [](const auto& seen) { return seen.first == WM_PAINT; });
  REQUIRE(first_paint != before_shown.end());
  CHECK(Unseen(first_paint->second));
  for (auto [message, state] : before_shown) {
    CAPTURE(message);
    CAPTURE(static_cast<int>(state));
    CHECK((Unseen(state) || state == OnScreen::Plain));
    if (message == WM_WINDOWPOSCHANGED) CHECK(Unseen(state));
  }
  // Once it says so, it is on screen and opaque, and still layered: it is
  // never drawn again just to come on screen.
  CHECK(when_shown == OnScreen::LayeredOpaque);
  CHECK(wallpaper);
  CHECK(menu_picture);
  form.reset();
  test::Settle();  // what the closed desktop left queued is handled, never dropped
}

TEST_CASE("a window that is not an element is never taken for one, whatever its user data holds") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  HWND stranger = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, form.Panel1->Handle(), nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
  REQUIRE(stranger);
  SetWindowLongPtrW(stranger, GWLP_USERDATA, 0x10);  // no element lives there
  CHECK(ui::WinControl::FromHandle(stranger) == nullptr);
  // What it tells its parent is the system's to handle, not an element's.
  HDC dc = GetDC(stranger);
  SendMessageW(form.Panel1->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(stranger));
  ReleaseDC(stranger, dc);
  SendMessageW(form.Panel1->Handle(), WM_COMMAND, MAKEWPARAM(0, STN_CLICKED), reinterpret_cast<LPARAM>(stranger));
  DestroyWindow(stranger);
  // Elements are found by their windows, their own and stock ones alike.
  CHECK(ui::WinControl::FromHandle(form.Panel1->Handle()) == form.Panel1);
  CHECK(ui::WinControl::FromHandle(form.Button2->Handle()) == form.Button2);
  CHECK(ui::WinControl::FromHandle(form.pt1->Handle()) == form.pt1);
}

// A small window on the desktop that counts its paints, the platform's sign of a repaint.
struct PaintCounter {
  explicit PaintCounter(HWND parent) {
    WNDCLASSW type{};
    type.lpfnWndProc = &Proc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"TarvelloTestPaintCounter";
    RegisterClassW(&type);  // fails harmlessly when registered already
    hwnd = CreateWindowExW(0, type.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, parent, nullptr,
                           type.hInstance, nullptr);
    REQUIRE(hwnd);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  }
  ~PaintCounter() { DestroyWindow(hwnd); }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wparam, lparam);
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    EndPaint(hwnd, &paint);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, GetWindowLongPtrW(hwnd, GWLP_USERDATA) + 1);
    return 0;
  }
  // Painted since made: once the repaint has been asked for, its paint comes with the next handling of messages.
  bool Repainted() const {
    test::Settle();
    return GetWindowLongPtrW(hwnd, GWLP_USERDATA) > 0;
  }
  HWND hwnd = nullptr;
};

// The workers' wake-ups, thrown away unread: what a loop that empties the queue does.
void DiscardArrivals() {
  HWND announcer = FindWindowExW(HWND_MESSAGE, nullptr, L"TarvelloWakeUps", nullptr);
  REQUIRE(announcer);
  MSG message;
  while (PeekMessageW(&message, announcer, 0, 0, PM_REMOVE)) {
  }
}

// Waits for a picture to be decoded without handling any message; the picture is let go again.
bool DecodedUnannounced(const wchar_t* name) {
  for (int tries = 0; tries < 20000; ++tries) {
    if (ui::ResourceImages::Take(name).image) return true;
    Sleep(1);
  }
  return false;
}

// Asks for a built-in picture no element holds at this scale, so the worker
// decodes it now (a copy still kept is taken once and let go), with a claim
// on it: one nobody claims is let go once the windows are repainted.
ui::ResourceImages::Hold AskAnew(const wchar_t* name) {
  int tries = 0;
  while (ui::ResourceImages::Take(name).image) REQUIRE(++tries < 100);
  return ui::ResourceImages::Ask(name);
}

// A rendering's pixels, to compare two renderings.
std::vector<uint32_t> Pixels(const ui::OwnedBitmap& bitmap) {
  DIBSECTION dib{};
  REQUIRE(GetObjectW(bitmap.Get(), sizeof dib, &dib) == sizeof dib);
  const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
  return std::vector<uint32_t>(bits, bits + size_t(dib.dsBm.bmWidth) * size_t(std::abs(dib.dsBm.bmHeight)));
}

TEST_CASE("a built-in picture comes from the worker: an early asker gets none, and the windows are repainted when it comes") {
  test::Desktop desktop;
  PaintCounter asker(desktop->Handle());
  ui::ResourceImages::Hold claim_glyph_file_32 = AskAnew(L"GLYPH_FILE_32");
  CHECK_FALSE(ui::ResourceImages::Idle());
  test::AwaitPictures();
  CHECK(asker.Repainted());
  ui::ResourceImages::Found late = ui::ResourceImages::Take(L"GLYPH_FILE_32");
  REQUIRE(late.image);
  CHECK(late.image->Width() == 32);
  CHECK_FALSE(late.failed);
}

TEST_CASE("a built-in picture is shared while held, given back once let go, and the same again when asked anew") {
  test::Desktop desktop;
  ui::ResourceImages::Hold claim_icon_all_32 = AskAnew(L"ICON_ALL_32");
  test::AwaitPictures();
  ui::ResourceImages::Found held = ui::ResourceImages::Take(L"ICON_ALL_32");
  REQUIRE(held.image);
  CHECK(ui::ResourceImages::Take(L"ICON_ALL_32").image == held.image);  // shared, not decoded again
  CHECK(ui::ResourceImages::Idle());
  const std::vector<uint32_t> first = Pixels(held.image->Render(32, 32));
  CHECK(std::count_if(first.begin(), first.end(), [](uint32_t pixel) { return pixel >> 24; }) > 0);  // not blank

  std::weak_ptr<const ui::Image> given_back = held.image;
  held.image.reset();
  CHECK(given_back.expired());  // the service keeps none of its own
  REQUIRE_FALSE(ui::ResourceImages::Take(L"ICON_ALL_32").image);  // decoded anew
  test::AwaitPictures();
  ui::ResourceImages::Found again = ui::ResourceImages::Take(L"ICON_ALL_32");
  REQUIRE(again.image);
  CHECK(again.image->Width() == 32);
  CHECK(Pixels(again.image->Render(32, 32)) == first);
}

TEST_CASE("a picture is kept only while someone holds it or claims it: one nobody takes is let go") {
  test::Desktop desktop;
  ui::ResourceImages::Hold kept = AskAnew(L"GLYPH_PROGRAM_32");
  ui::ResourceImages::Hold dropped = AskAnew(L"ICON_CONSOLE_32");
  test::AwaitPictures();
  dropped.reset();  // its asker went away without taking it
  ui::ResourceImages::Hold next = AskAnew(L"ICON_POWER_32");  // its coming lets go what no one claims
  test::AwaitPictures();
  ui::ResourceImages::Found claimed = ui::ResourceImages::Take(L"GLYPH_PROGRAM_32");
  CHECK(claimed.image);
  CHECK_FALSE(ui::ResourceImages::Take(L"ICON_CONSOLE_32").image);  // let go: asked anew
  test::AwaitPictures();
}

TEST_CASE("a lost arrival message holds nothing back: the next picture repaints the windows, and the pictures go idle") {
  test::Desktop desktop;
  PaintCounter asker(desktop->Handle());
  ui::ResourceImages::Hold claim_icon_console_32 = AskAnew(L"ICON_CONSOLE_32");
  REQUIRE(DecodedUnannounced(L"ICON_CONSOLE_32"));
  DiscardArrivals();
  CHECK_FALSE(asker.Repainted());
  DiscardArrivals();
  CHECK_FALSE(ui::ResourceImages::Idle());  // the windows are still to be told

  ui::ResourceImages::Hold claim_icon_power_32 = AskAnew(L"ICON_POWER_32");
  test::AwaitPictures();
  CHECK(asker.Repainted());
  CHECK(ui::ResourceImages::Idle());
}

TEST_CASE("a waiter whose pictures are decoded before any wake-up goes on only once the windows are repainted") {
  // So that what the waiter shows next (the desktop going on screen) is drawn with them, not after.
  test::Desktop desktop;
  PaintCounter asker(desktop->Handle());
  ui::ResourceImages::Hold claim_icon_menu_32 = AskAnew(L"ICON_MENU_32");
  REQUIRE(DecodedUnannounced(L"ICON_MENU_32"));
  DiscardArrivals();  // no wake-up tells anyone
  REQUIRE_FALSE(GetUpdateRect(asker.hwnd, nullptr, FALSE));
  bool asker_repainted = false;
  ui::ResourceImages::Waiter waiter;
  waiter.Start(10000, [&] { asker_repainted = GetWindowLongPtrW(asker.hwnd, GWLP_USERDATA) > 0; });
  CHECK_FALSE(waiter.Waiting());  // ready: it went on at once
  CHECK(asker_repainted);
  test::AwaitPictures();
  CHECK(ui::ResourceImages::Idle());
}

TEST_CASE("a waiter goes on at its time when no wake-up comes, and one whose owner has died never runs") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  form.Image3->ShowImage(nullptr);  // the wallpaper, the slowest to decode, let go
  bool dead_ran = false;
  bool timed_ran = false;
  ui::ResourceImages::Waiter timed;
  // Both must start while the wallpaper is still being decoded; on a busy
  // machine the worker can finish first, and then it is asked for again.
  bool both_waited = false;
  for (int attempt = 0; attempt < 10 && !both_waited; ++attempt) {
    ui::ResourceImages::Take(L"WALLPAPER");  // asks, or gets it and lets it go
    dead_ran = timed_ran = false;
    timed.Start(20, [&] { timed_ran = true; });
    ui::ResourceImages::Waiter dying;  // its owner dies before the pictures are ready
    dying.Start(1, [&] { dead_ran = true; });
    both_waited = timed.Waiting() && dying.Waiting();
  }
  REQUIRE(both_waited);
  // Every wake-up thrown away: only the timer can make it run.
  REQUIRE(test::PumpUntil([&] {
    if (!timed_ran) DiscardArrivals();
    return timed_ran;
  }));
  CHECK_FALSE(dead_ran);  // its time passed long ago, with no owner to run
  CHECK_FALSE(timed.Waiting());
  test::AwaitPictures();
}

TEST_CASE("an element that dies while its picture decodes holds nothing back: its waiters go on, the pictures go idle") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  form.Image3->ShowImage(nullptr);  // the wallpaper let go, so that it is decoded anew
  auto element = std::make_unique<ui::Picture>(L"Dying");
  element->Create(*form.Panel1, {.place = {10, 10, 100, 100}, .picture = L"WALLPAPER", .fit = ui::Picture::Fit::Stretch});
  bool ready = false;
  ui::ResourceImages::Waiter waiter;
  waiter.Start(60000, [&] { ready = true; });
  element.reset();  // most likely before the worker is done
  // Long before the waiter's own time is up: the readiness was announced.
  CHECK(test::PumpUntil([&] { return ready; }, 20000));
  test::AwaitPictures();
  CHECK(ui::ResourceImages::Idle());
}

TEST_CASE("a built-in picture that cannot be decoded is reported once, after the paint that asked, never thrown into it") {
  test::Desktop desktop;
  test::DialogWatcher watcher(desktop->Handle());
  CHECK_FALSE(ui::ResourceImages::Take(L"NO_SUCH_PICTURE").image);
  test::AwaitPictures();
  ui::ResourceImages::Found missing;
  CHECK_NOTHROW(missing = ui::ResourceImages::Take(L"NO_SUCH_PICTURE"));
  CHECK(missing.failed);
  CHECK_FALSE(missing.image);
  CHECK(watcher.Seen().empty());  // not yet: the asker is still at work
  REQUIRE(test::PumpUntil([&] { return !watcher.Seen().empty(); }, 10000));
  REQUIRE(watcher.Seen().size() == 1);
  CHECK(watcher.Seen()[0].caption == L"Tarvello Alfa 0.5");
  std::wstring text;
  for (const std::wstring& line : watcher.Seen()[0].texts) text += line;
  CHECK(text.find(L"NO_SUCH_PICTURE") != std::wstring::npos);

  CHECK(ui::ResourceImages::Take(L"NO_SUCH_PICTURE").failed);
  test::Settle();
  CHECK(watcher.Seen().size() == 1);  // no second error box
}

TEST_CASE("pictures are drawn only on the thread that paints the windows: anywhere else drawing fails loudly") {
  test::Desktop desktop;  // drawn already, on this thread
  ui::WindowDc screen;
  ui::OwnedDc memory(CreateCompatibleDC(screen.Get()));
  ui::OwnedBitmap target(CreateCompatibleBitmap(screen.Get(), 4, 4)), source(CreateCompatibleBitmap(screen.Get(), 4, 4));
  ui::SelectObjectScope select(memory.Get(), target.Get());
  auto draw = [&] { ui::DrawBitmap(memory.Get(), RECT{0, 0, 4, 4}, source.Get(), SIZE{4, 4}, false); };
  CHECK_NOTHROW(draw());
  std::wstring refused;
  std::thread other([&] {
    try {
      draw();
    } catch (...) {
      refused = ui::CurrentExceptionText();
    }
  });
  other.join();
  CHECK(refused.find(L"thread") != std::wstring::npos);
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

TEST_CASE("a failure in background work shows the default error box, and the desktop and the work go on") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::DialogWatcher watcher(form.Handle());
  int woken = 0;
  ui::WorkerMailbox<Jobs> mailbox;
  mailbox.Start([&] { ++woken; }, ServeJobs);
  auto served = [&] { return mailbox.Read([](const Jobs& jobs) { return jobs.served; }); };
  struct Row {
    Job job;
    const wchar_t* shown;
  };
  const Row rows[] = {{Job::RunOutOfMemory, L"Out of memory"}, {Job::Fail, L"The picture cache is damaged"}};
  int boxes = 0;
  for (const Row& row : rows) {
    CAPTURE(ui::Narrow(row.shown));
    mailbox.Request([&](Jobs& jobs) { jobs.waiting = {row.job, Job::Serve}; });
    REQUIRE(test::PumpUntil([&] { return watcher.Seen().size() == static_cast<size_t>(boxes + 1); }));
    ++boxes;
    CHECK(watcher.Seen().back().caption == L"Tarvello Alfa 0.5");
    CHECK(watcher.Seen().back().texts == std::vector<std::wstring>{row.shown});
    // The job behind the failing one waits for the next request, which a fresh worker serves.
    int served_before = served();
    mailbox.Request([](Jobs& jobs) { jobs.waiting.push_back(Job::Serve); });
    const int woken_before = woken;
    REQUIRE(test::PumpUntil([&] { return served() == served_before + 2 && woken > woken_before; }));
  }
  test::Settle();
  CHECK(watcher.Seen().size() == 2);  // each failure shown once
  CHECK(IsWindow(form.Handle()));
  CHECK_FALSE(ui::Application::Get().Terminated());
  test::ChooseMenuItem(form, *form.N2);
  CHECK(form.Panel3->Visible());

  // A request whose work throws is answered with the failure's text, as its owners show it.
  ui::LatestRequest<int, Outcome> request(&RunOutOfMemory);
  std::optional<Outcome> answer;
  request.Ask(1, [&](Outcome outcome) { answer = outcome; });
  REQUIRE(test::PumpUntil([&] { return answer.has_value(); }));
  CHECK(answer->error == L"Out of memory");
  CHECK_FALSE(request.Pending());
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
    // The moves on the way there, and the one Wine makes up wherever the
    // cursor was when the desktop appeared, are the wallpaper's: not counted.
    test::MoveMouse(test::ScreenPoint(*form.Label5, 4, 4));
    events.clear();
    test::MoveMouse(test::ScreenPoint(*form.Label5, 5, 5));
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
