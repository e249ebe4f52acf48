/*
 * Pages through the address table with one prepared, sorted SELECT and changes it with separate
 * INSERT, UPDATE and DELETE statements that name a row by its rowid. SetFilter builds the count
 * and browse statements; the moves then work on a row number starting at 0, limited by the cached
 * row count. Two flags tie this together: a stale count is read again by GetRowCount, and a stale
 * position makes a move fetch its row even if the number is unchanged. ReadColumnNames has to
 * succeed before records are changed, as it sets the table editable. Engine failures are passed to
 * the module object.
 */
#include "dqa/DqaAddressTable.h"

#include "dqa/DqaObject.h"
#include "dqa/DqaSqlStatement.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDatabase.h"

namespace
{
// This order is the index order of DqaAddressRecord and of the browse SELECT, so column i is found
// at row[i + 1]. Moving an entry shifts the fields of every user of the record.
const char* const kColumns[DQA_ADDRESS_COLUMNS] = {
    "Company", "FirstName", "LastName", "Street",  "Country", "ZIP", "City",  "Title", "Position",
    "AdrForm", "Initials",  "Greeting", "TelHome", "TelWork", "FAX", "Email", "URL",   "Department"};

// The browse statement's last column, after the 18 of the record.
const USHORT kRowIdValue = DQA_ADDRESS_COLUMNS + 1;

// ReadRecord turns NULL back into empty text, so a record written this way compares equal when
// FindRecord reads it again.
String LiteralOrNull(const String& text)
{
    return text.Len() ? DqaSqlStatement::QuoteLiteral(text) : String("NULL");
}
} // namespace

DqaAddressTable::DqaAddressTable(DqdbDatabase* database, DqaObject* module)
    : m_database(database), m_module(module)
{
    if (!m_database)
        return;
    m_table = TableNameOf(*m_database);
    if (!m_table.Len())
        return;
    m_count.reset(m_database->CreateCursor());
    m_browse.reset(m_database->CreateCursor());
    m_insert.reset(m_database->CreateCursor());
    m_update.reset(m_database->CreateCursor());
    m_delete.reset(m_database->CreateCursor());
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
        m_columnNames.push_back(String(kColumns[i]));
    // Without a database, a table name or one of the cursors the object stays unusable, and the
    // other methods return early. The first filter is empty like m_filter itself, so it has to be
    // forced.
    m_usable = m_count && m_browse && m_insert && m_update && m_delete;
    if (m_usable)
        SetFilter(String(), true);
}

DqaAddressTable::~DqaAddressTable() = default;

String DqaAddressTable::TableNameOf(DqdbDatabase& database)
{
    String table = database.GetDefaultTable();
    if (!table.Len())
        database.GetNextName(true, DQDB_NAMES_TABLES, table);
    return table;
}

const char* DqaAddressTable::GetColumnName(USHORT index)
{
    return index < DQA_ADDRESS_COLUMNS ? kColumns[index] : "";
}

// True means failure. It is static so that DqaLookupAddress can use it without a table object, and
// the module may be null.
bool DqaAddressTable::ReportFailure(const DqdbCursor& cursor, DqaObject* module)
{
    if (cursor.GetStatus().IsOk())
        return false;
    if (module)
        module->OnEngineStatus(cursor.GetStatus());
    return true;
}

bool DqaAddressTable::CheckStatus(const DqdbCursor& cursor)
{
    return ReportFailure(cursor, m_module);
}

void DqaAddressTable::SetFilter(const String& condition, bool force)
{
    // The condition comes without the word WHERE; an empty one shows all rows.
    if (!m_usable || (condition == m_filter && !force))
        return;
    m_filter = condition;
    const String table = m_database->QuoteName(m_table);
    const String where = m_filter.Len() ? String(" WHERE ") + m_filter : String();
    m_countText = String("SELECT COUNT(*) FROM ") + table + where;
    m_countStale = true;
    m_positionStale = true;
    GetRowCount();

    m_selectText = "SELECT ";
    for (const char* column : kColumns)
        m_selectText += String(column) + String(", ");
    m_selectText += String("rowid FROM ") + table + where + String(" ORDER BY Company, LastName");
    if (m_browse->HasResult())
        m_browse->CloseResult();
    m_browse->Prepare(m_selectText);
    m_browse->Execute();
    if (!m_browse->HasResult())
        m_usable = false;
    CheckStatus(*m_browse);
    // Row 0 is only assumed here, not fetched. The stale position set above lets First fetch it
    // instead of returning false as already there.
    m_currentRow = 0;
    if (m_usable)
        m_columnCount = static_cast<USHORT>(m_browse->GetColumns().size() - 1);
}

