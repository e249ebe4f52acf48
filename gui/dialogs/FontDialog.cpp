/*
 * Runs the system's font dialog modally and carries a Font into its FONTDLG record and back.
 * Execute fills the record from m_font, calls WinFontDlg, and builds a new m_font when the user
 * confirms. Meanwhile FontDlgProc receives the dialog's messages, finds the FontDialog through the
 * systemDialog entry of LUDATA, and passes on to WinDefFontDlgProc what it does not finish itself.
 * The entry holds one dialog, so a second Execute is refused while one runs.
 */
#include "gui/dialogs/FontDialog.h"

#include "gui/app/Application.h"
#include "gui/app/ControlHooks.h"
#include "gui/app/Help.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/OutputDevice.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <cstring>

namespace
{
// The type is compared before the cast, as systemDialog may be a system dialog of another kind;
// the result is then null.
FontDialog* RunningFontDialog()
{
    LUDATA* d = GetLUData();
    return d && d->windows.systemDialog && d->windows.systemDialog->GetType() == WINDOW_FONTDIALOG
               ? static_cast<FontDialog*>(d->windows.systemDialog)
               : nullptr;
}
} // namespace

FIXED FontHeightToPointSize(LONG height)
{
    if (height < 0)
        height = 0;
    // 125, which is 12.5 points, gives 12 in the upper half and 5 * 65535 / 10 = 32767 in the
    // lower. Heights below 0 count as 0.
    return static_cast<FIXED>((height / 10) << 16) + static_cast<FIXED>((height % 10) * 65535 / 10);
}

LONG PointSizeToFontHeight(FIXED size)
{
    // Undoes FontHeightToPointSize for each tenth: 32767 / 6553 is 5, so 12.5 points come back as
    // 125. A fraction of 65530 or more yields 10 tenths and so carries to the next full point.
    return (size >> 16) * 10 + (size & 0xFFFF) / 6553;
}

// The library has one step more in the middle than the system: its 5 and 6 both become 5, and 7 to
// 10 become 6 to 9. A 6 therefore comes back from the dialog as 5. Values outside 1 to 10 also
// become 5.
USHORT FontWeightToDialogWeight(FontWeight weight)
{
    if (weight >= 1 && weight <= 4)
        return weight;
    if (weight >= 7 && weight <= 10)
        return static_cast<USHORT>(weight - 1);
    return 5;
}

FontWeight DialogWeightToFontWeight(USHORT weight)
{
    if (weight >= 1 && weight <= 5)
        return static_cast<FontWeight>(weight);
    if (weight >= 6 && weight <= 9)
        return static_cast<FontWeight>(weight + 1);
    return WEIGHT_DONTKNOW;
}

FontDialog::FontDialog(Window* parent, WinBits style)
    : SystemDialog(WINDOW_FONTDIALOG, parent, static_cast<WinBits>(style & WB_3DLOOK))
{
    m_inSystemDialog = 1;
}

FontDialog::FontDialog(Window* parent, const ResId& id)
    : SystemDialog(parent, WithClassType(id, WINDOW_FONTDIALOG))
{
    m_inSystemDialog = 1;
}

FontDialog::~FontDialog() = default;

