/*
 * Shows one child window per table of the design model and draws the join lines between them. The
 * windows and the model's tables are parallel arrays joined by index, so creation and removal keep
 * both in step. Each change of a window's place is written back to the model's rectangle, after
 * which the free area between the windows is rebuilt and the joins there are repainted. Mouse
 * tracking only moves an outline until the button is released, and removal by the close button is
 * deferred through a posted user event.
 */
#include "dqa/DqaJoinView.h"

#include "dqa/DqaResMgr.h"
#include "dqa/DqaTableWin.h"
#include "dqa/host/fw/FwApp.h"
#include "gui/app/Application.h"
#include "gui/app/DragServer.h"
#include "gui/app/Exchange.h"
#include "gui/app/MessBox.h"
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Pen.h"
#include "gui/base/Polygon.h"

#include <algorithm>
#include <cstdlib>

namespace
{
const Color kBackground{ColorName(25)};

bool SameIgnoringCase(const String& a, const String& b)
{
    return a.Upper() == b.Upper();
}

Rectangle WindowRect(const Window& window)
{
    return Rectangle(window.GetPosPixel(), window.GetSizePixel());
}
} // namespace

DqaJoinView::DqaJoinView(Window* parent, DqaDesignModel& model)
    : Window(parent, WB_CLIPCHILDREN), m_model(model)
{
    SetBackgroundBrush(Brush(kBackground));
}

DqaJoinView::~DqaJoinView()
{
    // A pending event would otherwise call RemovalHdl on a destroyed view.
    if (m_removalEvent)
        Application::RemoveUserEvent(m_removalEvent);
    // Members are destroyed in reverse order of declaration, which would take the registry away
    // before the windows. Clearing here destroys the windows while the whole view still exists.
    m_windows.clear();
}

// Places a new window 17 pixels right of the rightmost edge: the first goes to x 17, and with an
// edge at 166 the next goes to 183.
Point DqaJoinView::NextPosition() const
{
    LONG right = 0;
    for (const auto& window : m_windows)
        right = std::max(right, WindowRect(*window).Right());
    return Point(17 + right, 17);
}

// The model must already hold the table at index, and index must equal the present number of
// windows, because the new window is appended at the back. The view owns the window; the returned
// pointer is only borrowed.
DqaTableWin* DqaJoinView::CreateWindow(std::size_t index, const Point& pos, const Size& size)
{
    auto window = std::make_unique<DqaTableWin>(*this, index);
    window->SetPosSizePixel(pos, size);
    window->Fill();
    window->SetActive(TRUE);
    window->Show();
    m_model.GetTables()[index].rect = WindowRect(*window);
    m_windows.push_back(std::move(window));
    return m_windows.back().get();
}

DqaTableWin* DqaJoinView::AddTable(const String& qualifier, const String& table, const String& alias)
{
    const Point pos = NextPosition();
    const std::size_t index = m_model.AddTable(qualifier, table, alias);
    DqaTableWin* window = CreateWindow(index, pos, Size(150, 200));
    RebuildFreeArea();
    return window;
}

void DqaJoinView::Rebuild()
{
    Clear();
    for (std::size_t i = 0; i < m_model.GetTables().size(); ++i)
    {
        // A copy, since CreateWindow writes to the same rectangle in the model. An empty one means
        // the table has no place yet.
        const Rectangle rect = m_model.GetTables()[i].rect;
        if (rect.IsEmpty())
            CreateWindow(i, NextPosition(), Size(150, 200));
        else
            CreateWindow(i, rect.TopLeft(), rect.GetSize());
    }
    RebuildFreeArea();
    Invalidate();
}

// Drops the windows but leaves the model's tables and joins alone, so Rebuild can create the
// windows again from them. The tracked pointer and the registry go first, as both refer to the
// windows.
void DqaJoinView::Clear()
{
    m_tracked = nullptr;
    m_registry.Clear();
    m_windows.clear();
    RebuildFreeArea();
    Invalidate();
}

// Only one removal is pending at a time: a newer request replaces the older one. The event carries
// the window's drag id rather than its pointer, so the handler can look up whether the window is
// still registered.
void DqaJoinView::RequestRemoval(DqaTableWin* window)
{
    if (m_removalEvent)
        Application::RemoveUserEvent(m_removalEvent);
    m_removalEvent = Application::PostUserEvent(Link::Create<&DqaJoinView::RemovalHdl>(this),
                                                reinterpret_cast<void*>(std::uintptr_t(window->GetDragId())));
}

