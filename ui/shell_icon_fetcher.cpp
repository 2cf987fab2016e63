#include "ui/shell_icon_fetcher.h"

#include <objbase.h>
#include <shellapi.h>

namespace ui {
namespace {

// Screens of items waiting to be drawn; older requests are the ones scrolled past.
constexpr size_t kMostUrgent = 512;

}  // namespace

ShellIconFetcher::ShellIconFetcher(HWND window, UINT message) : window_(window), message_(message) {
  thread_ = std::thread([this] { Run(); });
}

ShellIconFetcher::~ShellIconFetcher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ShellIconFetcher::Start(unsigned generation, std::vector<OwnedPidl> items) {
  std::vector<OwnedPidl> old;  // freed outside the lock
  {
    std::lock_guard<std::mutex> lock(mutex_);
    generation_ = generation;
    old.swap(items_);
    items_ = std::move(items);
    remaining_ = items_.size();
    next_ = 0;
    urgent_.clear();
    found_.clear();
  }
  wake_.notify_all();
}

void ShellIconFetcher::Restart(unsigned generation, int index, OwnedPidl item) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation != generation_ || index < 0 || static_cast<size_t>(index) >= items_.size()) return;
    if (!items_[index]) ++remaining_;
    items_[index] = std::move(item);
    urgent_.push_front(index);
  }
  wake_.notify_all();
}

void ShellIconFetcher::Hurry(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || static_cast<size_t>(index) >= items_.size() || !items_[index]) return;
  urgent_.push_back(index);
  if (urgent_.size() > kMostUrgent) urgent_.pop_front();
}

std::vector<ShellIconFetcher::Found> ShellIconFetcher::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_ = false;
  std::vector<Found> taken;
  taken.swap(found_);
  return taken;
}

int ShellIconFetcher::NextIndex() {
  while (!urgent_.empty()) {
    int index = urgent_.front();
    urgent_.pop_front();
    if (items_[index]) return index;
  }
  while (next_ < items_.size() && !items_[next_]) ++next_;
  return next_ < items_.size() ? static_cast<int>(next_) : -1;
}

void ShellIconFetcher::Run() {
  // The shell's icon lookups want a COM apartment of this thread's own.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || remaining_ > 0; });
    if (stopping_) break;
    int index = NextIndex();
    if (index < 0) {
      remaining_ = 0;
      continue;
    }
    OwnedPidl item = std::move(items_[index]);  // this thread's alone now
    --remaining_;
    unsigned generation = generation_;
    lock.unlock();
    SHFILEINFOW info{};
    bool known = SHGetFileInfoW(reinterpret_cast<const wchar_t*>(item.get()), 0, &info, sizeof info,
                                SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_LARGEICON) != 0;
    item.reset();
    lock.lock();
    if (!known || generation != generation_ || stopping_) continue;
    found_.push_back(Found{generation, index, info.iIcon});
    // Posted under the lock, so that none is posted once stopping_ is set.
    if (!posted_) posted_ = PostMessageW(window_, message_, 0, 0) != FALSE;
  }
  lock.unlock();
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace ui
