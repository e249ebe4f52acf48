/*
 * Keeps the state behind small floating windows: flags taken from the style bits, a rolled-up size
 * beside the full one, and a popup mode beside a tool box item. Each window enters itself in a
 * list in the LUDATA when it is built, and ImplOf searches that list to tell floating windows from
 * others. StartPopupMode places the window and captures the mouse; the three mouse handlers then
 * decide between closing it and tearing it off. Both ways end in EndPopup, whose timer reports the
 * end later. FLOAT_ZOOMCHANGE must be set around size changes that are not to undo the zoom.
 */
#include "gui/app/FloatingWindow.h"

#include "gui/app/FloatFrame.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/ResourceData.h"
#include "gui/base/System.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>

namespace
{
// Both pointers are null until a tool box installs its hooks, so they are tested before use;
// StartPopupMode does nothing without currentItem.
ToolBoxPopupHooks g_toolBoxHooks;

// Room kept at the bottom of the screen when a torn-off window is dropped, because its title bar
// returns only after it has been placed.
constexpr LONG kTitleHeight = 13;
} // namespace

void SetToolBoxPopupHooks(const ToolBoxPopupHooks& hooks)
{
    g_toolBoxHooks = hooks;
}

FloatingWindow::FloatingWindow(Window* parent, WinBits winBits)
    : SystemWindow(WINDOW_FLOATINGWINDOW, parent, winBits)
{
    ImplInitFloating();
}

FloatingWindow::FloatingWindow(Window* parent, const ResId& id)
    : SystemWindow(parent, WithClassType(id, WINDOW_FLOATINGWINDOW))
{
    ImplInitFloating();
    ImplReadRes(id);
}

// Runs in both constructors once the base class is built. Until the Insert below, ImplOf does not
// find the window, so size changes made during base construction skip the zoom handling.
void FloatingWindow::ImplInitFloating()
{
    LUDATA& d = *GetLUData();
    const WinBits style = GetStyle();
    if (style & WB_ZOOMABLE)
        m_floatFlags |= FLOAT_HASZOOM;
    if (style & WB_MOVEABLE)
        m_floatFlags |= FLOAT_HASTITLE;
    if (style & WB_BORDER)
        m_floatFlags |= FLOAT_HASBORDER;
    if (style & WB_SIZEABLE)
        m_floatFlags |= FLOAT_SIZEABLE;
    if (style & WB_OWNTRACKING)
        m_floatFlags |= FLOAT_OWNTRACKING;
    ImplSetActive(d.windows.floatingWindowsActive);
    // The first floating window creates the list; later ones share it.
    if (!d.windows.floatingWindows)
        d.windows.floatingWindows.reset(new Container(1024, 4, 8));
    d.windows.floatingWindows->Insert(this);
    m_popupEndTimer.SetTimeoutHdl(Link::Create<&FloatingWindow::PopupEndTimeout>(this));
    // The frame was made before this part of the window existed: lay it out around the client
    // now that the borders are known.
    if (const HWND frame = Impl().GetFrameHandle())
    {
        WinSendMsg(frame, WM_FORMATFRAME, nullptr, nullptr);
        LayoutTitleBar();
    }
}

void FloatingWindow::ImplReadRes(const ResId& id)
{
    // The fields that follow in the resource are read only if the base constructor has read its
    // own part.
    if (!Impl().WasResRead())
        return;
    ResUnitPairFields f;
    if (!ReadResUnitPairFields(id, WINDOW_FLOATINGWINDOW, f))
        return;
    // Must come before ZoomIn, which takes its size from the value set here.
    if (f.mask & 0x06)
        SetZoomInOutputSizePixel(MapResSizeToPixel(Size(f.first, f.second), static_cast<MapUnit>(f.unit)));
    if (f.flag)
        ZoomIn();
    // Shown last, so that the window appears in its final size.
    if (!(GetStyle() & WB_HIDE))
        Show();
}

