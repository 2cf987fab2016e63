// What assistive technology reads from a control beyond the platform's
// standard object for it: a name the control does not paint, and the rows of
// a list box that draws them itself.
#pragma once

#include <optional>
#include <string>

#include "ui/platform/win.h"

namespace ui {

struct AccessibleAnswer {
  std::wstring name;     // the control's own name; empty: the standard object's
  long extra_state = 0;  // STATE_SYSTEM_* flags added to the standard object's own state
  // For a list box that draws its rows itself and keeps no strings: a row's
  // name, asked of the list's window each time (the object may outlive it);
  // none for a row it does not have. Null: no rows of the program's own.
  std::optional<std::wstring> (*row_name)(HWND list, long row) = nullptr;
};

// Answers WM_GETOBJECT for the window's client object; 0 for another object or
// with no standard one to build on. Throws, once, when the libraries are missing.
LRESULT AnswerGetObject(HWND hwnd, WPARAM wparam, LPARAM lparam, const AccessibleAnswer& answer);

}  // namespace ui
