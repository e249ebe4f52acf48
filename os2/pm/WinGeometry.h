// Window positions, sizes and z-order, coordinate mapping, hit finding and the update region.
// PM coordinates: origin bottom left, right and top edges exclusive; a window's position is
// relative to its parent. Siblings keep creation order unless SWP_ZORDER moves one.
#pragma once

#include "os2/pm/PmDefs.h"

// Order of what is sent: WM_ADJUSTWINDOWPOS (unless SWP_NOADJUST; the window may change the
// SWP), WM_CALCVALIDRECTS (a size change of a class without CS_SIZEREDRAW), WM_SHOW, WM_SIZE
// (old size, new size), WM_MOVE (CS_MOVENOTIFY classes, when x or y changed). SWP_MINIMIZE puts
// the window at the parent's bottom left in icon size, SWP_MAXIMIZE fills the parent, both
// keeping the normal place for SWP_RESTORE. A size change invalidates what the window cannot
// keep; a move, hide or shrink invalidates what it uncovers in the parent (unless SWP_NOREDRAW).
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
// fl carries SWP_MINIMIZE, SWP_MAXIMIZE and SWP_SHOW or SWP_HIDE for the state.
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
// Converts points from one window's coordinates to another's (HWND_DESKTOP: the screen).
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
// The topmost visible child of hwndParent at the point (parent coordinates), with fChildren
// the deepest such descendant; hwndParent itself when no child is there, 0 when the point lies
// outside it. fLock is ignored.
HWND WinWindowFromPoint(HWND hwndParent, PPOINTL pptl, BOOL fChildren);

// Bounding rectangle of the update region; FALSE when nothing is invalid.
BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl);

// While a window is locked, neither it nor its descendants get WM_PAINT; unlocking (hwndLock 0)
// repaints the whole tree. One window at a time: FALSE while another is locked.
BOOL WinLockWindowUpdate(HWND hwndDesktop, HWND hwndLock);
