// Placing, showing, enabling, focusing, invalidating, scrolling and labelling windows: the
// library's top-left coordinates turned into the native bottom-left ones and back.
#include "gui/app/Application.h"
#include "gui/app/ControlHooks.h"
#include "gui/app/DropTarget.h"
#include "gui/app/FloatingWindow.h"
#include "gui/app/MDI.h"
#include "gui/app/SysWin.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/RealizedFont.h"
#include "gui/base/System.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinTrack.h"
#include "os2/pm/WinWindows.h"

#include <cstring>
#include <string>

namespace
{
// Keeps the windows' place, size, state bits and text in step with the native frame and client
// windows. The geometry setters read the frame's native position, flip y against the reference
// height and hand the result to ImplSetFramePos, then ask for a new layout. Two state bits
// remember that place or size was not yet set, and Show relies on the first to choose a place.
// Invalidating goes through ImplInvalidate, which together with Scroll and Update diverts to the
// drag paint queue while a drag runs. Focus changes asked for in the middle of another focus or
// geometry change are deferred instead of nested.
LONG ScreenHeight()
{
    return WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
}

// Native coordinates are 16-bit wide (the size and position messages carry them so): what a
// program or a resource record asks beyond that is held at the edge.
LONG Coord(long long v)
{
    // For example 40000 becomes 32767 and -40000 becomes -32768. The parameter is a long long so
    // that callers can add and subtract without wrapping before the value is held.
    return static_cast<LONG>(v < -0x8000 ? -0x8000 : v > 0x7FFF ? 0x7FFF : v);
}

// A negative extent counts as nothing: -5 gives 0, and 40000 gives 32767.
LONG Extent(LONG v)
{
    return v < 0 ? 0 : v > 0x7FFF ? 0x7FFF : v;
}

// The structure starts zeroed, so a query that fills in nothing reads as place 0,0 with no size.
SWP FramePos(HWND frame)
{
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    return swp;
}

// A window placed directly in a dialog's frame sits inside the dialog border: its native place
// is off by the border from the place in the dialog's output area.
POINTL DialogOffset(const Window* window)
{
    // The offset applies when three things hold: the parent is a dialog, the window is not a frame
    // itself, and its native parent is the dialog's own frame. A window that hangs natively under
    // another window gets no offset.
    const Window* parent = window->GetParent();
    if (!parent || !(parent->Impl().GetKind() & WINKIND_DIALOG) || window->Impl().IsFrameWindow() ||
        WinQueryWindow(window->Impl().GetFrameHandle(), QW_PARENT) != parent->Impl().GetFrameHandle())
        return {0, 0};
    // Both values are in native direction, so setters add them to native x and y, and GetPosPixel
    // takes them off again.
    return {WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME), WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME)};
}

// A scroll bar made to paint synchronously would repaint at every step of a size change: the
// style is off for the call.
class SyncPaintOff
{
public:
    // For a window that is not a scroll bar the handle stays 0, and the object does nothing.
    explicit SyncPaintOff(const Window* window)
        : m_hwnd((window->Impl().GetKind() & WINKIND_SCROLLBAR) ? window->Impl().GetFrameHandle() : 0)
    {
        // The handle is kept just when the style was really set. Otherwise the destructor would
        // give the style to a scroll bar that did not have it.
        if (m_hwnd && (WinQueryWindowULong(m_hwnd, QWL_STYLE) & WS_SYNCPAINT))
            WinSetWindowULong(m_hwnd, QWL_STYLE, WinQueryWindowULong(m_hwnd, QWL_STYLE) & ~WS_SYNCPAINT);
        else
            m_hwnd = 0;
    }
    ~SyncPaintOff()
    {
        // The style word is read again instead of being saved, so other style bits changed during
        // the call survive.
        if (m_hwnd)
            WinSetWindowULong(m_hwnd, QWL_STYLE, WinQueryWindowULong(m_hwnd, QWL_STYLE) | WS_SYNCPAINT);
    }
    // SetPosSizePixel asks this to leave SWP_RESTORE out while the style is off.
    bool Active() const { return m_hwnd != 0; }
    // A copy would put the style back early, when the first of the two objects ends.
    SyncPaintOff(const SyncPaintOff&) = delete;
    SyncPaintOff& operator=(const SyncPaintOff&) = delete;

private:
    HWND m_hwnd;
};
} // namespace

// Gives the height that y is flipped against: the native MDI client's for an MDI window, the
// parent's output height for a child, the screen's for a frame window or one without a parent. The
// MDI test comes first because an MDI window would otherwise fall through to the parent or the
// screen.
LONG Window::ImplReferenceHeight() const
{
    if ((m_kind & WINKIND_MDIWINDOW) && GetLUData()->mdi.mdiClient)
    {
        SWP area{};
        WinQueryWindowPos(GetLUData()->mdi.mdiClient, &area);
        return area.cy;
    }
    if (m_parent && !Impl().IsFrameWindow())
        return m_parent->GetOutputSizePixel().Height();
    return ScreenHeight();
}

