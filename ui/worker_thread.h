// A worker thread that can always be stopped at once. Its body shares with
// its owner only what it captures (state held by a shared_ptr), never the
// owner itself, so that stopping can wait a short bound and then leave a
// worker stuck inside the platform (a decoder, the shell) to finish on its
// own: it touches nothing that its owner frees.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ui {

class WorkerThread {
 public:
  // How long stopping waits for a worker before leaving it to finish alone.
  static constexpr std::chrono::milliseconds kStopBound{50};

  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  // Waits the bound for a body that was asked to stop (Stop must have asked it).
  ~WorkerThread() { Wait(); }

  void Start(std::function<void()> body);
  // The body has not returned yet, whether it is waited for or was left to finish alone.
  bool Running() const;
  // Waits at most the bound for the body to return, which its owner has
  // asked for; true if it did (joined), false if it was left running.
  bool Wait(std::chrono::milliseconds bound = kStopBound);
  // Some worker of the process was left running past the bound. Even once
  // its body returns, its thread still ends in the runtime's code, so the
  // program must not return into the runtime's exit while this is so: it
  // ends the process at once instead (app/desktop_app.cpp).
  static bool AnyLeftRunning();

 private:
  struct Finished {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
  };
  std::shared_ptr<Finished> finished_;
  std::thread thread_;
};

}  // namespace ui
