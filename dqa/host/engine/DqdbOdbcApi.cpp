/*
 * Runs SQL through the ODBC C interface and hands the rows back as text. Connect gives the
 * connection that Execute needs; Execute runs the text and, in bound mode, has Bind attach row
 * buffers before the first fetch. Fetch then steps through the buffered block or asks the driver
 * for the next one, and GetText takes a value from the buffer or, when it is unbound or too long,
 * from SQLGetData. Statements are to be freed before their connection is disconnected. Driver
 * messages are copied out before the handle that holds them is freed.
 */
#include "dqa/host/engine/DqdbOdbcApi.h"

#include "dqa/host/engine/DqdbTypeCodes.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>

namespace dqdbodbc
{
class Connection
{
public:
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    // Set only after a successful connect; it tells Disconnect whether SQLDisconnect is due.
    bool connected = false;
    // The driver is asked for its SQLGetData abilities once, and the answer serves later
    // statements.
    bool extensionsKnown = false;
    SQLUINTEGER getDataExtensions = 0;
};

// One bound column: a buffer of `width` bytes and an indicator for each row of a block.
struct Binding
{
    // Counts the terminating zero, so the longest text that fits is width - 1 bytes.
    SQLLEN width = 0;
    std::vector<char> data;
    std::vector<SQLLEN> indicators;
};

// Once Bind has run, the driver holds the addresses of fetched, of rowStatus and of the binding
// buffers and writes to them on each SQLFetch. The object must therefore stay in place, and those
// vectors must keep their size, until the handle is freed or its columns are unbound.
class Statement
{
public:
    SQLHSTMT handle = SQL_NULL_HSTMT;
    SQLSMALLINT columns = 0;
    // Stays -1 when there is a result set or the driver gives no count.
    SQLLEN affected = -1;
    std::vector<Binding> bindings; // empty: every value read on its own
    SQLULEN blockRows = 1;
    bool positionInBlock = false; // a long value of a block's row is read after SQLSetPos
    SQLULEN fetched = 0;          // rows of the last block
    SQLULEN current = 0;          // the current row's index in the block
    std::vector<SQLUSMALLINT> rowStatus;
};

namespace
{
// Reads the first diagnostic record of the handle. It has to run right after the failed call,
// since the next ODBC call on the same handle clears its records. With no handle or no record, the
// general state HY000 and the fallback text are used.
void DiagnosticOf(SQLSMALLINT type, SQLHANDLE handle, Diagnostic& diagnostic, const char* fallback)
{
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {0};
    SQLSMALLINT length = 0;
    if (handle &&
        SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length)))
    {
        diagnostic.state = reinterpret_cast<const char*>(state);
        diagnostic.native = native;
        diagnostic.message = reinterpret_cast<const char*>(message);
    }
    else
    {
        diagnostic.state = "HY000";
        diagnostic.native = 0;
        diagnostic.message = fallback;
    }
}

// Wide and narrow character types share a code, and so do the ODBC 2 and ODBC 3 codes for dates
// and times. DQDB_TYPE_NONE makes Describe fall back to text.
std::int32_t TypeOf(SQLSMALLINT type)
{
    switch (type)
    {
    case SQL_CHAR:
    case SQL_WCHAR:
        return DQDB_TYPE_CHAR;
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
        return DQDB_TYPE_VARCHAR;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return DQDB_TYPE_LONGVARCHAR;
    case SQL_BIT:
        return DQDB_TYPE_BIT;
    case SQL_TINYINT:
        return DQDB_TYPE_TINYINT;
    case SQL_SMALLINT:
        return DQDB_TYPE_SMALLINT;
    case SQL_INTEGER:
        return DQDB_TYPE_INTEGER;
    case SQL_BIGINT:
        return DQDB_TYPE_BIGINT;
    case SQL_REAL:
        return DQDB_TYPE_REAL;
    case SQL_FLOAT:
        return DQDB_TYPE_FLOAT;
    case SQL_DOUBLE:
        return DQDB_TYPE_DOUBLE;
    case SQL_DECIMAL:
        return DQDB_TYPE_DECIMAL;
    case SQL_NUMERIC:
        return DQDB_TYPE_NUMERIC;
    case SQL_BINARY:
        return DQDB_TYPE_BINARY;
    case SQL_VARBINARY:
        return DQDB_TYPE_VARBINARY;
    case SQL_LONGVARBINARY:
        return DQDB_TYPE_LONGVARBINARY;
    case SQL_GUID:
        return DQDB_TYPE_GUID;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return DQDB_TYPE_DATE;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return DQDB_TYPE_TIME;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return DQDB_TYPE_TIMESTAMP;
    default:
        return DQDB_TYPE_NONE;
    }
}
// The limits work together: a column's buffer takes at most 256 * 1024 bytes, which is 256 KB.
constexpr SQLULEN kBlockRows = 256;
constexpr SQLLEN kMaxBoundWidth = 1024;

