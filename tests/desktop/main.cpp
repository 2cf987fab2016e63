#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <windows.h>

#include <cstring>

namespace test {
int EndWhileBusy();
}

// The ending tests run the program's own run in a child process: this program, asked to.
int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--end-while-busy") == 0) return test::EndWhileBusy();
  if (argc == 2 && std::strcmp(argv[1], "--hold-desktop") == 0) {
    // While a window of it lives, the system never closes the desktop for
    // want of users, which it does a second after the last one leaves, and a
    // test starting at that moment could make no window at all.
    HWND holder = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    MSG message;
    while (holder && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return holder ? 0 : 1;
  }
  return doctest::Context(argc, argv).run();
}
