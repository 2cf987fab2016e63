/*
 * Helpers that drive the desktop window from the test's own thread, with real input from SendInput
 * or posted messages. After each action they settle: they post a numbered sentinel to a
 * message-only window and pump until it comes back and no input, posted, sent or paint work is
 * left in the queue. Desktop starts the form through the program's own start-up and waits until
 * its pictures are decoded and its drawing is on screen; its destructor settles once more.
 * DialogWatcher reaches its object through a file-scope pointer from a thread timer, and records
 * then closes the dialogs and menus it finds. Other helpers make and remove temporary folders,
 * read shell icons and accessibility state, and start the built program as a separate process.
 */
#include "test_support.h"

#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/desktop_app.h"
#include "screen_pixels.h"
#include "ui/application/application.h"
#include "ui/logic/file_names.h"
#include "ui/platform/messages.h"
#include "ui/pictures/resource_images.h"

namespace test {
namespace {

// Set by the DialogWatcher constructor and cleared by its destructor, because a thread timer's
// callback has no object of its own. With two watchers alive, only the last one built is checked,
// and destroying either leaves none.
DialogWatcher* active_watcher = nullptr;

// Dialogs (#32770) and menus (#32768) that are on screen.
BOOL CALLBACK CollectDialog(HWND hwnd, LPARAM data) {
  std::wstring name = ClassName(hwnd);
  if (IsWindowVisible(hwnd) && (name == L"#32770" || name == L"#32768")) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
  }
  return TRUE;
}

// Returning FALSE stops EnumChildWindows at the first visible Edit it meets. Hidden edits and
// every other class are passed over.
BOOL CALLBACK FindNameBox(HWND child, LPARAM found) {
  if (ClassName(child) != L"Edit" || !IsWindowVisible(child)) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

// What a settled thread has none of. Timers are left out: they fire forever.
constexpr UINT kQueuedWork = QS_KEY | QS_MOUSE | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_PAINT | QS_HOTKEY;
// Posted messages from this thread to one window are handled in the order they were posted. So
// when sentinels_back reaches a number, every sentinel with a smaller number has come back too.
constexpr UINT kSentinel = ui::messages::kTestSentinel;
unsigned sentinels_posted = 0;
unsigned sentinels_back = 0;

LRESULT CALLBACK SentinelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kSentinel) return DefWindowProcW(hwnd, message, wparam, lparam);
  sentinels_back = static_cast<unsigned>(wparam);
  return 0;
}

// A message-only window of this thread that notes the last sentinel it was sent.
HWND SentinelWindow() {
  static HWND window = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &SentinelProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"TarvelloTestSentinel";
    RegisterClassW(&window_class);
    return CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           window_class.hInstance, nullptr);
  }();
  return window;
}

// Input and posted messages are queued by the time SendInput or PostMessage
// returns; a sentinel posted behind them coming back shows everything posted
// before it was handled, and an empty queue that nothing arrived since.
bool HandleEverythingQueued(int timeout_ms) {
  // Each wait gets a fresh, higher number. A sentinel from an earlier wait that timed out and
  // arrives late carries a smaller number, so it cannot end this wait.
  const unsigned sentinel = ++sentinels_posted;
  if (!PostMessageW(SentinelWindow(), kSentinel, sentinel, 0)) return false;
  // The condition is checked again after every pump, so messages that handlers posted while this
  // wait ran keep it going until they too are handled.
  return PumpUntil([&] { return sentinels_back >= sentinel && HIWORD(GetQueueStatus(kQueuedWork)) == 0; },
                   timeout_ms);
}

// A null window, for example when there is no foreground window, counts as another thread's.
bool OfThisThread(HWND hwnd) { return hwnd && GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId(); }

// Keys go to the thread of the foreground window; sent anywhere else, a test would check nothing.
void RequireKeyboardHere() {
  REQUIRE_MESSAGE(OfThisThread(GetForegroundWindow()), "the keyboard is with another thread: keys would not arrive");
}

