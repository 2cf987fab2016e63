// What the program does differently under Wine, the platform it is tested on,
// and why. Each is taken only when the program finds itself there: a Windows
// user runs none of it.
#pragma once

#include <cstddef>

#include "ui/platform/win.h"

namespace ui::wine {

// Whether the program runs under Wine (its ntdll exports wine_get_version).
bool Detected();

// A layered window's first show (desktop/first_show.cpp): kept off screen
// while it draws, then put on screen opaque, still layered, with all it drew.
// On Windows that is alpha 0, then alpha 255. Wine puts a layered window on
// screen as soon as its attributes are set, and its alpha needs a compositing
// manager, which a plain X desktop lacks: a window at alpha 0 would be seen
// while it draws. So there the window stays layered without attributes (on
// screen nothing) until it is drawn whole.
void HideLayeredWindowWhileDrawn(HWND window);
void ShowDrawnLayeredWindow(HWND window);

// Wine's list view leaves the items of an owner-data icon view at one place
// until they are arranged; Windows places them itself, as the view's style
// asks. And Wine arranges them itself with redrawing on, invalidating the
// items one by one (at its first paint with items, and with LVS_AUTOARRANGE
// when redrawing is turned back on or the view is resized), which with 20,000
// items kept the desktop from answering for 3 to 15 seconds. So there the
// view is made without LVS_AUTOARRANGE (the style this gives back), its first
// paint's measuring is done as it is made (MeasureOwnerDataIcons, with one
// item, on a one-pixel device context), and PlaceOwnerDataIcons places the
// items, called with redrawing off.
DWORD OwnerDataIconStyle(DWORD style);
void MeasureOwnerDataIcons(HWND list);
void PlaceOwnerDataIcons(HWND list);

// Brings a large block just allocated into memory before it is written: one
// call per megabyte, where each page's first write would fault on its own and
// a fault costs Wine under a virtual machine far more than the write. Nothing
// off Wine, where the lock it uses is refused beyond the small minimum working set.
void BringIn(void* block, size_t bytes);

}  // namespace ui::wine
