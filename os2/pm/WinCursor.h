// The text cursor: one for the whole system, belonging to one window. It is created hidden;
// WinShowCursor(TRUE) undoes one hide. Destroying its window destroys it.
#pragma once

#include "os2/pm/PmDefs.h"

inline constexpr ULONG CURSOR_SOLID = 0x0000;
inline constexpr ULONG CURSOR_HALFTONE = 0x0001;
inline constexpr ULONG CURSOR_FRAME = 0x0002;
inline constexpr ULONG CURSOR_FLASH = 0x0004;
inline constexpr ULONG CURSOR_SETPOS = 0x8000;

struct CURSORINFO
{
    HWND hwnd;
    LONG x;
    LONG y;
    LONG cx;
    LONG cy;
    ULONG fs;
    RECTL rclClip;
};
using PCURSORINFO = CURSORINFO*;

// Window coordinates. cx 0 gives the border width. CURSOR_SETPOS moves the existing cursor of
// the window (FALSE when it has none) and keeps everything else. prclClip null: the window.
BOOL WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, PRECTL prclClip);
BOOL WinDestroyCursor(HWND hwnd);
BOOL WinShowCursor(HWND hwnd, BOOL fShow);
// FALSE when no cursor exists; fs gains no bit for visibility: see os2::pm::CursorVisible.
BOOL WinQueryCursorInfo(HWND hwndDesktop, PCURSORINFO pCursorInfo);

namespace os2::pm
{
bool CursorVisible();
// For the window drawing the cursor in its paint: whether it shows now (created, not hidden
// and, when flashing, in the on phase of the stand-in's clock), and where (window coordinates).
// The phase is remembered as the one drawn.
bool CursorShowsNow(HWND hwnd, RECTL& where);
} // namespace os2::pm
