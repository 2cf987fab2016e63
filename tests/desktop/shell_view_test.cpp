#include <doctest/doctest.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "screen_pixels.h"
#include "test_support.h"
#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/platform/messages.h"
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

// A folder whose reading the test holds: the view reads it through the shell's
// own folder, whose EnumObjects waits until the test lets it go, as a folder
// stuck in the shell (an unreachable network folder, say) would. Global: a
// read left stuck may outlive the test that began it.
struct Hold {
  std::wstring path;
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> inside{0};  // reads waiting in EnumObjects
  std::atomic<int> done{0};    // reads that have let go of the folder
  void Begin(const std::wstring& held) {
    REQUIRE(inside == 0);
    path = held;
    done = 0;
    ResetEvent(release);
  }
  void Release() { SetEvent(release); }
};
Hold holds[2];

class HeldFolder final : public IShellFolder {
 public:
  HeldFolder(ui::ComPtr<IShellFolder> real, Hold& hold) : real_(std::move(real)), hold_(hold) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(id, IID_IUnknown) && !IsEqualIID(id, IID_IShellFolder)) return E_NOINTERFACE;
    *object = static_cast<IShellFolder*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) {
      Hold& hold = hold_;
      delete this;
      ++hold.done;
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** list) override {
    ++hold_.inside;
    WaitForSingleObject(hold_.release, INFINITE);
    --hold_.inside;
    return real_->EnumObjects(owner, flags, list);
  }
  HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND owner, IBindCtx* context, LPWSTR name, ULONG* eaten,
                                             PIDLIST_RELATIVE* pidl, ULONG* attributes) override {
    return real_->ParseDisplayName(owner, context, name, eaten, pidl, attributes);
  }
  HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx* context, REFIID id, void** out) override {
    return real_->BindToObject(pidl, context, id, out);
  }
  HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE pidl, IBindCtx* context, REFIID id, void** out) override {
    return real_->BindToStorage(pidl, context, id, out);
  }
  HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM how, PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second) override {
    return real_->CompareIDs(how, first, second);
  }
  HRESULT STDMETHODCALLTYPE CreateViewObject(HWND owner, REFIID id, void** out) override {
    return real_->CreateViewObject(owner, id, out);
  }
  HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY items, SFGAOF* attributes) override {
    return real_->GetAttributesOf(count, items, attributes);
  }
  HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND owner, UINT count, PCUITEMID_CHILD_ARRAY items, REFIID id,
                                          UINT* reserved, void** out) override {
    return real_->GetUIObjectOf(owner, count, items, id, reserved, out);
  }
  HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD item, SHGDNF flags, STRRET* name) override {
    return real_->GetDisplayNameOf(item, flags, name);
  }
  HRESULT STDMETHODCALLTYPE SetNameOf(HWND owner, PCUITEMID_CHILD item, LPCWSTR name, SHGDNF flags,
                                      PITEMID_CHILD* out) override {
    return real_->SetNameOf(owner, item, name, flags, out);
  }

 private:
  ui::ComPtr<IShellFolder> real_;
  Hold& hold_;
  std::atomic<ULONG> references_{1};
};

// The view's binder (on its reader's thread): the shell's own folder, held when the test holds its path.
ui::ComPtr<IShellFolder> BindHeld(PCIDLIST_ABSOLUTE pidl) {
  ui::ComPtr<IShellFolder> folder;
  if (FAILED(SHGetDesktopFolder(&folder))) return nullptr;
  if (!ILIsEmpty(pidl)) {
    ui::ComPtr<IShellFolder> desktop = std::move(folder);
    if (FAILED(desktop->BindToObject(pidl, nullptr, IID_PPV_ARGS(&folder)))) return nullptr;
  }
  wchar_t* name = nullptr;
  if (FAILED(SHGetNameFromIDList(pidl, SIGDN_DESKTOPABSOLUTEPARSING, &name))) return folder;
  std::wstring path(name);
  CoTaskMemFree(name);
  for (Hold& hold : holds) {
    if (!hold.path.empty() && lstrcmpiW(hold.path.c_str(), path.c_str()) == 0) {
      auto* made = new HeldFolder(std::move(folder), hold);
      ui::ComPtr<IShellFolder> held(made);
      made->Release();  // the pointer's reference is the one left
      return held;
    }
  }
  return folder;
}

