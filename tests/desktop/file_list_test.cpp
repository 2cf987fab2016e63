#include <doctest/doctest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <oleacc.h>

#include "test_support.h"
#include "ui/platform/messages.h"
#include "ui/platform/win.h"

namespace fs = std::filesystem;

namespace {

// A directory of files with every attribute and name the list must handle;
// the process works in it while the desktop window is created.
struct FixtureDirectory : test::TempDirectory {
  fs::path path{Path()};
  fs::path previous = fs::current_path();

  FixtureDirectory() : TempDirectory(L"tarvello-file-list") {
    fs::create_directories(path / L"subfolder");
    for (const wchar_t* name : {L"b-normal.txt", L"A-readonly.txt", L"hidden.txt", L"system.dat", L"hidden-readonly.txt",
                                L"Run.EXE", L"setup.Com", L"go.bat", L"old.pIf", L"notes", L"Відкрит.txt",
                                L"日本語.txt", L"Ωmega.txt"}) {
      Add(name, "open\n");
    }
    SetFileAttributesW((path / L"A-readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((path / L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW((path / L"system.dat").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    SetFileAttributesW((path / L"hidden-readonly.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    Enter();
  }
};

// The process works in a folder while alive.
struct WorkingIn {
  fs::path previous = fs::current_path();
  explicit WorkingIn(const fs::path& folder) { fs::current_path(folder); }
  ~WorkingIn() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
  }
};

// The order names had when the list compared them one pair at a time: the user's language, ignoring case.
bool ComesAfter(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                        static_cast<int>(b.size())) == CSTR_GREATER_THAN;
}

// What the list was doing when a message posted to it was handled.
struct Probe {
  const ui::FileListBox* list;
  bool handled = false;
  bool reading = false;
  LRESULT rows = -1;
};

LRESULT CALLBACK NoteProbe(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  if (message != ui::messages::kTestProbe) return DefSubclassProc(hwnd, message, wparam, lparam);
  auto& probe = *reinterpret_cast<Probe*>(data);
  probe.handled = true;
  probe.reading = probe.list->Reading();
  probe.rows = SendMessageW(hwnd, LB_GETCOUNT, 0, 0);
  return 0;
}

std::vector<std::wstring> Names(const ui::FileListBox& list) {
  std::vector<std::wstring> names;
  for (const auto& entry : list.Items()) names.push_back(entry.name);
  return names;
}

}  // namespace

