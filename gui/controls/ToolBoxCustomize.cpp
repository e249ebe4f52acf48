/*
 * Runs the drags that customize tool boxes: an item moved to some box, an embedded window made
 * wider or narrower, or a box's edge pulled to another number of lines. One shared manager,
 * created on first use, keeps the registered boxes and a single running drag. StartDrag captures
 * the mouse and inserts an accelerator, MoveDrag follows the pointer with a tracking rectangle,
 * and EndDrag undoes both before it reports through Customize or EndDocking. Drag rectangles are
 * kept in output pixels of the box where the drag began and turned into screen pixels for docking
 * and for finding the target.
 */
#include "gui/controls/ToolBoxCustomize.h"

#include "gui/app/Accelerator.h"
#include "gui/app/Application.h"
#include "gui/app/KeyEvent.h"
#include "gui/base/ResMgr.h"
#include "gui/controls/LookDraw.h"
#include "gui/controls/Splitter.h"
#include "gui/controls/ToolBox.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>

namespace
{
constexpr LONG kMaxSizedLines = 5;

// The manager lives in the resource manager's record, in the second of the tool box's slots.
void*& ManagerSlot()
{
    // Stands in when there is no resource manager record. It is static because callers get a
    // reference and write through it.
    static void* fallback = nullptr;
    ResMgrData* data = GetResMgrData();
    return data ? data->toolBox[1] : fallback;
}
} // namespace

ToolBoxCustomizeManager* ToolBoxCustomizeManager::Get()
{
    return static_cast<ToolBoxCustomizeManager*>(ManagerSlot());
}

// Creates the manager at first use, whereas Get() answers null when there is none.
ToolBoxCustomizeManager& ToolBoxCustomizeManager::Instance()
{
    void*& slot = ManagerSlot();
    if (!slot)
        slot = new ToolBoxCustomizeManager;
    return *static_cast<ToolBoxCustomizeManager*>(slot);
}

void ToolBoxCustomizeManager::Leave(ToolBox* box)
{
    ToolBoxCustomizeManager* mgr = Get();
    if (!mgr)
        return;
    std::erase(mgr->m_boxes, box);
    // A drag can belong to a box that never registered, since StartCustomize does not call Enter,
    // so an empty list alone does not allow the delete.
    if (mgr->m_boxes.empty() && !mgr->m_box)
    {
        ManagerSlot() = nullptr;
        delete mgr;
    }
}

ToolBoxCustomizeManager::ToolBoxCustomizeManager()
    : m_accel(CreateSplitDragAccel(Link::Create<&ToolBoxCustomizeManager::AccelSelect>(this)))
{
}

ToolBoxCustomizeManager::~ToolBoxCustomizeManager()
{
    // The accelerator is inserted only while a drag runs and must be taken out before it is
    // deleted, or the application would keep a dead pointer.
    if (m_tracking)
        Application::RemoveAccel(m_accel);
    delete m_accel;
}

void ToolBoxCustomizeManager::Enter(ToolBox* box)
{
    if (std::find(m_boxes.begin(), m_boxes.end(), box) == m_boxes.end())
        m_boxes.push_back(box);
}

LONG ToolBoxCustomizeManager::AccelSelect(void* accel)
{
    if (m_tracking)
        EndDrag(static_cast<Accelerator*>(accel)->GetCurKeyCode().GetCode() != KEY_ESCAPE);
    return 1;
}

// Starts one of three drags: a non-zero edge changes the line count, otherwise resizeWindow
// changes the width of an embedded window, and otherwise the rectangle is moved as a whole. pos
// and rect are in output pixels of box.
void ToolBoxCustomizeManager::StartDrag(ToolBox* box, const Point& pos, const Rectangle& rect, USHORT edge,
                                        BOOL resizeWindow, void* data)
{
    // There is one set of drag fields, so a drag still running is cancelled before they are
    // overwritten.
    if (m_box)
        EndDrag(FALSE);
    m_box = box;
    box->CaptureMouse();
    box->m_state |= TBSTATE_CUSTOMIZEDRAG;
    Application::InsertAccel(m_accel, 1);
    m_edge = edge;
    m_resizeWindow = FALSE;
    m_data = nullptr;
    m_startRect = rect;
    m_startPos = pos;
    if (edge)
        m_savedLines = box->m_dockingLines;
    else
    {
        m_data = data;
        m_resizeWindow = resizeWindow;
        box->Activate();
        box->m_currentId = box->m_customizeId;
        box->Highlight();
        box->m_currentId = 0;
        if (resizeWindow)
        {
            m_minWidth = std::min<LONG>(20, rect.GetWidth());
            // With a window 300 wide and an item starting at 100 this gives 179, so the right edge
            // stops at 279, 21 short of the width.
            m_maxWidth = box->ImplWindowSize().Width() - rect.Left() - 21;
        }
        else
            ShowDragFrame();
    }
    // Keeps the rectangle from jumping to the pointer: a left edge at 50 grabbed at 58 gives -8,
    // and a pointer at 70 then puts the edge at 62.
    m_offset = Point(rect.Left() - pos.X(), rect.Top() - pos.Y());
    m_trackRect = rect;
    // Set after ShowDragFrame, which would otherwise show the tracking rectangle a first time
    // before the call below.
    m_tracking = TRUE;
    box->ShowTracking(m_trackRect, 1);
}

