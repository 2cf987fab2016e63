// The system DLLs that load on first use rather than with the program: the
// shell, its light-weight utilities, the multimedia library and the
// accessibility libraries (delay-imported: cmake/delay_load.cmake).
#pragma once

namespace ui {

// Loads the DLL from the system directory now, so that a missing one is
// reported as an Error (naming it) rather than met by a call that cannot be
// made. A subsystem calls it before its first use of the DLL; once it has
// succeeded it costs a lookup.
void RequireSystemLibrary(const wchar_t* dll);

}  // namespace ui
