#include "ui/controls/inner_window.h"

#include "ui/accessibility/accessible.h"

namespace ui {

void InnerWindow::MakeContents() {
  if (!onFirstShow) return;
  // Cleared only once it has succeeded: one that fails leaves nothing (its
  // maker takes back what it made) and runs again at the next showing.
  onFirstShow();
  onFirstShow = nullptr;
}

HWND InnerWindow::LastFocus() const {
  if (!last_focus_ || !IsWindow(last_focus_) || !IsChild(Handle(), last_focus_)) return nullptr;
  return IsWindowVisible(last_focus_) && IsWindowEnabled(last_focus_) ? last_focus_ : nullptr;
}

void InnerWindow::SetMoving(bool moving) {
  if (moving_ == moving) return;
  moving_ = moving;
  NotifyWinEvent(EVENT_OBJECT_STATECHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
}

LRESULT InnerWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETOBJECT && moving_) {
    if (LRESULT answer = AnswerGetObject(Handle(), wparam, lparam, {.extra_state = STATE_SYSTEM_MOVEABLE})) {
      return answer;
    }
  }
  return Panel::HandleMessage(message, wparam, lparam);
}

}  // namespace ui
