// Multi-line text (the standard EDIT control) that lines are appended to.
#pragma once

#include <string>

#include "ui/controls/stock_control.h"

namespace ui {

class Memo : public StockControl {
 public:
  struct CreateArgs {
    Place place;
    bool visible = true;
    bool border = true;
    bool read_only = false;
    COLORREF color = SystemColor(COLOR_WINDOW);
    int tab_order = -1;  // -1: in creation order
    FontSpec font;
  };

  using StockControl::StockControl;
  void Create(WinControl& parent, const CreateArgs& args);

  // Adds a line at the end without rewriting what is already there.
  void AppendLine(const std::wstring& line);
  int LineCount() const;
  std::wstring Line(int index) const;
};

}  // namespace ui
