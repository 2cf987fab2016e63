#include "ui/controls/file_list_box.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "ui/accessibility/accessible.h"
#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/logic/file_names.h"
#include "ui/window/form.h"
#include "ui/platform/text.h"

namespace ui {

void FileListBox::Create(WinControl& parent, const CreateArgs& args) {
  mask_ = args.mask ? args.mask : L"*.*";
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  directory_.resize(length);
  directory_.resize(GetCurrentDirectoryW(length, directory_.data()));
  program_bitmap_ = ResourceBitmap(args.program_glyph);
  file_bitmap_ = ResourceBitmap(args.file_glyph);
  item_height_ = args.item_height;
  SetTabOrder(args.tab_order);
  Attach(parent, args.place, Align::None, args.visible, args.font);
  // No data of its own: rows are drawn from items_, so reading even a large
  // directory costs one count, not a string per row.
  CreateStockWindow(L"LISTBOX",
                    LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                    WS_EX_CLIENTEDGE, L"");
  ScaleRows();
  if (IsWindowVisible(Handle())) OnShowing();
}

void FileListBox::ScaleRows() {
  program_bitmap_.Request(OwnerForm()->Dpi());
  file_bitmap_.Request(OwnerForm()->Dpi());
  SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, OwnerForm()->Scaled(item_height_));
}

void FileListBox::Rescale() {
  WinControl::Rescale();
  ScaleRows();
  InvalidateRect(Handle(), nullptr, TRUE);
}

// Read once; a read that fails is reported and leaves the list unread, so the
// next showing tries again rather than passing a partial list off as whole.
void FileListBox::OnShowing() {
  if (loaded_ || Reading()) return;
  std::wstring pattern = FromUtf16(JoinPath(AsUtf16(directory_), AsUtf16(mask_)));
  // The request shows the working pointer meanwhile, and a failure in the error box.
  reader_.Ask(Folder{directory_, std::move(pattern)}, [this](Listing listing) {
    ReadingChanged();
    if (!listing.error.empty()) return;  // the next showing reads again
    items_ = std::move(listing.items);
    loaded_ = true;
    // The rows come all at once.
    SendMessageW(Handle(), LB_SETCOUNT, items_.size(), 0);
  });
  ReadingChanged();
}

FileListBox::~FileListBox() = default;

// On the worker: the names of a directory's files, sorted as the user's language
// orders names, ignoring letter case. A failure throws the system's reason, which
// the reader hands back as the listing's error.
FileListBox::Listing FileListBox::Read(const Folder& folder, const std::function<bool()>& cancelled) {
  const std::wstring failure = L"Cannot list the files of " + folder.directory;
  std::vector<Entry> items;
  WIN32_FIND_DATAW found;
  HANDLE first = FindFirstFileExW(folder.pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                  FIND_FIRST_EX_LARGE_FETCH);
  if (first == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) ThrowSystemError(failure, error);
    return {};
  }
  OwnedFind search(first);
  constexpr DWORD kNeverListed =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
  do {
    if (cancelled()) return {};
    if (found.dwFileAttributes & kNeverListed) continue;
    std::wstring name = found.cFileName;
    bool program = IsProgramFileName(AsUtf16(name));
    items.push_back(Entry{std::move(name), program});
  } while (FindNextFileW(search.Get(), &found));
  if (DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES) ThrowSystemError(failure, error);

  // Each name's sort key is made once and compared as bytes: CompareStringW's
  // order (NORM_IGNORECASE, user's locale) at a fraction of its cost; names it
  // holds equal go by code unit. One block holds the keys, leaving none in the heap.
  std::vector<char> keys;
  std::vector<size_t> key_start(items.size() + 1, 0);
  keys.reserve(items.size() * 32);
  std::vector<char> buffer(1024);
  for (size_t i = 0; i < items.size(); ++i) {
    if (cancelled()) return {};
    const std::wstring& name = items[i].name;
    auto make = [&](char* out, size_t room) {
      return LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, name.c_str(),
                           static_cast<int>(name.size()), reinterpret_cast<wchar_t*>(out), static_cast<int>(room),
                           nullptr, nullptr, 0);
    };
    int size = make(buffer.data(), buffer.size());
    if (size <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      buffer.resize(static_cast<size_t>(std::max(make(nullptr, 0), 0)));
      size = make(buffer.data(), buffer.size());
    }
    if (size <= 0) ThrowLastError(failure);
    keys.insert(keys.end(), buffer.data(), buffer.data() + size);
    key_start[i + 1] = keys.size();
  }
  std::vector<unsigned> order(items.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
    // Each key ends in a zero byte that no key holds before its end.
    if (int by_key = std::strcmp(keys.data() + key_start[a], keys.data() + key_start[b])) return by_key < 0;
    return items[a].name < items[b].name;
  });
  keys = {};
  key_start = {};
  Listing listing;
  listing.items.reserve(items.size());
  for (unsigned index : order) listing.items.push_back(std::move(items[index]));
  return listing;
}

