#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace test {
int EndWhileBusy();
}

namespace {

// Whether this process can still make a window of its own on its desktop.
bool DesktopWhole() {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

}  // namespace

// The ending tests run the program's own run in a child process: this program, asked to.
int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--end-while-busy") == 0) return test::EndWhileBusy();
  const int failed = doctest::Context(argc, argv).run();
  // Failures on a desktop that had gone, which Wine does to a program started
  // just as it closed the desktop, say nothing of the desktop under test: the
  // script that ran this program starts it again on seeing 75.
  if (failed != 0 && !DesktopWhole()) {
    std::fprintf(stderr, "this program's desktop went away under it: no window can be made\n");
    return 75;
  }
  return failed;
}
