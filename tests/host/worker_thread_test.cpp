#include "ui/worker_thread.h"

#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A gate a worker waits at, as one inside a slow platform call would.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  std::atomic<bool> passed{false};
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    opened.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex);
    opened.wait(lock, [this] { return open; });
    passed = true;
  }
};

}  // namespace

TEST_CASE("a stopped worker is joined; one stuck past the bound is left to finish on its own state") {
  SUBCASE("a worker that ends when asked is joined") {
    auto gate = std::make_shared<Gate>();
    ui::WorkerThread worker;
    worker.Start([gate] { gate->Pass(); });
    gate->Open();
    CHECK(worker.Wait(std::chrono::seconds(10)));
    CHECK(gate->passed);
    CHECK_FALSE(worker.Running());
  }

  SUBCASE("a stuck worker does not hold its owner, and finishes later touching only what it shares") {
    auto gate = std::make_shared<Gate>();
    std::weak_ptr<Gate> watch = gate;
    {
      auto worker = std::make_unique<ui::WorkerThread>();
      worker->Start([gate = std::move(gate)] { gate->Pass(); });
      auto start = std::chrono::steady_clock::now();
      CHECK_FALSE(worker->Wait(std::chrono::milliseconds(20)));
      CHECK(std::chrono::steady_clock::now() - start < std::chrono::seconds(5));  // not the worker's time
      CHECK(worker->Running());  // left to finish alone, but still running
      CHECK(ui::WorkerThread::AnyLeftRunning());
    }  // the owner is gone while its worker still waits
    auto held = watch.lock();
    REQUIRE(held);
    held->Open();
    held.reset();
    // The worker drops what it captured when it ends.
    for (int tries = 0; tries < 10000 && !watch.expired(); ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CHECK(watch.expired());
  }
}
