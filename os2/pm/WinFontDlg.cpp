/*
 * Runs a modal font chooser whose controls hold the working choice. WinFontDlg checks the caller's
 * record, builds the window, registers a state for it and fills the controls from the record, and
 * only then puts the caller's procedure in charge. While the dialog runs, each change invalidates
 * the preview, which reads the controls afresh when it paints. OK copies the controls into the
 * record, while Cancel leaves the choice in it alone. The registry is how the window procedures
 * get from a window handle back to the record, so the state has to stay registered for as long as
 * the window exists.
 */
#include "os2/pm/WinFontDlg.h"

#include "os2/fonts/FontCatalog.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinStdDlgFrame.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace
{
// The order is part of the logic: the index is 1 for bold plus 2 for italic, which Fill computes
// and Accept takes apart again.
constexpr PCSZ kStyles[] = {"Normal", "Bold", "Italic", "Bold Italic"};
constexpr PCSZ kSizes[] = {"8", "9", "10", "12", "14", "18", "24"};

struct FontDlgState
{
    // The caller's record, not owned here; it must outlive the dialog.
    PFONTDLG fd = nullptr;
    // True while Fill sets up the controls, so that their WM_CONTROL notifications do not repaint
    // the preview.
    bool filling = false;
};

os2::pm::StdDialogRegistry<FontDlgState>& Registry()
{
    // Allocated once and never freed, so no destructor takes it away at program exit.
    static auto* registry = new os2::pm::StdDialogRegistry<FontDlgState>;
    return *registry;
}

FontDlgState* StateOf(HWND hwnd)
{
    return Registry().Find(hwnd);
}

std::string TextOf(HWND hwnd)
{
    // Text beyond 255 characters is cut off; the zeroed buffer gives an empty string if nothing is
    // written to it.
    char buf[256] = {};
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
}

// "12.5" in points as 16.16; 0 for a text that is no size.
FIXED ParseSize(const std::string& text)
{
    char* end = nullptr;
    const double points = std::strtod(text.c_str(), &end);
    // Only the start of the text has to be a number, so "12 pt" reads as 12. The upper limit keeps
    // the product below inside 32 bits.
    if (end == text.c_str() || points <= 0 || points > 999)
        return 0;
    // The added half rounds to the nearest unit: 12.5 gives 819200, which is 0x000C8000.
    return static_cast<FIXED>(points * 65536.0 + 0.5);
}

std::string SizeText(FIXED size)
{
    const LONG whole = size >> 16;
    // The fraction is rounded to one decimal: for 12.25 it is 0x4000, and (163840 + 32768) >> 16
    // gives 3, so the text is "12.3".
    const LONG tenths = static_cast<LONG>(((size & 0xFFFF) * 10 + 0x8000) >> 16);
    char buf[32];
    if (tenths)
        std::snprintf(buf, sizeof buf, "%ld.%ld", static_cast<long>(whole), static_cast<long>(tenths));
    else
        std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(whole));
    return buf;
}

SHORT Selection(HWND box)
{
    // The cast to a signed SHORT matters: "nothing selected" comes back as a negative index, which
    // callers test for.
    return static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(box, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
}

void SelectText(HWND box, const std::string& text)
{
    const SHORT at = static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(box, LM_SEARCHSTRING, MPFROM2SHORT(0, static_cast<USHORT>(LIT_FIRST)),
                                const_cast<char*>(text.c_str()))));
    // A text that is not in the list leaves the selection as it was.
    if (at >= 0)
        WinSendMsg(box, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMSHORT(TRUE));
}

bool Checked(HWND hwnd, USHORT id)
{
    return SHORT1FROMMR(WinSendMsg(WinWindowFromID(hwnd, id), BM_QUERYCHECK, nullptr, nullptr)) != 0;
}

