/*
 * Switches a window between being a child of its docking parent and being hosted by a floating
 * frame made for it. SetFloatingMode does the switch: it reparents the window, remembers the
 * position of the mode being left and deletes the frame on the way back, so a set m_floatWin is
 * itself the floating state. A mouse press on the window or a child toggles the mode or starts a
 * tracking run, whose result EndDocking applies. The frame passes its own events back to the
 * window. Reparenting must come before the frame is deleted.
 */
#include "gui/app/DockingWindow.h"

#include "gui/app/FloatFrame.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/ResourceData.h"

namespace
{
constexpr SHORT kToolBoxType = 366;
// The style bits the floating frame takes over: 3D look, sizing, title, buttons, own tracking.
constexpr WinBits kFloatStyleMask = 0x03F4;
} // namespace

// --- the docking window --------------------------------------------------------------------------

DockingWindow::DockingWindow(SHORT type, Window* parent, WinBits winBits)
    : Window(type, parent, winBits), m_dockingParent(parent)
{
    ImplInitDocking();
}

DockingWindow::DockingWindow(Window* parent, WinBits winBits)
    : DockingWindow(WINDOW_DOCKINGWINDOW, parent, winBits)
{
}

DockingWindow::DockingWindow(Window* parent, const ResId& id)
    : Window(parent, WithClassType(id, WINDOW_DOCKINGWINDOW)), m_dockingParent(parent)
{
    ImplInitDocking();
    ImplReadRes(id);
}

void DockingWindow::ImplInitDocking()
{
    // Read back from the window because the resource constructor has no style argument to pass on.
    const WinBits style = GetStyle();
    m_floatStyle = static_cast<WinBits>((style & kFloatStyleMask) | WB_BORDER);
    if (GetType() == kToolBoxType && (style & WB_SIZEABLE))
        m_floatStyle |= WB_OWNTRACKING;
    m_dockable = (style & WB_DOCKABLE) ? 1 : 0;
}

void DockingWindow::ImplReadRes(const ResId& id)
{
    if (!Impl().WasResRead())
        return;
    ResUnitPairFields f;
    if (!ReadResUnitPairFields(id, WINDOW_DOCKINGWINDOW, f))
        return;
    // Either bit is enough for the position to count. It has to be stored before the mode switch
    // below, which places the new frame at m_floatPos.
    if (f.mask & 0x06)
    {
        const Point pos = MapResPosToPixel(Point(f.first, f.second), static_cast<MapUnit>(f.unit));
        if (m_floatWin)
            m_floatWin->SetPosPixel(pos);
        else
            m_floatPos = pos;
    }
    // This runs inside a constructor, so the toggle hooks called are this class's own and a
    // derived class cannot refuse here.
    if (f.flag)
        SetFloatingMode(TRUE);
    if (GetType() == WINDOW_DOCKINGWINDOW && !(GetStyle() & WB_HIDE))
    {
        Show();
        if (m_floatWin)
            m_floatWin->Show();
    }
}

DockingWindow::~DockingWindow()
{
    if (DockingFloatWindow* frame = m_floatWin)
    {
        frame->Hide();
        Hide();
        // The window leaves the frame before the frame is deleted, as it is still the frame's
        // child.
        SetParent(m_dockingParent);
        m_floatWin = nullptr;
        delete frame;
    }
}

FloatingWindow* DockingWindow::GetFloatingWindow() const
{
    return m_floatWin;
}

void DockingWindow::StartDocking() {}

BYTE DockingWindow::Docking(const Point&, Rectangle&)
{
    return IsFloatingMode() ? 1 : 0;
}

void DockingWindow::EndDocking(const Rectangle& rect, BYTE floating)
{
    if (IsDockingCancelled())
        return;
    const bool change = (floating != 0) != (IsFloatingMode() != 0);
    if (change)
    {
        if (m_floatWin)
            m_floatWin->Hide();
        // Hidden first, so that SetFloatingMode finds the window invisible and does not show it at
        // the remembered position; it reappears below, once the rectangle is applied.
        Hide();
        SetFloatingMode(floating);
    }
    // A switch the window refused leaves the other mode's rectangle unused.
    if ((floating != 0) == (IsFloatingMode() != 0))
    {
        if (m_floatWin)
            m_floatWin->SetPosSizePixel(rect.TopLeft(), rect.GetSize());
        else
        {
            // The drag's rectangle is in screen pixels, while a docked window is placed relative
            // to its parent.
            const Point pos =
                m_dockingParent ? m_dockingParent->ScreenToOutputPixel(rect.TopLeft()) : rect.TopLeft();
            SetPosSizePixel(pos, rect.GetSize());
        }
    }
    if (change)
    {
        Show();
        if (m_floatWin)
            m_floatWin->Show();
    }
}

