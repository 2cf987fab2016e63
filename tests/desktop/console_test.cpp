/*
 * Drives the desktop's console with simulated typing and checks three results of each command: the
 * log lines it adds, the system calls it makes (recorded by RecordingSystemCalls), and which
 * panels end up shown. Every case builds a desktop and opens the console through its menu item, so
 * that keys land in the command line, pt1. When the recorder is given the log's line count, it
 * stores that count with each call, which shows whether a command logged before it acted.
 */
#include <doctest/doctest.h>

#include "recording_system_calls.h"
#include "test_support.h"
#include "ui/application/application.h"

namespace {

// Reads the log back line by line, so a case can compare only the lines that one command added.
std::vector<std::wstring> LogLines(TForm1& form) {
  std::vector<std::wstring> lines;
  for (int i = 0; i < form.Memo1->LineCount(); ++i) lines.push_back(form.Memo1->Line(i));
  return lines;
}

// Opens the console as a user does, with the focus in the command line.
void OpenConsole(TForm1& form) {
  // Opening the console must leave the focus in pt1; without that, every later typed key would go
  // to some other control.
  test::ChooseMenuItem(form, *form.N3);
  REQUIRE(GetFocus() == form.pt1->Handle());
}

// Types into whatever has the focus, then presses Enter with the modifiers held; an empty text
// just runs the line already shown.
void Enter(const std::wstring& text, std::initializer_list<WORD> modifiers = {}) {
  test::TypeText(text);
  test::PressKey(VK_RETURN, modifiers);
}

// Keeps the log's text as it stood when its window was destroyed.
LRESULT CALLBACK RecordLogAtDestruction(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  // Shutdown destroys the log's window, so its text can be read only here; anything past 255
  // characters is cut off.
  if (message == WM_DESTROY) {
    wchar_t text[256] = L"";
    GetWindowTextW(hwnd, text, 256);
    reinterpret_cast<std::vector<std::wstring>*>(data)->push_back(text);
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// The exact strings the "open" and "close" commands are expected to pass to the system.
constexpr wchar_t kOpen[] = L"Set cdaudio door open wait";
constexpr wchar_t kClose[] = L"Set cdaudio door closed wait";

}  // namespace

TEST_SUITE("console") {

TEST_CASE("typed commands: exact matches act after their log line; anything else is dropped") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::RecordingSystemCalls system([&] { return form.Memo1->LineCount(); });
  OpenConsole(form);
  struct Row {
    const wchar_t* typed;
    std::initializer_list<WORD> modifiers;
    std::vector<std::wstring> new_log_lines;
    const wchar_t* system_call;  // null: none
    bool explorer_shown, console_shown;
  };
  // The rows run in order against one console, so state carries over: "st explore" shows the
  // explorer, which stays shown in every later row. The near misses (case, extra spaces, empty, a
  // Ukrainian word) add no line and make no call. Shift and Ctrl leave "close" unchanged, and
  // "exit" hides only the console.
  const Row rows[] = {
      {L"Open", {}, {}, nullptr, false, true},
      {L" open", {}, {}, nullptr, false, true},
      {L"open ", {}, {}, nullptr, false, true},
      {L"st  explore", {}, {}, nullptr, false, true},
      {L"", {}, {}, nullptr, false, true},
      {L"відкрити", {}, {}, nullptr, false, true},
      {L"st explore", {}, {}, nullptr, true, true},
      {L"open", {}, {L"Відкрит"}, kOpen, true, true},
      {L"open", {}, {L"Відкрит"}, kOpen, true, true},
      {L"close", {VK_SHIFT}, {L"Закрит"}, kClose, true, true},
      {L"close", {VK_CONTROL}, {L"Закрит"}, kClose, true, true},
      {L"exit", {}, {}, nullptr, true, false},
  };
  for (const Row& row : rows) {
    std::string typed = ui::Narrow(row.typed);
    CAPTURE(typed);
    // Counted before each Enter, so only this row's lines and calls are compared.
    size_t lines_before = LogLines(form).size();
    size_t calls_before = system.calls.size();
    Enter(row.typed, row.modifiers);
    test::Settle();

    std::vector<std::wstring> lines = LogLines(form);
    REQUIRE(lines.size() == lines_before + row.new_log_lines.size());
    CHECK(std::vector<std::wstring>(lines.begin() + lines_before, lines.end()) == row.new_log_lines);
    REQUIRE(system.calls.size() == calls_before + (row.system_call ? 1 : 0));
    if (row.system_call) {
      const test::SystemCall& call = system.calls.back();
      CHECK(call.what == row.system_call);
      CHECK(call.window == form.Handle());
      // The recorded count equals the log's length afterwards, so the log line was appended before
      // the call was made.
      CHECK(call.log_lines == static_cast<int>(lines.size()));  // the log line came first
    }
    CHECK(form.Panel3->Visible() == row.explorer_shown);
    CHECK(form.Panel2->Visible() == row.console_shown);
    CHECK(form.pt1->Text().empty());
  }

  CHECK_FALSE(ui::Application::Get().Terminated());  // "exit" only hid the console
}

TEST_CASE("↑ and ↓ recall the lines entered, Esc clears, and Enter runs a recalled line as typed") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::RecordingSystemCalls system;
  OpenConsole(form);
  for (const wchar_t* typed : {L"Open", L"open", L"open", L"st  explore"}) Enter(typed);
  const std::vector<std::wstring> log = LogLines(form);
  REQUIRE(log == std::vector<std::wstring>{L"Відкрит", L"Відкрит"});
  REQUIRE(system.calls.size() == 2);

  struct Row {
    WORD key;
    const wchar_t* shown;
  };
  // Repeated entries are kept once, ↑ stays at the oldest line, and ↓ past the newest gives an
  // empty line.
  const Row rows[] = {
      {VK_UP, L"st  explore"}, {VK_UP, L"open"},  // the repeat is kept once
      {VK_UP, L"Open"},        {VK_UP, L"Open"},  // the oldest stays
      {VK_DOWN, L"open"},      {VK_DOWN, L"st  explore"},
      {VK_DOWN, L""},          {VK_DOWN, L""},  // past the newest: an empty line
      {VK_UP, L"st  explore"}, {VK_ESCAPE, L""},
      {VK_UP, L"st  explore"}, {VK_UP, L"open"},
  };
  for (const Row& row : rows) {
    std::string shown = ui::Narrow(row.shown);
    CAPTURE(row.key);
    CAPTURE(shown);
    test::PressKey(row.key);
    CHECK(form.pt1->Text() == row.shown);
    DWORD start = 0, end = 0;
    SendMessageW(form.pt1->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Both ends of the selection at the text's length mean the caret is at the end and nothing is
    // selected.
    CHECK(start == wcslen(row.shown));  // the caret at the end, nothing selected
    CHECK(end == wcslen(row.shown));
  }
  CHECK(LogLines(form) == log);
  CHECK(system.calls.size() == 2);

  // A recalled line is edited as any other, and Enter runs what it then says.
  test::PressKey(VK_BACK);
  test::TypeText(L"n");
  test::PressKey(VK_LEFT);
  test::TypeText(L"e");
  REQUIRE(form.pt1->Text() == L"opeen");
  // After recalling "open" and pressing Backspace, the line is "ope"; "n" makes "open", Left puts
  // the caret before the n, and "e" gives "opeen". This Backspace then removes the e left of the
  // caret, so Enter runs "open".
  test::PressKey(VK_BACK);
  Enter(L"");
  CHECK(form.pt1->Text().empty());
  CHECK(LogLines(form).back() == L"Відкрит");
  REQUIRE(system.calls.size() == 3);
  CHECK(system.calls.back().what == kOpen);
  test::PressKey(VK_UP);
  CHECK(form.pt1->Text() == L"open");

  // A typed line is not lost to ↓, and the history outlives closing the console.
  test::PressKey(VK_ESCAPE);
  test::TypeText(L"clo");
  // ↓ on a typed line that was never recalled leaves it in place.
  test::PressKey(VK_DOWN);
  CHECK(form.pt1->Text() == L"clo");
  test::PressKey(VK_ESCAPE);
  Enter(L"exit");
  REQUIRE_FALSE(form.Panel2->Visible());
  OpenConsole(form);
  test::PressKey(VK_UP);
  CHECK(form.pt1->Text() == L"exit");
}

TEST_CASE("typing without Enter changes only the command line") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::RecordingSystemCalls system;
  OpenConsole(form);
  test::TypeText(L"open");
  test::PressKey(VK_LEFT);
  // Tab takes the focus away from the command line without running its text.
  test::PressKey(VK_TAB);  // the focus moves on; the text stays
  test::Settle();
  CHECK(form.pt1->Text() == L"open");
  CHECK(form.Memo1->LineCount() == 0);
  CHECK(system.calls.empty());
}

TEST_CASE("\"shutdown\" logs its line, then closes the desktop and ends the loop, whatever is open") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::RecordingSystemCalls system;
  // The explorer and N5 are opened first, so shutdown is tested with more than the console open.
  for (ui::MenuItem* item : {form.N2, form.N5}) test::ChooseMenuItem(form, *item);
  OpenConsole(form);
  std::vector<std::wstring> logged;
  HWND memo = form.Memo1->Handle();
  SetWindowSubclass(memo, &RecordLogAtDestruction, 7, reinterpret_cast<DWORD_PTR>(&logged));
  Enter(L"shutdown");
  CHECK(ui::Application::Get().Terminated());
  // A null handle shows the desktop's window is gone; the recorded log ends with the edit
  // control's line break.
  CHECK(form.Handle() == nullptr);
  CHECK(logged == std::vector<std::wstring>{L"Система вимикається\r\n"});
  CHECK(system.calls.empty());
}

}  // TEST_SUITE
