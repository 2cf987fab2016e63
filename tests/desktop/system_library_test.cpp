#include <doctest/doctest.h>

#include <oleacc.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <mmsystem.h>

#include <string>

#include "test_support.h"
#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/application/system_library.h"
#include "ui/platform/text.h"
#include "ui/platform/win.h"

// Delay-imported through the tests' own libraries (CMakeLists.txt): a DLL
// kept beside the tests, and a function that version.dll does not have.
extern "C" int TarvelloBeside();
extern "C" int TarvelloAbsent();

namespace {

constexpr wchar_t kBesideDll[] = L"tarvello-beside.dll";
constexpr char kCallBeside[] = "child: calls into the DLL beside the tests";
constexpr char kCallAbsent[] = "child: calls a function version.dll lacks";
constexpr char kCallEach[] = "child: a harmless call into each delay-loaded DLL";

std::wstring ThisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  return path;
}

bool BesideTheTests(const std::wstring& name) {
  std::wstring program = ThisProgram();
  std::wstring path = program.substr(0, program.find_last_of(L'\\') + 1) + name;
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// What the helper says: empty when it succeeds.
std::wstring Failure(const wchar_t* dll) {
  try {
    ui::RequireSystemLibrary(dll);
    return {};
  } catch (const ui::Error& error) {
    return error.Message();
  }
}

struct Box {
  DWORD process = 0;
  HWND hwnd = nullptr;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM data) {
  auto& box = *reinterpret_cast<Box*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process != box.process || test::ClassName(hwnd) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
  box.hwnd = hwnd;
  return FALSE;
}

// How a child running one of the cases below ended.
struct Ending {
  std::wstring caption;
  std::wstring text;  // of the box's static controls
  DWORD code = 0;
  bool ended = false;
};

Ending RunChild(const char* test_case) {
  std::wstring command = L"\"" + ThisProgram() + L"\" --no-skip --test-case=\"" + ui::Widen(test_case) + L"\"";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION child{};
  REQUIRE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  Ending ending;
  Box box{child.dwProcessId};
  for (int waited = 0; !box.hwnd && waited < test::Scaled(30000); waited += 100) {
    if (WaitForSingleObject(child.hProcess, 100) == WAIT_OBJECT_0) break;
    EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&box));
  }
  if (box.hwnd) {
    ending.caption = test::WindowText(box.hwnd);
    for (HWND item = GetWindow(box.hwnd, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
      if (test::ClassName(item) == L"Static") ending.text += test::WindowText(item);
    }
    PostMessageW(box.hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  ending.ended = WaitForSingleObject(child.hProcess, test::Scaled(30000ul)) == WAIT_OBJECT_0;
  if (!ending.ended) TerminateProcess(child.hProcess, 1);
  GetExitCodeProcess(child.hProcess, &ending.code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return ending;
}

// A crash ends the child with its exception code rather than waiting for a debugger.
LONG WINAPI EndAtOnce(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

void BecomeChild() {
  SetUnhandledExceptionFilter(&EndAtOnce);
  ui::Application::Get().SetTitle(L"Tarvello Alfa 0.5");
}

}  // namespace

TEST_SUITE("system-library") {

TEST_CASE("a subsystem's system library that cannot be loaded is reported in words, and the program goes on") {
  REQUIRE(BesideTheTests(kBesideDll));
  struct Row {
    const wchar_t* dll;
    std::wstring failure;  // how the error's text begins; empty: no error
  };
  const Row rows[] = {
      {L"shell32.dll", L""},
      {L"shlwapi.dll", L""},
      {L"winmm.dll", L""},
      {L"oleacc.dll", L""},
      {L"oleaut32.dll", L""},
      // Beside the program, not in the system directory: never the system's.
      {kBesideDll, L"Cannot load the system library tarvello-beside.dll: "},
      {L"tarvello-nowhere.dll", L"Cannot load the system library tarvello-nowhere.dll: "},
  };
  for (const Row& row : rows) {
    CAPTURE(ui::Narrow(row.dll));
    std::wstring failure = Failure(row.dll);
    CAPTURE(ui::Narrow(failure));
    CHECK(failure.empty() == row.failure.empty());
    CHECK(failure.substr(0, row.failure.size()) == row.failure);
    // Asked again, the same answer: a failure is not taken for a success.
    CHECK(Failure(row.dll) == failure);
  }
  CHECK(GetModuleHandleW(kBesideDll) == nullptr);
}

TEST_CASE("a call that cannot be made is explained in the program's box before it stops; nothing loads from beside it") {
  REQUIRE(BesideTheTests(kBesideDll));
  struct Row {
    const char* child;
    std::wstring says;
  };
  const Row rows[] = {
      {kCallBeside, L"Cannot load the system library tarvello-beside.dll: "},
      {kCallAbsent, L"The system library version.dll has no function TarvelloAbsent, which the program needs."},
  };
  for (const Row& row : rows) {
    CAPTURE(std::string(row.child));
    Ending ending = RunChild(row.child);
    CAPTURE(ui::Narrow(ending.text));
    CHECK(ending.ended);
    CHECK(ending.caption == L"Tarvello Alfa 0.5");
    CHECK(ending.text.find(row.says) != std::wstring::npos);
    // Neither 0 (the call was made) nor the helper's unhandled exception.
    CHECK(ending.code == ERROR_PROC_NOT_FOUND);
  }
}

TEST_CASE("each delay-loaded DLL is loaded from the system directory by its first call, through the program's own delay libraries") {
  Ending ending = RunChild(kCallEach);
  CHECK(ending.ended);
  CHECK(ending.caption.empty());  // no box: every call was made
  CHECK(ending.code == 0);
}

// Run only as children of the cases above.
TEST_CASE(kCallEach * doctest::skip()) {
  BecomeChild();
  const wchar_t* dlls[] = {L"shell32.dll", L"shlwapi.dll", L"winmm.dll", L"oleacc.dll", L"oleaut32.dll"};
  // A process of its own: none is loaded before its first call. (Where a
  // system DLL loads another, the order below calls the others first.)
  for (const wchar_t* dll : {L"winmm.dll", L"oleacc.dll"}) {
    CAPTURE(ui::Narrow(dll));
    CHECK(GetModuleHandleW(dll) == nullptr);
  }

  wchar_t text[256] = {};
  CHECK(mciGetErrorStringW(MCIERR_INVALID_DEVICE_ID, text, 256));
  CHECK(text[0] != L'\0');
  CHECK(GetRoleTextW(ROLE_SYSTEM_PUSHBUTTON, text, 256) > 0);
  CHECK(std::wstring(PathFindExtensionW(L"script.txt")) == L".txt");
  IShellFolder* desktop = nullptr;
  REQUIRE(SUCCEEDED(SHGetDesktopFolder(&desktop)));
  desktop->Release();
  BSTR string = SysAllocStringLen(L"abc", 3);
  CHECK(SysStringLen(string) == 3);
  SysFreeString(string);

  wchar_t system[MAX_PATH];
  std::wstring directory(system, GetSystemDirectoryW(system, MAX_PATH));
  for (const wchar_t* dll : dlls) {
    CAPTURE(ui::Narrow(dll));
    HMODULE module = GetModuleHandleW(dll);
    REQUIRE(module);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    CHECK(CompareStringOrdinal(path, static_cast<int>(directory.size()), directory.c_str(),
                               static_cast<int>(directory.size()), TRUE) == CSTR_EQUAL);
  }
}

TEST_CASE(kCallBeside * doctest::skip()) {
  BecomeChild();
  CHECK(TarvelloBeside() == 0);
}

TEST_CASE(kCallAbsent * doctest::skip()) {
  BecomeChild();
  CHECK(TarvelloAbsent() == 0);
}

}  // TEST_SUITE
