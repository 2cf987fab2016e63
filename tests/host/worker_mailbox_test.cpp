#include "ui/threading/worker_mailbox.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The owners' ends of the wake-ups, in place of the UI thread's window: each
// wake-up is counted, and reaches its owner only when the test delivers it.
struct Lines {
  std::mutex mutex;
  std::map<ui::wake_up_line::Id, std::function<void()>> open;
  ui::wake_up_line::Id next = 1;
  std::atomic<int> sent{0};

  // What the window does with the wake-ups queued for it: each open line's owner looks again.
  void Deliver() {
    std::vector<std::function<void()>> owners;
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (const auto& [id, woken] : open) owners.push_back(woken);
    }
    for (const auto& woken : owners) woken();
  }
  size_t Open() {
    std::lock_guard<std::mutex> lock(mutex);
    return open.size();
  }
} lines;

// Jobs in, results out: what every worker of the program shares with its owner.
struct Numbers {
  std::vector<int> jobs;
  std::vector<int> results;
  bool hold = false;  // the worker waits here, as one inside a slow platform call would
};

void Squares(ui::WorkerMailbox<Numbers>::Worker& worker) {
  while (worker.WaitForWork([](const Numbers& state) { return !state.jobs.empty() && !state.hold; })) {
    int job = worker.state().jobs.back();
    worker.state().jobs.pop_back();
    int result = 0;
    worker.Unlocked([&] { result = job * job; });
    worker.state().results.push_back(result);
    worker.Ready();
  }
}

// Squares as above, but a 0 fails while the lock is held, as running out of
// memory in the bookkeeping would, and a negative number in the slow part.
void SquaresOrFail(ui::WorkerMailbox<Numbers>::Worker& worker) {
  while (worker.WaitForWork([](const Numbers& state) { return !state.jobs.empty(); })) {
    int job = worker.state().jobs.back();
    worker.state().jobs.pop_back();
    if (job == 0) throw std::bad_alloc();
    int result = 0;
    worker.Unlocked([&] {
      if (job < 0) throw std::runtime_error("negative");
      result = job * job;
    });
    worker.state().results.push_back(result);
    worker.Ready();
  }
}

template <class Done>
bool Eventually(Done done) {
  for (int tries = 0; tries < 10000; ++tries) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

size_t ResultCount(ui::WorkerMailbox<Numbers>& mailbox) {
  return mailbox.Read([](const Numbers& state) { return state.results.size(); });
}

}  // namespace

namespace ui::wake_up_line {

Id Open(std::function<void()> woken) {
  std::lock_guard<std::mutex> lock(lines.mutex);
  Id line = lines.next++;
  lines.open.emplace(line, std::move(woken));
  return line;
}
void Listen(Id) {}
void Close(Id line) {
  std::lock_guard<std::mutex> lock(lines.mutex);
  lines.open.erase(line);
}
bool Post(Id) {
  ++lines.sent;
  return true;  // sent, even when "lost" on the way: the owner never sees it
}

}  // namespace ui::wake_up_line

// What the UI thread would show of background work: counted here.
struct Shown {
  int began = 0, ended = 0;
  std::vector<std::wstring> failures;
} shown;

void ui::background_work::Began() { ++shown.began; }
void ui::background_work::Ended() { ++shown.ended; }
void ui::background_work::Failed(const std::wstring& text) { shown.failures.push_back(text); }

std::wstring ui::FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    std::string text = error.what();
    return std::wstring(text.begin(), text.end());
  }
}

TEST_CASE("the mailbox: wake-ups merge while one is on its way, and the last of a run is never held back") {
  lines.sent = 0;
  int woken = 0;
  ui::WorkerMailbox<Numbers> mailbox;
  mailbox.Start([&] { ++woken; }, Squares);

  // A hundred results while the owner never takes its wake-up: one sent at
  // the first, the rest merged into one more when the worker runs out of work.
  mailbox.With([](Numbers& state) {
    for (int i = 1; i <= 100; ++i) state.jobs.push_back(i);
  });
  REQUIRE(Eventually([&] { return ResultCount(mailbox) == 100 && lines.sent == 2; }));
  std::this_thread::sleep_for(20ms);
  CHECK(lines.sent == 2);  // nothing more: the worker sleeps

  // Taken: the next result sends one at once; both earlier were "lost", so nothing waits on them.
  lines.Deliver();
  CHECK(woken == 1);
  mailbox.With([](Numbers& state) { state.jobs.push_back(7); });
  REQUIRE(Eventually([&] { return lines.sent == 3; }));
  CHECK(mailbox.Read([](const Numbers& state) { return state.results.back(); }) == 49);

  CHECK(mailbox.Stop());
  // Its line is closed: a wake-up still on its way reaches no one.
  CHECK(lines.Open() == 0);
  lines.Deliver();
  CHECK(woken == 1);  // as before
}