LONG DqaJoinView::RemovalHdl(void* id)
{
    // The event has been delivered, so its id is cleared before anything else can try to remove
    // it.
    m_removalEvent = 0;
    if (DqaTableWin* window = m_registry.Find(static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(id))))
        RemoveTable(window->GetTable().alias);
    return 0;
}

// Returns FALSE when the alias is unknown or the user does not answer yes. On TRUE the window has
// been destroyed, and pointers to it are no longer valid.
BOOL DqaJoinView::RemoveTable(const String& alias)
{
    DqaTableWin* window = FindByAlias(alias);
    if (!window)
        return FALSE;
    QueryBox box(this, DqaResId(15500));
    if (FwApp::Get().ExecuteBox(box) != RET_YES)
        return FALSE;
    const std::size_t index = window->GetIndex();
    const std::size_t joins = m_model.RemoveTable(index);
    // Both references to the window must go before the erase below destroys it.
    if (m_tracked == window)
        m_tracked = nullptr;
    m_registry.Forget(window);
    m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(index));
    // Windows behind the gap move down by one: after removing index 1 of three, the former index 2
    // becomes 1, matching the model's tables.
    for (std::size_t i = 0; i < m_windows.size(); ++i)
        m_windows[i]->SetIndex(i);
    RebuildFreeArea();
    if (joins)
        RepaintJoins();
    if (!m_windows.empty())
        m_windows.front()->Activate();
    if (m_columnsChanged)
        m_columnsChanged();
    return TRUE;
}

void DqaJoinView::Activate(DqaTableWin* window)
{
    for (const auto& other : m_windows)
        if (other.get() != window && other->IsActive())
            other->SetActive(FALSE);
    window->ToTop();
    window->SetActive(TRUE);
}

bool DqaJoinView::AddJoin(const DqaDesignJoin& join)
{
    if (!m_model.AddJoin(join))
        return false;
    RepaintJoins();
    return true;
}

void DqaJoinView::PlaceField(const DqaTabDragInfo& info)
{
    if (m_placeField)
        m_placeField(info);
}

// Aliases match regardless of case, whereas CountSameTable compares table names exactly.
DqaTableWin* DqaJoinView::FindByAlias(const String& alias) const
{
    for (const auto& window : m_windows)
        if (SameIgnoringCase(window->GetTable().alias, alias))
            return window.get();
    return nullptr;
}

USHORT DqaJoinView::CountSameTable(const String& table) const
{
    USHORT count = 0;
    for (const auto& window : m_windows)
        count += window->GetTable().table == table ? 1 : 0;
    return count;
}

BOOL DqaJoinView::IsJoined(const DqaTableWin* window) const
{
    for (const DqaDesignJoin& join : m_model.GetJoins())
        if (join.window0 == window->GetIndex() || join.window1 == window->GetIndex())
            return TRUE;
    return FALSE;
}

DqaTableWin* DqaJoinView::GetDraggedField(DqaTabDragInfo& info) const
{
    const ULONG format = Exchange::RegisterFormatName(String(DQA_TAB_DRAG_FORMAT));
    BYTE record[DQA_TAB_DRAG_SIZE];
    // The length must match exactly before the data is pasted into the fixed-size buffer.
    if (DragServer::GetItemCount() == 0 || !DragServer::HasFormat(0, format) ||
        DragServer::GetDataLen(0, format) != DQA_TAB_DRAG_SIZE ||
        !DragServer::PasteData(0, record, DQA_TAB_DRAG_SIZE, format))
        return nullptr;
    ULONG id = 0;
    UnpackTabDragInfo(record, info, id);
    DqaTableWin* source = m_registry.Find(id);
    // The record may name a window that is gone or a field its list does not have. In that case
    // info has already been overwritten, so callers must go by the returned pointer.
    if (!source || info.position < 0 || info.position >= source->GetFieldList().GetEntryCount())
        return nullptr;
    return source;
}

void DqaJoinView::WindowMoved(DqaTableWin* window)
{
    m_model.GetTables()[window->GetIndex()].rect = WindowRect(*window);
    RebuildFreeArea();
    RepaintJoins();
}

