// Renaming items in place: the list view's label edit, checked here and
// carried out by the shell.
#include <shlobj.h>

#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/shell/shell_view.h"
#include "ui/shell/shell_view_internal.h"

namespace ui {
namespace {

using shell_view::NameIn;

// Characters no file-system name may hold.
constexpr wchar_t kInvalidNameCharacters[] = L"\\/:*?\"<>|";
constexpr SHGDNF kEditingName = SHGDN_INFOLDER | SHGDN_FOREDITING;

}  // namespace

// The edit is bound to the item it begins on: its PIDL, in the folder it was
// shown in, whatever the list shows by the time the name is typed.
bool ShellView::BeginRename(int index) {
  renaming_.reset();
  Chosen item = Choose(index);
  if (options_.read_only || !item.pidl) return false;
  ComPtr<IShellFolder> folder(&ShownFolder());
  if (!shell_view::AttributesIn(*folder.Get(), item.pidl.get(), SFGAO_CANRENAME)) return false;
  // The name as the shell wants it typed, which may differ from the one shown (an extension, say).
  std::wstring editable = NameIn(*folder.Get(), item.pidl.get(), kEditingName);
  if (HWND edit = ListView_GetEditControl(list_); edit && !editable.empty()) SetWindowTextW(edit, editable.c_str());
  renaming_ = Renaming{std::move(item), std::move(folder), std::move(editable)};
  return true;
}

// Checks the typed name, has the shell rename the item the edit began on,
// then puts the renamed item in the old one's place when the list still shows
// it; when it cannot be found again the folder is read anew.
void ShellView::EndRename(const std::wstring& typed) {
  if (!renaming_) return;
  // The shell may run a message loop while it renames, in which the list
  // items or the shown folder can go: the edit's own copies are used.
  Renaming renaming = std::move(*renaming_);
  renaming_.reset();
  IShellFolder& folder = *renaming.folder.Get();
  PCUITEMID_CHILD item = renaming.item.pidl.get();
  if (typed == renaming.editing_name) return;
  std::wstring old_name = NameIn(folder, item, SHGDN_INFOLDER);
  if (typed.find_first_not_of(L' ') == std::wstring::npos) {
    return RefuseRename(old_name, typed, L"a name cannot be empty.");
  }
  if (shell_view::AttributesIn(folder, item, SFGAO_FILESYSTEM) &&
      typed.find_first_of(kInvalidNameCharacters) != std::wstring::npos) {
    return RefuseRename(old_name, typed, L"a file name cannot contain any of the characters \\ / : * ? \" < > |");
  }
  std::wstring new_name;
  HRESULT result = Rename(folder, item, typed, new_name);
  if (result == shell_view::kCancelled) return;  // the shell has asked or told the user already
  if (FAILED(result)) return RefuseRename(old_name, typed, SystemMessage(static_cast<DWORD>(result)));
  int index = IndexOf(renaming.item);
  if (index >= 0 && ReplaceItem(index, folder, new_name)) return;
  // Shown still, but elsewhere in a list read since: that one is read again.
  if (folder_pidl_ && shell_view::SamePidl(folder_pidl_.get(), renaming.item.folder.get())) {
    PostMessageW(Handle(), messages::kRefreshView, 0, 0);
  }
}

// The list view is still inside its edit here: the refusal is reported once the edit is over.
void ShellView::RefuseRename(const std::wstring& old_name, const std::wstring& typed, const std::wstring& why) {
  std::wstring text = L"Cannot rename \"" + old_name + L"\" to \"" + typed + L"\": " + why;
  if (text.back() != L'.') text += L'.';
  Application::Get().ReportLater(text);
}

// Renames through the shown folder or, when that one leaves it to the folder
// holding the file (a Desktop that merges several folders, say), through that
// one. Gives back the name by which a folder now finds the item.
HRESULT ShellView::Rename(IShellFolder& folder, PCUITEMID_CHILD item, const std::wstring& name,
                          std::wstring& new_parsing_name) const {
  ComPtr<IShellFolder> renamer(&folder);
  PCUITEMID_CHILD child = item;
  OwnedPidl full_path;  // keeps `child` alive when it points into it
  PITEMID_CHILD renamed = nullptr;
  HRESULT result = folder.SetNameOf(Handle(), item, name.c_str(), kEditingName, &renamed);
  if ((result == E_FAIL || result == E_NOTIMPL) && shell_view::AttributesIn(folder, item, SFGAO_FILESYSTEM)) {
    std::wstring path = NameIn(folder, item, SHGDN_FORPARSING);
    PIDLIST_ABSOLUTE absolute = nullptr;
    result = SHParseDisplayName(path.c_str(), nullptr, &absolute, 0, nullptr);
    if (FAILED(result)) return result;
    full_path.reset(absolute);
    result = SHBindToParent(full_path.get(), IID_PPV_ARGS(&renamer), &child);
    if (FAILED(result)) return result;
    result = renamer->SetNameOf(Handle(), child, name.c_str(), kEditingName, &renamed);
  }
  OwnedPidl owned(renamed);
  if (SUCCEEDED(result)) {
    new_parsing_name = owned ? NameIn(*renamer.Get(), owned.get(), SHGDN_INFOLDER | SHGDN_FORPARSING) : L"";
    if (new_parsing_name.empty()) new_parsing_name = name;
  }
  return result;
}

}  // namespace ui
