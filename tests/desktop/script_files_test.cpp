/*
 * Tests, through the running desktop, how double-clicking a script file in the explorer's list
 * turns into recorded system calls, error boxes, or nothing at all. Each case writes files into a
 * temporary directory, starts the desktop there with its file list shown, and double-clicks rows
 * as a user would. The first line of a script picks the command (open, close, execute), and for
 * execute the second line names the file to hand to the shell. Calls are cleared before each row,
 * so each check sees the calls of one double-click only.
 */
#include <doctest/doctest.h>

#include <filesystem>
#include <fstream>

#include "recording_system_calls.h"
#include "test_support.h"
#include "ui/application/application.h"
#include "ui/logic/file_names.h"

#include <psapi.h>

namespace fs = std::filesystem;

namespace {

// Script files in a directory of their own, which the desktop is started in.
struct ScriptDirectory : test::TempDirectory {
  // Taken from the base after it is constructed, so cases can join file names onto the directory's
  // path.
  fs::path path{Path()};
  ScriptDirectory() : TempDirectory(L"tarvello-scripts") {}
};

// The desktop started in a script directory with its explorer shown and the
// files listed, what the scripts ask of the system recorded, and every dialog
// the program opens seen and closed.
struct ScriptsListed {
  explicit ScriptsListed(const ScriptDirectory& directory);
  // Double-clicks the named file's row in the explorer, as a user does.
  void DoubleClick(const std::wstring& name);

  // Members are initialised in declaration order: form is taken from desktop, and watcher needs
  // form's window handle, so this order must be kept.
  test::Desktop desktop;
  TForm1& form;
  test::RecordingSystemCalls system;
  test::DialogWatcher watcher;
};

// The directory is entered before the desktop is made: the explorer lists the one it was made in.
ScriptsListed::ScriptsListed(const ScriptDirectory& directory)
    : desktop((directory.Enter(), test::Contents::Made)), form(*desktop), watcher(form.Handle()) {
  // Shows the explorer through the menu, then waits for the file list, so that DoubleClick finds
  // its rows in Items().
  test::ChooseMenuItem(form, *form.N2);
  test::AwaitFileList(form);
}

void ScriptsListed::DoubleClick(const std::wstring& name) {
  ui::FileListBox& list = *form.FileListBox1;
  const auto& items = list.Items();
  auto found = std::find_if(items.begin(), items.end(), [&](const auto& entry) { return entry.name == name; });
  // Stops the case if the name is not listed, since index would otherwise point past the items.
  REQUIRE(found != items.end());
  int index = static_cast<int>(found - items.begin());
  // Scrolls the row to the top first so that its rectangle lies inside the visible list; it is
  // clicked 60 pixels in at its middle height, for example y 8 for a row with top 0 and bottom 16.
  SendMessageW(list.Handle(), LB_SETTOPINDEX, index, 0);
  RECT row{};
  SendMessageW(list.Handle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row));
  test::DoubleClick(test::ScreenPoint(list.Handle(), 60, (row.top + row.bottom) / 2));
}

// A path of 3 + 90 + 1 + 40 + 4 = 138 characters, used to check that a long name reaches the shell
// whole.
const std::string kLongName = "c:\\" + std::string(90, 'a') + "\\" + std::string(40, 'b') + ".exe";

}  // namespace

