// The application window's handling of system-wide changes: colours (WM_SYSCOLORCHANGE) and
// values (WM_SYSVALUECHANGED and message 0x008E, taken as the same), each read again and then
// told to the application and every window by SysChange.
#pragma once

#include "os2/pm/PmDefs.h"

inline constexpr ULONG WM_LU_SYSVALUECHANGED2 = 0x008E;
inline constexpr USHORT SYSCHANGE_COLORS = 0x0002;
inline constexpr USHORT SYSCHANGE_VALUES = 0x8009;

// TRUE when msg is one of the three and was handled.
BOOL HandleSystemChange(ULONG msg);
// Application::SysChange, then for every top-level system window in list order the window and
// its children in child order, depth first; children that are frame windows are left out.
void BroadcastSysChange(USHORT flags);
