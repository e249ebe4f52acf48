// Frame windows: the class "#1" with its controls (title bar "#9", system menu and min/max
// buttons "#4"), layout, frame rectangles, system commands, icons and the task list.
//
// A frame lays out its controls on WM_FORMATFRAME (sent on every size change and by
// WM_UPDATEFRAME): the border (size border, dialog border or thin border), the title bar along
// the top with the system menu at its left and the min/max buttons at its right, a menu
// (FID_MENU child) below it, the client in the rest. Focus given to a frame goes on to its
// client. WM_SYSCOMMAND: SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE change the frame's state,
// SC_CLOSE sends WM_CLOSE to the client (the frame when it has none), SC_MOVE and SC_SIZE (the
// lower right corner, size-border frames only) send WM_TRACKFRAME, as a press on the title bar
// (TF_MOVE) or on a size border (the edges it lies on) does. WM_TRACKFRAME asks the frame for
// WM_QUERYTRACKINFO (its rectangle, the parent as boundary, the smallest size that holds its
// border and controls; a subclass may raise it), tracks (os2/pm/WinTrack.h) and places the frame
// where tracking ended. SC_NEXT brings the next visible sibling frame to the top and this one to
// the bottom. WM_CLOSE reaching the frame goes to the client. The "#4" windows answer
// MM_QUERYITEMCOUNT, MM_ITEMIDFROMPOSITION, MM_QUERYITEMTEXT, MM_SETITEMTEXT, MM_QUERYITEMATTR
// and MM_SETITEMATTR over their items; drawing and tracking them is the menus' business.
#pragma once

#include "os2/pm/PmDefs.h"

#include <string>
#include <vector>

inline constexpr PCSZ WC_FRAME = "#1";
inline constexpr PCSZ WC_MENU = "#4";
inline constexpr PCSZ WC_TITLEBAR = "#9";

// The frame's own style bits: FS_ flags (unused here) and WS_ bits. FCF_SHELLPOSITION places
// it at the task list's position; FCF_TASKLIST adds a task-list entry with the title. The
// client (when a class is given) is created with id FID_CLIENT and styleClient. 0 on failure.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources, PHWND phwndClient);
// fClient TRUE: prcl holds the frame rectangle and becomes the client's; FALSE: the reverse.
BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);
// The default frame procedure (what a subclassing procedure passes on to).
MRESULT WinDefFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Where a new shell-positioned frame goes: fl SWP_MOVE | SWP_SIZE with the place.
BOOL WinQueryTaskSizePos(HAB hab, ULONG idProcess, PSWP pswp);

// The task list (switch list): one entry per frame made with FCF_TASKLIST.
using HSWITCH = ULONG;
inline constexpr ULONG MAXNAMEL = 60;
struct SWCNTRL
{
    HWND hwnd = 0;
    HWND hwndIcon = 0;
    ULONG hprog = 0;
    ULONG idProcess = 0;
    ULONG idSession = 0;
    ULONG uchVisibility = 0;
    ULONG fbJump = 0;
    CHAR szSwtitle[MAXNAMEL + 4] = {};
    ULONG bProgType = 0;
};
using PSWCNTRL = SWCNTRL*;
// The entry of a frame (idProcess is not looked at), 0 when it has none.
HSWITCH WinQuerySwitchHandle(HWND hwnd, ULONG idProcess);
// 0 on success.
ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);
// Takes the title (at most MAXNAMEL characters are kept) and the visibility. 0 on success.
ULONG WinChangeSwitchEntry(HSWITCH hsw, const SWCNTRL* pswctl);

namespace os2::pm
{
// Registers "#1", "#4" and "#9" (done by WinInitialize).
void RegisterFrameClasses();
// Titles of the task-list entries of frames that still exist, in creation order.
std::vector<std::string> TaskListTitles();
} // namespace os2::pm
