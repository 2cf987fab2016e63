/*
 * Creates a tab-stop push button on the standard BUTTON control; a null caption becomes an empty
 * one.
 */
#include "ui/controls/button.h"

namespace ui {

void Button::Create(WinControl& parent, const CreateArgs& args) {
  SetTabOrder(args.tab_order);
  Attach(parent, args.place, Align::None, args.visible, args.font);
  CreateStockWindow(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, args.caption ? args.caption : L"");
}

}  // namespace ui
