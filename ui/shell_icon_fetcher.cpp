#include "ui/shell_icon_fetcher.h"

#include <objbase.h>
#include <shellapi.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace ui {
namespace {

// Screens of items waiting to be drawn; older requests are the ones scrolled past.
constexpr size_t kMostUrgent = 512;
// Results between reminders: a message that never arrives holds back no more than these.
constexpr size_t kResultsPerReminder = 256;

}  // namespace

struct ShellIconFetcher::Shared {
  // Never changed while the worker runs.
  HWND window;
  UINT message;
  // Guarded by mutex.
  mutable std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  unsigned generation = 0;
  std::vector<OwnedPidl> items;  // an empty entry is done or being fetched
  size_t remaining = 0;
  size_t next = 0;  // no entry before it waits, but for those hurried or restarted
  std::deque<int> urgent;
  std::vector<Found> found;

  int NextIndex() {
    while (!urgent.empty()) {
      int index = urgent.front();
      urgent.pop_front();
      if (items[index]) return index;
    }
    while (next < items.size() && !items[next]) ++next;
    return next < items.size() ? static_cast<int>(next) : -1;
  }
};

ShellIconFetcher::ShellIconFetcher(HWND window, UINT message) : shared_(std::make_shared<Shared>()) {
  shared_->window = window;
  shared_->message = message;
  thread_.Start([shared = shared_] { Run(shared); });
}

ShellIconFetcher::~ShellIconFetcher() {
  std::vector<OwnedPidl> items;  // freed here, not by a worker that may be gone long after
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    items.swap(shared_->items);
    shared_->remaining = 0;
  }
  shared_->wake.notify_all();
  thread_.Wait();
}

void ShellIconFetcher::Start(unsigned generation, std::vector<OwnedPidl> items) {
  std::vector<OwnedPidl> old;  // freed outside the lock
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->generation = generation;
    old.swap(shared_->items);
    shared_->items = std::move(items);
    shared_->remaining = shared_->items.size();
    shared_->next = 0;
    shared_->urgent.clear();
    shared_->found.clear();
  }
  shared_->wake.notify_all();
}

void ShellIconFetcher::Restart(unsigned generation, int index, OwnedPidl item) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    auto& items = shared_->items;
    if (generation != shared_->generation || index < 0 || static_cast<size_t>(index) >= items.size()) return;
    if (!items[index]) ++shared_->remaining;
    items[index] = std::move(item);
    shared_->urgent.push_front(index);
  }
  shared_->wake.notify_all();
}

void ShellIconFetcher::Hurry(int index) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  auto& items = shared_->items;
  if (index < 0 || static_cast<size_t>(index) >= items.size() || !items[index]) return;
  shared_->urgent.push_back(index);
  if (shared_->urgent.size() > kMostUrgent) shared_->urgent.pop_front();
}

std::vector<ShellIconFetcher::Found> ShellIconFetcher::Take() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  std::vector<Found> taken;
  taken.swap(shared_->found);
  return taken;
}

size_t ShellIconFetcher::Remaining() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->remaining;
}

void ShellIconFetcher::Run(const std::shared_ptr<Shared>& shared) {
  // The multithreaded apartment: this thread runs no message loop for a single-threaded one.
  HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  std::unique_lock<std::mutex> lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->stopping || shared->remaining > 0; });
    if (shared->stopping) break;
    int index = shared->NextIndex();
    if (index < 0) {
      shared->remaining = 0;
      continue;
    }
    OwnedPidl item = std::move(shared->items[index]);  // this thread's alone now
    --shared->remaining;
    unsigned generation = shared->generation;
    lock.unlock();
    SHFILEINFOW info{};
    bool known = SHGetFileInfoW(reinterpret_cast<const wchar_t*>(item.get()), 0, &info, sizeof info,
                                SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_LARGEICON) != 0;
    item.reset();
    lock.lock();
    if (!known || generation != shared->generation || shared->stopping) continue;
    shared->found.push_back(Found{generation, index, info.iIcon});
    // Told when results start to wait, now and then while they pile up, and
    // when the last is found: a message lost on the way holds nothing back for
    // long. Posted under the lock, so that none is posted once stopping is set.
    size_t waiting = shared->found.size();
    if (waiting == 1 || waiting % kResultsPerReminder == 0 || shared->remaining == 0) {
      PostMessageW(shared->window, shared->message, 0, 0);
    }
  }
  lock.unlock();
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace ui
