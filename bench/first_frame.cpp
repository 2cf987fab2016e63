// Start-up to the first complete frame, seen from outside: starts a program,
// reads a few patches of the screen over and over (the menu bar with the
// label and the button at the top left, the menu bar's far end, the
// wallpaper in the middle and at the bottom right), and waits until none has
// changed for a while. The program's first complete frame is the moment the
// patches last changed: from then on the screen showed what the program shows
// once settled. A frame is what two readings in a row agree on. The program
// is then asked to close (and ended if it does not).
//
//   first_frame.exe NAME PROGRAM [SHOT.bmp]
//
// Prints "program=NAME first_frame_ms=... cpu_ms=... peak_ws_mb=... changes=...
// first_complete=0|1": the time from just before the process was created,
// the program's CPU time and peak working set read when that last change was
// seen, how many times the patches changed, and whether the first frame that
// appeared was already the complete one (it changed once). With SHOT.bmp,
// the whole screen is saved the moment the program's window first appears,
// and once settled as SHOT.bmp.settled.bmp.
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/measure.h"

namespace {

// Quiet this long and the screen is taken as settled.
constexpr double kSettledAfterMs = 1500;
constexpr double kLongestStartMs = 30000;
constexpr int kPatch = 48;

struct Reading {
  double at_ms = 0;
  double cpu_ms = 0;
  double peak_ws_mb = 0;
};

double FileTimeMs(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return static_cast<double>(value.QuadPart) / 10000.0;
}

class ScreenPatches {
 public:
  ScreenPatches() {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Top left: the menu item, the label and the button; the menu bar's far
    // end; the wallpaper in the middle and near the bottom right.
    origins_ = {{0, 0}, {0, kPatch}, {kPatch, 0}, {kPatch * 2, 0},
                {width - kPatch, 0}, {width / 2, height / 2}, {width - kPatch * 2, height - kPatch * 2}};
    screen_ = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen_);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kPatch;
    info.bmiHeader.biHeight = -kPatch * static_cast<LONG>(origins_.size());
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
    old_ = SelectObject(memory_, bitmap_);
  }
  ~ScreenPatches() {
    SelectObject(memory_, old_);
    DeleteObject(bitmap_);
    DeleteDC(memory_);
    ReleaseDC(nullptr, screen_);
  }

  // A digest of what the patches show now.
  uint64_t Read() {
    for (size_t i = 0; i < origins_.size(); ++i) {
      BitBlt(memory_, 0, static_cast<int>(i) * kPatch, kPatch, kPatch, screen_, origins_[i].x, origins_[i].y, SRCCOPY);
    }
    GdiFlush();
    uint64_t digest = 1469598103934665603ull;
    for (size_t i = 0; i < static_cast<size_t>(kPatch) * kPatch * origins_.size(); ++i) {
      digest = (digest ^ (pixels_[i] & 0xFFFFFF)) * 1099511628211ull;
    }
    return digest;
  }

 private:
  std::vector<POINT> origins_;
  HDC screen_;
  HDC memory_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t* pixels_ = nullptr;
};

// The whole screen as a 24-bit bitmap file.
void SaveScreen(const wchar_t* path) {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  int stride = (width * 3 + 3) & ~3;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = static_cast<DWORD>(stride) * height;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + header.biSizeImage;
  HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(out, &file, sizeof file, &written, nullptr);
    WriteFile(out, &header, sizeof header, &written, nullptr);
    WriteFile(out, bits, header.biSizeImage, &written, nullptr);
    CloseHandle(out);
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

BOOL CALLBACK CloseWindowOf(HWND hwnd, LPARAM process_id) {
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == static_cast<DWORD>(process_id) && IsWindowVisible(hwnd)) PostMessageW(hwnd, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc < 3) return 2;
  std::string name;
  for (const wchar_t* c = __wargv[1]; *c; ++c) name += static_cast<char>(*c);
  std::wstring command = L"\"" + std::wstring(__wargv[2]) + L"\"";
  const wchar_t* shot = __argc > 3 ? __wargv[3] : nullptr;

  ScreenPatches patches;
  uint64_t before = patches.Read();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  double start = bench::NowMs();
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return 1;
  }

  // Every change is noted with the program's figures at that moment; the
  // last one before the quiet is the first complete frame.
  // The patches are read one after another, so a reading can straddle the
  // moment the program's window reaches the screen: a frame counts once two
  // readings in a row agree on it, and it was there from the first of them.
  uint64_t shown = before;
  uint64_t seen = before;
  double seen_at = 0;
  Reading last{};
  int changes = 0;
  for (;;) {
    uint64_t now = patches.Read();
    double at = bench::NowMs() - start;
    if (now != seen) {
      seen = now;
      seen_at = at;
    } else if (now != shown) {
      if (changes == 0 && shot) SaveScreen(shot);
      shown = now;
      ++changes;
      last.at_ms = seen_at;
      FILETIME creation, exit, kernel, user;
      if (GetProcessTimes(process.hProcess, &creation, &exit, &kernel, &user)) {
        last.cpu_ms = FileTimeMs(kernel) + FileTimeMs(user);
      }
      PROCESS_MEMORY_COUNTERS memory{};
      memory.cb = sizeof memory;
      if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
        last.peak_ws_mb = static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
      }
    } else if (changes > 0 && shown != before && at - last.at_ms >= kSettledAfterMs) {
      break;
    }
    if (at > kLongestStartMs || WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      if (code == STILL_ACTIVE) {
        std::fprintf(stderr, "%s: the screen had not settled after %.0f ms (%d changes)\n", name.c_str(), at, changes);
      } else {
        std::fprintf(stderr, "%s: the program ended after %.0f ms with code %#lx (%d changes)\n", name.c_str(), at,
                     static_cast<unsigned long>(code), changes);
      }
      TerminateProcess(process.hProcess, 1);
      return 1;
    }
  }

  if (shot) SaveScreen((std::wstring(shot) + L".settled.bmp").c_str());
  bench::ResultLine line(name.c_str());
  line.Add("first_frame_ms", last.at_ms);
  line.Add("cpu_ms", last.cpu_ms);
  line.Add("peak_ws_mb", last.peak_ws_mb);
  line.Add("changes", static_cast<long long>(changes));
  line.Add("first_complete", static_cast<long long>(changes == 1));
  line.Emit();

  // Closed as a person would close it; ended if it will not go.
  EnumWindows(CloseWindowOf, static_cast<LPARAM>(process.dwProcessId));
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The next run starts from the same screen.
  double gone = bench::NowMs();
  while (patches.Read() != before && bench::NowMs() - gone < 5000) Sleep(10);
  return 0;
}