SQLUINTEGER GetDataExtensions(Connection* connection)
{
    if (!connection->extensionsKnown)
    {
        // A driver that does not answer counts as having no extensions, so Bind leaves its
        // statements unbound.
        SQLUINTEGER bits = 0;
        if (!SQL_SUCCEEDED(SQLGetInfo(connection->dbc, SQL_GETDATA_EXTENSIONS, &bits, sizeof bits, nullptr)))
            bits = 0;
        connection->getDataExtensions = bits;
        connection->extensionsKnown = true;
    }
    return connection->getDataExtensions;
}

// The buffer a column's values take as text, and whether none of them can be longer: the
// drivers do not all keep texts to their declared sizes, and a number's digits may be many.
SQLLEN BoundWidth(SQLSMALLINT type, SQLULEN size, bool& bounded)
{
    bounded = false;
    switch (type)
    {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TYPE_DATE:
    case SQL_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case SQL_GUID:
        // The text forms of these types are short: a GUID has 36 characters, the lowest 64-bit
        // integer 20. Being bounded, they can be fetched in blocks even from a driver without
        // SQL_GD_BLOCK.
        bounded = true;
        return 64;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        // Binary data read as text takes two hex digits a byte. The size is compared with the
        // limit before it is doubled, so a huge declared size cannot overflow.
        size = size > static_cast<SQLULEN>(kMaxBoundWidth) ? kMaxBoundWidth : 2 * size;
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        size += 3; // sign, point and a leading zero
        break;
    default:
        // UTF-8 takes up to four bytes a character.
        size = size > static_cast<SQLULEN>(kMaxBoundWidth) ? kMaxBoundWidth : 4 * size;
        break;
    }
    // One more byte for the terminating zero. A VARCHAR of 50 gets 4 * 50 + 1 = 201 bytes, a
    // DECIMAL of 10 digits comes to 14 and is raised to 32, and a VARCHAR of 2000 is held at 1024.
    const SQLULEN width = size + 1;
    return width < 32                                     ? 32
           : width > static_cast<SQLULEN>(kMaxBoundWidth) ? kMaxBoundWidth
                                                          : static_cast<SQLLEN>(width);
}

