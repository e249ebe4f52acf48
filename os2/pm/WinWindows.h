// Windows and window classes: registration, creation of object and plain windows, destruction,
// subclassing, the default window procedure, window words, relations, text, enabling, showing,
// focus and pending paint. Handles carry a slot and a generation: a destroyed window's handle
// stays invalid when its slot is reused.
#pragma once

#include "os2/pm/PmDefs.h"

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
// hwndParent HWND_DESKTOP or HWND_OBJECT for top-level and object windows. WM_CREATE is sent
// with (pCtlData, CREATESTRUCT*); a non-zero answer destroys the window and gives 0. A window
// created with a size then gets WM_SIZE (0 -> new size).
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams);
// WM_DESTROY goes to the window, then to its children (each before its own children).
BOOL WinDestroyWindow(HWND hwnd);
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
// WM_HITTEST: HT_ERROR for a disabled window, else HT_NORMAL.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

BOOL WinIsWindow(HAB hab, HWND hwnd);
HAB WinQueryAnchorBlock(HWND hwnd);
BOOL WinQueryWindowProcess(HWND hwnd, PID* ppid, TID* ptid);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
// Moves hwnd (with its children) under a new parent at the top of its siblings, keeping its
// position relative to the parent. FALSE for a parent that is the window or lies inside it.
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch);

// Window words: index 0, 4, 8 ... name the class's slots (each holds a pointer); QWS_ID,
// QWL_STYLE, QWP_PFNWP and QWL_HMQ the window's own fields.
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);

// WM_ENABLE (mp1 the new state) when the state changes.
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
// WinSetWindowPos with SWP_SHOW or SWP_HIDE (and SWP_NOADJUST): WM_SHOW (mp1 the new state)
// when the state changes, the window repainted when shown, what it covered when hidden.
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
// Sets or clears WS_VISIBLE alone: no message, nothing repainted; drawing into the window shows
// only while it is set.
BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowVisible(HWND hwnd);

// WinFocusChange with no flags (os2/pm/WinInput.h: the losing side hears first).
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
HWND WinQueryFocus(HWND hwndDesktop);

// Adds to or takes from the update region (window coordinates; null: the whole window, which
// asks for a WM_PAINT even of a window of no size). WinDefWindowProc's WM_PAINT validates all.
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
