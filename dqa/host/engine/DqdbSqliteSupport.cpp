#include "dqa/host/engine/DqdbSqliteSupport.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
bool Has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The text SQLite gives a real with up to 15 digits between 1e-4 and 1e15 (its 15 digits in
// fixed notation, at least one after the point): the shortest form that reads back as the same
// number has those digits. 0 for any other real, which SQLite formats itself. The shortest form
// has the fewest decimals d for which an integer c makes c / 10^d the same number: one correctly
// rounded division is what reading the text gives, and no two texts of at most 15 digits read
// as the same number.
std::size_t PlainRealText(double number, char* out, std::size_t size)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    if (size < 24)
        return 0;
    if (number == 0 && !std::signbit(number))
    {
        std::memcpy(out, "0.0", 3);
        return 3;
    }
    const double magnitude = number < 0 ? -number : number;
    if (!(magnitude >= 1e-4 && magnitude < 1e15))
        return 0;
    for (std::size_t d = 0; d < std::size(kPowers); ++d)
    {
        const double scaled = magnitude * kPowers[d];
        if (scaled >= 1e15) // from here on every form has more than 15 digits
            return 0;
        // Below 1e15 the rounded product is within far less than a half of the integer sought.
        const double c = std::nearbyint(scaled);
        if (c < 1 || c / kPowers[d] != magnitude)
            continue;
        const auto digits = static_cast<std::uint64_t>(c);
        const auto unit = static_cast<std::uint64_t>(kPowers[d]);
        char* p = out;
        if (number < 0)
            *p++ = '-';
        p = std::to_chars(p, out + size, digits / unit).ptr;
        *p++ = '.';
        if (d == 0)
            *p++ = '0';
        else
        {
            // The decimals with their leading zeros.
            char fraction[24];
            const char* fractionEnd = std::to_chars(fraction, fraction + sizeof fraction, digits % unit).ptr;
            const std::size_t shown = static_cast<std::size_t>(fractionEnd - fraction);
            std::memset(p, '0', d - shown);
            p += d - shown;
            std::memcpy(p, fraction, shown);
            p += shown;
        }
        return static_cast<std::size_t>(p - out);
    }
    return 0;
}

// False for a text strtod reads as 0 at once: its first character after white space starts no
// number, infinity or NaN. Most texts of a result are names and words, not numbers.
bool MayReadAsNumber(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    const auto is = [](char c, char lower) { return c == lower || c == lower - 'a' + 'A'; };
    const char c = *text;
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' ||
           (is(c, 'i') && is(text[1], 'n') && is(text[2], 'f')) ||
           (is(c, 'n') && is(text[1], 'a') && is(text[2], 'n'));
}
} // namespace

void DqdbSetInteger(DqdbValue& value, std::int64_t number)
{
    // The digits SQLite would give, without its formatter.
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    DqdbSetText(value, digits, static_cast<std::size_t>(end.ptr - digits), static_cast<double>(number));
}

bool DqdbSetPlainReal(DqdbValue& value, double number)
{
    char digits[32];
    const std::size_t len = PlainRealText(number, digits, sizeof digits);
    if (len == 0)
        return false;
    DqdbSetText(value, digits, len, number);
    return true;
}

void DqdbSetCellText(DqdbValue& value, const char* text, std::size_t len)
{
    DqdbSetText(value, text, len, 0);
    if (MayReadAsNumber(value.text.GetStr()))
        value.number = std::strtod(value.text.GetStr(), nullptr);
}

DqdbSqliteRealText::~DqdbSqliteRealText()
{
    sqlite3_finalize(m_statement);
}

