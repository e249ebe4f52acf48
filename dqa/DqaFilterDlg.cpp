/*
 * Lets the user edit up to three conditions of a statement and gives them back as WHERE text. The
 * constructor fills the lists and loads the statement's flattened conditions into the rows,
 * Cascade enables each later row from the one before it, and BuildWhere reads the controls back
 * into conditions. Loading and building mirror each other in operator codes, connectors and
 * wildcards, so a change to one side needs the same change on the other. The statement may be
 * null; it is not owned and must live as long as BuildWhere can be called.
 */
#include "dqa/DqaFilterDlg.h"

#include "dqa/DqaSqlStatement.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ListBox.h"

namespace
{
String Replaced(const String& text, char from, char to, char from2, char to2)
{
    String out = text;
    for (USHORT i = 0; i < out.Len(); ++i)
    {
        // The else keeps a character that was just replaced from being tested again in the same
        // pass. On loading, "a%_" becomes "a*?"; BuildWhere passes the pairs the other way round.
        if (out[i] == from)
            out[i] = to;
        else if (out[i] == from2)
            out[i] = to2;
    }
    return out;
}
} // namespace

DqaFilterDlg::DqaFilterDlg(Window* parent, DqaSqlStatement* statement)
    : ModalDialog(parent, WB_MOVEABLE | WB_CLOSEABLE), m_statement(statement)
{
    SetText(String("Filter"));
    SetPosSizePixel(Point(100, 100), Size(520, 200));
    const char* labels[] = {"Field name", "Condition", "Value", "Link"};
    for (int i = 0; i < 4; ++i)
    {
        m_texts[i] = std::make_unique<FixedText>(this);
        m_texts[i]->SetPosSizePixel(Point(i == 3 ? 10 : 70 + 150 * i, 165), Size(120, 20));
        m_texts[i]->SetText(String(labels[i]));
        m_texts[i]->Show();
    }
    for (USHORT row = 0; row < 3; ++row)
    {
        const LONG y = 130 - 35 * row;
        m_fields[row] = std::make_unique<ListBox>(this);
        m_fields[row]->SetPosSizePixel(Point(70, y), Size(140, 24));
        DqaFillFieldList(*m_fields[row], statement);
        m_fields[row]->SetSelectHdl(Link::Create<&DqaFilterDlg::FieldSelected>(this));
        m_operators[row] = std::make_unique<ListBox>(this);
        m_operators[row]->SetPosSizePixel(Point(220, y), Size(110, 24));
        // The entries go in by code, so the position is the code minus 'a': 'a' is 0 and 'j' is 9.
        // Loading and BuildWhere both count on this order.
        for (LONG code = 'a'; code <= 'j'; ++code)
            m_operators[row]->InsertEntry(DqaSqlStatement::GetOperatorText(code));
        m_operators[row]->SelectEntryPos(0);
        m_values[row] = std::make_unique<Edit>(this);
        m_values[row]->SetPosSizePixel(Point(340, y), Size(170, 24));
        if (row > 0)
        {
            m_connectors[row] = std::make_unique<ListBox>(this);
            m_connectors[row]->SetPosSizePixel(Point(10, y), Size(55, 24));
            m_connectors[row]->InsertEntry(String("AND"));
            m_connectors[row]->InsertEntry(String("OR"));
            m_connectors[row]->SelectEntryPos(0);
        }
    }
    m_buttons.Create(this, statement != nullptr);
    if (statement)
    {
        DqaSqlConditionList conditions;
        statement->FlattenConditions(conditions);
        // Rows beyond the last condition keep the state set above, with the first operator and an
        // empty value.
        for (USHORT row = 0; row < 3 && row < conditions.size(); ++row)
        {
            const DqaSqlCondition& condition = conditions[row];
            // Code 'c' selects position 2; a code outside 'a' to 'j' falls back to the first
            // operator.
            m_operators[row]->SelectEntryPos(
                static_cast<USHORT>(condition.op >= 'a' && condition.op <= 'j' ? condition.op - 'a' : 0));
            // The field that equals the column without regard to case, else the no-field entry.
            const String column = condition.GetColumnText();
            USHORT pos = 0;
            // The search starts at 1 because entry 0 is the no-field entry, which also remains the
            // result when nothing matches.
            for (USHORT i = 1; i < m_fields[row]->GetEntryCount(); ++i)
            {
                const String entry = m_fields[row]->GetEntry(i);
                if (entry.Len() == column.Len() && entry.ICompare(column) == 0)
                {
                    pos = i;
                    break;
                }
            }
            m_fields[row]->SelectEntryPos(pos);
            if (row > 0)
                m_connectors[row]->SelectEntryPos(condition.connector == 1 ? 1 : 0);
            m_values[row]->SetText(Replaced(condition.value, '%', '*', '_', '?'));
        }
    }
    for (USHORT row = 0; row < 3; ++row)
    {
        m_fields[row]->Show();
        m_operators[row]->Show();
        m_values[row]->Show();
        // The first row has no connector list, so its pointer is null.
        if (m_connectors[row])
            m_connectors[row]->Show();
    }
    m_buttons.Show();
    // This must come after the fields are selected, since the enabled state is derived from them.
    Cascade();
}

DqaFilterDlg::~DqaFilterDlg() = default;

void DqaFilterDlg::Cascade()
{
    // Row 2 follows row 1, row 3 follows row 2 (row 1 is not consulted for row 3).
    for (USHORT row = 1; row < 3; ++row)
    {
        // Only the selection of the row before counts, not whether that row is enabled. Disabling
        // a row does not clear it, so its entries are back when the row is enabled again.
        const BOOL on = HasField(static_cast<USHORT>(row - 1)) ? TRUE : FALSE;
        m_fields[row]->Enable(on);
        m_operators[row]->Enable(on);
        m_values[row]->Enable(on);
        m_connectors[row]->Enable(on);
    }
}

LONG DqaFilterDlg::FieldSelected(ListBox*)
{
    Cascade();
    return 0;
}

String DqaFilterDlg::BuildWhere() const
{
    // Without a field in the first row the result is empty, not a bare WHERE keyword.
    if (!m_statement || !HasField(0))
        return String();
    DqaSqlConditionList criteria;
    for (USHORT row = 0; row < 3; ++row)
    {
        if (!HasField(row))
        {
            if (row == 0)
                break;
            continue;
        }
        DqaSqlCondition condition;
        // The field entries are catalogue names: "T.a" with more than one table.
        const String field = m_fields[row]->GetSelectEntry();
        m_statement->SplitColumnName(field, condition.table, condition.column);
        // Reverses the step made on loading: position 2 becomes 'c' again.
        condition.op = static_cast<LONG>(m_operators[row]->GetSelectEntryPos()) + 'a';
        condition.value = Replaced(m_values[row]->GetText(), '*', '%', '?', '_');
        condition.type = m_statement->GetColumnType(field);
        // 255 marks the first condition, which has nothing before it to be linked to; after that 1
        // is OR and 0 is AND.
        condition.connector = row == 0 ? 255 : m_connectors[row]->GetSelectEntryPos() == 1 ? 1 : 0;
        criteria.push_back(condition);
    }
    String where(" WHERE ");
    where += m_statement->AppendConditions(criteria);
    return where;
}
