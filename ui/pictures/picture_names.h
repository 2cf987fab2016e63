// The program's built-in pictures by name: which size of one to show at a display scale.
#pragma once

#include <string>

namespace ui {

// Of "<base>_16", "_24" and "_32" in the resources, the size nearest 16 pixels
// scaled (the smaller on a tie, so it fits); the plain base name when none is there.
struct SizedPicture {
  std::wstring name;
  int size = 16;
};
SizedPicture NearestPicture(const wchar_t* base, int dpi);

}  // namespace ui
