// Running a script file chosen in the explorer: read from the disk, then its
// command carried out through the system actions.
#pragma once

#include <string>

#include "ui/platform/win.h"

namespace commands {

// Reads the file (never a device or a pipe) and does what its first line says;
// throws an Error naming the file when it cannot be read or its command cannot be run.
void RunScriptFile(HWND owner, const std::wstring& path);

}  // namespace commands
