#include <doctest/doctest.h>

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen_pixels.h"
#include "test_support.h"
#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/shell/shell_view.h"

namespace {

// Names on the real Desktop that only these tests use; by plain name order the
// folder would come between the two files.
constexpr wchar_t kPrefix[] = L"Tarvello sv ";
const std::wstring kFileA = std::wstring(kPrefix) + L"a.txt";
const std::wstring kFolderB = std::wstring(kPrefix) + L"b";
const std::wstring kFileC = std::wstring(kPrefix) + L"c.txt";
// Of a type no program opens, so the shell cannot open it.
constexpr wchar_t kInner[] = L"inside.tarvello-none";

std::wstring DesktopPath() {
  wchar_t* path = nullptr;
  REQUIRE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &path)));
  std::wstring result(path);
  CoTaskMemFree(path);
  return result;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteSmallFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  REQUIRE(file != INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "note\r\n", 6, &written, nullptr);
  CloseHandle(file);
}

// Known items on the Desktop, made before the desktop window reads it and removed afterwards.
struct DesktopFixture {
  std::wstring desktop = DesktopPath();
  DesktopFixture() {
    RemoveAll();
    WriteSmallFile(Path(kFileA));
    WriteSmallFile(Path(kFileC));
    REQUIRE(CreateDirectoryW(Path(kFolderB).c_str(), nullptr));
    WriteSmallFile(Path(kFolderB) + L"\\" + kInner);
  }
  ~DesktopFixture() { RemoveAll(); }
  std::wstring Path(const std::wstring& name) const { return desktop + L"\\" + name; }

  // Everything with the tests' prefix, renamed items included, one folder level deep.
  void RemoveAll() const {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Path(std::wstring(kPrefix) + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      std::wstring path = Path(found.cFileName);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteFileW((path + L"\\" + kInner).c_str());
        RemoveDirectoryW(path.c_str());
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
};

ui::ShellView& ViewOf(TForm1& form) {
  REQUIRE(form.ShellListView2 != nullptr);
  return *form.ShellListView2;
}

int IndexOf(const ui::ShellView& view, const std::wstring& name) {
  std::vector<std::wstring> names = view.ItemNames();
  auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// A screen point of an item's icon, scrolled into sight first: `across`
// percent of the way from its left edge, at its middle height.
POINT ItemPoint(const ui::ShellView& view, int index, int across = 50) {
  ListView_EnsureVisible(view.ListHandle(), index, FALSE);
  test::Settle();
  RECT icon{};
  REQUIRE(ListView_GetItemRect(view.ListHandle(), index, &icon, LVIR_ICON));
  return test::ScreenPoint(view.ListHandle(), icon.left + (icon.right - icon.left) * across / 100,
                           (icon.top + icon.bottom) / 2);
}

int ImageOf(const ui::ShellView& view, int index) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = index;
  REQUIRE(ListView_GetItem(view.ListHandle(), &item));
  return item.iImage;
}


std::vector<std::wstring> MenuTexts(HMENU menu) {
  std::vector<std::wstring> texts;
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = L"";
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    texts.emplace_back(text);
  }
  return texts;
}

// The texts of the shell's own context menu for one file-system item, as the shell builds it.
std::vector<std::wstring> ShellMenuTexts(const std::wstring& path) {
  PIDLIST_ABSOLUTE absolute = nullptr;
  REQUIRE(SUCCEEDED(SHParseDisplayName(path.c_str(), nullptr, &absolute, 0, nullptr)));
  ui::ComPtr<IShellFolder> parent;
  PCUITEMID_CHILD child = nullptr;
  REQUIRE(SUCCEEDED(SHBindToParent(absolute, IID_PPV_ARGS(&parent), &child)));
  ui::ComPtr<IContextMenu> menu;
  REQUIRE(SUCCEEDED(parent->GetUIObjectOf(nullptr, 1, &child, IID_IContextMenu, nullptr,
                                          reinterpret_cast<void**>(menu.GetAddressOf()))));
  HMENU popup = CreatePopupMenu();
  REQUIRE(SUCCEEDED(menu->QueryContextMenu(popup, 0, 1, 0x7FFF, CMF_NORMAL | CMF_CANRENAME)));
  std::vector<std::wstring> texts = MenuTexts(popup);
  DestroyMenu(popup);
  CoTaskMemFree(absolute);
  return texts;
}

// Records the texts of the first menu that opens over a window, as it opens.
struct MenuSpy {
  HWND hwnd;
  std::vector<std::wstring> texts;
  bool seen = false;
  explicit MenuSpy(HWND window) : hwnd(window) { SetWindowSubclass(hwnd, &Proc, 7, reinterpret_cast<DWORD_PTR>(this)); }
  ~MenuSpy() { RemoveWindowSubclass(hwnd, &Proc, 7); }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
    auto* spy = reinterpret_cast<MenuSpy*>(data);
    if (message == WM_INITMENUPOPUP && !spy->seen) {
      spy->seen = true;
      spy->texts = MenuTexts(reinterpret_cast<HMENU>(wparam));
    }
    return result;
  }
};