void ToolBoxCustomizeManager::ShowDragFrame()
{
    if (!m_box)
        return;
    if (!m_resizeWindow && !m_edge && !m_startRect.IsEmpty())
    {
        ToolBox& box = *m_box;
        const Pen oldPen = box.GetPen();
        const Brush oldBrush = box.GetFillInBrush();
        box.SetPen(Pen(PEN_NULL));
        if (box.IsLULook())
            box.SetFillInBrush(Brush(Color(COL_SYS_BUTTONFACE), Color(COL_BLACK), BRUSH_50));
        else
            box.SetFillInBrush(Brush(Color(COL_BLACK), Color(COL_WHITE), BRUSH_50));
        const Rectangle& r = m_startRect;
        box.DrawRect(Rectangle(r.Left(), r.Top(), r.Right(), r.Top() + 2));
        box.DrawRect(Rectangle(r.Left(), r.Top(), r.Left() + 2, r.Bottom()));
        box.DrawRect(Rectangle(r.Left(), r.Bottom() - 2, r.Right(), r.Bottom()));
        box.DrawRect(Rectangle(r.Right() - 2, r.Top(), r.Right(), r.Bottom()));
        box.SetPen(oldPen);
        box.SetFillInBrush(oldBrush);
    }
    if (m_tracking)
        m_box->ShowTracking(m_trackRect, 1);
}

void ToolBoxCustomizeManager::SizeLines(const Point& pos)
{
    ToolBox& box = *m_box;
    Rectangle& r = m_trackRect;
    const bool across = (m_edge & 0x1) != 0;
    LONG d = 0;
    switch (m_edge & 0xF000)
    {
    case 0x1000:
        d = pos.X() - r.Left();
        break;
    case 0x2000:
        d = pos.Y() - r.Top();
        break;
    case 0x4000:
        d = r.Right() - pos.X();
        break;
    default:
        d = r.Bottom() - pos.Y();
        break;
    }
    const auto extent = [&box, across](USHORT n)
    {
        const Size s = box.CalcSize(n, ToolBox::SIZE_CURRENT);
        return across ? s.Width() : s.Height();
    };
    const LONG s1 = extent(1);
    const Rectangle& outer = box.GetOuterDockingArea();
    const Size window = box.ImplWindowSize();
    LONG limit = (outer.IsEmpty() ? 0 : (across ? outer.GetWidth() : outer.GetHeight())) - 20;
    limit = std::max(limit, across ? window.Width() : window.Height());
    const LONG most = std::min<LONG>(std::max(box.GetLineCount(), box.GetLines()), kMaxSizedLines);
    LONG n = 1, size = s1;
    if (d > s1)
    {
        size = 0;
        // Takes the first line count that reaches the pointer. With extents of 30, 56 and 82 and a
        // distance of 60, 2 lines are still too small and 3 are taken, if most and limit allow
        // them.
        while (size < d && n < most)
        {
            ++n;
            size = extent(static_cast<USHORT>(n));
            if (size > limit)
            {
                --n;
                size = extent(static_cast<USHORT>(n));
                break;
            }
        }
    }
    switch (m_edge & 0xF000)
    {
    case 0x1000:
        r.Right() = r.Left() + size - 1;
        break;
    case 0x2000:
        r.Bottom() = r.Top() + size - 1;
        break;
    case 0x4000:
        r.Left() = r.Right() - size;
        break;
    default:
        r.Top() = r.Bottom() - size;
        break;
    }
    box.ImplSetDockingLines(static_cast<USHORT>(n));
}

