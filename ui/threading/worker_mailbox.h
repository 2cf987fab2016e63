// The one way the program runs background work: a worker thread and the state
// it shares with its owner, all of it under one lock. The worker does its slow
// part outside the lock and wakes the owner after every change that can make
// something ready; wake-ups carry nothing and are merged, since the owner reads
// what is ready from the state, and the one posted when the worker runs out of
// work covers one whose PostMessage failed (a full message queue). Stopping drops the work not started and
// waits at most kWorkerStopBound: a worker stuck in the platform past it
// finishes alone, keeping the state alive itself.
//
// A body that throws ends its worker: the failure waits in the state, and the
// owner is woken and throws it on its own thread, to the error box. The
// state stays as the body left it, and only the owner's next request
// (Request, never With) starts a fresh worker on it with the same body: the
// owner's wake-up handler takes what is ready with With, so a body that fails
// at every start is reported once per request, never in a loop.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace ui {

// How long stopping waits for a worker before leaving it to finish alone.
inline constexpr std::chrono::milliseconds kWorkerStopBound{50};

// A worker was left running past the bound: its thread still ends in the
// runtime's code, so the program ends the process at once rather than return
// into the runtime's exit.
inline std::atomic<bool> any_worker_left_running{false};

// The owners' ends of the wake-ups: a line per mailbox, named by number, so a
// wake-up that comes after its line closed is dropped and nothing is freed.
// One message-only window on the UI thread carries them (the window-free tests
// put lines of their own here).
namespace wake_up_line {
using Id = std::uintptr_t;
// woken runs on this thread at each wake-up; what it throws goes to the error
// box. Wake-ups are sent only once the line is listened to.
Id Open(std::function<void()> woken);
// Makes the window if it is not made yet, and then wakes the line once for what
// was ready before. Throws if the window cannot be made.
void Listen(Id line);
// Drops the wake-ups on their way; the window goes with the last line.
void Close(Id line);
// Any thread; false when it could not be sent.
bool Post(Id line);
}  // namespace wake_up_line

// The text of a failure, as the error box shows it.
std::wstring FailureText(const std::exception_ptr& failure);

template <class State>
class WorkerMailbox {
  struct Core;

 public:
  // The worker's side, handed to its body.
  class Worker {
   public:
    // The shared state; only while the lock is held.
    State& state() { return core_.state; }
    // Waits, lock held, for work (has_work(state)) or stopping; false: stop now.
    // Running out of work first sends the wake-up held back since the last one.
    template <class HasWork>
    bool WaitForWork(HasWork has_work) {
      if (!core_.stopping && !has_work(core_.state) && core_.held_back) {
        core_.held_back = false;
        core_.Send();
      }
      core_.changed.wait(lock_, [&] { return core_.stopping || has_work(core_.state); });
      return !core_.stopping;
    }
    // The slow part of the work, outside the lock: it must not touch the state.
    template <class Work>
    void Unlocked(Work work) {
      lock_.unlock();
      struct Relock {
        std::unique_lock<std::mutex>& lock;
        ~Relock() { lock.lock(); }
      } relock{lock_};
      work();
    }
    // Something may be ready now (lock held): the owner is woken, unless a wake-up is on its way.
    void Ready() { core_.Ready(); }

   private:
    friend class WorkerMailbox;
    Worker(Core& core, std::unique_lock<std::mutex>& lock) : core_(core), lock_(lock) {}
    Core& core_;
    std::unique_lock<std::mutex>& lock_;
  };

  using Body = std::function<void(Worker&)>;

  WorkerMailbox() = default;
  WorkerMailbox(const WorkerMailbox&) = delete;
  WorkerMailbox& operator=(const WorkerMailbox&) = delete;
  ~WorkerMailbox() { Stop(); }

  // body runs on the worker, lock held, until WaitForWork says stop; woken runs
  // on this thread after each wake-up, and a failure of the body is thrown
  // there instead. The worker starts before the wake-ups' window is made: the
  // first window starts the display driver, which takes a while. Throws if
  // the line, thread or window cannot be made.
  void Start(std::function<void()> woken, Body body) {
    Stop();
    auto core = std::make_shared<Core>();
    line_ = wake_up_line::Open([this, woken = std::move(woken)] {
      if (std::exception_ptr failure = Woken()) std::rethrow_exception(failure);
      woken();
    });
    core->line = line_;
    try {
      thread_ = Launch(core, body);
      core_ = std::move(core);
      body_ = std::move(body);
      wake_up_line::Listen(line_);
    } catch (...) {
      Stop();
      throw;
    }
  }
  bool Started() const { return static_cast<bool>(core_); }