// Returns 1 after OK with the new font in m_font. Otherwise m_font is unchanged and the result is
// m_sysResult, or 0 when the dialog could not be started because one is already running.
SHORT FontDialog::Execute()
{
    LUDATA& d = *GetLUData();
    if (d.windows.systemDialog || m_inExecute)
        return 0;
    const HWND owner = ImplOwner();
    ImplBeginRun();

    FONTDLG fd{};
    char family[32] = {};
    fd.cbSize = sizeof fd;
    fd.hpsPrinter = m_device ? m_device->GetPS() : 0;
    fd.pfnDlgProc = &FontDlgProc;
    fd.pszFamilyname = family;
    fd.usFamilyBufLen = sizeof family;
    // These values, 10 points and weight 5, stand when m_font equals a default Font and the block
    // below is skipped.
    fd.fxPointSize = 10 << 16;
    fd.fl = FNTS_CENTER | (m_fixedPitchOnly ? FNTS_FIXEDWIDTHONLY : 0) | (GetHelpId() ? FNTS_HELPBUTTON : 0);
    fd.usWeight = 5;
    fd.clrFore = CLR_BLACK;
    fd.clrBack = CLR_WHITE;
    fd.fAttrs.usRecordLength = sizeof fd.fAttrs;
    fd.fAttrs.usCodePage = 850;
    if (!(m_font == Font()))
    {
        String name = m_font.GetName();
        if (m_font.GetStyleName().Len())
        {
            name += " ";
            name += m_font.GetStyleName();
        }
        // strncpy writes no end mark when the name fills the space; the zeroed buffer and the
        // length of 31 leave one. Longer names are cut.
        std::strncpy(family, name.GetStr(), sizeof family - 1);
        fd.fxPointSize = FontHeightToPointSize(m_font.GetSize().Height());
        fd.usWeight = FontWeightToDialogWeight(m_font.GetWeight());
        if (m_font.GetItalic() == 1)
            fd.flType |= FTYPE_OBLIQUE;
        else if (m_font.GetItalic() == 2)
            fd.flType |= FTYPE_ITALIC;
        if (m_font.GetUnderline() != UNDERLINE_NONE)
            fd.flStyle |= FATTR_SEL_UNDERSCORE;
        if (m_font.GetStrikeout())
            fd.flStyle |= FATTR_SEL_STRIKEOUT;
        if (m_font.IsOutline())
            fd.flStyle |= FATTR_SEL_OUTLINE;
    }
    char title[128] = {};
    const String text = GetText();
    std::strncpy(title, text.GetStr(), sizeof title - 1);
    fd.pszTitle = title[0] ? title : nullptr;

    // Reset before the run, since a cancelled dialog reports this field and would otherwise return
    // the value of an earlier one.
    m_sysResult = 0;
    SHORT result = m_sysResult;
    if (WinFontDlg(HWND_DESKTOP, owner, &fd) && fd.lReturn == DID_OK)
    {
        family[sizeof family - 1] = 0;
        // A fresh Font, so what is not set below, such as a separate style name, is not carried
        // over from the old m_font.
        Font chosen(String(family), Size(0, PointSizeToFontHeight(fd.fxPointSize)));
        chosen.SetWeight(DialogWeightToFontWeight(fd.usWeight));
        // Oblique outranks italic when both are set. Italic may be reported in either flag word,
        // so both are tested.
        chosen.SetItalic(
            static_cast<FontItalic>((fd.flType & FTYPE_OBLIQUE)                                       ? 1
                                    : ((fd.flStyle & FATTR_SEL_ITALIC) || (fd.flType & FTYPE_ITALIC)) ? 2
                                                                                                      : 0));
        chosen.SetUnderline((fd.flStyle & FATTR_SEL_UNDERSCORE) ? UNDERLINE_SINGLE : UNDERLINE_NONE);
        chosen.SetStrikeout(static_cast<FontStrikeout>((fd.flStyle & FATTR_SEL_STRIKEOUT) ? 1 : 0));
        chosen.SetOutline((fd.flStyle & FATTR_SEL_OUTLINE) ? 1 : 0);
        m_font = chosen;
        result = 1;
    }
    else
        result = m_sysResult;

    ImplEndRun();
    return result;
}

MRESULT FontDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    FontDialog* dlg = RunningFontDialog();
    if (!dlg)
        return WinDefFontDlgProc(hwnd, msg, mp1, mp2);
    switch (msg)
    {
    case WM_INITDLG:
        if (SystemDialog::UseSmallFont(hwnd))
            for (HWND c = WinQueryWindow(hwnd, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT))
            {
                // Entry fields stay a pixel lower for the smaller font.
                char cls[8] = {};
                SWP swp{};
                if (WinQueryClassName(c, sizeof cls, cls) && std::strcmp(cls, WC_ENTRYFIELD) == 0 &&
                    WinQueryWindowPos(c, &swp))
                    WinSetWindowPos(c, 0, 0, 0, swp.cx, swp.cy - 1, SWP_SIZE);
            }
        dlg->ImplAdopt(hwnd);
        break;
    case WM_DESTROY:
        dlg->ImplGiveBack(hwnd);
        break;
    case WM_COMMAND:
        // Ids from 500 are handled as the application's own controls. Their button commands end
        // here, because the default procedure would take a WM_COMMAND as a reason to close the
        // dialog; their WM_CONTROL messages below still go on to it.
        if (SHORT1FROMMP(mp1) >= 500 && SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON)
        {
            TranslateControlMessage(msg, mp1, mp2);
            return nullptr;
        }
        break;
    case WM_HELP:
        dlg->ImplHelpRequest();
        return MRFROMLONG(1);
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) >= 500)
            TranslateControlMessage(msg, mp1, mp2);
        break;
    case WM_CONTROLPOINTER:
        // A pointer given here replaces the dialog's own choice; null leaves the choice to the
        // default procedure.
        if (const HPOINTER wait = FontDialog::ImplControlPointer())
            return reinterpret_cast<MRESULT>(wait);
        break;
    default:
        break;
    }
    return WinDefFontDlgProc(hwnd, msg, mp1, mp2);
}
