/*
 * Builds a dialog from the inside out: the caller gives the inner size, and the frame is made,
 * measured, placed and then filled with controls. The frame must exist first, since
 * WinCalcFrameRect works from its borders and title bar. The origin handed back is the base for
 * placing controls, whose coordinates count from the frame's corner.
 */
#include "os2/pm/WinStdDlgFrame.h"

#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

namespace os2::pm
{
HWND MakeStdDialogFrame(HWND parent, HWND owner, PCSZ title, USHORT id, LONG cx, LONG cy, bool centre, LONG x,
                        LONG y, POINTL& origin)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    const HWND dlg = WinCreateStdWindow(parent ? parent : HWND_DESKTOP, FS_DLGBORDER, &fcf, nullptr, title, 0,
                                        0, 0, nullptr);
    if (!dlg)
        return 0;
    WinSetWindowUShort(dlg, QWS_ID, id);
    // The desktop as owner counts as no owner.
    WinSetOwner(dlg, owner == HWND_DESKTOP ? 0 : owner);
    RECTL frame{0, 0, cx, cy};
    // FALSE turns the inner rectangle into the frame around it; its corner may move off 0, so the
    // size comes from the differences.
    WinCalcFrameRect(dlg, &frame, FALSE);
    const LONG fcx = frame.xRight - frame.xLeft, fcy = frame.yTop - frame.yBottom;
    if (centre)
    {
        // Centring replaces the caller's x and y: a 400 wide frame on a 1024 screen gets x = 312.
        x = (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - fcx) / 2;
        y = (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - fcy) / 2;
    }
    WinSetWindowPos(dlg, 0, x, y, fcx, fcy, SWP_MOVE | SWP_SIZE);
    // The reverse calculation, with the frame at 0,0, leaves the border widths as the inner
    // corner.
    RECTL inner{0, 0, fcx, fcy};
    WinCalcFrameRect(dlg, &inner, TRUE);
    origin = {inner.xLeft, inner.yBottom};
    return dlg;
}

HWND StdDialogControl(HWND dlg, PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id)
{
    return WinCreateWindow(dlg, cls, text, style | WS_VISIBLE, x, y, cx, cy, dlg, HWND_TOP, id, nullptr,
                           nullptr);
}

void StdDialogButtons(HWND dlg, LONG l, LONG b, PCSZ okText, USHORT okId, USHORT cancelId, bool help,
                      USHORT helpId)
{
    StdDialogControl(dlg, WC_BUTTON, okText, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP, l + 10,
                     b + 10, 80, 24, okId);
    StdDialogControl(dlg, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, l + 100, b + 10, 80, 24, cancelId);
    if (help)
        StdDialogControl(dlg, WC_BUTTON, "Help", BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS | WS_TABSTOP,
                         l + 190, b + 10, 80, 24, helpId);
}
} // namespace os2::pm
