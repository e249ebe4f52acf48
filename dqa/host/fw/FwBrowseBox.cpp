/*
 * A scrolling table control that keeps columns, row count, cursor and selection, while the data
 * itself stays with a derived class. Paint asks for it through FetchRows, then SeekRow for a row
 * and PaintField for its fields. Keys and mouse clicks mostly run through ImplMove to GoToRow and
 * GoToColumnId, which scroll, repaint and report through CursorMoved. Vertical scrolling counts
 * rows in m_topRow, horizontal scrolling counts data columns in m_firstColumn. The owner reports
 * changes in its data through RowInserted, RowRemoved and RowModified, which keep cursor and
 * selection in line.
 */
#include "dqa/host/fw/FwBrowseBox.h"

#include "gui/app/KeyEvent.h"
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Font.h"
#include "gui/base/Pen.h"
#include "gui/controls/LookDraw.h"
#include "gui/controls/ScrollBar.h"

#include <algorithm>

namespace
{
constexpr WinBits kHorizontal = 0x1000;
// How far to either side of a column's right edge, in pixels, a press still grabs it for resizing.
constexpr int32_t kResizeGrip = 2;
// Floor for the width of data columns, so that one dragged shut keeps an edge to grab.
constexpr int32_t kMinWidth = 4;
const Color kGridLine(COL_LIGHTGRAY);
const Color kHighlight(COL_LIGHTCYAN);
} // namespace

FwBrowseBox::FwBrowseBox(Window* parent, WinBits winBits) : Control(parent, winBits)
{
    // Both bars have to exist before ImplArrange below, which places them without checking.
    m_vScroll = std::make_unique<ScrollBar>(this);
    m_hScroll = std::make_unique<ScrollBar>(this, kHorizontal);
    m_vScroll->SetScrollHdl(Link::Create<&FwBrowseBox::VScrollHdl>(this));
    m_hScroll->SetScrollHdl(Link::Create<&FwBrowseBox::HScrollHdl>(this));
    // Fields are drawn over their background: text leaves it showing.
    Font font = GetFont();
    font.SetTransparent(TRUE);
    SetFont(font);
    // The sample has a capital and a descender, so its height suits ordinary text; a text 16
    // pixels high gives titles and rows of 20.
    const int32_t text = GetTextSize(String("Xg")).Height();
    m_titleHeight = text + 4;
    m_rowHeight = text + 4;
    ImplArrange();
    m_vScroll->Show();
    m_hScroll->Show();
}

FwBrowseBox::~FwBrowseBox() = default;

// Columns.

void FwBrowseBox::InsertHandleColumn(int32_t width)
{
    // The handle column sits at the front, where ImplColumnLeft and Paint look for its width. A
    // second call only changes that width.
    if (HasHandle())
        m_columns.front().width = width;
    else
        m_columns.insert(m_columns.begin(), Column{HANDLE_COLUMN, String(), width});
    Invalidate();
}

void FwBrowseBox::InsertDataColumn(uint16_t id, const String& title, int32_t width, uint16_t pos)
{
    // Ids identify columns everywhere else, so a duplicate is refused, as are the two reserved
    // values.
    if (id == HANDLE_COLUMN || id == COLUMN_NOTFOUND || GetColumnPos(id) != COLUMN_NOTFOUND)
        return;
    // A position past the end appends, and one before the first scrollable column is moved up to
    // it, which keeps the handle column in front.
    const size_t at =
        pos >= m_columns.size() ? m_columns.size() : std::max<size_t>(pos, ImplFirstScrollable());
    m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(at),
                     Column{id, title, std::max(width, kMinWidth)});
    // 0 stands for no current column, so the first data column inserted becomes the current one.
    if (m_curColumn == 0)
        m_curColumn = id;
    ImplUpdateScroll();
    Invalidate();
}

void FwBrowseBox::RemoveColumn(uint16_t id)
{
    const uint16_t pos = GetColumnPos(id);
    if (pos == COLUMN_NOTFOUND)
        return;
    m_columns.erase(m_columns.begin() + pos);
    // When the current column goes, the leftmost remaining data column takes over, or none (0) if
    // only the handle is left.
    if (m_curColumn == id)
    {
        m_curColumn = 0;
        for (const Column& c : m_columns)
        {
            if (c.id != HANDLE_COLUMN)
            {
                m_curColumn = c.id;
                break;
            }
        }
    }
    // m_firstColumn counts data columns scrolled off and has to stay below their number. With
    // three columns and 2 scrolled off, removing one leaves two, and the value drops to 1.
    const size_t data = m_columns.size() - ImplFirstScrollable();
    if (m_firstColumn >= data)
        m_firstColumn = data ? static_cast<uint16_t>(data - 1) : 0;
    ImplUpdateScroll();
    Invalidate();
}