TEST_CASE("stopping the mailbox: no wake-up after it, the work not started dropped, a stuck worker left with only the state") {
  lines.sent = 0;
  auto mailbox = std::make_unique<ui::WorkerMailbox<Numbers>>();
  mailbox->Start([] {}, Squares);

  SUBCASE("a worker that is waiting ends at once, and its waiting work goes with the owner") {
    mailbox->With([](Numbers& state) {
      state.hold = true;
      state.jobs = {1, 2, 3};
    });
    size_t dropped = 0;
    CHECK(mailbox->Stop([&](Numbers& state) {
      dropped = state.jobs.size();
      state.jobs.clear();
    }));
    CHECK(dropped == 3);
    CHECK(lines.sent == 0);
  }

  SUBCASE("a worker stuck past the bound is left running, sends nothing, and ends on its own later, letting go of what it holds") {
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    mailbox = std::make_unique<ui::WorkerMailbox<Numbers>>();
    mailbox->Start([] {}, [&, held = std::move(held)](ui::WorkerMailbox<Numbers>::Worker& worker) {
      worker.WaitForWork([](const Numbers& state) { return !state.jobs.empty(); });
      worker.Unlocked([&] {
        while (!release) std::this_thread::sleep_for(1ms);
      });
      worker.state().results.push_back(1);
      worker.Ready();
      ended = true;
    });
    mailbox->With([](Numbers& state) { state.jobs.push_back(1); });
    auto start = std::chrono::steady_clock::now();
    CHECK_FALSE(mailbox->Stop(20ms));
    CHECK(std::chrono::steady_clock::now() - start < 5s);  // the bound, not the worker's time
    CHECK(ui::any_worker_left_running);
    mailbox.reset();  // the owner is gone
    CHECK_FALSE(watch.expired());
    release = true;
    REQUIRE(Eventually([&] { return ended.load(); }));
    CHECK(lines.sent == 0);  // its result told nobody
    // The worker drops what it captured when it ends.
    CHECK(Eventually([&] { return watch.expired(); }));
  }
}

TEST_CASE("a body that throws: its owner throws the failure on its own thread, and only its next request starts a fresh worker") {
  lines.sent = 0;
  int woken = 0;
  std::vector<int> taken;
  ui::WorkerMailbox<Numbers> mailbox;
  // As the real owners do: the wake-up handler takes what is ready with With.
  mailbox.Start([&] {
    ++woken;
    mailbox.With([&](Numbers& state) {
      taken.insert(taken.end(), state.results.begin(), state.results.end());
      state.results.clear();
    });
  }, SquaresOrFail);
  std::vector<int> expected;
  for (int failing : {0, -2}) {
    CAPTURE(failing);
    const int sent = lines.sent, woken_before = woken;
    // Taken from the back: the failing job ends the worker, and 6 waits in the state.
    mailbox.Request([&](Numbers& state) { state.jobs = {6, failing}; });
    REQUIRE(Eventually([&] { return lines.sent == sent + 1; }));
    if (failing == 0) {
      CHECK_THROWS_AS(lines.Deliver(), std::bad_alloc);
    } else {
      CHECK_THROWS_WITH_AS(lines.Deliver(), "negative", std::runtime_error);
    }
    CHECK(woken == woken_before);
    // The owner is woken once more to look at the state; the failure is not
    // thrown again, and its handler's With starts no worker.
    CHECK(lines.sent == sent + 2);
    lines.Deliver();
    CHECK(woken == woken_before + 1);
    std::this_thread::sleep_for(20ms);
    CHECK(mailbox.Read([](const Numbers& state) { return state.jobs; }) == std::vector<int>{6});  // nobody serves it
    CHECK(lines.sent == sent + 2);

    mailbox.Request([](Numbers& state) { state.jobs.push_back(7); });
    expected.insert(expected.end(), {49, 36});
    // The first result's wake-up, and the second's, merged and sent once the worker ran out of work.
    REQUIRE(Eventually([&] { return lines.sent == sent + 4; }));
    lines.Deliver();
    CHECK(std::is_permutation(taken.begin(), taken.end(), expected.begin(), expected.end()));
  }

  // A worker ended by a failure nobody has heard of yet is stopped as any other.
  mailbox.Request([](Numbers& state) { state.jobs = {0}; });
  REQUIRE(Eventually([&] { return mailbox.Read([](const Numbers& state) { return state.jobs.empty(); }); }));
  CHECK(mailbox.Stop());
}