// Binds every column as text where the driver lets a bound column also be read with SQLGetData
// (a long value is read that way), with blocks of rows where no value can be longer than its
// buffer or the driver reads values in a block. Nothing is bound otherwise.
void Bind(Connection* connection, Statement* statement)
{
    const SQLUINTEGER extensions = GetDataExtensions(connection);
    // GetText may go back to any column of the row, in any order, after its buffer proved too
    // short. That takes all three abilities, since plain ODBC only promises SQLGetData for columns
    // after the last bound one, in rising order.
    if (!(extensions & SQL_GD_BOUND) || !(extensions & SQL_GD_ANY_COLUMN) || !(extensions & SQL_GD_ANY_ORDER))
        return;
    std::vector<SQLLEN> widths;
    bool allBounded = true;
    // A column that cannot be described ends the method before any attribute is set, so the
    // statement keeps its defaults: no bindings and one row a fetch.
    for (SQLSMALLINT i = 1; i <= statement->columns; ++i)
    {
        SQLSMALLINT type = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(statement->handle, static_cast<SQLUSMALLINT>(i), nullptr, 0,
                                          nullptr, &type, &size, &decimals, &nullable)))
            return;
        bool bounded = false;
        widths.push_back(BoundWidth(type, size, bounded));
        allBounded = allBounded && bounded;
    }
    SQLULEN rows = 1;
    if (allBounded || (extensions & SQL_GD_BLOCK))
    {
        // A driver may accept the call and put another block size in place of the one asked for,
        // so the size is read back. The buffers below are made for the granted number; an answer
        // of 0 or above kBlockRows sends the statement back to single rows.
        SQLULEN granted = 0;
        if (SQL_SUCCEEDED(SQLSetStmtAttr(statement->handle, SQL_ATTR_ROW_ARRAY_SIZE,
                                         reinterpret_cast<SQLPOINTER>(kBlockRows), 0)) &&
            SQL_SUCCEEDED(SQLGetStmtAttr(statement->handle, SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr)) &&
            granted >= 1 && granted <= kBlockRows)
            rows = granted;
        else
            SQLSetStmtAttr(statement->handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    }
    statement->blockRows = rows;
    // Needed only where a block can hold a value longer than its buffer; GetText then moves to the
    // row with SQLSetPos.
    statement->positionInBlock = rows > 1 && !allBounded;
    // Sized before its address goes to the driver, which writes one status for each row of the
    // block.
    statement->rowStatus.assign(rows, SQL_ROW_SUCCESS);
    SQLSetStmtAttr(statement->handle, SQL_ATTR_ROWS_FETCHED_PTR, &statement->fetched, 0);
    SQLSetStmtAttr(statement->handle, SQL_ATTR_ROW_STATUS_PTR, statement->rowStatus.data(), 0);
    statement->bindings.resize(widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i)
    {
        Binding& binding = statement->bindings[i];
        binding.width = widths[i];
        // Binding is by column: the value of row r starts at width * r, the same sum GetText uses.
        // The buffer gets its full size before SQLBindCol, because the driver keeps the address
        // for later fetches.
        binding.data.assign(static_cast<std::size_t>(binding.width) * rows, '\0');
        binding.indicators.assign(rows, 0);
        if (!SQL_SUCCEEDED(SQLBindCol(statement->handle, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR,
                                      binding.data.data(), binding.width, binding.indicators.data())))
        {
            // Back to reading every value on its own.
            SQLFreeStmt(statement->handle, SQL_UNBIND);
            SQLSetStmtAttr(statement->handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
            // An empty list is the sign by which Fetch and GetText know that nothing is bound, so
            // columns bound before the failure must not stay in it.
            statement->bindings.clear();
            statement->blockRows = 1;
            statement->positionInBlock = false;
            return;
        }
    }
}

// The whole value of a column of the current row, read with SQLGetData.
bool ReadValue(SQLHSTMT handle, int column, Value& value, std::size_t limit, Diagnostic& diagnostic)
{
    std::string& text = value.spill;
    text.clear();
    value.isNull = false;
    char buffer[4096];
    // SQLGetData goes on where the last call for the column stopped, so a long value comes in
    // pieces of up to 4095 bytes, each with a terminating zero. SQL_NO_DATA says that nothing is
    // left.
    for (;;)
    {
        SQLLEN indicator = 0;
        const SQLRETURN got = SQLGetData(handle, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, buffer,
                                         sizeof buffer, &indicator);
        if (got == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(got))
        {
            DiagnosticOf(SQL_HANDLE_STMT, handle, diagnostic, "cannot read a value");
            return false;
        }
        if (indicator == SQL_NULL_DATA)
        {
            // The text was cleared above, so a null value comes back with length 0.
            value.isNull = true;
            break;
        }
        // The indicator is the length still left before this call, or SQL_NO_TOTAL when the driver
        // cannot tell. For 10000 bytes it reads 10000, 5905 and 1810: the first two calls add 4095
        // bytes each and the third adds the last 1810. A length of exactly 4096 also counts as
        // cut, as the zero takes one byte.
        const bool more = got == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer));
        text.append(buffer, more ? sizeof buffer - 1 : static_cast<std::size_t>(indicator));
        // Reading stops as soon as the limit is reached, so the rest of a very long value is not
        // fetched. With a limit of 5000, two pieces make 8190 bytes, which are cut to 5000.
        if (!more || text.size() >= limit)
        {
            if (text.size() > limit)
                text.resize(limit);
            break;
        }
    }
    // The pointer leads into the value's own spill text and holds until the next read into the
    // same value.
    value.data = text.c_str();
    value.len = text.size();
    return true;
}
} // namespace

