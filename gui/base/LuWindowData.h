// The window tree's part of the library's state: the window being created, the frame and
// control procedures the library subclassed, the window index, the floating windows, and the
// geometry changes running.
#pragma once

#include "os2/pm/PmDefs.h"
#include "tools/Types.h"

class Container;
class UniqueIndex;
class Window;

struct LuWindowData
{
    Window* windowUnderCreation = nullptr;
    Window* firstSystemWindow = nullptr;
    Window* popupFloatingWindow = nullptr;
    HWND externalWindow = 0; // the native window the next library window adopts
    HWND showingComboBox = 0;
    UniqueIndex* windowIndex = nullptr; // native control ids to windows, first id 500
    PFNWP savedWorkFrameProc = nullptr;
    PFNWP savedComboEntryProc = nullptr;
    BYTE geometryChangeRunning = 0;
    BYTE layoutRunning = 0;
    BYTE resizeRunning = 0;
    BYTE relayoutPending = 0;
    // Floating windows: their title bars show active while the flag is set; the window the frames
    // re-activate with the application's title; the procedure their frames had before.
    Container* floatingWindows = nullptr;
    BYTE floatingWindowsActive = 0;
    HWND floatReactivationWindow = 0;
    PFNWP savedFloatFrameProc = nullptr;
};
