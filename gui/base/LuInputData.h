// The input's part of the library's state: the focus window, the last button press for the
// click count, the hooks on window procedures and dispatch, and the focus and key flags.
#pragma once

#include "os2/pm/PmDefs.h"
#include "tools/Types.h"

class Window;

// Window-procedure hook: (hwnd, msg, mp1, mp2, result slot); non-zero when it took the message.
using LuWndProcHook = LONG (*)(HWND, ULONG, MPARAM, MPARAM, MRESULT*);
// Dispatch hook: replaces WinDispatchMsg in the message loop.
using LuDispatchHook = void (*)(QMSG*);

struct LuInputData
{
    Window* focusWindow = nullptr;
    LuWndProcHook wndProcHook = nullptr;
    LuDispatchHook dispatchHook = nullptr;
    USHORT clickCount = 0;
    USHORT lastPressCode = 0;
    LONG lastPressX = 0, lastPressY = 0;
    ULONG lastPressTime = 0;
    ULONG lastInputTime = 0;
    BYTE cursorState = 0;
    BYTE focusChangeRunning = 0;
    BYTE clickRunning = 0;
    BYTE focusToFloatingWindow = 0;
    BYTE dropKeyReleases = 0;
    BYTE focusFrameMinimized = 0;
    BYTE contextCommandRunning = 0;
};
