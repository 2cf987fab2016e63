// Finds the system's icons for shell items on a thread of its own, so that a
// folder of thousands of items lists at once and the window goes on answering;
// each batch of results is announced to a window by a posted message.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/pidl.h"
#include "ui/win.h"

namespace ui {

class ShellIconFetcher {
 public:
  struct Found {
    unsigned generation;
    int index;
    int icon;  // in the system's large image list
  };

  // `message` is posted to `window` whenever results wait to be taken.
  ShellIconFetcher(HWND window, UINT message);
  ShellIconFetcher(const ShellIconFetcher&) = delete;
  ShellIconFetcher& operator=(const ShellIconFetcher&) = delete;
  // Stops the thread and waits for it: nothing is posted once this returns.
  ~ShellIconFetcher();

  // Drops all earlier work and results: the icons of these items (absolute PIDLs, indexes by their place).
  void Start(unsigned generation, std::vector<OwnedPidl> items);
  // One item of the current generation anew (renamed, say).
  void Restart(unsigned generation, int index, OwnedPidl item);
  // The item is on screen: it goes before the rest.
  void Hurry(int index);
  std::vector<Found> Take();

 private:
  void Run();
  int NextIndex();  // under the lock; -1 when nothing is left

  HWND window_;
  UINT message_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  unsigned generation_ = 0;
  std::vector<OwnedPidl> items_;  // an empty entry is done or being fetched
  size_t remaining_ = 0;
  size_t next_ = 0;               // no entry before it waits, but for those hurried or restarted
  std::deque<int> urgent_;
  std::vector<Found> found_;
  bool posted_ = false;           // a message is on its way and the results not taken yet
  std::thread thread_;
};

}  // namespace ui