// Press and release in one go: the list view follows a pressed right button in a loop of its own.
void RightClick(POINT screen) {
  test::MoveMouse(screen);
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
  SendInput(2, inputs, sizeof(INPUT));
}

// Handles messages until the folder asked for is read (a worker reads it) and shown, or reported.
void AwaitRead(const ui::ShellView& view) {
  REQUIRE_MESSAGE(test::PumpUntil([&] { return !view.Reading(); }), "the file manager's folder was never read");
}

// Chosen from the menu, and its folder read.
void OpenFileManager(TForm1& form) {
  test::ChooseMenuItem(form, *form.N5);
  REQUIRE(form.Panel6->Visible());
  AwaitRead(ViewOf(form));
}

// Whether the pointer over the view says that work goes on.
bool ShowsWorkingPointer(const ui::ShellView& view) {
  HWND list = view.ListHandle();
  SendMessageW(list, WM_SETCURSOR, reinterpret_cast<WPARAM>(list), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return GetCursor() == LoadCursorW(nullptr, IDC_APPSTARTING);
}

ui::OwnedPidl PidlOf(const std::wstring& path) {
  PIDLIST_ABSOLUTE pidl = nullptr;
  REQUIRE(SUCCEEDED(SHParseDisplayName(path.c_str(), nullptr, &pidl, 0, nullptr)));
  return ui::OwnedPidl(pidl);
}

}  // namespace

