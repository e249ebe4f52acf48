/*
 * Shows the design grid in a browse box and links the two directions of control. Mouse presses,
 * editor keys and drops are translated into cell positions and handed to DqaDesignGrid, which
 * calls back through the host methods to repaint or to move the entry field. The box's columns are
 * a copy of the model's, renewed by SyncColumns before painting and before cell rectangles are
 * invalidated. The handle column has id 0, so the ids of the data columns equal the grid's column
 * numbers.
 */
#include "dqa/DqaDesignGridWin.h"

#include "dqa/DqaJoinView.h"
#include "dqa/DqaResMgr.h"
#include "dqa/DqaTabDragRecord.h"
#include "dqa/DqaTableWin.h"
#include "dqa/host/fw/FwApp.h"
#include "gui/app/DragServer.h"
#include "gui/app/DropTarget.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/MessBox.h"
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Font.h"
#include "gui/base/Pen.h"

namespace
{
constexpr LONG kHandleWidth = 70;
} // namespace

// m_grid receives this window while it is still being built; that works because the grid's
// constructor only keeps the reference.
DqaDesignGridWin::DqaDesignGridWin(Window* parent, DqaDesignModel& model, DqaJoinView& view)
    : FwBrowseBox(parent, WB_BORDER | WB_CLIPCHILDREN), m_grid(model, *this), m_view(view), m_edit(this, 0)
{
    // The texts stand on their cells' colours: the grey titles too.
    Font font = GetFont();
    font.SetTransparent(TRUE);
    SetFont(font);
    // The grid keeps its own editing: no cursor moves, no selection by the box.
    SetMode(0);
    // Has to come before SyncColumns, which takes one column off the box's count for the handle.
    InsertHandleColumn(kHandleWidth);
    SetDataRowHeight(GetRowHeight());
    SetRowCount(DQA_GRID_ROWS);
    SyncColumns();
    EnableDrop();
}

DqaDesignGridWin::~DqaDesignGridWin() = default;

LONG DqaDesignGridWin::GetRowHeight() const
{
    // A quarter of the text height is added as spacing: a height of 16 gives rows of 20.
    const LONG text = GetTextSize(String("g")).Height();
    return text + text / 4;
}

LONG DqaDesignGridWin::GetColumnWidth() const
{
    return 10 * GetTextSize(String("0")).Width();
}

// Adds or removes columns at the right end until the box matches the grid. With the handle and two
// data columns the box counts 3, so the next id is 3. Titles are set only where they differ, so a
// Paint without changes leaves the box alone.
void DqaDesignGridWin::SyncColumns()
{
    const USHORT count = m_grid.GetColumnCount();
    while (GetColumnCount() - 1 < count)
    {
        const auto id = static_cast<uint16_t>(GetColumnCount());
        InsertDataColumn(id, m_grid.GetCellText(-1, id), GetColumnWidth());
    }
    while (GetColumnCount() - 1 > count)
        RemoveColumn(GetColumnId(static_cast<uint16_t>(GetColumnCount() - 1)));
    for (USHORT column = 1; column <= count; ++column)
        if (const String title = m_grid.GetCellText(-1, column); !(title == GetColumnTitle(column)))
            SetColumnTitle(column, title);
}

Rectangle DqaDesignGridWin::GetCellRect(LONG row, USHORT column) const
{
    if (row >= 0)
        return GetFieldRectPixel(row, column);
    // The header is the column's title.
    const Rectangle field = GetFieldRectPixel(GetTopRow(), column);
    return field.IsEmpty() ? field : Rectangle(field.Left(), 0, field.Right(), GetTitleHeight() - 1);
}

bool DqaDesignGridWin::CellAt(const Point& pos, LONG& row, USHORT& column) const
{
    if (pos.X() < 0 || pos.Y() < 0)
        return false;
    const uint16_t id = GetColumnAtXPixel(pos.X());
    if (id == COLUMN_NOTFOUND)
        return false;
    row = pos.Y() < GetTitleHeight() ? -1 : GetRowAtYPixel(pos.Y());
    // Row -1 stands for the header only above the title's lower edge; below it, -1 means that no
    // row was hit.
    if (row < -1 || (row == -1 && pos.Y() >= GetTitleHeight()))
        return false;
    column = id;
    return true;
}

void DqaDesignGridWin::RepaintCell(LONG row, USHORT column)
{
    // The columns must match first, since the rectangle is taken from the box.
    SyncColumns();
    Invalidate(GetCellRect(row, column));
}

void DqaDesignGridWin::RepaintAll()
{
    SyncColumns();
    Invalidate();
}

void DqaDesignGridWin::ShowEditor(LONG row, USHORT column, const String& text)
{
    const Rectangle cell = GetCellRect(row, column);
    // The entry field is inset so that the cell's border stays visible: a cell of 100 by 20 gets a
    // field of 96 by 17.
    m_edit.SetPosSizePixel(Point(cell.Left() + 2, cell.Top() + 1),
                           Size(cell.GetWidth() - 4, cell.GetHeight() - 3));
    m_edit.SetText(text);
    m_edit.Show();
    RepaintCell(row, column);
    m_edit.GrabFocus();
}

