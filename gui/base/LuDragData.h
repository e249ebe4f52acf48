// Drag and drop's part of the library's state: the drag running, the source's store, the drop
// target and its answer, and the document drag from frame system menus.
#pragma once

#include "gui/base/LuOwned.h"
#include "os2/pm/PmDefs.h"
#include "tools/Types.h"
#include "tools/text/String.h"

#include <memory>

class Window;

// The system-menu document drag: fills the document window's file name; TRUE starts the drag.
using LuDragHandler = BOOL (*)(Window* document, String& fileName);

struct LuDragData
{
    BYTE dragRunning = 0;
    BYTE dragSourceFlag = 0;
    LuOwned<DragStore> dragSourcePtr; // made by the first drag
    Window* dropTarget = nullptr;     // the window under a drag
    USHORT dropResult = 0, dropEnd = 0;
    std::unique_ptr<String> printTargetName;
    LuOwned<NotifyList> dragServers;
    LuDragHandler sysMenuDragHandler = nullptr;
    PFNWP savedSysMenuProc = nullptr;
};
