// The desktop's first paint needs none of the delay-imported DLLs, so the
// runtime's helper loads each on the first call into it. The hooks below keep
// that load to the system directory and put a failure into words.
#include "ui/application/system_library.h"

#include "ui/platform/win.h"

#include <delayimp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ui/application/application.h"
#include "ui/platform/error.h"

namespace ui {
namespace {

// Only from the system directory, never from beside the program.
HMODULE LoadFromSystem(const std::wstring& dll) {
  HMODULE module = LoadLibraryExW(dll.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // Windows 7 without the update that brought the flag: the system's copy by its full path.
  wchar_t directory[MAX_PATH];
  UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadLibraryExW((std::wstring(directory, length) + L"\\" + dll).c_str(), nullptr,
                        LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The helper's names are ASCII.
std::wstring FromAscii(const char* name) { return std::wstring(name, name + strlen(name)); }

// A call that cannot be made and cannot return: the program says why and stops.
[[noreturn]] void EndForMissingPart(const std::wstring& what) {
  std::wstring title = Application::Get().Title();
  MessageBoxW(nullptr, (what + L"\n\nThe program must close.").c_str(), title.empty() ? nullptr : title.c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
  // Nothing of the program runs after a call it could not make: no destructors, no detach notices.
  TerminateProcess(GetCurrentProcess(), ERROR_PROC_NOT_FOUND);
  std::abort();  // not reached; TerminateProcess is not declared as never returning
}

FARPROC WINAPI OnDelayLoadNote(unsigned note, PDelayLoadInfo info) {
  if (note != dliNotePreLoadLibrary) return nullptr;
  std::wstring dll = FromAscii(info->szDll);
  if (HMODULE module = LoadFromSystem(dll)) return reinterpret_cast<FARPROC>(module);
  DWORD error = GetLastError();
  // Returning nothing would let the helper search beside the program.
  EndForMissingPart(L"Cannot load the system library " + dll + L": " + SystemMessage(error));
}

// A function the DLL lacks: no RequireSystemLibrary can foresee it, and the call cannot be made.
FARPROC WINAPI OnDelayLoadFailure(unsigned note, PDelayLoadInfo info) {
  std::wstring dll = FromAscii(info->szDll);
  if (note == dliFailLoadLib) {
    EndForMissingPart(L"Cannot load the system library " + dll + L": " + SystemMessage(info->dwLastError));
  }
  std::wstring function = info->dlp.fImportByName ? FromAscii(info->dlp.szProcName)
                                                  : L"#" + std::to_wstring(info->dlp.dwOrdinal);
  EndForMissingPart(L"The system library " + dll + L" has no function " + function + L", which the program needs.");
}

}  // namespace

void RequireSystemLibrary(const wchar_t* dll) {
  static std::mutex mutex;
  static std::vector<std::wstring> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  if (std::find(loaded.begin(), loaded.end(), dll) != loaded.end()) return;
  // Kept loaded: the helper finds it there at the first call.
  if (!LoadFromSystem(dll)) {
    DWORD error = GetLastError();
    ThrowSystemError(L"Cannot load the system library " + std::wstring(dll), error);
  }
  loaded.emplace_back(dll);
}

}  // namespace ui

// The runtime's helper reads these; defined here, they replace its empty ones.
PfnDliHook __pfnDliNotifyHook2 = ui::OnDelayLoadNote;
PfnDliHook __pfnDliFailureHook2 = ui::OnDelayLoadFailure;
