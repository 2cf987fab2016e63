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

TEST_CASE("a body that throws: its owner throws the failure on its own thread, and the next change starts a fresh worker") {
  lines.sent = 0;
  int woken = 0;
  ui::WorkerMailbox<Numbers> mailbox;
  mailbox.Start([&] { ++woken; }, SquaresOrFail);
  std::vector<int> expected;
  for (int failing : {0, -2}) {
    CAPTURE(failing);
    const int sent = lines.sent, woken_before = woken;
    // Taken from the back: the failing job ends the worker, and 6 waits in the state.
    mailbox.With([&](Numbers& state) { state.jobs = {6, failing}; });
    REQUIRE(Eventually([&] { return lines.sent == sent + 1; }));
    if (failing == 0) {
      CHECK_THROWS_AS(lines.Deliver(), std::bad_alloc);
    } else {
      CHECK_THROWS_WITH_AS(lines.Deliver(), "negative", std::runtime_error);
    }
    CHECK(woken == woken_before);
    // The owner is woken once more to look at the state; the failure is not thrown again.
    CHECK(lines.sent == sent + 2);
    lines.Deliver();
    CHECK(woken == woken_before + 1);
    std::this_thread::sleep_for(20ms);
    CHECK(mailbox.Read([](const Numbers& state) { return state.jobs; }) == std::vector<int>{6});  // nobody serves it
    CHECK(lines.sent == sent + 2);

    mailbox.With([](Numbers& state) { state.jobs.push_back(7); });
    expected.insert(expected.end(), {49, 36});
    // The first result's wake-up, and the second's, merged and sent once the worker ran out of work.
    REQUIRE(Eventually([&] {
      std::vector<int> results = mailbox.Read([](const Numbers& state) { return state.results; });
      return lines.sent == sent + 4 && std::is_permutation(results.begin(), results.end(), expected.begin(), expected.end());
    }));
    lines.Deliver();
  }

  // A worker ended by a failure nobody has heard of yet is stopped as any other.
  mailbox.With([](Numbers& state) { state.jobs = {0}; });
  REQUIRE(Eventually([&] { return mailbox.Read([](const Numbers& state) { return state.jobs.empty(); }); }));
  CHECK(mailbox.Stop());
}

namespace {

struct Squared {
  int value = 0;
  std::wstring error;
};

// Squares the number; a negative one keeps the worker busy until it is cancelled, and 13 cannot be squared.
Squared Square(const int& number, const std::function<bool()>& cancelled) {
  while (number < 0 && !cancelled()) std::this_thread::sleep_for(1ms);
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

TEST_CASE("the latest request: a work that throws is answered with the failure's text, and the next request is served") {
  lines.sent = 0;
  std::vector<Squared> delivered;
  ui::LatestRequest<int, Squared> squares(&Square);
  squares.Ask(13, [&](Squared result) { delivered.push_back(result); });
  REQUIRE(Eventually([&] { return lines.sent == 1; }));
  lines.Deliver();
  REQUIRE(delivered.size() == 1);
  CHECK(delivered[0].value == 0);
  CHECK(delivered[0].error == L"unlucky");
  CHECK_FALSE(squares.Pending());

  squares.Ask(5, [&](Squared result) { delivered.push_back(result); });
  REQUIRE(Eventually([&] { return lines.sent == 2; }));
  lines.Deliver();
  REQUIRE(delivered.size() == 2);
  CHECK(delivered[1].value == 25);
  CHECK(delivered[1].error.empty());
}
