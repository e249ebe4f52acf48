/*
 * Draws a scrollable list of text entries with at most one selected, and turns mouse and key input
 * into selection, double-click calls and drags. GetEntryRect and GetEntryAt convert between
 * positions and pixels relative to m_top, and painting, hit testing and drop framing rely on them
 * agreeing. A press is remembered in m_pressEntry until it becomes a drag or the button goes up; a
 * drop target is marked by inverting its row.
 */
#include "dqa/host/fw/FwFieldList.h"

#include "gui/app/DropTarget.h"
#include "gui/app/KeyEvent.h"
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Font.h"
#include "gui/base/Pen.h"

#include <algorithm>
#include <cstdlib>

FwFieldList::FwFieldList(Window* parent, WinBits bits) : Window(parent, bits)
{
    SetBackgroundBrush(Brush(Color(COL_WHITE)));
    EnableDrop();
}

USHORT FwFieldList::InsertEntry(const String& text, LONG key, LONG type)
{
    m_entries.push_back({text, key, type});
    Invalidate();
    return static_cast<USHORT>(m_entries.size() - 1);
}

void FwFieldList::Clear()
{
    m_entries.clear();
    m_selected = FW_FIELD_NONE;
    m_top = 0;
    Invalidate();
}

void FwFieldList::SelectEntryPos(USHORT pos)
{
    m_selected = pos < m_entries.size() ? pos : FW_FIELD_NONE;
    Invalidate();
}

void FwFieldList::SetTopEntry(USHORT pos)
{
    // A position past the end becomes the last entry, or 0 in an empty list; the scroll handler
    // runs only on a real change.
    if (pos >= m_entries.size())
        pos = m_entries.empty() ? 0 : static_cast<USHORT>(m_entries.size() - 1);
    if (pos == m_top)
        return;
    m_top = pos;
    Invalidate();
    m_scrollHdl.Call(this);
}

LONG FwFieldList::GetEntryHeight() const
{
    return GetTextSize(String("Ag")).Height() + 2;
}

Rectangle FwFieldList::GetEntryRect(USHORT pos) const
{
    const LONG height = GetEntryHeight();
    // Signed arithmetic lets entries above m_top get negative coordinates: with height 16 and
    // m_top 3, entry 5 starts at 32 and entry 2 at -16.
    const LONG top = (LONG(pos) - LONG(m_top)) * height;
    return Rectangle(0, top, GetOutputSizePixel().Width() - 1, top + height - 1);
}

USHORT FwFieldList::GetEntryAt(const Point& pos) const
{
    if (pos.Y() < 0 || pos.X() < 0 || pos.X() >= GetOutputSizePixel().Width())
        return FW_FIELD_NONE;
    const ULONG entry = ULONG(m_top) + ULONG(pos.Y() / GetEntryHeight());
    return entry < m_entries.size() ? static_cast<USHORT>(entry) : FW_FIELD_NONE;
}

void FwFieldList::Paint(const Rectangle&)
{
    const Font normal = GetFont();
    Font bold = normal;
    bold.SetWeight(WEIGHT_BOLD);
    bold.SetTransparent(TRUE);
    Font plain = normal;
    plain.SetTransparent(TRUE);
    const LONG bottom = GetOutputSizePixel().Height();
    for (USHORT pos = m_top; pos < m_entries.size(); ++pos)
    {
        const Rectangle row = GetEntryRect(pos);
        if (row.Top() >= bottom)
            break;
        if (pos == m_selected)
        {
            SetPen(Pen(PEN_NULL));
            SetFillInBrush(Brush(Color(COL_LIGHTGRAY)));
            DrawRect(row);
        }
        SetFont(m_entries[pos].key == 1 ? bold : plain);
        DrawText(Point(2, row.Top() + 1), m_entries[pos].text);
    }
    SetFont(normal);
    // The rows were drawn afresh, so the drop frame is put back last to match m_framed.
    if (m_framed != FW_FIELD_NONE)
        InvertRect(GetEntryRect(m_framed));
}