namespace {

// A body that fails as soon as it starts, every time; its copies (one for each
// worker started) can be refused, as a thread that cannot be made would be.
struct FailsAtStart {
  std::shared_ptr<std::atomic<int>> starts = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> refuse_copies = std::make_shared<std::atomic<bool>>(false);
  FailsAtStart() = default;
  FailsAtStart(const FailsAtStart& other) : starts(other.starts), refuse_copies(other.refuse_copies) {
    if (*refuse_copies) throw std::runtime_error("no worker");
  }
  void operator()(ui::WorkerMailbox<Numbers>::Worker&) const {
    ++*starts;
    throw std::runtime_error("broken");
  }
};

}  // namespace

TEST_CASE("a body that fails at every start: one failure for each request, never a chain of them; a start that fails leaves the mailbox usable") {
  lines.sent = 0;
  FailsAtStart body;
  auto starts = body.starts;
  auto refuse_copies = body.refuse_copies;
  int woken = 0;
  ui::WorkerMailbox<Numbers> mailbox;
  // A start, or a request: its failure is told once, then the owner's wake-up
  // handler looks at the state with With, and no worker starts again.
  auto told_once = [&](int sent, int expected_starts) {
    REQUIRE(Eventually([&] { return lines.sent == sent + 1; }));
    CHECK_THROWS_WITH_AS(lines.Deliver(), "broken", std::runtime_error);
    CHECK(lines.sent == sent + 2);
    const int woken_before = woken;
    lines.Deliver();
    CHECK(woken == woken_before + 1);
    std::this_thread::sleep_for(20ms);
    CHECK(*starts == expected_starts);
    CHECK(lines.sent == sent + 2);
  };
  mailbox.Start([&] {
    ++woken;
    mailbox.With([](Numbers& state) { state.results.clear(); });
  }, body);
  told_once(0, 1);
  for (int request = 2; request <= 4; ++request) {
    CAPTURE(request);
    const int sent = lines.sent;
    mailbox.Request([](Numbers& state) { state.jobs.push_back(1); });
    told_once(sent, request);
  }

  // A worker that cannot be started: the request says so, and the next one is served as ever.
  *refuse_copies = true;
  for (int tries = 0; tries < 2; ++tries) {
    CHECK_THROWS_WITH_AS(mailbox.Request([](Numbers& state) { state.jobs.push_back(2); }), "no worker",
                         std::runtime_error);
  }
  *refuse_copies = false;
  const int sent = lines.sent;
  mailbox.Request([](Numbers& state) { state.jobs.push_back(3); });
  told_once(sent, 5);
  CHECK(mailbox.Read([](const Numbers& state) { return state.jobs; }) == std::vector<int>{1, 1, 1, 3});
  CHECK(mailbox.Stop());
}

namespace {

struct Squared {
  int value = 0;
  std::wstring error;
};

// Held inside its work, as one stuck in the platform is, whether cancelled or not.
std::atomic<bool> release_stuck{false};
std::atomic<int> stuck_inside{0};

// Squares the number; a negative one keeps the worker busy until it is
// cancelled, 13 cannot be squared, and 99 is stuck until released.
Squared Square(const int& number, const std::function<bool()>& cancelled) {
  while (number < 0 && !cancelled()) std::this_thread::sleep_for(1ms);
  if (number == 99) {
    ++stuck_inside;
    while (!release_stuck) std::this_thread::sleep_for(1ms);
    --stuck_inside;
  }
  if (number == 13) throw std::runtime_error("unlucky");
  return {number * number, {}};
}

}  // namespace

