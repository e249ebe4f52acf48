/*
 * Runs the engine's SQL through an ODBC driver and returns the results as the engine's columns and
 * values. The constructor turns the key list into a connection string and connects; Run sends a
 * statement over that connection and hands the driver's statement to an OdbcResult.
 * DescribeColumns has to come before Fetch there, because it stores the types by which Fetch
 * decides what is read as a number. Text from the driver enters through Text and text to the
 * driver leaves through DriverText, so the rest of the code sees only the engine's character set.
 */
#include "dqa/host/engine/DqdbOdbcDatabase.h"

#include "dqa/host/engine/DqdbCodePage850.h"
#include "dqa/host/engine/DqdbOdbcApi.h"
#include "tools/text/CharSet.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace
{
// Keys the engine reads itself or that describe the source to the plug-in: never passed on.
const char* const kEngineKeys[] = {"typ",     "dsn",      "uid",      "pwd",     "charset", "table",
                                   "pwdsave", "fetchall", "maxrows",  "isdir",   "options", "deleted",
                                   "dbase4",  "fix",      "hdr",      "del",     "str",     "datedir",
                                   "datesep", "datezero", "datefour", "timedel", "decdel",  "thodel"};

bool IsEngineKey(const String& key)
{
    // Whole keys are compared without regard to case, so "PWD" is held back just like "pwd".
    for (const char* name : kEngineKeys)
        if (key.Len() == std::strlen(name) && key.ICompare(name) == 0)
            return true;
    return false;
}

// A value as the driver manager reads it: braced when it holds a separator, a brace or blanks at
// its ends, with a closing brace doubled.
std::string OdbcValue(const String& value)
{
    const std::string v = value.GetStr();
    // The test for an empty value comes before front() and back(), which are undefined on an empty
    // string; an empty value stays unbraced.
    const bool brace =
        v.find_first_of(";{}") != std::string::npos || (!v.empty() && (v.front() == ' ' || v.back() == ' '));
    if (!brace)
        return v;
    std::string out = "{";
    // Only the closing brace is doubled, since it alone could end the value early: a}b;c becomes
    // {a}}b;c}.
    for (char c : v)
    {
        out += c;
        if (c == '}')
            out += '}';
    }
    return out + "}";
}

// Drivers give and take UTF-8; the engine's texts are code page 850 (in the system's set when
// the process runs another page).
String Text(const char* utf8, std::size_t len, std::string& scratch)
{
    const char* text = utf8;
    // ASCII bytes are the same in UTF-8 and page 850, so plain text skips the conversion and
    // scratch stays untouched.
    if (!DqdbIsAscii(utf8, len))
    {
        Dqdb850FromUtf8(utf8, len, scratch);
        text = scratch.data();
        len = scratch.size();
    }
    // Longer text is cut here; the cast alone would wrap a large length round to a small one.
    String out(text, static_cast<USHORT>(len < STRING_MAXLEN ? len : STRING_MAXLEN));
    if (GetSystemCharSet() != CHARSET_IBMPC_850)
        out.Convert(CHARSET_IBMPC_850, CHARSET_SYSTEM);
    return out;
}

String Text(const std::string& utf8)
{
    std::string scratch;
    return Text(utf8.data(), utf8.size(), scratch);
}

// The way back from Text. Under page 850 the bytes convert directly; otherwise they pass through a
// String first, which cuts them at STRING_MAXLEN.
std::string DriverText(const char* text, std::size_t len)
{
    if (GetSystemCharSet() == CHARSET_IBMPC_850)
        return DqdbUtf8From850(text, len);
    String page(text, static_cast<USHORT>(len < STRING_MAXLEN ? len : STRING_MAXLEN));
    page.Convert(CHARSET_SYSTEM, CHARSET_IBMPC_850);
    return DqdbUtf8From850(page.GetStr(), page.Len());
}

// A UTF-8 value may take four bytes for each character of the text it becomes.
constexpr std::size_t kDriverTextLimit = 4 * static_cast<std::size_t>(STRING_MAXLEN);

void StatusOf(const dqdbodbc::Diagnostic& diagnostic, DqdbStatus& status)
{
    status.SetError(diagnostic.state.c_str(), "ODBC", diagnostic.native, Text(diagnostic.message));
}

// A driver's number text as strtod reads it; the common plain form without its locale work.
double NumberOf(const char* text, std::size_t len)
{
    double number = 0;
    // from_chars accepts no leading blank or plus sign, and the end pointer shows whether the
    // whole text was used. "12.50" is finished here, while "+3" goes on to strtod, which needs the
    // zero byte that follows a Value's text.
    const std::from_chars_result end = std::from_chars(text, text + len, number);
    if (end.ec == std::errc() && end.ptr == text + len)
        return number;
    return std::strtod(text, nullptr);
}

// The range test takes in every code from TINYINT to DOUBLE, so a new type code placed between
// them counts as numeric too.
bool IsNumericType(LONG type)
{
    return type == DQDB_TYPE_BIT || type == DQDB_TYPE_DECIMAL || type == DQDB_TYPE_NUMERIC ||
           (type >= DQDB_TYPE_TINYINT && type <= DQDB_TYPE_DOUBLE);
}

// Owns the driver's statement from construction on and frees it in the destructor. The column
// count is asked for once and then bounds every loop over the columns.
class OdbcResult : public DqdbResult
{
public:
    explicit OdbcResult(dqdbodbc::Statement* statement)
        : m_statement(statement), m_count(dqdbodbc::ColumnCount(statement))
    {
    }
    ~OdbcResult() override { dqdbodbc::Free(m_statement); }

    void DescribeColumns(DqdbColumnList& columns) override
    {
        // Entry 0 is a filler, so the driver's 1-based column numbers index the vector directly:
        // three columns make four entries. Assigning also drops the types of an earlier call.
        m_types.assign(1, 0);
        for (int i = 1; i <= m_count; ++i)
        {
            const dqdbodbc::ColumnInfo info = dqdbodbc::Describe(m_statement, i);
            DqdbColumn column;
            column.name = Text(info.name);
            column.type = info.type;
            column.size = info.size;
            column.scale = info.scale;
            // A driver type without an engine code is marked as an expression; its own type name
            // still travels in second.
            column.flags =
                (info.nullable ? DQDB_COLUMN_NULLABLE : 0) | (info.known ? 0 : DQDB_COLUMN_EXPRESSION);
            column.second = Text(info.typeName);
            m_types.push_back(column.type);
            columns.push_back(std::move(column));
        }
    }

    // False means the end or an error, and only an error sets status.
    bool Fetch(DqdbValue* values, std::size_t width, DqdbStatus& status) override
    {
        // Once the end or an error was seen, the driver is not asked again.
        if (m_count == 0 || m_done)
            return false;
        dqdbodbc::Diagnostic diagnostic;
        const int got = dqdbodbc::Fetch(m_statement, diagnostic);
        if (got <= 0)
        {
            m_done = true;
            if (got < 0)
                StatusOf(diagnostic, status);
            return false;
        }
        // A caller's array may be wider than the row: with two columns and a width of five,
        // values[2] to values[4] become null.
        for (std::size_t i = static_cast<std::size_t>(m_count); i < width; ++i)
            DqdbSetNull(values[i]);
        for (int i = 1; i <= m_count && static_cast<std::size_t>(i) <= width; ++i)
        {
            DqdbValue& value = values[i - 1];
            // An error in the middle of a row ends the result; the values before this column are
            // already overwritten by then.
            if (!dqdbodbc::GetText(m_statement, i, m_value, kDriverTextLimit, diagnostic))
            {
                m_done = true;
                StatusOf(diagnostic, status);
                return false;
            }
            const bool isNull = m_value.isNull;
            value.isNull = isNull;
            value.text = isNull ? String() : Text(m_value.data, m_value.len, m_scratch);
            // The number is read from the driver's own bytes, not from the converted text. Nulls
            // and types that are not numeric get 0.
            value.number = !isNull && IsNumericType(m_types[static_cast<std::size_t>(i)])
                               ? NumberOf(m_value.data, m_value.len)
                               : 0;
        }
        return true;
    }

    bool HasRows() const override { return m_count > 0; }
    LONG GetAffectedRows() const override { return static_cast<LONG>(dqdbodbc::AffectedRows(m_statement)); }

private:
    dqdbodbc::Statement* m_statement;
    int m_count;
    std::vector<LONG> m_types;
    bool m_done = false;
    dqdbodbc::Value m_value; // reused from value to value
    std::string m_scratch;
};
} // namespace

