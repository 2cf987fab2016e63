// A window of its own inside the desktop, on a panel: its contents made just
// before it first comes on screen, the focus it last held inside it, and its
// being moved by keyboard.
#pragma once

#include <functional>

#include "ui/controls/panel.h"

namespace ui {

class InnerWindow : public Panel {
 public:
  using Panel::Panel;

  // Makes the window's contents just before it first comes on screen. All or
  // nothing: one that throws leaves nothing made, and the window stays hidden
  // until the next showing runs it again.
  std::function<void()> onFirstShow;
  // Runs onFirstShow now, if it has not succeeded yet: the contents exist, the window stays as it is.
  void MakeContents();
  // The window inside this one that last had the focus, while it is there and shown.
  HWND LastFocus() const;
  void RememberFocus(HWND focused) { last_focus_ = focused; }
  // Being moved by keyboard: screen readers read the window as moveable, and are told of the change.
  void SetMoving(bool moving);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void BeforeFirstShow() override { MakeContents(); }
  void OnFocusWithin(HWND focused) override { RememberFocus(focused); }

 private:
  HWND last_focus_ = nullptr;
  bool moving_ = false;
};

}  // namespace ui