// A small folder of subfolders and then files, in the shell's order: folders first.
struct SmallFolder {
  std::wstring path;
  std::vector<std::wstring> names;
  explicit SmallFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path = std::wstring(temp) + name;
    Remove();
    REQUIRE(CreateDirectoryW(path.c_str(), nullptr));
    for (int i = 0; i < 10; ++i) {
      names.push_back(L"d0" + std::to_wstring(i));
      REQUIRE(CreateDirectoryW((path + L"\\" + names.back()).c_str(), nullptr));
    }
    for (int i = 0; i < 10; ++i) {
      names.push_back(L"f0" + std::to_wstring(i) + L".tarvello-none");
      WriteSmallFile(path + L"\\" + names.back());
    }
  }
  ~SmallFolder() { Remove(); }
  // Whatever it holds now, one level deep.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
      if (data.cFileName[0] != L'.') found.emplace_back(data.cFileName);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    std::sort(found.begin(), found.end());
    return found;
  }
  void Remove() const {
    for (const std::wstring& name : Names()) {
      std::wstring item = path + L"\\" + name;
      if (!DeleteFileW(item.c_str())) RemoveDirectoryW(item.c_str());
    }
    RemoveDirectoryW(path.c_str());
  }
};

// The file manager on the Desktop, then asked for a folder whose reading the
// test holds: until Release, the read is under way, the Desktop's items shown.
struct HeldRead {
  DesktopFixture fixture;
  SmallFolder held{L"tarvello-sv-held"};
  const std::vector<std::wstring> held_names = held.Names();
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::ShellView& view = ViewOf(form);
  explicit HeldRead() {
    view.SetFolderBinder(&BindHeld);
    OpenFileManager(form);
    holds[0].Begin(held.path);
    view.BrowseTo(PidlOf(held.path).get());
    REQUIRE(test::PumpUntil([] { return holds[0].inside == 1; }));
    REQUIRE(view.Reading());
    REQUIRE(view.FolderName() == fixture.desktop);
  }
  ~HeldRead() {
    holds[0].Release();
    holds[0].path.clear();
  }
  // Lets the read go and has its items shown.
  void Release() {
    holds[0].Release();
    REQUIRE(test::PumpUntil([&] { return !view.Reading(); }));
    REQUIRE(view.FolderName() == held.path);
  }
  // Lets the read go, and returns once its result waits in the queue, not yet taken.
  void ReleaseAndQueue() {
    // Nothing else of the view's on its way: the one wake-up to come is the read's.
    REQUIRE(test::PumpUntil([&] { return view.IconsToFind() == 0; }));
    test::Settle();
    holds[0].Release();
    MSG message;
    for (int tries = 0; tries < test::kPatienceMs; ++tries) {
      if (holds[0].done == 1 &&
          PeekMessageW(&message, nullptr, ui::messages::kWakeUp, ui::messages::kWakeUp, PM_NOREMOVE)) {
        return;
      }
      Sleep(1);
    }
    FAIL("the read's result never came");
  }
};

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

TEST_CASE("a rename begun while another folder is read renames the item it began on, never the one at its place in the new list") {
  HeldRead read;
  ui::ShellView& view = read.view;
  const std::wstring renamed = std::wstring(kPrefix) + L"renamed.txt";
  int index = IndexOf(view, kFileA);
  REQUIRE(index >= 0);
  REQUIRE(index < 10);  // the held folder's item at its place is a folder
  test::Click(ItemPoint(view, index));
  test::PressKey(VK_F2);
  REQUIRE(test::PumpUntil([&] { return ListView_GetEditControl(view.ListHandle()) != nullptr; }));
  test::TypeText(renamed);
  REQUIRE(view.Reading());

  test::DialogWatcher watcher(read.form.Handle());
  read.Release();
  test::PressKey(VK_RETURN);
  test::Settle();
  CHECK(ListView_GetEditControl(view.ListHandle()) == nullptr);
  CHECK(read.held.Names() == read.held_names);  // nothing of the new list renamed
  CHECK(Exists(read.fixture.Path(renamed)));      // the edit kept its item
  CHECK_FALSE(Exists(read.fixture.Path(kFileA)));
  CHECK(view.FolderName() == read.held.path);
  CHECK(watcher.Seen().empty());
}