TEST_SUITE("file-list") {

TEST_CASE("the explorer lists the working directory's files when first shown, and never again") {
  FixtureDirectory fixture;
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::FileListBox& list = *form.FileListBox1;
  CHECK_FALSE(list.Loaded());  // not read at start

  // The process may wander off; the list keeps the directory it was created in.
  fs::current_path(fixture.previous);
  test::ChooseMenuItem(form, *form.N2);
  test::AwaitFileList(form);
  REQUIRE(list.Loaded());
  const std::vector<std::wstring> expected = {L"A-readonly.txt", L"b-normal.txt", L"go.bat",      L"notes",
                                              L"old.pIf",        L"Run.EXE",      L"setup.Com",   L"Ωmega.txt",
                                              L"Відкрит.txt",    L"日本語.txt"};
  CHECK(Names(list) == expected);
  list.SetItemIndex(1);
  CHECK(list.FileName() == (fixture.path / expected[1]).wstring());
  list.SetItemIndex(-1);
  CHECK(SendMessageW(list.Handle(), LB_GETCOUNT, 0, 0) == static_cast<LRESULT>(expected.size()));
  CHECK(SendMessageW(list.Handle(), LB_GETITEMHEIGHT, 0, 0) == 16);
  for (const auto& entry : list.Items()) {
    CAPTURE(ui::Narrow(entry.name));
    bool program = entry.name == L"go.bat" || entry.name == L"old.pIf" || entry.name == L"Run.EXE" ||
                   entry.name == L"setup.Com";
    CHECK(entry.program == program);
  }

  // Files made later do not appear; selection and rows survive hiding and showing.
  std::ofstream(fixture.path / L"later.txt") << "close\n";
  test::Click(*form.CheckBox2);
  test::ChooseMenuItem(form, *form.N2);
  list.SetItemIndex(2);
  test::Click(*form.CheckBox2);
  test::ChooseMenuItem(form, *form.N2);
  CHECK(Names(list) == expected);
  CHECK(list.ItemIndex() == 2);
}

TEST_CASE("a directory of 10,000 files is listed whole, in order, by the 32-bit program as by the 64-bit one") {
  // Made last to first, so the order shown is the list's own.
  const fs::path folder = test::LargeTestFolder(L"files-10000");
  constexpr int kFiles = 10000;
  WorkingIn working_in(folder);
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::FileListBox& list = *form.FileListBox1;
  test::ChooseMenuItem(form, *form.N2);
  test::AwaitFileList(form);
  REQUIRE(list.Loaded());
  REQUIRE(list.Items().size() == kFiles);
  CHECK(SendMessageW(list.Handle(), LB_GETCOUNT, 0, 0) == kFiles);
  CHECK(list.Items().front().name == L"file-00000.txt");
  CHECK(list.Items().back().name == L"file-09999.txt");
  CHECK(std::is_sorted(list.Items().begin(), list.Items().end(),
                       [](const auto& a, const auto& b) { return a.name < b.name; }));
}

TEST_CASE("a folder of 100,000 files is read on a worker: the desktop answers all through, and the rows come whole, in order") {
  const fs::path folder = test::LargeTestFolder(L"files-100000");
  constexpr size_t kFiles = 100000;
  WorkingIn working_in(folder);
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::FileListBox& list = *form.FileListBox1;
  test::DialogWatcher watcher(form.Handle());
  test::ChooseMenuItem(form, *form.N2);

  // The explorer is on screen at once, its list empty and saying it is busy.
  CHECK(form.Panel3->Visible());
  REQUIRE(list.Reading());
  // A message posted now comes back to this thread before the rows do: the reading goes on elsewhere.
  Probe probe{&list};
  REQUIRE(SetWindowSubclass(list.Handle(), &NoteProbe, 1, reinterpret_cast<DWORD_PTR>(&probe)));
  REQUIRE(PostMessageW(list.Handle(), ui::messages::kTestProbe, 0, 0));
  CHECK(SendMessageW(list.Handle(), LB_GETCOUNT, 0, 0) == 0);
  SendMessageW(list.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(list.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  CHECK(GetCursor() == LoadCursorW(nullptr, IDC_APPSTARTING));
  const long busy_state = test::AccessibleState(list.Handle());
  REQUIRE(busy_state != -1);
  CHECK((busy_state & STATE_SYSTEM_BUSY) != 0);
  // A double-click or Enter has no row to run yet, and says nothing.
  PostMessageW(form.Panel3->Handle(), WM_COMMAND, MAKEWPARAM(0, LBN_DBLCLK), reinterpret_cast<LPARAM>(list.Handle()));
  list.SetFocus();
  test::PressKey(VK_RETURN);

  // Every message posted meanwhile is handled within 100 ms, the rows' arrival included.
  const double slowest_ms = test::LongestAnswerWhile([&] { return list.Reading(); });
  MESSAGE("the slowest answer during the read took " << slowest_ms << " ms");
  RemoveWindowSubclass(list.Handle(), &NoteProbe, 1);
  REQUIRE(probe.handled);
  CHECK(probe.reading);
  CHECK(probe.rows == 0);
  CHECK(slowest_ms < test::Scaled(100.0));
  CHECK(watcher.Seen().empty());

  // All the rows at once, as the one-pair-at-a-time comparison ordered them.
  REQUIRE(list.Loaded());
  REQUIRE(list.Items().size() == kFiles);
  CHECK(SendMessageW(list.Handle(), LB_GETCOUNT, 0, 0) == static_cast<LRESULT>(kFiles));
  const auto& items = list.Items();
  size_t out_of_order = 0;
  for (size_t i = 1; i < items.size(); ++i) out_of_order += ComesAfter(items[i - 1].name, items[i].name);
  CHECK(out_of_order == 0);
  CHECK((test::AccessibleState(list.Handle()) & STATE_SYSTEM_BUSY) == 0);
  SendMessageW(list.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(list.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  CHECK(GetCursor() != LoadCursorW(nullptr, IDC_APPSTARTING));
}

TEST_CASE("the selected file's full path opens that very file, whatever its name") {
  FixtureDirectory fixture;
  test::Desktop desktop;
  TForm1& form = *desktop;
  ui::FileListBox& list = *form.FileListBox1;
  test::ChooseMenuItem(form, *form.N2);
  test::AwaitFileList(form);
  CHECK(list.FileName().empty());  // nothing selected yet

  for (size_t index = 0; index < list.Items().size(); ++index) {
    const std::wstring& name = list.Items()[index].name;
    CAPTURE(ui::Narrow(name));
    // A real click on the row selects it.
    test::Click(*form.FileListBox1, 60, static_cast<int>(index) * 16 + 8);
    REQUIRE(list.ItemIndex() == static_cast<int>(index));
    std::wstring path = list.FileName();
    CHECK(path == fixture.path.wstring() + L"\\" + name);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
}

TEST_CASE("at a drive root the path has one backslash") {
  fs::path previous = fs::current_path();
  fs::current_path(L"C:\\");
  std::ofstream(L"C:\\tarvello-root-file.txt") << "open\n";
  {
    test::Desktop desktop;
    fs::current_path(previous);
    TForm1& form = *desktop;
    test::ChooseMenuItem(form, *form.N2);
    test::AwaitFileList(form);
    ui::FileListBox& list = *form.FileListBox1;
    auto found = std::find_if(list.Items().begin(), list.Items().end(),
                              [](const auto& entry) { return entry.name == L"tarvello-root-file.txt"; });
    REQUIRE(found != list.Items().end());
    list.SetItemIndex(static_cast<int>(found - list.Items().begin()));
    CHECK(list.FileName() == L"C:\\tarvello-root-file.txt");
  }
  DeleteFileW(L"C:\\tarvello-root-file.txt");
}

TEST_CASE("a directory that cannot be read is reported, and read again at the next showing") {
  test::TempDirectory directory(L"tarvello-file-list-retry");
  fs::path path = directory.Path();
  directory.Enter();
  test::Desktop desktop;
  TForm1& form = *desktop;
  // The directory goes away before the explorer is first shown.
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(path);
  {
    test::DialogWatcher watcher(form.Handle());
    test::ChooseMenuItem(form, *form.N2);
    REQUIRE(test::PumpUntil([&] { return watcher.Seen().size() == 1; }));
    CHECK(watcher.Seen()[0].caption == L"Tarvello Alfa 0.5");
    REQUIRE(watcher.Seen()[0].texts.size() == 1);
    CHECK(watcher.Seen()[0].texts[0].find(path.wstring()) != std::wstring::npos);
  }
  CHECK_FALSE(form.FileListBox1->Loaded());

  fs::create_directories(path);
  std::ofstream(path / L"back.txt") << "open\n";
  form.HideExplorer();
  test::ChooseMenuItem(form, *form.N2);
  test::AwaitFileList(form);
  REQUIRE(form.FileListBox1->Loaded());
  REQUIRE(form.FileListBox1->Items().size() == 1);
  CHECK(form.FileListBox1->Items()[0].name == L"back.txt");
}

}  // TEST_SUITE