bool DqdbSqliteRealText::Write(double number, DqdbValue& value)
{
    if (!m_statement && sqlite3_prepare_v2(m_db, "SELECT ?1", -1, &m_statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_double(m_statement, 1, number);
    const bool row = sqlite3_step(m_statement) == SQLITE_ROW;
    if (row)
        DqdbSetText(value, reinterpret_cast<const char*>(sqlite3_column_text(m_statement, 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(m_statement, 0)), number);
    sqlite3_reset(m_statement);
    return row;
}

LONG DqdbTypeFromDeclared(const char* declared, LONG& size, LONG& scale)
{
    size = 0;
    scale = 0;
    if (!declared || !*declared)
        return DQDB_TYPE_NONE;
    std::string t;
    for (const char* p = declared; *p && *p != '('; ++p)
        t += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    if (const char* open = std::strchr(declared, '('))
    {
        size = std::atoi(open + 1);
        if (const char* comma = std::strchr(open, ','))
            scale = std::atoi(comma + 1);
    }
    if (Has(t, "BOOL") || Has(t, "BIT") || Has(t, "LOGICAL"))
        return DQDB_TYPE_BIT;
    if (Has(t, "VARCHAR") || Has(t, "VARYING"))
        return DQDB_TYPE_VARCHAR;
    if (Has(t, "CHAR"))
        return DQDB_TYPE_CHAR;
    if (Has(t, "TEXT") || Has(t, "CLOB") || Has(t, "MEMO"))
        return DQDB_TYPE_LONGVARCHAR;
    if (Has(t, "TINYINT"))
        return DQDB_TYPE_TINYINT;
    if (Has(t, "SMALLINT"))
        return DQDB_TYPE_SMALLINT;
    if (Has(t, "BIGINT"))
        return DQDB_TYPE_BIGINT;
    if (Has(t, "INT"))
        return DQDB_TYPE_INTEGER;
    if (Has(t, "TIMESTAMP") || Has(t, "DATETIME"))
        return DQDB_TYPE_TIMESTAMP;
    if (Has(t, "DATE"))
        return DQDB_TYPE_DATE;
    if (Has(t, "TIME"))
        return DQDB_TYPE_TIME;
    if (Has(t, "DOUB"))
        return DQDB_TYPE_DOUBLE;
    if (Has(t, "FLOA"))
        return DQDB_TYPE_FLOAT;
    if (Has(t, "REAL"))
        return DQDB_TYPE_REAL;
    if (Has(t, "DEC"))
        return DQDB_TYPE_DECIMAL;
    if (Has(t, "NUM"))
        return scale == 0 && size > 0 && size <= 9 ? DQDB_TYPE_INTEGER : DQDB_TYPE_NUMERIC;
    if (Has(t, "BLOB") || Has(t, "BINARY"))
        return DQDB_TYPE_LONGVARBINARY;
    // Anything else has SQLite's numeric affinity.
    return DQDB_TYPE_NUMERIC;
}

void DqdbSqliteError(sqlite3* db, int rc, DqdbStatus& status, const char* source)
{
    const char* state = "HY000";
    switch (rc & 0xFF)
    {
    case SQLITE_CONSTRAINT:
        state = "23000";
        break;
    case SQLITE_READONLY:
        state = "HY000";
        break;
    case SQLITE_ERROR:
        state = "42000";
        break;
    default:
        break;
    }
    status.SetError(state, source, rc, String(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

DqdbSqliteResult::DqdbSqliteResult(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}

DqdbSqliteResult::~DqdbSqliteResult()
{
    sqlite3_finalize(m_statement);
}

bool DqdbSqliteResult::Start(DqdbStatus& status)
{
    m_hasRows = sqlite3_column_count(m_statement) > 0;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        m_pending = true;
    else if (rc == SQLITE_DONE)
        m_done = true;
    else
    {
        DqdbSqliteError(m_db, rc, status, "DBF");
        return false;
    }
    if (!m_hasRows)
        m_affected = sqlite3_changes(m_db);
    return true;
}

void DqdbSqliteResult::DescribeColumns(DqdbColumnList& columns)
{
    const int count = sqlite3_column_count(m_statement);
    for (int i = 0; i < count; ++i)
    {
        DqdbColumn column;
        const char* name = sqlite3_column_name(m_statement, i);
        column.name = name ? name : "";
        const char* declared = sqlite3_column_decltype(m_statement, i);
        column.type = DqdbTypeFromDeclared(declared, column.size, column.scale);
        column.second = declared ? declared : "";
        column.flags = DQDB_COLUMN_NULLABLE;
        if (column.type == DQDB_TYPE_NONE)
        {
            // An expression column: typed by the storage class of its first value.
            column.flags |= DQDB_COLUMN_EXPRESSION | DQDB_COLUMN_READONLY;
            switch (m_pending ? sqlite3_column_type(m_statement, i) : SQLITE_TEXT)
            {
            case SQLITE_INTEGER:
                column.type = DQDB_TYPE_INTEGER;
                break;
            case SQLITE_FLOAT:
                column.type = DQDB_TYPE_DOUBLE;
                break;
            case SQLITE_BLOB:
                column.type = DQDB_TYPE_LONGVARBINARY;
                break;
            default:
                column.type = DQDB_TYPE_VARCHAR;
                break;
            }
        }
        columns.push_back(std::move(column));
    }
}

bool DqdbSqliteResult::Fetch(DqdbValue* values, std::size_t width, DqdbStatus& status)
{
    if (m_done || !m_hasRows)
        return false;
    if (!m_pending)
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_DONE)
        {
            m_done = true;
            return false;
        }
        if (rc != SQLITE_ROW)
        {
            m_done = true;
            DqdbSqliteError(m_db, rc, status, "DBF");
            return false;
        }
    }
    m_pending = false;
    const auto count = static_cast<std::size_t>(sqlite3_column_count(m_statement));
    for (std::size_t i = 0; i < width; ++i)
    {
        DqdbValue& value = values[i];
        // Each value is read once through its cell: the connection is one thread's at a time.
        sqlite3_value* cell = i < count ? sqlite3_column_value(m_statement, static_cast<int>(i)) : nullptr;
        const int type = cell ? sqlite3_value_type(cell) : SQLITE_NULL;
        if (type == SQLITE_NULL)
            DqdbSetNull(value);
        else if (type == SQLITE_INTEGER)
            DqdbSetInteger(value, sqlite3_value_int64(cell));
        else if (type == SQLITE_FLOAT && DqdbSetPlainReal(value, sqlite3_value_double(cell)))
            continue;
        else
        {
            // A text as it is stored (the connection's UTF-8): asked for as text, SQLite would
            // first copy one that came without its terminating zero, as a virtual table's do.
            const void* text = type == SQLITE_TEXT ? sqlite3_value_blob(cell) : sqlite3_value_text(cell);
            const auto len = static_cast<std::size_t>(sqlite3_value_bytes(cell));
            if (type == SQLITE_FLOAT)
                DqdbSetText(value, static_cast<const char*>(text), len, sqlite3_value_double(cell));
            else
                DqdbSetCellText(value, static_cast<const char*>(text), len);
        }
    }
    return true;
}