  // Changes the state under the lock and wakes the worker; returns what change
  // returns. A worker that a failure ended stays ended: the owner's wake-up
  // handler takes what is ready with this.
  template <class Change>
  auto With(Change change) {
    struct Notify {
      Core& core;
      ~Notify() { core.changed.notify_all(); }
    } notify{*core_};
    std::lock_guard<std::mutex> lock(core_->mutex);
    return change(core_->state);
  }
  // A request of the owner's: as With, on a worker started afresh first if a
  // failure ended the last one. When that start fails, it throws before the
  // change, and the next request tries again.
  template <class Change>
  auto Request(Change change) {
    RestartAfterFailure();
    return With(std::move(change));
  }
  // Reads the state under the lock without waking the worker.
  template <class Reader>
  auto Read(Reader read) const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return read(std::as_const(core_->state));
  }
  // No wake-up is sent from now on; drop(state) lets go of the work not started,
  // under the lock; the worker is waited for at most the bound. True if it ended.
  template <class Drop>
  bool Stop(Drop drop, std::chrono::milliseconds bound = kWorkerStopBound) {
    bool ended = true;
    if (core_) {
      std::unique_lock<std::mutex> lock(core_->mutex);
      core_->stopping = true;
      core_->line = 0;
      drop(core_->state);
      core_->changed.notify_all();
      ended = core_->changed.wait_for(lock, bound, [this] { return core_->done; });
      lock.unlock();
      if (!thread_.joinable()) {
        // none was started again after a failure
      } else if (ended) {
        thread_.join();
      } else {
        any_worker_left_running = true;
        thread_.detach();
      }
      core_.reset();
    }
    body_ = nullptr;
    if (line_) wake_up_line::Close(std::exchange(line_, 0));
    return ended;
  }
  bool Stop(std::chrono::milliseconds bound = kWorkerStopBound) {
    return Stop([](State&) {}, bound);
  }
  // Lets the worker go without waiting for it (one stuck in the platform, say):
  // no wake-up is sent from now on, and drop(state) lets go of the work not
  // started. Stop, later, waits for it at most the bound.
  template <class Drop>
  void Abandon(Drop drop) {
    if (core_) {
      std::lock_guard<std::mutex> lock(core_->mutex);
      core_->stopping = true;
      core_->line = 0;
      drop(core_->state);
      core_->changed.notify_all();
    }
    if (line_) wake_up_line::Close(std::exchange(line_, 0));
  }
  // The worker's body has returned or thrown (or none was started).
  bool Ended() const {
    if (!core_) return true;
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->done || !thread_.joinable();
  }

 private:
  struct Core {
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex.
    State state;
    wake_up_line::Id line = 0;  // 0 once the owner stops listening
    bool stopping = false;
    bool done = false;       // the body has returned, or thrown
    bool failed = false;     // the body threw: the worker is over
    std::exception_ptr failure;  // until the owner takes it
    bool on_way = false;     // a wake-up sent and not yet taken by the owner
    bool held_back = false;  // readiness merged into one on its way

    void Ready() {
      if (on_way) {
        held_back = true;
        return;
      }
      Send();
    }
    void Send() {
      if (!line) return;
      on_way = wake_up_line::Post(line);
      held_back = !on_way;  // not sent: tried again when the worker runs out of work
    }
  };

  static std::thread Launch(std::shared_ptr<Core> core, Body body) {
    return std::thread([core = std::move(core), body = std::move(body)]() mutable {
      {
        std::unique_lock<std::mutex> lock(core->mutex);
        Worker worker(*core, lock);
        try {
          body(worker);
        } catch (...) {
          core->failure = std::current_exception();
          core->failed = true;
          core->Ready();
        }
      }
      body = nullptr;  // what it captured goes before the owner hears it is done
      std::lock_guard<std::mutex> lock(core->mutex);
      core->done = true;
      core->changed.notify_all();
    });
  }

  void RestartAfterFailure() {
    {
      std::lock_guard<std::mutex> lock(core_->mutex);
      if (!core_->failed || core_->stopping) return;
    }
    // It has ended, or is about to; none is left to wait for after a start that failed.
    if (thread_.joinable()) thread_.join();
    {
      std::lock_guard<std::mutex> lock(core_->mutex);
      core_->failed = false;
      core_->done = false;
    }
    try {
      thread_ = Launch(core_, body_);
    } catch (...) {
      std::lock_guard<std::mutex> lock(core_->mutex);
      core_->failed = core_->done = true;  // no worker: the next request tries again
      throw;
    }
  }

  // The owner has its wake-up and is about to read the state: the next
  // readiness sends another. Returns the body's failure, if it has one to tell.
  std::exception_ptr Woken() {
    if (!core_) return nullptr;
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->on_way = false;
    std::exception_ptr failure = std::exchange(core_->failure, nullptr);
    // What was ready before the failure is looked at after it is shown.
    if (failure) core_->Send();
    return failure;
  }

  std::shared_ptr<Core> core_;
  std::thread thread_;
  Body body_;  // for a fresh worker after a failure
  wake_up_line::Id line_ = 0;
};

