/*
 * Lets the user drag a bar along one axis and reports where it was dropped. StartDrag takes the
 * mouse and a screen presentation space, MouseMove passes each point through the clamp and the
 * Splitting hook, and ImplEndDrag gives both back before it stores the position and calls Split.
 * Points are kept in the coordinates of the reference window, and during the drag only a band
 * drawn on the screen moves. A double click swaps the position with the one remembered, without a
 * drag.
 */
#include "gui/controls/Splitter.h"
#include "gui/app/WindowImpl.h"

#include "gui/app/Accelerator.h"
#include "gui/app/Application.h"
#include "gui/app/KeyEvent.h"
#include "gui/base/System.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinSysValues.h"

namespace
{
constexpr USHORT kAccelReturn = KEY_RETURN;
constexpr USHORT kAccelEscape = KEY_ESCAPE;
constexpr PointerStyle kPointerHSplit = 10;
constexpr PointerStyle kPointerVSplit = 11;

// Where the running drag started along its axis; the mouse capture allows one drag at a time.
long g_dragStart = 0;

// Each value is queried once and cached, -1 meaning not yet read. Any index but SV_CXVSCROLL
// shares the second slot, so a third metric would need its own.
LONG ScrollBarExtent(LONG which)
{
    static LONG cx = -1, cy = -1;
    LONG& value = which == SV_CXVSCROLL ? cx : cy;
    if (value < 0)
        value = WinQuerySysValue(HWND_DESKTOP, which);
    return value;
}
} // namespace

// The caller owns the result; Splitter deletes its own in the destructor.
Accelerator* CreateSplitDragAccel(const Link& select)
{
    auto* accel = new Accelerator;
    accel->InsertItem(kAccelReturn, KeyCode(KEY_RETURN));
    accel->InsertItem(kAccelEscape, KeyCode(KEY_ESCAPE));
    accel->PushSelectHdl(select);
    return accel;
}

Splitter::Splitter(Window* parent, WinBits bits) : Window(WINDOW_SPLITTER, parent, bits)
{
    ImplInit(bits);
}

Splitter::Splitter(Window* parent, const ResId& id) : Window(parent, WithClassType(id, WINDOW_SPLITTER))
{
    ImplInit(GetStyle());
    if (!(GetStyle() & WB_HIDE))
        Show();
}

void Splitter::ImplInit(WinBits bits)
{
    m_refWin = GetParent();
    m_horizontal = (bits & WB_HSPLITTER) ? 1 : 0;
    if (m_horizontal)
        SetSizePixel(Size(3, ScrollBarExtent(SV_CYHSCROLL)));
    else
        SetSizePixel(Size(ScrollBarExtent(SV_CXVSCROLL), 3));
    SetPointer(Pointer(m_horizontal ? kPointerHSplit : kPointerVSplit));
    SetBackgroundBrush(Brush(Color(COL_BLACK), BRUSH_SOLID));
}

Splitter::~Splitter()
{
    // Ended as cancelled, so Split is not called while capture, presentation space and accelerator
    // are given back; m_accel has to be removed from the application before it is deleted.
    if (m_dragging)
        ImplEndDrag(TRUE);
    delete m_accel;
}

long Splitter::StartSplit()
{
    return m_startSplitHdl.IsSet() ? m_startSplitHdl.Call(this) : 0;
}

long Splitter::Split()
{
    return m_splitHdl.IsSet() ? m_splitHdl.Call(this) : 0;
}

// An override may move the point, for example to snap it to a grid; ImplTrack clamps it again
// afterwards.
void Splitter::Splitting(Point&) {}

void Splitter::SetSplitPosPixel(long pos)
{
    // Only records the value; the window stays where it is.
    m_splitPos = pos;
}

void Splitter::SetDragRectPixel(const Rectangle& rect, Window* refWin)
{
    m_dragRect = rect;
    m_refWin = refWin ? refWin : GetParent();
}

void Splitter::ImplClamp(Point& pos) const
{
    // The lower bound last: it wins in a rectangle narrower than 3 pixels.
    if (m_horizontal)
    {
        if (pos.X() > m_dragRect.Right() - 1)
            pos.X() = m_dragRect.Right() - 1;
        if (pos.X() < m_dragRect.Left() + 1)
            pos.X() = m_dragRect.Left() + 1;
    }
    else
    {
        if (pos.Y() > m_dragRect.Bottom() - 1)
            pos.Y() = m_dragRect.Bottom() - 1;
        if (pos.Y() < m_dragRect.Top() + 1)
            pos.Y() = m_dragRect.Top() + 1;
    }
}

void Splitter::ImplTrack(Point& pos)
{
    ImplClamp(pos);
    Splitting(pos);
    ImplClamp(pos);
}

