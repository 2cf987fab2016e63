// The shell's own context menus on the view's items, and the menu messages
// those menus draw themselves with.
#include <shlobj.h>
#include <windowsx.h>

#include <vector>

#include "ui/platform/error.h"
#include "ui/platform/handles.h"
#include "ui/shell/shell_view.h"
#include "ui/shell/shell_view_internal.h"

namespace ui {
namespace {

// Command range handed to the shell's context menus.
constexpr UINT kFirstMenuCommand = 1;
constexpr UINT kLastMenuCommand = 0x7FFF;

}  // namespace

void ShellView::ShowContextMenu(LPARAM screen_point) {
  POINT point{GET_X_LPARAM(screen_point), GET_Y_LPARAM(screen_point)};
  int clicked = -1;
  if (screen_point == -1) {
    // From the keyboard: the focused item, at its icon.
    clicked = ListView_GetNextItem(list_, -1, LVNI_FOCUSED | LVNI_SELECTED);
    RECT icon{};
    if (clicked < 0 || !ListView_GetItemRect(list_, clicked, &icon, LVIR_ICON)) return;
    point = POINT{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
    ClientToScreen(list_, &point);
  } else {
    LVHITTESTINFO hit{};
    hit.pt = point;
    ScreenToClient(list_, &hit.pt);
    clicked = ListView_HitTest(list_, &hit);
  }
  if (clicked < 0) return;

  // The menu concerns the whole selection when the clicked item is part of it.
  // Copies, as the shell may run a message loop in which the list's items go:
  // a command chosen acts on these, even if a read has replaced the list meanwhile.
  Chosen chosen = Choose(clicked);
  if (!chosen.pidl) return;
  std::vector<OwnedPidl> copies;
  bool clicked_selected = ListView_GetItemState(list_, clicked, LVIS_SELECTED) != 0;
  for (int index : clicked_selected ? SelectedIndexes() : std::vector<int>{clicked}) {
    if (PCUITEMID_CHILD item = ItemPidl(index)) copies.push_back(shell_view::Clone(item));
  }
  if (copies.empty()) return;
  std::vector<PCUITEMID_CHILD> items;
  for (const OwnedPidl& copy : copies) items.push_back(copy.get());
  ComPtr<IShellFolder> folder(&ShownFolder());
  std::wstring clicked_name = items_[clicked].name;

  ComPtr<IContextMenu> menu;
  HRESULT result = folder->GetUIObjectOf(Handle(), static_cast<UINT>(items.size()), items.data(), IID_IContextMenu,
                                          nullptr, reinterpret_cast<void**>(menu.GetAddressOf()));
  if (FAILED(result)) ThrowSystemError(L"Cannot show the menu of \"" + clicked_name + L"\"", static_cast<DWORD>(result));
  OwnedMenu popup(CreatePopupMenu());
  if (!popup) ThrowLastError(L"Cannot show the menu of \"" + clicked_name + L"\"");
  UINT flags = CMF_NORMAL | (options_.read_only ? 0 : CMF_CANRENAME);
  if (GetKeyState(VK_SHIFT) < 0) flags |= CMF_EXTENDEDVERBS;
  result = menu->QueryContextMenu(popup.Get(), 0, kFirstMenuCommand, kLastMenuCommand, flags);
  if (FAILED(result)) ThrowSystemError(L"Cannot show the menu of \"" + clicked_name + L"\"", static_cast<DWORD>(result));

  UINT command = 0;
  {
    // The menu draws some of its items itself: it gets the menu messages while it is up.
    menu.As(&menu2_);
    menu.As(&menu3_);
    struct MenuUp {
      ShellView& view;
      ~MenuUp() {
        view.menu2_.Reset();
        view.menu3_.Reset();
      }
    } menu_up{*this};
    command = static_cast<UINT>(
        TrackPopupMenu(popup.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, Handle(), nullptr));
  }
  if (command < kFirstMenuCommand) return;
  UINT offset = command - kFirstMenuCommand;

  // The shell renames in the view that asked for the menu: this one, in place,
  // on the clicked item while the list still shows it.
  wchar_t verb[64] = L"";
  if (SUCCEEDED(menu->GetCommandString(offset, GCS_VERBW, nullptr, reinterpret_cast<char*>(verb), ARRAYSIZE(verb))) &&
      lstrcmpiW(verb, L"rename") == 0) {
    if (int index = IndexOf(chosen); index >= 0) {
      ::SetFocus(list_);
      ListView_EditLabel(list_, index);
    }
    return;
  }
  CMINVOKECOMMANDINFOEX invoke{};
  invoke.cbSize = sizeof invoke;
  invoke.fMask = CMIC_MASK_UNICODE | CMIC_MASK_PTINVOKE;
  if (GetKeyState(VK_SHIFT) < 0) invoke.fMask |= CMIC_MASK_SHIFT_DOWN;
  if (GetKeyState(VK_CONTROL) < 0) invoke.fMask |= CMIC_MASK_CONTROL_DOWN;
  invoke.hwnd = GetAncestor(Handle(), GA_ROOT);
  invoke.lpVerb = MAKEINTRESOURCEA(offset);
  invoke.lpVerbW = MAKEINTRESOURCEW(offset);
  invoke.nShow = SW_SHOWNORMAL;
  invoke.ptInvoke = point;
  result = menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&invoke));
  if (FAILED(result) && result != shell_view::kCancelled) {
    ThrowSystemError(L"Cannot carry out the command on \"" + clicked_name + L"\"", static_cast<DWORD>(result));
  }
}

bool ShellView::ForwardMenuMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (menu3_) return menu3_->HandleMenuMsg2(message, wparam, lparam, &result) == S_OK;
  if (menu2_ && message != WM_MENUCHAR && SUCCEEDED(menu2_->HandleMenuMsg(message, wparam, lparam))) {
    result = message == WM_INITMENUPOPUP ? 0 : TRUE;
    return true;
  }
  return false;
}

}  // namespace ui
