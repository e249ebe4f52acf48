// Menus: the class "#4" as a menu bar (MS_ACTIONBAR, or a frame's FID_MENU), a pull-down or popup
// menu and the system menu; WinCreateMenu, WinPopupMenu and menu tracking.
//
// Items carry a style (MIS_), attributes (MIA_), an id, a submenu window and a text in which "~"
// marks the mnemonic and "\t" starts the key text, drawn in a column of its own. In a popup
// MIS_BREAK and MIS_BREAKSEPARATOR start a new column (the latter with a line). A popup is laid
// out as a 1-pixel top edge, then its items: text items SV_CYMENU - 1 high, separators a third
// of that plus 1.
//
// Tracking runs without a loop of its own: the menu takes the focus and the mouse capture, and
// the messages reach it through the program's loop. To the owner of the root menu: WM_INITMENU
// (mp1 the menu's QWS_ID, mp2 its window) before a menu shows, WM_MENUSELECT (mp1 item id and
// the post flag, mp2 the menu; a FALSE answer to the post flag keeps the command back) for every
// highlight and for the choice, WM_MENUEND (mp1 id, mp2 window) for every menu that closes,
// before it is hidden, and last the command, posted: WM_COMMAND (CMDSRC_MENU), WM_SYSCOMMAND
// for MIS_SYSCOMMAND items, WM_HELP for MIS_HELP items. Keys: arrows, Enter, Esc (one level
// back), F10 or a lone Alt (leave), mnemonics. WM_NEXTMENU (mp1 the menu, mp2 TRUE backwards)
// asks the owner at the left or right end of a bar which menu to go on with.
#pragma once

#include "os2/pm/PmDefs.h"

struct MENUITEM
{
    SHORT iPosition;
    USHORT afStyle;
    USHORT afAttribute;
    USHORT id;
    HWND hwndSubMenu;
    ULONG hItem;
};
using PMENUITEM = MENUITEM*;

inline constexpr ULONG MM_INSERTITEM = 0x0180;
inline constexpr ULONG MM_DELETEITEM = 0x0181;
inline constexpr ULONG MM_QUERYITEM = 0x0182;
inline constexpr ULONG MM_SETITEM = 0x0183;
// MM_QUERYITEMCOUNT 0x0184, MM_QUERYITEMTEXT 0x018B, MM_SETITEMTEXT 0x018E and
// MM_ITEMIDFROMPOSITION 0x0190 are in PmDefs.h.
inline constexpr ULONG MM_STARTMENUMODE = 0x0185;
inline constexpr ULONG MM_ENDMENUMODE = 0x0186;
inline constexpr ULONG MM_REMOVEITEM = 0x0188;
inline constexpr ULONG MM_SELECTITEM = 0x0189;
inline constexpr ULONG MM_QUERYSELITEMID = 0x018A;
inline constexpr ULONG MM_QUERYITEMTEXTLENGTH = 0x018C;
inline constexpr ULONG MM_SETITEMHANDLE = 0x018D;
inline constexpr ULONG MM_ITEMPOSITIONFROMID = 0x018F;
inline constexpr ULONG MM_QUERYITEMATTR = 0x0191;
inline constexpr ULONG MM_SETITEMATTR = 0x0192;
inline constexpr ULONG MM_ISITEMVALID = 0x0193;
inline constexpr ULONG MM_QUERYITEMRECT = 0x0194;
inline constexpr ULONG WM_NEXTMENU = 0x0036;

inline constexpr USHORT MIS_TEXT = 0x0001;
inline constexpr USHORT MIS_BITMAP = 0x0002;
inline constexpr USHORT MIS_SEPARATOR = 0x0004;
inline constexpr USHORT MIS_OWNERDRAW = 0x0008;
inline constexpr USHORT MIS_SUBMENU = 0x0010;
inline constexpr USHORT MIS_SYSCOMMAND = 0x0040;
inline constexpr USHORT MIS_HELP = 0x0080;
inline constexpr USHORT MIS_STATIC = 0x0100;
inline constexpr USHORT MIS_BREAK = 0x0400;
inline constexpr USHORT MIS_BREAKSEPARATOR = 0x0800;

inline constexpr USHORT MIA_NODISMISS = 0x0020;
inline constexpr USHORT MIA_FRAMED = 0x1000;
inline constexpr USHORT MIA_CHECKED = 0x2000;
inline constexpr USHORT MIA_DISABLED = 0x4000;
inline constexpr USHORT MIA_HILITED = 0x8000;

inline constexpr SHORT MIT_END = -1;
inline constexpr SHORT MIT_NONE = -1;
inline constexpr SHORT MIT_ERROR = -1;
inline constexpr SHORT MIT_FIRST = -2;
inline constexpr SHORT MIT_LAST = -3;

inline constexpr ULONG MS_ACTIONBAR = 0x0001;

inline constexpr USHORT SC_APPMENU = 0x8015;

inline constexpr ULONG PU_POSITIONONITEM = 0x0001;
inline constexpr ULONG PU_HCONSTRAIN = 0x0002;
inline constexpr ULONG PU_VCONSTRAIN = 0x0004;
inline constexpr ULONG PU_MOUSEBUTTON1DOWN = 0x0008;
inline constexpr ULONG PU_MOUSEBUTTON2DOWN = 0x0010;
inline constexpr ULONG PU_MOUSEBUTTON3DOWN = 0x0018;
inline constexpr ULONG PU_SELECTITEM = 0x0020;
inline constexpr ULONG PU_MOUSEBUTTON1 = 0x0040;
inline constexpr ULONG PU_MOUSEBUTTON2 = 0x0080;
inline constexpr ULONG PU_MOUSEBUTTON3 = 0x0100;
inline constexpr ULONG PU_KEYBOARD = 0x0200;

// A menu template: cb, version, code page, offset of the items, item count (12 bytes); only the
// empty template is taken. The menu is created hidden with id 0 (FID_MENU when hwndParent is a
// frame). 0 for any other template.
HWND WinCreateMenu(HWND hwndParent, PVOID lpmt);
// Shows a menu with its bottom-left corner at (x, y) of hwndParent and tracks it for hwndOwner.
// PU_HCONSTRAIN and PU_VCONSTRAIN keep it inside the screen; PU_POSITIONONITEM puts item idItem
// at the point; PU_SELECTITEM highlights it. The PU_MOUSEBUTTONn flags name the buttons that
// choose; PU_MOUSEBUTTONnDOWN says that button n is held now; PU_KEYBOARD lets keys work. FALSE
// for a window that is not a menu or a menu without items.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs);

namespace os2::pm
{
void RegisterMenuClass();
// Starts menu mode on a bar with the item of the mnemonic open; false when none matches.
bool StartMenuAtMnemonic(HWND bar, USHORT ch);
// The menu being tracked (its root), 0 when none.
HWND TrackedMenu();
// Forgets the tracking (the window manager's reset; no lock held).
void ResetMenus();
} // namespace os2::pm
