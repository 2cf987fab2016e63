#define DOCTEST_CONFIG_IMPLEMENT
#include <cstring>

#include "run_doctest.h"

namespace test {
int EndWhileBusy();
}

// The ending tests run the program's own run in a child process: this program, asked to.
int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--end-while-busy") == 0) return test::EndWhileBusy();
  return test::RunDoctest(argc, argv);
}
