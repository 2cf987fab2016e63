// The desktop read from another process, as automation tools, window spies and
// screen readers read windows by message: the real tarvello.exe, its windows
// found by its process id, every window's text and every list row asked for
// with a buffer of exactly the size the message's documentation gives. The
// desktop must answer each and go on whole.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "run_doctest.h"
#include "time_scale.h"

namespace {

// On this run's machine (test::TimeScale()):
const DWORD kPatienceMs = test::Scaled(30000ul);  // for what the program does in its own time: starting, reading a folder
const UINT kAnswerMs = test::Scaled(5000u);       // for one answer to one message
constexpr wchar_t kFill = 0xCDCD;     // what a buffer holds before an answer, past its end too
constexpr size_t kCanary = 64;        // characters watched past each buffer's end

std::string Narrow(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
  return narrow;
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeout_ms = kPatienceMs) {
  for (DWORD start = GetTickCount(); !condition(); Sleep(20)) {
    if (GetTickCount() - start > timeout_ms) return condition();
  }
  return true;
}

// A message sent as a tool sends it: an answer within the time, or false.
bool Ask(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& answer) {
  DWORD_PTR result = 0;
  bool answered = SendMessageTimeoutW(hwnd, message, wparam, lparam, SMTO_ABORTIFHUNG, kAnswerMs, &result) != 0;
  answer = static_cast<LRESULT>(result);
  return answered;
}

std::wstring ClassName(HWND hwnd) {
  wchar_t name[256] = L"";
  GetClassNameW(hwnd, name, 256);
  return name;
}

bool Untouched(const wchar_t* from, size_t count) {
  return std::all_of(from, from + count, [](wchar_t c) { return c == kFill; });
}

// The window's text by WM_GETTEXTLENGTH, then WM_GETTEXT with exactly that
// size and its terminator; and cut short by a two-character buffer. False
// when the window has gone meanwhile (the program's own do so in their time).
bool ReadText(HWND hwnd) {
  LRESULT length = 0;
  if (!Ask(hwnd, WM_GETTEXTLENGTH, 0, 0, length)) {
    REQUIRE_MESSAGE(!IsWindow(hwnd), "no answer");
    return false;
  }
  REQUIRE(length >= 0);
  const size_t size = static_cast<size_t>(length) + 1;
  std::vector<wchar_t> buffer(size + kCanary, kFill);
  LRESULT copied = 0;
  REQUIRE(Ask(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer.data()), copied));
  CHECK(copied == length);
  CHECK(buffer[static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length))] == L'\0');
  CHECK(Untouched(buffer.data() + size, kCanary));

  std::vector<wchar_t> short_buffer(2 + kCanary, kFill);
  LRESULT cut = 0;
  REQUIRE(Ask(hwnd, WM_GETTEXT, 2, reinterpret_cast<LPARAM>(short_buffer.data()), cut));
  CHECK(cut == std::min<LRESULT>(length, 1));
  CHECK(short_buffer[static_cast<size_t>(std::clamp<LRESULT>(cut, 0, 1))] == L'\0');
  CHECK(Untouched(short_buffer.data() + 2, kCanary));
  return true;
}

// Every row of a list box: LB_GETTEXTLEN, then LB_GETTEXT into the buffer its
// style documents: the text and its terminator with strings, else one item
// data value. Returns the number of rows.
LRESULT ReadListRows(HWND list) {
  LRESULT count = 0;
  REQUIRE(Ask(list, LB_GETCOUNT, 0, 0, count));
  LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
  bool strings = !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
  for (LRESULT row = 0; row < count; ++row) {
    CAPTURE(row);
    LRESULT length = 0;
    REQUIRE(Ask(list, LB_GETTEXTLEN, row, 0, length));
    REQUIRE(length != LB_ERR);
    size_t bytes = strings ? (static_cast<size_t>(length) + 1) * sizeof(wchar_t) : sizeof(ULONG_PTR);
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + kCanary, kFill);
    LRESULT copied = 0;
    REQUIRE(Ask(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(buffer.data()), copied));
    CHECK(copied != LB_ERR);
    CHECK(Untouched(buffer.data() + bytes / sizeof(wchar_t), kCanary));
  }
  return count;
}