// The preview: the sample text in the chosen family, size and emphasis.
MRESULT SampleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_PAINT)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL r{};
    const HPS ps = WinBeginPaint(hwnd, 0, &r);
    // Replaces the update rectangle with the whole control, since the background fill and the text
    // position both depend on the full height.
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(ps, &r, CLR_WHITE);
    // The choices are read from the sibling controls through the parent, so no copy of them can go
    // stale.
    const HWND dlg = WinQueryWindow(hwnd, QW_PARENT);
    FATTRS fa{};
    fa.usRecordLength = sizeof fa;
    const std::string family = TextOf(WinWindowFromID(dlg, DID_NAME));
    const std::string style = TextOf(WinWindowFromID(dlg, DID_STYLE));
    std::snprintf(fa.szFacename, sizeof fa.szFacename, "%s", family.c_str());
    fa.usCodePage = 850;
    // Searching for the words lets "Bold Italic" set both bits.
    if (style.find("Bold") != std::string::npos)
        fa.fsSelection |= FATTR_SEL_BOLD;
    if (style.find("Italic") != std::string::npos)
        fa.fsSelection |= FATTR_SEL_ITALIC;
    if (Checked(dlg, DID_UNDERSCORE))
        fa.fsSelection |= FATTR_SEL_UNDERSCORE;
    if (Checked(dlg, DID_STRIKEOUT))
        fa.fsSelection |= FATTR_SEL_STRIKEOUT;
    if (Checked(dlg, DID_OUTLINE))
        fa.fsSelection |= FATTR_SEL_OUTLINE;
    fa.fsFontUse = 0x0004; // outline
    FIXED size = ParseSize(TextOf(WinWindowFromID(dlg, DID_SIZE)));
    // A size that is half typed or invalid previews at 10 points; Accept is stricter and refuses
    // it.
    if (!size)
        size = 10 << 16;
    if (GpiCreateLogFont(ps, nullptr, 1, &fa) != 0)
    {
        // The character box is in pixels: 12 points become 12 * 96 / 72 = 16. The multiplication
        // is done in long long because a large 16.16 size times 96 does not fit in 32 bits.
        GpiSetCharSet(ps, 1);
        // Points at 96 dpi.
        const FIXED em = static_cast<FIXED>(static_cast<long long>(size) * 96 / 72);
        const SIZEF box{em, em};
        GpiSetCharBox(ps, &box);
    }
    GpiSetColor(ps, CLR_BLACK);
    const FONTDLG* fd = StateOf(dlg) ? StateOf(dlg)->fd : nullptr;
    const char* sample = fd && fd->pszPreview ? fd->pszPreview : "abcdABCD";
    const POINTL at{8, r.yTop / 2 - 6};
    GpiCharStringPosAt(ps, &at, nullptr, 0, static_cast<LONG>(std::strlen(sample)), sample, nullptr);
    // Set 1 has to be deselected first, as a set that is in use cannot be deleted.
    GpiSetCharSet(ps, 0);
    GpiDeleteSetId(ps, 1);
    WinEndPaint(ps);
    return nullptr;
}

// Positions count upwards from the bottom left corner given by origin. A combo box's height
// includes its drop-down list: the name box starts at b + 150 and is 124 high, so its entry field
// sits at the top, near b + 274, just under its label.
HWND MakeDialog(HWND parent, HWND owner, const FONTDLG& fd)
{
    POINTL origin{};
    const HWND dlg = os2::pm::MakeStdDialogFrame(
        parent, owner, fd.pszTitle && *fd.pszTitle ? fd.pszTitle : "Font",
        fd.usDlgId ? fd.usDlgId : DID_FONT_DIALOG, 420, 300, (fd.fl & FNTS_CENTER) != 0, fd.x, fd.y, origin);
    if (!dlg)
        return 0;
    const LONG l = origin.x, b = origin.y;
    os2::pm::StdDialogControl(dlg, WC_STATIC, "Name:", SS_TEXT | DT_LEFT | DT_VCENTER, l + 10, b + 276, 260,
                              16, DID_NAME_PREFIX);
    os2::pm::StdDialogControl(dlg, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, l + 10, b + 150,
                              260, 124, DID_NAME);
    os2::pm::StdDialogControl(dlg, WC_STATIC, "Size:", SS_TEXT | DT_LEFT | DT_VCENTER, l + 290, b + 276, 120,
                              16, DID_SIZE_PREFIX);
    os2::pm::StdDialogControl(dlg, WC_COMBOBOX, "", CBS_DROPDOWN | WS_TABSTOP | WS_GROUP, l + 290, b + 150,
                              120, 124, DID_SIZE);
    os2::pm::StdDialogControl(dlg, WC_STATIC, "Style:", SS_TEXT | DT_LEFT | DT_VCENTER, l + 10, b + 226, 260,
                              16, DID_STYLE_PREFIX);
    os2::pm::StdDialogControl(dlg, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, l + 10, b + 100,
                              260, 124, DID_STYLE);
    os2::pm::StdDialogControl(dlg, WC_BUTTON, "~Outline", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, l + 290,
                              b + 224, 120, 20, DID_OUTLINE);
    os2::pm::StdDialogControl(dlg, WC_BUTTON, "~Underline", BS_AUTOCHECKBOX | WS_TABSTOP, l + 290, b + 200,
                              120, 20, DID_UNDERSCORE);
    os2::pm::StdDialogControl(dlg, WC_BUTTON, "~Strikeout", BS_AUTOCHECKBOX | WS_TABSTOP, l + 290, b + 176,
                              120, 20, DID_STRIKEOUT);
    const HWND sample =
        os2::pm::StdDialogControl(dlg, WC_STATIC, "", SS_TEXT, l + 10, b + 44, 400, 120, DID_SAMPLE);
    // From here on SampleProc paints this control; it finds the other controls through the parent,
    // so the sample must stay a direct child of the dialog.
    WinSubclassWindow(sample, &SampleProc);
    os2::pm::StdDialogButtons(dlg, l, b, "OK", DID_OK_BUTTON, DID_CANCEL_BUTTON,
                              (fd.fl & FNTS_HELPBUTTON) != 0, DID_HELP_BUTTON);
    return dlg;
}

