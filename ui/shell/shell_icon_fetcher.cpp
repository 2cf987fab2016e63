#include "ui/shell/shell_icon_fetcher.h"

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>

#include "ui/platform/handles.h"

namespace ui {

int ShellIconFetcher::Items::NextIndex() {
  while (!urgent.empty()) {
    int index = urgent.front();
    urgent.pop_front();
    if (items[index]) return index;
  }
  while (next < items.size() && !items[next]) ++next;
  return next < items.size() ? static_cast<int>(next) : -1;
}

ShellIconFetcher::ShellIconFetcher(std::function<void()> found) {
  mailbox_.Start(std::move(found), &ShellIconFetcher::Fetch);
}

ShellIconFetcher::~ShellIconFetcher() {
  std::vector<OwnedPidl> items;  // freed here, not by a worker that may be gone long after
  mailbox_.Stop([&](Items& state) { items.swap(state.items); });
}

void ShellIconFetcher::Start(std::vector<OwnedPidl> items) {
  std::vector<OwnedPidl> old;  // freed outside the lock
  mailbox_.With([&](Items& state) {
    ++state.generation;
    old.swap(state.items);
    state.items = std::move(items);
    state.next = 0;
    state.urgent.clear();
    state.found.clear();
  });
}

void ShellIconFetcher::Restart(int index, OwnedPidl item) {
  OwnedPidl old;  // freed outside the lock
  mailbox_.With([&](Items& state) {
    auto& items = state.items;
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return;
    old = std::exchange(items[index], std::move(item));
    state.urgent.push_front(index);
  });
}

void ShellIconFetcher::Hurry(int index) {
  // Screens of items waiting to be drawn; older requests are the ones scrolled past.
  constexpr size_t kMostUrgent = 512;
  mailbox_.With([&](Items& state) {
    auto& items = state.items;
    if (index < 0 || static_cast<size_t>(index) >= items.size() || !items[index]) return;
    state.urgent.push_back(index);
    if (state.urgent.size() > kMostUrgent) state.urgent.pop_front();
  });
}

std::vector<ShellIconFetcher::Found> ShellIconFetcher::Take() {
  std::vector<Found> taken;
  mailbox_.With([&](Items& state) { taken.swap(state.found); });
  return taken;
}

size_t ShellIconFetcher::Remaining() const {
  return mailbox_.Read([](const Items& state) {
    return static_cast<size_t>(
        std::count_if(state.items.begin(), state.items.end(), [](const OwnedPidl& item) { return item != nullptr; }));
  });
}

void ShellIconFetcher::Fetch(WorkerMailbox<Items>::Worker& worker) {
  // A single-threaded apartment, as the shell expects of its callers: nothing
  // calls into this one, so it needs no message loop.
  ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  Items& state = worker.state();
  while (worker.WaitForWork([](const Items& items) { return items.HasWork(); })) {
    int index = state.NextIndex();
    if (index < 0) continue;
    OwnedPidl item = std::move(state.items[index]);  // this thread's alone now
    unsigned generation = state.generation;
    SHFILEINFOW info{};
    bool known = false;
    worker.Unlocked([&] {
      known = SHGetFileInfoW(reinterpret_cast<const wchar_t*>(item.get()), 0, &info, sizeof info,
                             SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_LARGEICON) != 0;
      item.reset();
    });
    if (!known || generation != state.generation) continue;
    state.found.push_back(Found{index, info.iIcon});
    worker.Ready();
  }
}

}  // namespace ui
