#include "ui/pictures/picture_names.h"

#include <cstdlib>

#include "ui/platform/dpi.h"

namespace ui {

SizedPicture NearestPicture(const wchar_t* base, int dpi) {
  int wanted = ScaleFrom96(16, dpi);
  HMODULE module = GetModuleHandleW(nullptr);
  SizedPicture best{base, 16};
  for (int size : {16, 24, 32}) {
    std::wstring name = std::wstring(base) + L"_" + std::to_wstring(size);
    if (!FindResourceW(module, name.c_str(), RT_RCDATA)) continue;
    // Only a nearer size replaces one found: on a tie the smaller, found first, stays.
    if (best.name == base || std::abs(size - wanted) < std::abs(best.size - wanted)) best = {name, size};
  }
  return best;
}

}  // namespace ui