void Fill(HWND dlg, const FONTDLG& fd)
{
    const HWND names = WinWindowFromID(dlg, DID_NAME);
    for (const std::string& f : os2::pm::FontDialogFamilies((fd.fl & FNTS_FIXEDWIDTHONLY) != 0))
        WinSendMsg(names, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                   const_cast<char*>(f.c_str()));
    // The length is bounded by the buffer size, so a name that fills the buffer without a
    // terminator is not read past its end.
    std::string family(fd.pszFamilyname, strnlen(fd.pszFamilyname, fd.usFamilyBufLen));
    if (!family.empty())
        SelectText(names, family);
    // An empty family, or one not on offer, falls back to the first entry.
    if (Selection(names) < 0)
        WinSendMsg(names, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    const HWND styles = WinWindowFromID(dlg, DID_STYLE);
    for (PCSZ s : kStyles)
        WinSendMsg(styles, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), const_cast<char*>(s));
    // Weights from 6 up count as bold, the same threshold Accept uses. A weight of 7 with an
    // italic type selects 1 + 2 = 3, "Bold Italic".
    const bool bold = fd.usWeight >= 6;
    const bool italic = (fd.flType & (FTYPE_ITALIC | FTYPE_OBLIQUE)) != 0;
    WinSendMsg(styles, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>((bold ? 1 : 0) + (italic ? 2 : 0))),
               MPFROMSHORT(TRUE));
    const HWND sizes = WinWindowFromID(dlg, DID_SIZE);
    for (PCSZ s : kSizes)
        WinSendMsg(sizes, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), const_cast<char*>(s));
    // Set as text rather than selected, because the record's size need not be in kSizes; 0 becomes
    // 10 points.
    WinSetWindowText(sizes, SizeText(fd.fxPointSize ? fd.fxPointSize : 10 << 16).c_str());
    const std::pair<USHORT, ULONG> checks[] = {{DID_OUTLINE, FATTR_SEL_OUTLINE},
                                               {DID_UNDERSCORE, FATTR_SEL_UNDERSCORE},
                                               {DID_STRIKEOUT, FATTR_SEL_STRIKEOUT}};
    for (auto [id, bit] : checks)
        WinSendMsg(WinWindowFromID(dlg, id), BM_SETCHECK, MPFROMSHORT((fd.flStyle & bit) ? 1 : 0), nullptr);
}

// OK: the choice goes back into the record.
void Accept(HWND dlg, FONTDLG& fd)
{
    // Checked before anything is written, so a refused size leaves the record untouched and the
    // dialog open.
    const FIXED size = ParseSize(TextOf(WinWindowFromID(dlg, DID_SIZE)));
    if (!size)
    {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return;
    }
    const std::string family = TextOf(WinWindowFromID(dlg, DID_NAME));
    if (fd.usFamilyBufLen)
    {
        // One byte is kept for the terminator: with a buffer of 8, "Courier New" is stored as
        // "Courier".
        const std::size_t n = std::min<std::size_t>(family.size(), fd.usFamilyBufLen - 1u);
        std::memcpy(fd.pszFamilyname, family.data(), n);
        fd.pszFamilyname[n] = 0;
    }
    std::snprintf(fd.fAttrs.szFacename, sizeof fd.fAttrs.szFacename, "%s", family.c_str());
    fd.fxPointSize = size;
    const SHORT style = Selection(WinWindowFromID(dlg, DID_STYLE));
    // With Normal chosen, a weight of 3 stays 3, while 8 becomes 5.
    const bool bold = style == 1 || style == 3, italic = style == 2 || style == 3;
    // A weight the box does not show (light, semi-bold ...) stays as it came when the style
    // stays on its side of bold.
    if (bold != (fd.usWeight >= 6))
        fd.usWeight = bold ? 7 : 5;
    else if (!fd.usWeight)
        fd.usWeight = 5;
    // Rewritten only when the slant changes, so an oblique record that stays slanted keeps
    // FTYPE_OBLIQUE instead of turning italic.
    if (italic != ((fd.flType & (FTYPE_ITALIC | FTYPE_OBLIQUE)) != 0))
        fd.flType = (fd.flType & ~(FTYPE_ITALIC | FTYPE_OBLIQUE)) | (italic ? FTYPE_ITALIC : 0);
    // Clears just the three bits that have check boxes; other style flags of the caller survive.
    fd.flStyle &= ~static_cast<ULONG>(FATTR_SEL_OUTLINE | FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT);
    if (Checked(dlg, DID_OUTLINE))
        fd.flStyle |= FATTR_SEL_OUTLINE;
    if (Checked(dlg, DID_UNDERSCORE))
        fd.flStyle |= FATTR_SEL_UNDERSCORE;
    if (Checked(dlg, DID_STRIKEOUT))
        fd.flStyle |= FATTR_SEL_STRIKEOUT;
    fd.fAttrs.fsSelection =
        static_cast<USHORT>(fd.flStyle | (bold ? FATTR_SEL_BOLD : 0) | (italic ? FATTR_SEL_ITALIC : 0));
    WinDismissDlg(dlg, DID_OK);
}