FloatingWindow::~FloatingWindow()
{
    LUDATA& d = *GetLUData();
    m_popupEndTimer.Stop();
    delete m_popup;
    m_popup = nullptr;
    if (d.windows.popupFloatingWindow == this)
        d.windows.popupFloatingWindow = nullptr;
    // From here on ImplOf no longer finds this window, while the base class is still to be
    // destroyed.
    if (d.windows.floatingWindows)
        d.windows.floatingWindows->Remove(d.windows.floatingWindows->GetPos(this));
}

void FloatingWindow::Zoom() {}

void FloatingWindow::PopupModeEnd()
{
    m_popupEndHdl.Call(this);
}

void FloatingWindow::Resizing(Size&) {}

// --- zoom ----------------------------------------------------------------------------------

void FloatingWindow::ZoomIn()
{
    if (IsZoomedIn())
        return;
    // Both sizes are kept: the frame size is what ZoomOut restores, the output width stands in for
    // a zoom width of 0. With a zoom size of 0 x 0 and an output of 200 x 150, the window becomes
    // 200 x 0.
    m_sizeBeforeZoom = GetSizePixel();
    m_outputBeforeZoom = GetOutputSizePixel();
    // FLOAT_ZOOMCHANGE keeps ImplZoomOutFirst from taking this size change for an ordinary one and
    // zooming straight out again.
    m_floatFlags |= FLOAT_ZOOMEDIN | FLOAT_ZOOMCHANGE;
    Size size = m_zoomInSize;
    if (size.Width() == 0)
        size.Width() = m_outputBeforeZoom.Width();
    SetOutputSizePixel(size);
    m_floatFlags &= ~FLOAT_ZOOMCHANGE;
}

void FloatingWindow::ZoomOut()
{
    if (!IsZoomedIn())
        return;
    // The zoomed state is dropped before the old size is set, with the change flag up for the same
    // reason as in ZoomIn.
    m_floatFlags = (m_floatFlags & ~FLOAT_ZOOMEDIN) | FLOAT_ZOOMCHANGE;
    SetSizePixel(m_sizeBeforeZoom);
    m_floatFlags &= ~FLOAT_ZOOMCHANGE;
}

void FloatingWindow::SetZoomInOutputSizePixel(const Size& size)
{
    m_zoomInSize = size;
    if (!IsZoomedIn())
        return;
    // While zoomed in, the new size applies at once. A width of 0 means the width from before the
    // zoom, not the present one.
    Size applied = size;
    if (applied.Width() == 0)
        applied.Width() = m_outputBeforeZoom.Width();
    // The flag may already be set by a caller, so its former state is put back instead of simply
    // clearing it.
    const ULONG held = m_floatFlags & FLOAT_ZOOMCHANGE;
    m_floatFlags |= FLOAT_ZOOMCHANGE;
    SetOutputSizePixel(applied);
    m_floatFlags = (m_floatFlags & ~FLOAT_ZOOMCHANGE) | held;
}

// Compares pointers against the list instead of trusting the argument's type, so it accepts
// windows of other kinds and ones still under construction.
FloatingWindow* FloatingWindow::ImplOf(Window* window)
{
    LUDATA* d = GetLUData();
    if (!window || !d || !d->windows.floatingWindows)
        return nullptr;
    for (ULONG i = 0; i < d->windows.floatingWindows->Count(); ++i)
    {
        auto* w = static_cast<FloatingWindow*>(d->windows.floatingWindows->GetObject(i));
        if (w && static_cast<Window*>(w) == window)
            return w;
    }
    return nullptr;
}

void FloatingZoomOutFirst(Window* window)
{
    if (FloatingWindow* w = FloatingWindow::ImplOf(window))
        w->ImplZoomOutFirst();
}

// Leaves the window alone when the size change is itself part of zooming or of a title bar change.
void FloatingWindow::ImplZoomOutFirst()
{
    if (IsZoomedIn() && !(m_floatFlags & FLOAT_ZOOMCHANGE))
        ZoomOut();
}

