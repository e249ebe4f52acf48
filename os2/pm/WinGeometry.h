// Window positions, sizes and z-order, coordinate mapping, hit finding and the update region.
// PM coordinates: origin bottom left, right and top edges exclusive; a window's position is
// relative to its parent. Siblings keep creation order unless SWP_ZORDER moves one.
#pragma once

#include "os2/gpi/GpiDefs.h"
#include "os2/pm/PmDefs.h"

// Order of what is sent: WM_ADJUSTWINDOWPOS (unless SWP_NOADJUST; the window may change the
// SWP), WM_CALCVALIDRECTS (a size change of a class without CS_SIZEREDRAW), WM_SHOW, WM_SIZE
// (old size, new size), WM_MOVE (when x or y changed: to the window and every window inside it
// whose class has CS_MOVENOTIFY, as their screen place changed with it). SWP_MINIMIZE puts
// the window at the parent's bottom left in icon size, SWP_MAXIMIZE fills the parent, both
// keeping the normal place for SWP_RESTORE. A size change invalidates what the window cannot
// keep; a move alone carries the window's pixels along (what shows now without pixels from its
// old place is invalidated), a move with a size change invalidates it all; a move, hide or
// shrink invalidates what it uncovers in the parent (unless SWP_NOREDRAW);
// what a top-level window uncovers (here or by its destruction) the desktop fills with
// SYSCLR_BACKGROUND at once.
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

// While a window is locked, neither it nor its descendants get WM_PAINT or show drawing;
// unlocking (hwndLock 0) repaints the whole tree. HWND_DESKTOP locks every window while the
// screen PS still draws (tracking rectangles). One at a time: FALSE while another is locked.
BOOL WinLockWindowUpdate(HWND hwndDesktop, HWND hwndLock);

// Sends WM_PAINT now to the window and to each descendant with something to repaint, parents
// first; windows in a tree locked by WinLockWindowUpdate wait. HWND_DESKTOP: every window.
BOOL WinUpdateWindow(HWND hwnd);
// Moves the window's pixels inside prclScroll (null: the whole window) by dx, dy (up and right
// positive), touching nothing outside prclClip (null: the whole window). Pixels that cannot come
// from the move (the uncovered part, or what was hidden by another window or a child) make the
// update region: returned as RGN_NULL, RGN_RECT or RGN_COMPLEX with its bounds in prclUpdate,
// and invalidated with SW_INVALIDATERGN. Invalid parts of the area move with the pixels.
// SW_SCROLLCHILDREN moves the children that lie in prclScroll (all without one) alike; others
// keep their place and pixels. hrgnUpdate must be 0. RGN_ERROR for a bad window or flag.
LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip,
                     HRGN hrgnUpdate, PRECTL prclUpdate, ULONG fs);
