/*
 * Builds ShiftState masks from the keyboard state and from mouse-message flags.
 */
#include "ui/window/events.h"

namespace ui {

ShiftState KeyboardShiftState() {
  ShiftState state = 0;
  // A negative GetKeyState means the key was down when the current message was posted.
  if (GetKeyState(VK_SHIFT) < 0) state |= kShift;
  if (GetKeyState(VK_MENU) < 0) state |= kAlt;
  if (GetKeyState(VK_CONTROL) < 0) state |= kCtrl;
  return state;
}

ShiftState MouseShiftState(WPARAM flags) {
  ShiftState state = 0;
  if (flags & MK_SHIFT) state |= kShift;
  if (flags & MK_CONTROL) state |= kCtrl;
  // The mouse flags carry no Alt bit, so Alt comes from the key state.
  if (GetKeyState(VK_MENU) < 0) state |= kAlt;
  if (flags & MK_LBUTTON) state |= kLeftButton;
  if (flags & MK_RBUTTON) state |= kRightButton;
  if (flags & MK_MBUTTON) state |= kMiddleButton;
  return state;
}

}  // namespace ui