// SWP_NOADJUST keeps PM from asking the window to adjust the new position first. It is given for
// single-line entry fields and own-drawn windows, so their size stays as asked; a multi-line field
// is left out although it may carry the entry field kind too.
ULONG Window::ImplNoAdjust() const
{
    const bool entry = (m_kind & WINKIND_ENTRYFIELD) && !(m_kind & WINKIND_MLE);
    return entry || (m_kind & WINKIND_OWNDRAWN) ? SWP_NOADJUST : 0;
}

// The setters' common way to the native call. The coordinates must already be native and held in
// range; the 0 for the window to insert behind has no effect, as the setters do not pass
// SWP_ZORDER.
void Window::ImplSetFramePos(LONG pmX, LONG pmY, LONG cx, LONG cy, ULONG flags)
{
    WinSetWindowPos(m_frame, 0, pmX, pmY, cx, cy, flags | ImplNoAdjust());
}

// Repaints a window, children included, that its parent moved from within its own Resize. The
// caller must take oldPos before the move, since GetPosPixel here reads the new place.
void Window::ImplInvalidateInResize(const Point& oldPos)
{
    if (m_parent && (m_parent->m_state & WINSTATE_INRESIZE) && m_parent->IsVisible() &&
        GetPosPixel() != oldPos)
        ImplInvalidate(nullptr, TRUE);
}

// --- visibility ----------------------------------------------------------------------------

BOOL Window::Show()
{
    // A second Show ends here, so the placing and the early Resize below do not run again.
    if (m_state & WINSTATE_VISIBLE)
        return TRUE;
    // From here to the end IsVisible answers TRUE, though WINSTATE_VISIBLE is set later. Code
    // called by the steps below therefore sees the window as shown.
    m_state |= WINSTATE_INSHOW;
    // A child whose place was not set goes to the top left of its parent. Left at native 0,0 it
    // would sit at the bottom left instead.
    if (m_parent && !Impl().IsFrameWindow() && (m_state & WINSTATE_POSNOTSET))
        SetPosPixel(Point(0, 0));
    if (m_kind & WINKIND_MDIWINDOW)
        MdiPlaceOnShow(static_cast<WorkWindow*>(this));
    // A top-level work window gets its Resize while still hidden, so its contents are laid out
    // before they can be seen. MDI windows were dealt with by MdiPlaceOnShow just above.
    if ((m_kind & WINKIND_WORKWINDOW) && !(m_kind & WINKIND_MDIWINDOW))
        Resize();
    m_state |= WINSTATE_VISIBLE;
    // WINSTATE_VISIBLE is set by now, so the layout of an MDI application's main window works with
    // a visible window.
    if (this == GetLUData()->appWindow && GetLUData()->mdiApp)
        Application::LayoutAppWindow(FALSE);
    // Neither SWP_MOVE nor SWP_SIZE is among the flags, so the zeros in the call leave place and
    // size alone.
    ULONG flags = SWP_SHOW;
    if (Impl().IsFrameWindow() && (m_state & WINSTATE_ACTIVATEONSHOW))
        flags |= SWP_ACTIVATE;
    WinSetWindowPos(m_frame, 0, 0, 0, 0, 0, flags);
    m_state &= ~WINSTATE_INSHOW;
    ImplRelayoutRequest();
    return TRUE;
}

BOOL Window::Hide()
{
    if (!(m_state & WINSTATE_VISIBLE))
        return TRUE;
    // The bit goes before the native call, so messages sent during hiding find IsVisible already
    // FALSE.
    m_state &= ~WINSTATE_VISIBLE;
    // A dialog also gives up its activation, so that a hidden window does not remain the active
    // one.
    WinSetWindowPos(m_frame, 0, 0, 0, 0, 0, (m_kind & WINKIND_DIALOG) ? SWP_HIDE | SWP_DEACTIVATE : SWP_HIDE);
    // An open list would stay on the screen without its box.
    if (m_kind & WINKIND_DROPDOWN)
        WinSendMsg(m_hwnd, CBM_SHOWLIST, MPFROMLONG(FALSE), nullptr);
    if (m_kind & WINKIND_MDIWINDOW)
        MdiAfterHide(this);
    ImplRelayoutRequest();
    return TRUE;
}

BOOL Window::IsVisible() const
{
    // True during Show as well, before the native window is on the screen.
    return (m_state & (WINSTATE_VISIBLE | WINSTATE_INSHOW)) != 0;
}

