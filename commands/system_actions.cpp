/*
 * Sends the CD tray commands and shell launches through a replaceable SystemCalls object. The free
 * functions ask CurrentSystemCalls, which returns the object given to SetSystemCalls, or the
 * shared Platform when none is set. Platform calls winmm and shell32 directly.
 */
#include "commands/system_actions.h"

#include <mmsystem.h>
#include <shellapi.h>

#include "ui/application/application.h"
#include "ui/application/system_library.h"

namespace commands {
namespace {

class Platform : public SystemCalls {
 public:
  void SendMultimediaCommand(const std::wstring& command, HWND callback) override {
    ui::RequireSystemLibrary(L"winmm.dll");
    mciSendStringW(command.c_str(), nullptr, 0, callback);
  }
  INT_PTR ShellOpen(HWND parent, const std::wstring& file, const std::wstring& parameters,
                    const std::wstring& directory, int show) override {
    ui::RequireSystemLibrary(L"shell32.dll");
    // The shell may hand the file to an extension that needs COM.
    ui::Application::Get().RequireOle();
    // ShellExecuteW's HINSTANCE is really a result code, where values above 32 mean success, so it
    // is returned as a plain integer.
    return reinterpret_cast<INT_PTR>(
        ShellExecuteW(parent, nullptr, file.c_str(), parameters.c_str(), directory.c_str(), show));
  }
};

// Not owned: whoever sets a recorder keeps it alive until it is replaced or reset to null.
SystemCalls* current = nullptr;

}  // namespace

SystemCalls& PlatformSystemCalls() {
  // Built on first use and shared by every later call.
  static Platform platform;
  return platform;
}

SystemCalls& CurrentSystemCalls() { return current ? *current : PlatformSystemCalls(); }

void SetSystemCalls(SystemCalls* calls) { current = calls; }

void OpenCdDoor(HWND callback) { CurrentSystemCalls().SendMultimediaCommand(L"Set cdaudio door open wait", callback); }

void CloseCdDoor(HWND callback) {
  CurrentSystemCalls().SendMultimediaCommand(L"Set cdaudio door closed wait", callback);
}

INT_PTR LaunchFile(HWND parent, const std::wstring& file, const std::wstring& parameters,
                   const std::wstring& directory, int show) {
  return CurrentSystemCalls().ShellOpen(parent, file, parameters, directory, show);
}

}  // namespace commands
