// The framework's browse box: a grid of titled columns over rows that live with the caller. The
// box keeps only the row count, the cursor, the scroll position and the selection; before it
// paints it asks for the rows it shows (FetchRows once for the visible range, then SeekRow and
// PaintField per row and cell), so a result of any length pages at the cost of one screen.
// Column 0 is the handle column when there is one; data columns carry ids of 1 and above. A bar
// rectangle left of the horizontal scroll bar is free for the caller's own controls. The box's
// font is transparent; a font set for a field should be too, or it paints over the selection.
#pragma once

#include "dqa/host/fw/FwRowSelection.h"
#include "gui/controls/Control.h"
#include "tools/text/String.h"

#include <cstdint>
#include <memory>
#include <vector>

class ScrollBar;

// Mode bits.
inline constexpr uint32_t FWBROWSE_MULTISELECTION = 0x0001;  // rows by Shift and Ctrl
inline constexpr uint32_t FWBROWSE_COLUMNSELECTION = 0x0002; // a click on a title selects its column
inline constexpr uint32_t FWBROWSE_FORWARDONLY = 0x0800;     // the cursor never goes back

class FwBrowseBox : public Control
{
public:
    static constexpr uint16_t HANDLE_COLUMN = 0;
    static constexpr uint16_t COLUMN_NOTFOUND = 0xFFFF;
    static constexpr uint16_t APPEND = 0xFFFF;

    FwBrowseBox(Window* parent, WinBits winBits = WB_BORDER | WB_TABSTOP);
    ~FwBrowseBox() override;

    void SetMode(uint32_t mode) { m_mode = mode; }
    uint32_t GetMode() const { return m_mode; }

    // Columns. Positions count the handle column; ids are the caller's (1 and above).
    void InsertHandleColumn(int32_t width);
    void InsertDataColumn(uint16_t id, const String& title, int32_t width, uint16_t pos = APPEND);
    void RemoveColumn(uint16_t id);
    void RemoveColumns();
    uint16_t GetColumnCount() const { return static_cast<uint16_t>(m_columns.size()); }
    uint16_t GetColumnId(uint16_t pos) const;
    uint16_t GetColumnPos(uint16_t id) const;
    String GetColumnTitle(uint16_t id) const;
    void SetColumnTitle(uint16_t id, const String& title);
    int32_t GetColumnWidth(uint16_t id) const;
    void SetColumnWidth(uint16_t id, int32_t width);

    // Rows: the caller says how many there are and where they came or went.
    void RowInserted(int32_t row, int32_t count = 1);
    void RowRemoved(int32_t row, int32_t count = 1);
    void RowModified(int32_t row);
    void SetRowCount(int32_t count);
    int32_t GetRowCount() const { return m_rowCount; }
    void SetDataRowHeight(int32_t height);
    int32_t GetDataRowHeight() const { return m_rowHeight; }
    int32_t GetTitleHeight() const { return m_titleHeight; }

    // The cursor: a row (-1 without rows) and a column id (0 without data columns).
    int32_t GetCurRow() const { return m_curRow; }
    uint16_t GetCurColumnId() const { return m_curColumn; }
    // FALSE when the row is out of range or the mode refuses it; the row is scrolled into view.
    BOOL GoToRow(int32_t row);
    BOOL GoToColumnId(uint16_t id);
    int32_t GetTopRow() const { return m_topRow; }
    void SetTopRow(int32_t row);
    // Rows that fit wholly in the data area (at least 1).
    int32_t GetVisibleRows() const;

    // Selection.
    void SelectRow(int32_t row, BOOL select = TRUE);
    void SelectColumnId(uint16_t id, BOOL select = TRUE);
    void SelectAll();
    void SetNoSelection();
    const FwRowSelection& GetRowSelection() const { return m_rowSelection; }
    void SetRowSelection(const FwRowSelection& selection);
    BOOL IsRowSelected(int32_t row) const { return m_rowSelection.IsSelected(row); }
    int32_t GetSelectRowCount() const { return m_rowSelection.Count(); }
    uint16_t GetSelectColumnCount() const;
    BOOL IsColumnSelected(uint16_t id) const;

    // Geometry (pixels of the box's output area). A field not shown gives an empty rectangle.
    Rectangle GetFieldRectPixel(int32_t row, uint16_t id) const;
    // The row under y (-1 in the titles or below the rows), the column id under x.
    int32_t GetRowAtYPixel(int32_t y) const;
    uint16_t GetColumnAtXPixel(int32_t x) const;
    // The free rectangle along the bottom left; the horizontal scroll bar starts after `width`.
    Rectangle GetBarRect() const;
    void SetBarWidth(int32_t width);

    void Paint(const Rectangle& rect) override;
    void Resize() override;
    void KeyInput(const KeyEvent& event) override;
    void MouseButtonDown(const MouseEvent& event) override;
    void MouseMove(const MouseEvent& event) override;
    void MouseButtonUp(const MouseEvent& event) override;
    void GetFocus() override;
    void LoseFocus() override;

protected:
    // The data side. FetchRows: rows row .. row + count - 1 are about to be shown (count may
    // run past the known end). SeekRow: the row to paint next; FALSE skips it. PaintField paints
    // one field of that row inside rect (the handle column has id 0) over the background already
    // drawn; output is clipped to the data area only, so a field that may not fit clips itself.
    virtual void FetchRows(int32_t row, int32_t count);
    virtual BOOL SeekRow(int32_t row);
    virtual void PaintField(const Rectangle& rect, uint16_t id);
    virtual void CursorMoved();
    virtual void SelectionChanged();
    virtual void ColumnResized(uint16_t id);
    // Return or a double click on a field.
    virtual void DoubleClick();

private:
    struct Column
    {
        uint16_t id;
        String title;
        int32_t width;
        bool selected = false;
    };

    int32_t ImplDataTop() const { return m_titleHeight; }
    int32_t ImplDataBottom() const;           // first pixel below the data area
    int32_t ImplDataRight() const;            // first pixel right of the data area
    int32_t ImplColumnLeft(size_t pos) const; // -1 when scrolled away
    size_t ImplFirstScrollable() const { return HasHandle() ? 1 : 0; }
    bool HasHandle() const { return !m_columns.empty() && m_columns.front().id == HANDLE_COLUMN; }
    void ImplArrange();
    void ImplUpdateScroll();
    void ImplInvalidateRow(int32_t row);
    void ImplMove(int32_t row, uint16_t id, const KeyCode* key);
    void ImplSelectTo(int32_t row);
    void ImplDrawTitles();
    LONG VScrollHdl(ScrollBar* bar);
    LONG HScrollHdl(ScrollBar* bar);

    std::vector<Column> m_columns;
    std::unique_ptr<ScrollBar> m_vScroll;
    std::unique_ptr<ScrollBar> m_hScroll;
    FwRowSelection m_rowSelection;
    uint32_t m_mode = FWBROWSE_MULTISELECTION | FWBROWSE_COLUMNSELECTION;
    int32_t m_rowCount = 0;
    int32_t m_rowHeight = 16;
    int32_t m_titleHeight = 18;
    int32_t m_curRow = -1;
    int32_t m_anchorRow = -1;
    int32_t m_topRow = 0;
    uint16_t m_curColumn = 0;
    uint16_t m_firstColumn = 0; // the first data column shown after the handle column
    int32_t m_barWidth = 0;
    int32_t m_scrollSize = 16;
    // Resizing a column by its title's right edge.
    uint16_t m_resizeId = COLUMN_NOTFOUND;
    int32_t m_resizeLeft = 0;
};
