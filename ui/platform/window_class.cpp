/*
 * Registers a window class in the executable's own module with an arrow cursor. A class of that
 * name already registered is left alone, so a later call keeps the first procedure and icons. A
 * failure throws Error naming the class.
 */
#include "ui/platform/window_class.h"

#include <string>

#include "ui/platform/error.h"

namespace ui {

void RegisterWindowClass(const wchar_t* class_name, WNDPROC procedure, UINT class_style, HICON icon,
                         HICON small_icon) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{sizeof existing};
  if (GetClassInfoExW(instance, class_name, &existing)) return;
  WNDCLASSEXW window_class{sizeof window_class};
  window_class.style = class_style;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hIcon = icon;
  window_class.hIconSm = small_icon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = class_name;
  if (!RegisterClassExW(&window_class)) ThrowLastError(std::wstring(L"Cannot register window class ") + class_name);
}

}  // namespace ui