void FloatingWindow::SetTitleBar(BOOL on)
{
    // Read before the flag changes. Setting the same output size afterwards makes the frame grow
    // or shrink by the title bar while the client area keeps its size.
    const Size output = GetOutputSizePixel();
    ImplSetFloatFlags(FLOAT_HASTITLE, on);
    const ULONG held = m_floatFlags & FLOAT_ZOOMCHANGE;
    m_floatFlags |= FLOAT_ZOOMCHANGE;
    SetOutputSizePixel(output);
    m_floatFlags = (m_floatFlags & ~FLOAT_ZOOMCHANGE) | held;
    // The frame may keep its size (the output size was not known yet): the client still moves.
    WinSendMsg(Impl().GetFrameHandle(), WM_FORMATFRAME, nullptr, nullptr);
    LayoutTitleBar();
    WinInvalidateRect(Impl().GetFrameHandle(), nullptr, FALSE);
}

// --- popup mode ----------------------------------------------------------------------------

Rectangle FloatingWindow::ImplScreenRect() const
{
    return Rectangle(GetPosPixel(), GetSizePixel());
}

Point FloatingWindow::ImplToScreen(const MouseEvent& event) const
{
    return OutputToScreenPixel(event.GetPosPixel());
}

// Opens the window beside the current item of the box. Without such an item it returns before
// anything has changed. The rest depends on order: zoom and title are undone first, because the
// position is worked out from the final size.
void FloatingWindow::StartPopupMode(ToolBox* box, BYTE tearOff)
{
    ToolBoxPopupItem item;
    if (!box || !g_toolBoxHooks.currentItem || !g_toolBoxHooks.currentItem(box, item) || !item.toolBox)
        return;
    if (IsVisible())
        Hide();
    if (IsZoomedIn())
        ZoomOut();
    // The record is created once, reused by later popups and freed in the destructor.
    if (!m_popup)
        m_popup = new PopupRecord;
    if (g_toolBoxHooks.setPopupState)
        g_toolBoxHooks.setPopupState(box, TRUE);

    // The item is given in the tool box's output pixels; placement and the later hit tests work in
    // screen pixels.
    const Point tl = item.toolBox->OutputToScreenPixel(item.itemRect.TopLeft());
    const Point br = item.toolBox->OutputToScreenPixel(item.itemRect.BottomRight());
    const Rectangle itemRect(tl, br);
    m_popup->titleRemoved = 0;
    if (m_floatFlags & FLOAT_HASTITLE)
    {
        // EndPopup puts the title bar back if titleRemoved says it was taken off here.
        SetTitleBar(FALSE);
        m_popup->titleRemoved = 1;
    }

    const Rectangle desk = System::GetDesktopRectPixel();
    const Size size = GetSizePixel();
    const LONG w = size.Width(), h = size.Height();
    // Rectangles include their last pixel, hence the +1 and -1. For an item spanning 100..119 by
    // 50..69, a horizontal box starts with x = 100 and y = 70, directly below the item.
    LONG x = itemRect.Left(), y = itemRect.Bottom() + 1;
    if (item.horizontal)
    {
        // Past the right edge, the window lines up with the item's right side instead. With a
        // desktop ending at 639, an item at 600..619 and a width of 80, 679 is too far, so x
        // becomes 619 - 80 + 1 = 540.
        if (x + w - 1 > desk.Right())
        {
            x = itemRect.Right() - w + 1;
            if (x < desk.Left())
                x = itemRect.Left();
        }
        // A box docked at the bottom tries above the item first; others go up only when there is
        // no room below. If the top does not fit either, the window goes below after all.
        if (!item.floating && item.align == BOXALIGN_BOTTOM)
        {
            y = itemRect.Top() - h;
            if (y < desk.Top())
                y = itemRect.Bottom() + 1;
        }
        else if (y + h - 1 > desk.Bottom())
        {
            y = itemRect.Top() - h;
            if (y < desk.Top())
                y = itemRect.Bottom() + 1;
        }
    }
    else
    {
        // A vertical box opens sideways, tops aligned. Docked at the right it tries the left side
        // first, otherwise the right side first.
        y = itemRect.Top();
        if (!item.floating && item.align == BOXALIGN_RIGHT)
        {
            x = itemRect.Left() - w;
            if (x < desk.Left())
                x = itemRect.Right() + 1;
        }
        else
        {
            x = itemRect.Right() + 1;
            if (x + w - 1 > desk.Right())
            {
                x = itemRect.Left() - w;
                if (x < desk.Left())
                    x = itemRect.Right() + 1;
            }
        }
        // Too low: the window's bottom is aligned with the item's, unless that would push its top
        // off the desktop.
        if (y + h - 1 > desk.Bottom())
        {
            y = itemRect.Bottom() - h + 1;
            if (y < desk.Top())
                y = itemRect.Top();
        }
    }
    SetPosPixel(Point(x, y));

    // Two pixels of tolerance around the item, within which the pointer still counts as being on
    // it.
    m_popup->itemArea =
        Rectangle(itemRect.Left() - 2, itemRect.Top() - 2, itemRect.Right() + 2, itemRect.Bottom() + 2);
    m_popup->active = 1;
    m_popup->tearing = 0;
    m_popup->tearOff = tearOff ? 1 : 0;
    m_popup->pressedInside = 0;
    m_popup->dx = m_popup->dy = 0;
    m_floatFlags |= FLOAT_INPOPUP;
    m_popupToolBox = box;
    Show();
    // With the mouse captured, presses and moves outside the window arrive here too; closing on an
    // outside press and tearing off depend on it.
    CaptureMouse();
    GetLUData()->windows.popupFloatingWindow = this;
}

