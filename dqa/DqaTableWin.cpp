/*
 * Links one table's window in the join view with the design model. The field list packs a field
 * into a drag record, turns a dropped field into a join and passes a double-clicked one to the
 * view for placing, while title, border and close button hand moves, resizes and removal to the
 * view. The window keeps an index into the model's table list instead of the table itself, so that
 * index must follow the list when tables go. Row numbers in the list serve as field positions in
 * drags and joins, so Fill has to enter the rows in the model's order.
 */
#include "dqa/DqaTableWin.h"

#include "dqa/DqaJoinView.h"
#include "dqa/DqaTabDragRecord.h"
#include "gui/app/DragServer.h"
#include "gui/app/Exchange.h"
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Font.h"

#include <vector>

namespace
{
const Color kBackground{ColorName(25)};

} // namespace

DqaFieldListBox::DqaFieldListBox(DqaTableWin& window) : FwFieldList(&window), m_window(window)
{
    SetDoubleClickHdl(Link::Create<&DqaFieldListBox::DoubleClickHdl>(this));
    SetScrollHdl(Link::Create<&DqaFieldListBox::ScrollHdl>(this));
}

void DqaFieldListBox::MakeDragRecord(USHORT entry, BYTE (&record)[144]) const
{
    const DqaDesignTable& table = m_window.GetTable();
    DqaTabDragInfo info;
    info.field = GetEntry(entry).text;
    info.table = table.table;
    info.alias = table.alias;
    info.qualifier = table.qualifier;
    info.position = entry;
    info.key = GetEntry(entry).key;
    info.type = GetEntry(entry).type;
    PackTabDragInfo(info, m_window.GetDragId(), record);
}

void DqaFieldListBox::StartDrag(USHORT entry)
{
    BYTE record[DQA_TAB_DRAG_SIZE];
    MakeDragRecord(entry, record);
    DragServer::Clear();
    DragServer::CopyData(record, DQA_TAB_DRAG_SIZE,
                         Exchange::RegisterFormatName(String(DQA_TAB_DRAG_FORMAT)));
    ExecuteDrag(Pointer(), Pointer(), DRAG_MOVEABLE | DRAG_COPYABLE | DRAG_LINKABLE);
}

BOOL DqaFieldListBox::AcceptsDrop(USHORT entry)
{
    DqaTabDragInfo info;
    // Row 0 is the "*" row, which names no single column to join on, so it takes no drop.
    return entry != 0 && m_window.GetView().GetDraggedField(info);
}

BOOL DqaFieldListBox::DropOnEntry(USHORT entry)
{
    DqaTabDragInfo info;
    const DqaTableWin* source = m_window.GetView().GetDraggedField(info);
    if (!source)
        return FALSE;
    // The dragged field becomes side 0 and the field dropped on side 1: row 3 of window 0 dropped
    // on row 2 of window 1 gives position0 = 3 and position1 = 2.
    DqaDesignJoin join;
    join.window0 = source->GetIndex();
    join.position0 = info.position;
    // The names come from the windows, not from the record.
    join.field0 = source->GetFieldList().GetEntry(static_cast<USHORT>(info.position)).text;
    join.window1 = m_window.GetIndex();
    join.position1 = entry;
    join.field1 = GetEntry(entry).text;
    m_window.GetView().AddJoin(join);
    return TRUE;
}

LONG DqaFieldListBox::DoubleClickHdl(void*)
{
    DqaTabDragInfo info;
    // The bound is tested before GetEntry gets the number, so an empty list does nothing.
    if (GetClickedEntry() < GetEntryCount() &&
        m_window.GetView().GetModel().FindField(m_window.GetIndex(), GetEntry(GetClickedEntry()).text, info))
    {
        info.qualifier = m_window.GetTable().qualifier;
        info.position = GetClickedEntry();
        m_window.GetView().PlaceField(info);
    }
    return 0;
}

LONG DqaFieldListBox::ScrollHdl(void*)
{
    // FieldY follows the scrolled rows, so the joins of this window have to be drawn again.
    if (m_window.GetView().IsJoined(&m_window))
        m_window.GetView().RepaintJoins();
    return 0;
}

DqaTableWinTitle::DqaTableWinTitle(DqaTableWin& window) : Window(&window), m_window(window)
{
    SetBackgroundBrush(Brush(kBackground));
}

void DqaTableWinTitle::Paint(const Rectangle&)
{
    Font font = GetFont();
    font.SetTransparent(TRUE);
    font.SetWeight(m_window.IsActive() ? WEIGHT_BOLD : WEIGHT_NORMAL);
    SetFont(font);
    const String& alias = m_window.GetTable().alias;
    // Measured after the font is set, since bold text is wider. A text of 40 in a title of 100
    // starts at 30; one of 140 starts at -20 and loses both ends equally.
    const Size text = GetTextSize(alias);
    const Size size = GetOutputSizePixel();
    DrawText(Point((size.Width() - text.Width()) / 2, (size.Height() - text.Height()) / 2), alias);
}

void DqaTableWinTitle::MouseButtonDown(const MouseEvent& event)
{
    m_window.Activate();
    DqaJoinView& view = m_window.GetView();
    // Title and view have different origins, so the point travels through screen coordinates.
    view.StartMove(&m_window, view.ScreenToOutputPixel(OutputToScreenPixel(event.GetPosPixel())));
}