TEST_SUITE("shell-view") {

TEST_CASE("the Desktop's items, in the file manager, in large icons with the system's icons, folders first") {
  DesktopFixture fixture;
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::ShellView& view = ViewOf(form);
  // The shell is not asked for anything while the file manager has never been shown.
  CHECK(view.FolderName().empty());
  CHECK(view.ItemNames().empty());
  OpenFileManager(form);

  CHECK(GetParent(view.Handle()) == form.Panel6->Handle());
  CHECK(test::RectInParent(view.Handle()) == RECT{0, 40, 457, 241});
  LONG_PTR style = GetWindowLongPtrW(view.ListHandle(), GWL_STYLE);
  CHECK((style & LVS_TYPEMASK) == LVS_ICON);
  CHECK((style & LVS_EDITLABELS) != 0);     // names can be edited
  CHECK((style & LVS_SHOWSELALWAYS) != 0);  // the selection shows without the focus
  CHECK(IsWindowVisible(view.ListHandle()));
  CHECK(view.FolderName() == fixture.desktop);

  int a = IndexOf(view, kFileA), b = IndexOf(view, kFolderB), c = IndexOf(view, kFileC);
  REQUIRE(a >= 0);
  REQUIRE(b >= 0);
  REQUIRE(c >= 0);
  CHECK(b < a);
  CHECK(a < c);

  HIMAGELIST images = ListView_GetImageList(view.ListHandle(), LVSIL_NORMAL);
  REQUIRE(images != nullptr);
  int count = ImageList_GetImageCount(images);
  int width = 0, height = 0;
  ImageList_GetIconSize(images, &width, &height);
  CHECK(width == GetSystemMetrics(SM_CXICON));
  for (int index = 0; index < ListView_GetItemCount(view.ListHandle()); ++index) {
    CAPTURE(index);
    CHECK(ImageOf(view, index) >= 0);
    CHECK(ImageOf(view, index) < count);
  }
  // The very icons the shell gives these items.
  struct Row {
    const std::wstring& name;
    int index;
  };
  for (const Row& row : {Row{kFileA, a}, Row{kFolderB, b}}) {
    CAPTURE(ui::Narrow(row.name));
    SHFILEINFOW info{};
    REQUIRE(SHGetFileInfoW(fixture.Path(row.name).c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_LARGEICON));
    // Found by a worker: the type's icon may show first.
    CHECK(test::PumpUntil([&] { return ImageOf(view, row.index) == info.iIcon; }));
  }
  CHECK(ImageOf(view, a) != ImageOf(view, b));
}

TEST_CASE("icons found after the items were first drawn reach the screen") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::ShellView& view = ViewOf(form);
  OpenFileManager(form);
  const std::map<std::wstring, int> own = test::DesktopIcons();
  // Read again and drawn at once, before the worker's icons can arrive: each item shows its type's icon first.
  view.Refresh();
  AwaitRead(view);
  UpdateWindow(view.ListHandle());
  REQUIRE(test::PumpUntil([&] { return test::ShowsOwnIcons(view, own); }));
  test::Settle();
  const RECT list = test::ScreenRect(view.ListHandle());
  const test::ScreenPixels shown(list);
  RedrawWindow(view.ListHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  test::Settle();
  CHECK(test::ScreenPixels(list) == shown);  // a full repaint draws nothing new
}

TEST_CASE("a double-click opens a folder in the view, or has the shell open a file; the folder stays across hiding and showing") {
  DesktopFixture fixture;
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::ShellView& view = ViewOf(form);
  OpenFileManager(form);

  POINT folder = ItemPoint(view, IndexOf(view, kFolderB));
  test::Click(folder);
  test::Click(folder);
  CHECK(test::PumpUntil([&] { return view.FolderName() == fixture.Path(kFolderB); }));
  CHECK(view.ItemNames() == std::vector<std::wstring>{kInner});

  test::Click(ItemPoint(view, 0));
  REQUIRE(ListView_GetNextItem(view.ListHandle(), -1, LVNI_SELECTED) == 0);
  test::Click(*form.CheckBox6);
  REQUIRE_FALSE(form.Panel6->Visible());
  OpenFileManager(form);
  CHECK(view.FolderName() == fixture.Path(kFolderB));
  CHECK(view.ItemNames() == std::vector<std::wstring>{kInner});
  CHECK(ListView_GetNextItem(view.ListHandle(), -1, LVNI_SELECTED) == 0);

  {
    // A file the shell cannot open: its message, and the view and the desktop go on.
    test::DialogWatcher watcher(form.Handle());
    POINT inner = ItemPoint(view, 0);
    test::Click(inner);
    test::Click(inner);
    REQUIRE(test::PumpUntil([&] { return !watcher.Seen().empty(); }));
    CHECK(watcher.Seen()[0].caption == L"Tarvello Alfa 0.5");
    CHECK(view.FolderName() == fixture.Path(kFolderB));
    CHECK_FALSE(ui::Application::Get().Terminated());
  }

  view.SetFocus();
  test::PressKey(VK_BACK);
  CHECK(test::PumpUntil([&] { return view.FolderName() == fixture.desktop; }));
  CHECK(IndexOf(view, kFolderB) >= 0);
}

TEST_CASE("renaming in place renames the file; a refused name is reported and changes nothing") {
  DesktopFixture fixture;
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::ShellView& view = ViewOf(form);
  OpenFileManager(form);

  struct Row {
    std::wstring typed;
    bool renamed;
  };
  const Row rows[] = {
      {std::wstring(kPrefix) + L"bad?name.txt", false},  // a character no file name may hold
      {kFileC, false},                                   // the name of another file
      {std::wstring(kPrefix) + L"перейменований.txt", true},
  };
  int across = 25;
  for (const Row& row : rows) {
    CAPTURE(ui::Narrow(row.typed));
    test::DialogWatcher watcher(form.Handle());
    int index = IndexOf(view, kFileA);
    REQUIRE(index >= 0);
    // Chosen by a click, unless the row before left it chosen and focused. A
    // click where the row before clicked could be taken with it for a
    // double-click, which opens the file: each click is on the other side of the icon.
    HWND list = view.ListHandle();
    if (GetFocus() != list || ListView_GetNextItem(list, -1, LVNI_SELECTED | LVNI_FOCUSED) != index) {
      test::Click(ItemPoint(view, index, across));
      across = 100 - across;
    }
    REQUIRE(ListView_GetNextItem(list, -1, LVNI_SELECTED) == index);
    test::PressKey(VK_F2);
    REQUIRE(test::PumpUntil([&] { return ListView_GetEditControl(view.ListHandle()) != nullptr; }));
    CHECK(test::WindowText(ListView_GetEditControl(view.ListHandle())) == kFileA);
    test::TypeText(row.typed);  // replaces the whole name, which the edit starts selected
    test::PressKey(VK_RETURN);
    if (!row.renamed) test::PumpUntil([&] { return !watcher.Seen().empty(); });
    test::Settle();

    CHECK(ListView_GetEditControl(view.ListHandle()) == nullptr);
    CHECK(Exists(fixture.Path(kFileA)) == !row.renamed);
    if (row.renamed) CHECK(Exists(fixture.Path(row.typed)));
    CHECK(Exists(fixture.Path(kFileC)));
    CHECK(IndexOf(view, row.renamed ? row.typed : kFileA) == index);
    std::string seen_dialogs;
    for (const test::SeenDialog& seen : watcher.Seen()) {
      seen_dialogs += ui::Narrow(seen.window_class + L" \"" + seen.caption + L"\": " +
                                 (seen.texts.empty() ? L"" : seen.texts[0])) + "; ";
    }
    CAPTURE(seen_dialogs);
    if (row.renamed) {
      CHECK(watcher.Seen().empty());
    } else {
      REQUIRE(watcher.Seen().size() == 1);
      CHECK(watcher.Seen()[0].window_class == L"#32770");
      CHECK(watcher.Seen()[0].caption == L"Tarvello Alfa 0.5");
    }
    CHECK(IsWindow(form.Handle()));
    CHECK_FALSE(ui::Application::Get().Terminated());
  }
}

TEST_CASE("a right click on an item opens the shell's own context menu for it") {
  DesktopFixture fixture;
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::ShellView& view = ViewOf(form);
  OpenFileManager(form);

  std::vector<std::wstring> expected = ShellMenuTexts(fixture.Path(kFileA));
  MenuSpy spy(view.Handle());
  test::DialogWatcher watcher(form.Handle());
  RightClick(ItemPoint(view, IndexOf(view, kFileA)));
  REQUIRE(test::PumpUntil([&] { return !watcher.Seen().empty(); }));
  test::Settle();

  CHECK(watcher.Seen()[0].window_class == L"#32768");
  CHECK(spy.seen);
  CHECK(expected.size() >= 3);
  CHECK(spy.texts == expected);
  // Closed without a choice: nothing happened to the file, and the desktop goes on.
  CHECK(Exists(fixture.Path(kFileA)));
  CHECK(IsWindow(form.Handle()));
  CHECK_FALSE(ui::Application::Get().Terminated());
}

TEST_CASE("a root that cannot be read is reported in words and read again on the next showing or F5") {
  DesktopFixture fixture;
  const std::wstring missing = fixture.Path(std::wstring(kPrefix) + L"later");
  enum class Retry { ShowAgain, F5 };
  for (Retry retry : {Retry::ShowAgain, Retry::F5}) {
    CAPTURE(static_cast<int>(retry));
    test::Desktop desktop;
    TForm1& form = *desktop;
    ui::ShellView& view = ViewOf(form);
    view.SetRoot(missing);
    {
      test::DialogWatcher watcher(form.Handle());
      OpenFileManager(form);
      REQUIRE(test::PumpUntil([&] { return !watcher.Seen().empty(); }));
      REQUIRE_FALSE(watcher.Seen()[0].texts.empty());
      std::wstring text;
      for (const std::wstring& line : watcher.Seen()[0].texts) text += line;
      CAPTURE(ui::Narrow(text));
      CHECK(text.find(L"Cannot find the folder \"" + missing + L"\"") != std::wstring::npos);
      CHECK(text.find(L"0x") == std::wstring::npos);
      CHECK(view.FolderName().empty());
      CHECK(view.ItemNames().empty());
    }
    // The error box has gone; the desktop has the keyboard again once the window manager has handed it back.
    REQUIRE(test::PumpUntil(
        [] { return GetWindowThreadProcessId(GetForegroundWindow(), nullptr) == GetCurrentThreadId(); }));
    REQUIRE(CreateDirectoryW(missing.c_str(), nullptr));
    WriteSmallFile(missing + L"\\" + kInner);
    test::DialogWatcher watcher(form.Handle());
    if (retry == Retry::ShowAgain) {
      test::Click(*form.CheckBox6);
      OpenFileManager(form);
    } else {
      view.SetFocus();
      test::PressKey(VK_F5);
    }
    CHECK(test::PumpUntil([&] { return view.FolderName() == missing; }));
    CHECK(view.ItemNames() == std::vector<std::wstring>{kInner});
    CHECK(watcher.Seen().empty());
    DeleteFileW((missing + L"\\" + kInner).c_str());
    RemoveDirectoryW(missing.c_str());
  }
}

TEST_CASE("F5 reads the shown folder again and keeps the selection") {
  DesktopFixture fixture;
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::ShellView& view = ViewOf(form);
  OpenFileManager(form);
  const std::wstring added = std::wstring(kPrefix) + L"added.txt";
  REQUIRE(IndexOf(view, added) < 0);
  WriteSmallFile(fixture.Path(added));

  test::DialogWatcher watcher(form.Handle());
  test::Click(ItemPoint(view, IndexOf(view, kFileC)));
  test::PressKey(VK_F5);
  CHECK(test::PumpUntil([&] { return IndexOf(view, added) >= 0; }));
  test::Settle();
  CHECK(watcher.Seen().empty());
  int selected = ListView_GetNextItem(view.ListHandle(), -1, LVNI_SELECTED);
  CHECK(selected == IndexOf(view, kFileC));
  CHECK(ListView_GetNextItem(view.ListHandle(), selected, LVNI_SELECTED) == -1);
}

TEST_CASE("failures are told in words, never as a bare code") {
  struct Row {
    DWORD code;
    const wchar_t* expected;  // nullptr: any words will do
  };
  const Row rows[] = {
      {0x88982F07, nullptr},                                   // a picture of an unknown format
      {static_cast<DWORD>(E_FAIL), nullptr},
      {0x8BADF00D, L"the system gave no reason"},              // a code nobody knows
  };
  for (const Row& row : rows) {
    CAPTURE(row.code);
    std::wstring text = ui::SystemMessage(row.code);
    CAPTURE(ui::Narrow(text));
    CHECK_FALSE(text.empty());
    CHECK(text.find(L"0x") == std::wstring::npos);
    if (row.expected) CHECK(text == row.expected);
  }
  // A Win32 error wrapped in an HRESULT reads as the error itself.
  CHECK(ui::SystemMessage(static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED))) ==
        ui::SystemMessage(ERROR_ACCESS_DENIED));
}