// The title returns after hiding and before the record is marked inactive. Tool box state and
// capture are released at once, but FLOAT_INPOPUP stays set until the timer fires.
void FloatingWindow::EndPopup(BOOL keepVisible)
{
    if (!keepVisible)
        Hide();
    if (m_popup)
    {
        if (m_popup->titleRemoved)
        {
            SetTitleBar(TRUE);
            m_popup->titleRemoved = 0;
        }
        m_popup->active = 0;
        m_popup->tearing = 0;
    }
    if (m_popupToolBox && g_toolBoxHooks.setPopupState)
        g_toolBoxHooks.setPopupState(m_popupToolBox, FALSE);
    m_popupToolBox = nullptr;
    if (GetLUData()->windows.popupFloatingWindow == this)
        GetLUData()->windows.popupFloatingWindow = nullptr;
    ReleaseMouse();
    // The end is reported from the timer, so PopupModeEnd does not run while MouseButtonUp is
    // still forwarding the release to the children.
    m_popupEndTimer.Start();
}

LONG FloatingWindow::PopupEndTimeout(Timer* timer)
{
    // Stopped first to make it fire once. The flag is cleared before the handler runs, so the
    // handler sees the popup as over.
    timer->Stop();
    m_floatFlags &= ~FLOAT_INPOPUP;
    PopupModeEnd();
    return 0;
}

// Because the mouse is captured, children get no events of their own. Each one is offered the
// event in its own coordinates, wherever the pointer is, and a non-zero PreParentNotify withholds
// it from that child.
void FloatingWindow::ImplForwardToChildren(USHORT type, const MouseEvent& event,
                                           void (Window::*handler)(const MouseEvent&))
{
    const Point screen = ImplToScreen(event);
    for (USHORT i = 0; i < GetChildCount(); ++i)
    {
        Window* child = GetChild(i);
        if (!child)
            continue;
        const MouseEvent childEvent(child->ScreenToOutputPixel(screen), event.GetClicks(), event.GetMode(),
                                    event.GetCode());
        const NotifyEvent notify(type, child, &childEvent);
        if (PreParentNotify(notify) == 0)
            (child->*handler)(childEvent);
        child->Update();
    }
}

void FloatingWindow::MouseButtonDown(const MouseEvent& event)
{
    if (!m_popup || !m_popup->active)
    {
        SystemWindow::MouseButtonDown(event);
        return;
    }
    if (event.IsLeft())
    {
        const Point p = ImplToScreen(event);
        // pressedInside marks that a new press has been made, so the next release over the item
        // closes the popup instead of being ignored.
        if (m_popup->itemArea.IsInside(p) || ImplScreenRect().IsInside(p))
            m_popup->pressedInside = 1;
        else
        {
            // A press outside both areas closes the popup and is not passed on to the children.
            EndPopup(FALSE);
            return;
        }
    }
    ImplForwardToChildren(EVENT_MOUSEBUTTONDOWN, event, &Window::MouseButtonDown);
}

