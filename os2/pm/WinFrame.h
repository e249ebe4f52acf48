// Frame windows: the class "#1" with its controls (title bar "#9", system menu and min/max
// buttons "#4"), layout, frame rectangles, system commands, icons and the task list.
//
// A frame lays out its controls on WM_FORMATFRAME (sent on every size change and by
// WM_UPDATEFRAME): the border (size border, dialog border or thin border), the title bar along
// the top with the system menu at its left and the min/max buttons at its right, a menu
// (FID_MENU child) below it, the client in the rest. Focus given to a frame goes on to its
// client. WM_SYSCOMMAND: SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE change the frame's state,
// SC_CLOSE sends WM_CLOSE to the client (the frame when it has none), SC_MOVE and SC_SIZE send
// WM_TRACKFRAME (TF_MOVE, or the right and bottom edges), whose default asks WM_QUERYTRACKINFO
// and tracks with WinTrackRect (os2/pm/WinTrack.h), then moves and sizes the frame. SC_NEXT
// brings the next visible sibling frame to the top and this one to the bottom. WM_CLOSE reaching the
// frame goes to the client. The "#4" windows answer MM_QUERYITEMCOUNT, MM_ITEMIDFROMPOSITION,
// MM_QUERYITEMTEXT and MM_SETITEMTEXT over their items; drawing and tracking them is the
// menus' business.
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

namespace os2::pm
{
// Registers "#1", "#4" and "#9" (done by WinInitialize).
void RegisterFrameClasses();
// Titles of the task-list entries of frames that still exist, in creation order.
std::vector<std::string> TaskListTitles();
} // namespace os2::pm
