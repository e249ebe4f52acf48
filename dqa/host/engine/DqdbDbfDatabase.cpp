/*
 * Serves SQL over dBase tables by attaching the ones it finds to a private in-memory SQLite
 * connection through DqdbDbfModule. The constructor resolves the dsn key to a folder or a single
 * file, opens the connection, registers the module and attaches the tables; m_open is set only
 * when it gets to the end. Run first tries a plain count taken from the file's deletion flags,
 * then lets SQLite prepare and start the statement, and may swap that started result for a direct
 * file scan. Both shortcuts go through FileReachedBy, so a temporary object of the same name still
 * wins.
 */
#include "dqa/host/engine/DqdbDbfDatabase.h"

#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/DqdbDbfModule.h"
#include "dqa/host/engine/DqdbDbfScan.h"
#include "dqa/host/engine/DqdbHostPath.h"
#include "dqa/host/engine/DqdbParser.h"
#include "dqa/host/engine/DqdbSqliteSupport.h"

#include <sqlite3.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace
{
// An unrecognised name ends as code page 850, just like an empty one, so a misspelt charset key
// raises no error.
CharSet CharSetOf(const String& name)
{
    if (name.Len() == 0 || name.ICompare("IBMPC") == 0 || name.ICompare("IBMPC_850") == 0)
        return CHARSET_IBMPC_850;
    if (name.ICompare("IBMPC_437") == 0)
        return CHARSET_IBMPC_437;
    if (name.ICompare("ANSI") == 0)
        return CHARSET_ANSI;
    if (name.ICompare("MAC") == 0)
        return CHARSET_MAC;
    if (name.ICompare("SYSTEM") == 0)
        return GetSystemCharSet();
    return CHARSET_IBMPC_850;
}

bool HasDbfExtension(const std::string& name)
{
    // Five characters are the extension plus at least one more, so a file called just ".dbf" is
    // passed over and no table gets an empty name.
    if (name.size() < 5)
        return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".dbf";
}
// The table and the result column's name of a plain whole-table count, "SELECT COUNT(*) FROM t"
// with at most an alias for either and nothing else; false for any other statement.
bool IsPlainCount(const String& sql, String& table, String& column)
{
    DqdbStatus status;
    std::unique_ptr<DqdbParseTree> tree(DqdbParser::Parse(sql, status));
    if (!tree)
        return false;
    const DqdbParseNode* root = tree->GetRoot();
    if (root->Count() != 4 || root->GetChild(1)->Count() != 0)
        return false; // DISTINCT, WHERE, GROUP BY, ORDER BY, LIMIT ...
    const DqdbParseNode* items = root->GetChild(2);
    if (!items->IsRule(DQDB_RULE_SCALAR_EXP_COMMALIST) || items->Count() != 1)
        return false;
    const DqdbParseNode* item = items->GetChild(0);
    const DqdbParseNode* count = item->IsRule(DQDB_RULE_DERIVED_COLUMN) ? item->GetChild(0) : item;
    // The '*' must be the third child, after the function name and the opening parenthesis.
    // COUNT(x) has to be refused here because it skips NULLs, which the deletion flags know
    // nothing about.
    if (!count->IsRule(DQDB_RULE_SET_FCT) || count->Count() != 4 || !count->GetChild(2)->IsPunct('*') ||
        count->GetChild(0)->GetText().ICompare("COUNT") != 0)
        return false;
    const DqdbParseNode* from = root->GetChild(3);
    // A join counts combinations of rows, not the records of one file, so exactly one table is
    // accepted.
    if (!from->IsRule(DQDB_RULE_FROM_CLAUSE) || from->GetChild(1)->Count() != 1)
        return false;
    const DqdbParseNode* name = from->GetChild(1)->GetChild(0);
    if (name->IsRule(DQDB_RULE_TABLE_REF))
        name = name->GetChild(0);
    // A qualified name has more than one child and is left to SQLite, which resolves the schema
    // part.
    if (!name->IsRule(DQDB_RULE_TABLE_NAME) || name->Count() != 1)
        return false;
    table = name->GetChild(0)->GetText();
    if (item != count)
    {
        const DqdbParseNode* as = item->GetChild(1);
        column = as->GetChild(as->Count() - 1)->GetText();
    }
    else
        // SQLite names the column by the item as written.
        column = String(tree->GetText(), static_cast<USHORT>(count->GetPosition()),
                        static_cast<USHORT>(count->GetEnd() - count->GetPosition()));
    return true;
}

// The one row of a count answered without SQLite.
class CountResult : public DqdbResult
{
public:
    CountResult(const String& name, ULONG count) : m_name(name), m_count(count) {}

    void DescribeColumns(DqdbColumnList& columns) override
    {
        DqdbColumn column;
        column.name = m_name;
        column.type = DQDB_TYPE_INTEGER;
        column.flags = DQDB_COLUMN_NULLABLE | DQDB_COLUMN_EXPRESSION | DQDB_COLUMN_READONLY;
        columns.push_back(std::move(column));
    }
    bool Fetch(DqdbValue* values, std::size_t width, DqdbStatus&) override
    {
        // The flag makes the second call report the end; without it a caller looping until false
        // would never stop.
        if (m_fetched)
            return false;
        m_fetched = true;
        // Columns past the first become NULL, so a caller with a wider row does not see values
        // left from an earlier fetch.
        for (std::size_t i = 0; i < width; ++i)
            DqdbSetNull(values[i]);
        if (width != 0)
        {
            values[0].isNull = false;
            values[0].text = std::to_string(m_count).c_str();
            values[0].number = m_count;
        }
        return true;
    }
    bool HasRows() const override { return true; }

private:
    String m_name;
    ULONG m_count;
    bool m_fetched = false;
};
} // namespace