void SendAndSettle(std::vector<INPUT>& inputs) {
  const UINT count = static_cast<UINT>(inputs.size());
  // SendInput returns how many events it queued. Any shortfall stops the test rather than checking
  // input that never arrived. An empty list skips SendInput but still settles.
  if (count > 0) REQUIRE(SendInput(count, inputs.data(), sizeof(INPUT)) == count);
  Settle();
}

void SendKeys(std::vector<INPUT>& inputs) {
  RequireKeyboardHere();
  SendAndSettle(inputs);
}

// The events carry flags only and no coordinates, so each one acts at the current cursor position,
// which MoveMouse sets beforehand.
void SendMouse(std::initializer_list<DWORD> flags) {
  std::vector<INPUT> inputs;
  for (DWORD flag : flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    inputs.push_back(input);
  }
  SendAndSettle(inputs);
}

// Any button other than Left and Right maps to the middle button.
DWORD DownFlag(Button button) {
  if (button == Button::Left) return MOUSEEVENTF_LEFTDOWN;
  return button == Button::Right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_MIDDLEDOWN;
}

DWORD UpFlag(Button button) {
  if (button == Button::Left) return MOUSEEVENTF_LEFTUP;
  return button == Button::Right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_MIDDLEUP;
}

// One key's press or release: by virtual key, or by character with KEYEVENTF_UNICODE.
INPUT KeyInput(WORD virtual_key, wchar_t character, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  // With KEYEVENTF_UNICODE the character travels in wScan and the virtual key is 0. Otherwise the
  // callers pass character 0.
  input.ki.wScan = character;
  input.ki.dwFlags = flags;
  return input;
}

}  // namespace

// The program's own start-up, so the tests go through its order of steps.
Desktop::Desktop(Contents contents) : form(app::StartDesktop()) {
  // A null form stops the test here, before anything is shown.
  REQUIRE(form);
  if (contents == Contents::Made) {
    // Only these four panels are built ahead of time; the form's other windows keep their start-up
    // state.
    for (ui::InnerWindow* window : {form->Panel2, form->Panel3, form->Panel5, form->Panel6}) window->MakeContents();
  }
  form->ShowForm();
  // The built-in pictures are decoded on a worker: every test starts with them drawn.
  AwaitPictures();
  Settle();
  // A window manager puts a window on screen in its own time: every test starts with the desktop there.
  AwaitOnScreen(form->Handle());
}

void AwaitOnScreen(HWND hwnd) {
  // What the window, or the innermost window shown there, draws near the
  // bottom right of its client area.
  constexpr int kPatch = 8;
  RECT client{};
  GetClientRect(hwnd, &client);
  // The point is 2*kPatch in from the right and bottom edges. For a client area of 800x600 it is
  // (784,584), and the patch covers x 784–791 and y 584–591.
  POINT at{client.right - 2 * kPatch, client.bottom - 2 * kPatch};
  HWND painter = hwnd;
  // ChildWindowFromPointEx returns the window itself when no visible, non-transparent child is at
  // the point, which ends the loop. Each step maps the point into the child's client coordinates.
  for (HWND inner; (inner = ChildWindowFromPointEx(painter, at, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT)) &&
                   inner != painter;) {
    MapWindowPoints(painter, inner, &at, 1);
    painter = inner;
  }
  const ScreenPixels drawn(kPatch, kPatch, [&](HDC memory) {
    // Moving the viewport origin by -at makes WM_PRINTCLIENT draw the patch's pixels at the memory
    // DC's origin.
    SetViewportOrgEx(memory, -at.x, -at.y, nullptr);
    SendMessageW(painter, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
  });
  POINT screen = at;
  ClientToScreen(painter, &screen);
  const RECT patch{screen.x, screen.y, screen.x + kPatch, screen.y + kPatch};
  // The screen is read again after each pump until it matches the window's own drawing or the
  // default patience runs out.
  REQUIRE_MESSAGE(PumpUntil([&] { return ScreenPixels(patch) == drawn; }), "the window never showed on screen");
}

// The 10000 ms is scaled by PumpUntil like every other deadline.
void AwaitPictures() { REQUIRE(PumpUntil([] { return ui::ResourceImages::Idle(); }, 10000)); }

Desktop::~Desktop() {
  // The form is destroyed first, so the messages its windows queue while closing are handled by
  // the settle below.
  form.reset();
  // Whatever the closed desktop left queued is handled, a quit request
  // included, never dropped: a dropped message can be a wake-up the program waits for.
  if (!HandleEverythingQueued(kPatienceMs)) FAIL_CHECK("the closed desktop's messages were never all handled");
}

namespace {

bool PumpUntilUnscaled(const std::function<bool()>& condition, int timeout_ms) {
  // Unsigned subtraction of tick counts stays correct when GetTickCount wraps around.
  DWORD start = GetTickCount();
  for (;;) {
    // Messages are handled before the first check, so even a condition that already holds gets one
    // pump.
    ui::Application::Get().ProcessMessages();
    if (condition()) return true;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= static_cast<DWORD>(timeout_ms)) return false;
    // Sleeps at most 10 ms or the time left, waking early when input arrives. With a 25 ms timeout
    // and 20 ms gone, it waits 5 ms.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(10, timeout_ms - elapsed), QS_ALLINPUT);
  }
}

}  // namespace

