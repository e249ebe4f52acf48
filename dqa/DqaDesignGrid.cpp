/*
 * Turns presses, keys and drops on the field grid into changes of the design model and asks the
 * host to repaint what changed. Grid columns count from 1 because column 0 holds the row titles,
 * so each access to the model's fields subtracts one. The open editor is described by
 * m_editColumn, where 0 means none, and m_editRow. Typed text reaches the model only through
 * EndEdit, which BeginEdit runs before it opens the next cell.
 */
#include "dqa/DqaDesignGrid.h"

#include "dqa/DqaResMgr.h"
#include "gui/app/KeyEvent.h"

namespace
{
String Entry(USHORT resId, LONG entry)
{
    USHORT index = 0;
    return DqaResString(resId).GetToken(static_cast<USHORT>(entry), ';', index);
}
} // namespace

DqaDesignGrid::DqaDesignGrid(DqaDesignModel& model, DqaDesignGridHost& host) : m_model(model), m_host(host) {}

String DqaDesignGrid::GetCellText(LONG row, USHORT column) const
{
    if (column == 0)
        return row < 0 ? String() : Entry(15543, row);
    if (row < 0)
        return String("-");
    if (column > GetColumnCount())
        return String();
    const DqaDesignField& field = m_model.GetFields()[column - 1U];
    switch (row)
    {
    case 0:
        return field.qualifier.Len() ? field.qualifier + String(".") + field.alias : field.alias;
    case 1:
        return field.field;
    case DQA_GRID_ROW_SORT:
        // The sort value picks the entry: 1 is composed as ASC, 2 as DESC, anything else adds no
        // sort key.
        return field.field.Len() ? Entry(15544, field.sort) : String();
    case DQA_GRID_ROW_VISIBLE:
        return String();
    default:
        // Rows 4 to 6 map to criteria[0] to criteria[2].
        return row < DQA_GRID_ROWS ? field.criteria[row - DQA_GRID_ROW_CRITERIA] : String();
    }
}

BOOL DqaDesignGrid::IsVisible(USHORT column) const
{
    return column >= 1 && column <= GetColumnCount() && m_model.GetFields()[column - 1U].visible;
}

void DqaDesignGrid::RepaintColumn(USHORT column)
{
    for (LONG row = 0; row < DQA_GRID_ROWS; ++row)
        m_host.RepaintCell(row, column);
}

std::size_t DqaDesignGrid::AppendColumns(std::size_t count)
{
    const std::size_t first = m_model.AppendColumns(count);
    m_host.RepaintAll();
    return first;
}

// A drop that uses up the last free column makes the model append more, so a changed count needs a
// full repaint. Otherwise the one column is enough; the model's index is 0-based, hence the + 1.
std::size_t DqaDesignGrid::PlaceField(const DqaTabDragInfo& info, LONG column, bool visible)
{
    const USHORT before = GetColumnCount();
    const std::size_t placed = m_model.PlaceField(info, column, visible);
    if (GetColumnCount() != before)
        m_host.RepaintAll();
    else
        RepaintColumn(static_cast<USHORT>(placed + 1));
    return placed;
}

void DqaDesignGrid::ReplaceColumnsOfAlias(const String& alias)
{
    m_model.ReplaceColumnsOfAlias(alias);
    m_host.RepaintAll();
}

void DqaDesignGrid::Press(LONG row, USHORT column, bool left, bool right, bool insideEditor)
{
    const bool data = column >= 1 && column <= GetColumnCount();
    DqaDesignField* field = data ? &m_model.GetFields()[column - 1U] : nullptr;
    // Tested before the buttons, so a right press cycles the sort too: 0, 1, 2 and back to 0. A
    // column without a field falls through.
    if (row == DQA_GRID_ROW_SORT && field && field->field.Len())
    {
        // The editor stays open: the sort row is no criterion.
        field->sort = (field->sort + 1) % 3;
        m_host.RepaintCell(row, column);
        return;
    }
    if (right && data)
    {
        if (row < 0 && m_host.ConfirmClearColumn())
        {
            m_model.ReplaceColumn(column - 1U);
            RepaintColumn(column);
        }
        return;
    }
    if (row == DQA_GRID_ROW_VISIBLE)
    {
        if (field && field->field.Len())
        {
            field->visible = field->visible ? 0 : 1;
            m_host.RepaintCell(row, column);
        }
        EndEdit();
        return;
    }
    // The header, the table and field rows, and the sort row of an empty column only close an open
    // editor.
    if (row < DQA_GRID_ROW_CRITERIA || row >= DQA_GRID_ROWS)
    {
        EndEdit();
        return;
    }
    if (left && !(m_editColumn && insideEditor))
        BeginEdit(row, column);
}

void DqaDesignGrid::BeginEdit(LONG row, USHORT column)
{
    // Stores the previous cell first, even if the new position is then refused.
    EndEdit();
    if (column < 1 || column > GetColumnCount() || row < DQA_GRID_ROW_CRITERIA || row >= DQA_GRID_ROWS)
        return;
    m_editColumn = column;
    m_editRow = row;
    m_host.ShowEditor(row, column, m_model.GetFields()[column - 1U].criteria[row - DQA_GRID_ROW_CRITERIA]);
}

void DqaDesignGrid::EndEdit()
{
    if (!m_editColumn)
        return;
    const USHORT column = m_editColumn;
    const LONG row = m_editRow;
    // Cleared before the host is called, so a nested EndEdit returns at once.
    m_editColumn = 0;
    const String text = m_host.HideEditor();
    // The column may have gone while the editor was open; its text is then dropped.
    if (column <= GetColumnCount())
        m_model.GetFields()[column - 1U].criteria[row - DQA_GRID_ROW_CRITERIA] = text;
    m_host.RepaintCell(row, column);
}

// Down and Up wrap within the criteria rows, so Down in row 6 goes to row 4. Tab and Shift+Tab
// wrap between the last column and column 1.
bool DqaDesignGrid::EditKey(USHORT code, bool shift)
{
    if (!m_editColumn)
        return false;
    const USHORT column = m_editColumn;
    const LONG row = m_editRow;
    const USHORT count = GetColumnCount();
    switch (code)
    {
    case KEY_DOWN:
        BeginEdit(row == DQA_GRID_ROWS - 1 ? DQA_GRID_ROW_CRITERIA : row + 1, column);
        return true;
    case KEY_UP:
        BeginEdit(row == DQA_GRID_ROW_CRITERIA ? DQA_GRID_ROWS - 1 : row - 1, column);
        return true;
    case KEY_PAGEUP:
    case KEY_PAGEDOWN:
        EndEdit();
        m_host.PageCommand(code == KEY_PAGEUP ? DQA_GRID_PAGE_UP : DQA_GRID_PAGE_DOWN);
        return true;
    case KEY_RETURN:
        EndEdit();
        return true;
    case KEY_TAB:
        if (shift)
            BeginEdit(row, column == 1 ? count : static_cast<USHORT>(column - 1));
        else
            BeginEdit(row, column == count ? 1 : static_cast<USHORT>(column + 1));
        return true;
    default:
        return false;
    }
}
