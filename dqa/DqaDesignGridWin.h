// The window of the design's field grid on the GUI library's controls: it draws the cells, maps
// presses to them, lays an entry field over the criteria cell being edited and takes fields
// dropped from the table windows of its own join view.
#pragma once

#include "dqa/DqaDesignGrid.h"
#include "gui/app/Window.h"
#include "gui/controls/Edit.h"

class DqaJoinView;

class DqaDesignGridWin : public Window, public DqaDesignGridHost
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
    void RepaintAll() override { Invalidate(); }
    void ShowEditor(LONG row, USHORT column, const String& text) override;
    String HideEditor() override;
    bool ConfirmClearColumn() override;
    void PageCommand(USHORT command) override { m_lastPageCommand = command; }

    void Paint(const Rectangle& rect) override;
    void MouseButtonDown(const MouseEvent& event) override;
    long PreParentNotify(const NotifyEvent& event) override;
    BOOL QueryDrop(DropEvent& event) override;
    BOOL Drop(const DropEvent& event) override;

private:
    bool DraggedField(const Point& pos, DqaTabDragInfo& info, USHORT& column) const;

    DqaDesignGrid m_grid;
    DqaJoinView& m_view;
    Edit m_edit;
    USHORT m_lastPageCommand = 0;
};