void FwBrowseBox::RemoveColumns()
{
    // The handle column goes as well and has to be inserted anew.
    m_columns.clear();
    m_curColumn = 0;
    m_firstColumn = 0;
    ImplUpdateScroll();
    Invalidate();
}

uint16_t FwBrowseBox::GetColumnId(uint16_t pos) const
{
    return pos < m_columns.size() ? m_columns[pos].id : COLUMN_NOTFOUND;
}

// The position counts the handle column, unlike m_firstColumn; GoToColumnId subtracts
// ImplFirstScrollable before it compares the two.
uint16_t FwBrowseBox::GetColumnPos(uint16_t id) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
    {
        if (m_columns[i].id == id)
            return static_cast<uint16_t>(i);
    }
    return COLUMN_NOTFOUND;
}

String FwBrowseBox::GetColumnTitle(uint16_t id) const
{
    const uint16_t pos = GetColumnPos(id);
    return pos == COLUMN_NOTFOUND ? String() : m_columns[pos].title;
}

void FwBrowseBox::SetColumnTitle(uint16_t id, const String& title)
{
    const uint16_t pos = GetColumnPos(id);
    if (pos == COLUMN_NOTFOUND)
        return;
    m_columns[pos].title = title;
    Invalidate();
}

int32_t FwBrowseBox::GetColumnWidth(uint16_t id) const
{
    const uint16_t pos = GetColumnPos(id);
    return pos == COLUMN_NOTFOUND ? 0 : m_columns[pos].width;
}

void FwBrowseBox::SetColumnWidth(uint16_t id, int32_t width)
{
    const uint16_t pos = GetColumnPos(id);
    if (pos == COLUMN_NOTFOUND)
        return;
    // The horizontal bar counts columns and not pixels, so a new width needs a repaint but no
    // change to the bar.
    m_columns[pos].width = std::max(width, kMinWidth);
    Invalidate();
}

// Rows.

void FwBrowseBox::RowInserted(int32_t row, int32_t count)
{
    if (count <= 0)
        return;
    // A row past the end appends.
    row = std::clamp(row, 0, m_rowCount);
    // Added in 64 bits, so a huge count stops at INT32_MAX and does not overflow.
    m_rowCount = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(m_rowCount) + count));
    m_rowSelection.Shift(row, count);
    // The first rows of an empty table put the cursor on row 0. Later the cursor stays with its
    // data: at row 5, two rows inserted at 3 move it to 7.
    const bool first = m_curRow < 0;
    if (first)
        m_curRow = 0;
    else if (m_curRow >= row)
        m_curRow += count;
    ImplUpdateScroll();
    // The row at m_topRow + GetVisibleRows() may show in part, so it still counts as in view; rows
    // inserted further down change nothing on screen.
    if (row <= m_topRow + GetVisibleRows())
        Invalidate();
    if (first)
        CursorMoved();
}

void FwBrowseBox::RowRemoved(int32_t row, int32_t count)
{
    if (row < 0 || row >= m_rowCount || count <= 0)
        return;
    // Cut to the rows that exist from row on, so the new count cannot fall below row.
    count = std::min(count, m_rowCount - row);
    m_rowCount -= count;
    m_rowSelection.Shift(row, -count);
    const int32_t oldCur = m_curRow;
    // With two rows removed at 3, a cursor at 5 moves to 3. A cursor among the removed rows goes
    // to the row that took their place, or to the new last one; when no rows remain that yields
    // -1, no cursor.
    if (m_curRow >= row + count)
        m_curRow -= count;
    else if (m_curRow >= row)
        m_curRow = std::min(row, m_rowCount - 1);
    if (m_anchorRow >= m_rowCount)
        m_anchorRow = -1;
    // Fewer rows lower the highest possible top row, so the view moves up and leaves no needless
    // gap at the bottom.
    m_topRow = std::clamp(m_topRow, 0, std::max(0, m_rowCount - GetVisibleRows()));
    ImplUpdateScroll();
    Invalidate();
    if (m_curRow != oldCur)
        CursorMoved();
}

void FwBrowseBox::RowModified(int32_t row)
{
    ImplInvalidateRow(row);
}

void FwBrowseBox::SetRowCount(int32_t count)
{
    // The difference is added or removed at the end: going from 10 to 7 removes three rows at 7.
    // This way cursor, selection and scroll bars follow, and a negative count acts as 0.
    if (count > m_rowCount)
        RowInserted(m_rowCount, count - m_rowCount);
    else if (count < m_rowCount)
        RowRemoved(std::max(count, 0), m_rowCount - std::max(count, 0));
}