// The pairs typ=ODBC, dsn=shop, uid=a;b and port=5 give DSN=shop;UID={a;b};port=5; with typ left
// out as an engine key.
std::string DqdbOdbcDatabase::MakeOdbcString(const DqdbKeyList& keys)
{
    std::string out;
    const String dsn = keys.GetText(String("dsn"));
    if (dsn.Len() != 0)
    {
        // The name must be longer than the ending, so a bare ".dsn" is still taken as a source
        // name.
        const bool file = dsn.Len() > 4 && String(dsn, dsn.Len() - 4, 4).ICompare(".dsn") == 0;
        out += file ? "FILEDSN=" : "DSN=";
        out += OdbcValue(dsn) + ";";
    }
    // Presence counts here, not content: an empty uid is still sent as "UID=;", whereas an empty
    // dsn is left out above.
    if (keys.HasKey(String("uid")))
        out += "UID=" + OdbcValue(keys.GetText(String("uid"))) + ";";
    if (keys.HasKey(String("pwd")))
        out += "PWD=" + OdbcValue(keys.GetText(String("pwd"))) + ";";
    for (std::size_t i = 0; i < keys.Count(); ++i)
    {
        const String& key = keys.GetKey(i);
        // Braces can quote a value but not a key, so a key that holds one is dropped.
        if (IsEngineKey(key) || key.Search('{') != STRING_NOTFOUND || key.Search('}') != STRING_NOTFOUND)
            continue;
        out += key.GetStr();
        out += "=" + OdbcValue(keys.GetValue(i)) + ";";
    }
    return out;
}

