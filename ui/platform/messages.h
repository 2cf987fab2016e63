// The program's private message numbers, all in one place so that no two of
// its windows, nor the tests and benchmarks that run beside it in one
// process, ever read one number two ways.
#pragma once

#include "ui/platform/win.h"

namespace ui::messages {

// To the application window: failures wait in its list to be shown in the error box.
inline constexpr UINT kReport = WM_APP + 1;
// To the wake-ups' message-only window: wparam names the line woken.
inline constexpr UINT kWakeUp = WM_APP + 2;
// To a shell view: work done after the list view has finished the notification that asked for it.
inline constexpr UINT kActivateItem = WM_APP + 3;
inline constexpr UINT kRefreshView = WM_APP + 4;
inline constexpr UINT kOpenRoot = WM_APP + 5;
inline constexpr UINT kRedrawItems = WM_APP + 6;

// Not the program's: the in-process tests' own windows, the probes they post
// to the program's windows, and a benchmark's thread (posted with no window).
inline constexpr UINT kTestSentinel = WM_APP + 100;
inline constexpr UINT kTestProbe = WM_APP + 101;
inline constexpr UINT kBenchPicturesDecoded = WM_APP + 102;

}  // namespace ui::messages
