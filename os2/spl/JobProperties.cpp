// The stand-in driver's job properties dialog: orientation by two radio buttons, the form from
// a list, OK and Cancel; it edits the caller's driver data.
#include "os2/gpi/Gpi.h"
#include "os2/pm/PmDefs.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/spl/DriverData.h"

#include <cstring>
#include <string>

namespace
{
constexpr USHORT ID_PORTRAIT = 101;
constexpr USHORT ID_LANDSCAPE = 102;
constexpr USHORT ID_FORMS = 103;

// Leaves each message to the default dialog procedure, which ends the dialog with the id of a
// pressed push button; that id is what WinProcessDlg returns.
MRESULT PropsProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Builds the dialog as a standard window with child controls, set to the given orientation and
// form; returns 0 when the frame cannot be made. The caller owns the window and has to destroy it.
HWND MakeDialog(const std::string& title, LONG orientation, const os2::spl::Form* current)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    const HWND dlg =
        WinCreateStdWindow(HWND_DESKTOP, FS_DLGBORDER, &fcf, nullptr, title.c_str(), 0, 0, 0, nullptr);
    if (!dlg)
        return 0;
    const LONG cx = 300, cy = 200;
    RECTL frame{0, 0, cx, cy};
    // FALSE goes from the wanted 300 x 200 client area to the frame around it; the later call with
    // TRUE goes back to the client area in frame coordinates, where the controls are placed.
    WinCalcFrameRect(dlg, &frame, FALSE);
    WinSetWindowPos(dlg, 0, 100, 100, frame.xRight - frame.xLeft, frame.yTop - frame.yBottom,
                    SWP_MOVE | SWP_SIZE);
    RECTL inner{0, 0, frame.xRight - frame.xLeft, frame.yTop - frame.yBottom};
    WinCalcFrameRect(dlg, &inner, TRUE);
    const LONG x = inner.xLeft + 10, top = inner.yTop - 10;
    const HWND portrait =
        WinCreateWindow(dlg, WC_BUTTON, "~Portrait", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                        x, top - 24, 120, 22, dlg, HWND_BOTTOM, ID_PORTRAIT, nullptr, nullptr);
    // Without WS_GROUP this button stays in the group Portrait opens, so checking one unchecks the
    // other.
    const HWND landscape =
        WinCreateWindow(dlg, WC_BUTTON, "~Landscape", WS_VISIBLE | BS_AUTORADIOBUTTON, x, top - 50, 120, 22,
                        dlg, HWND_BOTTOM, ID_LANDSCAPE, nullptr, nullptr);
    WinSendMsg(orientation == 1 ? landscape : portrait, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    const HWND list = WinCreateWindow(dlg, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP | WS_GROUP, x + 140,
                                      top - 120, 130, 120, dlg, HWND_BOTTOM, ID_FORMS, nullptr, nullptr);
    std::size_t count = 0;
    const os2::spl::Form* forms = os2::spl::Forms(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(forms[i].name));
        // Comparing addresses works because FindForm and Forms both point into the same table;
        // list positions equal table indexes, which DevPostDeviceModes relies on to read the
        // choice.
        if (&forms[i] == current)
            WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(static_cast<SHORT>(i)), MPFROMSHORT(TRUE));
    }
    WinCreateWindow(dlg, WC_BUTTON, "OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT, x,
                    inner.yBottom + 10, 80, 24, dlg, HWND_BOTTOM, DID_OK, nullptr, nullptr);
    WinCreateWindow(dlg, WC_BUTTON, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x + 90,
                    inner.yBottom + 10, 80, 24, dlg, HWND_BOTTOM, DID_CANCEL, nullptr, nullptr);
    WinSubclassWindow(dlg, &PropsProc);
    return dlg;
}
} // namespace

// A null block asks only for the buffer size. Otherwise the block must already hold valid driver
// data, whatever the option, and it is rewritten in place only after OK.
LONG DevPostDeviceModes(HAB, PDRIVDATA pdrivDriverData, PCSZ, PCSZ pszDeviceName, PCSZ pszName,
                        ULONG flOptions)
{
    if (!pdrivDriverData)
        return os2::spl::DRIVER_DATA_SIZE;
    LONG orientation = 0;
    const os2::spl::Form* form = nullptr;
    if (!os2::spl::ReadDriverData(pdrivDriverData, orientation, form))
        return DPDM_ERROR;
    if (flOptions == DPDM_QUERYJOBPROP)
        return DEV_OK;
    if (flOptions != DPDM_POSTJOBPROP && flOptions != DPDM_CHANGEPROP)
        return DPDM_ERROR;
    std::string title = "Job properties";
    if (pszName && *pszName)
        title += std::string(" - ") + pszName;
    const HWND dlg = MakeDialog(title, orientation, form);
    if (!dlg)
        return DPDM_ERROR;
    const ULONG result = WinProcessDlg(dlg);
    // Stays the answer for a result other than OK, with the caller's data untouched.
    LONG answer = DPDM_NONE;
    if (result == DID_OK)
    {
        const bool landscape = SHORT1FROMMR(WinSendMsg(WinWindowFromID(dlg, ID_LANDSCAPE), BM_QUERYCHECK,
                                                       nullptr, nullptr)) != 0;
        const SHORT sel = SHORT1FROMMR(
            WinSendMsg(WinWindowFromID(dlg, ID_FORMS), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
        std::size_t count = 0;
        const os2::spl::Form* forms = os2::spl::Forms(count);
        // No selection comes back as a negative index; the form read at the start is then kept.
        if (sel >= 0 && static_cast<std::size_t>(sel) < count)
            form = &forms[sel];
        // Copied out first because MakeDriverData clears this same block; the bound covers a name
        // that fills its 32 characters without a terminator.
        std::string device(pdrivDriverData->szDeviceName, ::strnlen(pdrivDriverData->szDeviceName, 32));
        if (pszDeviceName && *pszDeviceName)
            device = pszDeviceName;
        os2::spl::MakeDriverData(pdrivDriverData, device, landscape ? 1 : 0, form->name);
        answer = DEV_OK;
    }
    WinDestroyWindow(dlg);
    return answer;
}