// Connects at once. On failure the object still exists, with m_connection null and the reason in
// m_status.
DqdbOdbcDatabase::DqdbOdbcDatabase(const DqdbKeyList& keys) : DqdbDatabase(String("ODBC"))
{
    const String table = keys.GetText(String("table"));
    const USHORT dot = table.Search('.');
    // "sales.orders" gives the qualifier "sales" and the table "orders"; without a dot the
    // qualifier is left alone.
    if (dot != STRING_NOTFOUND)
    {
        m_defaultQualifier = String(table, 0, dot);
        m_defaultTable = String(table, static_cast<USHORT>(dot + 1), STRING_LEN);
    }
    else
        m_defaultTable = table;
    std::string page = MakeOdbcString(keys);
    std::string connect = DriverText(page.data(), page.size());
    dqdbodbc::Diagnostic diagnostic;
    m_connection = dqdbodbc::Connect(connect, diagnostic);
    // The string holds the password: it goes no further than the driver manager.
    std::fill(page.begin(), page.end(), '\0');
    std::fill(connect.begin(), connect.end(), '\0');
    if (!m_connection)
    {
        StatusOf(diagnostic, m_status);
        return;
    }
    m_quoteNames = dqdbodbc::QuotesWithDoubleQuote(m_connection);
    m_open = true;
}

DqdbOdbcDatabase::~DqdbOdbcDatabase()
{
    dqdbodbc::Disconnect(m_connection);
}

// Quoting is the one answer that depends on the driver; numbers not listed here are answered with
// false.
bool DqdbOdbcDatabase::GetCapability(ULONG number) const
{
    switch (number)
    {
    case DQDB_CAP_UPDATE:
    case DQDB_CAP_INSERT:
    case DQDB_CAP_DELETE:
    case DQDB_CAP_POSITION:
    case DQDB_CAP_ROW_COUNT:
    case DQDB_CAP_NATIVE_SQL:
        return true;
    case DQDB_CAP_QUOTE_NAMES:
        return m_quoteNames;
    default:
        return false;
    }
}

std::unique_ptr<DqdbResult> DqdbOdbcDatabase::Run(const String& sql, DqdbStatus& status)
{
    if (!m_connection)
    {
        // 08003 is the standard SQLSTATE for a connection that does not exist.
        status.SetError("08003", "ODBC", 0, String("the database is not open"));
        return nullptr;
    }
    dqdbodbc::Diagnostic diagnostic;
    const std::string text = DriverText(sql.GetStr(), sql.Len());
    dqdbodbc::Statement* statement = dqdbodbc::Execute(m_connection, text.data(), text.size(), diagnostic);
    if (!statement)
    {
        StatusOf(diagnostic, status);
        return nullptr;
    }
    // From here the result owns the statement and frees it when it is destroyed.
    return std::make_unique<OdbcResult>(statement);
}

bool DqdbOdbcDatabase::ListNames(LONG kind, std::vector<String>& names)
{
    if (!m_connection)
        return false;
    std::vector<std::string> found;
    // Any kind other than DQDB_NAMES_VIEWS lists tables. Names are appended to what the caller
    // already holds, and a failure adds nothing.
    if (!dqdbodbc::ListTables(m_connection, kind == DQDB_NAMES_VIEWS, found))
        return false;
    for (const std::string& name : found)
        names.push_back(Text(name));
    return true;
}

String DqdbOdbcDatabase::ListDataSources()
{
    String names;
    for (const std::string& name : dqdbodbc::ListDataSources())
    {
        if (names.Len() != 0)
            names += ";";
        names += Text(name);
    }
    return names;
}
