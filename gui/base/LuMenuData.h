// The menus' part of the library's state: the menu and item indexes, the open-menu stack, the
// popup menu running, and the accelerators of the application and of its menu.
#pragma once

#include "gui/base/LuOwned.h"
#include "os2/pm/PmDefs.h"
#include "tools/Types.h"
#include "tools/containers/Container.h"
#include "tools/containers/UniqueIndex.h"

#include <memory>

class Menu;
class PopupMenu;

struct LuMenuData
{
    LuOwned<MenuBar> resMenuBar; // made by Application::InitAppRes
    LuOwned<AppAccelList> appAccelerators;
    LuOwned<MenuAccelTable> menuAccelTable;
    BYTE menuAccelEnabled = 0;
    std::unique_ptr<UniqueIndex> menuItemIndex; // first id 1000
    std::unique_ptr<UniqueIndex> menuIndex;     // by native id, first id 0
    std::unique_ptr<Container> openMenus;       // a stack, top last
    BYTE openMenuLevel = 0;
    BYTE menuHighlightPending = 0;
    // PopupMenu::Execute: the popup running and the one it replaced, its native window, the
    // two words and the position of the request, and the in-execute flags.
    PopupMenu* popupState[2] = {};
    HWND popupHwnd = 0;
    USHORT popupWord[2] = {};
    LONG popupPos[2] = {};
    BYTE popupFlag[2] = {};
    // The menu and item of a running Highlight or Select, the last item chosen, the menu
    // procedure saved under a popup's height correction, items per popup column.
    Menu* curMenu = nullptr;
    USHORT curMenuItem = 0;
    USHORT lastMenuItem = 0;
    PFNWP savedMenuProc = nullptr;
    USHORT menuItemsPerColumn = 0;
};
