// The multiple-document interface's part of the library's state: the client window, the
// document windows and the active one, the window menu, and the cascade layout.
#pragma once

#include "os2/pm/PmDefs.h"
#include "tools/Types.h"
#include "tools/containers/Container.h"

#include <memory>

class PopupMenu;
class Window;

struct LuMdiData
{
    HWND mdiClient = 0;
    PopupMenu* mdiWindowMenu = nullptr;
    std::unique_ptr<Container> mdiWindows; // block size 1024
    Window* activeMdiWindow = nullptr;
    HWND deferredMdiDeactivation = 0; // the frame whose deactivation waits
    LONG mdiClientWidth = 0, mdiClientHeight = 0;
    USHORT cascadeCounter = 0, cascadeRows = 0;
    LONG cascadeStep = 0;
    PFNWP savedMdiFrameProc = nullptr;
};