void ToolBoxCustomizeManager::MoveDrag(const Point& pos)
{
    if (!m_box)
        return;
    if (m_edge)
    {
        SizeLines(pos);
        const Point tl = m_box->OutputToScreenPixel(m_trackRect.TopLeft());
        Rectangle screen(tl, m_trackRect.GetSize());
        // Docking works in screen pixels and may change the rectangle, so its result is converted
        // back before it is shown.
        m_box->Docking(m_box->OutputToScreenPixel(pos), screen);
        const Point back = m_box->ScreenToOutputPixel(screen.TopLeft());
        m_trackRect = Rectangle(back, screen.GetSize());
    }
    else if (m_resizeWindow)
    {
        // Measured from the start and not from the last step, so a pointer that overran a bound
        // has to come back before the edge follows again. Left 100, right 149, grabbed at 150 and
        // now at 170 gives 69, a right edge at 169.
        LONG d = (m_startRect.Right() - m_startRect.Left()) + (pos.X() - m_startPos.X());
        d = std::max(d, m_minWidth);
        d = std::min(d, m_maxWidth);
        m_trackRect.Right() = m_startRect.Left() + d;
    }
    else
        m_trackRect.SetPos(Point(pos.X() + m_offset.X(), pos.Y() + m_offset.Y()));
    m_box->ShowTracking(m_trackRect, 1);
}

void ToolBoxCustomizeManager::EndDrag(BOOL accepted)
{
    ToolBox* box = m_box;
    if (!box)
        return;
    box->HideTracking();
    box->ReleaseMouse();
    box->m_state &= ~TBSTATE_CUSTOMIZEDRAG;
    m_tracking = FALSE;
    Application::RemoveAccel(m_accel);
    const auto toScreen = [box](const Rectangle& r)
    { return Rectangle(box->OutputToScreenPixel(r.TopLeft()), r.GetSize()); };
    if (m_edge)
    {
        if (!accepted)
            box->ImplSetDockingLines(m_savedLines);
        const Rectangle r = toScreen(accepted ? m_trackRect : m_startRect);
        m_edge = 0;
        m_savedLines = 0;
        m_box = nullptr;
        box->EndDocking(r, FALSE);
        return;
    }
    const USHORT id = box->m_customizeId;
    const Rectangle itemRect = box->GetItemRect(id);
    const BOOL resize = m_resizeWindow;
    void* data = m_data;
    m_data = nullptr;
    m_resizeWindow = FALSE;
    // With m_box null, a handler called below can start a new drag, or unregister the last box and
    // thereby delete this manager. That is why id, data and resize are copied to locals, and no
    // member is read after Customize.
    m_box = nullptr;
    if (id)
    {
        box->m_customizeId = 0;
        if (!resize)
            box->Invalidate(itemRect);
    }
    if (accepted && m_trackRect != m_startRect)
    {
        if (resize)
        {
            if (Window* window = box->GetItemWindow(id))
                window->SetSizePixel(Size(m_trackRect.GetWidth(), window->GetSizePixel().Height()));
            box->ImplInvalidateLayout(TRUE);
            box->Customize({box, data, id, TOOLBOX_CUSTOMIZE_RESIZE});
        }
        else
        {
            const Rectangle screen = toScreen(m_trackRect);
            ToolBox* target = FindBox(screen);
            if (!target)
                box->Customize({nullptr, data, id, 0});
            else if (target->IsEnabled())
            {
                // A disabled box refuses the drop: nothing is reported, so the item stays.
                const Point at = target->IsHorizontal()
                                     ? Point(screen.Left() - 2, screen.Top() + screen.GetHeight() / 2)
                                     : Point(screen.Left() + screen.GetWidth() / 2, screen.Top() - 2);
                // The drop point lies 2 pixels before the leading edge and half way across: for a
                // horizontal target, a rectangle at 200, 50 with height 24 gives 198, 62.
                box->Customize({target, data, id, GetInsertPos(target, target->ScreenToOutputPixel(at))});
            }
        }
    }
    box->Deactivate();
}

// Floating boxes are asked first because they lie above the docked ones. In each group the first
// registered box that overlaps wins, which may be the one the drag came from.
ToolBox* ToolBoxCustomizeManager::FindBox(const Rectangle& screenRect) const
{
    for (ToolBox* box : m_boxes)
        if (box->IsFloatingMode() && box->ImplScreenRect().IsOver(screenRect))
            return box;
    for (ToolBox* box : m_boxes)
        if (!box->IsFloatingMode() && box->ImplScreenRect().IsOver(screenRect))
            return box;
    return nullptr;
}