TEST_CASE("the latest request: a later one cancels the earlier's work, and only its result reaches the owner") {
  lines.sent = 0;
  std::vector<int> delivered;
  auto keep = [&](Squared result) { delivered.push_back(result.value); };
  ui::LatestRequest<int, Squared> squares(&Square);
  squares.Ask(-1, keep);
  REQUIRE(Eventually([&] { return squares.Busy(); }));
  squares.Ask(3, keep);
  CHECK(squares.Pending());
  REQUIRE(Eventually([&] { return lines.sent == 1 && !squares.Busy(); }));
  lines.Deliver();
  CHECK(delivered == std::vector<int>{9});
  CHECK_FALSE(squares.Pending());
  lines.Deliver();  // nothing more is ready
  CHECK(delivered.size() == 1);

  // A result finished but not yet delivered when a later request comes is never delivered.
  squares.Ask(2, keep);
  REQUIRE(Eventually([&] { return lines.sent == 2; }));
  squares.Ask(4, keep);
  REQUIRE(Eventually([&] { return lines.sent == 3; }));
  lines.Deliver();
  CHECK(delivered == std::vector<int>{9, 16});
}

TEST_CASE("the latest request: a work that throws is answered with the failure's text, shown once; the working pointer while any is asked") {
  lines.sent = 0;
  shown = {};
  std::vector<Squared> delivered;
  {
    ui::LatestRequest<int, Squared> squares(&Square);
    squares.Ask(-1, [&](Squared result) { delivered.push_back(result); });
    squares.Ask(13, [&](Squared result) { delivered.push_back(result); });
    CHECK(shown.began == 1);  // once for requests asked one after another
    REQUIRE(Eventually([&] { return lines.sent == 1; }));
    lines.Deliver();
    REQUIRE(delivered.size() == 1);
    CHECK(delivered[0].value == 0);
    CHECK(delivered[0].error == L"unlucky");
    CHECK_FALSE(squares.Pending());
    CHECK(shown.ended == 1);
    CHECK(shown.failures == std::vector<std::wstring>{L"unlucky"});

    squares.Ask(5, [&](Squared result) { delivered.push_back(result); });
    REQUIRE(Eventually([&] { return lines.sent == 2; }));
    lines.Deliver();
    REQUIRE(delivered.size() == 2);
    CHECK(delivered[1].value == 25);
    CHECK(delivered[1].error.empty());
    CHECK(shown.failures.size() == 1);

    squares.Ask(-1, [&](Squared result) { delivered.push_back(result); });
    CHECK(shown.began == 3);
  }
  // Gone while asked: the pointer goes with it, and nothing more is delivered.
  CHECK(shown.ended == 3);
  CHECK(delivered.size() == 2);
}

TEST_CASE("the latest request: one stuck in its work holds up no later request, and is left to end alone") {
  lines.sent = 0;
  release_stuck = false;
  std::vector<int> delivered;
  auto keep = [&](Squared result) { delivered.push_back(result.value); };
  {
    ui::LatestRequest<int, Squared> squares(&Square);
    squares.Ask(99, keep);
    REQUIRE(Eventually([&] { return stuck_inside == 1; }));
    for (int number : {3, 4}) {
      CAPTURE(number);
      squares.Ask(number, keep);
      REQUIRE(Eventually([&] { return static_cast<int>(lines.sent) == number - 2; }));
      lines.Deliver();
      CHECK(delivered.back() == number * number);
    }
    // Stuck again behind the first: neither holds up the next.
    squares.Ask(99, keep);
    REQUIRE(Eventually([&] { return stuck_inside == 2; }));
    squares.Ask(5, keep);
    REQUIRE(Eventually([&] { return lines.sent == 3; }));
    lines.Deliver();
    CHECK(delivered == std::vector<int>{9, 16, 25});
    CHECK(stuck_inside == 2);
    // Released while the owner is still there: the stuck ones' results are never delivered.
    release_stuck = true;
    REQUIRE(Eventually([&] { return stuck_inside == 0; }));
    squares.Ask(6, keep);
    REQUIRE(Eventually([&] { return lines.sent == 4; }));
    lines.Deliver();
    lines.Deliver();
    CHECK(delivered == std::vector<int>{9, 16, 25, 36});
  }
  CHECK(lines.Open() == 0);
}
