// "#3": push buttons (WM_COMMAND posted to the owner), check boxes, radio buttons and
// three-state boxes (WM_CONTROL with BN_CLICKED sent to the owner). The automatic kinds change
// their own check state on a click: a check box toggles, a three-state box goes 0, 1, 2, 0, a
// radio button is checked and the other automatic radio buttons of its group cleared.
#include "os2/pm/ControlSupport.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"

namespace os2::pm
{
namespace
{
struct Button
{
    USHORT check = 0;
    bool hilite = false;
    bool tracking = false; // button 1 went down on it
};

bool IsButton(HWND hwnd)
{
    char cls[8];
    return WinQueryClassName(hwnd, sizeof cls, cls) && std::string(cls) == WC_BUTTON;
}

// The kind of a button; other windows count as none of them.
ULONG KindOf(HWND hwnd)
{
    return IsButton(hwnd) ? StyleOf(hwnd) & BS_PRIMARYSTYLES : 0xFF;
}

bool IsPush(ULONG kind)
{
    return kind == BS_PUSHBUTTON || kind == BS_USERBUTTON;
}

void SetCheck(HWND hwnd, USHORT check)
{
    Button* b = StateOf<Button>(hwnd);
    if (b && b->check != check)
    {
        b->check = check;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
}

void Click(HWND hwnd, bool mouse)
{
    Button* b = StateOf<Button>(hwnd);
    if (!b || !WinIsWindowEnabled(hwnd))
        return;
    const ULONG kind = KindOf(hwnd);
    if (IsPush(kind))
    {
        // A help button asks for help instead of giving a command.
        if (const HWND owner = WinQueryWindow(hwnd, QW_OWNER))
            WinPostMsg(owner, (StyleOf(hwnd) & BS_HELP) ? WM_HELP : WM_COMMAND, MPFROMSHORT(IdOf(hwnd)),
                       MPFROM2SHORT(CMDSRC_PUSHBUTTON, mouse ? TRUE : FALSE));
        return;
    }
    if (kind == BS_AUTOCHECKBOX)
        SetCheck(hwnd, b->check ? 0 : 1);
    else if (kind == BS_AUTO3STATE)
        SetCheck(hwnd, static_cast<USHORT>((b->check + 1) % 3));
    else if (kind == BS_AUTORADIOBUTTON)
    {
        // The others hear it as BM_SETCHECK, as a subclass watching them expects.
        for (HWND other : GroupOf(hwnd))
            if (other != hwnd && KindOf(other) == BS_AUTORADIOBUTTON)
                WinSendMsg(other, BM_SETCHECK, MPFROMSHORT(0), nullptr);
        SetCheck(hwnd, 1);
    }
    NotifyOwner(hwnd, BN_CLICKED);
}

void Paint(HWND hwnd)
{
    Painter p(hwnd);
    Button* b = StateOf<Button>(hwnd);
    if (!p.Ok() || !b)
        return;
    const RECTL whole = p.Whole();
    const std::string text = TextOf(hwnd);
    const ULONG style = StyleOf(hwnd);
    const ULONG half = WinIsWindowEnabled(hwnd) ? 0 : DT_HALFTONE;
    const ULONG kind = KindOf(hwnd);
    if (IsPush(kind))
    {
        // A dark outline (two pixels in the default colour for the default button), and inside it
        // the 3D edge: light above and at the left, dark below and at the right; pressed, the
        // other way round and the text one pixel down and to the right.
        const LONG outline = (style & BS_DEFAULT) ? 2 : 1;
        p.Fill(whole, p.Background(SYSCLR_BUTTONMIDDLE));
        p.Outline(whole, (style & BS_DEFAULT) ? SYSCLR_BUTTONDEFAULT : SYSCLR_BUTTONDARK, outline);
        const RECTL face{whole.xLeft + outline, whole.yBottom + outline, whole.xRight - outline,
                         whole.yTop - outline};
        p.Edge3D(face, b->hilite ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT,
                 b->hilite ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK, 2);
        const RECTL label =
            b->hilite ? RECTL{whole.xLeft + 1, whole.yBottom - 1, whole.xRight + 1, whole.yTop - 1} : whole;
        p.Text(label, text, p.Foreground(SYSCLR_WINDOWTEXT), DT_CENTER | DT_VCENTER | DT_MNEMONIC | half);
        if (HasFocus(hwnd))
            p.Outline({whole.xLeft + 3, whole.yBottom + 3, whole.xRight - 3, whole.yTop - 3},
                      SYSCLR_WINDOWTEXT);
        return;
    }
    p.Fill(whole, SYSCLR_DIALOGBACKGROUND);
    // A 12 pixel box at the left, vertically centred; the mark fills its middle.
    const LONG y0 = (whole.yTop - 12) / 2;
    const RECTL box{1, y0, 13, y0 + 12};
    const LONG mark = b->check == 1 ? SYSCLR_WINDOWTEXT : SYSCLR_BUTTONDARK;
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
    {
        // A round box, its dot in the middle: rows of a 12 and a 6 pixel disc, as half-widths.
        static constexpr LONG kRing[12] = {2, 4, 5, 5, 6, 6, 6, 6, 5, 5, 4, 2};
        static constexpr LONG kDot[6] = {1, 2, 3, 3, 2, 1};
        for (LONG row = 0; row < 12; ++row)
        {
            const LONG h = kRing[row];
            p.Fill({7 - h, y0 + row, 7 + h, y0 + row + 1}, SYSCLR_BUTTONDARK);
            const LONG in = row == 0 || row == 11 ? 0 : std::min(kRing[row - 1], kRing[row + 1]) - 1;
            if (in > 0)
                p.Fill({7 - in, y0 + row, 7 + in, y0 + row + 1}, SYSCLR_ENTRYFIELD);
        }
        if (b->check != 0)
            for (LONG row = 0; row < 6; ++row)
                p.Fill({7 - kDot[row], y0 + 3 + row, 7 + kDot[row], y0 + 4 + row}, mark);
    }
    else
    {
        p.Fill(box, SYSCLR_ENTRYFIELD);
        p.Edge3D(box, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);
        if (b->check != 0)
            p.Fill({4, y0 + 3, 10, y0 + 9}, mark);
    }
    p.Text({16, whole.yBottom, whole.xRight, whole.yTop}, text, p.Foreground(SYSCLR_WINDOWTEXT),
           DT_VCENTER | DT_MNEMONIC | half);
    if (HasFocus(hwnd))
        p.Outline({15, whole.yBottom, whole.xRight, whole.yTop}, SYSCLR_WINDOWTEXT);
}

ULONG DialogCode(HWND hwnd)
{
    switch (KindOf(hwnd))
    {
    case BS_PUSHBUTTON:
    case BS_USERBUTTON:
        return DLGC_BUTTON | DLGC_PUSHBUTTON | ((StyleOf(hwnd) & BS_DEFAULT) ? DLGC_DEFAULT : 0);
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    default:
        return DLGC_BUTTON | DLGC_CHECKBOX;
    }
}

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MRESULT common = nullptr;
    if (CommonControlMessage(hwnd, msg, mp1, mp2, common))
        return common;
    Button* b = StateOf<Button>(hwnd);
    switch (msg)
    {
    case WM_CREATE:
        CreateState<Button>(hwnd);
        return nullptr;
    case WM_DESTROY:
        DestroyState<Button>(hwnd);
        return nullptr;
    case WM_PAINT:
        Paint(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        if (!b)
            return nullptr;
        if (!(StyleOf(hwnd) & BS_NOPOINTERFOCUS))
            WinSetFocus(HWND_DESKTOP, hwnd);
        WinSetCapture(HWND_DESKTOP, hwnd);
        b->tracking = true;
        b->hilite = true;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
    {
        if (!b || !b->tracking)
            return MRFROMLONG(TRUE);
        b->tracking = false;
        b->hilite = false;
        WinSetCapture(HWND_DESKTOP, 0);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        const SHORT x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop)
            Click(hwnd, true);
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR:
    {
        const Key k = KeyOf(mp1, mp2);
        if (k.vk == VK_SPACE && !(k.flags & (KC_CTRL | KC_ALT)))
        {
            if (k.press)
                Click(hwnd, false);
            return MRFROMLONG(TRUE);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_SETFOCUS:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case BM_CLICK:
        Click(hwnd, false);
        return MRFROMLONG(TRUE);
    case BM_SETCHECK:
    {
        const USHORT old = b ? b->check : 0;
        SetCheck(hwnd, SHORT1FROMMP(mp1));
        return MRFROMSHORT(old);
    }
    case BM_QUERYCHECK:
        return MRFROMSHORT(b ? b->check : 0);
    case BM_SETHILITE:
    {
        const bool old = b && b->hilite;
        if (b && b->hilite != (SHORT1FROMMP(mp1) != 0))
        {
            b->hilite = SHORT1FROMMP(mp1) != 0;
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return MRFROMLONG(old ? TRUE : FALSE);
    }
    case BM_QUERYHILITE:
        return MRFROMLONG(b && b->hilite ? TRUE : FALSE);
    case BM_SETDEFAULT:
    {
        const ULONG style = StyleOf(hwnd);
        WinSetWindowULong(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? (style | BS_DEFAULT) : (style & ~BS_DEFAULT));
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case BM_QUERYCHECKINDEX:
    {
        SHORT index = 0;
        for (HWND other : GroupOf(hwnd))
        {
            if (KindOf(other) != BS_AUTORADIOBUTTON && KindOf(other) != BS_RADIOBUTTON)
                continue;
            if (LONGFROMMR(WinSendMsg(other, BM_QUERYCHECK, nullptr, nullptr)))
                return MRFROMSHORT(static_cast<USHORT>(index));
            ++index;
        }
        return MRFROMSHORT(static_cast<USHORT>(-1));
    }
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DialogCode(hwnd));
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
} // namespace

void RegisterButtonClass()
{
    WinRegisterClass(0, WC_BUTTON, &ButtonProc, 0, 4);
}
} // namespace os2::pm
