// A plain surface with an optional raised bevel that hosts windowless
// elements: it paints the pictures and labels placed on it, passes the mouse
// to them (hit-testing, capture while a button is down) and opens their
// context menus.
#pragma once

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

  // A left click on the panel's own surface, not on an element drawn on it.
  NotifyEvent onClick;
  // Opens at the focus the panel's context menu, or the topmost element's that has one; false if none.
  bool ContextMenuAtFocus();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int BevelWidth() const { return bevel_ == Bevel::Raised ? 1 : 0; }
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
  bool apps_key_down_ = false;
  bool focused_ = false;  // it has the keyboard focus
};

}  // namespace ui
