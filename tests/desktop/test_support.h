// Driving the real desktop window in-process: a fresh TForm1 per test, the
// platform's own mouse and keyboard input, and a watcher that records and
// closes the modal dialogs the program opens.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <doctest/doctest.h>

#include "desktop/form1.h"
#include "ui/shell/shell_view.h"
#include "ui/platform/text.h"
#include "time_scale.h"

inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

namespace doctest {
template <>
struct StringMaker<RECT> {
  static String convert(const RECT& r) {
    return String("{") + toString(r.left) + "," + toString(r.top) + "," + toString(r.right) + "," +
           toString(r.bottom) + "}";
  }
};
}  // namespace doctest

namespace test {

// What the inner windows hold when a test starts: made, as if the builder
// had been asked for all of it (most tests look at hidden windows' elements),
// or as the program starts, made only when each window is first shown.
enum class Contents { Made, AsAtStart };

// Creates the application (once per process) and a shown desktop window.
struct Desktop {
  explicit Desktop(Contents contents = Contents::Made);
  ~Desktop();
  TForm1& operator*() const { return *form; }
  TForm1* operator->() const { return form.get(); }
  std::unique_ptr<TForm1> form;
};

// How long a wait for something to be seen may take before it counts as a
// fault: far past any healthy run, even on a loaded machine. Every wait below
// takes its time on this run's machine (TimeScale()).
constexpr int kPatienceMs = 10000;

// Handles messages for the given time: for holding the desktop on screen,
// never as a wait before a check.
void Pump(int milliseconds);
// Handles messages until every built-in picture asked for is decoded and any
// element that asked too early has been told.
void AwaitPictures();
// Handles messages until the screen shows what the window draws (a window
// manager puts a window on screen in its own time).
void AwaitOnScreen(HWND hwnd);
// Handles messages until the condition holds or the time, scaled to this
// run's machine, runs out; returns the condition.
bool PumpUntil(const std::function<bool()>& condition, int timeout_ms = kPatienceMs);
// Handles messages until every message and all input queued so far have been
// handled, with whatever they posted, and every window has painted: a check
// that nothing happened then cannot pass on a pump cut short. Work on other
// threads is not covered: wait for its result with PumpUntil.
void Settle();
// Posts a message to this thread while busy() holds, each once the last came
// back, and returns the longest any of them waited to be handled (ms): how
// long the desktop kept a message waiting, whatever else was queued.
double LongestAnswerWhile(const std::function<bool()>& busy);

// Handles messages until the explorer's list has read its folder (a worker
// reads it once the list is first shown) and shows the rows.
void AwaitFileList(const TForm1& form);

// Screen point of a place in a window's client area.
POINT ScreenPoint(HWND hwnd, int x, int y);
// Screen point of a place inside an element, whether windowed or drawn on its parent.
POINT ScreenPoint(const ui::Control& control, int x, int y);

// Each of these returns once the input has been handled (see Settle).
enum class Button { Left, Right, Middle };
void MoveMouse(POINT screen);
void PressMouse(Button button);
void ReleaseMouse(Button button);
void Click(POINT screen, Button button = Button::Left);
void Click(const ui::Control& control, Button button = Button::Left);  // at its centre
// At a place inside an element.
void Click(const ui::Control& control, int x, int y, Button button = Button::Left);
void DoubleClick(POINT screen);
void PressKey(WORD key, bool shift = false);
// A key pressed with modifier keys held (VK_SHIFT, VK_CONTROL, VK_MENU).
void PressKey(WORD key, std::initializer_list<WORD> modifiers);
// Presses the keys one after another, all sent before any is handled: a menu
// or dialog that the first opens takes the rest, as it would from a typist.
void PressKeys(std::initializer_list<WORD> keys);
// Types text as keystrokes of its characters.
void TypeText(const std::wstring& text);

// Posts a menu item's command to the form, as choosing it does, and settles.
void ChooseMenuItem(TForm1& form, const ui::MenuItem& item);

struct SeenDialog {
  std::wstring window_class;
  std::wstring caption;
  std::vector<std::wstring> texts;  // texts of its static controls
  bool owner_disabled = false;      // the desktop took no input while it was open
};

// Answers an open dialog with a file name, as a user typing it and pressing
// "Open" would; false if the dialog has no file-name box.
bool AnswerOpenDialog(HWND dialog, const std::wstring& path);

// While alive, closes every dialog or menu that opens on this thread and records it.
class DialogWatcher {
 public:
  explicit DialogWatcher(HWND owner);
  ~DialogWatcher();
  const std::vector<SeenDialog>& Seen() const { return seen_; }
  // When set, each dialog (not menu) is offered to it first, once: returning
  // true means it answered the dialog itself, so it is recorded but not cancelled.
  std::function<bool(HWND dialog)> Answer;

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
  void Check();

  HWND owner_;
  UINT_PTR timer_;
  std::vector<SeenDialog> seen_;
  std::vector<HWND> closing_;
};

// A fresh directory under the temporary folder, removed again (whatever its
// files' attributes) with the working directory put back.
class TempDirectory {
 public:
  explicit TempDirectory(const std::wstring& name);
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::wstring& Path() const { return path_; }
  // Writes a file of these bytes.
  void Add(const std::wstring& name, const std::string& bytes) const;
  // Makes it the process's working directory.
  void Enter() const;

 private:
  std::wstring path_;
  std::wstring previous_;
};

// The shell's own large icon of each item on the Desktop, by its name.
std::map<std::wstring, int> DesktopIcons();
// Whether the view shows the Desktop's items it lists with their own icons
// (a worker finds them; the icon of each item's type shows until then).
bool ShowsOwnIcons(const ui::ShellView& view, const std::map<std::wstring, int>& icons);

// A large folder of empty files, made before the tests from outside Wine
// (scripts/make-test-folders, run by ctest): the tests only read it.
std::wstring LargeTestFolder(const std::wstring& name);

// The window's state as screen readers read it; -1 when it cannot be read.
long AccessibleState(HWND hwnd);

std::wstring WindowText(HWND hwnd);
std::wstring ClassName(HWND hwnd);
// A window's place and size in its parent's client coordinates.
RECT RectInParent(HWND hwnd);
std::vector<HWND> ChildrenTopToBottom(HWND parent);

// The program itself, started from the build's tarvello.exe as a person starts
// it; ended at the latest when this goes.
class RunningProgram {
 public:
  RunningProgram();
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  HANDLE Process() const { return process_.hProcess; }
  // Looks for its taskbar entry's window and its desktop window, each once
  // visible; true once both are found.
  bool FindWindows();
  HWND Application() const { return application_; }
  HWND Desktop() const { return desktop_; }
  // Asks the desktop to close, as the taskbar entry does; true if the
  // program then ended in time, with exit code 0.
  bool Close();

 private:
  PROCESS_INFORMATION process_{};
  HWND application_ = nullptr;
  HWND desktop_ = nullptr;
};

}  // namespace test