void FwBrowseBox::SetDataRowHeight(int32_t height)
{
    // At least 1, since GetVisibleRows and GetRowAtYPixel divide by it.
    m_rowHeight = std::max<int32_t>(height, 1);
    ImplUpdateScroll();
    Invalidate();
}

// The cursor.

BOOL FwBrowseBox::GoToRow(int32_t row)
{
    if (row < 0 || row >= m_rowCount)
        return FALSE;
    // In forward-only mode rows above the cursor are refused, and ImplMove relies on the FALSE to
    // leave the selection alone.
    if ((m_mode & FWBROWSE_FORWARDONLY) && row < m_curRow)
        return FALSE;
    // Already there counts as success, but CursorMoved is not called.
    if (row == m_curRow)
        return TRUE;
    const int32_t old = m_curRow;
    m_curRow = row;
    const int32_t visible = GetVisibleRows();
    // Scrolls just far enough: with 10 visible rows from row 0, going to row 10 makes row 1 the
    // top.
    if (row < m_topRow)
        SetTopRow(row);
    else if (row >= m_topRow + visible)
        SetTopRow(row - visible + 1);
    // Both rows need repainting, as the focus frame leaves one and appears in the other. An old
    // row of -1 is ignored there.
    ImplInvalidateRow(old);
    ImplInvalidateRow(row);
    CursorMoved();
    return TRUE;
}

BOOL FwBrowseBox::GoToColumnId(uint16_t id)
{
    const uint16_t pos = GetColumnPos(id);
    if (pos == COLUMN_NOTFOUND || id == HANDLE_COLUMN)
        return FALSE;
    if (id == m_curColumn)
        return TRUE;
    m_curColumn = id;
    // Scroll the column into view: it may not start left of the first one shown, nor end right
    // of the data area while others before it can go.
    const uint16_t index = static_cast<uint16_t>(pos - ImplFirstScrollable());
    if (index < m_firstColumn)
        m_firstColumn = index;
    else
    {
        // With columns 100 wide, no handle and 250 pixels of room, going to index 3 scrolls two
        // columns off, so it ends at 200 + 100 = 300, then a third, ending at 200. A column wider
        // than the area stops the loop once it is the first one shown.
        while (m_firstColumn < index && ImplColumnLeft(pos) + m_columns[pos].width > ImplDataRight())
            ++m_firstColumn;
    }
    ImplUpdateScroll();
    Invalidate();
    CursorMoved();
    return TRUE;
}

void FwBrowseBox::SetTopRow(int32_t row)
{
    // 100 rows with 10 visible allow a top row of up to 90; a table that fits entirely stays at 0.
    row = std::clamp(row, 0, std::max(0, m_rowCount - GetVisibleRows()));
    if (row == m_topRow)
        return;
    m_topRow = row;
    ImplUpdateScroll();
    Invalidate();
}

int32_t FwBrowseBox::GetVisibleRows() const
{
    // Counts whole rows only: 205 pixels at a height of 20 give 10. The minimum of 1 keeps paging
    // moving in a window too low for a single row.
    return std::max<int32_t>(1, (ImplDataBottom() - ImplDataTop()) / m_rowHeight);
}

// Selection.

void FwBrowseBox::SelectRow(int32_t row, BOOL select)
{
    if (row < 0 || row >= m_rowCount)
        return;
    // Without multiple selection a newly selected row replaces the former one. Like the other
    // public selection calls this does not call SelectionChanged; the key and mouse handling does
    // that.
    if (!(m_mode & FWBROWSE_MULTISELECTION) && select)
        m_rowSelection.Clear();
    m_rowSelection.Select(row, select != FALSE);
    Invalidate();
}

void FwBrowseBox::SelectColumnId(uint16_t id, BOOL select)
{
    const uint16_t pos = GetColumnPos(id);
    if (pos == COLUMN_NOTFOUND || id == HANDLE_COLUMN)
        return;
    m_columns[pos].selected = select != FALSE;
    Invalidate();
}

void FwBrowseBox::SelectAll()
{
    if (m_rowCount > 0)
        m_rowSelection.SelectRange(0, m_rowCount - 1);
    Invalidate();
}

void FwBrowseBox::SetNoSelection()
{
    m_rowSelection.Clear();
    for (Column& c : m_columns)
        c.selected = false;
    m_anchorRow = -1;
    Invalidate();
}

