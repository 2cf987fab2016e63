// A check box (the standard BUTTON control) that toggles its mark when clicked.
#pragma once

#include <string>

#include "ui/controls/button_control.h"

namespace ui {

class CheckBox : public ButtonControl {
 public:
  struct CreateArgs {
    Place place;
    bool visible = true;
    const wchar_t* caption = L"";
    bool checked = false;
    COLORREF color = SystemColor(COLOR_BTNFACE);
    int tab_order = -1;  // -1: in creation order
    FontSpec font;
    // What a screen reader calls the box, in place of its caption: read, never painted.
    const wchar_t* accessible_name = nullptr;
  };

  using ButtonControl::ButtonControl;
  // onClick is raised after the mark has toggled, by the mouse or the Space key.
  void Create(WinControl& parent, const CreateArgs& args);

  bool Checked() const;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  std::wstring accessible_name_;
};

}  // namespace ui
