// The end of every test program's main: runs its tests, and tells a run whose
// desktop went away under it from a failure.
#pragma once

#include <doctest/doctest.h>
#include <windows.h>

#include <cstdio>

namespace test {

// Failures on a desktop that had gone, which Wine does to a program started
// just as it closed the desktop, say nothing of the desktop under test: the
// script that ran the program starts it again on seeing 75.
inline int RunDoctest(int argc, char** argv) {
  const int failed = doctest::Context(argc, argv).run();
  if (failed == 0) return 0;
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (probe) {
    DestroyWindow(probe);
    return failed;
  }
  std::fprintf(stderr, "this program's desktop went away under it: no window can be made\n");
  return 75;
}

}  // namespace test
