#include "gui/controls/ScrollBar.h"

#include "gui/app/WindowImpl.h"
#include "gui/controls/CtlRes.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

ScrollBar::ScrollBar(Window* parent, WinBits winBits) : Control(WINDOW_SCROLLBAR, parent, winBits)
{
    m_drag = (winBits & 0x4000) ? 1 : 0;
    ImplUpdate();
}

ScrollBar::ScrollBar(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_SCROLLBAR))
{
    m_drag = (GetStyle() & 0x4000) ? 1 : 0;
    USHORT w[6] = {};
    if (ReadControlWords(id, WINDOW_SCROLLBAR, w, 6))
    {
        SetRange(Range(static_cast<SHORT>(w[0]), static_cast<SHORT>(w[1])));
        SetLineSize(static_cast<SHORT>(w[4]));
        SetPageSize(static_cast<SHORT>(w[3]));
        SetVisibleSize(static_cast<ULONG>(static_cast<LONG>(static_cast<SHORT>(w[5]))));
        SetThumbPos(static_cast<SHORT>(w[2]));
    }
    else
        ImplUpdate();
}

ScrollBar::~ScrollBar() = default;

void ScrollBar::Scroll()
{
    m_scrollHdl.Call(this);
}

void ScrollBar::EndScroll()
{
    m_endScrollHdl.Call(this);
}

LONG ScrollBar::ImplUpper() const
{
    const LONG upper = m_max - m_visible;
    return upper < m_min ? m_min : upper;
}

void ScrollBar::SetRange(const Range& range)
{
    LONG lo = range.Min() < 0 ? 0 : range.Min();
    LONG hi = range.Max() < 0 ? 0 : range.Max();
    if (hi < lo)
        hi = lo;
    if (lo == m_min && hi == m_max)
        return;
    m_min = lo;
    m_max = hi;
    ImplUpdate();
}

void ScrollBar::SetVisibleSize(ULONG size)
{
    const LONG v = (size & 0x80000000u) ? 0x7FFFFFFF : static_cast<LONG>(size);
    if (v == m_visible)
        return;
    m_visible = v;
    ImplUpdate();
}

void ScrollBar::SetThumbPos(LONG pos)
{
    if (m_min >= m_max - m_visible)
        return;
    if (pos < m_min)
        pos = m_min;
    if (pos > m_max - m_visible)
        pos = m_max - m_visible;
    if (pos == m_thumb)
        return;
    WinSendMsg(Impl().GetClientHandle(), SBM_SETPOS, MPFROMSHORT(static_cast<USHORT>((pos - m_min) / m_scale)), nullptr);
    m_thumb = pos;
}

void ScrollBar::ImplUpdate()
{
    const HWND hwnd = Impl().GetClientHandle();
    const LONG span = m_max - m_visible - m_min;
    if (span <= 0)
    {
        WinSendMsg(hwnd, SBM_SETSCROLLBAR, MPFROMSHORT(10), MPFROM2SHORT(10, 10));
        WinSendMsg(hwnd, SBM_SETTHUMBSIZE, MPFROM2SHORT(20, 19), nullptr);
        m_thumb = m_min;
        return;
    }
    const LONG scale = 2 * ((span + 2) / 32768);
    m_scale = static_cast<USHORT>(scale < 1 ? 1 : scale);
    if (m_thumb < m_min)
        m_thumb = m_min;
    if (m_thumb > m_max - m_visible)
        m_thumb = m_max - m_visible;
    const LONG top = (span + m_scale - 1) / m_scale;
    WinSendMsg(hwnd, SBM_SETSCROLLBAR, MPFROMSHORT(static_cast<USHORT>((m_thumb - m_min) / m_scale)),
               MPFROM2SHORT(0, static_cast<USHORT>(top)));
}

void ScrollBar::ImplEndAction()
{
    m_delta = m_total;
    m_scrollType = SCROLL_DONTKNOW;
    EndScroll();
    m_delta = 0;
    m_total = 0;
}

void ScrollBar::ImplUserAction(USHORT command, SHORT sliderPos)
{
    const LONG upper = ImplUpper();
    const LONG t = m_thumb;
    switch (command)
    {
    case SB_LINEUP:
    case SB_PAGEUP:
    {
        LONG delta = -(command == SB_LINEUP ? m_lineSize : m_pageSize);
        if (t + delta < m_min)
            delta = m_min - t;
        m_scrollType = command == SB_LINEUP ? SCROLL_LINEUP : SCROLL_PAGEUP;
        m_delta = delta;
        break;
    }
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    {
        LONG delta = command == SB_LINEDOWN ? m_lineSize : m_pageSize;
        if (t + delta > upper)
        {
            delta = upper - t;
            // The native bar moved past the end: put it back at the end.
            const LONG span = m_max - m_min - m_visible;
            WinSendMsg(Impl().GetClientHandle(), SBM_SETPOS,
                       MPFROMSHORT(static_cast<USHORT>(span > 0 ? (span + m_scale - 1) / m_scale : 0)), nullptr);
        }
        m_scrollType = command == SB_LINEDOWN ? SCROLL_LINEDOWN : SCROLL_PAGEDOWN;
        m_delta = delta;
        break;
    }
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION:
    {
        if (command == SB_SLIDERTRACK ? m_drag != 0 : m_drag == 0)
        {
            LONG pos = m_min + static_cast<LONG>(sliderPos) * m_scale;
            if (pos > upper)
                pos = upper;
            if (pos < m_min)
                pos = m_min;
            m_delta = pos - t;
            m_total += m_delta;
            m_thumb = pos;
            m_scrollType = SCROLL_DRAG;
            Scroll();
            m_scrollType = SCROLL_DONTKNOW;
            m_delta = 0;
        }
        if (command == SB_SLIDERPOSITION)
            ImplEndAction();
        return;
    }
    case SB_ENDSCROLL:
        ImplEndAction();
        return;
    default:
        return;
    }
    m_total += m_delta;
    SetThumbPos(t + m_delta);
    Scroll();
    m_scrollType = SCROLL_DONTKNOW;
    m_delta = 0;
}
