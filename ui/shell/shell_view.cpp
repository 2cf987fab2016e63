#include "ui/shell/shell_view.h"

#include <shellapi.h>

#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/shell/shell_view_internal.h"
#include "ui/application/system_library.h"

namespace ui {
namespace {

constexpr wchar_t kShellViewClass[] = L"TarvelloShellView";
constexpr UINT_PTR kListId = 1;

}  // namespace

void ShellView::Create(WinControl& parent, const CreateArgs& args) {
  RegisterOwnClass(kShellViewClass, 0);
  options_ = args;
  SetTabOrder(args.tab_order);
  Attach(parent, args.place, Align::None, args.visible, args.font);
  CreateOwnWindow(kShellViewClass, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | VisibleStyle(),
                  WS_EX_CONTROLPARENT, parent.Handle(), BoundsRect());

  DWORD style =
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | LVS_ICON | LVS_AUTOARRANGE | LVS_SHAREIMAGELISTS | LVS_OWNERDATA;
  if (!args.read_only) style |= LVS_EDITLABELS;
  if (!args.hide_selection) style |= LVS_SHOWSELALWAYS;
  RECT client;
  GetClientRect(Handle(), &client);
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, 0, 0, client.right, client.bottom, Handle(),
                          reinterpret_cast<HMENU>(kListId), GetModuleHandleW(nullptr), nullptr);
  if (!list_) ThrowLastError(L"Cannot create " + Name());
  if (Font()) SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  if (IsWindowVisible(Handle())) OnShowing();
}

// The shell is asked only once the view is on screen, so a desktop that never
// shows it never pays for it; posted, so a failure comes after the showing.
void ShellView::OnShowing() {
  if (!folder_pidl_) PostMessageW(Handle(), messages::kOpenRoot, 0, 0);
}

// Until it succeeds the view stays unread, so the next showing (or F5) tries again;
// whichever folder came first, the root is not read over it.
void ShellView::OpenRoot() {
  if (folder_pidl_ || Reading() || !list_) return;
  StartReading(FolderRequest{nullptr, root_}, false);
}

// The system's image lists are shared by every program: the view shows them, never destroys them.
void ShellView::UseSystemImageLists() {
  if (ListView_GetImageList(list_, LVSIL_NORMAL)) return;
  SHFILEINFOW info{};
  // The view shows large icons only.
  auto large = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"file", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                     SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_LARGEICON));
  if (!large) throw Error(L"Cannot get the system's icons for " + Name());
  ListView_SetImageList(list_, large, LVSIL_NORMAL);
}

void ShellView::SetFont(HFONT font) {
  WinControl::SetFont(font);
  if (list_) SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// ---- Navigation ----

void ShellView::BrowseTo(PCIDLIST_ABSOLUTE folder) { StartReading(FolderRequest{shell_view::Clone(folder)}, false); }

void ShellView::BrowseUp() {
  if (!folder_pidl_ || ILIsEmpty(folder_pidl_.get())) return;
  OwnedPidl parent = shell_view::Clone(folder_pidl_.get());
  ILRemoveLastID(parent.get());
  StartReading(FolderRequest{std::move(parent)}, false);
}

// A read under way already shows the folder as it is about now.
void ShellView::Refresh() {
  if (Reading()) return;
  if (!folder_pidl_) return OpenRoot();
  StartReading(FolderRequest{shell_view::Clone(folder_pidl_.get())}, true);
}

// The reader has one request at a time: a later one calls off the one under way,
// and only the latest's items are ever shown.
void ShellView::StartReading(FolderRequest request, bool keep_selection) {
  // Loaded before the view first reads a folder, so that a missing one is an error box rather than a failed call.
  Application::Get().RequireOle();
  RequireSystemLibrary(L"shell32.dll");
  RequireSystemLibrary(L"shlwapi.dll");
  // Found now, not as the items arrive: the first look-up of the system's icons is slow.
  if (list_) UseSystemImageLists();
  if (!reader_) reader_ = std::make_unique<LatestRequest<FolderRequest, Listing>>(&ShellView::ReadFolder);
  bool was_reading = Reading();
  request.owner = Handle();
  reader_->Ask(std::move(request),
               [this, keep_selection](Listing listing) { Deliver(std::move(listing), keep_selection); });
  if (!was_reading) Application::Get().BeginWork();
}

// A folder opens in this view; anything else is opened by the shell, as a double-click on the desktop would.
void ShellView::Activate(int index) {
  PCUITEMID_CHILD shown = ItemPidl(index);
  if (!shown) return;
  // Copies: the shell may run a message loop in which the list item goes.
  OwnedPidl item = shell_view::Clone(shown);
  OwnedPidl absolute = shell_view::Combine(folder_pidl_.get(), item.get());
  std::wstring name = DisplayName(item.get(), SHGDN_INFOLDER);
  if (Attributes(item.get(), SFGAO_FOLDER)) return StartReading(FolderRequest{std::move(absolute)}, false);
  SHELLEXECUTEINFOW execute{sizeof execute};
  // The failure is reported here, once, rather than left to the shell.
  execute.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
  execute.hwnd = GetAncestor(Handle(), GA_ROOT);
  execute.lpIDList = absolute.get();
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&execute)) {
    DWORD error = GetLastError();
    if (error == ERROR_CANCELLED) return;
    ThrowSystemError(L"Cannot open \"" + name + L"\"", error);
  }
}

