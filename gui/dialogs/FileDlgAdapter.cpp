/*
 * Rearranges a system file dialog by way of its control ids, so that it suits the mode and the
 * child windows of the PathDialog behind it. Adapt runs the steps in a fixed order, because later
 * ones measure the windows as earlier ones left them: small-font corrections, directory layout,
 * placing of the application's children, and last the filter selection. Positions are Presentation
 * Manager coordinates, where y grows upwards and a window's position is its lower left corner. The
 * one thing remembered between placements is m_lastBeside, which chains the children put beside
 * the lists.
 */
#include "gui/dialogs/FileDlgAdapter.h"

#include "gui/app/Application.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/WindowImpl.h"
#include "gui/dialogs/FileDialog.h"
#include "gui/dialogs/PathDialog.h"
#include "os2/gpi/GpiDefs.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinPresParams.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "tools/containers/Container.h"

#include <algorithm>

namespace
{
SWP PosOf(HWND hwnd)
{
    // Zeroed first, so that a query that fills in nothing gives the caller zeros and not stray
    // values.
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

void Place(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy)
{
    // Without SWP_ZORDER the insert position 0 is ignored and the stacking order stays.
    WinSetWindowPos(hwnd, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

// A control's text without its mnemonic marks.
LONG PlainTextLength(const String& text)
{
    LONG n = 0;
    for (USHORT i = 0; i < text.Len(); ++i)
        if (text.GetStr()[i] != '~')
            ++n;
    return n;
}
} // namespace

void FileDlgAdapter::Adapt()
{
    if (SystemDialog::UseSmallFont(m_sys))
        SmallFontLayout();
    m_dialog.ImplAdopt(m_sys);
    if (m_dialog.m_mode == PATHDIALOG_SAVE)
    {
        LONG darkGrey = CLR_DARKGRAY;
        WinSetPresParam(WinWindowFromID(m_sys, DID_FILES_LB), PP_FOREGROUNDCOLORINDEX, sizeof darkGrey,
                        &darkGrey);
    }
    if (m_dialog.m_mode == PATHDIALOG_DIRECTORY)
        DirectoryLayout();
    // Has to follow DirectoryLayout, which narrows the dialog: the row of buttons is wrapped at
    // the width found here.
    MoveChildren();
    SelectCurrentFilter();
}

void FileDlgAdapter::SmallFontLayout()
{
    const HWND driveBox = WinWindowFromID(m_sys, DID_DRIVE_CB),
               typeBox = WinWindowFromID(m_sys, DID_FILTER_CB);
    // The corrections apply where the drive box and the type box stand in different columns; with
    // equal x the controls stay put.
    if (PosOf(driveBox).x != PosOf(typeBox).x)
    {
        const HWND files = WinWindowFromID(m_sys, DID_FILES_LB),
                   dirs = WinWindowFromID(m_sys, DID_DIRECTORY_LB);
        // The file list grows by 4 pixels about its middle; the directory list goes with it.
        SWP list = PosOf(files);
        // Two pixels lower and four taller raises the top by two: y 50 and height 100 become 48
        // and 104, so the top goes from 150 to 152. The labels are then set at 153, just above it.
        list.y -= 2;
        list.cy += 4;
        Place(files, list.x, list.y, list.cx, list.cy);
        const SWP dirList = PosOf(dirs);
        Place(dirs, dirList.x, list.y, dirList.cx, list.cy);
        for (const USHORT id : {DID_FILES_TXT, DID_DIRECTORY_TXT})
        {
            const HWND label = WinWindowFromID(m_sys, id);
            const SWP p = PosOf(label);
            Place(label, p.x, list.y + list.cy + 1, p.cx, p.cy);
        }
        // Lowering subtracts, since y grows upwards. A control the dialog lacks, such as the help
        // button, is passed over.
        auto lower = [this](USHORT id, LONG by)
        {
            const HWND h = WinWindowFromID(m_sys, id);
            const SWP p = PosOf(h);
            if (h)
                Place(h, p.x, p.y - by, p.cx, p.cy);
        };
        lower(DID_FILENAME_TXT, 1);
        lower(DID_FILENAME_ED, 1);
        for (const USHORT id : {DID_OK, DID_CANCEL, DID_HELP_PB})
            lower(id, 2);
    }
    // Text height plus one below 14: the directory list's items would be too low for its icons.
    if (Application::GetAppFont().GetSize().Height() + 1 < 14)
        WinSendMsg(WinWindowFromID(m_sys, DID_DIRECTORY_LB), LM_SETITEMHEIGHT, MPFROMSHORT(14), nullptr);
}

// Hides the file controls but keeps them, since their positions still serve as the places for the
// drive label and box. The drive and directory controls are stretched from the left edge of OK to
// the right edge of the last button.
void FileDlgAdapter::DirectoryLayout()
{
    for (USHORT id :
         {DID_FILENAME_TXT, DID_FILENAME_ED, DID_FILTER_TXT, DID_FILTER_CB, DID_FILES_TXT, DID_FILES_LB})
        WinShowWindow(WinWindowFromID(m_sys, id), FALSE);
    for (USHORT id : {DID_FILENAME_TXT, DID_FILENAME_ED, DID_FILES_LB})
    {
        const HWND h = WinWindowFromID(m_sys, id);
        WinSetWindowULong(h, QWL_STYLE, WinQueryWindowULong(h, QWL_STYLE) & ~(WS_TABSTOP | WS_GROUP));
    }
    WinEnableWindow(WinWindowFromID(m_sys, DID_FILENAME_TXT), FALSE);
    WinEnableWindow(WinWindowFromID(m_sys, DID_FILENAME_ED), FALSE);
    Place(WinWindowFromID(m_sys, DID_FILES_LB), -500, -500, 20, 20);

    const SWP ok = PosOf(WinWindowFromID(m_sys, DID_OK));
    const HWND helpButton = WinWindowFromID(m_sys, DID_HELP_PB);
    // The help button closes the row when the dialog has one, otherwise Cancel does.
    const SWP last = PosOf(helpButton ? helpButton : WinWindowFromID(m_sys, DID_CANCEL));
    const LONG x = ok.x, cx = last.x + last.cx - ok.x;
    const SWP nameLabel = PosOf(WinWindowFromID(m_sys, DID_FILENAME_TXT));
    const SWP nameField = PosOf(WinWindowFromID(m_sys, DID_FILENAME_ED));
    const HWND driveLabel = WinWindowFromID(m_sys, DID_DRIVE_TXT),
               driveBox = WinWindowFromID(m_sys, DID_DRIVE_CB);
    const HWND dirLabel = WinWindowFromID(m_sys, DID_DIRECTORY_TXT),
               dirList = WinWindowFromID(m_sys, DID_DIRECTORY_LB);
    const SWP oldDriveLabel = PosOf(driveLabel), box = PosOf(driveBox), list = PosOf(dirList);
    Place(driveLabel, x, nameLabel.y, cx, oldDriveLabel.cy);
    // The box is aligned with the name field by the top, as the heights can differ: a field at y
    // 200, 20 high, and a box 100 high give 200 + 20 - 100 = 120, with both tops at 220.
    Place(driveBox, x, nameField.y + nameField.cy - box.cy, cx, box.cy);
    Place(dirLabel, x, oldDriveLabel.y, cx, oldDriveLabel.cy);
    // The list keeps its bottom and ends 6 pixels below the directory label's new place: a label
    // at 150 and a list at 40 give a height of 104. It never gets lower than 20.
    Place(dirList, x, list.y, cx, std::max<LONG>(oldDriveLabel.y - 6 - list.y, 20));
    // The dialog narrows to its controls and keeps its centre.
    const SWP dlg = PosOf(m_sys);
    // The left margin ok.x is repeated on the right. With ok.x 10 and a last button from 170 to
    // 230 the width is 240; a dialog 400 wide at x 100 then moves to 180, and its centre stays at
    // 300.
    const LONG width = last.x + last.cx + ok.x;
    WinSetWindowPos(m_sys, 0, dlg.x + (dlg.cx - width) / 2, dlg.y, width, dlg.cy, SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(dirLabel, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    WinSetWindowPos(dirList, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    // The name field is hidden and disabled in this mode, so the focus goes to the directory list.
    SetFocusDeferred(dirList);
}

// Children that have a previous window procedure continue the row of buttons; the others go to
// PlaceBesideLists. The dialog's size is read again for each child in the row, so one placed
// beside the lists earlier gives the later ones more room.
void FileDlgAdapter::MoveChildren()
{
    const HWND cancel = WinWindowFromID(m_sys, DID_CANCEL);
    const HWND helpButton = WinWindowFromID(m_sys, DID_HELP_PB);
    const SWP ok = PosOf(WinWindowFromID(m_sys, DID_OK)), can = PosOf(cancel);
    SWP last = PosOf(helpButton && m_dialog.GetHelpId() ? helpButton : cancel);
    const LONG gap = can.x - (ok.x + ok.cx);
    const LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    const LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG x = last.x + last.cx + gap;
    for (USHORT i = 0; i < m_dialog.GetChildCount(); ++i)
    {
        Window* child = m_dialog.GetChild(i);
        if (!child || !child->IsVisible() || child->Impl().IsFrameWindow())
            continue;
        const HWND h =
            child->Impl().GetFrameHandle() ? child->Impl().GetFrameHandle() : child->Impl().GetClientHandle();
        if (!h)
            continue;
        if (!child->Impl().GetPrevProc())
        {
            if (m_dialog.m_mode != PATHDIALOG_DIRECTORY)
                PlaceBesideLists(h);
            continue;
        }
        WinSetParent(h, m_sys, FALSE);
        WinSetOwner(h, m_sys);
        // The width is estimated at 7 pixels a character plus 20, and is at least that of the last
        // button: "~Options" counts 7 characters and asks for 69.
        const LONG textWidth = PlainTextLength(child->GetText()) * 7 + 20;
        const LONG cx = std::max<LONG>(textWidth, last.cx);
        const SWP dlg = PosOf(m_sys);
        if (x + cx > dlg.cx - 2 * border - 4)
        {
            // A new row below: everything moves up and the dialog grows.
            const LONG rise = last.cy + 4;
            // Shifts the button row and all above it, children placed earlier included, which
            // frees the row at ok.y. ok was read before the loop and is not updated, so each new
            // row opens at the same height. Ids from 0x8000 are those of the frame's own controls
            // and stay out of this.
            for (HWND c = WinQueryWindow(m_sys, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT))
                if (c != h && WinQueryWindowUShort(c, QWS_ID) < 0x8000)
                {
                    const SWP p = PosOf(c);
                    if (p.y > ok.y - rise)
                        WinSetWindowPos(c, 0, p.x, p.y + rise, 0, 0, SWP_MOVE);
                }
            // Half of the growth goes downwards: with a rise of 28, a dialog at y 100 and 300 high
            // goes to 86 and 328. The limit of 0 comes first and the screen's top second, so the
            // top wins when both cannot hold.
            const LONG y = std::max<LONG>(dlg.y - rise / 2, 0);
            WinSetWindowPos(m_sys, 0, dlg.x, std::min<LONG>(y, screenCy - dlg.cy - rise), dlg.cx,
                            dlg.cy + rise, SWP_MOVE | SWP_SIZE);
            x = ok.x;
        }
        Place(h, x, ok.y, cx, last.cy);
        x += cx + gap;
    }
}

void FileDlgAdapter::PlaceBesideLists(HWND child)
{
    const SWP files = PosOf(WinWindowFromID(m_sys, DID_FILES_LB)),
              dirs = PosOf(WinWindowFromID(m_sys, DID_DIRECTORY_LB));
    SWP list = files.x + files.cx >= dirs.x + dirs.cx ? files : dirs;
    if (m_lastBeside)
    {
        // A further child stands beside the one before, as wide.
        const SWP before = PosOf(m_lastBeside);
        list.x = before.x;
        list.cx = before.cx;
    }
    const SWP field = PosOf(WinWindowFromID(m_sys, DID_FILENAME_ED));
    const SWP dlg = PosOf(m_sys);
    const LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // The space right of the list survives the growth: in a dialog 400 wide with a list ending at
    // 380 it is 20, a child 180 wide goes to x 400, the dialog becomes 600 wide, and the next
    // child finds 20 again.
    const LONG margin = std::max<LONG>(dlg.cx - (list.x + list.cx), 0);
    // As wide as the list, less when the dialog would pass the screen's width.
    const LONG cx = std::max<LONG>(std::min<LONG>(list.cx, screenCx - dlg.cx - margin), 0);
    WinSetParent(child, m_sys, FALSE);
    WinSetOwner(child, m_sys);
    // The child reaches from the bottom of the list to the top of the name field.
    Place(child, list.x + list.cx + margin, list.y, cx, field.y + field.cy - list.y);
    m_lastBeside = child;
    // The dialog is centred: it grows to both sides, and stays on the screen.
    const LONG width = dlg.cx + cx + margin;
    // The inner max keeps the upper bound from falling below 0 when the dialog is wider than the
    // screen; std::clamp requires bounds in order.
    const LONG x = std::clamp<LONG>(dlg.x - (cx + margin) / 2, 0, std::max<LONG>(screenCx - width, 0));
    WinSetWindowPos(m_sys, 0, x, std::clamp<LONG>(dlg.y, 0, std::max<LONG>(screenCy - dlg.cy, 0)), width,
                    dlg.cy, SWP_MOVE | SWP_SIZE);
}

void FileDlgAdapter::SelectCurrentFilter()
{
    // Without a filter list, or with an index past its end, the type box keeps the selection it
    // has.
    if (!m_dialog.m_filterList || m_dialog.m_curFilter >= m_dialog.m_filterList->Count())
        return;
    const auto* f = static_cast<const FileFilter*>(m_dialog.m_filterList->GetObject(m_dialog.m_curFilter));
    const HWND box = WinWindowFromID(m_sys, DID_FILTER_CB);
    // The cast to SHORT turns LIT_NONE, 0xFFFF, into -1, so a name the box does not hold selects
    // nothing.
    const SHORT at = static_cast<SHORT>(SHORT1FROMMR(
        WinSendMsg(box, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)),
                   const_cast<char*>(f->name.GetStr()))));
    if (at >= 0)
        WinSendMsg(box, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMSHORT(TRUE));
}