// The state is looked up for each message; a window without one goes to the default procedure.
MRESULT FontFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    FontDlgState* s = StateOf(hwnd);
    const PFNWP proc = s && s->fd->pfnDlgProc ? s->fd->pfnDlgProc : &WinDefFontDlgProc;
    return proc(hwnd, msg, mp1, mp2);
}
} // namespace

HWND WinFontDlg(HWND hwndParent, HWND hwndOwner, PFONTDLG pfntd)
{
    if (!pfntd)
        return 0;
    // The size is tested before other fields are read, since a record of another size may lay them
    // out differently.
    if (pfntd->cbSize != sizeof(FONTDLG))
    {
        pfntd->lSRC = FNTS_ERR_INVALID_DIALOG;
        return 0;
    }
    if (!pfntd->pszFamilyname || !pfntd->usFamilyBufLen)
    {
        pfntd->lSRC = FNTS_ERR_INVALID_PARM;
        return 0;
    }
    pfntd->lReturn = 0;
    const HWND dlg = MakeDialog(hwndParent, hwndOwner, *pfntd);
    if (!dlg)
    {
        pfntd->lSRC = FNTS_ERR_INVALID_DIALOG;
        return 0;
    }
    // Lives on this stack frame, which is enough because WinProcessDlg does not return until the
    // dialog ends.
    FontDlgState state{pfntd};
    Registry().Add(dlg, &state);
    state.filling = true;
    Fill(dlg, *pfntd);
    state.filling = false;
    // Subclassing after Fill keeps the setup messages from the caller's procedure; WM_INITDLG then
    // reaches it with the controls already filled, so it can adjust them.
    WinSubclassWindow(dlg, &FontFrameProc);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_NAME));
    WinSendMsg(dlg, WM_INITDLG, nullptr, pfntd);
    pfntd->lSRC = FNTS_SUCCESSFUL;
    const ULONG result = WinProcessDlg(dlg);
    // Any result other than DID_OK is reported as a cancel.
    pfntd->lReturn = result == DID_OK ? DID_OK : DID_CANCEL;
    WinDestroyWindow(dlg);
    // Comes after the destruction, so that messages sent while the window goes away still find the
    // state and the caller's procedure.
    Registry().Remove(dlg);
    return dlg;
}

MRESULT WinDefFontDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    FontDlgState* s = StateOf(hwnd);
    if (!s)
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    switch (msg)
    {
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK_BUTTON)
        {
            // Accept dismisses the dialog itself, or leaves it open on a bad size. Returning here
            // keeps the command from WinDefDlgProc, which would dismiss the dialog regardless.
            Accept(hwnd, *s->fd);
            return nullptr;
        }
        if (SHORT1FROMMP(mp1) == DID_CANCEL_BUTTON)
        {
            WinDismissDlg(hwnd, DID_CANCEL);
            return nullptr;
        }
        break;
    case WM_CONTROL:
        // Every change shows in the preview.
        if (!s->filling)
            WinInvalidateRect(WinWindowFromID(hwnd, DID_SAMPLE), nullptr, FALSE);
        return nullptr;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

namespace os2::pm
{
std::vector<std::string> FontDialogFamilies(bool fixedOnly)
{
    auto& catalog = os2::fonts::FontCatalog::Instance();
    // The set sorts the names and merges the several faces of one family into a single entry.
    std::set<std::string> families;
    const auto& entries = catalog.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (fixedOnly)
        {
            // One fixed-width face is enough to list its family; an entry without metrics is
            // skipped.
            FONTMETRICS fm{};
            if (!catalog.ListedMetrics(i, fm) || !(fm.fsType & FM_TYPE_FIXED))
                continue;
        }
        families.insert(entries[i].family);
    }
    return {families.begin(), families.end()};
}

HWND RunningFontDialog()
{
    return Registry().Innermost();
}
} // namespace os2::pm
