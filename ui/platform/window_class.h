// The program's own window classes, registered once per process.
#pragma once

#include "ui/platform/win.h"

namespace ui {

void RegisterWindowClass(const wchar_t* class_name, WNDPROC procedure, UINT class_style, HICON icon = nullptr,
                         HICON small_icon = nullptr);

}  // namespace ui