TEST_CASE("a double-click whose item has gone by the time it is handled opens nothing") {
  HeldRead read;
  ui::ShellView& view = read.view;
  int index = IndexOf(view, kFileC);
  REQUIRE(index >= 0);
  REQUIRE(index < 10);  // the held folder's item at its place is a folder
  POINT point = ItemPoint(view, index);
  ScreenToClient(view.ListHandle(), &point);
  test::DialogWatcher watcher(read.form.Handle());
  // The read's items wait to be taken when the double-click comes: its open,
  // posted, is handled only after they have replaced the list.
  read.ReleaseAndQueue();
  SendMessageW(view.ListHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(point.x, point.y));
  REQUIRE(test::PumpUntil([&] { return !view.Reading(); }));
  test::Settle();
  CHECK(view.FolderName() == read.held.path);  // no folder of the new list opened
  CHECK_FALSE(view.Reading());
  CHECK(watcher.Seen().empty());  // nor a file
}

// Inside the menu's own loop, on a timer: lets the held read go, and once its
// items are shown chooses the menu's item with the keys, sent as they are
// typed (the menu's loop takes them, not the test's).
struct MenuDuringRead {
  HeldRead* read = nullptr;
  int downs = 0;
  bool chosen = false;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
} menu_during_read;

void CALLBACK MenuDuringRead::Tick(HWND, UINT, UINT_PTR, DWORD) {
  MenuDuringRead& self = menu_during_read;
  if (!self.read || self.chosen) return;
  if (self.read->view.Reading()) return holds[0].Release();
  self.chosen = true;
  std::vector<INPUT> keys;
  for (int i = 0; i <= self.downs; ++i) {
    WORD key = i < self.downs ? VK_DOWN : VK_RETURN;
    for (DWORD up : {0ul, static_cast<unsigned long>(KEYEVENTF_KEYUP)}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = key;
      input.ki.dwFlags = up;
      keys.push_back(input);
    }
  }
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

TEST_CASE("the rename command of an item's menu, chosen once another folder's items have replaced the list, renames nothing") {
  HeldRead read;
  ui::ShellView& view = read.view;
  const std::vector<std::wstring> expected = ShellMenuTexts(read.fixture.Path(kFileA));
  auto rename = std::find_if(expected.begin(), expected.end(), [](const std::wstring& text) {
    std::wstring plain;
    for (wchar_t c : text) if (c != L'&') plain += c;
    return plain == L"Rename";
  });
  REQUIRE(rename != expected.end());
  // The arrow keys go from item to item, over the separators.
  int downs = 1 + static_cast<int>(std::count_if(expected.begin(), rename, [](const std::wstring& text) { return !text.empty(); }));
  int index = IndexOf(view, kFileA);
  REQUIRE(index >= 0);
  REQUIRE(index < 10);

  // While the menu is up, the read is let go and its items shown; then Rename is chosen.
  menu_during_read = MenuDuringRead{&read, downs};
  MenuSpy spy(view.Handle());
  UINT_PTR timer = SetTimer(nullptr, 0, 10, &MenuDuringRead::Tick);
  RightClick(ItemPoint(view, index));
  REQUIRE(test::PumpUntil([&] { return menu_during_read.chosen && spy.seen; }));
  KillTimer(nullptr, timer);
  test::Settle();
  CHECK(spy.texts == expected);
  CHECK(view.FolderName() == read.held.path);
  CHECK(ListView_GetEditControl(view.ListHandle()) == nullptr);  // no edit on the new list's item at its place
  CHECK(Exists(read.fixture.Path(kFileA)));
  CHECK(read.held.Names() == read.held_names);
}

TEST_CASE("a read stuck in the shell holds up no later navigation, is never shown, and the desktop still closes at once") {
  DesktopFixture fixture;
  SmallFolder stuck(L"tarvello-sv-stuck");
  const std::wstring later = fixture.Path(kFolderB);
  holds[1].Begin(stuck.path);
  {
    test::Desktop desktop;
    TForm1& form = *desktop;
    ui::ShellView& view = ViewOf(form);
    view.SetFolderBinder(&BindHeld);
    OpenFileManager(form);
    test::DialogWatcher watcher(form.Handle());
    view.BrowseTo(PidlOf(stuck.path).get());
    REQUIRE(test::PumpUntil([] { return holds[1].inside == 1; }));
    view.BrowseTo(PidlOf(later).get());
    CHECK(test::PumpUntil([&] { return view.FolderName() == later; }));
    CHECK(view.ItemNames() == std::vector<std::wstring>{kInner});
    CHECK_FALSE(view.Reading());
    CHECK(holds[1].inside == 1);  // still stuck

    // Stuck again; let go while the view lives: its items never come.
    view.BrowseTo(PidlOf(stuck.path).get());
    REQUIRE(test::PumpUntil([] { return holds[1].inside == 2; }));
    view.BrowseTo(PidlOf(fixture.desktop).get());
    REQUIRE(test::PumpUntil([&] { return view.FolderName() == fixture.desktop && !view.Reading(); }));
    holds[1].Release();
    REQUIRE(test::PumpUntil([] { return holds[1].done == 2; }));
    test::Settle();
    CHECK(view.FolderName() == fixture.desktop);
    CHECK(watcher.Seen().empty());

    // Stuck once more as the desktop closes: closing does not wait for it.
    holds[1].Begin(stuck.path);
    view.BrowseTo(PidlOf(stuck.path).get());
    REQUIRE(test::PumpUntil([] { return holds[1].inside == 1; }));
  }
  CHECK_FALSE(ui::Application::Get().Working());
  CHECK(holds[1].inside == 1);
  holds[1].Release();
  CHECK(test::PumpUntil([] { return holds[1].done == 1; }));
  holds[1].path.clear();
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

// Held to the desktop's own idle answer, measured first, so that a loaded
// machine moves both alike. Under Wine the list view still goes over every
// item's place for its scroll bars and for each paint, about 70 to 200 ms in
// all on this loaded 2-core machine, so the suite holds the answer to a
// second over the idle one (where the list view's own arranging as it drew
// took 3 to 15 s); bench/shell-folder measures it against the 100 ms target.
TEST_CASE("a Desktop of 20,000 items is read on a worker: the desktop answers every message while it is read, shown and first painted, and the items come whole") {
  const std::wstring folder = test::LargeTestFolder(L"items-20000");
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::ShellView& view = ViewOf(form);
  view.SetRoot(folder);
  test::DialogWatcher watcher(form.Handle());
  form.ShowFileManager();
  test::Settle();
  int probes = 0;
  const double idle_ms = test::LongestAnswerWhile([&] { return ++probes <= 20; });
  view.Refresh();  // the root is read now, not once the message its showing posted comes

  // The request has returned with the folder still to come: it is read elsewhere, and the view says so.
  REQUIRE(view.Reading());
  CHECK(view.FolderName().empty());
  CHECK(view.ItemNames().empty());
  CHECK(ShowsWorkingPointer(view));

  HWND list = view.ListHandle();
  // Until the items are read, shown and drawn: their redrawing comes in a message of its own.
  const double slowest_ms = test::LongestAnswerWhile([&] {
    MSG redraw;
    return view.Reading() ||
           PeekMessageW(&redraw, view.Handle(), ui::messages::kRedrawItems, ui::messages::kRedrawItems, PM_NOREMOVE) ||
           GetUpdateRect(list, nullptr, FALSE);
  });
  MESSAGE("the slowest answer while 20,000 items were read, shown and first painted took " << slowest_ms
          << " ms; idle, " << idle_ms << " ms");
  CHECK(slowest_ms < idle_ms + test::Scaled(1000.0));
  CHECK(watcher.Seen().empty());

  CHECK(view.FolderName() == folder);
  REQUIRE(ListView_GetItemCount(list) == 20000);
  std::vector<std::wstring> names = view.ItemNames();
  CHECK(names.front() == L"item-0.tarvello-none");
  CHECK(names.back() == L"item-9999.txt");
  CHECK_FALSE(ShowsWorkingPointer(view));
  // Placed as an icon view places them: in rows, not all at one place.
  POINT first{}, second{}, last{};
  REQUIRE(ListView_GetItemPosition(list, 0, &first));
  REQUIRE(ListView_GetItemPosition(list, 1, &second));
  REQUIRE(ListView_GetItemPosition(list, 19999, &last));
  CHECK(second.x > first.x);
  CHECK(second.y == first.y);
  CHECK(last.y > first.y);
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
