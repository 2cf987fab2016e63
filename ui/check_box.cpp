/*
 * Builds a two-state check box on the standard BUTTON control, whose window keeps the mark.
 */
#include "ui/check_box.h"

namespace ui {

void CheckBox::Create(WinControl& parent, const CreateArgs& args) {
  SetColor(args.color);
  SetTabOrder(args.tab_order);
  Attach(parent, args.place, Align::None, args.visible, args.font);
  CreateStockWindow(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, args.caption.c_str());
  // Only after creation: the mark is set through the window.
  SetChecked(args.checked);
}

bool CheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace ui
