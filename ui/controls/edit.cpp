#include "ui/controls/edit.h"

namespace ui {

void Edit::Create(WinControl& parent, const CreateArgs& args) {
  SetColor(ResolveColor(args.color));
  SetTabOrder(args.tab_order);
  Attach(parent, args.place, Align::None, args.visible, args.font);
  CreateStockWindow(L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, args.border ? WS_EX_CLIENTEDGE : 0, L"");
}

void Edit::MoveCaretToEnd() {
  int length = GetWindowTextLengthW(Handle());
  SendMessageW(Handle(), EM_SETSEL, length, length);
  SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

LRESULT Edit::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (onKeyDown) {
        WORD key = static_cast<WORD>(wparam);
        onKeyDown(this, key, KeyboardShiftState());
        // The handler may have closed the window this entry lives in.
        if (key == 0 || !Handle()) return 0;
        wparam = key;
      }
      break;
    case WM_CHAR:
      // A single-line entry has no use for line breaks or Esc; without this, they beep.
      if (wparam == L'\r' || wparam == L'\n' || wparam == 0x1B) return 0;
      break;
  }
  return StockControl::HandleMessage(message, wparam, lparam);
}

}  // namespace ui
