// Accelerator tables: WinCreateAccelTable, a table per frame (WinSetAccelTable), and the system
// table that a frame consults after its own when WM_TRANSLATEACCEL reaches it.
//
// An entry matches a key press (or, with AF_LONEKEY, the release of a key pressed alone) by its
// virtual key (AF_VIRTUALKEY), character (AF_CHAR, letters either case) or scan code
// (AF_SCANCODE), with exactly the Shift, Ctrl and Alt state of AF_SHIFT, AF_CONTROL, AF_ALT. A
// match rewrites the QMSG to WM_COMMAND, WM_SYSCOMMAND (AF_SYSCOMMAND) or WM_HELP (AF_HELP) for
// the frame, mp1 the command, mp2 CMDSRC_ACCELERATOR. The system table: F1 -> WM_HELP; F10 and a
// lone Alt -> SC_APPMENU; Alt+Space and Shift+Esc -> SC_SYSMENU; Alt+F4 SC_CLOSE, Alt+F5
// SC_RESTORE, Alt+F7 SC_MOVE, Alt+F8 SC_SIZE, Alt+F9 SC_MINIMIZE, Alt+F10 SC_MAXIMIZE, Ctrl+Esc
// SC_TASKMANAGER.
#pragma once

#include "os2/pm/PmDefs.h"

using HACCEL = LHANDLE;

struct ACCEL
{
    USHORT fs;
    USHORT key;
    USHORT cmd;
};

// cAccel entries follow the header (the array is declared with one).
struct ACCELTABLE
{
    USHORT cAccel;
    USHORT codepage;
    ACCEL aaccel[1];
};
using PACCELTABLE = ACCELTABLE*;

inline constexpr USHORT AF_CHAR = 0x0001;
inline constexpr USHORT AF_VIRTUALKEY = 0x0002;
inline constexpr USHORT AF_SCANCODE = 0x0004;
inline constexpr USHORT AF_SHIFT = 0x0008;
inline constexpr USHORT AF_CONTROL = 0x0010;
inline constexpr USHORT AF_ALT = 0x0020;
inline constexpr USHORT AF_LONEKEY = 0x0040;
inline constexpr USHORT AF_SYSCOMMAND = 0x0100;
inline constexpr USHORT AF_HELP = 0x0200;

// 0 for a null table.
HACCEL WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable);
BOOL WinDestroyAccelTable(HACCEL haccel);
// Copies the table into pAccelTable (cbCopyMax bytes at most); with a null buffer the size it
// needs. 0 for no table.
ULONG WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax);
// haccel 0 takes the frame's table away.
BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame);
// Translates a WM_CHAR by the table (0: the system table) for the frame; TRUE when it did.
BOOL WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg);

namespace os2::pm
{
// The frame's table, then the system table.
bool TranslateFrameAccel(HWND frame, QMSG* qmsg);
} // namespace os2::pm
