/*
 * Keeps a native scroll bar in step with positions held as LONG. SetRange and SetVisibleSize go
 * through ImplUpdate, which derives the scale and sends position, range and thumb size to the bar.
 * User commands enter through ImplUserAction, which clamps the step, moves the thumb and calls
 * Scroll; ImplEndAction closes the action. Handlers must read the delta during the call, as it is
 * cleared right after. ScrollBarBox takes its background from the windows around it.
 */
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
        // Range and visible size come before the thumb, because SetThumbPos clamps against both
        // and does nothing while there is nothing to scroll.
        SetRange(Range(static_cast<SHORT>(w[0]), static_cast<SHORT>(w[1])));
        SetLineSize(static_cast<SHORT>(w[4]));
        SetPageSize(static_cast<SHORT>(w[3]));
        // Widening through LONG keeps the sign: a word of -1 arrives as 0xFFFFFFFF, which
        // SetVisibleSize caps at 0x7FFFFFFF.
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
    // The highest thumb position: 0..100 with 30 visible gives 70. With 150 visible it would be
    // negative, so m_min is returned.
    const int64_t upper = static_cast<int64_t>(m_max) - m_visible;
    return upper < m_min ? m_min : static_cast<LONG>(upper);
}

int64_t ScrollBar::ImplSpan() const
{
    return static_cast<int64_t>(m_max) - m_visible - m_min;
}

LONG ScrollBar::ImplFromPlatform(SHORT pos) const
{
    const int64_t value = static_cast<int64_t>(m_min) + static_cast<int64_t>(pos) * m_scale;
    // The top position is rounded up and can lie past the end: with m_min 0, a span of 100000 and
    // scale 6, position 16667 gives 100002 and is cut to 100000.
    const LONG upper = ImplUpper();
    return value > upper ? upper : (value < m_min ? m_min : static_cast<LONG>(value));
}

USHORT ScrollBar::ImplToPlatform(LONG pos) const
{
    return static_cast<USHORT>((static_cast<int64_t>(pos) - m_min) / m_scale);
}

USHORT ScrollBar::ImplPlatformTop() const
{
    const int64_t span = ImplSpan();
    // Rounded up so that the end can be reached: 100000 / 6 gives 16667, where plain division
    // would stop at 99996.
    return static_cast<USHORT>(span > 0 ? (span + m_scale - 1) / m_scale : 0);
}

void ScrollBar::SetRange(const Range& range)
{
    // Negative limits become 0 and a reversed range collapses to its lower end: (-5, 10) turns
    // into 0..10 and (8, 3) into 8..8.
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
    if (ImplSpan() <= 0)
        return;
    const LONG upper = ImplUpper();
    if (pos < m_min)
        pos = m_min;
    if (pos > upper)
        pos = upper;
    if (pos == m_thumb)
        return;
    WinSendMsg(Impl().GetClientHandle(), SBM_SETPOS, MPFROMSHORT(ImplToPlatform(pos)), nullptr);
    m_thumb = pos;
}

