// Where the workers' wake-ups reach the UI thread: one message-only window,
// and a line for each owner of a worker. A wake-up names its line by number,
// never by pointer, so one that arrives after its line was closed is dropped
// and nothing has to be freed.
//
// UI thread only, but for Sender's function, which any thread may call.
#pragma once

#include <functional>

#include "ui/win.h"

namespace ui {

class WakeUpLine {
 public:
  WakeUpLine() = default;
  ~WakeUpLine() { Close(); }
  WakeUpLine(const WakeUpLine&) = delete;
  WakeUpLine& operator=(const WakeUpLine&) = delete;

  // Opens the line: woken runs on this thread at each wake-up, a failure it
  // throws goes to the error box. Throws if the window cannot be made. With
  // later, the window is made only by Listen, and wake-ups sent before that
  // are not sent (the worker's mailbox tries again).
  void Open(std::function<void()> woken, bool later = false);
  // Makes the window if it is not made yet and wakes this line once: what
  // was made ready before is looked at now. Throws if it cannot be made.
  void Listen();
  // Wake-ups still on their way are dropped; the window goes with the last line.
  void Close();
  bool IsOpen() const { return id_ != 0; }
  // Posts a wake-up to this line: for a worker's mailbox (any thread); false when it could not.
  std::function<bool()> Sender() const;

 private:
  UINT_PTR id_ = 0;
};

}  // namespace ui