ULONG DqaAddressTable::GetRowCount()
{
    if (!m_usable || !m_countStale)
        return m_rowCount;
    m_count->CloseResult();
    // On failure the count stays stale, so the next call asks the engine again.
    if (!m_count->ExecuteDirect(m_countText) || CheckStatus(*m_count))
        return 0;
    if (!m_count->Move(DQDB_MOVE_FIRST) || CheckStatus(*m_count))
        return 0;
    const DqdbRowView& row = m_count->GetRow();
    m_rowCount = row.size() > 1 && row[1].number > 0 ? static_cast<ULONG>(row[1].number) : 0;
    m_count->CloseResult();
    m_countStale = false;
    return m_rowCount;
}

bool DqaAddressTable::MoveToRow(ULONG row)
{
    m_positionStale = false;
    // Rows count from 0 here and from 1 in the cursor: row 4 is fetched with MoveTo(5). The
    // current row changes only when the move succeeds.
    const bool moved = m_browse->MoveTo(row + 1);
    if (moved)
        m_currentRow = row;
    return moved && m_browse->GetStatus().IsOk();
}

// Every move goes to the row by its number, so a stale position cannot shift the count.
bool DqaAddressTable::First()
{
    // False also means that the row is already current, not just that the move failed; the other
    // moves follow the same rule.
    if (!m_usable || !m_browse->HasResult() || (!m_positionStale && m_currentRow == 0))
        return false;
    return MoveToRow(0);
}

bool DqaAddressTable::Last()
{
    // The test for 0 comes first because the count is unsigned and 0 - 1 would wrap to the largest
    // number.
    if (!m_usable || !m_browse->HasResult() || m_rowCount == 0 ||
        (!m_positionStale && m_currentRow == m_rowCount - 1))
        return false;
    return MoveToRow(m_rowCount - 1);
}

bool DqaAddressTable::Next()
{
    if (!m_usable || !m_browse->HasResult() || m_rowCount == 0 ||
        (!m_positionStale && m_currentRow >= m_rowCount - 1))
        return false;
    return MoveToRow(m_currentRow + 1);
}

bool DqaAddressTable::Previous()
{
    if (!m_usable || !m_browse->HasResult() || m_currentRow == 0)
        return false;
    return MoveToRow(m_currentRow - 1);
}

bool DqaAddressTable::GoTo(ULONG row)
{
    if (!m_usable || !m_browse->HasResult() || m_rowCount == 0)
        return false;
    // A number past the end goes to the last row: with 5 rows, GoTo(9) ends at row 4.
    if (row > m_rowCount - 1)
        row = m_rowCount - 1;
    if (!m_positionStale && row == m_currentRow)
        return false;
    return MoveToRow(row);
}

bool DqaAddressTable::CanDelete() const
{
    // The cursor must stand on a fetched row, and a negative number in entry 0 rules the row out.
    if (!m_usable || m_browse->GetRowNumber() <= 0 || m_browse->GetRow().empty() ||
        m_browse->GetRow()[0].number < 0)
        return false;
    return m_editable;
}

void DqaAddressTable::ReadRecord(DqaAddressRecord& record) const
{
    const DqdbRowView& row = m_browse->GetRow();
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
        record[i] =
            static_cast<std::size_t>(i + 1) < row.size() && !row[i + 1].isNull ? row[i + 1].text : String();
}

bool DqaAddressTable::CurrentRowId(String& rowid) const
{
    const DqdbRowView& row = m_browse->GetRow();
    if (row.size() <= kRowIdValue || row[kRowIdValue].isNull)
        return false;
    rowid = row[kRowIdValue].text;
    // The rowid goes into the WHERE clause without quotes, so only text that is an SQL number is
    // accepted.
    return DqaSqlStatement::IsSqlNumber(rowid);
}

bool DqaAddressTable::RunChange(DqdbCursor& cursor, const String& sql)
{
    cursor.ExecuteDirect(sql);
    // The status is read before the result is closed, so the verdict belongs to the statement
    // itself.
    const bool failed = CheckStatus(cursor);
    cursor.CloseResult();
    return !failed;
}

void DqaAddressTable::Reposition()
{
    // Runs the SELECT prepared by SetFilter again so that it sees the change; m_currentRow keeps
    // its old number.
    m_browse->Execute();
    CheckStatus(*m_browse);
}

void DqaAddressTable::ShowRecord(const DqaAddressRecord& record)
{
    const ULONG current = m_currentRow;
    Reposition();
    ULONG position = current;
    // A change to the company or last name can move the record in the sort order, so it is looked
    // up by its contents. If it isn't found, for instance because the filter excludes it, the
    // former row number is used. Of identical records the first is shown.
    if (!FindRecord(record, position))
        position = current;
    // FindRecord moved the cursor without updating m_currentRow. With the position stale, First
    // really goes to row 0, and GoTo starts from a known row.
    m_positionStale = true;
    First();
    GoTo(position);
}

