/*
 * Edits up to three sort columns and turns them into the statement's ORDER BY text. The
 * constructor fills the lists and preselects them from the current sort order, Cascade enables a
 * row according to the one before it, and BuildOrderBy reads the rows back. The statement is
 * borrowed and may be null; the dialog then opens without a preselection and yields an empty
 * string.
 */
#include "dqa/DqaSortDlg.h"

#include "dqa/DqaSqlStatement.h"
#include "gui/controls/Button.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ListBox.h"

DqaSortDlg::DqaSortDlg(Window* parent, DqaSqlStatement* statement)
    : ModalDialog(parent, WB_MOVEABLE | WB_CLOSEABLE), m_statement(statement)
{
    SetText(String("Sort Order"));
    SetPosSizePixel(Point(100, 100), Size(380, 190));
    for (USHORT row = 0; row < 3; ++row)
    {
        // Rows lie 35 pixels apart, at 140, 105 and 70.
        const LONG y = 140 - 35 * row;
        m_texts[row] = std::make_unique<FixedText>(this);
        m_texts[row]->SetPosSizePixel(Point(10, y), Size(80, 20));
        m_texts[row]->SetText(String(row == 0 ? "Sort by" : "then by"));
        m_texts[row + 3] = std::make_unique<FixedText>(this);
        m_texts[row + 3]->SetPosSizePixel(Point(250, y + 24), Size(80, 10));
        m_fields[row] = std::make_unique<ListBox>(this);
        m_fields[row]->SetPosSizePixel(Point(90, y), Size(150, 24));
        DqaFillFieldList(*m_fields[row], statement);
        m_fields[row]->SetSelectHdl(Link::Create<&DqaSortDlg::FieldSelected>(this));
        m_orders[row] = std::make_unique<ListBox>(this);
        m_orders[row]->SetPosSizePixel(Point(250, y), Size(120, 24));
        m_orders[row]->InsertEntry(String("ascending"));
        m_orders[row]->InsertEntry(String("descending"));
        // Ascending is the default. The positions carry the meaning: 0 is ascending and
        // BuildOrderBy takes any other for descending, so the two entries must keep their order.
        m_orders[row]->SelectEntryPos(0);
    }
    m_buttons.Create(this, statement != nullptr);
    if (statement)
    {
        const DqaSqlOrderList& order = statement->GetSortOrder();
        // Bounded on both sides: of five sort columns the first three are shown, and with only one
        // the rows 1 and 2 get no preselection.
        for (USHORT row = 0; row < 3 && row < order.size(); ++row)
        {
            const USHORT pos = m_fields[row]->GetEntryPos(order[row].GetColumnText());
            // A column that the list does not contain falls back to the first entry.
            m_fields[row]->SelectEntryPos(pos == LISTBOX_ENTRY_NOTFOUND ? 0 : pos);
            m_orders[row]->SelectEntryPos(order[row].descending ? 1 : 0);
        }
    }
    for (USHORT row = 0; row < 3; ++row)
    {
        m_texts[row]->Show();
        m_fields[row]->Show();
        m_orders[row]->Show();
    }
    m_buttons.Show();
    // Reads the selections, so it has to follow the preselection above.
    Cascade();
}

DqaSortDlg::~DqaSortDlg() = default;

// Row 0 is not touched and stays enabled. Rows 1 and 2 depend only on the row directly before
// them, and disabling a row does not clear its selection.
void DqaSortDlg::Cascade()
{
    for (USHORT row = 1; row < 3; ++row)
    {
        const BOOL on = HasField(static_cast<USHORT>(row - 1)) ? TRUE : FALSE;
        m_fields[row]->Enable(on);
        m_orders[row]->Enable(on);
    }
}

// Shared by the three field lists; since Cascade goes through the rows anyway, it does not matter
// which list sent the event.
LONG DqaSortDlg::FieldSelected(ListBox*)
{
    Cascade();
    return 0;
}

String DqaSortDlg::BuildOrderBy() const
{
    if (!m_statement)
        return String();
    DqaSqlOrderList order;
    // Stops at the first row without a field: with a field in rows 0 and 2 but none in row 1, only
    // row 0 is used.
    for (USHORT row = 0; row < 3 && HasField(row); ++row)
    {
        DqaSqlOrder entry;
        const String field = m_fields[row]->GetSelectEntry();
        // Splits the text of the list entry into the table and column parts of the new sort entry.
        m_statement->SplitColumnName(field, entry.table, entry.column);
        entry.descending = m_orders[row]->GetSelectEntryPos() != 0 ? 1 : 0;
        order.push_back(entry);
    }
    return m_statement->AppendOrderBy(order);
}
