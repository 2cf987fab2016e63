#include "ui/worker_thread.h"

#include <atomic>
#include <utility>

namespace ui {
namespace {

std::atomic<bool> any_left_running{false};

}  // namespace

void WorkerThread::Start(std::function<void()> body) {
  Wait();
  finished_ = std::make_shared<Finished>();
  thread_ = std::thread([finished = finished_, body = std::move(body)]() mutable {
    body();
    body = nullptr;  // what it captured goes before the owner hears it is done
    std::lock_guard<std::mutex> lock(finished->mutex);
    finished->done = true;
    finished->changed.notify_all();
  });
}

bool WorkerThread::Running() const {
  if (!finished_) return false;
  std::lock_guard<std::mutex> lock(finished_->mutex);
  return !finished_->done;
}

bool WorkerThread::Wait(std::chrono::milliseconds bound) {
  if (!thread_.joinable()) return true;
  bool done;
  {
    std::unique_lock<std::mutex> lock(finished_->mutex);
    done = finished_->changed.wait_for(lock, bound, [this] { return finished_->done; });
  }
  if (done) {
    thread_.join();
    finished_.reset();
  } else {
    any_left_running = true;
    thread_.detach();  // finished_ is kept: Running() goes on telling whether it has returned
  }
  return done;
}

bool WorkerThread::AnyLeftRunning() { return any_left_running; }

}  // namespace ui