bool DqaAddressTable::InsertRecord(const DqaAddressRecord& record)
{
    if (!m_usable || !m_editable)
        return false;
    String columns, values;
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
    {
        columns += (i ? "," : "") + m_columnNames[i];
        values += (i ? "," : "") + LiteralOrNull(record[i]);
    }
    const bool done =
        RunChange(*m_insert, String("INSERT INTO ") + m_database->QuoteName(m_table) + String(" (") +
                                 columns + String(") VALUES (") + values + String(")"));
    m_countStale = true;
    if (!done)
        return false;
    // The count must be renewed before ShowRecord, because GoTo limits the row to it: a record
    // added as the sixth of six rows has number 5, which the old count of 5 would cut to 4.
    GetRowCount();
    ShowRecord(record);
    return true;
}

bool DqaAddressTable::UpdateRecord(const DqaAddressRecord& record)
{
    String rowid;
    if (!m_usable || !m_editable || !CurrentRowId(rowid))
        return false;
    String sql = String("UPDATE ") + m_database->QuoteName(m_table) + String(" SET ");
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
        sql += (i ? "," : "") + m_columnNames[i] + String(" = ") + LiteralOrNull(record[i]);
    if (!RunChange(*m_update, sql + String(" WHERE rowid = ") + rowid))
        return false;
    ShowRecord(record);
    return true;
}

bool DqaAddressTable::DeleteRecord()
{
    String rowid;
    if (!CanDelete() || !CurrentRowId(rowid))
        return false;
    const bool done = RunChange(*m_delete, String("DELETE FROM ") + m_database->QuoteName(m_table) +
                                               String(" WHERE rowid = ") + rowid);
    m_countStale = true;
    // The row number stays, but another record may now have it, so the next GoTo must fetch even
    // the same number. The count is only marked here; call GetRowCount before moving, since the
    // moves use the cached value.
    m_positionStale = true;
    if (done)
        Reposition();
    return done;
}

String DqaAddressTable::BuildSearchCondition(const DqaAddressRecord& record) const
{
    // Filled fields are joined with AND, and a record without any gives an empty condition, which
    // SetFilter takes as no filter.
    String condition;
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS && i < m_columnNames.size(); ++i)
    {
        if (!record[i].Len())
            continue;
        if (condition.Len())
            condition += " AND ";
        String text(record[i]);
        // Only text with a wildcard uses LIKE: "Mei*" is searched as LIKE with "Mei%", "M?ier"
        // with "M_ier", while "Meier" is compared with "=".
        const bool replaced = text.Search('*') != STRING_NOTFOUND || text.Search('?') != STRING_NOTFOUND;
        for (USHORT k = 0; k < text.Len(); ++k)
            if (text[k] == '*' || text[k] == '?')
                text[k] = text[k] == '*' ? '%' : '_';
        condition +=
            m_columnNames[i] + String(replaced ? " LIKE " : "=") + DqaSqlStatement::QuoteLiteral(text);
    }
    return condition;
}

bool DqaAddressTable::FindRecord(const DqaAddressRecord& record, ULONG& position)
{
    position = 0;
    if (!m_usable || !m_browse->HasResult())
        return false;
    bool found = false;
    m_browse->Move(DQDB_MOVE_FIRST);
    // Reads from the first row until all fields agree, so the cost grows with the table. The
    // position counts the rows passed and is a row number only when the result is true.
    while (!found && !m_browse->IsAtEnd() && m_browse->GetStatus().IsOk())
    {
        DqaAddressRecord row;
        ReadRecord(row);
        found = row == record;
        if (!found)
        {
            m_browse->Move(DQDB_MOVE_NEXT);
            ++position;
        }
    }
    m_positionStale = true;
    return found;
}

bool DqaAddressTable::AddAddressForm(const String& text)
{
    if (!text.Len())
        return false;
    // Empty and repeated forms are refused, and the others keep the order in which they were
    // added.
    for (const String& form : m_forms)
        if (form == text)
            return false;
    m_forms.push_back(text);
    return true;
}

bool DqaAddressTable::ReadColumnNames()
{
    if (m_usable)
        for (ULONG capability :
             {DQDB_CAP_UPDATE, DQDB_CAP_INSERT, DQDB_CAP_DELETE, DQDB_CAP_POSITION, DQDB_CAP_ROWID})
            if (!m_database->GetCapability(capability))
                m_usable = false;
    if (m_usable)
    {
        // The record has 18 places: a table with more or fewer columns would shift them.
        std::unique_ptr<DqdbCursor> all(m_database->CreateTableCursor(m_table));
        // The 18 columns plus the leading entry 0 make 19.
        if (!all || CheckStatus(*all) || all->GetColumns().size() != DQA_ADDRESS_COLUMNS + 1U)
            m_usable = false;
    }
    if (!m_usable)
        return false;
    m_editable = true;
    m_columnNames.clear();
    // Entry 0 and the rowid at 19 are left out. These names replace the built-in ones in later
    // INSERT, UPDATE and search texts.
    for (USHORT i = 1; i <= DQA_ADDRESS_COLUMNS; ++i)
        m_columnNames.push_back(m_browse->GetColumns()[i].name);
    return true;
}
