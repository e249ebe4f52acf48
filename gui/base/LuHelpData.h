// The help's part of the library's state: the Help Manager instance, the help modes, the tip
// window of balloon and quick help, and the help pointer and filter.
#pragma once

#include "os2/pm/PmDefs.h"
#include "tools/Types.h"

class Help;
class Window;

struct LuHelpData
{
    Help* help = nullptr;
    ULONG helpInstance = 0;
    char helpLibraryName[257] = {};
    char helpWindowTitle[257] = {};
    Window* tipWindow = nullptr;
    HPOINTER helpPointer = 0;
    HWND balloonTarget = 0;
    USHORT tipDelay = 0;
    USHORT tipPlacement = 0;
    BYTE extHelpActive = 0, extHelpEnding = 0;
    BYTE contextHelpOn = 0, extendedHelpOn = 0, balloonHelpOn = 0, quickHelpOn = 0;
    BYTE helpRequestRunning = 0;
    BYTE helpFilterOn = 0;
    BYTE balloonAtFrameCreation = 0;
    BYTE tempBalloonState[2] = {}; // shown for a moment; was off before
    BYTE fromSystemDialog = 0;     // the request under way comes from a system standard dialog
};
