/*
 * Reads a plain SELECT of fields from one dBase table directly from the file, so that SQLite need
 * not step through every row. IsPlainScan recognises the statement's text, and Over then checks
 * the started statement's columns against the file and takes the statement over, or returns null
 * and leaves it with the caller. Fetch gives the first row from the statement and the later ones
 * from the records, using the same cell reader as the virtual table so that values agree. Finish
 * resets the statement once the records are used up.
 */
#include "dqa/host/engine/DqdbDbfScan.h"

#include "dqa/host/engine/DqdbDbfFile.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool StartsName(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool InName(char c)
{
    return StartsName(c) || (c >= '0' && c <= '9');
}

// Accepts only SELECT, then * or a list of names, then FROM, one name and an optional semicolon.
// Quoted names, aliases, expressions, comments and WHERE are refused, which merely means that the
// statement is not taken for a plain scan.
bool PlainScanTable(const char* p, std::size_t n, std::string& table)
{
    std::size_t i = 0;
    const auto space = [&]
    {
        while (i < n && IsSpace(p[i]))
            ++i;
    };
    const auto name = [&](std::string& out)
    {
        // Reads one name with the blanks around it, so after a success i stands on the next
        // character that matters, or at n.
        space();
        if (i >= n || !StartsName(p[i]))
            return false;
        const std::size_t start = i;
        while (i < n && InName(p[i]))
            ++i;
        out.assign(p + start, i - start);
        space();
        return true;
    };
    const auto is = [](const std::string& word, const char* keyword)
    { return sqlite3_stricmp(word.c_str(), keyword) == 0; };
    std::string word;
    if (!name(word) || !is(word, "SELECT"))
        return false;
    if (i < n && p[i] == '*')
    {
        ++i;
        space();
    }
    else
        do
            if (!name(word))
                return false;
        while (i < n && p[i] == ',' && ++i);
    // A missing comma shows up here: in "SELECT DISTINCT a FROM t" DISTINCT passes as a column
    // name, but the next word is a and not FROM.
    if (!name(word) || !is(word, "FROM") || !name(table))
        return false;
    if (i < n && p[i] == ';')
    {
        ++i;
        space();
    }
    return i == n;
}
} // namespace

bool DqdbDbfScanResult::IsPlainScan(const String& sql, String& table)
{
    // A local name, since the parser may have filled it before it refuses the text; the caller's
    // table changes only on success.
    std::string name;
    if (!PlainScanTable(sql.GetStr(), sql.Len(), name))
        return false;
    table = name.c_str();
    return true;
}

// Takes over the statement only on success; at each null return started still belongs to the
// caller, who can go on with it.
std::unique_ptr<DqdbResult> DqdbDbfScanResult::Over(const DqdbDbfFile& file, const DqdbDbfModule& module,
                                                    std::unique_ptr<DqdbSqliteResult>& started)
{
    if (!started)
        return nullptr;
    // Every column of the statement one of the file's fields, in the main schema: no temporary
    // table of that name, no expression, no rowid.
    sqlite3_stmt* statement = started->GetStatement();
    const int count = sqlite3_column_count(statement);
    std::vector<std::size_t> fields;
    for (int i = 0; i < count; ++i)
    {
        // SQLite gives null for these names when a column is an expression. The owner is compared
        // by the file's address, so a table over another file is refused.
        const char* database = sqlite3_column_database_name(statement, i);
        const char* owner = sqlite3_column_table_name(statement, i);
        const char* origin = sqlite3_column_origin_name(statement, i);
        if (!database || !owner || !origin || std::strcmp(database, "main") != 0 ||
            module.FindFile(String(owner)) != &file)
            return nullptr;
        const std::vector<DqdbDbfField>& all = file.GetFields();
        std::size_t f = 0;
        // Maps result columns to field indexes, so names may come in any order or twice: with
        // fields A, B, C, selecting C, A, C gives 2, 0, 2.
        while (f < all.size() && sqlite3_stricmp(all[f].name.GetStr(), origin) != 0)
            ++f;
        if (f == all.size())
            return nullptr;
        fields.push_back(f);
    }
    if (fields.empty())
        return nullptr;
    sqlite3* db = sqlite3_db_handle(statement);
    return std::unique_ptr<DqdbResult>(
        new DqdbDbfScanResult(std::move(started), file, std::move(fields), db));
}

DqdbDbfScanResult::DqdbDbfScanResult(std::unique_ptr<DqdbSqliteResult> started, const DqdbDbfFile& file,
                                     std::vector<std::size_t> fields, sqlite3* db)
    : m_started(std::move(started)), m_file(file), m_fields(std::move(fields)), m_realText(db)
{
    // Where the table's own scan stands after its first step, which has just run: its last
    // record, and the first one not deleted, whose row the statement holds.
    m_last = m_file.GetRecordCount();
    m_record = LiveFrom(1);
}

ULONG DqdbDbfScanResult::LiveFrom(ULONG record) const
{
    while (record <= m_last && m_file.IsDeleted(record))
        ++record;
    return record;
}

// Gives the next row, or false at the end and on an error; only the error sets status. Once m_done
// is set, later calls return false without touching the statement or the file.
bool DqdbDbfScanResult::Fetch(DqdbValue* values, std::size_t width, DqdbStatus& status)
{
    if (m_done)
        return false;
    // The statement has already made its first step, so that row is taken from it and not read
    // again. m_record stands on the same record, and the next call goes on behind it.
    if (m_first)
    {
        m_first = false;
        m_done = !m_started->Fetch(values, width, status);
        return !m_done;
    }
    m_record = LiveFrom(m_record + 1);
    if (m_record > m_last)
    {
        Finish();
        return false;
    }
    for (std::size_t i = 0; i < width; ++i)
    {
        DqdbValue& value = values[i];
        // The caller may ask for more values than the statement has columns; the surplus is set to
        // NULL.
        if (i >= m_fields.size())
        {
            DqdbSetNull(value);
            continue;
        }
        // Each value as the statement's result would give the cell the table hands it.
        DqdbReadDbfCell(m_file, m_record, m_fields[i], m_cell);
        switch (m_cell.kind)
        {
        case DqdbDbfCell::NONE:
            DqdbSetNull(value);
            break;
        case DqdbDbfCell::INTEGER:
            DqdbSetInteger(value, m_cell.integer);
            break;
        case DqdbDbfCell::REAL:
            // The simple way of writing the number is tried first, and m_realText only when that
            // declines. If both fail the scan ends, so a later call cannot go on past the broken
            // row.
            if (!DqdbSetPlainReal(value, m_cell.real) && !m_realText.Write(m_cell.real, value))
            {
                Finish();
                status.SetError("HY000", "DBF", 0, String("a number could not be written"));
                return false;
            }
            break;
        case DqdbDbfCell::TEXT:
            DqdbSetCellText(value, m_cell.text, m_cell.len);
            break;
        }
    }
    return true;
}

// Ends the scan early or at its end. The statement was left standing on its first row, and the
// reset ends its read, which would otherwise stay open on the connection.
void DqdbDbfScanResult::Finish()
{
    m_done = true;
    sqlite3_reset(m_started->GetStatement());
}