String DqaDesignGridWin::HideEditor()
{
    const String text = m_edit.GetText();
    m_edit.Hide();
    m_edit.SetPosSizePixel(Point(0, 0), Size(0, 0));
    GrabFocus();
    return text;
}

bool DqaDesignGridWin::ConfirmClearColumn()
{
    QueryBox box(this, DqaResId(15502));
    return FwApp::Get().ExecuteBox(box) == RET_YES;
}

void DqaDesignGridWin::Paint(const Rectangle& rect)
{
    // Picks up changes made to the model without a call to the grid.
    SyncColumns();
    FwBrowseBox::Paint(rect);
}

// PaintField is told only the column, so the row is remembered here for it.
BOOL DqaDesignGridWin::SeekRow(int32_t row)
{
    m_paintRow = row;
    return TRUE;
}

void DqaDesignGridWin::PaintField(const Rectangle& cell, uint16_t column)
{
    const LONG row = m_paintRow;
    if (row == DQA_GRID_ROW_VISIBLE && column > 0)
    {
        // A square of the cell's height, crossed when the column is shown.
        const LONG side = cell.GetHeight() - 1;
        // Centres the square: in a cell 100 wide and 21 high the side is 20, and the box runs from
        // 40 to 59 within the cell.
        const LONG left = cell.Left() + (cell.GetWidth() - side) / 2;
        const Rectangle box(left, cell.Top(), left + side - 1, cell.Top() + side - 1);
        SetPen(Pen(Color(COL_BLACK)));
        SetFillInBrush(Brush(Color(COL_WHITE), BRUSH_NULL));
        DrawRect(box);
        if (m_grid.IsVisible(column))
        {
            DrawLine(box.TopLeft(), box.BottomRight());
            DrawLine(Point(box.Left(), box.Bottom()), Point(box.Right(), box.Top()));
        }
        SetPen(Pen(PEN_NULL));
        return;
    }
    // The entry field covers this cell. Column 0 is excluded because an edit column of 0 means
    // that nothing is edited.
    if (column && column == m_grid.GetEditColumn() && row == m_grid.GetEditRow())
        return;
    const String text = m_grid.GetCellText(row, column);
    if (!text.Len())
        return;
    Push();
    // Keeps long text out of the next column; Pop restores the clip region.
    IntersectClipRegion(Rectangle(cell.Left() + 1, cell.Top(), cell.Right() - 1, cell.Bottom() - 1));
    DrawText(Point(cell.Left() + 2, cell.Top()), text);
    Pop();
}

void DqaDesignGridWin::KeyInput(const KeyEvent& event)
{
    // Calls Control directly, so the browse box's own key handling is passed over.
    Control::KeyInput(event);
}

void DqaDesignGridWin::MouseButtonDown(const MouseEvent& event)
{
    LONG row = 0;
    USHORT column = 0;
    if (!CellAt(event.GetPosPixel(), row, column))
    {
        // A press outside the cells stores the edited text and closes the editor.
        m_grid.EndEdit();
        return;
    }
    m_grid.Press(row, column, event.IsLeft(), event.IsRight(), false);
    // The box's cursor frames the cell last pressed.
    if (row >= 0 && column > 0 && column <= m_grid.GetColumnCount())
    {
        GoToRow(row);
        GoToColumnId(column);
    }
    // A press that leaves the editor open (the sort row) leaves it the keys.
    if (m_grid.GetEditColumn())
        m_edit.GrabFocus();
    else
        GrabFocus();
}

long DqaDesignGridWin::PreParentNotify(const NotifyEvent& event)
{
    // The editor's navigation keys move the editing before the entry field sees them.
    if (const KeyEvent* key = event.GetKeyEvent();
        key && event.GetWindow() == &m_edit &&
        m_grid.EditKey(key->GetKeyCode().GetCode(), key->GetKeyCode().IsShift()))
        return 1;
    return Window::PreParentNotify(event);
}

// Checks a drag for both QueryDrop and Drop, so what is offered and what is taken follow the same
// rules. The row is ignored: any cell of a data column will do, the header included.
bool DqaDesignGridWin::DraggedField(const Point& pos, DqaTabDragInfo& info, USHORT& column) const
{
    LONG row = 0;
    if (!CellAt(pos, row, column) || !m_grid.AcceptsDrop(column))
        return false;
    const DqaTableWin* source = m_view.GetDraggedField(info);
    if (!source)
        return false;
    // What the grid keeps comes from the window, not from the record.
    const String field = source->GetFieldList().GetEntry(static_cast<USHORT>(info.position)).text;
    if (!m_view.GetModel().FindField(source->GetIndex(), field, info))
        return false;
    // Set after FindField, which empties the qualifier.
    info.qualifier = source->GetTable().qualifier;
    return true;
}

BOOL DqaDesignGridWin::QueryDrop(DropEvent& event)
{
    DqaTabDragInfo info;
    USHORT column = 0;
    return !event.IsLeaveWindow() && DraggedField(event.GetPosPixel(), info, column);
}

BOOL DqaDesignGridWin::Drop(const DropEvent& event)
{
    DqaTabDragInfo info;
    USHORT column = 0;
    if (!DraggedField(event.GetPosPixel(), info, column))
        return FALSE;
    // PlaceField counts from 0: a drop on column 3 overwrites the model's column 2.
    m_grid.PlaceField(info, column - 1, true);
    return TRUE;
}