// Memory in the other process, as a tool takes it for messages the system
// does not carry across (the list view's own).
class RemoteMemory {
 public:
  RemoteMemory(HANDLE process, size_t size) : process_(process), size_(size) {
    at_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    REQUIRE(at_ != nullptr);
  }
  ~RemoteMemory() { VirtualFreeEx(process_, at_, 0, MEM_RELEASE); }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;
  char* At() const { return static_cast<char*>(at_); }
  void Write(size_t offset, const void* data, size_t size) const {
    REQUIRE(WriteProcessMemory(process_, At() + offset, data, size, nullptr));
  }
  void Read(size_t offset, void* data, size_t size) const {
    REQUIRE(ReadProcessMemory(process_, At() + offset, data, size, nullptr));
  }

 private:
  HANDLE process_;
  size_t size_;
  void* at_;
};

// A list view item's text into a buffer of `room` characters in the other
// process, with the characters past it watched.
std::wstring ReadListViewItem(HANDLE process, HWND list, int index, int room) {
  const size_t text_at = sizeof(LVITEMW), characters = static_cast<size_t>(room) + kCanary;
  RemoteMemory memory(process, text_at + characters * sizeof(wchar_t));
  std::vector<wchar_t> text(characters, kFill);
  memory.Write(text_at, text.data(), characters * sizeof(wchar_t));
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = reinterpret_cast<wchar_t*>(memory.At() + text_at);
  item.cchTextMax = room;
  memory.Write(0, &item, sizeof item);
  LRESULT copied = 0;
  REQUIRE(Ask(list, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(memory.At()), copied));
  memory.Read(text_at, text.data(), characters * sizeof(wchar_t));
  CHECK(Untouched(text.data() + room, kCanary));
  CHECK(copied < room);
  return std::wstring(text.data(), static_cast<size_t>(std::clamp<LRESULT>(copied, 0, room - 1)));
}

struct Windows {
  std::vector<HWND> top;       // EnumWindows
  std::vector<HWND> children;  // EnumChildWindows of each
  std::vector<HWND> message_only;
  std::vector<HWND> All() const {
    std::vector<HWND> all = top;
    all.insert(all.end(), children.begin(), children.end());
    all.insert(all.end(), message_only.begin(), message_only.end());
    return all;
  }
};

bool OfProcess(HWND hwnd, DWORD process_id) {
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  return owner == process_id;
}

struct Search {
  DWORD process_id;
  std::vector<HWND>* into;
};

BOOL CALLBACK AddOfProcess(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (OfProcess(hwnd, search->process_id)) search->into->push_back(hwnd);
  return TRUE;
}

BOOL CALLBACK AddChild(HWND hwnd, LPARAM data) {
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
  return TRUE;
}

// The process's windows as a tool finds them.
Windows FindWindowsOf(DWORD process_id) {
  Windows found;
  Search top{process_id, &found.top};
  EnumWindows(&AddOfProcess, reinterpret_cast<LPARAM>(&top));
  for (HWND parent : found.top) EnumChildWindows(parent, &AddChild, reinterpret_cast<LPARAM>(&found.children));
  for (HWND hwnd = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); hwnd;
       hwnd = FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr)) {
    if (OfProcess(hwnd, process_id)) found.message_only.push_back(hwnd);
  }
  return found;
}

HWND FindChild(const Windows& windows, const wchar_t* window_class, const std::function<bool(HWND)>& also = {}) {
  for (HWND hwnd : windows.children) {
    if (ClassName(hwnd) == window_class && (!also || also(hwnd))) return hwnd;
  }
  return nullptr;
}