void FwBrowseBox::SetRowSelection(const FwRowSelection& selection)
{
    m_rowSelection = selection;
    // The selection may come from a longer table: with 50 rows, the indices from 50 up are
    // deselected.
    if (m_rowCount > 0)
        m_rowSelection.SelectRange(m_rowCount, INT32_MAX, false);
    Invalidate();
}

uint16_t FwBrowseBox::GetSelectColumnCount() const
{
    return static_cast<uint16_t>(
        std::count_if(m_columns.begin(), m_columns.end(), [](const Column& c) { return c.selected; }));
}

BOOL FwBrowseBox::IsColumnSelected(uint16_t id) const
{
    const uint16_t pos = GetColumnPos(id);
    return pos != COLUMN_NOTFOUND && m_columns[pos].selected;
}

// Geometry.

int32_t FwBrowseBox::ImplDataBottom() const
{
    // The strip of m_scrollSize at the bottom is left to the horizontal bar. In a very low window
    // the data area shrinks to nothing but does not turn negative.
    return std::max<int32_t>(ImplDataTop(), GetOutputSizePixel().Height() - m_scrollSize);
}

int32_t FwBrowseBox::ImplDataRight() const
{
    return std::max<int32_t>(0, GetOutputSizePixel().Width() - m_scrollSize);
}

int32_t FwBrowseBox::ImplColumnLeft(size_t pos) const
{
    // -1 means the column has no place on screen, being past the end or scrolled off to the left.
    // Columns beyond the right border still get a position, which callers compare with
    // ImplDataRight.
    if (pos >= m_columns.size())
        return -1;
    int32_t x = 0;
    size_t i = 0;
    if (HasHandle())
    {
        if (pos == 0)
            return 0;
        x = m_columns[0].width;
        i = 1;
    }
    // With a handle of 20, columns of 50, 60 and 70 and one scrolled off, position 1 gives -1,
    // position 2 gives 20 and position 3 gives 80.
    i += m_firstColumn;
    if (pos < i)
        return -1;
    for (; i < pos; ++i)
        x += m_columns[i].width;
    return x;
}

Rectangle FwBrowseBox::GetFieldRectPixel(int32_t row, uint16_t id) const
{
    const uint16_t pos = GetColumnPos(id);
    // The last row may show in part and still gets its rectangle, which is not cut to the data
    // area; what is out of view gives an empty one.
    if (pos == COLUMN_NOTFOUND || row < m_topRow || row >= m_rowCount || row > m_topRow + GetVisibleRows())
        return Rectangle();
    const int32_t left = ImplColumnLeft(pos);
    if (left < 0 || left >= ImplDataRight())
        return Rectangle();
    const int32_t top = ImplDataTop() + (row - m_topRow) * m_rowHeight;
    return Rectangle(left, top, left + m_columns[pos].width - 1, top + m_rowHeight - 1);
}

int32_t FwBrowseBox::GetRowAtYPixel(int32_t y) const
{
    if (y < ImplDataTop() || y >= ImplDataBottom())
        return -1;
    // With top row 4 and a height of 20, a point 45 pixels below the data top is in row 6. The
    // free area below the last row gives -1.
    const int32_t row = m_topRow + (y - ImplDataTop()) / m_rowHeight;
    return row < m_rowCount ? row : -1;
}

uint16_t FwBrowseBox::GetColumnAtXPixel(int32_t x) const
{
    if (x < 0 || x >= ImplDataRight())
        return COLUMN_NOTFOUND;
    for (size_t pos = 0; pos < m_columns.size(); ++pos)
    {
        const int32_t left = ImplColumnLeft(pos);
        if (left >= 0 && x >= left && x < left + m_columns[pos].width)
            return m_columns[pos].id;
    }
    return COLUMN_NOTFOUND;
}

Rectangle FwBrowseBox::GetBarRect() const
{
    const Size out = GetOutputSizePixel();
    // Covers the bottom strip up to the vertical bar, including the part where the horizontal bar
    // lies.
    return Rectangle(0, ImplDataBottom(), std::max<int32_t>(0, out.Width() - m_scrollSize) - 1,
                     out.Height() - 1);
}

void FwBrowseBox::SetBarWidth(int32_t width)
{
    // This many pixels at the left of the bottom strip stay free of the horizontal bar, which
    // ImplArrange starts after them.
    m_barWidth = std::max<int32_t>(0, width);
    ImplArrange();
}

