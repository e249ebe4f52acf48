// Mouse capture and routing, the key state, double clicks, activation and focus changes, and
// the alarm.
//
// Mouse input comes in at a screen point: the capture window takes it, else the topmost
// visible window there that does not answer WM_HITTEST with HT_TRANSPARENT (the window beneath
// is asked next); HT_ERROR and HT_DISCARD drop the message. A press of the same button within
// the double-click time (system value 1) and distance (system values 2 and 3, inclusive) of
// the one before becomes WM_BUTTONnDBLCLK; the press after a double click starts over. The
// message carries the window point (mp1: x, y) and the hit-test answer and KC_ flags (mp2).
// As mouse messages are taken from the queue, the one named by system value SV_CONTEXTMENU is
// followed by WM_CONTEXTMENU, and the first move with button 2 held beyond the double-click
// distance of its press by WM_BEGINDRAG (both: mp1 the point, mp2 FALSE for the pointer).
//
// Focus changes come losing side first: WM_FOCUSCHANGE (mp1 the other window, mp2 low word
// FALSE) to the window losing the focus; when the active top-level window changes,
// WM_SETSELECTION (FALSE) and WM_ACTIVATE (FALSE, the window) to the one losing activation;
// WM_SETFOCUS (gainer, FALSE) to the loser; the frames being activated come to the top
// (WinFocusChange); then WM_FOCUSCHANGE (TRUE) to the gainer, WM_ACTIVATE (TRUE) and
// WM_SETSELECTION (TRUE) to the newly active window, WM_SETFOCUS (loser, TRUE) to the gainer.
// The sends cross threads, so a window of another queue (another program) takes part in the
// same order.
#pragma once

#include "os2/pm/PmDefs.h"

// hwnd 0 releases. FALSE for a window that does not exist.
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND WinQueryCapture(HWND hwndDesktop);

// The state of a key or button as of the input messages this process has taken from its
// queues: 0x8000 while down, bit 0 toggled by every press.
LONG WinGetKeyState(HWND hwndDesktop, LONG vkey);

// Activates hwnd's top-level window and gives the focus to the window that last had it there
// (the top-level window itself the first time).
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND WinQueryActiveWindow(HWND hwndDesktop);
// As WinSetFocus; fl travels in the high word of WM_FOCUSCHANGE's second parameter. Each frame
// the change activates (the top-level window, and any frame inside another window the focus
// enters) comes to the top of its siblings first, unless fl has FC_NOBRINGTOTOP.
BOOL WinFocusChange(HWND hwndDesktop, HWND hwndNewFocus, ULONG fl);
inline constexpr ULONG FC_NOBRINGTOTOP = 0x0001;

inline constexpr ULONG WA_WARNING = 0;
inline constexpr ULONG WA_NOTE = 1;
inline constexpr ULONG WA_ERROR = 2;
// Recorded, never sounded (os2::pm::AlarmCount).
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);