void FwFieldList::MouseButtonDown(const MouseEvent& event)
{
    const USHORT entry = GetEntryAt(event.GetPosPixel());
    GrabFocus();
    if (entry != FW_FIELD_NONE && entry != m_selected)
        SelectEntryPos(entry);
    if (event.GetClicks() == 2 && entry != FW_FIELD_NONE)
    {
        // Clearing m_pressEntry keeps the second click from starting a drag; the entry is already
        // selected when the handler runs.
        m_clicked = entry;
        m_pressEntry = FW_FIELD_NONE;
        m_doubleClickHdl.Call(this);
        return;
    }
    m_pressEntry = event.IsLeft() ? entry : FW_FIELD_NONE;
    m_pressPos = event.GetPosPixel();
    if (m_pressEntry != FW_FIELD_NONE)
        CaptureMouse();
}

void FwFieldList::MouseMove(const MouseEvent& event)
{
    if (m_pressEntry == FW_FIELD_NONE || !event.IsLeft())
        return;
    const Point& pos = event.GetPosPixel();
    if (std::abs(pos.X() - m_pressPos.X()) <= kDragDistance &&
        std::abs(pos.Y() - m_pressPos.Y()) <= kDragDistance)
        return;
    const USHORT entry = m_pressEntry;
    // The press is forgotten and the capture given up before the drag starts, so later moves
    // cannot start a second one.
    m_pressEntry = FW_FIELD_NONE;
    ReleaseMouse();
    StartDrag(entry);
}

void FwFieldList::MouseButtonUp(const MouseEvent&)
{
    if (m_pressEntry != FW_FIELD_NONE)
        ReleaseMouse();
    m_pressEntry = FW_FIELD_NONE;
}

void FwFieldList::KeyInput(const KeyEvent& event)
{
    const USHORT code = event.GetKeyCode().GetCode();
    if (m_entries.empty() || (code != KEY_DOWN && code != KEY_UP))
    {
        Window::KeyInput(event);
        return;
    }
    USHORT pos = m_selected == FW_FIELD_NONE ? 0 : m_selected;
    if (code == KEY_DOWN && pos + 1U < m_entries.size())
        ++pos;
    else if (code == KEY_UP && pos > 0 && m_selected != FW_FIELD_NONE)
        --pos;
    SelectEntryPos(pos);
    const LONG shown = std::max<LONG>(1, GetOutputSizePixel().Height() / GetEntryHeight());
    // Scrolls just far enough: with six rows shown and m_top 0, moving to entry 6 makes entry 1
    // the top.
    if (pos < m_top)
        SetTopEntry(pos);
    else if (LONG(pos) >= LONG(m_top) + shown)
        SetTopEntry(static_cast<USHORT>(pos - shown + 1));
}

void FwFieldList::FrameDropEntry(USHORT entry)
{
    if (entry == m_framed)
        return;
    // Inverting a row a second time restores it, so the old frame goes away without a repaint.
    if (m_framed != FW_FIELD_NONE)
        InvertRect(GetEntryRect(m_framed));
    m_framed = entry;
    if (m_framed != FW_FIELD_NONE)
        InvertRect(GetEntryRect(m_framed));
}

BOOL FwFieldList::QueryDrop(DropEvent& event)
{
    const USHORT entry = event.IsLeaveWindow() ? FW_FIELD_NONE : GetEntryAt(event.GetPosPixel());
    const BOOL accepted = entry != FW_FIELD_NONE && AcceptsDrop(entry);
    FrameDropEntry(accepted ? entry : FW_FIELD_NONE);
    return accepted;
}

BOOL FwFieldList::Drop(const DropEvent& event)
{
    // The frame is taken off whether or not the drop succeeds; position and acceptance are then
    // checked again rather than taken from the last QueryDrop.
    FrameDropEntry(FW_FIELD_NONE);
    const USHORT entry = GetEntryAt(event.GetPosPixel());
    return entry != FW_FIELD_NONE && AcceptsDrop(entry) && DropOnEntry(entry);
}
