// The routing of help: the message filter that runs ahead of every message while a help mode is
// on (extended help, balloon and quick help tips, F1), the library's help-at-point message
// (WM_USER+100) and the Help Manager's HK_HELP hook.
#pragma once

#include "os2/pm/PmDefs.h"

class Window;
class HelpEvent;
class MessBox;

// TRUE when the message is consumed. The procedures' form skips the message the queue dispatch
// is delivering, which the dispatch's form has already seen.
BOOL HelpModeFilter(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL HelpModeFilterQueued(const QMSG& qmsg);
// Around WinDispatchMsg of a message the queued form has seen; the one marked before (a loop
// inside a handler dispatches its own).
const QMSG* HelpFilterDispatching(const QMSG* qmsg);

// WM_USER+100: mp1 the mode, mp2 the screen position (y counted from the bottom).
void HelpAtPoint(Window* window, MPARAM mp1, MPARAM mp2);

// The HK_HELP hook of the help modes.
BOOL HelpHook(HAB hab, ULONG mode, ULONG topic, ULONG subtopic, PRECTL position);

// Whether a menu is open or a popup menu is running.
BOOL HelpMenuIsOpen();
// Set while the filter is inside its own handling, and while it delivers a tip request that
// follows the mouse.
BOOL HelpFilterBusy();
BOOL HelpTipFollowsMouse();

// What the menus give the help routing; the menu layer sets them. Null entries: no library menus
// take part (the requests go nowhere, a menu balloon is hidden).
struct HelpMenuRoutes
{
    // TRUE when the native item id is an item (id 1000 or more) of a library menu; that menu got
    // RequestHelp(event) with the item as its current item.
    BOOL (*itemHelp)(USHORT id, const HelpEvent& event) = nullptr;
    // The application menu's RequestHelp with item 0; FALSE without an application menu.
    BOOL (*appMenuHelp)(const HelpEvent& event) = nullptr;
    // WM_MENUSELECT in balloon help: TRUE when the item of the menu window belongs to a library
    // menu other than the application menu bar; its rectangle on the screen (native coordinates).
    BOOL (*balloonItemRect)(HWND menu, USHORT id, RECTL& rect) = nullptr;
};
void SetHelpMenuRoutes(const HelpMenuRoutes& routes);

// The message box running (LUDATA) is asked for help with its RequestHelp; a handler set here
// answers instead (tests).
using MessBoxHelpHandler = void (*)(MessBox* box, const HelpEvent& event);
void SetMessBoxHelpHandler(MessBoxHelpHandler handler);
