// The field grid of the graphic design without its window: one column per column of the
// design, seven rows (table, field, sort, visible, three criteria), the clicks that cycle the
// sort and toggle the visible mark, and the one-line editing of a criteria cell. The window that
// shows it (DqaDesignGridWin on the framework's browse box) is reached through the host.
#pragma once

#include "dqa/DqaDesignModel.h"

inline constexpr LONG DQA_GRID_ROWS = 7;
inline constexpr LONG DQA_GRID_ROW_SORT = 2;
inline constexpr LONG DQA_GRID_ROW_VISIBLE = 3;
inline constexpr LONG DQA_GRID_ROW_CRITERIA = 4;
// Commands the grid hands its window for the paging keys.
inline constexpr USHORT DQA_GRID_PAGE_DOWN = 735;
inline constexpr USHORT DQA_GRID_PAGE_UP = 736;

class DqaDesignGridHost
{
public:
    virtual ~DqaDesignGridHost() = default;
    // Row -1 is the header; column 0 the row titles, data columns from 1.
    virtual void RepaintCell(LONG row, USHORT column) = 0;
    virtual void RepaintAll() = 0;
    // The editor over the cell with the text; hiding it gives back what was typed.
    virtual void ShowEditor(LONG row, USHORT column, const String& text) = 0;
    virtual String HideEditor() = 0;
    // The question before a column is cleared by its header: true for yes.
    virtual bool ConfirmClearColumn() = 0;
    virtual void PageCommand(USHORT command) = 0;
};

class DqaDesignGrid
{
public:
    DqaDesignGrid(DqaDesignModel& model, DqaDesignGridHost& host);

    USHORT GetColumnCount() const { return static_cast<USHORT>(m_model.GetFields().size()); }
    String GetCellText(LONG row, USHORT column) const;
    BOOL IsVisible(USHORT column) const;

    std::size_t AppendColumns(std::size_t count);
    // Column -1: the first free one; else that data column (0-based), overwritten.
    std::size_t PlaceField(const DqaTabDragInfo& info, LONG column, bool visible);
    void ReplaceColumnsOfAlias(const String& alias);
    // A drop on the column (id) is taken: a data column.
    bool AcceptsDrop(USHORT column) const { return column >= 1 && column <= GetColumnCount(); }

    // A press on a cell; insideEditor when it lies in the open editor.
    void Press(LONG row, USHORT column, bool left, bool right, bool insideEditor);
    void BeginEdit(LONG row, USHORT column);
    void EndEdit();
    // A key while a cell is edited: true when the grid took it (else it goes to the editor).
    bool EditKey(USHORT code, bool shift);
    USHORT GetEditColumn() const { return m_editColumn; }
    LONG GetEditRow() const { return m_editRow; }

private:
    void RepaintColumn(USHORT column);

    DqaDesignModel& m_model;
    DqaDesignGridHost& m_host;
    USHORT m_editColumn = 0;
    LONG m_editRow = 0;
};