DqdbDbfDatabase::DqdbDbfDatabase(const DqdbKeyList& keys) : DqdbDatabase(String("DBF"))
{
    m_defaultTable = keys.GetText(String("table"));
    const String dsn = keys.GetText(String("dsn"));
    const std::string host = dsn.Len() ? DqdbHostPathOf(dsn) : std::string();
    struct stat st;
    // Each early return in this constructor leaves the reason in m_status and m_open unset by this
    // code. Here m_db is still null too, which is what Run tests before it touches SQLite.
    if (host.empty() || ::stat(host.c_str(), &st) != 0)
    {
        String message("no dBase table or folder: ");
        message += dsn;
        m_status.SetError("08001", "DBF", 0, message);
        return;
    }
    std::vector<std::pair<std::string, std::string>> files; // table name, host path
    if (S_ISDIR(st.st_mode))
    {
        if (DIR* dir = ::opendir(host.c_str()))
        {
            while (const dirent* entry = ::readdir(dir))
            {
                const std::string name = entry->d_name;
                if (HasDbfExtension(name))
                    files.emplace_back(name.substr(0, name.size() - 4), host + "/" + name);
            }
            ::closedir(dir);
        }
        // readdir gives entries in no fixed order; sorting keeps the table list the same from one
        // opening to the next.
        std::sort(files.begin(), files.end());
    }
    else
    {
        const std::size_t slash = host.rfind('/');
        std::string name = host.substr(slash == std::string::npos ? 0 : slash + 1);
        // A file named directly need not end in ".dbf": "orders.dbf" becomes table "orders", while
        // "orders.dat" keeps its full name.
        if (HasDbfExtension(name))
            name.resize(name.size() - 4);
        files.emplace_back(name, host);
    }
    // The connection is private to this database and used by one thread at a time: without
    // SQLite's own mutex every value read is not a lock and an unlock.
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
    {
        DqdbSqliteError(m_db, SQLITE_CANTOPEN, m_status, "DBF");
        return;
    }
    // The module has to be registered on the connection before the loop below attaches tables
    // through it.
    m_module = std::make_unique<DqdbDbfModule>(CharSetOf(keys.GetText(String("charset"))));
    m_module->Register(m_db);
    for (const auto& file : files)
    {
        std::string error;
        if (!m_module->Attach(m_db, file.first, file.second, error))
        {
            // One damaged table of a folder does not close the others; a named file does.
            if (!S_ISDIR(st.st_mode))
            {
                m_status.SetError("HY000", "DBF", 0, String(error.c_str()));
                return;
            }
            // The status is overwritten for each table that fails, so with several damaged files
            // only the last message remains, as a warning beside an open database.
            m_status.code = DQDB_SUCCESS_WITH_INFO;
            m_status.state = "01000";
            m_status.second = "DBF";
            m_status.message = error.c_str();
            continue;
        }
        m_tables.push_back(String(file.first.c_str()));
    }
    m_open = true;
}

