/*
 * Gathers the figures the benchmarks report about their own process: wall time since creation from
 * FILETIME clocks, CPU time and memory peaks, an interval clock on the performance counter,
 * medians, and a bounded text line written to standard output and optionally appended to a file.
 * It also has helpers that make a temporary folder of empty files and check recursively whether a
 * window tree still has paint pending.
 */
#include "bench/measure.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace bench {
namespace {

// FILETIME counts 100 ns ticks, so 15,000,000 ticks become 1500 ms.
double FileTimeMs(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return static_cast<double>(value.QuadPart) / 10000.0;  // 100 ns units
}

void WriteAll(HANDLE file, const char* text, DWORD length) {
  DWORD written = 0;
  WriteFile(file, text, length, &written, nullptr);
}

}  // namespace

double MsSinceCreation() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  FILETIME creation, exit, kernel, user;
  // Gives -1 when the process times cannot be read.
  if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) return -1;
  return FileTimeMs(now) - FileTimeMs(creation);
}

ProcessFigures ReadProcessFigures() {
  ProcessFigures figures;
  // The clock first, so that reading the rest is not counted in the time.
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  FILETIME creation, exit, kernel, user;
  // If either call fails, its fields keep their zero defaults.
  if (GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) {
    figures.since_creation_ms = FileTimeMs(now) - FileTimeMs(creation);
    figures.cpu_ms = FileTimeMs(kernel) + FileTimeMs(user);
  }
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) {
    figures.peak_working_set_mb = static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
    figures.peak_pagefile_mb = static_cast<double>(memory.PeakPagefileUsage) / (1024.0 * 1024.0);
  }
  return figures;
}

// Takes the values by copy so that sorting leaves the caller's vector alone; {3, 1, 4, 2} sorts to
// 1 2 3 4, middle is 2, and the result is (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double NowMs() {
  // The frequency is read once, on the first call, by the static's initialiser.
  static const double frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return static_cast<double>(value.QuadPart);
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / frequency;
}

ResultLine::ResultLine(const char* program) {
  text_[0] = '\0';
  Append("program=");
  Append(program);
}

void ResultLine::Append(const char* text) {
  // One byte is always kept for the terminator; text beyond the room is cut off, and once the
  // buffer is full further appends add nothing.
  size_t room = sizeof text_ - length_ - 1;
  size_t length = std::strlen(text);
  if (length > room) length = room;
  std::memcpy(text_ + length_, text, length);
  length_ += length;
  text_[length_] = '\0';
}

void ResultLine::Add(const char* key, double value) {
  char item[128];
  // Items longer than 127 characters are cut off; values print with three decimals.
  std::snprintf(item, sizeof item, " %s=%.3f", key, value);
  Append(item);
}

void ResultLine::Add(const char* key, long long value) {
  char item[128];
  std::snprintf(item, sizeof item, " %s=%lld", key, value);
  Append(item);
}

void ResultLine::Emit() const {
  // Two extra bytes hold the newline and terminator, so the copy never truncates.
  char line[sizeof text_ + 2];
  int length = std::snprintf(line, sizeof line, "%s\n", text_);
  // A windowed program has a standard output only when its starter gave it one
  // (as the shell does when it runs the program through Wine).
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output && output != INVALID_HANDLE_VALUE) WriteAll(output, line, static_cast<DWORD>(length));

  wchar_t path[MAX_PATH];
  DWORD path_length = GetEnvironmentVariableW(L"TARVELLO_BENCH_OUTPUT", path, MAX_PATH);
  if (path_length == 0 || path_length >= MAX_PATH) return;
  // OPEN_ALWAYS creates the file when missing, and FILE_APPEND_DATA puts every write at its end.
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  WriteAll(file, line, static_cast<DWORD>(length));
  CloseHandle(file);
}

std::wstring FolderOfFiles(const std::wstring& name, int count, const wchar_t* stem,
                           std::initializer_list<const wchar_t*> extensions) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The count is part of the folder name, so each count gets its own folder; CREATE_NEW fails on
  // files already there, leaving them as they are.
  std::wstring folder = std::wstring(temp) + name + L"-" + std::to_wstring(count);
  CreateDirectoryW(folder.c_str(), nullptr);
  for (int i = 0; i < count; ++i) {
    wchar_t file_name[64];
    // Extensions cycle: with five extensions, file 5 takes the first again.
    swprintf(file_name, 64, L"\\%ls-%05d.%ls", stem, i, extensions.begin()[i % extensions.size()]);
    std::wstring path = folder + file_name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  return folder;
}

// A hidden window counts as having nothing to paint, and its children are not looked at; otherwise
// a non-empty update region in the window or any visible descendant answers true.
bool AnythingToPaint(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) return false;
  if (GetUpdateRect(hwnd, nullptr, FALSE)) return true;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (AnythingToPaint(child)) return true;
  }
  return false;
}

}  // namespace bench