void FwBrowseBox::ImplArrange()
{
    const Size out = GetOutputSizePixel();
    const int32_t right = ImplDataRight();
    const int32_t bottom = ImplDataBottom();
    m_vScroll->SetPosSizePixel(Point(right, 0), Size(m_scrollSize, bottom));
    const int32_t hWidth = right - m_barWidth;
    // When the reserved width leaves no room, the bar is hidden, since it could only get an empty
    // or negative size.
    if (hWidth > 0)
    {
        m_hScroll->SetPosSizePixel(Point(m_barWidth, bottom), Size(hWidth, out.Height() - bottom));
        m_hScroll->Show();
    }
    else
        m_hScroll->Hide();
    ImplUpdateScroll();
}

void FwBrowseBox::ImplUpdateScroll()
{
    const int32_t visible = GetVisibleRows();
    // The vertical bar works in rows and its page is the number of whole rows shown, so this has
    // to run again whenever height, row count or top row changes.
    m_vScroll->SetRange(Range(0, std::max(m_rowCount, 0)));
    m_vScroll->SetVisibleSize(static_cast<ULONG>(visible));
    m_vScroll->SetPageSize(visible);
    m_vScroll->SetLineSize(1);
    m_vScroll->SetThumbPos(m_topRow);
    const size_t data = m_columns.size() - ImplFirstScrollable();
    m_hScroll->SetRange(Range(0, static_cast<LONG>(data)));
    // One column counts as visible whatever the widths, so the bar can scroll until the last
    // column is the first one shown.
    m_hScroll->SetVisibleSize(1);
    m_hScroll->SetPageSize(1);
    m_hScroll->SetThumbPos(m_firstColumn);
}

void FwBrowseBox::ImplInvalidateRow(int32_t row)
{
    // Rows out of view are ignored, and so is -1, which lets callers pass m_curRow unchecked.
    if (row < m_topRow || row > m_topRow + GetVisibleRows())
        return;
    const int32_t top = ImplDataTop() + (row - m_topRow) * m_rowHeight;
    Invalidate(Rectangle(0, top, ImplDataRight() - 1, top + m_rowHeight - 1));
}

LONG FwBrowseBox::VScrollHdl(ScrollBar* bar)
{
    SetTopRow(bar->GetThumbPos());
    return 0;
}

LONG FwBrowseBox::HScrollHdl(ScrollBar* bar)
{
    const LONG pos = bar->GetThumbPos();
    if (pos >= 0 && pos != m_firstColumn)
    {
        m_firstColumn = static_cast<uint16_t>(pos);
        Invalidate();
    }
    return 0;
}

// Painting.

void FwBrowseBox::ImplDrawTitles()
{
    const int32_t right = ImplDataRight();
    SetPen(Pen(PEN_NULL));
    SetFillInBrush(Brush(Color(COL_SYS_BUTTONFACE), BRUSH_SOLID));
    // Fills the full width first, so the part right of the last column looks like a title as well.
    DrawRect(Rectangle(0, 0, right - 1, m_titleHeight - 1));
    for (size_t pos = 0; pos < m_columns.size(); ++pos)
    {
        const int32_t left = ImplColumnLeft(pos);
        if (left < 0 || left >= right)
            continue;
        const Column& c = m_columns[pos];
        const Rectangle cell(left, 0, left + c.width - 1, m_titleHeight - 1);
        if (c.selected)
        {
            SetFillInBrush(Brush(kHighlight, BRUSH_SOLID));
            DrawRect(cell);
        }
        // Light lines at the top and left, dark ones at the bottom and right make the cell look
        // raised.
        SetPen(Pen(Color(COL_SYS_BUTTONLIGHT)));
        DrawLine(cell.TopLeft(), Point(cell.Right(), cell.Top()));
        DrawLine(cell.TopLeft(), Point(cell.Left(), cell.Bottom()));
        SetPen(Pen(Color(COL_SYS_BUTTONDARK)));
        DrawLine(Point(cell.Left(), cell.Bottom()), cell.BottomRight());
        DrawLine(Point(cell.Right(), cell.Top()), cell.BottomRight());
        SetPen(Pen(PEN_NULL));
        if (c.title.Len())
        {
            // IntersectClipRegion only narrows the region, so without Push and Pop the next title
            // would be clipped to this cell and vanish.
            Push();
            IntersectClipRegion(
                Rectangle(cell.Left() + 1, cell.Top(), std::min(cell.Right(), right - 1) - 1, cell.Bottom()));
            DrawText(Point(cell.Left() + 3, (m_titleHeight - GetTextSize(c.title).Height()) / 2), c.title);
            Pop();
        }
    }
}

