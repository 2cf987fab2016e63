#include "ui/shell/shell_view.h"

#include <shellapi.h>

#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/platform/wine_workarounds.h"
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

  DWORD style = wine::OwnerDataIconStyle(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | LVS_ICON | LVS_AUTOARRANGE |
                                         LVS_SHAREIMAGELISTS | LVS_OWNERDATA);
  if (!args.read_only) style |= LVS_EDITLABELS;
  if (!args.hide_selection) style |= LVS_SHOWSELALWAYS;
  RECT client;
  GetClientRect(Handle(), &client);
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, 0, 0, client.right, client.bottom, Handle(),
                          reinterpret_cast<HMENU>(kListId), GetModuleHandleW(nullptr), nullptr);
  if (!list_) ThrowLastError(L"Cannot create " + Name());
  if (Font()) SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  wine::MeasureOwnerDataIcons(list_);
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

// The reader has one request at a time: a later one calls off the one under way
// (or leaves it behind, when it is stuck in the shell), and only the latest's
// items are ever shown. The request shows the working pointer meanwhile, and a
// failure in the error box.
void ShellView::StartReading(FolderRequest request, bool keep_selection) {
  // Loaded before the view first reads a folder, so that a missing one is an error box rather than a failed call.
  Application::Get().RequireOle();
  RequireSystemLibrary(L"shell32.dll");
  RequireSystemLibrary(L"shlwapi.dll");
  // Found now, not as the items arrive: the first look-up of the system's icons is slow.
  if (list_) UseSystemImageLists();
  if (!reader_) reader_ = std::make_unique<LatestRequest<FolderRequest, Listing>>(&ShellView::ReadFolder);
  request.owner = Handle();
  request.binder = binder_;
  reader_->Ask(std::move(request),
               [this, keep_selection](Listing listing) { Deliver(std::move(listing), keep_selection); });
}

// A folder opens in this view; anything else is opened by the shell, as a
// double-click on the desktop would. Nothing once the item has left the list.
void ShellView::Activate(const Chosen& chosen) {
  int index = IndexOf(chosen);
  if (index < 0) return;
  OwnedPidl absolute = shell_view::Combine(chosen.folder.get(), chosen.pidl.get());
  std::wstring name = items_[index].name;  // a copy: the shell may run a message loop in which the list item goes
  if (items_[index].type == shell_view::kFolderType) return StartReading(FolderRequest{std::move(absolute)}, false);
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
      // Opened once the list view is out of its notification: the item goes with the message.
      if (Chosen chosen = Choose(reinterpret_cast<NMITEMACTIVATE&>(header).iItem); options_.auto_navigate && chosen.pidl) {
        activating_.push_back(std::move(chosen));
        if (!PostMessageW(Handle(), messages::kActivateItem, 0, 0)) activating_.pop_back();
      }
      return true;
    case LVN_BEGINLABELEDITW:
      result = BeginRename(reinterpret_cast<NMLVDISPINFOW&>(header).item.iItem) ? FALSE : TRUE;
      return true;
    case LVN_ENDLABELEDITW: {
      auto& info = reinterpret_cast<NMLVDISPINFOW&>(header);
      if (info.item.pszText) {
        EndRename(std::wstring(info.item.pszText));
      } else {
        renaming_.reset();
      }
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
    case messages::kActivateItem:
      if (!activating_.empty()) {
        Chosen chosen = std::move(activating_.front());
        activating_.pop_front();
        if (list_) Activate(chosen);
      }
      return 0;
    case messages::kOpenRoot:
      OpenRoot();
      return 0;
    case messages::kRedrawItems:
      // The items a folder's reading has just put in place are drawn (ShowItems).
      if (list_) {
        SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list_, nullptr, TRUE);
        ListView_EnsureVisible(list_, 0, FALSE);
      }
      return 0;
    case messages::kRefreshView:
      if (list_) Refresh();
      return 0;
    case WM_SETFOCUS:
      if (list_) ::SetFocus(list_);
      return 0;
    case WM_SIZE:
      if (list_) {
        // Placed again for the new width, with redrawing off (see wine::PlaceOwnerDataIcons).
        SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
        MoveWindow(list_, 0, 0, LOWORD(lparam), HIWORD(lparam), FALSE);
        wine::PlaceOwnerDataIcons(list_);
        SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list_, nullptr, TRUE);
      }
      break;
  }
  return WinControl::HandleMessage(message, wparam, lparam);
}

// The workers are stopped while the window they work for still exists.
void ShellView::OnDestroying() {
  reader_.reset();
  activating_.clear();
  renaming_.reset();
  folder_.Reset();  // bound on this thread, let go while its apartment lives
  std::vector<OwnedPidl> icons;  // freed here, not by a worker that may be gone long after
  icons_.Stop([&](IconWork& work) { icons.swap(work.items); });
  list_ = nullptr;
}

}  // namespace ui