TEST_SUITE("script-files") {

TEST_CASE("double-clicked scripts run their command and write nothing to the console") {
  ScriptDirectory directory;
  struct Row {
    const wchar_t* name;
    std::string bytes;
    const wchar_t* call;  // null: nothing runs
    std::wstring file;    // for the shell
  };
  // A null call means no call may be recorded; file is only compared for shell open. The second
  // line of an open script is ignored, and execute alone with no line end still opens, with an
  // empty file.
  const Row rows[] = {
      {L"01-open.txt", "open\r\nwhatever\r\n", L"Set cdaudio door open wait", L""},
      {L"02-close.txt", "close\r\n", L"Set cdaudio door closed wait", L""},
      {L"03-program.txt", "execute\r\nc:\\windows\\notepad.exe\r\n", L"shell open", L"c:\\windows\\notepad.exe"},
      {L"04-document.txt", "execute\r\nreadme.txt\r\n", L"shell open", L"readme.txt"},
      {L"05-lf-only.txt", "open\nsecond\n", L"Set cdaudio door open wait", L""},
      {L"06-bom.txt", "\xef\xbb\xbfopen\r\n", nullptr, L""},
      {L"07-case.txt", "Open\r\n", nullptr, L""},
      {L"08-trailing-space.txt", "open \r\n", nullptr, L""},
      {L"09-empty.txt", "", nullptr, L""},
      {L"10-execute-alone.txt", "execute", L"shell open", L""},
      {L"11-program.exe", std::string("MZ\x90\0\x03\0\0\0", 8) + "open\r\n", nullptr, L""},
      {L"12-long.txt", "execute\r\n" + kLongName + "\r\n", L"shell open", std::wstring(kLongName.begin(), kLongName.end())},
      {L"13-cyrillic.txt", "execute\n\xc4\xee\xea\xf3\xec\xe5\xed\xf2.txt\n", L"shell open", L"Документ.txt"},
  };
  // Written before the desktop starts, because the explorer lists the directory as it is at that
  // moment.
  for (const Row& row : rows) directory.Add(row.name, row.bytes);
  ScriptsListed scripts(directory);

  for (const Row& row : rows) {
    std::string name = ui::Narrow(row.name);
    CAPTURE(name);
    scripts.system.calls.clear();
    scripts.DoubleClick(row.name);
    // Lets posted work finish before the calls are counted.
    test::Settle();
    // REQUIRE, not CHECK, so that calls[0] is never read from an empty list.
    REQUIRE(scripts.system.calls.size() == (row.call ? 1u : 0u));
    if (row.call) {
      const test::SystemCall& call = scripts.system.calls[0];
      CHECK(call.what == row.call);
      CHECK(call.window == scripts.form.Handle());
      if (call.what == L"shell open") {
        CHECK(call.file == row.file);
        CHECK(call.parameters.empty());
        // Every shell open runs in c:\, even for a relative name such as readme.txt.
        CHECK(call.directory == L"c:\\");
        CHECK(call.show == SW_SHOW);
      }
    }
    // No row may write anything to the console memo.
    CHECK(scripts.form.Memo1->Text().empty());
  }

  // The same script twice runs twice; the file is never changed.
  scripts.system.calls.clear();
  // No Settle between the two clicks; both must still be recorded, giving a count of 2.
  scripts.DoubleClick(L"01-open.txt");
  scripts.DoubleClick(L"01-open.txt");
  CHECK(scripts.system.calls.size() == 2);
  CHECK(scripts.watcher.Seen().empty());
  std::ifstream file(directory.path / L"01-open.txt", std::ios::binary);
  // Read back in binary so that the CRLF bytes are compared exactly as they were written.
  CHECK(std::string(std::istreambuf_iterator<char>(file), {}) == "open\r\nwhatever\r\n");
}

TEST_CASE("a script that cannot be read, or no selection, shows the error box and runs nothing") {
  ScriptDirectory directory;
  directory.Add(L"gone.txt", "open\r\n");
  directory.Add(L"locked.txt", "open\r\n");
  ScriptsListed scripts(directory);

  // Nothing selected: the list's double-click notification arrives all the same.
  PostMessageW(scripts.form.Panel3->Handle(), WM_COMMAND, MAKEWPARAM(0, LBN_DBLCLK),
               reinterpret_cast<LPARAM>(scripts.form.FileListBox1->Handle()));
  // The posted WM_COMMAND copies the notification the list sends its parent on a double-click, but
  // with no row selected; the wait ends at the first box.
  test::PumpUntil([&] { return scripts.watcher.Seen().size() == 1; });

  // Removed after the list was filled, so the row still shows but reading it fails.
  fs::remove(directory.path / L"gone.txt");
  scripts.DoubleClick(L"gone.txt");
  test::PumpUntil([&] { return scripts.watcher.Seen().size() == 2; });

  // Another program holds the file without letting anyone read it.
  HANDLE lock = CreateFileW((directory.path / L"locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Share mode 0 keeps every other open of the file failing until CloseHandle below.
  REQUIRE(lock != INVALID_HANDLE_VALUE);
  scripts.DoubleClick(L"locked.txt");
  test::PumpUntil([&] { return scripts.watcher.Seen().size() == 3; });
  CloseHandle(lock);

  REQUIRE(scripts.watcher.Seen().size() == 3);
  for (const test::SeenDialog& box : scripts.watcher.Seen()) {
    CHECK(box.caption == L"Tarvello Alfa 0.5");
    REQUIRE(box.texts.size() == 1);
  }
  CHECK(scripts.watcher.Seen()[0].texts[0].find(L"No file is selected") != std::wstring::npos);
  // Boxes 1 and 2 must each name their own file.
  for (int i : {1, 2}) {
    const std::wstring& text = scripts.watcher.Seen()[i].texts[0];
    std::string shown = ui::Narrow(text);
    CAPTURE(shown);
    CHECK(text.find(i == 1 ? L"gone.txt" : L"locked.txt") != std::wstring::npos);
    CHECK(text.find(L": ") != std::wstring::npos);  // followed by the system's reason
  }
  CHECK(scripts.system.calls.empty());
  CHECK(IsWindow(scripts.form.Handle()));
  // The failure must not end the program or destroy the form.
  CHECK_FALSE(ui::Application::Get().Terminated());
}

TEST_CASE("a script naming a file with a NUL byte in it shows the error box and runs nothing") {
  ScriptDirectory directory;
  // The explicit length 27 (9 + 11 + 1 + 6) keeps the NUL byte and what follows it; without the
  // length, the string would stop at the NUL.
  directory.Add(L"nul-in-name.txt", std::string("execute\r\nnotepad.exe\0.txt\r\n", 27));
  ScriptsListed scripts(directory);

  scripts.DoubleClick(L"nul-in-name.txt");
  test::PumpUntil([&] { return !scripts.watcher.Seen().empty(); });

  CHECK(scripts.system.calls.empty());  // the shell would have opened notepad.exe
  REQUIRE(scripts.watcher.Seen().size() == 1);
  REQUIRE(scripts.watcher.Seen()[0].texts.size() == 1);
  CHECK(scripts.watcher.Seen()[0].texts[0].find(L"nul-in-name.txt") != std::wstring::npos);
  CHECK(scripts.watcher.Seen()[0].texts[0].find(L"NUL") != std::wstring::npos);
}

TEST_CASE("a 1 GB script without line ends is read in bounded memory") {
  ScriptDirectory directory;
  // 1LL << 30 is 1,073,741,824 bytes.
  const LONGLONG size = 1LL << 30;
  for (auto [name, start] : {std::pair{L"huge.txt", std::string()}, std::pair{L"huge-execute.txt", std::string("execute\n")}}) {
    HANDLE file = CreateFileW((directory.path / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, start.data(), static_cast<DWORD>(start.size()), &written, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = size;
    // Moving the pointer and then calling SetEndOfFile makes the file 1 GB long without writing
    // the bytes.
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);  // the rest reads as zero bytes: no line end anywhere
    CloseHandle(file);
  }
  ScriptsListed scripts(directory);

  PROCESS_MEMORY_COUNTERS before{sizeof before}, after{sizeof after};
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
  DWORD start = GetTickCount();
  scripts.DoubleClick(L"huge.txt");
  scripts.DoubleClick(L"huge-execute.txt");
  // Only one box is expected: huge.txt has no command on its first line, so it runs nothing and
  // shows nothing.
  test::PumpUntil([&] { return !scripts.watcher.Seen().empty(); });
  DWORD elapsed = GetTickCount() - start;
  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);

  CHECK(scripts.system.calls.empty());
  REQUIRE(scripts.watcher.Seen().size() == 1);  // the second names a file longer than any the system can open
  CHECK(scripts.watcher.Seen()[0].texts[0].find(L"huge-execute.txt") != std::wstring::npos);
  // Growth of the peak working set in MB; for example, 100 MB before and 110 MB after gives 10,
  // under the limit of 16.
  double grown_mb = (static_cast<double>(after.PeakWorkingSetSize) - before.PeakWorkingSetSize) / (1024.0 * 1024.0);
  MESSAGE("1 GB scripts: peak working set grew by " << grown_mb << " MB (peak " << after.PeakWorkingSetSize / (1024 * 1024)
                                                    << " MB), " << elapsed << " ms");
  CHECK(grown_mb < 16);
  // Scaled stretches the time limit for slower machines.
  CHECK(elapsed < test::Scaled(5000ul));
}

TEST_CASE("a script runs the file exactly as listed, and a device never blocks the desktop") {
  ScriptDirectory directory;
  // Names that plain Win32 calls rewrite: written through the exact form.
  auto add_exact = [&](const std::wstring& name, const std::string& bytes) {
    // CREATE_NEW fails on an existing name, so if "x." were rewritten to "x", the REQUIRE would
    // fail instead of quietly overwriting the file.
    std::wstring path = ui::FromUtf16(ui::ExactPath(ui::AsUtf16((directory.path / name).wstring())));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  };
  struct Row {
    const wchar_t* name;
    std::string bytes;
    const wchar_t* call;
  };
  const Row rows[] = {
      {L"x", "close\r\n", L"Set cdaudio door closed wait"},
      {L"x.", "open\r\n", L"Set cdaudio door open wait"},
      {L"nul.txt", "open\r\n", L"Set cdaudio door open wait"},
      {L"com1.txt", "close\r\n", L"Set cdaudio door closed wait"},
  };
  for (const Row& row : rows) add_exact(row.name, row.bytes);
  ScriptsListed scripts(directory);

  for (const Row& row : rows) {
    std::string name = ui::Narrow(row.name);
    CAPTURE(name);
    scripts.system.calls.clear();
    scripts.DoubleClick(row.name);
    REQUIRE(scripts.system.calls.size() == 1);
    CHECK(scripts.system.calls[0].what == row.call);
  }
  // No box was shown and the form still exists: opening names such as nul.txt or com1.txt left the
  // desktop running.
  CHECK(scripts.watcher.Seen().empty());
  CHECK(IsWindow(scripts.form.Handle()));
}

}  // TEST_SUITE