void Pump(int milliseconds) {
  // The condition never holds, so the loop runs for the whole time given, unscaled.
  PumpUntilUnscaled([] { return false; }, milliseconds);
}

bool PumpUntil(const std::function<bool()>& condition, int timeout_ms) {
  // A 10000 ms timeout with a TimeScale of 3 becomes 30000 ms.
  return PumpUntilUnscaled(condition, Scaled(timeout_ms));
}

void AwaitFileList(const TForm1& form) {
  REQUIRE(form.FileListBox1);
  REQUIRE_MESSAGE(PumpUntil([&] { return !form.FileListBox1->Reading(); }), "the explorer's folder was never read");
  Settle();
}

void Settle() { REQUIRE_MESSAGE(HandleEverythingQueued(kPatienceMs), "the message queue never emptied"); }

double LongestAnswerWhile(const std::function<bool()>& busy) {
  LARGE_INTEGER frequency, posted, back;
  QueryPerformanceFrequency(&frequency);
  double longest_ms = 0;
  // One sentinel is in flight at a time, timed from post to handled with the performance counter.
  // If busy() is false from the start, the result is 0.
  while (busy()) {
    const unsigned sentinel = ++sentinels_posted;
    QueryPerformanceCounter(&posted);
    REQUIRE(PostMessageW(SentinelWindow(), kSentinel, sentinel, 0));
    REQUIRE_MESSAGE(PumpUntil([&] { return sentinels_back >= sentinel; }), "a message posted was never handled");
    QueryPerformanceCounter(&back);
    // The tick difference is converted to milliseconds. 50000 ticks at 10,000,000 ticks per second
    // gives 5 ms.
    longest_ms = std::max(longest_ms, 1000.0 * static_cast<double>(back.QuadPart - posted.QuadPart) /
                                          static_cast<double>(frequency.QuadPart));
  }
  return longest_ms;
}

POINT ScreenPoint(HWND hwnd, int x, int y) {
  POINT point{x, y};
  ClientToScreen(hwnd, &point);
  return point;
}

POINT ScreenPoint(const ui::Control& control, int x, int y) {
  if (auto* windowed = dynamic_cast<const ui::WinControl*>(&control)) return ScreenPoint(windowed->Handle(), x, y);
  // A control without a window of its own is drawn on its parent, so the point is offset by its
  // Left and Top in the parent's client area.
  return ScreenPoint(control.Parent()->Handle(), control.Left() + x, control.Top() + y);
}

void MoveMouse(POINT screen) {
  // The move goes to the window under the point: another thread's would get it instead.
  REQUIRE_MESSAGE(OfThisThread(WindowFromPoint(screen)), "another thread's window is at the point");
  // The cursor is moved directly. The settle that follows lets the resulting mouse-move messages
  // be handled.
  REQUIRE(SetCursorPos(screen.x, screen.y));
  Settle();
}