void ScrollBar::ImplUpdate()
{
    const HWND hwnd = Impl().GetClientHandle();
    const int64_t span = ImplSpan();
    if (span <= 0)
    {
        WinSendMsg(hwnd, SBM_SETSCROLLBAR, MPFROMSHORT(10), MPFROM2SHORT(10, 10));
        WinSendMsg(hwnd, SBM_SETTHUMBSIZE, MPFROM2SHORT(20, 19), nullptr);
        m_thumb = m_min;
        return;
    }
    // Library units per platform position, so that the platform's signed 16-bit range holds
    // the whole span: up to 2^31 / 16384 units, so it needs 32 bits.
    const int64_t scale = 2 * ((span + 2) / 32768);
    // A span of 100000 gives 2 * (100002 / 32768) = 6; below 32766 the quotient is 0 and the scale
    // is 1.
    m_scale = static_cast<ULONG>(scale < 1 ? 1 : scale);
    const LONG upper = ImplUpper();
    if (m_thumb < m_min)
        m_thumb = m_min;
    if (m_thumb > upper)
        m_thumb = upper;
    const USHORT top = ImplPlatformTop();
    WinSendMsg(hwnd, SBM_SETSCROLLBAR, MPFROMSHORT(ImplToPlatform(m_thumb)), MPFROM2SHORT(0, top));
    if (m_visible != 0)
    {
        // Halving both numbers keeps their proportion: 20000 visible of 40000 is sent as 10000 of
        // 20000.
        int64_t v = m_visible / m_scale;
        int64_t t = v + top;
        if (t > 0x7FFF)
        {
            v /= 2;
            t /= 2;
        }
        WinSendMsg(hwnd, SBM_SETTHUMBSIZE, MPFROM2SHORT(static_cast<USHORT>(v), static_cast<USHORT>(t)),
                   nullptr);
    }
    // Reading the position back rounds the thumb to what the bar can hold: with m_min 0 and scale
    // 6, 100 goes out as 16 and returns as 96.
    m_thumb =
        ImplFromPlatform(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(hwnd, SBM_QUERYPOS, nullptr, nullptr))));
}

void ScrollBar::ImplEndAction()
{
    // EndScroll sees the sum of all steps as the delta; the sum is cleared after it so that the
    // next action starts at zero.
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
        // Cuts the step at the lower limit: thumb 3, m_min 0 and page size 10 give -3.
        if (static_cast<int64_t>(t) + delta < m_min)
            delta = m_min - t;
        m_scrollType = command == SB_LINEUP ? SCROLL_LINEUP : SCROLL_PAGEUP;
        m_delta = delta;
        break;
    }
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    {
        LONG delta = command == SB_LINEDOWN ? m_lineSize : m_pageSize;
        if (static_cast<int64_t>(t) + delta > upper)
        {
            // With the thumb already at the end the delta is 0 and SetThumbPos returns before
            // sending anything, so the bar is corrected here directly.
            delta = upper - t;
            // The native bar moved past the end: put it back at the end.
            WinSendMsg(Impl().GetClientHandle(), SBM_SETPOS, MPFROMSHORT(ImplPlatformTop()), nullptr);
        }
        m_scrollType = command == SB_LINEDOWN ? SCROLL_LINEDOWN : SCROLL_PAGEDOWN;
        m_delta = delta;
        break;
    }
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION:
    {
        // With m_drag set, each track message is a step and the release merely ends the action;
        // without it, tracking is ignored and the release position makes the one step.
        if (command == SB_SLIDERTRACK ? m_drag != 0 : m_drag == 0)
        {
            const LONG pos = ImplFromPlatform(sliderPos);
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
    // The thumb moves before Scroll is called, so the handler already reads the new position.
    SetThumbPos(t + m_delta);
    Scroll();
    m_scrollType = SCROLL_DONTKNOW;
    m_delta = 0;
}

ScrollBarBox::ScrollBarBox(Window* parent, WinBits winBits) : Window(WINDOW_SCROLLBARBOX, parent, winBits)
{
    ImplInitBackground();
}

ScrollBarBox::ScrollBarBox(Window* parent, const ResId& id)
    : Window(parent, ControlResId(id, WINDOW_SCROLLBARBOX))
{
    ImplInitBackground();
    if (Impl().WasResRead() && !(GetStyle() & WB_HIDE))
        Show();
}

ScrollBarBox::~ScrollBarBox() = default;

void ScrollBarBox::ImplInitBackground()
{
    // The search starts at the parent and runs from the constructors, so it takes the brush that
    // window has at that moment.
    for (Window* w = GetParent(); w; w = w->GetParent())
        if (w->Impl().IsFrameWindow() || (w->Impl().GetKind() & WINKIND_DIALOG))
        {
            SetBackgroundBrush(w->GetBackgroundBrush());
            return;
        }
    SetBackgroundBrush(Brush(Color(ColorName(28))));
}
