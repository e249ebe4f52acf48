// Tracking rectangles (moving and sizing frames with the mouse or the keyboard), reparenting and
// flashing windows.
//
// WinTrackRect runs its own loop on the calling thread's queue: mouse moves drag the edges named
// by TRACKINFO.fs (TF_MOVE all four), held to the minimum and maximum tracking sizes and, with
// TF_ALLINBOUNDARY, inside the boundary; a button release or Enter ends it (TRUE), Esc cancels
// it (FALSE, the rectangle as it was); arrow keys move the tracked edges by the keyboard step.
// Other messages are dispatched meanwhile. When nothing waits (and no scripted step brings
// anything) without a presenter, tracking ends where it is: there is no user to wait for.
// Meanwhile the desktop is locked (WinLockWindowUpdate), the rectangle's border band (cxBorder
// by cyBorder) shows inverted on the screen PS (hps, or one of its own when 0) and the pointer
// shows what is tracked (SPTR_MOVE, SPTR_SIZEWE, SPTR_SIZENS, SPTR_SIZENWSE, SPTR_SIZENESW).
#pragma once

#include "os2/pm/PmDefs.h"

// WM_QUERYTRACKINFO, the TF_ flags and TRACKINFO are in os2/pm/PmDefs.h.

BOOL WinTrackRect(HWND hwndTrack, HPS hps, PTRACKINFO pti);

// Starts or stops flashing a frame (recorded: os2::pm::IsFlashing).
BOOL WinFlashWindow(HWND hwnd, BOOL fFlash);

namespace os2::pm
{
bool IsFlashing(HWND hwnd);
// How many times the window was set flashing since it was created.
ULONG FlashCount(HWND hwnd);
} // namespace os2::pm
