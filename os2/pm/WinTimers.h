// Timers on the stand-in's one clock. A timer is due when now - start >= timeout in unsigned
// 32-bit milliseconds, so the counter's wrap after 49.7 days changes nothing. WM_TIMER is made
// when the queue is read, one per due timer however late (coalesced), mp1 = the timer id.
#pragma once

#include "os2/pm/PmDefs.h"

inline constexpr ULONG TID_USERMAX = 0x7FFF;

// With a window: id 1..TID_USERMAX, restarted when it runs already. Without one (hwnd 0): a
// timer of the calling thread's queue; idTimer restarts that window-less timer when it exists,
// otherwise a new id is assigned. The id, or 0.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