void Window::Enable(BOOL enable)
{
    // The inner child is switched first, then this window's own frame and client below.
    if (m_innerChild)
        m_innerChild->Enable(enable);
    // The mark is dropped whether the call enables or disables: an explicit call replaces the
    // state a modal run left behind.
    m_state &= ~WINSTATE_MODALDISABLED;
    // Frame and client are separate native windows for some kinds and one and the same for others,
    // hence the test before the second call.
    WinEnableWindow(m_frame, enable);
    if (m_hwnd != m_frame)
        WinEnableWindow(m_hwnd, enable);
}

BOOL Window::IsEnabled() const
{
    return WinIsWindowEnabled(m_frame);
}

void Window::ToTop(USHORT flags)
{
    // Bit 1 of the flags asks for a minimized work window to be opened up before it is raised.
    if ((flags & 1) && (m_kind & WINKIND_WORKWINDOW))
    {
        auto* work = static_cast<WorkWindow*>(this);
        if (work->IsMinimized())
        {
            // A window that was maximized before it was minimized goes back to that state, not to
            // its normal size.
            if (m_state & WINSTATE_WASMAXIMIZED)
                work->Maximize();
            else
                work->Restore();
        }
    }
    WinSetWindowPos(m_frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
}

void Window::SetUpdateMode(BOOL update)
{
    const BOOL current = (m_state & WINSTATE_UPDATEMODE) != 0;
    // Nothing happens if the mode is already as asked. A hidden window and a drop-down are left as
    // they are too, and their state bit does not change.
    if ((update != 0) == (current != 0) || !IsVisible() || (m_kind & WINKIND_DROPDOWN))
        return;
    WinEnableWindowUpdate(m_hwnd, update);
    if (update)
    {
        m_state |= WINSTATE_UPDATEMODE;
        // What was drawn while updating was off did not reach the screen, so the whole client is
        // painted again, without its children.
        WinInvalidateRect(m_hwnd, nullptr, FALSE);
    }
    else
        m_state &= ~WINSTATE_UPDATEMODE;
}

void Window::EnableDrop(BOOL enable)
{
    Impl().SetState(WINSTATE_DROPENABLED, enable);
}

void Window::Flash()
{
    // The second call stops the flashing at once, which makes it one short signal instead of a
    // lasting one.
    WinFlashWindow(m_frame, TRUE);
    WinFlashWindow(m_frame, FALSE);
}

// --- geometry ------------------------------------------------------------------------------

void Window::SetPosPixel(const Point& pos)
{
    // Taken before the move, for the comparison in ImplInvalidateInResize.
    const Point oldPos = GetPosPixel();
    m_state &= ~WINSTATE_POSNOTSET;
    // The frame's height is needed although only the place changes, because native y names the
    // bottom edge.
    const SWP swp = FramePos(m_frame);
    const POINTL off = DialogOffset(this);
    // With a reference height of 400, a window 50 high put at y 100 gets native y 400 - 100 - 50 =
    // 250. In a dialog's frame the border is added on top of that.
    const LONG pmY = Coord(static_cast<long long>(Impl().ReferenceHeight()) - pos.Y() - swp.cy + off.y);
    ImplSetFramePos(Coord(static_cast<long long>(pos.X()) + off.x), pmY, 0, 0, SWP_MOVE | SWP_RESTORE);
    ImplInvalidateInResize(oldPos);
    ImplRelayoutRequest();
}

Point Window::GetPosPixel() const
{
    const SWP swp = FramePos(m_frame);
    const POINTL off = DialogOffset(this);
    // The reverse of SetPosPixel: native y 250 with height 50 in a reference height of 400 gives
    // 400 - 250 - 50 = 100.
    return Point(swp.x - off.x, Impl().ReferenceHeight() - (swp.y - off.y) - swp.cy);
}

void Window::SetSizePixel(const Size& size)
{
    // Comes before FramePos below, since the new place is worked out from the frame as it is then.
    if (m_kind & WINKIND_FLOATINGWINDOW)
        FloatingZoomOutFirst(this);
    // Keeping the top edge still takes a native move, but this must not count as the program
    // having set a place. The bit is saved here and put back after the call, so Show can still
    // move the window to 0,0.
    const ULONG posNotSet = m_state & WINSTATE_POSNOTSET;
    m_state &= ~WINSTATE_SIZENOTSET;
    const LONG cx = Extent(size.Width());
    const LONG cy = Extent(size.Height());
    // For these kinds output size and window size are the same, so the output size is set ahead of
    // the native call.
    if ((m_kind & WINKIND_TABPAGE) || (m_extra & WINEXTRA_PMCONTROL))
        Impl().SetOutputSize(cx, cy);
    const SyncPaintOff syncOff(this);
    const SWP swp = FramePos(m_frame);
    // The top edge stays where it is, so the bottom has to move. With y 100 and height 50 the top
    // is at 150; a new height of 80 gives y 70, and the top is still 150.
    ImplSetFramePos(swp.x, Coord(static_cast<long long>(swp.y) + swp.cy - cy), cx, cy,
                    SWP_SIZE | SWP_MOVE | SWP_RESTORE);
    m_state = (m_state & ~WINSTATE_POSNOTSET) | posNotSet;
    ImplRelayoutRequest();
}

Size Window::GetSizePixel() const
{
    const SWP swp = FramePos(m_frame);
    return Size(swp.cx, swp.cy);
}

Size Window::GetSmallSizePixel() const
{
    if (!(m_kind & WINKIND_DROPDOWN))
        return GetSizePixel();
    // The closed form: the entry field's height and a little for its border.
    const LONG width = GetSizePixel().Width();
    // Looks among the box's native children for its entry field. PM reports its public classes as
    // "#" and a number, and "#6" is the entry field. One 18 high gives a closed height of 23.
    for (HWND h = WinQueryWindow(m_hwnd, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    {
        char name[8] = {};
        if (WinQueryClassName(h, sizeof name, name) && std::string(name) == "#6")
        {
            SWP swp{};
            WinQueryWindowPos(h, &swp);
            return Size(width, swp.cy + 5);
        }
    }
    // Without an entry field among the children, the height is estimated from the font.
    return Size(width, GetTextSize(String()).Height() + 7);
}

void Window::SetPosSizePixel(const Point& pos, const Size& size)
{
    if (m_kind & WINKIND_FLOATINGWINDOW)
        FloatingZoomOutFirst(this);
    // Read before the frame moves, as in SetPosPixel.
    const Point oldPos = GetPosPixel();
    m_state &= ~(WINSTATE_POSNOTSET | WINSTATE_SIZENOTSET);
    const LONG cx = Extent(size.Width());
    const LONG cy = Extent(size.Height());
    if ((m_kind & WINKIND_TABPAGE) || (m_extra & WINEXTRA_PMCONTROL))
        Impl().SetOutputSize(cx, cy);
    // Lives to the end of the method, so the style is still off during the invalidation and the
    // layout request below.
    const SyncPaintOff syncOff(this);
    const POINTL off = DialogOffset(this);
    // The bottom edge follows from the new height, so the old frame position is not needed here:
    // reference height 400, y 100 and a new height of 80 give 220.
    ImplSetFramePos(Coord(static_cast<long long>(pos.X()) + off.x),
                    Coord(static_cast<long long>(Impl().ReferenceHeight()) - pos.Y() - cy + off.y), cx, cy,
                    SWP_MOVE | SWP_SIZE | (syncOff.Active() ? 0 : SWP_RESTORE));
    ImplInvalidateInResize(oldPos);
    ImplRelayoutRequest();
}

// The size asked for is the client's, so the frame is made larger by what surrounds it. How much
// depends on the kind: system values for a dialog, PM's own calculation for another frame window,
// a fixed amount for a child with a separate frame. A tab control whose hook answers true is
// finished at once.
void Window::SetOutputSizePixel(const Size& size)
{
    if (m_kind & WINKIND_FLOATINGWINDOW)
        FloatingZoomOutFirst(this);
    // A tab control built from its record sizes itself once its pages are in; one made by the
    // program takes its output size as the page area.
    if (!(m_state & WINSTATE_FROMRES) && GetControlHooks().tabControlOutputSize &&
        GetControlHooks().tabControlOutputSize(this, size.Width(), size.Height()))
        return;
    if ((m_kind & WINKIND_TABPAGE) || (m_extra & WINEXTRA_PMCONTROL))
    {
        SetSizePixel(size);
        return;
    }
    LONG cx = Extent(size.Width());
    LONG cy = Extent(size.Height());
    if (m_kind & WINKIND_DIALOG)
    {
        // With a border of 4 and a title bar of 20, an output size of 200 by 100 asks for a frame
        // of 208 by 128.
        cx += 2 * WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
        cy +=
            2 * WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME) + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    }
    else if (Impl().IsFrameWindow())
    {
        // With FALSE as the last argument PM works out the frame rectangle that surrounds the
        // given client rectangle.
        RECTL r{0, 0, cx, cy};
        WinCalcFrameRect(m_frame, &r, FALSE);
        cx = r.xRight - r.xLeft;
        cy = r.yTop - r.yBottom;
    }
    else if (m_frame != m_hwnd)
    {
        cx += 3;
        cy += 3;
    }
    // As in SetSizePixel, the move that keeps the top edge in place must not count as a set
    // position.
    const ULONG posNotSet = m_state & WINSTATE_POSNOTSET;
    m_state &= ~WINSTATE_SIZENOTSET;
    // Held a second time, because adding the frame can push a size at the edge past 32767.
    cx = Extent(cx);
    cy = Extent(cy);
    const SWP swp = FramePos(m_frame);
    ImplSetFramePos(swp.x, Coord(static_cast<long long>(swp.y) + swp.cy - cy), cx, cy,
                    SWP_SIZE | SWP_MOVE | SWP_RESTORE);
    m_state = (m_state & ~WINSTATE_POSNOTSET) | posNotSet;
    ImplRelayoutRequest();
}

Size Window::GetOutputSizePixel() const
{
    // The size of a bound window is read from the native client at each call and stored before it
    // is returned, which is why the const_cast is needed in a query.
    if ((m_extra & WINEXTRA_BOUND) && m_hwnd)
    {
        RECTL r{};
        WinQueryWindowRect(m_hwnd, &r);
        const_cast<Window*>(this)->Impl().SetOutputSize(r.xRight - r.xLeft, r.yTop - r.yBottom);
    }
    return Size(m_width, m_height);
}

Point Window::OutputToScreenPixel(const Point& pos) const
{
    // This flips a pixel row, not an edge, hence the extra 1: with height 100, row 0 at the top is
    // native row 99. The flip uses the stored m_height, so that must match the native client.
    POINTL p{pos.X(), m_height - pos.Y() - 1};
    WinMapWindowPoints(m_hwnd, HWND_DESKTOP, &p, 1);
    // The same flip against the screen: on one 768 high, native row 500 becomes row 267.
    return Point(p.x, ScreenHeight() - p.y - 1);
}

Point Window::ScreenToOutputPixel(const Point& pos) const
{
    // The steps of OutputToScreenPixel in reverse order, so a point sent through both comes back
    // unchanged.
    POINTL p{pos.X(), ScreenHeight() - pos.Y() - 1};
    WinMapWindowPoints(HWND_DESKTOP, m_hwnd, &p, 1);
    return Point(p.x, m_height - p.y - 1);
}

// --- input ---------------------------------------------------------------------------------

void Window::CaptureMouse()
{
    WinSetCapture(HWND_DESKTOP, m_hwnd);
}

void Window::ReleaseMouse()
{
    // The capture is given back just when this client holds it, so another window's capture is
    // left alone.
    if (m_hwnd && WinQueryCapture(HWND_DESKTOP) == m_hwnd)
        WinSetCapture(HWND_DESKTOP, 0);
}

BOOL Window::IsMouseCaptured() const
{
    return m_hwnd && WinQueryCapture(HWND_DESKTOP) == m_hwnd;
}

void Window::GrabFocus()
{
    if (HasFocus())
        return;
    LUDATA& d = *GetLUData();
    // Setting the focus now would nest one focus change in another, so it is posted for later.
    if (d.input.focusChangeRunning || d.windows.geometryChangeRunning)
    {
        SetFocusDeferred(m_hwnd);
        Window* focus = d.input.focusWindow;
        // The old focus window is told of its loss at once. Its bit is cleared first, so when the
        // native loss arrives TranslateFocus finds it clear and does not call LoseFocus a second
        // time.
        if (focus && focus != this && (focus->m_state & WINSTATE_HASFOCUS))
        {
            focus->m_state &= ~WINSTATE_HASFOCUS;
            if (!focus->Impl().OfferToParent(EVENT_LOSEFOCUS, nullptr))
                focus->LoseFocus();
        }
        return;
    }
    WinSetFocus(HWND_DESKTOP, m_hwnd);
}

BOOL Window::HasFocus() const
{
    // With an inner child it is the child that takes the focus, so the answer comes from there.
    if (m_innerChild)
        return m_innerChild->HasFocus();
    return (m_state & WINSTATE_HASFOCUS) != 0;
}

void Window::SetPointer(const Pointer& pointer)
{
    if (pointer == m_pointer)
        return;
    m_pointer = pointer;
    // Under capture the new shape is set directly. Otherwise the pointer is put where it already
    // is, which brings a mouse move to the window beneath it, and that window's handling picks the
    // shape. So another window's pointer is not replaced from here.
    if (IsMouseCaptured())
        WinSetPointer(HWND_DESKTOP, m_pointer.GetHandle());
    else
    {
        POINTL p{};
        WinQueryPointerPos(HWND_DESKTOP, &p);
        WinSetPointerPos(HWND_DESKTOP, p.x, p.y);
    }
}

void Window::SetCursor(Cursor* cursor)
{
    if (cursor == m_cursor)
        return;
    LUDATA& d = *GetLUData();
    // The native cursor is taken down while m_cursor still names the old one, and a new one is
    // made after the exchange. A null cursor leaves the window without one.
    if (d.input.focusWindow == this)
        Cursor::DestroyPMCursor();
    m_cursor = cursor;
    if (d.input.focusWindow == this && cursor)
        Cursor::CreatePMCursor();
}

// --- painting ------------------------------------------------------------------------------

RECTL Window::ImplToPmRect(const Rectangle& rect) const
{
    const LONG h = m_height;
    // Rectangle includes its right and bottom pixels, while a PM rectangle excludes its right and
    // top edges. With height 100, left 10, top 20, right 19, bottom 29 become xLeft 10, yBottom
    // 70, xRight 20, yTop 80: 10 by 10 both ways.
    return RECTL{rect.Left(), h - rect.Bottom() - 1, rect.Right() + 1, h - rect.Top()};
}

void Window::ImplInvalidate(const Rectangle* rect, BOOL children)
{
    LUDATA& d = *GetLUData();
    // An empty rectangle means nothing to paint, whereas a null pointer means the whole window.
    if (rect && rect->IsEmpty())
        return;
    // During a drag the request is queued, and Update flushes the queue.
    if (d.drag.dragRunning)
    {
        PostDragPaint(this, rect);
        return;
    }
    if (rect)
    {
        const RECTL r = ImplToPmRect(*rect);
        WinInvalidateRect(m_hwnd, &r, children);
    }
    else
        WinInvalidateRect(m_hwnd, nullptr, children);
}

void Window::Invalidate()
{
    // Children are painted along unless the window clips them out.
    ImplInvalidate(nullptr, !(m_state & WINSTATE_CLIPCHILDREN));
}

void Window::Invalidate(const Rectangle& rect)
{
    const Rectangle pixel = LogicToPixel(rect);
    ImplInvalidate(&pixel, !(m_state & WINSTATE_CLIPCHILDREN));
}

void Window::InvalidateForeground()
{
    ImplInvalidate(nullptr, FALSE);
}

void Window::InvalidateForeground(const Rectangle& rect)
{
    const Rectangle pixel = LogicToPixel(rect);
    ImplInvalidate(&pixel, FALSE);
}

void Window::Update()
{
    if (GetLUData()->drag.dragRunning)
    {
        FlushDragPaints();
        return;
    }
    // The frame is brought up to date before the client that lies in it.
    if (m_frame != m_hwnd)
        WinUpdateWindow(m_frame);
    WinUpdateWindow(m_hwnd);
}

void Window::Scroll(LONG dx, LONG dy)
{
    const Size d = LogicToPixel(Size(dx, dy));
    if (GetLUData()->drag.dragRunning)
    {
        // Nothing is scrolled on the screen during a drag; the whole window is queued for painting
        // in its new state.
        PostDragPaint(this, nullptr);
        return;
    }
    // Library y grows downward and native y upward, so dy changes sign. SW_INVALIDATERGN marks the
    // uncovered strip for painting.
    WinScrollWindow(m_hwnd, d.Width(), -d.Height(), nullptr, nullptr, 0, nullptr, SW_INVALIDATERGN);
}

void Window::Scroll(LONG dx, LONG dy, const Rectangle& rect, BOOL clip)
{
    if (rect.IsEmpty())
        return;
    const Size d = LogicToPixel(Size(dx, dy));
    const Rectangle pixel = LogicToPixel(rect);
    if (GetLUData()->drag.dragRunning)
    {
        PostDragPaint(this, &pixel);
        return;
    }
    const RECTL r = ImplToPmRect(pixel);
    // With clip set the same rectangle also bounds the result, so scrolled pixels do not land
    // outside it.
    WinScrollWindow(m_hwnd, d.Width(), -d.Height(), &r, clip ? &r : nullptr, 0, nullptr, SW_INVALIDATERGN);
}

Bitmap Window::SnapShot() const
{
    Bitmap result;
    // A window without a frame takes the active window's picture instead.
    const HWND frame = m_frame ? m_frame : WinQueryActiveWindow(HWND_DESKTOP);
    if (!frame)
        return result;
    SWP swp{};
    if (!WinQueryWindowPos(frame, &swp) || swp.cx <= 0 || swp.cy <= 0)
        return result;
    POINTL origin{0, 0};
    // Finds the frame's bottom-left corner on the desktop. The pixels are copied from the screen,
    // so whatever covers the window ends up in the picture.
    WinMapWindowPoints(frame, HWND_DESKTOP, &origin, 1);
    LUDATA& d = *GetLUData();
    const HDC dc = DevOpenDC(d.hab, OD_MEMORY, "*", 0, nullptr, 0);
    if (!dc)
        return result;
    SIZEL size{swp.cx, swp.cy};
    const HPS ps = GpiCreatePS(d.hab, dc, &size, PU_PELS | GPIA_ASSOC);
    const HPS screen = WinGetScreenPS(HWND_DESKTOP);
    HBITMAP bitmap = 0;
    if (ps && screen)
    {
        // Two capabilities are read in a row, colour planes and bits per pixel, so the bitmap
        // matches the screen. Zeros fall back to 1 plane and 24 bits.
        LONG caps[2] = {};
        DevQueryCaps(GpiQueryDevice(screen), CAPS_COLOR_PLANES, 2, caps);
        BITMAPINFOHEADER2 info{};
        info.cbFix = sizeof info;
        info.cx = static_cast<ULONG>(swp.cx);
        info.cy = static_cast<ULONG>(swp.cy);
        info.cPlanes = static_cast<USHORT>(caps[0] ? caps[0] : 1);
        info.cBitCount = static_cast<USHORT>(caps[1] ? caps[1] : 24);
        bitmap = GpiCreateBitmap(ps, &info, 0, nullptr, nullptr);
        if (bitmap)
        {
            GpiSetBitmap(ps, bitmap);
            // The first two points are the target's corners, the third the source's bottom left.
            // Three points mean a copy without stretching.
            POINTL pts[3] = {{0, 0}, {swp.cx, swp.cy}, {origin.x, origin.y}};
            if (GpiBitBlt(ps, screen, 3, pts, ROP_SRCCOPY, BBO_IGNORE) == GPI_ERROR)
            {
                // A bitmap still selected into a presentation space cannot be deleted, so it is
                // taken out first; the success path does the same before passing it on.
                GpiSetBitmap(ps, 0);
                GpiDeleteBitmap(bitmap);
                bitmap = 0;
            }
            else
                GpiSetBitmap(ps, 0);
        }
    }
    if (screen)
        WinReleasePS(screen);
    // The presentation space is tied to the device context and so has to go before it.
    if (ps)
        GpiDestroyPS(ps);
    DevCloseDC(dc);
    if (bitmap)
        Sysdepen::SethBitmap(result, bitmap, TRUE);
    return result;
}

namespace
{
// The substring without mnemonic marks: "~" dropped, "~~" kept as one.
std::string WithoutMnemonics(const String& text, USHORT index, USHORT len)
{
    std::string out;
    const USHORT textLen = text.Len();
    // A start at or past the end gives an empty result.
    if (index >= textLen)
        return out;
    // 0xFFFF means up to the end. The sum is taken as ULONG, since 10 + 65530 would wrap in 16
    // bits and look like a short range.
    const USHORT end = len == 0xFFFF || static_cast<ULONG>(index) + len > textLen
                           ? textLen
                           : static_cast<USHORT>(index + len);
    const char* s = text.GetStr();
    for (USHORT i = index; i < end; ++i)
    {
        if (s[i] == '~')
        {
            // "~A~~B" becomes "A~B". The second mark must lie inside the range too: a "~" at the
            // cut is dropped even if another follows beyond it.
            if (i + 1 < end && s[i + 1] == '~')
            {
                out += '~';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}
} // namespace

Size Window::GetCtrlTextSize(const String& text, USHORT index, USHORT len) const
{
    // Measures the text as it looks, without the marks, whereas DrawCtrlText passes the marks on
    // for PM to interpret.
    return GetTextSize(String(WithoutMnemonics(text, index, len).c_str()));
}

void Window::DrawCtrlText(const Point& pos, const String& text, USHORT index, USHORT len, USHORT style)
{
    if (index >= text.Len() || len == 0 || !AcquirePS())
        return;
    const Size size = GetCtrlTextSize(text, index, len);
    Point p = pos;
    Size s = size;
    // Drawing below works in pixels, so with a map mode both place and size are converted.
    if (IsMapModeEnabled())
    {
        p = LogicToPixel(pos);
        s = LogicToPixel(size);
    }
    const bool disabled = !IsEnabled() || (style & 1);
    const USHORT end = len == 0xFFFF || static_cast<ULONG>(index) + len > text.Len()
                           ? text.Len()
                           : static_cast<USHORT>(index + len);
    // The marks stay in this copy, because DT_MNEMONIC turns them into underlines.
    const std::string part(text.GetStr() + index, text.GetStr() + end);
    // A text without extent still gets a rectangle of 1 by 1.
    RECTL r = ImplToPmRect(Rectangle(p, s.Width() > 0 && s.Height() > 0 ? s : Size(1, 1)));
    const Font& font = GetFont();
    const ULONG flags = DT_MNEMONIC | (disabled ? DT_HALFTONE : 0);
    // A font realised by another device is in the list but not yet in this PS.
    if ((GetFontState() & 3) || !ImplGetRealizedFont())
        RealizeFont(TRUE);
    const RealizedFont* realized = ImplGetRealizedFont();
    // A transparent font keeps what lies beneath: the half-toned and the rotated text go through
    // a bitmap whose ink alone is laid on the window.
    if (font.IsTransparent() && realized && (disabled || realized->bitmapRotation))
    {
        // The baseline lies above the foot of the rectangle by the font's largest descender.
        const POINTL baseline{r.xLeft, r.yBottom + realized->metrics.lMaxDescender};
        // At the foot of the bitmap, whose height is rounded up: the foot is where it is laid.
        DrawTextViaBitmap(baseline, part.c_str(), static_cast<USHORT>(part.size()), nullptr,
                          r.xRight - r.xLeft, r.yTop - r.yBottom, flags | DT_BOTTOM);
        return;
    }
    const ULONG fore = font.GetColor().GetPackedRGB();
    const ULONG back = font.GetFillColor().GetPackedRGB();
    // The colours passed below are packed RGB values, which the presentation space accepts only
    // after this table is set.
    GpiCreateLogColorTable(GetPS(), 0, LCOLF_RGB, 0, 0, nullptr);
    WinDrawText(GetPS(), static_cast<LONG>(part.size()), part.c_str(), &r, static_cast<LONG>(fore),
                static_cast<LONG>(back), flags);
}

void Window::ShowTracking(const Rectangle& rect, USHORT style)
{
    // Tracking is begun once, even when the first rectangle is empty; later calls just move the
    // shown rectangle until HideTracking clears the bit.
    if (!(m_state & WINSTATE_TRACKING))
    {
        m_state |= WINSTATE_TRACKING;
        BeginScreenTracking();
    }
    if (rect.IsEmpty())
        return;
    Rectangle r = LogicToPixel(rect);
    // Corners may come in either order, so they are sorted before the rectangle is moved to its
    // place on the screen.
    r.Justify();
    const Point screen = OutputToScreenPixel(Point(0, 0));
    r.Move(screen.X(), screen.Y());
    ShowScreenTrackRect(r, style);
}

void Window::HideTracking()
{
    if (!(m_state & WINSTATE_TRACKING))
        return;
    m_state &= ~WINSTATE_TRACKING;
    EndScreenTracking();
}

// --- text ----------------------------------------------------------------------------------

void Window::SetText(const String& text)
{
    // Setting an equal text is skipped, so the inner child is not disturbed for nothing.
    if (m_innerChild)
    {
        if (m_innerChild->GetText() != text)
            m_innerChild->SetText(text);
        return;
    }
    if (m_kind & WINKIND_MESSBOX)
    {
        m_text = text;
        return;
    }
    // These kinds keep the text here without telling the native window, and GetText returns it
    // from m_text.
    if (m_kind & (WINKIND_OWNDRAWN | WINKIND_LISTBOX | WINKIND_SCROLLBAR))
    {
        m_text = text;
        return;
    }
    if (m_kind & (WINKIND_ENTRYFIELD | WINKIND_COMBOBOX))
    {
        // The bit is raised for the duration of the call and then set back to what it was, so a
        // call made during creation does not end that state early. The text is not stored in
        // m_text: GetText asks the native field, which the user can edit.
        const ULONG held = m_state & WINSTATE_INCREATE;
        m_state |= WINSTATE_INCREATE;
        WinSetWindowText(m_hwnd, text.GetStr());
        m_state = (m_state & ~WINSTATE_INCREATE) | held;
        return;
    }
    // A fixed text breaks its lines itself once it has more than one.
    if ((m_kind & WINKIND_FIXEDTEXT) && text.Search('\n') != STRING_NOTFOUND)
    {
        const ULONG pmStyle = WinQueryWindowULong(m_hwnd, QWL_STYLE);
        if (!(pmStyle & DT_WORDBREAK))
            WinSetWindowULong(m_hwnd, QWL_STYLE, pmStyle | DT_WORDBREAK);
    }
    m_text = text;
    WinSetWindowText(m_frame, text.GetStr());
    // The application window's title also stands in the system's window list, whose entry is
    // changed separately.
    if (this == GetLUData()->appWindow)
        if (const HSWITCH entry = WinQuerySwitchHandle(m_frame, 0))
        {
            SWCNTRL control;
            if (WinQuerySwitchEntry(entry, &control) == 0)
            {
                // A longer title is cut to MAXNAMEL characters, which leaves room for the closing
                // zero.
                const USHORT n = text.Len() > MAXNAMEL ? static_cast<USHORT>(MAXNAMEL) : text.Len();
                std::memcpy(control.szSwtitle, text.GetStr(), n);
                control.szSwtitle[n] = 0;
                WinChangeSwitchEntry(entry, &control);
            }
        }
}

String Window::GetText() const
{
    if (m_innerChild)
        return m_innerChild->GetText();
    if (m_kind & (WINKIND_ENTRYFIELD | WINKIND_COMBOBOX))
    {
        const LONG len = WinQueryWindowTextLength(m_hwnd);
        // One byte more than the length, for the closing zero, so an empty field still has a
        // buffer to write to.
        std::string buffer(static_cast<std::size_t>(len > 0 ? len : 0) + 1, '\0');
        WinQueryWindowText(m_hwnd, len + 1, buffer.data());
        return String(buffer.c_str());
    }
    return m_text;
}