void Splitter::ImplDrawBand()
{
    if (!m_screenPS || !m_refWin)
        return;
    Rectangle band = m_dragRect;
    if (m_horizontal)
    {
        band.Left() = m_dragPos.X() - 1;
        // Two pixels wide, the drag position and the one before it; the clamp's margin of 1 keeps
        // both inside the drag rectangle.
        band.Right() = m_dragPos.X() + 1 - 1;
    }
    else
    {
        band.Top() = m_dragPos.Y() - 1;
        band.Bottom() = m_dragPos.Y() + 1 - 1;
    }
    const Point tl = m_refWin->OutputToScreenPixel(band.TopLeft());
    const Point br = m_refWin->OutputToScreenPixel(band.BottomRight());
    Rectangle screen(tl, br);
    // Inside an MDI child the band stays within the MDI client.
    for (Window* w = m_refWin; w; w = w->GetParent())
    {
        if (!w->Impl().IsFrameWindow())
            continue;
        if ((w->Impl().GetKind() & WINKIND_MDIWINDOW) && w->GetParent())
        {
            const Window* client = w->GetParent();
            const Point ctl = client->OutputToScreenPixel(Point(0, 0));
            const Size cs = client->GetOutputSizePixel();
            screen.Intersection(Rectangle(ctl, cs));
        }
        break;
    }
    if (screen.IsEmpty())
        return;
    const LONG h = GetSystemSettings().screenHeight;
    // Presentation Manager counts y upwards: at a screen height of 480, rows 90 to 99 become 380
    // to 389.
    const RECTL r{screen.Left(), h - screen.Bottom() - 1, screen.Right(), h - screen.Top() - 1};
    DrawTrackRect(m_screenPS, r, 3);
}

void Splitter::StartDrag()
{
    if (m_dragging)
        return;
    StartSplit();
    m_dragging = 1;
    CaptureMouse();
    if (!m_accel)
        m_accel = CreateSplitDragAccel(Link::Create<&Splitter::ImplAccelSelect>(this));
    Application::InsertAccel(m_accel, 1);
    Window* ref = m_refWin ? m_refWin : this;
    m_dragPos = ref->ScreenToOutputPixel(Pointer::GetPosPixel());
    ImplTrack(m_dragPos);
    g_dragStart = ImplAxis(m_dragPos);
    m_screenPS = WinGetScreenPS(HWND_DESKTOP);
    GpiCreateLogColorTable(m_screenPS, 0, LCOLF_RGB, 0, 0, nullptr);
    ImplDrawBand();
}

void Splitter::ImplEndDrag(BOOL cancelled)
{
    Application::RemoveAccel(m_accel);
    ReleaseMouse();
    // Drawing the band a second time in the same place removes it, so this comes before the
    // presentation space is released and while m_dragPos is unchanged.
    ImplDrawBand();
    WinReleasePS(m_screenPS);
    m_screenPS = 0;
    m_dragging = 0;
    if (cancelled)
        return;
    const long pos = ImplAxis(m_dragPos);
    // A click without movement stops here and leaves m_lastSplitPos alone, so the first click of a
    // double click does not lose the position to return to.
    if (pos == m_splitPos || pos == g_dragStart)
        return;
    SetSplitPosPixel(pos);
    m_lastSplitPos = 0;
    Split();
}

LONG Splitter::ImplAccelSelect(void* accel)
{
    if (m_dragging)
    {
        const auto* a = static_cast<Accelerator*>(accel);
        ImplEndDrag(a->GetCurKeyCode().GetCode() == KEY_ESCAPE);
    }
    return 1;
}

void Splitter::MouseMove(const MouseEvent& event)
{
    if (!m_dragging)
        return;
    Window* ref = m_refWin ? m_refWin : this;
    Point pos = ref->ScreenToOutputPixel(OutputToScreenPixel(event.GetPosPixel()));
    ImplTrack(pos);
    // For movement across the axis the band would only be erased and redrawn in place.
    if (ImplAxis(pos) != ImplAxis(m_dragPos))
    {
        ImplDrawBand();
        m_dragPos = pos;
        ImplDrawBand();
    }
}

void Splitter::MouseButtonDown(const MouseEvent& event)
{
    if (event.GetClicks() != 2)
    {
        StartDrag();
        return;
    }
    if (m_lastSplitPos == m_splitPos)
        return;
    StartSplit();
    Window* ref = m_refWin ? m_refWin : this;
    Point pos = ref->ScreenToOutputPixel(OutputToScreenPixel(event.GetPosPixel()));
    if (m_horizontal)
        pos.X() = m_lastSplitPos;
    else
        pos.Y() = m_lastSplitPos;
    ImplTrack(pos);
    // After a drag to 120 m_lastSplitPos is 0: the double click asks for 0, which ImplTrack clamps
    // into the drag rectangle, and remembers 120 for the next one.
    const long previous = m_splitPos;
    SetSplitPosPixel(ImplAxis(pos));
    m_lastSplitPos = previous;
    Split();
}

void Splitter::MouseButtonUp(const MouseEvent&)
{
    if (m_dragging)
        ImplEndDrag(FALSE);
}