// The caller owns the result and gives it back through Disconnect; on failure the result is null
// and the diagnostic tells why.
Connection* Connect(const std::string& connect, Diagnostic& diagnostic)
{
    Connection* connection = new Connection;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &connection->env)))
    {
        diagnostic.message = "no ODBC environment";
        delete connection;
        return nullptr;
    }
    // ODBC wants the version declared before a connection handle is allocated from the
    // environment.
    SQLSetEnvAttr(connection->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, connection->env, &connection->dbc)))
    {
        DiagnosticOf(SQL_HANDLE_ENV, connection->env, diagnostic, "no ODBC connection");
        Disconnect(connection);
        return nullptr;
    }
    // SQLDriverConnect takes a writable, zero-terminated text; a copy of its own can also be wiped
    // after the call.
    std::vector<SQLCHAR> text(connect.begin(), connect.end());
    text.push_back(0);
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    // Without a window and with SQL_DRIVER_NOPROMPT the driver fails on missing details and shows
    // no dialog. An output text cut to the buffer still counts as success.
    const SQLRETURN rc = SQLDriverConnect(connection->dbc, nullptr, text.data(), SQL_NTS, out, sizeof out,
                                          &outLength, SQL_DRIVER_NOPROMPT);
    // Both strings may hold the password: they go no further.
    std::memset(text.data(), 0, text.size());
    std::memset(out, 0, sizeof out);
    if (!SQL_SUCCEEDED(rc))
    {
        // The message is fetched first, because Disconnect frees the handle it is read from.
        DiagnosticOf(SQL_HANDLE_DBC, connection->dbc, diagnostic, "cannot connect");
        Disconnect(connection);
        return nullptr;
    }
    connection->connected = true;
    return connection;
}

// Takes a connection at any stage of Connect, or null. The order is fixed by ODBC: an open
// connection handle cannot be freed, nor an environment that still has connections.
void Disconnect(Connection* connection)
{
    if (!connection)
        return;
    if (connection->connected)
        SQLDisconnect(connection->dbc);
    if (connection->dbc)
        SQLFreeHandle(SQL_HANDLE_DBC, connection->dbc);
    if (connection->env)
        SQLFreeHandle(SQL_HANDLE_ENV, connection->env);
    delete connection;
}

bool QuotesWithDoubleQuote(Connection* connection)
{
    SQLCHAR quote[8] = {0};
    SQLSMALLINT length = 0;
    // A driver that does not answer is taken to use the standard double quote. One without quoted
    // identifiers reports a blank, which gives false.
    if (!SQL_SUCCEEDED(SQLGetInfo(connection->dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)))
        return true;
    return quote[0] == '"';
}