void FwBrowseBox::Paint(const Rectangle&)
{
    // Pen and fill are changed throughout and put back at the end. The rectangle passed in is
    // ignored; the whole control is drawn.
    const Pen oldPen = GetPen();
    const Brush oldFill = GetFillInBrush();
    const int32_t right = ImplDataRight();
    const int32_t bottom = ImplDataBottom();
    SetPen(Pen(PEN_NULL));
    SetFillInBrush(Brush(Color(COL_WHITE), BRUSH_SOLID));
    DrawRect(Rectangle(0, m_titleHeight, right - 1, bottom - 1));
    ImplDrawTitles();

    const int32_t shown = GetVisibleRows() + 1; // the last one may show in part
    if (m_topRow < m_rowCount)
        FetchRows(m_topRow, shown);
    // Fetching may have found the end and changed the count.
    const int32_t end = std::min<int64_t>(m_rowCount, static_cast<int64_t>(m_topRow) + shown);
    // Column backgrounds and vertical lines stop below the last row: three rows of 20 end 60
    // pixels under the data top, or at the area's border if that comes first.
    const int32_t rowsBottom = std::min<int32_t>(bottom, ImplDataTop() + (end - m_topRow) * m_rowHeight);
    // Backgrounds a column or a row at a time, the grid in one line per row and column: the
    // fields themselves then cost only their text.
    Push();
    IntersectClipRegion(Rectangle(0, m_titleHeight, right - 1, bottom - 1));
    for (size_t pos = 0; pos < m_columns.size(); ++pos)
    {
        const int32_t left = ImplColumnLeft(pos);
        const Column& c = m_columns[pos];
        // The area is already white, so only the handle column and selected columns need a fill.
        if (left < 0 || left >= right || (c.id != HANDLE_COLUMN && !c.selected) || end <= m_topRow)
            continue;
        SetFillInBrush(Brush(c.id == HANDLE_COLUMN ? Color(COL_SYS_BUTTONFACE) : kHighlight, BRUSH_SOLID));
        DrawRect(Rectangle(left, m_titleHeight, left + c.width - 1, rowsBottom - 1));
    }
    // Row highlights start right of the handle column, which keeps its button colour in selected
    // rows too.
    const int32_t dataLeft = HasHandle() ? m_columns.front().width : 0;
    for (int32_t row = m_topRow; row < end; ++row)
    {
        if (!m_rowSelection.IsSelected(row))
            continue;
        const int32_t top = ImplDataTop() + (row - m_topRow) * m_rowHeight;
        SetFillInBrush(Brush(kHighlight, BRUSH_SOLID));
        DrawRect(Rectangle(dataLeft, top, right - 1, top + m_rowHeight - 1));
    }
    SetPen(Pen(kGridLine));
    int32_t lastRight = 0;
    for (size_t pos = 0; pos < m_columns.size(); ++pos)
    {
        const int32_t left = ImplColumnLeft(pos);
        if (left < 0 || left >= right)
            continue;
        // The line runs along the last pixel inside the column, so it adds nothing to the width;
        // after the loop lastRight also limits the horizontal lines.
        lastRight = left + m_columns[pos].width - 1;
        DrawLine(Point(lastRight, m_titleHeight), Point(lastRight, rowsBottom - 1));
    }
    for (int32_t row = m_topRow; row < end; ++row)
    {
        const int32_t y = ImplDataTop() + (row - m_topRow + 1) * m_rowHeight - 1;
        DrawLine(Point(0, y), Point(std::min(lastRight, right - 1), y));
    }
    SetPen(Pen(PEN_NULL));
    for (int32_t row = m_topRow; row < end; ++row)
    {
        // PaintField receives no row number, so SeekRow has to set the data side to the row first.
        // If it fails, the row keeps its background and grid but no fields.
        if (!SeekRow(row))
            continue;
        const int32_t top = ImplDataTop() + (row - m_topRow) * m_rowHeight;
        for (size_t pos = 0; pos < m_columns.size(); ++pos)
        {
            const int32_t left = ImplColumnLeft(pos);
            if (left < 0 || left >= right)
                continue;
            const Column& c = m_columns[pos];
            const Rectangle cell(left, top, left + c.width - 1, top + m_rowHeight - 1);
            PaintField(cell, c.id);
            // Drawn after the field and without a fill, so the text stays visible; one pixel less
            // at the right and bottom spares the grid lines.
            if (row == m_curRow && c.id == m_curColumn && HasFocus())
            {
                SetPen(Pen(Color(COL_BLACK)));
                SetFillInBrush(Brush(BRUSH_NULL));
                DrawRect(Rectangle(cell.Left(), cell.Top(), cell.Right() - 1, cell.Bottom() - 1));
                SetPen(Pen(PEN_NULL));
            }
        }
    }
    Pop();
    SetPen(oldPen);
    SetFillInBrush(oldFill);
}

