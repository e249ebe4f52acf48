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
    bool connected = false;
};

class Statement
{
public:
    SQLHSTMT handle = SQL_NULL_HSTMT;
    SQLSMALLINT columns = 0;
    SQLLEN affected = -1;
};

namespace
{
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
} // namespace

Connection* Connect(const std::string& connect, Diagnostic& diagnostic)
{
    Connection* connection = new Connection;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &connection->env)))
    {
        diagnostic.message = "no ODBC environment";
        delete connection;
        return nullptr;
    }
    SQLSetEnvAttr(connection->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, connection->env, &connection->dbc)))
    {
        DiagnosticOf(SQL_HANDLE_ENV, connection->env, diagnostic, "no ODBC connection");
        Disconnect(connection);
        return nullptr;
    }
    std::vector<SQLCHAR> text(connect.begin(), connect.end());
    text.push_back(0);
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(connection->dbc, nullptr, text.data(), SQL_NTS, out, sizeof out,
                                          &outLength, SQL_DRIVER_NOPROMPT);
    // Both strings may hold the password: they go no further.
    std::memset(text.data(), 0, text.size());
    std::memset(out, 0, sizeof out);
    if (!SQL_SUCCEEDED(rc))
    {
        DiagnosticOf(SQL_HANDLE_DBC, connection->dbc, diagnostic, "cannot connect");
        Disconnect(connection);
        return nullptr;
    }
    connection->connected = true;
    return connection;
}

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
    if (!SQL_SUCCEEDED(SQLGetInfo(connection->dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)))
        return true;
    return quote[0] == '"';
}

Statement* Execute(Connection* connection, const char* sql, std::size_t len, Diagnostic& diagnostic)
{
    Statement* statement = new Statement;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection->dbc, &statement->handle)))
    {
        DiagnosticOf(SQL_HANDLE_DBC, connection->dbc, diagnostic, "no statement");
        delete statement;
        return nullptr;
    }
    std::vector<SQLCHAR> text(sql, sql + len);
    text.push_back(0);
    const SQLRETURN rc = SQLExecDirect(statement->handle, text.data(), static_cast<SQLINTEGER>(len));
    if ((!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) ||
        !SQL_SUCCEEDED(SQLNumResultCols(statement->handle, &statement->columns)))
    {
        DiagnosticOf(SQL_HANDLE_STMT, statement->handle, diagnostic, "the statement failed");
        Free(statement);
        return nullptr;
    }
    if (statement->columns == 0 && !SQL_SUCCEEDED(SQLRowCount(statement->handle, &statement->affected)))
        statement->affected = -1;
    return statement;
}

void Free(Statement* statement)
{
    if (!statement)
        return;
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
        info.size = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(size);
        info.scale = decimals;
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

int Fetch(Statement* statement, Diagnostic& diagnostic)
{
    const SQLRETURN rc = SQLFetch(statement->handle);
    if (rc == SQL_NO_DATA)
        return 0;
    if (!SQL_SUCCEEDED(rc))
    {
        DiagnosticOf(SQL_HANDLE_STMT, statement->handle, diagnostic, "fetch failed");
        return -1;
    }
    return 1;
}

bool GetText(Statement* statement, int column, std::string& text, bool& isNull, std::size_t limit,
             Diagnostic& diagnostic)
{
    text.clear();
    isNull = false;
    char buffer[4096];
    for (;;)
    {
        SQLLEN indicator = 0;
        const SQLRETURN got = SQLGetData(statement->handle, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR,
                                         buffer, sizeof buffer, &indicator);
        if (got == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(got))
        {
            DiagnosticOf(SQL_HANDLE_STMT, statement->handle, diagnostic, "cannot read a value");
            return false;
        }
        if (indicator == SQL_NULL_DATA)
        {
            isNull = true;
            return true;
        }
        const bool more = got == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer));
        text.append(buffer, more ? sizeof buffer - 1 : static_cast<std::size_t>(indicator));
        if (!more || text.size() >= limit)
        {
            if (text.size() > limit)
                text.resize(limit);
            return true;
        }
    }
}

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
        if (SQL_SUCCEEDED(SQLGetData(statement, 3, SQL_C_CHAR, name, sizeof name, &indicator)) &&
            indicator != SQL_NULL_DATA)
            names.emplace_back(reinterpret_cast<const char*>(name));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return ok;
}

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
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}
} // namespace dqdbodbc