void PressMouse(Button button) { SendMouse({DownFlag(button)}); }

void ReleaseMouse(Button button) { SendMouse({UpFlag(button)}); }

void Click(POINT screen, Button button) {
  MoveMouse(screen);
  PressMouse(button);
  ReleaseMouse(button);
}

void Click(const ui::Control& control, Button button) {
  // A 120x40 control is clicked at (60,20).
  Click(ScreenPoint(control, control.Width() / 2, control.Height() / 2), button);
}

void Click(const ui::Control& control, int x, int y, Button button) { Click(ScreenPoint(control, x, y), button); }

void DoubleClick(POINT screen) {
  MoveMouse(screen);
  // Both clicks go in one SendInput batch, so nothing is handled between them.
  SendMouse({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

void PressKey(WORD key, bool shift) {
  if (shift) {
    PressKey(key, {VK_SHIFT});
  } else {
    PressKey(key, {});
  }
}

void PressKey(WORD key, std::initializer_list<WORD> modifiers) {
  std::vector<INPUT> inputs;
  // Modifiers are pressed in the order given and, after the key, released in that same order.
  for (WORD modifier : modifiers) inputs.push_back(KeyInput(modifier, 0, 0));
  inputs.push_back(KeyInput(key, 0, 0));
  inputs.push_back(KeyInput(key, 0, KEYEVENTF_KEYUP));
  for (WORD modifier : modifiers) inputs.push_back(KeyInput(modifier, 0, KEYEVENTF_KEYUP));
  SendKeys(inputs);
}

void PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    inputs.push_back(KeyInput(key, 0, 0));
    inputs.push_back(KeyInput(key, 0, KEYEVENTF_KEYUP));
  }
  SendKeys(inputs);
}

void TypeText(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (wchar_t c : text) {
    inputs.push_back(KeyInput(0, c, KEYEVENTF_UNICODE));
    inputs.push_back(KeyInput(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
  }
  SendKeys(inputs);
}

void ChooseMenuItem(TForm1& form, const ui::MenuItem& item) {
  // The WM_COMMAND carries the item's command id with notification 0, as a menu choice does,
  // without opening the menu.
  REQUIRE(PostMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(item.Command(), 0), 0));
  Settle();
}

bool AnswerOpenDialog(HWND dialog, const std::wstring& path) {
  HWND name_box = nullptr;
  EnumChildWindows(dialog, &FindNameBox, reinterpret_cast<LPARAM>(&name_box));
  if (!name_box) return false;
  SetWindowTextW(name_box, path.c_str());
  // The OK press is posted, not sent, so the dialog acts on it in its own loop after the answer
  // returns.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return true;
}

DialogWatcher::DialogWatcher(HWND owner) : owner_(owner) {
  active_watcher = this;
  // A 50 ms thread timer with no window. It fires whenever any message loop on this thread
  // dispatches messages, including a modal dialog's own loop.
  timer_ = SetTimer(nullptr, 0, 50, &DialogWatcher::OnTimer);
}

DialogWatcher::~DialogWatcher() {
  KillTimer(nullptr, timer_);
  active_watcher = nullptr;
}

void CALLBACK DialogWatcher::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (active_watcher) active_watcher->Check();
}

void DialogWatcher::Check() {
  std::vector<HWND> found;
  EnumThreadWindows(GetCurrentThreadId(), &CollectDialog, reinterpret_cast<LPARAM>(&found));
  for (HWND hwnd : found) {
    // closing_ keeps every handle already handled, so a dialog still open at the next tick is
    // neither recorded nor cancelled again.
    if (std::find(closing_.begin(), closing_.end(), hwnd) != closing_.end()) continue;
    closing_.push_back(hwnd);
    SeenDialog dialog;
    dialog.window_class = ClassName(hwnd);
    dialog.caption = WindowText(hwnd);
    // The owner's enabled state is read while the dialog is up, so owner_disabled shows whether
    // the dialog was modal to it.
    dialog.owner_disabled = !IsWindowEnabled(owner_);
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (ClassName(child) == L"Static" && !WindowText(child).empty()) dialog.texts.push_back(WindowText(child));
    }
    seen_.push_back(dialog);
    if (dialog.window_class == L"#32768") {
      // Menus are closed at once and never offered to Answer.
      EndMenu();
    } else if (Answer && Answer(hwnd)) {
      // answered by the test
    } else {
      // Posting IDCANCEL acts like pressing the dialog's Cancel button.
      PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
  }
}

namespace {

// Removes a directory tree through exact paths, whatever its files' names and
// attributes: a file named "com1.txt" or "x." is removed, not a device opened.
void RemoveTree(const std::wstring& directory) {
  // directory stays the form passed to the recursive calls, while exact is used for every
  // file-system call.
  std::wstring exact = ui::FromUtf16(ui::ExactPath(ui::AsUtf16(directory)));
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((exact + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = directory + L"\\" + name;
      std::wstring exact_child = exact + L"\\" + name;
      // Attributes are reset on files and folders alike, so read-only or system entries do not
      // block their removal.
      SetFileAttributesW(exact_child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        // Failures are ignored. A file that remains makes the RemoveDirectoryW below fail quietly.
        DeleteFileW(exact_child.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // For a folder that does not exist, the search and this call both fail, so nothing happens.
  RemoveDirectoryW(exact.c_str());
}

}  // namespace

TempDirectory::TempDirectory(const std::wstring& name) {
  namespace fs = std::filesystem;
  // Saved so the destructor can restore the working directory after Enter has changed it.
  previous_ = fs::current_path().wstring();
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  path_ = (fs::path(temp) / name).wstring();
  // Leftovers from an earlier run under the same name are removed before the folder is made again.
  RemoveTree(path_);
  fs::create_directories(path_);
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing. The working directory is restored
  // first because a folder in use as the working directory cannot be removed.
  std::filesystem::current_path(previous_, ignored);
  RemoveTree(path_);
}

void TempDirectory::Add(const std::wstring& name, const std::string& bytes) const {
  // The temporary stream is closed at the end of the statement. Binary mode writes the bytes
  // without newline translation.
  std::ofstream(std::filesystem::path(path_) / name, std::ios::binary) << bytes;
}

void TempDirectory::Enter() const { std::filesystem::current_path(path_); }

std::map<std::wstring, int> DesktopIcons() {
  std::map<std::wstring, int> icons;
  ui::ComPtr<IShellFolder> desktop;
  ui::ComPtr<IEnumIDList> items;
  REQUIRE(SUCCEEDED(SHGetDesktopFolder(&desktop)));
  // EnumObjects returns S_FALSE when it has no list to give, which also fails this check.
  REQUIRE(desktop->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) == S_OK);
  PITEMID_CHILD item = nullptr;
  while (items->Next(1, &item, nullptr) == S_OK) {
    SHFILEINFOW info{};
    // A child of the Desktop is an absolute PIDL as well.
    if (SHGetFileInfoW(reinterpret_cast<const wchar_t*>(item), 0, &info, sizeof info,
                       SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_LARGEICON)) {
      // When two items share a display name, the later one's icon is kept.
      icons[info.szDisplayName] = info.iIcon;
    }
    // Each ID list returned by Next belongs to the caller and is freed whether or not its info was
    // read.
    CoTaskMemFree(item);
  }
  return icons;
}

bool ShowsOwnIcons(const ui::ShellView& view, const std::map<std::wstring, int>& icons) {
  std::vector<std::wstring> names = view.ItemNames();
  int known = 0;
  // Position in ItemNames is taken as the list-view row number.
  for (size_t index = 0; index < names.size(); ++index) {
    auto own = icons.find(names[index]);
    if (own == icons.end()) continue;
    ++known;
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = static_cast<int>(index);
    if (!ListView_GetItem(view.ListHandle(), &item) || item.iImage != own->second) return false;
  }
  // A view that lists none of the Desktop's items gives false, so an empty view never passes.
  return known > 0;
}

std::wstring LargeTestFolder(const std::wstring& name) {
  wchar_t root[MAX_PATH] = L"";
  REQUIRE_MESSAGE(GetEnvironmentVariableW(L"TARVELLO_TEST_FOLDERS", root, MAX_PATH) > 0,
                  "the large test folders are made by ctest's fixture: run the suite through ctest");
  std::wstring folder = std::wstring(root) + L"\\" + name;
  // The folder must already exist; the tests never create it.
  REQUIRE_MESSAGE(GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES, "no test folder " << ui::Narrow(folder));
  return folder;
}

long AccessibleState(HWND hwnd) {
  ui::ComPtr<IAccessible> accessible;
  if (FAILED(AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, IID_PPV_ARGS(&accessible))) || !accessible) return -1;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  // CHILDID_SELF asks for the state of the window's object itself rather than of a child element.
  self.lVal = CHILDID_SELF;
  VARIANT state;
  VariantInit(&state);
  if (FAILED(accessible->get_accState(self, &state)) || state.vt != VT_I4) return -1;
  return state.lVal;
}

std::wstring WindowText(HWND hwnd) {
  wchar_t text[1024] = L"";
  // Text longer than 1023 characters is cut short.
  GetWindowTextW(hwnd, text, 1024);
  return text;
}

std::wstring ClassName(HWND hwnd) {
  wchar_t name[256] = L"";
  GetClassNameW(hwnd, name, 256);
  return name;
}

RECT RectInParent(HWND hwnd) {
  RECT rect;
  GetWindowRect(hwnd, &rect);
  // The rectangle's two corners are mapped from screen coordinates into the parent's client
  // coordinates.
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<HWND> ChildrenTopToBottom(HWND parent) {
  std::vector<HWND> children;
  // GW_CHILD gives the child at the top of the Z-order, and GW_HWNDNEXT steps down from there.
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  return children;
}

}  // namespace test

namespace test {
namespace {

BOOL CALLBACK FindVisibleOf(HWND hwnd, LPARAM data) {
  auto* wanted = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  // Keeps only the visible top-level windows of the wanted process.
  if (owner == wanted->first && IsWindowVisible(hwnd)) wanted->second.push_back(hwnd);
  return TRUE;
}

}  // namespace

RunningProgram::RunningProgram() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring program = self;
  // The program is looked up two folders above the test executable's own folder.
  program = program.substr(0, program.find_last_of(L"\\/")) + L"\\..\\..\\tarvello.exe";
  STARTUPINFOW startup{sizeof startup};
  // The path is quoted so spaces in it survive, and passed as a writable buffer because
  // CreateProcessW may modify its command line.
  std::wstring command = L"\"" + program + L"\"";
  REQUIRE(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process_));
}

RunningProgram::~RunningProgram() {
  // A program still running is ended with exit code 2.
  if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 2);
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool RunningProgram::FindWindows() {
  std::pair<DWORD, std::vector<HWND>> visible{process_.dwProcessId, {}};
  EnumWindows(&FindVisibleOf, reinterpret_cast<LPARAM>(&visible));
  for (HWND hwnd : visible.second) {
    if (ClassName(hwnd) == L"TarvelloApplication") application_ = hwnd;
    if (ClassName(hwnd) == L"TarvelloForm") desktop_ = hwnd;
  }
  return application_ && desktop_;
}

bool RunningProgram::Close() {
  PostMessageW(desktop_, WM_CLOSE, 0, 0);
  // The 15000 ms wait for the program to end is scaled to this machine.
  if (WaitForSingleObject(process_.hProcess, Scaled(15000)) != WAIT_OBJECT_0) return false;
  // The 1 stays if the exit code cannot be read, so that case never counts as success.
  DWORD exit_code = 1;
  GetExitCodeProcess(process_.hProcess, &exit_code);
  return exit_code == 0;
}

}  // namespace test