// Screen readers are told when the list turns busy or done.
void FileListBox::ReadingChanged() {
  if (Handle()) NotifyWinEvent(EVENT_OBJECT_STATECHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
}

int FileListBox::ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0)); }

void FileListBox::SetItemIndex(int index) { SendMessageW(Handle(), LB_SETCURSEL, index, 0); }

std::wstring FileListBox::FileName() const {
  int index = ItemIndex();
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return {};
  return FromUtf16(JoinPath(AsUtf16(directory_), AsUtf16(items_[index].name)));
}

LRESULT FileListBox::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // LB_GETTEXT and LB_GETTEXTLEN go on to the list itself: without strings it
  // answers with item data, whose size is all the system passes to another
  // process's caller. The rows' names reach screen readers through WM_GETOBJECT.
  switch (message) {
    case WM_KEYDOWN:
      // A key that types nothing ends the search by name.
      if (wparam == VK_RETURN || wparam == VK_ESCAPE || (wparam >= VK_PRIOR && wparam <= VK_DOWN)) typed_.clear();
      // Enter runs the selected row as a double-click does; nothing when no row is selected.
      if (wparam == VK_RETURN) {
        if (!Reading() && ItemIndex() >= 0 && onDblClick) onDblClick(this);
        return 0;
      }
      break;
    case WM_CHAR:
      // The list keeps no strings, so it cannot search them itself.
      if (wparam >= L' ' && wparam != 0x7F) {
        TypeAhead(static_cast<wchar_t>(wparam), static_cast<DWORD>(GetMessageTime()));
        return 0;
      }
      break;
    case WM_GETOBJECT:
      // Screen readers name only the rows of an owner-drawn list kept with strings: ours are named from items_.
      if (LRESULT answer = AnswerGetObject(Handle(), wparam, lparam,
                                           {.extra_state = Reading() ? STATE_SYSTEM_BUSY : 0,
                                            .row_name = &FileListBox::AccessibleRowName})) {
        return answer;
      }
      break;
  }
  return WinControl::HandleMessage(message, wparam, lparam);
}

std::optional<std::wstring> FileListBox::AccessibleRowName(HWND list, long row) {
  // The control behind a window is touched on that window's thread only.
  if (GetWindowThreadProcessId(list, nullptr) != GetCurrentThreadId()) return std::nullopt;
  const auto* self = dynamic_cast<const FileListBox*>(FromHandle(list));
  if (!self || row < 0 || static_cast<size_t>(row) >= self->items_.size()) return std::nullopt;
  return self->items_[static_cast<size_t>(row)].name;
}

void FileListBox::TypeAhead(wchar_t letter, DWORD time) {
  constexpr DWORD kOneSearchMs = 1000;
  bool same_search = !typed_.empty() && time - typed_at_ < kOneSearchMs;
  typed_at_ = time;
  typed_ = same_search ? typed_ + letter : std::wstring(1, letter);
  if (items_.empty()) return;
  // One letter pressed again and again steps through the names it starts; a
  // longer search keeps the row it is on while that still matches.
  bool repeated = typed_.size() > 1 && typed_.find_first_not_of(typed_[0]) == std::wstring::npos;
  std::wstring wanted = repeated ? typed_.substr(0, 1) : typed_;
  bool step = typed_.size() == 1 || repeated;
  size_t count = items_.size();
  int current = ItemIndex();
  size_t first = current < 0 ? 0 : (static_cast<size_t>(current) + (step ? 1 : 0)) % count;
  for (size_t i = 0; i < count; ++i) {
    size_t index = (first + i) % count;
    if (!StartsWithIgnoringCase(items_[index].name, wanted)) continue;
    SetItemIndex(static_cast<int>(index));
    return;
  }
}

bool FileListBox::OnCommand(WORD code) {
  if (code != LBN_DBLCLK) return false;
  if (Reading()) return true;  // no rows to run yet
  if (onDblClick) onDblClick(this);
  return true;
}

bool FileListBox::OnDrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT row = item.rcItem;
  bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(dc, &row, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (item.itemID != static_cast<UINT>(-1) && item.itemID < items_.size()) {
    const Entry& entry = items_[item.itemID];
    int height = row.bottom - row.top;
    const Form& form = *OwnerForm();
    int glyph = GlyphSize();
    int x = row.left + form.Scaled(2), y = row.top + (height - glyph) / 2;
    DrawBitmap(dc, RECT{x, y, x + glyph, y + glyph}, (entry.program ? program_bitmap_ : file_bitmap_).Get(Handle()),
               SIZE{glyph, glyph});
    TextScope scope(dc, Font() ? Font() : GetStockObject(DEFAULT_GUI_FONT),
                    GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text = row;
    text.left += form.Scaled(2) + glyph + form.Scaled(4);
    DrawTextW(dc, entry.name.c_str(), static_cast<int>(entry.name.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &row);
  return true;
}

}  // namespace ui