void FloatingWindow::MouseMove(const MouseEvent& event)
{
    if (!m_popup || !m_popup->active)
    {
        SystemWindow::MouseMove(event);
        return;
    }
    const Point p = ImplToScreen(event);
    if (event.IsLeft() && m_popup->tearOff)
    {
        const BOOL inside = m_popup->itemArea.IsInside(p) || ImplScreenRect().IsInside(p);
        // Tracking starts and stops only when the pointer crosses the border; the offsets below
        // are fixed at that moment.
        if (!inside && !m_popup->tearing)
        {
            BeginScreenTracking();
            m_popup->tearing = 1;
            const Point at = event.GetPosPixel();
            const Size out = GetOutputSizePixel();
            const FloatBorder b = FloatFrameMetrics(this);
            bool xSet = false;
            // dx and dy lead from the pointer to the outline's top left. Leaving at the left with
            // y = 30 and a top border of 4 gives dx = 0 and dy = -34, so the outline hangs on the
            // pointer at its original height.
            if (at.X() < 0)
            {
                m_popup->dx = 0;
                m_popup->dy = -at.Y() - b.top;
                xSet = true;
            }
            else if (at.X() >= out.Width())
            {
                m_popup->dx = -out.Width();
                m_popup->dy = -at.Y() - b.top;
                xSet = true;
            }
            // Leaving above or below sets dy from that edge. When the pointer left past a corner,
            // dx keeps the value already chosen for the side.
            if (at.Y() < 0 || at.Y() >= out.Height())
            {
                m_popup->dy = at.Y() < 0 ? 0 : -out.Height();
                if (!xSet)
                    m_popup->dx = -at.X() - b.left;
            }
        }
        else if (inside && m_popup->tearing)
        {
            EndScreenTracking();
            m_popup->tearing = 0;
        }
    }
    ImplForwardToChildren(EVENT_MOUSEMOVE, event, &Window::MouseMove);
    // Drawn after the children have handled the move and updated themselves.
    if (m_popup->tearing)
        ShowScreenTrackRect(Rectangle(Point(p.X() + m_popup->dx, p.Y() + m_popup->dy), GetSizePixel()), 1);
}

void FloatingWindow::MouseButtonUp(const MouseEvent& event)
{
    if (!m_popup || !m_popup->active)
    {
        SystemWindow::MouseButtonUp(event);
        return;
    }
    if (!event.IsLeft())
    {
        ImplForwardToChildren(EVENT_MOUSEBUTTONUP, event, &Window::MouseButtonUp);
        return;
    }
    const Point p = ImplToScreen(event);
    // The release of the press that opened the popup.
    if (m_popup->itemArea.IsInside(p) && !m_popup->pressedInside)
        return;
    // Remembered here because EndPopup clears the tearing flag.
    const BOOL torn = m_popup->tearing;
    if (torn)
    {
        EndScreenTracking();
        const Size size = GetSizePixel();
        const Size screen = System::GetScreenSizePixel();
        // The inner max keeps the upper limit from falling below 0, which std::clamp requires. On
        // a screen 480 high, a window 100 high goes no lower than 480 - 100 - 13 = 367.
        const LONG x =
            std::clamp<LONG>(p.X() + m_popup->dx, 0, std::max<LONG>(0, screen.Width() - size.Width()));
        const LONG y = std::clamp<LONG>(p.Y() + m_popup->dy, 0,
                                        std::max<LONG>(0, screen.Height() - size.Height() - kTitleHeight));
        SetPosPixel(Point(x, y));
    }
    // A torn-off window stays visible; any other left release that gets this far hides it.
    EndPopup(torn);
    ImplForwardToChildren(EVENT_MOUSEBUTTONUP, event, &Window::MouseButtonUp);
}
