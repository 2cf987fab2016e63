// The system DLLs that load on first use rather than with the program: the
// shell, its light-weight utilities, the multimedia library and the
// accessibility libraries (delay-imported: cmake/delay_load.cmake).
#pragma once

namespace ui {

// Loads the DLL from the system directory before its first use, so that a
// missing one is an Error naming it rather than a call that cannot be made.
void RequireSystemLibrary(const wchar_t* dll);

}  // namespace ui
