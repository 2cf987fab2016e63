// A push button (the standard BUTTON control).
#pragma once

#include "ui/controls/button_control.h"

namespace ui {

class Button : public ButtonControl {
 public:
  struct CreateArgs {
    Place place;
    bool visible = true;
    const wchar_t* caption = L"";
    int tab_order = -1;  // -1: in creation order
    FontSpec font;
  };

  using ButtonControl::ButtonControl;
  void Create(WinControl& parent, const CreateArgs& args);
};

}  // namespace ui