// A folder of many small files, named so that the shell's order is the names' order.
struct ManyFiles {
  std::wstring path;
  std::vector<std::wstring> names;
  explicit ManyFiles(int count) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path = std::wstring(temp) + L"tarvello-sv-many";
    Remove();
    REQUIRE(CreateDirectoryW(path.c_str(), nullptr));
    for (int i = 0; i < count; ++i) {
      wchar_t name[32];
      swprintf(name, 32, L"item-%05d.%s", i, i % 2 ? L"txt" : L"tarvello-none");
      names.emplace_back(name);
      HANDLE file = CreateFileW((path + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      REQUIRE(file != INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
  }
  ~ManyFiles() { Remove(); }
  void Remove() const {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((path + L"\\" + found.cFileName).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
  }
  ui::OwnedPidl Pidl() const { return PidlOf(path); }
};

TEST_CASE("a folder of many files lists every item in order, its icons come in, and leaving it early is clean") {
  ManyFiles many(3000);
  ui::OwnedPidl folder = many.Pidl();
  ui::OwnedPidl desktop_pidl;
  {
    PIDLIST_ABSOLUTE pidl = nullptr;
    REQUIRE(SUCCEEDED(SHGetFolderLocation(nullptr, CSIDL_DESKTOP, nullptr, 0, &pidl)));
    desktop_pidl.reset(pidl);
  }
  {
    test::Desktop desktop;
    TForm1& form = *desktop;
    ui::ShellView& view = ViewOf(form);
    OpenFileManager(form);
    CHECK((GetWindowLongPtrW(view.ListHandle(), GWL_STYLE) & LVS_OWNERDATA) != 0);

    // Away and back again while the icons are still being found.
    view.BrowseTo(folder.get());
    view.BrowseTo(desktop_pidl.get());
    view.BrowseTo(folder.get());
    AwaitRead(view);
    CHECK(view.FolderName() == many.path);
    CHECK(ListView_GetItemCount(view.ListHandle()) == 3000);
    CHECK(view.ItemNames() == many.names);

    // The last items' own icons too, though they are far off screen.
    for (int index : {0, 1, 2998, 2999}) {
      CAPTURE(index);
      SHFILEINFOW info{};
      REQUIRE(SHGetFileInfoW((many.path + L"\\" + many.names[index]).c_str(), 0, &info, sizeof info,
                             SHGFI_SYSICONINDEX | SHGFI_LARGEICON));
      CHECK(test::PumpUntil([&] { return ImageOf(view, index) == info.iIcon; }, 10000));
    }

    // Typing the start of a name goes to the first item that has it.
    // No key has reached the list yet, so the first one typed starts a new search.
    test::Click(ItemPoint(view, 0));
    test::TypeText(L"item-00150");
    CHECK(test::PumpUntil([&] {
      return ListView_GetNextItem(view.ListHandle(), -1, LVNI_FOCUSED) == 150;
    }));

    // Gone while its workers still have most of a folder to do: its icons, and reading it again.
    view.BrowseTo(desktop_pidl.get());
    AwaitRead(view);
    view.BrowseTo(folder.get());
    AwaitRead(view);
    view.BrowseTo(folder.get());
    CHECK(view.Reading());
  }
  CHECK_FALSE(ui::Application::Get().Working());
  CHECK_FALSE(ui::Application::Get().Terminated());
}

// Open under Wine: the read and the filling of the list (about 40 ms) keep
// within the bound, but Wine's list view then takes about 0.8 s for its first
// paint of 10,000 icons (its later paints about 10 ms), before it asks for any
// item's text. The check runs and reports, without failing the suite.
TEST_CASE("a Desktop of 10,000 items is read on a worker: the desktop answers every message within 100 ms, and the items come whole"
          * doctest::may_fail()) {
  const std::wstring folder = test::LargeTestFolder(L"items-10000");
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::ShellView& view = ViewOf(form);
  view.SetRoot(folder);
  test::DialogWatcher watcher(form.Handle());
  form.ShowFileManager();
  view.Refresh();  // the root is read now, not once the message its showing posted comes

  // The request has returned with the folder still to come: it is read elsewhere, and the view says so.
  REQUIRE(view.Reading());
  CHECK(view.FolderName().empty());
  CHECK(view.ItemNames().empty());
  CHECK(ShowsWorkingPointer(view));

  // Every message posted meanwhile is handled within 100 ms, the items' arrival included.
  const double slowest_ms = test::LongestAnswerWhile([&] { return view.Reading(); });
  MESSAGE("the slowest answer during the read took " << slowest_ms << " ms");
  CHECK(slowest_ms < test::Scaled(100.0));
  CHECK(watcher.Seen().empty());

  CHECK(view.FolderName() == folder);
  REQUIRE(ListView_GetItemCount(view.ListHandle()) == 10000);
  std::vector<std::wstring> names = view.ItemNames();
  CHECK(names.front() == L"item-0.tarvello-none");
  CHECK(names.back() == L"item-9999.txt");
  CHECK_FALSE(ShowsWorkingPointer(view));
}

TEST_CASE("navigation while a folder is read calls that read off: only the latest folder's items are shown") {
  DesktopFixture fixture;
  const std::wstring large = test::LargeTestFolder(L"items-10000");
  const std::wstring small = fixture.Path(kFolderB);
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::ShellView& view = ViewOf(form);
  OpenFileManager(form);
  struct Row {
    const char* what;
    std::wstring first, latest;
    int latest_count;
  };
  const Row rows[] = {
      {"a small folder asked while a large one is read", large, small, 1},
      {"a large folder asked while a small one is read (or read and not yet shown)", fixture.desktop, large, 10000},
  };
  for (const Row& row : rows) {
    CAPTURE(row.what);
    test::DialogWatcher watcher(form.Handle());
    const std::wstring shown_before = view.FolderName();
    view.BrowseTo(PidlOf(row.first).get());
    view.BrowseTo(PidlOf(row.latest).get());
    // Until the latest is shown, the view shows what it showed before, never the first.
    bool other_shown = false;
    REQUIRE(test::PumpUntil([&] {
      std::wstring shown = view.FolderName();
      if (shown != shown_before && shown != row.latest) other_shown = true;
      return !view.Reading();
    }));
    CHECK_FALSE(other_shown);
    CHECK(view.FolderName() == row.latest);
    CHECK(ListView_GetItemCount(view.ListHandle()) == row.latest_count);
    CHECK(watcher.Seen().empty());
  }
}

}  // TEST_SUITE