// The visible inner window of that name, once its contents are there.
HWND ShownPanel(DWORD process_id, const wchar_t* name) {
  wchar_t text[64] = L"";
  return FindChild(FindWindowsOf(process_id), L"TarvelloPanel", [&](HWND hwnd) {
    return IsWindowVisible(hwnd) && GetWindowTextW(hwnd, text, 64) && std::wcscmp(text, name) == 0 &&
           GetWindow(hwnd, GW_CHILD);
  });
}

// Keys as a person presses them, to the foreground window: the desktop's.
void PressKeys(const std::vector<WORD>& keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = key;
      input.ki.dwFlags = flags;
      inputs.push_back(input);
    }
  }
  REQUIRE(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size());
}

// A fresh folder of files, removed again afterwards.
class FolderOfFiles {
 public:
  FolderOfFiles(std::wstring path, const std::vector<std::wstring>& names)
      : path_(std::move(path)), made_(CreateDirectoryW(path_.c_str(), nullptr) != FALSE) {
    for (const std::wstring& name : names) Add(name);
  }
  ~FolderOfFiles() {
    for (const std::wstring& name : added_) DeleteFileW((path_ + L"\\" + name).c_str());
    if (made_) RemoveDirectoryW(path_.c_str());
  }
  FolderOfFiles(const FolderOfFiles&) = delete;
  FolderOfFiles& operator=(const FolderOfFiles&) = delete;
  void Add(const std::wstring& name) {
    std::wstring path = path_ + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE_MESSAGE(file != INVALID_HANDLE_VALUE, "cannot make " << Narrow(path));
    CloseHandle(file);
    added_.push_back(name);
  }
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
  bool made_;  // a folder that was there before stays
  std::vector<std::wstring> added_;
};

std::wstring DesktopFolder() {
  wchar_t path[MAX_PATH] = L"";
  REQUIRE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path)));
  return path;
}

std::wstring TempFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name;
}

}  // namespace

