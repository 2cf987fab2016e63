#include "ui/worker_thread.h"

#include <utility>

namespace ui {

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

bool WorkerThread::Wait(std::chrono::milliseconds bound) {
  if (!thread_.joinable()) return true;
  bool done;
  {
    std::unique_lock<std::mutex> lock(finished_->mutex);
    done = finished_->changed.wait_for(lock, bound, [this] { return finished_->done; });
  }
  if (done) {
    thread_.join();
  } else {
    thread_.detach();
  }
  finished_.reset();
  return done;
}

}  // namespace ui
