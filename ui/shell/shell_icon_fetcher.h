// Finds the system's icons for shell items on a thread of its own, so that a
// folder of thousands of items lists at once and the window goes on answering;
// results wait in the worker's mailbox until the owner takes them.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "ui/shell/pidl.h"
#include "ui/platform/win.h"
#include "ui/threading/worker_mailbox.h"

namespace ui {

class ShellIconFetcher {
 public:
  struct Found {
    int index;
    int icon;  // in the system's large image list
  };

  // found runs on this (the UI) thread when results wait to be taken.
  explicit ShellIconFetcher(std::function<void()> found);
  ShellIconFetcher(const ShellIconFetcher&) = delete;
  ShellIconFetcher& operator=(const ShellIconFetcher&) = delete;
  // Cancels the work and waits for the thread no longer than its bound, even
  // when the shell is slow to answer: found never runs once this returns.
  ~ShellIconFetcher();

  // Drops all earlier work and results: the icons of these items (absolute PIDLs, indexes by their place).
  void Start(std::vector<OwnedPidl> items);
  // One item of the current ones anew (renamed, say).
  void Restart(int index, OwnedPidl item);
  // The item is on screen: it goes before the rest.
  void Hurry(int index);
  // The icons found since the last Take.
  std::vector<Found> Take();
  // Items whose icons are still to be found.
  size_t Remaining() const;

 private:
  // What the worker shares with the fetcher.
  struct Items {
    unsigned generation = 0;  // counts the Starts, so an icon found for earlier items is dropped
    std::vector<OwnedPidl> items;  // an empty entry is done or being fetched
    size_t next = 0;  // no entry before it waits, but for those hurried or restarted
    std::deque<int> urgent;
    std::vector<Found> found;

    bool HasWork() const { return next < items.size() || !urgent.empty(); }
    // The next entry to fetch, or -1 when none waits.
    int NextIndex();
  };
  static void Fetch(WorkerMailbox<Items>::Worker& worker);

  WorkerMailbox<Items> mailbox_;
};

}  // namespace ui
