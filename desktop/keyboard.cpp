// The keyboard's ways to what the mouse does on the desktop. Each calls the
// handler the mouse path calls, so the two cannot disagree:
//   F6, Shift+F6   the focus to the next (previous) shown inner window, in
//                  stacking order, then to the desktop surface;
//   Alt+F7         chooses the focused window as a click on its bare surface
//                  does, then the arrows move it as clicks on the wallpaper
//                  would (8 pixels at 96 dpi, 1 pixel with Ctrl), Enter keeps
//                  the place and Esc puts it back.
// The explorer's Enter and type-ahead live in its list, the surface's
// context-menu keys in the panel.
#include <algorithm>
#include <vector>

#include "desktop/form1.h"
#include "ui/application/application.h"

namespace {

constexpr int kMoveStep = 8;  // at 96 dpi

bool Holds(const ui::Panel* window, HWND focus) {
  return window && focus && (focus == window->Handle() || IsChild(window->Handle(), focus));
}

}  // namespace

void TForm1::FormKeyDown(ui::Component*, WORD& Key, ui::ShiftState Shift) {
  if (Placement.MovingByKeyboard) {
    KeyboardMoveKey(Key, Shift);
    Key = 0;  // nothing else happens while a window is being moved
    return;
  }
  bool alt = (Shift & ui::kAlt) != 0, ctrl = (Shift & ui::kCtrl) != 0, shift = (Shift & ui::kShift) != 0;
  if (Key == VK_F6 && !alt && !ctrl) {
    FocusNextWindow(shift);
    Key = 0;
  } else if (Key == VK_F7 && alt && !ctrl && !shift) {
    // The key goes on to the platform, which then knows Alt was not pressed
    // alone: its release must not open the menu bar.
    StartKeyboardMove();
  }
}

ui::InnerWindow* TForm1::FocusedInnerWindow() const {
  HWND focus = GetFocus();
  for (const InnerWindow& inner : InnerWindows()) {
    if (Holds(inner.window, focus)) return inner.window;
  }
  return nullptr;
}

void TForm1::FocusNextWindow(bool backwards) {
  // The shown inner windows, topmost first, then the desktop surface.
  std::vector<InnerWindow> stops;
  for (HWND child = GetWindow(Panel1->Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    for (const InnerWindow& inner : InnerWindows()) {
      if (inner.window->Handle() == child && IsWindowVisible(child)) stops.push_back(inner);
    }
  }
  stops.push_back({nullptr, nullptr});

  HWND focus = GetFocus();
  ui::InnerWindow* from = FocusedInnerWindow();
  if (from) from->RememberFocus(focus);  // a window that is not one of ours (the file manager's list) included
  auto at = std::find_if(stops.begin(), stops.end(),
                         [&](const InnerWindow& stop) { return stop.window == from; });
  size_t index = static_cast<size_t>(at - stops.begin());
  bool on_surface = !from && (focus == Panel1->Handle() || Holds(Panel1, focus));
  if (!from && !on_surface) {
    // The focus is nowhere yet (on the desktop window itself): start at the first stop, or the last going back.
    index = backwards ? stops.size() - 1 : 0;
  } else {
    index = backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
  }
  ui::InnerWindow* to = stops[index].window;
  if (!to) return Panel1->SetFocus();
  // Back to the control that last had the focus in it; the first time, to
  // its main content, where the keys a user presses next are meant to land;
  // else its first in tab order.
  if (HWND last = to->LastFocus()) {
    ::SetFocus(last);
    return;
  }
  auto can_take = [&](const ui::WinControl* control) {
    HWND hwnd = control ? control->Handle() : nullptr;
    return Holds(to, hwnd) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
  };
  if (can_take(stops[index].content)) return stops[index].content->SetFocus();
  for (ui::WinControl* stop : TabStops()) {
    if (can_take(stop)) return stop->SetFocus();
  }
  to->SetFocus();
}

void TForm1::StartKeyboardMove() {
  // Chosen exactly as a click on the window's bare surface chooses it: a
  // window without that click (the explorer) is not moved.
  ui::InnerWindow* focused = FocusedInnerWindow();
  if (!focused || !focused->onClick) return;
  focused->onClick(focused);
  ui::InnerWindow* window = ChosenWindow();
  if (!window) return;
  Placement.MovingByKeyboard = true;
  Placement.MoveStartX = window->Left();
  Placement.MoveStartY = window->Top();
  ui::Application::Get().SetModeCursor(LoadCursorW(nullptr, IDC_SIZEALL));
  window->SetMoving(true);
  NotifyWinEvent(EVENT_SYSTEM_MOVESIZESTART, window->Handle(), OBJID_WINDOW, CHILDID_SELF);
}

void TForm1::KeyboardMoveKey(WORD key, ui::ShiftState shift) {
  ui::InnerWindow* window = ChosenWindow();
  if (!window) return EndKeyboardMove(true);
  int step = (shift & ui::kCtrl) ? 1 : Scaled(kMoveStep);
  int x = window->Left(), y = window->Top();
  switch (key) {
    case VK_LEFT:
      x -= step;
      break;
    case VK_RIGHT:
      x += step;
      break;
    case VK_UP:
      y -= step;
      break;
    case VK_DOWN:
      y += step;
      break;
    case VK_RETURN:
      return EndKeyboardMove(true);
    case VK_ESCAPE:
      return EndKeyboardMove(false);
    default:
      return;
  }
  // As far as a click on the wallpaper could put it: its corner on the wallpaper.
  x = std::clamp(x, 0, std::max(Image3->Width() - 1, 0));
  y = std::clamp(y, 0, std::max(Image3->Height() - 1, 0));
  Placement.PointerMoved(x, y);
  Image3MouseUp(Image3, ui::MouseButton::Left, 0, x, y);
}

void TForm1::EndKeyboardMove(bool keep) {
  ui::InnerWindow* window = ChosenWindow();
  if (!keep && window) {
    Placement.PointerMoved(Placement.MoveStartX, Placement.MoveStartY);
    Image3MouseUp(Image3, ui::MouseButton::Left, 0, Placement.MoveStartX, Placement.MoveStartY);
  }
  Placement.MovingByKeyboard = false;
  ui::Application::Get().SetModeCursor(nullptr);
  if (window) {
    window->SetMoving(false);
    NotifyWinEvent(EVENT_SYSTEM_MOVESIZEEND, window->Handle(), OBJID_WINDOW, CHILDID_SELF);
  }
}
