#include "commands/script_files.h"

#include "commands/cp1251.h"
#include "commands/script_reader.h"
#include "commands/system_actions.h"
#include "ui/platform/error.h"
#include "ui/logic/file_names.h"
#include "ui/platform/handles.h"
#include "ui/platform/text.h"

namespace {

// A file opened for reading, other readers welcome; closed when it goes out of scope.
class ScriptFile : public commands::ByteSource {
 public:
  explicit ScriptFile(const std::wstring& path) : path_(path) {
    // The exact form: "x." must not open "x", nor "com1.txt" the serial port.
    std::wstring exact = ui::FromUtf16(ui::ExactPath(ui::AsUtf16(path)));
    HANDLE handle = CreateFileW(exact.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) ui::ThrowLastError(L"Cannot open the script \"" + path + L"\"");
    handle_.Reset(handle);
    // A device or a pipe could block the desktop for good on the first read.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      throw ui::Error(L"Cannot open the script \"" + path + L"\": it is not a file on a disk.");
    }
  }

  size_t Read(char* buffer, size_t size) override {
    DWORD read = 0;
    if (!ReadFile(handle_.Get(), buffer, static_cast<DWORD>(size), &read, nullptr)) {
      ui::ThrowLastError(L"Cannot read the script \"" + path_ + L"\"");
    }
    return read;
  }

 private:
  std::wstring path_;
  ui::OwnedHandle handle_;
};

}  // namespace

namespace commands {

void RunScriptFile(HWND owner, const std::wstring& path) {
  Script script;
  {
    ScriptFile file(path);
    script = ReadScript(file);
  }  // closed before the command runs
  switch (script.command) {
    case ScriptCommand::None:
      break;
    case ScriptCommand::Close:
      CloseCdDoor(owner);
      break;
    case ScriptCommand::Open:
      OpenCdDoor(owner);
      break;
    case ScriptCommand::Execute: {
      if (script.argument_problem == ArgumentProblem::TooLong) {
        throw ui::Error(L"The script \"" + path + L"\" names a file longer than any the system can open.");
      }
      if (script.argument_problem == ArgumentProblem::HasNul) {
        throw ui::Error(L"The script \"" + path + L"\" names a file with a NUL byte in its name, which no file can have.");
      }
      LaunchFile(owner, ui::FromUtf16(FromCp1251(script.argument)), L"", L"c:\\", SW_SHOW);
      break;
    }
  }
}

}  // namespace commands
