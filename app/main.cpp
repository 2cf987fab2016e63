// The program's entry.
#include "app/desktop_app.h"
#include "ui/platform/win.h"

// RunDesktop's exit code goes through EndProgram, which ends the process outright if a worker is
// still running.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return app::EndProgram(app::RunDesktop()); }
