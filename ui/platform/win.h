// The one place that pulls in the platform's headers, with the same settings
// for every file of the component layer.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <wrl/client.h>

namespace ui {
using Microsoft::WRL::ComPtr;

// A colour in a creation table: an RGB value, or a system colour by index,
// read only when an element is made, so the table needs no code at start.
constexpr COLORREF SystemColor(int index) { return 0x80000000u | static_cast<COLORREF>(index); }
inline COLORREF ResolveColor(COLORREF color) {
  return (color & 0x80000000u) ? GetSysColor(static_cast<int>(color & 0xFFu)) : color;
}
}