// ---- Messages ----

bool ShellView::ListNotify(NMHDR& header, LRESULT& result) {
  if (!list_ || header.hwndFrom != list_) return false;
  switch (header.code) {
    case LVN_GETDISPINFOW:
      GetDisplayInfo(reinterpret_cast<NMLVDISPINFOW&>(header));
      return true;
    case LVN_ODFINDITEMW:
      result = FindItem(reinterpret_cast<NMLVFINDITEMW&>(header));
      return true;
    case LVN_ITEMACTIVATE:
      if (options_.auto_navigate) {
        PostMessageW(Handle(), messages::kActivateItem, static_cast<WPARAM>(reinterpret_cast<NMITEMACTIVATE&>(header).iItem), 0);
      }
      return true;
    case LVN_BEGINLABELEDITW:
      result = BeginRename(reinterpret_cast<NMLVDISPINFOW&>(header).item.iItem) ? FALSE : TRUE;
      return true;
    case LVN_ENDLABELEDITW: {
      auto& info = reinterpret_cast<NMLVDISPINFOW&>(header);
      if (info.item.pszText) EndRename(info.item.iItem, std::wstring(info.item.pszText));
      result = FALSE;  // the text comes from the shell, renamed or not
      return true;
    }
    case LVN_KEYDOWN: {
      WORD key = reinterpret_cast<NMLVKEYDOWN&>(header).wVKey;
      if (key == VK_F2 && !options_.read_only) {
        int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED | LVNI_SELECTED);
        if (focused >= 0) ListView_EditLabel(list_, focused);
      } else if (key == VK_BACK && options_.auto_navigate) {
        BrowseUp();
      } else if (key == VK_F5) {
        // Once the list view is out of its key handling: the reading replaces every item.
        PostMessageW(Handle(), messages::kRefreshView, 0, 0);
      }
      return true;
    }
  }
  return false;
}

LRESULT ShellView::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (ListNotify(*reinterpret_cast<NMHDR*>(lparam), result)) return result;
      break;
    }
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wparam) == list_ && options_.auto_context_menu) {
        ShowContextMenu(lparam);
        return 0;
      }
      break;
    case WM_INITMENUPOPUP:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_MENUCHAR: {
      LRESULT result = 0;
      if (ForwardMenuMessage(message, wparam, lparam, result)) return result;
      break;
    }
    case messages::kActivateItem: {
      int index = static_cast<int>(wparam);
      if (list_ && index >= 0 && index < ListView_GetItemCount(list_)) Activate(index);
      return 0;
    }
    case messages::kOpenRoot:
      OpenRoot();
      return 0;
    case messages::kRefreshView:
      if (list_) Refresh();
      return 0;
    case WM_SETFOCUS:
      if (list_) ::SetFocus(list_);
      return 0;
    case WM_SIZE:
      if (list_) MoveWindow(list_, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
      break;
  }
  return WinControl::HandleMessage(message, wparam, lparam);
}

// The workers are stopped while the window they work for still exists.
void ShellView::OnDestroying() {
  if (Reading()) Application::Get().EndWork();
  reader_.reset();
  std::vector<OwnedPidl> icons;  // freed here, not by a worker that may be gone long after
  icons_.Stop([&](IconWork& work) { icons.swap(work.items); });
  list_ = nullptr;
}

}  // namespace ui
