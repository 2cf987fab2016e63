// The shown folder's items: reading them from the shell, and what the list
// view shows of each (name and icon).
#include <shlobj.h>
#include <shlwapi.h>

#include <new>

#include "ui/error.h"
#include "ui/shell_view.h"
#include "ui/shell_view_internal.h"

namespace ui {
namespace shell_view {

std::wstring TakeString(STRRET& value, PCUITEMID_CHILD item) {
  wchar_t* text = nullptr;
  if (FAILED(StrRetToStrW(&value, item, &text)) || !text) return {};
  std::wstring result(text);
  CoTaskMemFree(text);
  return result;
}

std::wstring NameIn(IShellFolder& folder, PCUITEMID_CHILD item, SHGDNF flags) {
  STRRET name{};
  if (!item || FAILED(folder.GetDisplayNameOf(item, flags, &name))) return {};
  return TakeString(name, item);
}

std::wstring FolderName(PCIDLIST_ABSOLUTE folder) {
  wchar_t* name = nullptr;
  if (FAILED(SHGetNameFromIDList(folder, SIGDN_NORMALDISPLAY, &name)) || !name) return {};
  std::wstring result(name);
  CoTaskMemFree(name);
  return result;
}

OwnedPidl Clone(PCUIDLIST_RELATIVE pidl) {
  OwnedPidl copy(ILClone(pidl));
  if (!copy) throw std::bad_alloc();
  return copy;
}

OwnedPidl Combine(PCIDLIST_ABSOLUTE folder, PCUITEMID_CHILD item) {
  OwnedPidl combined(ILCombine(folder, item));
  if (!combined) throw std::bad_alloc();
  return combined;
}

}  // namespace shell_view

namespace {

using shell_view::kCancelled;

int CALLBACK CompareItems(LPARAM first, LPARAM second, LPARAM folder) {
  HRESULT result = reinterpret_cast<IShellFolder*>(folder)->CompareIDs(0, reinterpret_cast<PCUIDLIST_RELATIVE>(first),
                                                                        reinterpret_cast<PCUIDLIST_RELATIVE>(second));
  return FAILED(result) ? 0 : static_cast<short>(HRESULT_CODE(result));
}

// Stops the list view from repainting for one scope, so a refill shows at once.
class NoRedrawScope {
 public:
  explicit NoRedrawScope(HWND hwnd) : hwnd_(hwnd) { SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0); }
  NoRedrawScope(const NoRedrawScope&) = delete;
  NoRedrawScope& operator=(const NoRedrawScope&) = delete;
  ~NoRedrawScope() {
    SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

 private:
  HWND hwnd_;
};

}  // namespace

PCUITEMID_CHILD ShellView::ItemPidl(HWND list, int index) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (!list || !ListView_GetItem(list, &item)) return nullptr;
  return reinterpret_cast<PCUITEMID_CHILD>(item.lParam);
}

std::wstring ShellView::DisplayName(PCUITEMID_CHILD item, SHGDNF flags) const {
  return folder_ ? shell_view::NameIn(*folder_.Get(), item, flags) : std::wstring();
}

SFGAOF ShellView::Attributes(PCUITEMID_CHILD item, SFGAOF wanted) const {
  SFGAOF attributes = wanted;
  if (!folder_ || !item || FAILED(folder_->GetAttributesOf(1, &item, &attributes))) return 0;
  return attributes & wanted;
}

// The item's place in the system's large icons; read once, when the item is listed.
int ShellView::IconIndex(PCUITEMID_CHILD item) const {
  OwnedPidl absolute(ILCombine(folder_pidl_.get(), item));
  SHFILEINFOW file{};
  if (absolute && SHGetFileInfoW(reinterpret_cast<const wchar_t*>(absolute.get()), 0, &file, sizeof file,
                                 SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_LARGEICON)) {
    return file.iIcon;
  }
  return 0;
}

std::vector<int> ShellView::SelectedIndexes() const {
  std::vector<int> indexes;
  for (int index = ListView_GetNextItem(list_, -1, LVNI_SELECTED); index >= 0;
       index = ListView_GetNextItem(list_, index, LVNI_SELECTED)) {
    indexes.push_back(index);
  }
  return indexes;
}

std::wstring ShellView::FolderName() const {
  wchar_t* name = nullptr;
  if (!folder_pidl_ || FAILED(SHGetNameFromIDList(folder_pidl_.get(), SIGDN_DESKTOPABSOLUTEPARSING, &name))) return {};
  std::wstring result(name);
  CoTaskMemFree(name);
  return result;
}

