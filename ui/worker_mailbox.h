// The one way the program runs background work: a worker thread and the state
// it shares with its owner, all of it under one lock.
//
// The owner changes the state (With) and the worker wakes to do what it asks.
// The worker does its slow part outside the lock and, after every change that
// can make something ready, tells the owner through a wake-up (Ready); a
// wake-up is merged with one already on its way, and the owner reads what is
// ready from the state itself (Woken first), so a wake-up carries nothing, and
// the one the worker sends whenever it runs out of work makes good a wake-up
// lost on the way. A change the owner makes that can make something ready
// wakes the owner the same way (WakeOwner).
//
// Stopping is in one place: the worker is told to stop, no wake-up is sent
// from then on, the work not started is dropped, and the owner waits for the
// worker no longer than WorkerThread's bound. A worker stuck in the platform
// past the bound keeps only the state, which the mailbox and its worker share.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "ui/worker_thread.h"

namespace ui {

template <class State>
class WorkerMailbox {
  struct Core;

 public:
  // Tells the owner to look at the state again; called with the lock held,
  // from any thread, so it must only post. False if it could not be sent.
  using WakeUp = std::function<bool()>;

  // The worker's side, handed to its body.
  class Worker {
   public:
    // The shared state; only while the lock is held.
    State& state() { return core_.state; }
    // Waits, lock held, until there is work (has_work(state) holds) or the
    // mailbox is stopping; false: stop now. Running out of work first sends
    // the wake-up held back since the last one went.
    template <class HasWork>
    bool WaitForWork(HasWork has_work) {
      if (!core_.stopping && !has_work(core_.state) && core_.held_back) {
        core_.held_back = false;
        core_.Send();
      }
      core_.changed.wait(lock_, [&] { return core_.stopping || has_work(core_.state); });
      return !core_.stopping;
    }
    // Runs the slow part of the work outside the lock; nothing of the state may be touched in it.
    template <class Work>
    void Unlocked(Work work) {
      lock_.unlock();
      struct Relock {
        std::unique_lock<std::mutex>& lock;
        ~Relock() { lock.lock(); }
      } relock{lock_};
      work();
    }
    // Something may be ready now (lock held): the owner is told, unless a wake-up is on its way.
    void Ready() { core_.Ready(); }
    bool Stopping() const { return core_.stopping; }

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

  // Starts the worker; body runs on it, lock held, until it returns (when
  // WaitForWork says stop). wake_up reaches the owner.
  void Start(WakeUp wake_up, Body body) {
    Stop();
    core_ = std::make_shared<Core>();
    core_->wake_up = std::move(wake_up);
    thread_.Start([core = core_, body = std::move(body)] {
      std::unique_lock<std::mutex> lock(core->mutex);
      Worker worker(*core, lock);
      body(worker);
    });
  }
  bool Started() const { return static_cast<bool>(core_); }

  // The owner changes or reads the state under the lock; the worker is woken
  // to look at it. Returns what change returns.
  template <class Change>
  auto With(Change change) {
    struct Notify {
      Core& core;
      ~Notify() { core.changed.notify_all(); }
    } notify{*core_};
    std::lock_guard<std::mutex> lock(core_->mutex);
    return change(core_->state);
  }
  // Reads the state under the lock without waking the worker.
  template <class Reader>
  auto Read(Reader read) const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return read(std::as_const(core_->state));
  }
  // The owner's own change made something ready: it is told as the worker would tell it.
  void WakeOwner() {
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->Ready();
  }
  // The owner has its wake-up and is about to read the state: the next readiness sends another.
  void Woken() {
    if (!core_) return;
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->on_way = false;
  }

  // Stops the worker: no wake-up is sent from now on, drop(state) lets go of
  // the work not started (under the lock, while the owner is still here), and
  // the worker is waited for at most the bound. True if it ended in time.
  template <class Drop>
  bool Stop(Drop drop, std::chrono::milliseconds bound = WorkerThread::kStopBound) {
    if (!core_) return true;
    {
      std::lock_guard<std::mutex> lock(core_->mutex);
      core_->stopping = true;
      core_->wake_up = nullptr;
      drop(core_->state);
    }
    core_->changed.notify_all();
    bool ended = thread_.Wait(bound);
    core_.reset();
    return ended;
  }
  bool Stop(std::chrono::milliseconds bound = WorkerThread::kStopBound) {
    return Stop([](State&) {}, bound);
  }

 private:
  struct Core {
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex.
    State state;
    WakeUp wake_up;          // null once the owner stops listening
    bool stopping = false;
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
      if (!wake_up) return;
      on_way = wake_up();
      held_back = !on_way;  // not sent: tried again when the worker runs out of work
    }
  };

  std::shared_ptr<Core> core_;
  WorkerThread thread_;
};

}  // namespace ui