void FwBrowseBox::Resize()
{
    ImplArrange();
    // A taller window shows more rows: with 100 rows, growing from 10 visible to 20 lowers the
    // highest top row from 90 to 80.
    m_topRow = std::clamp(m_topRow, 0, std::max(0, m_rowCount - GetVisibleRows()));
    Invalidate();
}

// Input.

void FwBrowseBox::ImplSelectTo(int32_t row)
{
    // The anchor is the fixed end of the range. Clearing first lets the range shrink again:
    // anchored at 5, going to 8 and back to 7 leaves 5 to 7.
    if (m_anchorRow < 0)
        m_anchorRow = m_curRow;
    m_rowSelection.Clear();
    m_rowSelection.SelectRange(m_anchorRow, row);
    Invalidate();
    SelectionChanged();
}

void FwBrowseBox::ImplMove(int32_t row, uint16_t id, const KeyCode* key)
{
    const bool extend = key && key->IsShift() && (m_mode & FWBROWSE_MULTISELECTION);
    // Kept before GoToRow changes m_curRow, because a range extended with Shift starts where the
    // cursor was.
    const int32_t from = m_curRow;
    if (id != COLUMN_NOTFOUND && id != HANDLE_COLUMN)
        GoToColumnId(id);
    if (m_rowCount == 0)
        return;
    // Callers may pass rows outside the table, so Page Up near the top lands on row 0 and Down on
    // the last row stays there.
    row = std::clamp(row, 0, m_rowCount - 1);
    if (!GoToRow(row))
        return;
    if (extend)
    {
        if (m_anchorRow < 0)
            m_anchorRow = from;
        ImplSelectTo(row);
        return;
    }
    // A move without extending ends the range and drops row and column selections;
    // SelectionChanged is called only if there was something to drop.
    m_anchorRow = -1;
    if (m_rowSelection.Count() || GetSelectColumnCount())
    {
        SetNoSelection();
        SelectionChanged();
    }
}

void FwBrowseBox::KeyInput(const KeyEvent& event)
{
    const KeyCode& key = event.GetKeyCode();
    const int32_t page = GetVisibleRows();
    switch (key.GetCode())
    {
    case KEY_DOWN:
        ImplMove(m_curRow + 1, COLUMN_NOTFOUND, &key);
        return;
    case KEY_UP:
        ImplMove(m_curRow - 1, COLUMN_NOTFOUND, &key);
        return;
    case KEY_PAGEDOWN:
        // Added in 64 bits, as a cursor close to INT32_MAX would overflow; ImplMove then cuts the
        // result to the last row.
        ImplMove(static_cast<int32_t>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(m_curRow) + page)),
                 COLUMN_NOTFOUND, &key);
        return;
    case KEY_PAGEUP:
        ImplMove(m_curRow - page, COLUMN_NOTFOUND, &key);
        return;
    case KEY_HOME:
        ImplMove(0, COLUMN_NOTFOUND, &key);
        return;
    case KEY_END:
        ImplMove(m_rowCount - 1, COLUMN_NOTFOUND, &key);
        return;
    case KEY_LEFT:
    case KEY_RIGHT:
    {
        const uint16_t pos = GetColumnPos(m_curColumn);
        if (pos == COLUMN_NOTFOUND)
            return;
        // Steps through the columns in display order and stops at both ends, so the cursor does
        // not enter the handle column.
        const int step = key.GetCode() == KEY_LEFT ? -1 : 1;
        const int next = static_cast<int>(pos) + step;
        if (next >= static_cast<int>(ImplFirstScrollable()) && next < static_cast<int>(m_columns.size()))
            GoToColumnId(m_columns[static_cast<size_t>(next)].id);
        return;
    }
    case KEY_SPACE:
        // Toggles the cursor row and keeps the other selected rows; without Mod1, multiple
        // selection or a cursor row the key goes on to Control.
        if (key.IsMod1() && (m_mode & FWBROWSE_MULTISELECTION) && m_curRow >= 0)
        {
            m_rowSelection.Select(m_curRow, !m_rowSelection.IsSelected(m_curRow));
            ImplInvalidateRow(m_curRow);
            SelectionChanged();
            return;
        }
        break;
    case KEY_RETURN:
        if (m_curRow >= 0)
        {
            DoubleClick();
            return;
        }
        break;
    default:
        break;
    }
    Control::KeyInput(event);
}

