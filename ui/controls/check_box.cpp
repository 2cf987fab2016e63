/*
 * Creates a check box on the standard BUTTON control that, given an accessible name, hands screen
 * readers that name instead of its caption.
 */
#include "ui/controls/check_box.h"

#include "ui/accessibility/accessible.h"

namespace ui {

void CheckBox::Create(WinControl& parent, const CreateArgs& args) {
  SetColor(ResolveColor(args.color));
  accessible_name_ = args.accessible_name ? args.accessible_name : L"";
  SetTabOrder(args.tab_order);
  Attach(parent, args.place, Align::None, args.visible, args.font);
  CreateStockWindow(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, args.caption ? args.caption : L"");
  // The mark is set only once the window exists to receive the message.
  SendMessageW(Handle(), BM_SETCHECK, args.checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

LRESULT CheckBox::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // With no name, or a zero answer, the base handler answers as usual.
  if (message == WM_GETOBJECT && !accessible_name_.empty()) {
    if (LRESULT answer = AnswerGetObject(Handle(), wparam, lparam, {.name = accessible_name_})) return answer;
  }
  return ButtonControl::HandleMessage(message, wparam, lparam);
}

}  // namespace ui