TEST_CASE("another process reads every window's text and every list row, names of up to 255 characters in the explorer, and the desktop goes on whole") {
  // The explorer's folder: names of every length up to the longest a file may have.
  std::vector<std::wstring> names = {L"a.txt", L"Відкрит.txt", std::wstring(120, L'д') + L".txt", L"run.exe"};
  for (size_t length : {64, 128, 200, 250, 251, 252, 253, 254, 255}) {
    names.push_back(std::wstring(length - 4, static_cast<wchar_t>(L'b' + length % 20)) + L".txt");
  }
  FolderOfFiles folder(TempFolder(L"tarvello-outside-reader"), names);
  // The file manager's: the Desktop, with a long name of its own.
  const std::wstring desktop_name = L"Tarvello outside " + std::wstring(180, L'n') + L".txt";
  FolderOfFiles desktop_folder(DesktopFolder(), {});
  desktop_folder.Add(desktop_name);

  wchar_t self[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring program = self;
  program = program.substr(0, program.find_last_of(L"\\/")) + L"\\..\\..\\tarvello.exe";
  std::wstring command = L"\"" + program + L"\"";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION child{};
  REQUIRE(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.Path().c_str(),
                         &startup, &child));
  CloseHandle(child.hThread);
  struct Ending {
    HANDLE process;
    ~Ending() {
      if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) TerminateProcess(process, 2);
      CloseHandle(process);
    }
  } ending{child.hProcess};
  const DWORD id = child.dwProcessId;

  HWND desktop = nullptr;
  REQUIRE_MESSAGE(WaitFor([&] {
                    for (HWND hwnd : FindWindowsOf(id).top) {
                      if (ClassName(hwnd) == L"TarvelloForm" && IsWindowVisible(hwnd)) desktop = hwnd;
                    }
                    return desktop && GetForegroundWindow() == desktop;
                  }),
                  "the desktop never came to the front");

  // Opened from the menu bar as a person would: the explorer, the file manager, the console.
  struct Opening {
    const wchar_t* window;
    int downs;  // to its item in "Меню"
  };
  for (Opening opening : {Opening{L"Проводник", 1}, Opening{L"Менеджер файлів", 3}, Opening{L"Консоль", 2}}) {
    CAPTURE(Narrow(opening.window));
    std::vector<WORD> keys{VK_F10};
    keys.insert(keys.end(), static_cast<size_t>(opening.downs), VK_DOWN);
    keys.push_back(VK_RETURN);
    PressKeys(keys);
    REQUIRE(WaitFor([&] { return ShownPanel(id, opening.window) != nullptr; }));
  }
  // The explorer's rows and the file manager's items are read by workers: wait until they are there.
  const Windows opened = FindWindowsOf(id);
  std::vector<HWND> shown;
  std::copy_if(opened.children.begin(), opened.children.end(), std::back_inserter(shown), IsWindowVisible);
  HWND explorer_list = FindChild(opened, L"ListBox");
  REQUIRE(explorer_list != nullptr);
  LRESULT rows = 0;
  REQUIRE(WaitFor([&] { return Ask(explorer_list, LB_GETCOUNT, 0, 0, rows) && rows == LRESULT(names.size()); }));
  HWND shell_list = FindChild(opened, WC_LISTVIEWW);
  REQUIRE(shell_list != nullptr);
  LRESULT items = 0;
  auto has_desktop_name = [&] {
    if (!Ask(shell_list, LVM_GETITEMCOUNT, 0, 0, items)) return false;
    for (int index = 0; index < items; ++index) {
      if (ReadListViewItem(child.hProcess, shell_list, index, 256) == desktop_name) return true;
    }
    return false;
  };
  REQUIRE(WaitFor(has_desktop_name));

  // Everything of the desktop's thread, as a tool reads it. (The workers'
  // threads take no messages while they work, so a tool waits on their windows
  // whatever they answer.)
  const DWORD ui_thread = GetWindowThreadProcessId(desktop, nullptr);
  int read = 0, lists = 0;
  for (HWND hwnd : opened.All()) {
    if (GetWindowThreadProcessId(hwnd, nullptr) != ui_thread) continue;
    std::string window_class = Narrow(ClassName(hwnd));
    CAPTURE(window_class);
    if (!ReadText(hwnd)) continue;
    ++read;
    if (_wcsicmp(ClassName(hwnd).c_str(), L"ListBox") == 0) {
      ++lists;
      CHECK(ReadListRows(hwnd) == LRESULT(names.size()));
    }
  }
  CHECK(read >= 20);
  CHECK(lists == 1);
  // The file manager's items cut short to a few characters.
  for (int index = 0; index < items; ++index) {
    CAPTURE(index);
    CHECK(ReadListViewItem(child.hProcess, shell_list, index, 8).size() <= 7);
  }

  // The desktop goes on whole: it answers, every window it showed is there,
  // the explorer still has every row, and it ends from its menu as it should.
  LRESULT answer = 0;
  CHECK(Ask(desktop, WM_NULL, 0, 0, answer));
  CHECK(shown.size() >= 10);
  for (HWND hwnd : shown) CHECK(IsWindowVisible(hwnd));
  CHECK((Ask(explorer_list, LB_GETCOUNT, 0, 0, rows) && rows == LRESULT(names.size())));
  REQUIRE(GetForegroundWindow() == desktop);
  PressKeys({VK_F10, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});  // "Вийти з системи"
  REQUIRE(WaitForSingleObject(child.hProcess, kPatienceMs) == WAIT_OBJECT_0);
  DWORD exit_code = 1;
  GetExitCodeProcess(child.hProcess, &exit_code);
  CHECK(exit_code == 0);
}

int main(int argc, char** argv) { return test::RunDoctest(argc, argv); }