std::vector<std::wstring> ShellView::ItemNames() const {
  std::vector<std::wstring> names;
  int count = list_ ? ListView_GetItemCount(list_) : 0;
  for (int index = 0; index < count; ++index) {
    // Through the list view, so the names are the ones it shows.
    wchar_t text[MAX_PATH] = L"";
    ListView_GetItemText(list_, index, 0, text, MAX_PATH);
    names.emplace_back(text);
  }
  return names;
}

// Reads the whole folder before touching the list, so a folder that cannot be
// read leaves the shown one as it was. False: the user cancelled the reading.
bool ShellView::ShowFolder(OwnedPidl pidl, ComPtr<IShellFolder> folder) {
  auto fail = [&](HRESULT result) {
    ThrowSystemError(L"Cannot read the folder \"" + shell_view::FolderName(pidl.get()) + L"\"",
                     static_cast<DWORD>(result));
  };
  ComPtr<IEnumIDList> enumerator;
  HRESULT result = folder->EnumObjects(Handle(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &enumerator);
  if (result == kCancelled) return false;  // the shell has already told the user
  if (FAILED(result)) fail(result);
  std::vector<OwnedPidl> children;
  // S_FALSE: nothing to list, and no enumerator to ask.
  if (result == S_OK && enumerator) {
    for (;;) {
      PITEMID_CHILD child = nullptr;
      ULONG fetched = 0;
      result = enumerator->Next(1, &child, &fetched);
      if (result != S_OK || !child) break;
      children.emplace_back(child);
    }
    if (FAILED(result)) fail(result);
  }

  ++generation_;
  NoRedrawScope no_redraw(list_);
  ListView_DeleteAllItems(list_);
  folder_ = std::move(folder);
  folder_pidl_ = std::move(pidl);
  int index = 0;
  for (OwnedPidl& child : children) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = index;
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.iImage = IconIndex(child.get());
    item.lParam = reinterpret_cast<LPARAM>(child.get());
    if (ListView_InsertItem(list_, &item) < 0) throw std::bad_alloc();
    child.release();  // the list view's item owns it now, until LVN_DELETEITEM
    ++index;
  }
  ListView_SortItems(list_, &CompareItems, reinterpret_cast<LPARAM>(folder_.Get()));
  if (index > 0) ListView_SetItemState(list_, 0, LVIS_FOCUSED, LVIS_FOCUSED);
  ListView_EnsureVisible(list_, 0, FALSE);
  return true;
}

// Puts the item the shown folder finds by this name in the place of the one at the index.
bool ShellView::ReplaceItem(int index, const std::wstring& parsing_name) {
  std::wstring name = parsing_name;
  PIDLIST_RELATIVE parsed = nullptr;
  if (FAILED(folder_->ParseDisplayName(Handle(), nullptr, name.data(), nullptr, &parsed, nullptr))) return false;
  OwnedPidl pidl(parsed);
  // Only an item of this very folder will do as the list item's PIDL.
  if (ILIsEmpty(pidl.get()) || ILFindLastID(pidl.get()) != pidl.get()) return false;
  PCUITEMID_CHILD old = ItemPidl(index);
  LVITEMW update{};
  update.mask = LVIF_PARAM | LVIF_IMAGE;
  update.iItem = index;
  update.lParam = reinterpret_cast<LPARAM>(pidl.get());
  update.iImage = IconIndex(pidl.get());  // a new extension may bring a new icon
  if (!old || !ListView_SetItem(list_, &update)) return false;
  pidl.release();
  CoTaskMemFree(const_cast<ITEMIDLIST*>(old));
  ListView_Update(list_, index);
  return true;
}

void ShellView::GetDisplayInfo(NMLVDISPINFOW& info) const {
  PCUITEMID_CHILD item = ItemPidl(info.item.iItem);
  if (!item) return;
  if ((info.item.mask & LVIF_TEXT) && info.item.pszText && info.item.cchTextMax > 0) {
    std::wstring name = DisplayName(item, SHGDN_INFOLDER);
    lstrcpynW(info.item.pszText, name.c_str(), info.item.cchTextMax);
  }
  if (info.item.mask & LVIF_IMAGE) info.item.iImage = IconIndex(item);
}

}  // namespace ui