// Walks the items in order to the first line that reaches the point, then along it. With items at
// 0-22, 23-45 and 46-68 in one horizontal line, 30 lies in the second item and gives 2, the place
// after it. A point beyond the last line's items, or an empty box, gives the count, which appends.
USHORT ToolBoxCustomizeManager::GetInsertPos(ToolBox* box, const Point& pos)
{
    const Size out = box->GetOutputSizePixel();
    const LONG px = std::min(pos.X(), out.Width() - 4);
    const LONG py = std::min(pos.Y(), out.Height() - 4);
    const bool horz = box->IsHorizontal();
    // Along the line and across it.
    const LONG along = horz ? px : py;
    const LONG acrossPos = horz ? py : px;
    bool found = false;
    LONG lineEnd = 0;
    const USHORT count = box->GetItemCount();
    for (USHORT i = 0; i < count; ++i)
    {
        const ToolItem& item = *box->ImplGetItem(i);
        if (!item.visible)
            continue;
        const Rectangle& r = item.rect;
        if (!found && r.IsEmpty())
            continue;
        const LONG start = horz ? r.Left() : r.Top();
        const LONG end = horz ? r.Right() : r.Bottom();
        const LONG lineStart = horz ? r.Top() : r.Left();
        const LONG lineFar = horz ? r.Bottom() : r.Right();
        // The line that the point belongs to has ended, so the new item goes behind its last item
        // and before this one.
        if (found && (r.IsEmpty() || lineStart > lineEnd))
            return i;
        if (lineFar < acrossPos)
            continue;
        if (along < start)
            return i;
        if (along <= end)
            return static_cast<USHORT>(i + 1);
        if (!found)
        {
            found = true;
            lineEnd = lineFar;
        }
    }
    return count;
}

// --- the tool box's side ------------------------------------------------------------------

void ToolBox::EnableCustomize(BYTE enable)
{
    if (((m_state & TBSTATE_CUSTOMIZE) != 0) == (enable != 0))
        return;
    if (enable)
    {
        m_state |= TBSTATE_CUSTOMIZE;
        ToolBoxCustomizeManager::Instance().Enter(this);
    }
    else
    {
        m_state &= ~TBSTATE_CUSTOMIZE;
        ToolBoxCustomizeManager::Leave(this);
    }
}

void ToolBox::StartCustomizeMode()
{
    ToolBoxCustomizeManager& mgr = ToolBoxCustomizeManager::Instance();
    mgr.SetCustomizeMode(TRUE);
    for (ToolBox* box : mgr.GetBoxes())
    {
        box->m_state |= TBSTATE_CUSTOMIZEMODE;
        for (const auto& item : box->m_items)
            if (item->windowPlaced)
            {
                // A visible window would cover the item's place and get the mouse there itself;
                // hidden, it leaves both to the box. The mode bit is already set when the area is
                // repainted.
                item->window->Hide();
                if (!item->rect.IsEmpty())
                    box->Invalidate(item->rect);
            }
    }
}

void ToolBox::EndCustomizeMode()
{
    ToolBoxCustomizeManager& mgr = ToolBoxCustomizeManager::Instance();
    mgr.SetCustomizeMode(FALSE);
    for (ToolBox* box : mgr.GetBoxes())
    {
        box->m_state &= ~TBSTATE_CUSTOMIZEMODE;
        for (const auto& item : box->m_items)
            if (item->windowPlaced)
            {
                if (!item->rect.IsEmpty())
                    box->Invalidate(item->rect);
                item->window->Show();
            }
    }
}

BOOL ToolBox::IsCustomizeMode()
{
    const ToolBoxCustomizeManager* mgr = ToolBoxCustomizeManager::Get();
    return mgr && mgr->IsCustomizeMode();
}

void ToolBox::StartCustomize(const Rectangle& rect, void* data)
{
    const Point tl = ScreenToOutputPixel(rect.TopLeft());
    const Rectangle track(tl, Size(rect.GetWidth() + 7, rect.GetHeight() + 7));
    SetPointer(Pointer());
    POINTL p{};
    WinQueryPointerPos(HWND_DESKTOP, &p);
    // Presentation Manager counts y upwards from the bottom of the screen: with a height of 768, a
    // y of 700 becomes 67 from the top.
    const Point at = ScreenToOutputPixel(Point(p.x, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - 1 - p.y));
    ToolBoxCustomizeManager::Instance().StartDrag(this, at, track, 0, FALSE, data);
}
