// The translation of native mouse, focus, move, size, activation and paint messages into the
// virtual events of Window. Each translator answers whether the system default is still to run.
#pragma once

#include "os2/pm/PmDefs.h"

class Window;

// Sets the focus through the application window's queue (WM_USER+110) so that it lands after
// the focus change now running; without an application window at once.
void SetFocusDeferred(HWND target);
// The application window's handling of WM_USER+110.
void ApplyDeferredFocus(HWND target, HWND focusWhenPosted);

BOOL TranslateMouseMove(Window* window, MPARAM mp1, MPARAM mp2);
BOOL TranslateButtonDown(Window* window, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL TranslateButtonUp(Window* window, ULONG msg, MPARAM mp1, MPARAM mp2);
// WM_CONTEXTMENU (command 1) and WM_BEGINDRAG (command 2).
BOOL TranslateCommand(Window* window, USHORT command, MPARAM mp1);
BOOL TranslateMove(Window* window);
BOOL TranslateSize(Window* window, MPARAM mp2);
BOOL TranslateFocus(Window* window, BOOL gained);
BOOL TranslateActivate(Window* window, BOOL active);
// The application window's WM_USER+180: whether the application is still active.
void CheckApplicationActive();
// WM_PAINT of an own-drawn window; the paint default-ran mark.
// afterPaint runs on the paint PS once Paint has returned (the library-drawn controls' focus
// rectangle and face).
BOOL TranslatePaint(Window* window, HWND hwnd, void (*afterPaint)(Window*) = nullptr);
// Fills the rectangle (window coordinates) with the window's background brush.
void EraseBackground(Window* window, HPS ps, const RECTL& rect);
// Whether EraseBackground covers every pel of the rectangle it is given.
bool ErasesWholly(const Window* window);
// The mouse code of a message's keyboard flags and the buttons held.
USHORT MouseCode(ULONG msg, USHORT kc, bool move);
USHORT MouseMode(USHORT code, bool move);