DqaTableWin::DqaTableWin(DqaJoinView& view, std::size_t index)
    : Window(&view, WB_BORDER), m_view(view), m_index(index), m_dragId(view.RegisterWindow(this)),
      m_close(this), m_title(*this), m_list(*this)
{
    SetBackgroundBrush(Brush(kBackground));
    m_close.SetText(String("x"));
    m_close.SetClickHdl(Link::Create<&DqaTableWin::CloseHdl>(this));
}

DqaTableWin::~DqaTableWin() = default;

const DqaDesignTable& DqaTableWin::GetTable() const
{
    // The index must be below the number of tables; the lookup is not checked.
    return m_view.GetModel().GetTables()[m_index];
}

void DqaTableWin::Fill()
{
    if (m_filled)
        return;
    // Guards against entering the rows twice.
    m_filled = 1;
    const DqaDesignTable& table = GetTable();
    // A table without columns shows none, not even "*".
    if (table.fields.size() > 1)
        for (const DqaDesignColumn& column : table.fields)
            m_list.InsertEntry(column.name, column.key, column.type);
    m_close.Show();
    m_title.Show();
    m_list.Show();
    m_title.Invalidate();
}

void DqaTableWin::Activate()
{
    m_view.Activate(this);
    m_list.GrabFocus();
}

void DqaTableWin::SetActive(BOOL active)
{
    m_active = active ? 1 : 0;
    m_title.Invalidate();
}

LONG DqaTableWin::FieldY(LONG position) const
{
    const LONG row = m_list.GetEntryHeight();
    const Rectangle entry = m_list.GetEntryRect(static_cast<USHORT>(position));
    const LONG height = m_list.GetOutputSizePixel().Height();
    // With rows 16 high, a row at top 32 gives 40. A row scrolled off above gives -8, half a row
    // over the list, and one below gives the list's height, so a join still points towards its
    // hidden field.
    LONG y = entry.Top() + row / 2;
    if (y < 0)
        y = -row / 2;
    else if (y > height)
        y = height;
    return y + m_list.GetPosPixel().Y() + GetPosPixel().Y();
}

BOOL DqaTableWin::HasOwnAlias() const
{
    // A copy loses its quotes, so a quoted table name with the same plain alias does not count as
    // having its own.
    String table = GetTable().table;
    table.EraseAllChars('"');
    return GetTable().alias != table;
}

// The bits add up at corners: in a window of 100 by 80, the point (1, 78) gives left and bottom, 4
// | 2 = 6.
USHORT DqaTableWin::EdgesAt(const Point& pos) const
{
    const Size size = GetOutputSizePixel();
    USHORT edges = 0;
    if (pos.X() < 3)
        edges |= DQA_EDGE_LEFT;
    if (pos.Y() < 3)
        edges |= DQA_EDGE_TOP;
    if (pos.X() > size.Width() - 3)
        edges |= DQA_EDGE_RIGHT;
    if (pos.Y() > size.Height() - 3)
        edges |= DQA_EDGE_BOTTOM;
    return edges;
}

void DqaTableWin::Resize()
{
    const Size size = GetOutputSizePixel();
    // With text 14 high, b is 18; a window of 200 by 150 then gets a title 178 wide at x = 20 and
    // a list 128 high at y = 20, leaving 2 pixels at the border for resizing.
    const LONG b = GetTextSize(String("j")).Height() + 4;
    m_close.SetPosSizePixel(Point(2, 2), Size(b, b));
    m_title.SetPosSizePixel(Point(b + 2, 2), Size(size.Width() - 4 - b, b));
    m_list.SetPosSizePixel(Point(2, b + 2), Size(size.Width() - 4, size.Height() - b - 4));
}

void DqaTableWin::MouseButtonDown(const MouseEvent& event)
{
    Activate();
    const USHORT edges = EdgesAt(event.GetPosPixel());
    if (edges)
        m_view.StartResize(
            this,
            Point(event.GetPosPixel().X() + GetPosPixel().X(), event.GetPosPixel().Y() + GetPosPixel().Y()),
            edges);
}

void DqaTableWin::MouseMove(const MouseEvent& event)
{
    PointerStyle style = POINTER_ARROW;
    // Opposite edges share a pointer, as do opposite corners. A combination without a case keeps
    // the arrow, such as left with right at x = 2 in a window 4 wide.
    switch (EdgesAt(event.GetPosPixel()))
    {
    case DQA_EDGE_TOP:
    case DQA_EDGE_BOTTOM:
        style = 7;
        break;
    case DQA_EDGE_LEFT:
    case DQA_EDGE_RIGHT:
        style = 6;
        break;
    case DQA_EDGE_TOP | DQA_EDGE_LEFT:
    case DQA_EDGE_BOTTOM | DQA_EDGE_RIGHT:
        style = 9;
        break;
    case DQA_EDGE_BOTTOM | DQA_EDGE_LEFT:
    case DQA_EDGE_TOP | DQA_EDGE_RIGHT:
        style = 8;
        break;
    default:
        break;
    }
    SetPointer(Pointer(style));
}

LONG DqaTableWin::CloseHdl(void*)
{
    // The window cannot go inside its own button's handler.
    m_view.RequestRemoval(this);
    return 0;
}