// What every request's owner shows of background work, on the UI thread: the
// working pointer while any request waits for its result, and the error box
// for a result that failed (the window-free tests count them instead).
namespace background_work {
void Began();
void Ended();
// Nothing once the program is ending: its desktop has gone.
void Failed(const std::wstring& text);
}  // namespace background_work

// One request at a time: a later request cancels an earlier one, and only the
// latest's result reaches the owner, on its thread. The work is a plain
// function, so it holds nothing of its owner's. A work that throws is answered
// as any other: a result with nothing but the failure's text in its error.
// While a request waits, the working pointer shows; a result with an error is
// handed to the owner and then shown in the error box, once.
// A request that comes while the worker is still at an earlier one does not
// wait for it: the earlier worker, perhaps stuck inside the platform, is left
// to end alone with its result never delivered, and a fresh one takes the new request.
template <class Asked, class Result>
class LatestRequest {
  static_assert(std::is_same_v<decltype(Result::error), std::wstring>, "a result says what went wrong in error");

 public:
  // On the worker; cancelled() turns true once the request is superseded or the owner stops.
  using Work = Result (*)(const Asked& request, const std::function<bool()>& cancelled);
  using Done = std::function<void(Result result)>;

  explicit LatestRequest(Work work) : work_(work) {}
  LatestRequest(const LatestRequest&) = delete;
  LatestRequest& operator=(const LatestRequest&) = delete;
  // Cancels the work under way, waits at most the bound for each worker, frees an undelivered result.
  ~LatestRequest() {
    if (done_) background_work::Ended();
    if (mailbox_) mailbox_->Stop(&Drop);
    for (auto& left : abandoned_) left->Stop(&Drop);
  }

  // Starts work on the request; done runs on this thread with its result, unless a later Ask comes first.
  // Throws when no worker can be started; the request before, if any, still stands then.
  void Ask(Asked request, Done done) {
    std::erase_if(abandoned_, [](const std::unique_ptr<Mailbox>& left) { return left->Ended() && left->Stop(); });
    if (Busy()) {
      mailbox_->Abandon(&Drop);
      abandoned_.push_back(std::move(mailbox_));
    }
    if (!mailbox_) {
      auto mailbox = std::make_unique<Mailbox>();
      mailbox->Start([this] { Deliver(); },
                     [work = work_](typename Mailbox::Worker& worker) { Serve(worker, work); });
      mailbox_ = std::move(mailbox);
    }
    mailbox_->Request([&](Shared& shared) {
      shared.request = std::move(request);
      ++shared.generation;  // cancels whatever the worker is at now
      shared.result.reset();  // an earlier request's, not yet delivered, never will be
    });
    if (!done_) background_work::Began();
    done_ = std::move(done);
  }
  // Asked, and the result not delivered yet.
  bool Pending() const { return static_cast<bool>(done_); }
  // The worker is at a request now.
  bool Busy() const {
    return mailbox_ && mailbox_->Started() && mailbox_->Read([](const Shared& shared) { return shared.busy; });
  }

 private:
  struct Shared {
    std::optional<Asked> request;  // until the worker takes it
    bool busy = false;
    std::atomic<unsigned> generation{0};  // the latest request's; read by the work outside the lock
    std::optional<Result> result;  // the latest request's, until it is taken
  };
  using Mailbox = WorkerMailbox<Shared>;

  // What the owner no longer wants: the worker's answer, now or later, goes nowhere.
  static void Drop(Shared& shared) {
    ++shared.generation;
    shared.request.reset();
    shared.result.reset();
  }

  static void Serve(typename Mailbox::Worker& worker, Work work) {
    Shared& shared = worker.state();
    while (worker.WaitForWork([](const Shared& state) { return state.request.has_value(); })) {
      Asked request = std::move(*std::exchange(shared.request, std::nullopt));
      unsigned generation = shared.generation;
      shared.busy = true;
      Result result{};
      worker.Unlocked([&] {
        try {
          result = work(request, [&] { return shared.generation != generation; });
        } catch (...) {
          result.error = FailureText(std::current_exception());
        }
      });
      shared.busy = false;
      if (shared.generation != generation) continue;  // superseded, or the owner is gone
      shared.result = std::move(result);
      worker.Ready();
    }
  }

  void Deliver() {
    std::optional<Result> result =
        mailbox_->With([](Shared& shared) { return std::exchange(shared.result, std::nullopt); });
    if (!result || !done_) return;
    Done done = std::exchange(done_, nullptr);  // done may ask again
    background_work::Ended();
    std::wstring error = result->error;
    done(std::move(*result));
    if (!error.empty()) background_work::Failed(error);
  }

  Work work_;
  std::unique_ptr<Mailbox> mailbox_;
  std::vector<std::unique_ptr<Mailbox>> abandoned_;  // each left at a request it may be stuck in
  Done done_;
};

}  // namespace ui
