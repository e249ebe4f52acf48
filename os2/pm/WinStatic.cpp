// "#5": texts (the DT_ flags in the style; DT_WORDBREAK ones over several lines), group boxes, icons and
// plain rectangles. Statics take no input: the mouse passes through them to what lies beneath.
#include "os2/pm/ControlSupport.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>
#include <cstdint>

namespace os2::pm
{
namespace
{
// A word-breaking text goes on over as many whole lines as the box holds, from its top; the
// first line is drawn even when the box is lower than a line.
void WrappedText(Painter& p, const RECTL& box, const std::string& text, LONG color, ULONG flags)
{
    const std::string shown = WithoutMnemonic(text);
    FONTMETRICS fm{};
    if (!GpiQueryFontMetrics(p.Ps(), sizeof fm, &fm) || fm.lMaxBaselineExt <= 0)
        return;
    RECTL line = box;
    for (std::size_t at = 0; at < shown.size();)
    {
        RECTL r = line;
        const LONG used = WinDrawText(p.Ps(), static_cast<LONG>(shown.size() - at), shown.c_str() + at, &r,
                                      color, 0, flags & (DT_CENTER | DT_RIGHT | DT_WORDBREAK | DT_HALFTONE));
        if (used <= 0)
            break;
        at += static_cast<std::size_t>(used);
        line.yTop -= fm.lMaxBaselineExt;
        if (line.yTop - fm.lMaxBaselineExt < box.yBottom)
            break;
    }
}

void Paint(HWND hwnd)
{
    Painter p(hwnd);
    if (!p.Ok())
        return;
    const RECTL whole = p.Whole();
    const ULONG style = StyleOf(hwnd);
    const ULONG half = WinIsWindowEnabled(hwnd) ? 0 : DT_HALFTONE;
    switch (style & 0x7F)
    {
    case SS_TEXT:
        p.Fill(whole, p.Background(SYSCLR_DIALOGBACKGROUND));
        if (style & DT_WORDBREAK)
            WrappedText(p, whole, TextOf(hwnd), p.Foreground(SYSCLR_WINDOWSTATICTEXT),
                        (style & 0xFF00) | half);
        else
            p.Text(whole, TextOf(hwnd), p.Foreground(SYSCLR_WINDOWSTATICTEXT), (style & 0xFF00) | half);
        break;
    case SS_GROUPBOX:
    {
        // Through the paint space: a repaint of a part must leave the frame beside it alone.
        FillBesideSiblings(hwnd, whole, SYSCLR_DIALOGBACKGROUND, p.Ps());
        const LONG top = whole.yTop - LineHeight() / 2;
        p.Edge3D({whole.xLeft, whole.yBottom, whole.xRight, top}, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);
        p.Edge3D({whole.xLeft + 1, whole.yBottom + 1, whole.xRight - 1, top - 1}, SYSCLR_BUTTONLIGHT,
                 SYSCLR_BUTTONDARK);
        const std::string text = TextOf(hwnd);
        if (!text.empty())
        {
            // The caption interrupts the frame's top line.
            const RECTL caption{
                whole.xLeft + 6, top - LineHeight() / 2,
                std::min(whole.xRight - 6, whole.xLeft + 10 + TextWidth(hwnd, text, text.size())),
                whole.yTop};
            p.Fill(caption, SYSCLR_DIALOGBACKGROUND);
            p.Text({caption.xLeft + 2, caption.yBottom, caption.xRight, caption.yTop}, text,
                   SYSCLR_WINDOWSTATICTEXT, half);
        }
        break;
    }
    case SS_ICON:
    case SS_SYSICON:
    {
        // The icon set with SM_SETHANDLE, centred on the dialog's background; none draws nothing.
        p.Fill(whole, p.Background(SYSCLR_DIALOGBACKGROUND));
        const auto icon = static_cast<HPOINTER>(reinterpret_cast<std::uintptr_t>(WinQueryWindowPtr(hwnd, 0)));
        if (icon)
        {
            const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXICON),
                       cy = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
            WinDrawPointer(p.Ps(), whole.xLeft + (whole.xRight - whole.xLeft - cx) / 2,
                           whole.yBottom + (whole.yTop - whole.yBottom - cy) / 2, icon,
                           half ? DP_HALFTONED : DP_NORMAL);
        }
        break;
    }
    case SS_FGNDRECT:
        p.Fill(whole, SYSCLR_WINDOWTEXT);
        break;
    case SS_FGNDFRAME:
        p.Outline(whole, SYSCLR_WINDOWTEXT);
        break;
    case SS_HALFTONERECT:
        p.Fill(whole, SYSCLR_BUTTONDARK);
        break;
    default:
        p.Fill(whole, SYSCLR_DIALOGBACKGROUND);
        break;
    }
}

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MRESULT common = nullptr;
    if (msg != WM_MOUSEMOVE && CommonControlMessage(hwnd, msg, mp1, mp2, common))
        return common;
    switch (msg)
    {
    case WM_PAINT:
        Paint(hwnd);
        return nullptr;
    case WM_HITTEST:
        return MRFROMLONG(static_cast<ULONG>(HT_TRANSPARENT));
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_STATIC);
    case SM_SETHANDLE:
        WinSetWindowPtr(hwnd, 0, mp1);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return mp1;
    case SM_QUERYHANDLE:
        return WinQueryWindowPtr(hwnd, 0);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
} // namespace

void RegisterStaticClass()
{
    WinRegisterClass(0, WC_STATIC, &StaticProc, 0, 4);
}
} // namespace os2::pm