BYTE DockingWindow::PrepareToggleFloatingMode()
{
    return TRUE;
}

void DockingWindow::ToggleFloatingMode() {}

void DockingWindow::Zoom() {}

void DockingWindow::PopupModeEnd() {}

void DockingWindow::Resizing(Size&) {}

BYTE DockingWindow::Close()
{
    if (m_floatWin)
        m_floatWin->Hide();
    Hide();
    return TRUE;
}

void DockingWindow::SetFloatingMode(BYTE floating)
{
    // Comparing truth values makes any non-zero argument mean floating. The hook is asked only on
    // a real change, and FALSE from it keeps the current mode.
    if ((floating != 0) == (IsFloatingMode() != 0) || !PrepareToggleFloatingMode())
        return;
    const BOOL visible = IsVisible();
    if (floating)
    {
        Hide();
        m_dockedPos = GetPosPixel();
        const Size size = GetSizePixel();
        m_floatWin = new DockingFloatWindow(m_dockingParent, m_floatStyle, this);
        SetParent(m_floatWin);
        SetPosPixel(Point(0, 0));
        m_floatWin->SetText(GetText());
        // The frame's output area takes the window's size: a 200 by 80 window gets a frame with
        // 200 by 80 inside its border.
        m_floatWin->SetOutputSizePixel(size);
        m_floatWin->SetPosPixel(m_floatPos);
        // m_floatWin is already set, so IsFloatingMode() gives the new mode inside the hook.
        ToggleFloatingMode();
        if (visible)
        {
            Show();
            m_floatWin->Show();
        }
    }
    else
    {
        DockingFloatWindow* frame = m_floatWin;
        frame->Hide();
        Hide();
        // Kept for the next time the window floats. On docking only the position is restored, not
        // an earlier docked size.
        m_floatPos = frame->GetPosPixel();
        SetParent(m_dockingParent);
        m_floatWin = nullptr;
        delete frame;
        SetPosPixel(m_dockedPos);
        ToggleFloatingMode();
        if (visible)
            Show();
    }
}

BOOL DockingWindow::ImplDockingPress(const MouseEvent& event)
{
    if (!m_dockable || !event.IsLeft() || event.GetClicks() < 1 || event.GetClicks() > 2)
        return FALSE;
    // The press counts as handled even when the hook refuses the toggle.
    if (event.GetClicks() == 2)
        SetFloatingMode(IsFloatingMode() ? FALSE : TRUE);
    else
        TrackFloatMoveSize(WM_BUTTON1DOWN, FLOATHIT_TITLE, nullptr, this);
    return TRUE;
}

void DockingWindow::MouseButtonDown(const MouseEvent& event)
{
    if (!ImplDockingPress(event))
        Window::MouseButtonDown(event);
}

long DockingWindow::ParentNotify(const NotifyEvent& event)
{
    if (event.GetType() == EVENT_MOUSEBUTTONDOWN)
        if (const MouseEvent* mouse = event.GetMouseEvent(); mouse && ImplDockingPress(*mouse))
            return 1;
    return Window::ParentNotify(event);
}

// --- its floating frame ----------------------------------------------------------------------------

DockingFloatWindow::DockingFloatWindow(Window* parent, WinBits winBits, DockingWindow* docking)
    : FloatingWindow(parent, winBits), m_docking(docking)
{
    ImplSetDockingWindow(docking);
}

DockingFloatWindow::~DockingFloatWindow()
{
    ImplSetDockingWindow(nullptr);
}

void DockingFloatWindow::Move()
{
    FloatingWindow::Move();
    m_docking->Move();
}

void DockingFloatWindow::Resize()
{
    FloatingWindow::Resize();
    // The hosted window stays at the frame's origin and fills its output area.
    m_docking->SetPosSizePixel(Point(0, 0), GetOutputSizePixel());
}

BOOL DockingFloatWindow::Close()
{
    // The frame is hidden through the window's Close rather than closed itself, so it survives and
    // the mode stays floating.
    return m_docking->Close();
}

void DockingFloatWindow::Zoom()
{
    m_docking->Zoom();
}

void DockingFloatWindow::PopupModeEnd()
{
    m_docking->PopupModeEnd();
}

void DockingFloatWindow::Resizing(Size& size)
{
    m_docking->Resizing(size);
}