void DqaJoinView::StartMove(DqaTableWin* window, const Point& pos)
{
    // A move shares the tracking setup of a resize with no edges; the flag is then reset so that
    // MouseMove shifts the whole rectangle.
    StartResize(window, pos, 0);
    m_resizing = 0;
}

void DqaJoinView::StartResize(DqaTableWin* window, const Point& pos, USHORT edges)
{
    m_tracked = window;
    m_resizing = 1;
    m_edges = edges;
    m_trackRect = WindowRect(*window);
    m_lastPos = pos;
    // With the mouse captured, the view keeps getting the moves and the release even over a table
    // window.
    CaptureMouse();
    ShowTracking(m_trackRect);
}

void DqaJoinView::MouseMove(const MouseEvent& event)
{
    if (!m_tracked)
        return;
    const LONG dx = event.GetPosPixel().X() - m_lastPos.X();
    const LONG dy = event.GetPosPixel().Y() - m_lastPos.Y();
    // Steps are measured from the previous event, not from the start of the drag, so the position
    // is updated each time.
    m_lastPos = event.GetPosPixel();
    // The old outline is hidden before the rectangle changes and shown again afterwards.
    HideTracking();
    if (!m_resizing)
        m_trackRect.Move(dx, dy);
    else
    {
        if (m_edges & DQA_EDGE_TOP)
            m_trackRect.Top() += dy;
        if (m_edges & DQA_EDGE_LEFT)
            m_trackRect.Left() += dx;
        if (m_edges & DQA_EDGE_RIGHT)
            m_trackRect.Right() += dx;
        if (m_edges & DQA_EDGE_BOTTOM)
            m_trackRect.Bottom() += dy;
    }
    ShowTracking(m_trackRect);
}

void DqaJoinView::MouseButtonUp(const MouseEvent& event)
{
    if (!m_tracked)
        return;
    // Applies the last step while m_tracked is still set; MouseMove does nothing without it.
    MouseMove(event);
    ReleaseMouse();
    HideTracking();
    DqaTableWin* window = m_tracked;
    m_tracked = nullptr;
    // A window dropped at (-12, 40) lands at (0, 40), so its top-left corner stays within reach.
    const Point pos(std::max<LONG>(0, m_trackRect.Left()), std::max<LONG>(0, m_trackRect.Top()));
    if (m_resizing)
        window->SetPosSizePixel(pos, m_trackRect.GetSize());
    else
        window->SetPosPixel(pos);
    WindowMoved(window);
}

// A positive delta moves the windows left or up: with delta 10, x 50 becomes 40. The model's
// rectangles move along, or the next Resize would put the windows back. The free area is rebuilt
// once after the loop instead of through WindowMoved for each window.
void DqaJoinView::Scroll(LONG delta, BOOL horizontal)
{
    Hide();
    for (const auto& window : m_windows)
    {
        Point pos = window->GetPosPixel();
        pos = horizontal ? Point(pos.X() - delta, pos.Y()) : Point(pos.X(), pos.Y() - delta);
        window->SetPosPixel(pos);
        m_model.GetTables()[window->GetIndex()].rect = WindowRect(*window);
    }
    RebuildFreeArea();
    RepaintJoins();
    Show();
}

void DqaJoinView::Resize()
{
    // The windows keep their places from the top-left corner when the view's height changes.
    for (const auto& window : m_windows)
    {
        const Rectangle& rect = m_model.GetTables()[window->GetIndex()].rect;
        window->SetPosSizePixel(rect.TopLeft(), rect.GetSize());
    }
    RebuildFreeArea();
}

// Starts with the whole output area and cuts each window out of every remaining piece, leaving up
// to four pieces. For an area of 0 to 99 both ways and a window from (20, 30) to (59, 69), they
// are (0, 0, 99, 30) above, (59, 30, 99, 69) right, (0, 69, 99, 99) below and (0, 30, 20, 69)
// left. Must run after each change of the windows or of the view's size.
void DqaJoinView::RebuildFreeArea()
{
    const Size size = GetOutputSizePixel();
    std::vector<Rectangle> area{Rectangle(0, 0, size.Width() - 1, size.Height() - 1)};
    for (const auto& window : m_windows)
    {
        const Rectangle w = WindowRect(*window);
        std::vector<Rectangle> next;
        for (const Rectangle& free : area)
        {
            Rectangle overlap = free;
            overlap.Intersection(w);
            // Touching along a line only leaves the rectangle whole.
            if (overlap.IsEmpty() || overlap.GetWidth() <= 1 || overlap.GetHeight() <= 1)
            {
                next.push_back(free);
                continue;
            }
            if (free.Top() < overlap.Top())
                next.emplace_back(free.Left(), free.Top(), free.Right(), overlap.Top());
            if (free.Right() > overlap.Right())
                next.emplace_back(overlap.Right(), overlap.Top(), free.Right(), overlap.Bottom());
            if (free.Bottom() > overlap.Bottom())
                next.emplace_back(free.Left(), overlap.Bottom(), free.Right(), free.Bottom());
            if (free.Left() < overlap.Left())
                next.emplace_back(free.Left(), overlap.Top(), overlap.Left(), overlap.Bottom());
        }
        area = std::move(next);
    }
    m_freeArea = std::move(area);
}

