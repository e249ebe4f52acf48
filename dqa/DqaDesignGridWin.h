// The window of the design's field grid on the framework's browse box: the row titles in the
// handle column, one data column per column of the design with its header as title, seven rows.
// It paints the cells, hands presses, editor keys and drops to the grid and lays an entry field
// over the criteria cell being edited; fields come dropped from its own join view's tables.
#pragma once

#include "dqa/DqaDesignGrid.h"
#include "dqa/host/fw/FwBrowseBox.h"
#include "gui/controls/Edit.h"

class DqaJoinView;

class DqaDesignGridWin : public FwBrowseBox, public DqaDesignGridHost
{
public:
    DqaDesignGridWin(Window* parent, DqaDesignModel& model, DqaJoinView& view);
    ~DqaDesignGridWin() override;

    DqaDesignGrid& GetGrid() { return m_grid; }
    Edit& GetEditor() { return m_edit; }
    // The cell's rectangle; row -1 the header, column 0 the row titles.
    Rectangle GetCellRect(LONG row, USHORT column) const;
    // The cell at an output point: false outside the cells.
    bool CellAt(const Point& pos, LONG& row, USHORT& column) const;
    LONG GetRowHeight() const;
    LONG GetColumnWidth() const;
    USHORT GetLastPageCommand() const { return m_lastPageCommand; }

    void RepaintCell(LONG row, USHORT column) override;
    void RepaintAll() override;
    void ShowEditor(LONG row, USHORT column, const String& text) override;
    String HideEditor() override;
    bool ConfirmClearColumn() override;
    void PageCommand(USHORT command) override { m_lastPageCommand = command; }

    void Paint(const Rectangle& rect) override;
    void MouseButtonDown(const MouseEvent& event) override;
    // The grid keeps no cursor of the box: keys go to the window as such.
    void KeyInput(const KeyEvent& event) override;
    long PreParentNotify(const NotifyEvent& event) override;
    BOOL QueryDrop(DropEvent& event) override;
    BOOL Drop(const DropEvent& event) override;

protected:
    BOOL SeekRow(int32_t row) override;
    void PaintField(const Rectangle& rect, uint16_t id) override;

private:
    // The box's data columns and titles as the grid's columns are now.
    void SyncColumns();
    bool DraggedField(const Point& pos, DqaTabDragInfo& info, USHORT& column) const;

    DqaDesignGrid m_grid;
    DqaJoinView& m_view;
    Edit m_edit;
    USHORT m_lastPageCommand = 0;
    int32_t m_paintRow = 0;
};
