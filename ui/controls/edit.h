// Single-line text entry (the standard EDIT control).
#pragma once

#include "ui/controls/stock_control.h"

namespace ui {

class Edit : public StockControl {
 public:
  struct CreateArgs {
    Place place;
    bool visible = true;
    bool border = true;
    COLORREF color = SystemColor(COLOR_WINDOW);
    int tab_order = -1;  // -1: in creation order
    FontSpec font;
  };

  using StockControl::StockControl;
  void Create(WinControl& parent, const CreateArgs& args);
  // Puts the caret after the last character, with nothing selected.
  void MoveCaretToEnd();

  // Raised for every key pressed while the entry has the focus, before the entry handles it.
  KeyEvent onKeyDown;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace ui
