// The shell, its light-weight utilities, the multimedia library and the
// accessibility libraries load on first use, not with the program: the
// desktop's first paint needs none of them. Each import slot the compiler
// calls through (__imp_<name>) starts at a stub here that loads the system
// DLL, points the slot at the real function and calls it; later calls go
// straight to the DLL. Functions the headers declare without an import slot
// are defined here instead, calling through a pointer found on first use.
#include "ui/win.h"

#include <mmsystem.h>
#include <oleacc.h>
#include <oleauto.h>
#include <shlobj.h>
#include <shlwapi.h>

namespace {

void* Resolve(const wchar_t* dll, const char* name) {
  // Only from the system directory, never from beside the program.
  HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) module = LoadLibraryW(dll);  // before Windows 8
  FARPROC function = module ? GetProcAddress(module, name) : nullptr;
  if (!function) FatalAppExitW(0, L"A part of the system that Tarvello Alfa 0.5 needs is missing.");
  return reinterpret_cast<void*>(function);
}

}  // namespace

#ifdef _WIN64
#define TARVELLO_IMPORT_SLOT(name, bytes) "__imp_" #name
#else
#define TARVELLO_IMPORT_SLOT(name, bytes) "__imp__" #name "@" #bytes
#endif

// One import: the slot, and the stub it holds until the first call.
#define TARVELLO_LAZY_IMPORT(dll, result, name, bytes, parameters, arguments)                              \
  extern "C" {                                                                                            \
  static result WINAPI Load_##name parameters;                                                            \
  void* slot_##name __asm__(TARVELLO_IMPORT_SLOT(name, bytes)) = reinterpret_cast<void*>(&Load_##name); \
  }                                                                                                       \
  static result WINAPI Load_##name parameters {                                                           \
    auto real = reinterpret_cast<decltype(&Load_##name)>(Resolve(dll, #name));                            \
    slot_##name = reinterpret_cast<void*>(real);                                                          \
    return real arguments;                                                                                \
  }

TARVELLO_LAZY_IMPORT(L"shell32.dll", PIDLIST_RELATIVE, ILClone, 4, (PCUIDLIST_RELATIVE pidl), (pidl))
TARVELLO_LAZY_IMPORT(L"shell32.dll", PIDLIST_ABSOLUTE, ILCombine, 8,
                     (PCIDLIST_ABSOLUTE first, PCUIDLIST_RELATIVE second), (first, second))
TARVELLO_LAZY_IMPORT(L"shell32.dll", PUITEMID_CHILD, ILFindLastID, 4, (PCUIDLIST_RELATIVE pidl), (pidl))
TARVELLO_LAZY_IMPORT(L"shell32.dll", WINBOOL, ILRemoveLastID, 4, (PUIDLIST_RELATIVE pidl), (pidl))
TARVELLO_LAZY_IMPORT(L"shell32.dll", HRESULT, SHBindToParent, 16,
                     (PCIDLIST_ABSOLUTE pidl, REFIID riid, void** object, PCUITEMID_CHILD* last),
                     (pidl, riid, object, last))
TARVELLO_LAZY_IMPORT(L"shell32.dll", HRESULT, SHGetDesktopFolder, 4, (IShellFolder * *folder), (folder))
TARVELLO_LAZY_IMPORT(L"shell32.dll", DWORD_PTR, SHGetFileInfoW, 20,
                     (LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags),
                     (path, attributes, info, size, flags))
TARVELLO_LAZY_IMPORT(L"shell32.dll", HRESULT, SHGetFolderLocation, 20,
                     (HWND owner, int folder, HANDLE token, DWORD flags, PIDLIST_ABSOLUTE* pidl),
                     (owner, folder, token, flags, pidl))
TARVELLO_LAZY_IMPORT(L"shell32.dll", HRESULT, SHGetNameFromIDList, 12,
                     (PCIDLIST_ABSOLUTE pidl, SIGDN kind, PWSTR* name), (pidl, kind, name))
TARVELLO_LAZY_IMPORT(L"shell32.dll", HRESULT, SHParseDisplayName, 20,
                     (PCWSTR name, IBindCtx* context, PIDLIST_ABSOLUTE* pidl, SFGAOF wanted, SFGAOF* found),
                     (name, context, pidl, wanted, found))
TARVELLO_LAZY_IMPORT(L"shell32.dll", WINBOOL, ShellExecuteExW, 4, (SHELLEXECUTEINFOW * info), (info))
TARVELLO_LAZY_IMPORT(L"shell32.dll", HINSTANCE, ShellExecuteW, 24,
                     (HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show),
                     (owner, operation, file, parameters, directory, show))
TARVELLO_LAZY_IMPORT(L"shlwapi.dll", LPWSTR, PathFindExtensionW, 4, (LPCWSTR path), (path))
TARVELLO_LAZY_IMPORT(L"shlwapi.dll", HRESULT, StrRetToStrW, 12, (STRRET * value, LPCITEMIDLIST pidl, LPWSTR* text),
                     (value, pidl, text))
TARVELLO_LAZY_IMPORT(L"winmm.dll", MCIERROR, mciSendStringW, 16,
                     (LPCWSTR command, LPWSTR answer, UINT answer_length, HWND callback),
                     (command, answer, answer_length, callback))
TARVELLO_LAZY_IMPORT(L"oleaut32.dll", BSTR, SysAllocStringLen, 8, (const OLECHAR* text, UINT length), (text, length))
TARVELLO_LAZY_IMPORT(L"oleaut32.dll", void, VariantInit, 4, (VARIANTARG * value), (value))

extern "C" HRESULT WINAPI CreateStdAccessibleObject(HWND hwnd, LONG object, REFIID riid, void** found) {
  static auto real = reinterpret_cast<decltype(&CreateStdAccessibleObject)>(
      Resolve(L"oleacc.dll", "CreateStdAccessibleObject"));
  return real(hwnd, object, riid, found);
}

extern "C" LRESULT WINAPI LresultFromObject(REFIID riid, WPARAM wparam, LPUNKNOWN object) {
  static auto real = reinterpret_cast<decltype(&LresultFromObject)>(Resolve(L"oleacc.dll", "LresultFromObject"));
  return real(riid, wparam, object);
}
