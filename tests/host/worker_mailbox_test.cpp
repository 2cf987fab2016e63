#include "ui/worker_mailbox.h"

#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Jobs in, results out: what every worker of the program shares with its owner.
struct Numbers {
  std::vector<int> jobs;
  std::vector<int> results;
  bool hold = false;  // the worker waits here, as one inside a slow platform call would
};

// The owner's side of the wake-ups: counted, and lost on request.
struct WakeUps {
  std::atomic<int> sent{0};
  std::atomic<bool> lose{false};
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

ui::WorkerMailbox<Numbers>::WakeUp Counting(const std::shared_ptr<WakeUps>& wake_ups) {
  return [wake_ups] {
    ++wake_ups->sent;
    return true;  // sent, even when "lost" on the way: the owner never sees it
  };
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

TEST_CASE("the mailbox: wake-ups merge while one is on its way, the last of a run is never held back, and the owner's changes wake it too") {
  auto wake_ups = std::make_shared<WakeUps>();
  ui::WorkerMailbox<Numbers> mailbox;
  mailbox.Start(Counting(wake_ups), Squares);

  // A hundred results while the owner never takes its wake-up: one sent at
  // the first, the rest merged into one more when the worker runs out of work.
  mailbox.With([](Numbers& state) {
    for (int i = 1; i <= 100; ++i) state.jobs.push_back(i);
  });
  REQUIRE(Eventually([&] { return ResultCount(mailbox) == 100 && wake_ups->sent == 2; }));
  std::this_thread::sleep_for(20ms);
  CHECK(wake_ups->sent == 2);  // nothing more: the worker sleeps

  // Taken: the next result sends one at once; both earlier were "lost", so nothing waits on them.
  mailbox.Woken();
  mailbox.With([](Numbers& state) { state.jobs.push_back(7); });
  REQUIRE(Eventually([&] { return wake_ups->sent == 3; }));
  CHECK(mailbox.Read([](const Numbers& state) { return state.results.back(); }) == 49);

  // A change of the owner's own that makes something ready.
  mailbox.Woken();
  mailbox.WakeOwner();
  CHECK(wake_ups->sent == 4);
  mailbox.WakeOwner();  // merged: one is on its way
  CHECK(wake_ups->sent == 4);
  CHECK(mailbox.Stop());
}

TEST_CASE("stopping the mailbox: no wake-up after it, the work not started dropped, a stuck worker left with only the state") {
  auto wake_ups = std::make_shared<WakeUps>();
  auto mailbox = std::make_unique<ui::WorkerMailbox<Numbers>>();
  mailbox->Start(Counting(wake_ups), Squares);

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
    CHECK(wake_ups->sent == 0);
  }

  SUBCASE("a worker stuck past the bound is left running, sends nothing, and ends on its own later") {
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    mailbox = std::make_unique<ui::WorkerMailbox<Numbers>>();
    mailbox->Start(Counting(wake_ups), [&](ui::WorkerMailbox<Numbers>::Worker& worker) {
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
    CHECK(ui::WorkerThread::AnyLeftRunning());
    mailbox.reset();  // the owner is gone
    release = true;
    REQUIRE(Eventually([&] { return ended.load(); }));
    CHECK(wake_ups->sent == 0);  // its result told nobody
  }
}
