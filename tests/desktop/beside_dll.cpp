// A loadable DLL that the tests put beside themselves: the program must never take it for a system library.
extern "C" __declspec(dllexport) int TarvelloBeside() { return 1; }
