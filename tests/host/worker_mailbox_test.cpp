#include "ui/worker_mailbox.h"

#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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

Id Open(std::function<void()> woken, bool) {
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

namespace {

// Squares the number; a negative one keeps the worker busy until it is cancelled.
int Square(const int& number, const std::function<bool()>& cancelled) {
  while (number < 0 && !cancelled()) std::this_thread::sleep_for(1ms);
  return number * number;
}

}  // namespace

TEST_CASE("the latest request: a later one cancels the earlier's work, and only its result reaches the owner") {
  lines.sent = 0;
  std::vector<int> delivered;
  ui::LatestRequest<int, int> squares(&Square);
  squares.Ask(-1, [&](int result) { delivered.push_back(result); });
  REQUIRE(Eventually([&] { return squares.Busy(); }));
  squares.Ask(3, [&](int result) { delivered.push_back(result); });
  CHECK(squares.Pending());
  REQUIRE(Eventually([&] { return lines.sent == 1 && !squares.Busy(); }));
  lines.Deliver();
  CHECK(delivered == std::vector<int>{9});
  CHECK_FALSE(squares.Pending());
  lines.Deliver();  // nothing more is ready
  CHECK(delivered.size() == 1);

  // A result finished but not yet delivered when a later request comes is never delivered.
  squares.Ask(2, [&](int result) { delivered.push_back(result); });
  REQUIRE(Eventually([&] { return lines.sent == 2; }));
  squares.Ask(4, [&](int result) { delivered.push_back(result); });
  REQUIRE(Eventually([&] { return lines.sent == 3; }));
  lines.Deliver();
  CHECK(delivered == std::vector<int>{9, 16});
}