void DqaJoinView::RepaintJoins()
{
    // Join lines show only between the windows, so just those parts are invalidated. The free area
    // must be up to date.
    for (const Rectangle& rect : m_freeArea)
        Invalidate(rect);
}

std::vector<Point> DqaJoinView::JoinPoints(const DqaDesignJoin& join) const
{
    // A join whose index has no window yields no points, and callers must check for that before
    // using front or back.
    if (join.window0 >= m_windows.size() || join.window1 >= m_windows.size())
        return {};
    const DqaTableWin& a = *m_windows[join.window0];
    const DqaTableWin& b = *m_windows[join.window1];
    const Rectangle ra = WindowRect(a);
    const Rectangle rb = WindowRect(b);
    const LONG ya = a.FieldY(join.position0);
    const LONG yb = b.FieldY(join.position1);
    // The window centres decide which sides face each other. With a from 200 to 349 and b from 17
    // to 166, the x values are 200, 186, 180 and 166: out of a's left side, into b's right side,
    // with a level stub of 14 pixels at each end.
    if ((ra.Left() + ra.Right()) / 2 >= (rb.Left() + rb.Right()) / 2)
        return {Point(ra.Left(), ya), Point(ra.Left() - 14, ya), Point(rb.Right() + 14, yb),
                Point(rb.Right(), yb)};
    return {Point(ra.Right(), ya), Point(ra.Right() + 14, ya), Point(rb.Left() - 14, yb),
            Point(rb.Left(), yb)};
}

String DqaJoinView::JoinTextAt(const Point& pos) const
{
    for (const DqaDesignJoin& join : m_model.GetJoins())
    {
        const std::vector<Point> points = JoinPoints(join);
        if (points.empty())
            continue;
        // Only the two ends at the windows respond, not the line between them. The 5 pixel reach
        // is a little wider than the squares Paint draws, which extend 3 pixels.
        for (const Point& end : {points.front(), points.back()})
            if (std::abs(pos.X() - end.X()) <= 5 && std::abs(pos.Y() - end.Y()) <= 5)
                return String("Verbindung:\nvon: Tabelle ") + m_windows[join.window0]->GetTable().alias +
                       String(" Feld ") + join.field0 + String("\nnach: Tabelle ") +
                       m_windows[join.window1]->GetTable().alias + String(" Feld ") + join.field1;
    }
    return String();
}

void DqaJoinView::Paint(const Rectangle&)
{
    const Pen previous = GetPen();
    SetPen(Pen(Color(COL_BLACK), 1));
    // The null brush leaves the end squares unfilled.
    SetFillInBrush(Brush(Color(COL_BLACK), BRUSH_NULL));
    for (const DqaDesignJoin& join : m_model.GetJoins())
    {
        const std::vector<Point> points = JoinPoints(join);
        if (points.empty())
            continue;
        for (const Point& end : {points.front(), points.back()})
            DrawRect(Rectangle(end.X() - 3, end.Y() - 3, end.X() + 3, end.Y() + 3));
        DrawPolyLine(Polygon(static_cast<USHORT>(points.size()), points.data()));
    }
    SetPen(previous);
}

void DqaJoinView::MouseButtonDown(const MouseEvent& event)
{
    // Only a double click asks for the description; a click away from the join ends gives an empty
    // text and no box.
    if (event.GetClicks() != 2)
        return;
    const String text = JoinTextAt(event.GetPosPixel());
    if (text.Len())
        FwApp::Get().ShowBox(FwApp::BoxKind::Info, 0, text);
}