DqdbDbfDatabase::~DqdbDbfDatabase()
{
    // SQLite accepts null in both calls, so this also works when the constructor returned before
    // opening the connection or no lookup was ever prepared.
    sqlite3_finalize(m_tempLookup);
    sqlite3_close_v2(m_db);
}

std::unique_ptr<DqdbResult> DqdbDbfDatabase::CountFromFile(const String& sql)
{
    // A null return means "not answered here" and sets no error; Run then gives the same text to
    // SQLite.
    String table, column;
    if (!IsPlainCount(sql, table, column))
        return nullptr;
    const DqdbDbfFile* file = FileReachedBy(table);
    return file ? std::make_unique<CountResult>(column, file->CountLiveRecords()) : nullptr;
}

const DqdbDbfFile* DqdbDbfDatabase::FileReachedBy(const String& table)
{
    const DqdbDbfFile* file = m_module->FindFile(table);
    if (!file)
        return nullptr;
    // The lookup is prepared on first use and kept, since it runs again for each statement that
    // qualifies for a shortcut.
    if (!m_tempLookup &&
        sqlite3_prepare_v2(m_db, "SELECT 1 FROM temp.sqlite_master WHERE name = ?1 COLLATE NOCASE", -1,
                           &m_tempLookup, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_reset(m_tempLookup);
    sqlite3_bind_text(m_tempLookup, 1, table.GetStr(), table.Len(), SQLITE_TRANSIENT);
    // Only a clean "no row" counts as not hidden. A found row and a failed step both give up the
    // shortcut, and SQLite then decides what the name means.
    const bool hidden = sqlite3_step(m_tempLookup) != SQLITE_DONE;
    // Resetting straight away ends the read of the temporary schema, so the cached statement does
    // not stay active while the caller's own SQL runs.
    sqlite3_reset(m_tempLookup);
    return hidden ? nullptr : file;
}

bool DqdbDbfDatabase::GetCapability(ULONG number) const
{
    switch (number)
    {
    case DQDB_CAP_UPDATE:
    case DQDB_CAP_INSERT:
    case DQDB_CAP_DELETE:
    case DQDB_CAP_POSITION:
    case DQDB_CAP_ROWID:
    case DQDB_CAP_ROW_COUNT:
    case DQDB_CAP_QUOTE_NAMES:
    case DQDB_CAP_NATIVE_SQL:
        return true;
    default:
        return false;
    }
}

bool DqdbDbfDatabase::ListNames(LONG kind, std::vector<String>& names)
{
    // Other kinds leave the list as it came in and still succeed.
    if (kind == DQDB_NAMES_TABLES)
        names = m_tables;
    return true;
}

std::unique_ptr<DqdbResult> DqdbDbfDatabase::Run(const String& sql, DqdbStatus& status)
{
    if (!m_db)
    {
        status.SetError("08003", "DBF", 0, String("the database is not open"));
        return nullptr;
    }
    // SQLite gives a virtual table no aggregate: a whole-table count would step every row.
    if (std::unique_ptr<DqdbResult> count = CountFromFile(sql))
        return count;
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.GetStr(), sql.Len(), &statement, &tail);
    // SQLite returns OK with a null statement when the text is empty or holds only a comment, so
    // that case needs its own error.
    if (rc != SQLITE_OK || !statement)
    {
        if (rc != SQLITE_OK)
            DqdbSqliteError(m_db, rc, status, "DBF");
        else
            status.SetError("42000", "DBF", 0, String("no statement"));
        return nullptr;
    }
    auto result = std::make_unique<DqdbSqliteResult>(m_db, statement);
    if (!result->Start(status))
        return nullptr;
    // A plain scan of a table reads the rest of its rows from the file.
    String table;
    // The result has already started, so errors in the statement are reported before the scan is
    // considered. If the file is not reachable or Over returns nothing, the SQLite result is
    // returned instead.
    if (DqdbDbfScanResult::IsPlainScan(sql, table))
        if (const DqdbDbfFile* file = FileReachedBy(table))
            if (std::unique_ptr<DqdbResult> scan = DqdbDbfScanResult::Over(*file, *m_module, result))
                return scan;
    return result;
}
