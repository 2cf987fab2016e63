// The shown folder's items: reading them from the shell on the reader's
// thread, and what the list view shows of each (name, and the icon a worker
// finds, so that a folder of thousands of items lists at once).
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/platform/handles.h"
#include "ui/platform/wine_workarounds.h"
#include "ui/shell/shell_view.h"
#include "ui/shell/shell_view_internal.h"
#include "ui/platform/text.h"

namespace ui {
namespace {

// The text the shell allocated, which it frees.
std::wstring TakeString(wchar_t* text) {
  std::wstring result(text ? text : L"");
  CoTaskMemFree(text);
  return result;
}

}  // namespace

namespace shell_view {

std::wstring NameIn(IShellFolder& folder, PCUITEMID_CHILD item, SHGDNF flags) {
  STRRET name{};
  wchar_t* text = nullptr;
  if (!item || FAILED(folder.GetDisplayNameOf(item, flags, &name)) || FAILED(StrRetToStrW(&name, item, &text))) {
    return {};
  }
  return TakeString(text);
}

SFGAOF AttributesIn(IShellFolder& folder, PCUITEMID_CHILD item, SFGAOF wanted) {
  SFGAOF attributes = wanted;
  if (!item || FAILED(folder.GetAttributesOf(1, &item, &attributes))) return 0;
  return attributes & wanted;
}

std::wstring FolderName(PCIDLIST_ABSOLUTE folder, SIGDN form) {
  wchar_t* name = nullptr;
  return folder && SUCCEEDED(SHGetNameFromIDList(folder, form, &name)) ? TakeString(name) : std::wstring();
}

OwnedPidl Clone(PCUIDLIST_RELATIVE pidl) {
  OwnedPidl copy(ILClone(pidl));
  if (!copy) throw std::bad_alloc();
  return copy;
}

bool SamePidl(PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second) {
  if (!first || !second) return false;
  // Walked here rather than by ILGetSize, which the program does not import.
  auto bytes = [](PCUIDLIST_RELATIVE pidl) {
    const auto* at = reinterpret_cast<const unsigned char*>(pidl);
    size_t size = 0;
    for (USHORT cb = 0; std::memcpy(&cb, at + size, sizeof cb), cb != 0;) size += cb;
    return size + sizeof(USHORT);
  };
  size_t size = bytes(first);
  return bytes(second) == size && std::memcmp(first, second, size) == 0;
}

OwnedPidl Combine(PCIDLIST_ABSOLUTE folder, PCUITEMID_CHILD item) {
  OwnedPidl combined(ILCombine(folder, item));
  if (!combined) throw std::bad_alloc();
  return combined;
}

}  // namespace shell_view

namespace {

using shell_view::kFolderType;

// Thrown on the reader's thread once its read is called off.
struct CalledOff {};

// The shell folder of an absolute PIDL, bound in the calling thread's apartment: the Desktop's own for the empty one.
ComPtr<IShellFolder> BindFolder(PCIDLIST_ABSOLUTE pidl) {
  ComPtr<IShellFolder> desktop;
  ThrowIfFailed(SHGetDesktopFolder(&desktop), L"Cannot open the Desktop folder");
  if (ILIsEmpty(pidl)) return desktop;
  ComPtr<IShellFolder> folder;
  HRESULT result = desktop->BindToObject(pidl, nullptr, IID_PPV_ARGS(&folder));
  if (FAILED(result)) {
    ThrowSystemError(L"Cannot open the folder \"" + shell_view::FolderName(pidl) + L"\"", static_cast<DWORD>(result));
  }
  return folder;
}

// The root the view was given, by its parsing name, or the Desktop.
OwnedPidl FindRoot(const std::wstring& root) {
  PIDLIST_ABSOLUTE pidl = nullptr;
  HRESULT result = root.empty() ? SHGetFolderLocation(nullptr, CSIDL_DESKTOP, nullptr, 0, &pidl)
                                : SHParseDisplayName(root.c_str(), nullptr, &pidl, 0, nullptr);
  OwnedPidl found(pidl);
  ThrowIfFailed(result, root.empty() ? std::wstring(L"Cannot find the Desktop folder")
                                     : L"Cannot find the folder \"" + root + L"\"");
  return found;
}

}  // namespace

PCUITEMID_CHILD ShellView::ItemPidl(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
  return items_[index].pidl.get();
}

ShellView::Chosen ShellView::Choose(int index) const {
  PCUITEMID_CHILD item = ItemPidl(index);
  if (!item || !folder_pidl_) return {};
  return Chosen{shell_view::Clone(item), shell_view::Clone(folder_pidl_.get()), generation_, index};
}

int ShellView::IndexOf(const Chosen& chosen) const {
  if (!chosen.pidl || chosen.generation != generation_) return -1;
  // The list is the same; its item there may have been renamed since, and is then another.
  return shell_view::SamePidl(ItemPidl(chosen.index), chosen.pidl.get()) ? chosen.index : -1;
}

IShellFolder& ShellView::ShownFolder() {
  if (!folder_pidl_) throw Error(L"No folder is shown");
  if (!folder_) folder_ = BindFolder(folder_pidl_.get());
  return *folder_.Get();
}

// Named and typed as soon as the item is known, so that the list view's asking costs the UI thread nothing.
void ShellView::NameAndType(IShellFolder& folder, Item& item) {
  PCUITEMID_CHILD child = item.pidl.get();
  item.name = shell_view::NameIn(folder, child, SHGDN_INFOLDER);
  item.parsing = shell_view::NameIn(folder, child, SHGDN_INFOLDER | SHGDN_FORPARSING);
  // Its type icon is kept by its extension, or by the folders' own type.
  item.type = shell_view::AttributesIn(folder, child, SFGAO_FOLDER) ? kFolderType : PathFindExtensionW(item.parsing.c_str());
}

// The item's own icon once the worker has found it; until then its type's,
// which the system knows without reading the item.
int ShellView::IconOf(int index) {
  Item& item = items_[index];
  if (item.icon_found) return item.icon;
  if (icons_.Started()) {
    // Screens of items waiting to be drawn; older requests are the ones scrolled past.
    constexpr size_t kMostUrgent = 512;
    icons_.With([&](IconWork& work) {
      if (static_cast<size_t>(index) >= work.items.size() || !work.items[index]) return;
      work.urgent.push_back(index);
      if (work.urgent.size() > kMostUrgent) work.urgent.pop_front();
    });
  }
  if (item.icon < 0) item.icon = TypeIcon(item);
  return item.icon;
}

// One icon per extension (and one for folders), never touching the disk.
int ShellView::TypeIcon(const Item& item) {
  auto known = type_icons_.find(item.type);
  if (known != type_icons_.end()) return known->second;
  bool folder = item.type == kFolderType;
  SHFILEINFOW info{};
  DWORD attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  int icon = SHGetFileInfoW((L"file" + (folder ? std::wstring() : item.type)).c_str(), attributes, &info, sizeof info,
                            SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_LARGEICON)
                 ? info.iIcon
                 : 0;
  type_icons_.emplace(item.type, icon);
  return icon;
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
  return shell_view::FolderName(folder_pidl_.get(), SIGDN_DESKTOPABSOLUTEPARSING);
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

// The folder's items in the shell's order, with their absolute PIDLs; none,
// and the listing cancelled, when the user cancelled the shell's own question.
void ShellView::ListItems(Listing& listing, const FolderRequest& request, const std::function<bool()>& cancelled) {
  PCIDLIST_ABSOLUTE pidl = listing.folder.get();
  auto fail = [&](HRESULT result) {
    ThrowSystemError(L"Cannot read the folder \"" + shell_view::FolderName(pidl) + L"\"", static_cast<DWORD>(result));
  };
  ComPtr<IShellFolder> folder = request.binder ? request.binder(pidl) : BindFolder(pidl);
  if (!folder) fail(E_FAIL);
  ComPtr<IEnumIDList> enumerator;
  HRESULT result = folder->EnumObjects(request.owner, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &enumerator);
  listing.cancelled = result == shell_view::kCancelled;
  if (listing.cancelled) return;
  if (FAILED(result)) fail(result);
  std::vector<OwnedPidl> children;
  // S_FALSE: nothing to list, and no enumerator to ask.
  if (result == S_OK && enumerator) {
    PITEMID_CHILD batch[256];
    ULONG fetched = 0;
    do {
      if (cancelled()) throw CalledOff{};
      fetched = 0;
      result = enumerator->Next(ARRAYSIZE(batch), batch, &fetched);
      for (ULONG i = 0; i < fetched; ++i) {
        OwnedPidl child(batch[i]);
        if (SUCCEEDED(result)) children.push_back(std::move(child));
      }
    } while (result == S_OK && fetched == ARRAYSIZE(batch));
    if (FAILED(result)) fail(result);
  }
  // The shell's own order for its items: by name, folders first, as it chooses.
  unsigned compared = 0;
  std::stable_sort(children.begin(), children.end(), [&](const OwnedPidl& first, const OwnedPidl& second) {
    if (++compared % 64 == 0 && cancelled()) throw CalledOff{};
    HRESULT order = folder->CompareIDs(0, first.get(), second.get());
    return SUCCEEDED(order) && static_cast<short>(HRESULT_CODE(order)) < 0;
  });
  listing.items.resize(children.size());
  for (size_t i = 0; i < children.size(); ++i) {
    if (i % 64 == 0 && cancelled()) throw CalledOff{};
    Item& item = listing.items[i];
    item.pidl = std::move(children[i]);
    NameAndType(*folder.Get(), item);
    // The icon worker's copy, made here rather than on the UI thread as the items arrive.
    listing.absolute.push_back(shell_view::Combine(pidl, item.pidl.get()));
  }
}

ShellView::Listing ShellView::ReadFolder(const FolderRequest& request, const std::function<bool()>& cancelled) {
  // The shell's objects of this read are made and let go inside this apartment.
  ComApartment apartment(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  Listing listing;
  try {
    listing.folder = request.folder ? shell_view::Clone(request.folder.get()) : FindRoot(request.root);
    ListItems(listing, request, cancelled);
  } catch (const CalledOff&) {
    return {};  // never delivered
  } catch (...) {
    listing = Listing{};
    listing.error = CurrentExceptionText();
  }
  return listing;
}

// A failed read leaves the shown folder as it was (the request reports it).
// Everything shown comes from the reader, named and typed: this thread asks
// the shell nothing, and binds no folder, however large or slow it is.
void ShellView::Deliver(Listing listing, bool keep_selection) {
  if (!list_ || !listing.error.empty() || listing.cancelled) return;
  std::vector<std::wstring> selected;
  if (keep_selection) {
    for (int index : SelectedIndexes()) {
      if (ItemPidl(index)) selected.push_back(items_[index].parsing);
    }
  }
  ShowItems(std::move(listing.folder), std::move(listing.items), std::move(listing.absolute));
  if (selected.empty()) return;
  std::sort(selected.begin(), selected.end());
  for (int index = 0; index < static_cast<int>(items_.size()); ++index) {
    if (std::binary_search(selected.begin(), selected.end(), items_[index].parsing)) {
      ListView_SetItemState(list_, index, LVIS_SELECTED, LVIS_SELECTED);
    }
  }
}

// A label edit open on the list replaced keeps its item: it was bound to it as it began.
void ShellView::ShowItems(OwnedPidl pidl, std::vector<Item> items, std::vector<OwnedPidl> absolute) {
  UseSystemImageLists();
  ++generation_;
  items_ = std::move(items);
  folder_.Reset();  // another folder's, or an earlier reading's
  folder_pidl_ = std::move(pidl);
  // The list view would measure every item's label as it places it, were it
  // drawing; redrawing comes back with a message of its own, so that placing
  // the items, the scroll bars' measuring and the first paint each take one
  // turn of the message loop, and the desktop answers between them.
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemCountEx(list_, static_cast<int>(items_.size()), 0);
  wine::PlaceOwnerDataIcons(list_);
  if (!items_.empty()) ListView_SetItemState(list_, 0, LVIS_FOCUSED, LVIS_FOCUSED);
  if (!PostMessageW(Handle(), messages::kRedrawItems, 0, 0)) SendMessageW(Handle(), messages::kRedrawItems, 0, 0);
  FetchIcons(std::move(absolute));
}

// Hands the worker copies of the items' PIDLs (absolute, in the items' order),
// in place of all earlier work and results: it never touches the view's own.
void ShellView::FetchIcons(std::vector<OwnedPidl> absolute) {
  if (!icons_.Started()) icons_.Start([this] { TakeIcons(); }, &ShellView::FindIcons);
  std::vector<OwnedPidl> old;  // freed outside the lock
  // A new folder is the request that starts the worker afresh if a failure ended it; a paint's asking never does.
  icons_.Request([&](IconWork& work) {
    ++work.generation;
    old.swap(work.items);
    work.items = std::move(absolute);
    work.next = 0;
    work.urgent.clear();
    work.found.clear();
  });
}

int ShellView::IconWork::NextIndex() {
  while (!urgent.empty()) {
    int index = urgent.front();
    urgent.pop_front();
    if (items[index]) return index;
  }
  while (next < items.size() && !items[next]) ++next;
  return next < items.size() ? static_cast<int>(next) : -1;
}

void ShellView::FindIcons(WorkerMailbox<IconWork>::Worker& worker) {
  // A single-threaded apartment, as the shell expects of its callers: nothing
  // calls into this one, so it needs no message loop.
  ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  IconWork& work = worker.state();
  while (worker.WaitForWork([](const IconWork& waiting) { return waiting.HasWork(); })) {
    int index = work.NextIndex();
    if (index < 0) continue;
    OwnedPidl item = std::move(work.items[index]);  // this thread's alone now
    unsigned generation = work.generation;
    SHFILEINFOW info{};
    bool known = false;
    worker.Unlocked([&] {
      known = SHGetFileInfoW(reinterpret_cast<const wchar_t*>(item.get()), 0, &info, sizeof info,
                             SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_LARGEICON) != 0;
      item.reset();
    });
    if (!known || generation != work.generation) continue;
    work.found.emplace_back(index, info.iIcon);
    worker.Ready();
  }
}

size_t ShellView::IconsToFind() const {
  if (!icons_.Started()) return 0;
  return icons_.Read([](const IconWork& work) {
    return static_cast<size_t>(
        std::count_if(work.items.begin(), work.items.end(), [](const OwnedPidl& item) { return item != nullptr; }));
  });
}

// Puts the icons the worker has found in place and has the list drawn again
// once: it draws only the items on screen, where placing each of a thousand
// found icons' items one by one kept the desktop from answering for a second.
void ShellView::TakeIcons() {
  std::vector<std::pair<int, int>> found;
  icons_.With([&](IconWork& work) { found.swap(work.found); });
  bool changed = false;
  for (auto [index, icon] : found) {
    if (static_cast<size_t>(index) >= items_.size()) continue;
    Item& item = items_[index];
    changed |= item.icon != icon;
    item.icon = icon;
    item.icon_found = true;
  }
  if (changed) InvalidateRect(list_, nullptr, FALSE);
}

// Puts the item the shown folder finds by this name in the place of the one at the index.
bool ShellView::ReplaceItem(int index, IShellFolder& folder, const std::wstring& parsing_name) {
  if (!ItemPidl(index)) return false;
  std::wstring name = parsing_name;
  PIDLIST_RELATIVE parsed = nullptr;
  if (FAILED(folder.ParseDisplayName(Handle(), nullptr, name.data(), nullptr, &parsed, nullptr))) return false;
  OwnedPidl pidl(parsed);
  // Only an item of this very folder will do as the list item's PIDL.
  if (ILIsEmpty(pidl.get()) || ILFindLastID(pidl.get()) != pidl.get()) return false;
  items_[index] = Item{std::move(pidl)};
  NameAndType(folder, items_[index]);
  // A new extension may bring a new icon.
  if (icons_.Started()) {
    OwnedPidl absolute = shell_view::Combine(folder_pidl_.get(), items_[index].pidl.get());
    OwnedPidl old;  // freed outside the lock
    icons_.With([&](IconWork& work) {
      if (static_cast<size_t>(index) >= work.items.size()) return;
      old = std::exchange(work.items[index], std::move(absolute));
      work.urgent.push_front(index);
    });
  }
  ListView_Update(list_, index);
  return true;
}

void ShellView::GetDisplayInfo(NMLVDISPINFOW& info) {
  int index = info.item.iItem;
  if (!ItemPidl(index)) return;
  if ((info.item.mask & LVIF_TEXT) && info.item.pszText && info.item.cchTextMax > 0) {
    lstrcpynW(info.item.pszText, items_[index].name.c_str(), info.item.cchTextMax);
  }
  if (info.item.mask & LVIF_IMAGE) info.item.iImage = IconOf(index);
}

// Typing the start of a name selects the next item that has it.
int ShellView::FindItem(const NMLVFINDITEMW& find) {
  if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz || items_.empty()) return -1;
  std::wstring wanted = find.lvfi.psz;
  int count = static_cast<int>(items_.size());
  int start = find.iStart >= 0 && find.iStart < count ? find.iStart : 0;
  bool whole = !(find.lvfi.flags & LVFI_PARTIAL);
  for (int step = 0; step < count; ++step) {
    int index = (start + step) % count;
    if (!(find.lvfi.flags & LVFI_WRAP) && index < start) break;
    const std::wstring& name = items_[index].name;
    if (whole && name.size() != wanted.size()) continue;
    if (StartsWithIgnoringCase(name, wanted)) return index;
  }
  return -1;
}

}  // namespace ui