void FwBrowseBox::MouseButtonDown(const MouseEvent& event)
{
    if (!HasFocus())
        GrabFocus();
    const Point pos = event.GetPosPixel();
    if (pos.Y() < m_titleHeight)
    {
        for (size_t i = 0; i < m_columns.size(); ++i)
        {
            const int32_t left = ImplColumnLeft(i);
            const int32_t edge = left + m_columns[i].width - 1;
            // A column from 0 with width 100 has its edge at 99, so 97 to 101 grabs it. This is
            // tested before the title click, so a resize neither moves the cursor nor selects.
            if (left >= 0 && m_columns[i].id != HANDLE_COLUMN && std::abs(pos.X() - edge) <= kResizeGrip)
            {
                m_resizeId = m_columns[i].id;
                m_resizeLeft = left;
                // With the mouse captured, the drag goes on when the pointer leaves the control;
                // MouseButtonUp releases it.
                CaptureMouse();
                return;
            }
        }
        const uint16_t id = GetColumnAtXPixel(pos.X());
        if (id == COLUMN_NOTFOUND || id == HANDLE_COLUMN)
            return;
        GoToColumnId(id);
        if (m_mode & FWBROWSE_COLUMNSELECTION)
        {
            // With Mod1 the column is toggled and the rest stays selected; a plain click selects
            // this column alone and clears selected rows too.
            const bool was = IsColumnSelected(id);
            if (!event.IsMod1())
                SetNoSelection();
            SelectColumnId(id, event.IsMod1() ? !was : TRUE);
            SelectionChanged();
        }
        return;
    }
    const int32_t row = GetRowAtYPixel(pos.Y());
    const uint16_t id = GetColumnAtXPixel(pos.X());
    if (row < 0 || id == COLUMN_NOTFOUND)
        return;
    if (event.IsMod1() && (m_mode & FWBROWSE_MULTISELECTION))
    {
        if (id != HANDLE_COLUMN)
            GoToColumnId(id);
        if (GoToRow(row))
        {
            m_rowSelection.Select(row, !m_rowSelection.IsSelected(row));
            // The toggled row becomes the anchor, so a following Shift click extends from here.
            m_anchorRow = row;
            Invalidate();
            SelectionChanged();
        }
        return;
    }
    // Packs the mouse's Shift state into a key code, so that ImplMove extends the selection on a
    // Shift click as it does for a Shift key.
    const KeyCode shift(static_cast<USHORT>(event.IsShift() ? KEY_SHIFT : 0));
    ImplMove(row, id, &shift);
    // ImplMove has just cleared the selection, so a click on the handle leaves this row selected
    // alone. The check on m_curRow leaves out a move that GoToRow refused.
    if (id == HANDLE_COLUMN && !event.IsShift() && m_curRow == row)
    {
        m_rowSelection.Select(row);
        m_anchorRow = row;
        Invalidate();
        SelectionChanged();
    }
    if (event.GetClicks() == 2 && id != HANDLE_COLUMN)
        DoubleClick();
}

void FwBrowseBox::MouseMove(const MouseEvent& event)
{
    if (m_resizeId == COLUMN_NOTFOUND)
        return;
    // The pointer marks the column's last pixel: at x 149 with the left edge at 50 the width is
    // 100.
    SetColumnWidth(m_resizeId, event.GetPosPixel().X() - m_resizeLeft + 1);
}

void FwBrowseBox::MouseButtonUp(const MouseEvent& event)
{
    if (m_resizeId == COLUMN_NOTFOUND)
        return;
    // m_resizeId also tells that a drag is under way, so it is copied and reset before
    // ColumnResized, which is called once per drag and not for each movement.
    const uint16_t id = m_resizeId;
    SetColumnWidth(id, event.GetPosPixel().X() - m_resizeLeft + 1);
    m_resizeId = COLUMN_NOTFOUND;
    ReleaseMouse();
    ColumnResized(id);
}

void FwBrowseBox::GetFocus()
{
    Control::GetFocus();
    // The frame around the current field is drawn only with the focus, so its row has to be
    // repainted here and in LoseFocus.
    ImplInvalidateRow(m_curRow);
}

void FwBrowseBox::LoseFocus()
{
    Control::LoseFocus();
    ImplInvalidateRow(m_curRow);
}

// The data side's defaults: no data, nothing to paint.

void FwBrowseBox::FetchRows(int32_t, int32_t) {}

// TRUE by default, so a class that overrides only PaintField still gets its fields painted.
BOOL FwBrowseBox::SeekRow(int32_t)
{
    return TRUE;
}

void FwBrowseBox::PaintField(const Rectangle&, uint16_t) {}

void FwBrowseBox::CursorMoved() {}

void FwBrowseBox::SelectionChanged() {}

void FwBrowseBox::ColumnResized(uint16_t) {}

void FwBrowseBox::DoubleClick() {}
