// A plain surface with an optional raised bevel; it paints the pictures and
// labels placed on it and passes the mouse to them.
#pragma once

#include <functional>

#include "ui/window/control.h"
#include "ui/platform/handles.h"

namespace ui {

class Panel : public WinControl {
 public:
  enum class Bevel { None, Raised };
  struct CreateArgs {
    Place place;
    Align align = Align::None;
    bool visible = true;
    COLORREF color = SystemColor(COLOR_BTNFACE);
    Bevel bevel = Bevel::Raised;  // one pixel
    int tab_order = -1;           // -1: in creation order
    FontSpec font;
    // The window text, never painted: what a screen reader calls the panel.
    const wchar_t* accessible_name = nullptr;
  };

  using WinControl::WinControl;
  void Create(WinControl& parent, const CreateArgs& args);

  RECT AlignRect() const override;
  int BevelWidth() const { return bevel_ == Bevel::Raised ? 1 : 0; }

  // A left click on the panel's own surface, not on an element drawn on it.
  NotifyEvent onClick;
  // Makes the panel's contents just before it first comes on screen. All or
  // nothing: one that throws leaves nothing made, and the panel stays hidden
  // until the next showing runs it again.
  std::function<void()> onFirstShow;
  // Runs onFirstShow now, if it has not succeeded yet: the contents exist, the panel stays as it is.
  void MakeContents();
  // The window inside the panel that last had the focus, while it is there and shown.
  HWND LastFocus() const;
  void RememberFocus(HWND focused) { last_focus_ = focused; }
  // Opens at the focus the panel's context menu, or the topmost element's that has one; false if none.
  bool ContextMenuAtFocus();
  // Being moved by keyboard: screen readers read the panel as moveable, and are told of the change.
  void SetMoving(bool moving);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void BeforeFirstShow() override { MakeContents(); }
  void OnFocusWithin(HWND focused) override { RememberFocus(focused); }

 private:
  void Paint(HDC dc, const RECT& update);
  GraphicControl* GraphicAt(POINT point) const;
  void MouseButtonDown(MouseButton button, WPARAM flags, POINT point);
  void MouseButtonUp(MouseButton button, WPARAM flags, POINT point);
  void MouseMove(WPARAM flags, POINT point);
  bool ContextMenu(HWND clicked, LPARAM screen_point);

  OwnedBrush brush_;
  COLORREF color_{};  // from CreateArgs
  Bevel bevel_{};
  // The element that holds the mouse while the left button is down (null: the panel).
  GraphicControl* captured_ = nullptr;
  bool left_down_ = false;
  HWND last_focus_ = nullptr;
  bool apps_key_down_ = false;
  bool moving_ = false;
  bool focused_ = false;  // it has the keyboard focus
};

}  // namespace ui
