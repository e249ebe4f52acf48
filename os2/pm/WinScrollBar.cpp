// "#8": a vertical (SBS_VERT) or horizontal scroll bar with a position in a range and a thumb
// sized by the visible part (SBM_SETTHUMBSIZE). It never moves by itself on line and page
// requests: it tells its owner (WM_VSCROLL or WM_HSCROLL: mp1 its id, mp2 the position and the
// SB_ code) and the owner sets the position. The arrows at the ends ask for a line up or down,
// the shaft beside the thumb for a page, dragging the thumb gives SB_SLIDERTRACK with the
// position under the pointer and SB_SLIDERPOSITION at the release; every press ends with
// SB_ENDSCROLL. The arrow and page keys do the same while it has the focus.
#include "os2/pm/ControlSupport.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>

namespace os2::pm
{
namespace
{
struct Bar
{
    SHORT pos = 0, first = 0, last = 0;
    USHORT visible = 0, total = 0;
    bool dragging = false;
    bool pressed = false;
    SHORT trackPos = 0;
};

bool Vertical(HWND hwnd)
{
    return (StyleOf(hwnd) & SBS_VERT) != 0;
}

// Lengths along the bar: whole, arrow, thumb start and length (from the line-up end).
struct Geometry
{
    LONG length, arrow, thumbAt, thumbLength;
};

Geometry GeometryOf(HWND hwnd, const Bar& b, SHORT pos)
{
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    const LONG length = Vertical(hwnd) ? r.yTop : r.xRight;
    const LONG arrow = std::min<LONG>(Vertical(hwnd) ? r.xRight : r.yTop, length / 3);
    const LONG shaft = std::max<LONG>(length - 2 * arrow, 0);
    LONG thumb = shaft;
    const LONG span = b.last - b.first;
    if (b.total > 0 && b.visible < b.total)
        thumb = std::max<LONG>(shaft * b.visible / b.total, 8);
    else if (span > 0)
        thumb = std::max<LONG>(shaft / 4, 8);
    thumb = std::min(thumb, shaft);
    const LONG at = arrow + (span > 0 ? (shaft - thumb) * (pos - b.first) / span : 0);
    return {length, arrow, at, thumb};
}

// Distance from the line-up end of a window point.
LONG Along(HWND hwnd, MPARAM mp1)
{
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    const LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    return Vertical(hwnd) ? r.yTop - 1 - y : x;
}

void Tell(HWND hwnd, USHORT code, SHORT pos)
{
    if (const HWND owner = WinQueryWindow(hwnd, QW_OWNER))
        WinSendMsg(owner, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(IdOf(hwnd)),
                   MPFROM2SHORT(static_cast<USHORT>(pos), code));
}

SHORT PosAt(HWND hwnd, const Bar& b, LONG along)
{
    const Geometry g = GeometryOf(hwnd, b, b.first);
    const LONG room = g.length - 2 * g.arrow - g.thumbLength;
    if (room <= 0 || b.last <= b.first)
        return b.first;
    const LONG p = b.first + (along - g.arrow - g.thumbLength / 2) * (b.last - b.first) / room;
    return static_cast<SHORT>(std::clamp<LONG>(p, b.first, b.last));
}

void Paint(HWND hwnd, const Bar& b)
{
    Painter p(hwnd);
    if (!p.Ok())
        return;
    const RECTL whole = p.Whole();
    p.Fill(whole, SYSCLR_SCROLLBAR);
    const Geometry g = GeometryOf(hwnd, b, b.dragging ? b.trackPos : b.pos);
    // A span along the bar as a rectangle.
    auto span = [&](LONG from, LONG length)
    {
        return Vertical(hwnd) ? RECTL{0, whole.yTop - from - length, whole.xRight, whole.yTop - from}
                              : RECTL{from, 0, from + length, whole.yTop};
    };
    const bool enabled = WinIsWindowEnabled(hwnd) != FALSE;
    // The shaft is sunken, the arrows and the thumb raised, as PM draws them.
    p.Edge3D(whole, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);
    p.ArrowButton(span(0, g.arrow), Vertical(hwnd) ? Painter::Arrow::Up : Painter::Arrow::Left, enabled);
    p.ArrowButton(span(g.length - g.arrow, g.arrow),
                  Vertical(hwnd) ? Painter::Arrow::Down : Painter::Arrow::Right, enabled);
    if (g.thumbLength > 0)
    {
        const RECTL thumb = span(g.thumbAt, g.thumbLength);
        p.Fill(thumb, SYSCLR_BUTTONMIDDLE);
        p.Edge3D(thumb, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK);
    }
}

MRESULT ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MRESULT common = nullptr;
    if (CommonControlMessage(hwnd, msg, mp1, mp2, common))
        return common;
    if (msg == WM_CREATE)
    {
        CreateState<Bar>(hwnd);
        return nullptr;
    }
    Bar* b = StateOf<Bar>(hwnd);
    if (!b)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg)
    {
    case WM_DESTROY:
        DestroyState<Bar>(hwnd);
        return nullptr;
    case WM_PAINT:
        Paint(hwnd, *b);
        return nullptr;
    case SBM_SETSCROLLBAR:
        b->first = static_cast<SHORT>(SHORT1FROMMP(mp2));
        b->last = std::max<SHORT>(b->first, static_cast<SHORT>(SHORT2FROMMP(mp2)));
        b->pos = std::clamp<SHORT>(static_cast<SHORT>(SHORT1FROMMP(mp1)), b->first, b->last);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case SBM_SETPOS:
        b->pos = std::clamp<SHORT>(static_cast<SHORT>(SHORT1FROMMP(mp1)), b->first, b->last);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case SBM_QUERYPOS:
        return MRFROMSHORT(static_cast<USHORT>(b->pos));
    case SBM_QUERYRANGE:
        return MRFROMLONG(static_cast<USHORT>(b->first) |
                          (static_cast<ULONG>(static_cast<USHORT>(b->last)) << 16));
    case SBM_SETTHUMBSIZE:
        b->visible = SHORT1FROMMP(mp1);
        b->total = SHORT2FROMMP(mp1);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        const LONG along = Along(hwnd, mp1);
        const Geometry g = GeometryOf(hwnd, *b, b->pos);
        WinSetCapture(HWND_DESKTOP, hwnd);
        b->pressed = true;
        if (along < g.arrow)
            Tell(hwnd, SB_LINEUP, b->pos);
        else if (along >= g.length - g.arrow)
            Tell(hwnd, SB_LINEDOWN, b->pos);
        else if (along < g.thumbAt)
            Tell(hwnd, SB_PAGEUP, b->pos);
        else if (along >= g.thumbAt + g.thumbLength)
            Tell(hwnd, SB_PAGEDOWN, b->pos);
        else
        {
            b->dragging = true;
            b->trackPos = b->pos;
        }
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (b->dragging)
        {
            const SHORT at = PosAt(hwnd, *b, Along(hwnd, mp1));
            if (at != b->trackPos)
            {
                b->trackPos = at;
                WinInvalidateRect(hwnd, nullptr, FALSE);
                Tell(hwnd, SB_SLIDERTRACK, at);
            }
        }
        SetControlPointer(hwnd);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
        if (!b->pressed)
            return MRFROMLONG(TRUE);
        b->pressed = false;
        WinSetCapture(HWND_DESKTOP, 0);
        if (b->dragging)
        {
            b->dragging = false;
            Tell(hwnd, SB_SLIDERPOSITION, b->trackPos);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        Tell(hwnd, SB_ENDSCROLL, b->pos);
        return MRFROMLONG(TRUE);
    case WM_CHAR:
    {
        const Key k = KeyOf(mp1, mp2);
        USHORT code = 0;
        if (k.vk == (Vertical(hwnd) ? VK_UP : VK_LEFT))
            code = SB_LINEUP;
        else if (k.vk == (Vertical(hwnd) ? VK_DOWN : VK_RIGHT))
            code = SB_LINEDOWN;
        else if (k.vk == VK_PAGEUP)
            code = SB_PAGEUP;
        else if (k.vk == VK_PAGEDOWN)
            code = SB_PAGEDOWN;
        if (!code)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        Tell(hwnd, k.press ? code : SB_ENDSCROLL, b->pos);
        return MRFROMLONG(TRUE);
    }
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_SCROLLBAR);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
} // namespace

void RegisterScrollBarClass()
{
    WinRegisterClass(0, WC_SCROLLBAR, &ScrollBarProc, 0, 4);
}
} // namespace os2::pm