Statement* Execute(Connection* connection, const char* sql, std::size_t len, Diagnostic& diagnostic,
                   FetchMode mode)
{
    Statement* statement = new Statement;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection->dbc, &statement->handle)))
    {
        DiagnosticOf(SQL_HANDLE_DBC, connection->dbc, diagnostic, "no statement");
        delete statement;
        return nullptr;
    }
    // The engine keeps the rows it fetched for moves back: the driver need not scroll or lock.
    SQLSetStmtAttr(statement->handle, SQL_ATTR_CURSOR_TYPE,
                   reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
    // Cursor type and concurrency are set before the statement runs, since they cannot be changed
    // on an open cursor.
    SQLSetStmtAttr(statement->handle, SQL_ATTR_CONCURRENCY,
                   reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
    std::vector<SQLCHAR> text(sql, sql + len);
    text.push_back(0);
    const SQLRETURN rc = SQLExecDirect(statement->handle, text.data(), static_cast<SQLINTEGER>(len));
    // SQL_NO_DATA is no failure here: ODBC 3 returns it for an UPDATE or DELETE that matched no
    // row.
    if ((!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) ||
        !SQL_SUCCEEDED(SQLNumResultCols(statement->handle, &statement->columns)))
    {
        DiagnosticOf(SQL_HANDLE_STMT, statement->handle, diagnostic, "the statement failed");
        Free(statement);
        return nullptr;
    }
    if (statement->columns == 0 && !SQL_SUCCEEDED(SQLRowCount(statement->handle, &statement->affected)))
        statement->affected = -1;
    // Binding has to come after execution, when the columns are known, and before the first
    // SQLFetch, which fills the buffers.
    if (statement->columns > 0 && mode == FetchMode::Bound)
        Bind(connection, statement);
    return statement;
}

void Free(Statement* statement)
{
    if (!statement)
        return;
    // The handle goes first, closing the cursor and ending the driver's use of the buffers that
    // the delete then releases.
    SQLFreeHandle(SQL_HANDLE_STMT, statement->handle);
    delete statement;
}

int ColumnCount(Statement* statement)
{
    return statement->columns;
}

long AffectedRows(Statement* statement)
{
    return static_cast<long>(statement->affected);
}

// Columns count from 1, as in ODBC.
ColumnInfo Describe(Statement* statement, int column)
{
    ColumnInfo info;
    SQLCHAR name[256] = {0};
    SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    if (SQL_SUCCEEDED(SQLDescribeCol(statement->handle, static_cast<SQLUSMALLINT>(column), name, sizeof name,
                                     &nameLength, &type, &size, &decimals, &nullable)))
    {
        info.name = reinterpret_cast<const char*>(name);
        info.type = TypeOf(type);
        // Some drivers report very large sizes for long types; they are held at the largest 32-bit
        // value.
        info.size = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(size);
        info.scale = decimals;
        // A driver that does not know whether the column takes nulls counts as nullable.
        info.nullable = nullable != SQL_NO_NULLS;
    }
    if (info.type == DQDB_TYPE_NONE)
    {
        // A driver type without an engine code: its values are read as text.
        info.type = DQDB_TYPE_VARCHAR;
        info.known = false;
    }
    SQLCHAR typeName[128] = {0};
    SQLSMALLINT typeLength = 0;
    if (SQL_SUCCEEDED(SQLColAttribute(statement->handle, static_cast<SQLUSMALLINT>(column),
                                      SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeLength, nullptr)))
        info.typeName = reinterpret_cast<const char*>(typeName);
    return info;
}

std::size_t RowsPerFetch(Statement* statement)
{
    return statement->blockRows;
}

// Returns 1 with a current row, 0 at the end and -1 on an error. The loop is there to pass over
// rows of a block that are marked deleted or absent.
int Fetch(Statement* statement, Diagnostic& diagnostic)
{
    for (;;)
    {
        // With 3 rows fetched the index goes 0, 1, 2; then 2 + 1 is no longer below 3 and the
        // driver is asked for the next block.
        if (!statement->bindings.empty() && statement->current + 1 < statement->fetched)
            ++statement->current;
        else
        {
            // Cleared before the call, so that after the end or an error no row of the old block
            // can be stepped to again.
            statement->fetched = 0;
            statement->current = 0;
            const SQLRETURN rc = SQLFetch(statement->handle);
            if (rc == SQL_NO_DATA)
                return 0;
            if (!SQL_SUCCEEDED(rc))
            {
                DiagnosticOf(SQL_HANDLE_STMT, statement->handle, diagnostic, "fetch failed");
                return -1;
            }
            // Unbound statements get one row for each SQLFetch and have no use for the block
            // counters or row states.
            if (statement->bindings.empty())
                return 1;
            if (statement->fetched == 0)
                return 0;
        }
        const SQLUSMALLINT status = statement->rowStatus[statement->current];
        // An error concerns this row alone, so it is reported when the row's turn comes, after the
        // good rows before it were given.
        if (status == SQL_ROW_ERROR)
        {
            DiagnosticOf(SQL_HANDLE_STMT, statement->handle, diagnostic, "fetch failed");
            return -1;
        }
        if (status != SQL_ROW_NOROW && status != SQL_ROW_DELETED)
            return 1;
    }
}

// A value taken from the bound buffer is not copied: its data points into the block and is
// overwritten when Fetch loads the next one.
bool GetText(Statement* statement, int column, Value& value, std::size_t limit, Diagnostic& diagnostic)
{
    if (statement->bindings.empty())
        return ReadValue(statement->handle, column, value, limit, diagnostic);
    const Binding& binding = statement->bindings[static_cast<std::size_t>(column) - 1];
    const SQLLEN indicator = binding.indicators[statement->current];
    if (indicator == SQL_NULL_DATA)
    {
        value.isNull = true;
        value.data = "";
        value.len = 0;
        return true;
    }
    // The indicator holds the full length even when the text was cut. In a buffer of 201 bytes a
    // length of 200 fits with its zero, while 201 does not and is read again below.
    if (indicator != SQL_NO_TOTAL && indicator >= 0 && indicator < binding.width)
    {
        value.isNull = false;
        value.data = binding.data.data() + static_cast<std::size_t>(binding.width) * statement->current;
        value.len = static_cast<std::size_t>(indicator) < limit ? static_cast<std::size_t>(indicator) : limit;
        return true;
    }
    // Longer than its buffer: read whole on its own, from the row's place in the block.
    if (statement->blockRows > 1)
    {
        // SQLSetPos counts rows from 1 and the block index from 0, so index 0 is row 1. Without
        // the move SQLGetData would not read from the row Fetch stands on.
        if (!statement->positionInBlock ||
            !SQL_SUCCEEDED(SQLSetPos(statement->handle, static_cast<SQLSETPOSIROW>(statement->current + 1),
                                     SQL_POSITION, SQL_LOCK_NO_CHANGE)))
        {
            DiagnosticOf(SQL_HANDLE_STMT, statement->handle, diagnostic, "a value is longer than its buffer");
            return false;
        }
    }
    return ReadValue(statement->handle, column, value, limit, diagnostic);
}

// Adds to the names already in the list. False means that no statement could be made or the
// catalog call failed; a catalog without matches is true.
bool ListTables(Connection* connection, bool views, std::vector<std::string>& names)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection->dbc, &statement)))
        return false;
    SQLCHAR type[8];
    std::strcpy(reinterpret_cast<char*>(type), views ? "VIEW" : "TABLE");
    const bool ok = SQL_SUCCEEDED(SQLTables(statement, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS));
    while (ok && SQL_SUCCEEDED(SQLFetch(statement)))
    {
        SQLCHAR name[256] = {0};
        SQLLEN indicator = 0;
        // Column 3 of the SQLTables result is the table name; rows where it is null are passed
        // over.
        if (SQL_SUCCEEDED(SQLGetData(statement, 3, SQL_C_CHAR, name, sizeof name, &indicator)) &&
            indicator != SQL_NULL_DATA)
            names.emplace_back(reinterpret_cast<const char*>(name));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return ok;
}

// Uses an environment of its own, as the list needs no connection. Failure to get one gives an
// empty list.
std::vector<std::string> ListDataSources()
{
    std::vector<std::string> names;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[256], description[256];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description,
                                        sizeof description, &descriptionLength)))
    {
        names.emplace_back(reinterpret_cast<const char*>(name));
        // SQL_FETCH_FIRST starts the list over, so leaving it in place would return the first
        // source again and again.
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}
} // namespace dqdbodbc
