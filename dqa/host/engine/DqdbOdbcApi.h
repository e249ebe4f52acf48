// The driver manager's calls as the ODBC driver of the engine needs them, behind plain types: the
// driver manager's headers and the system's types cannot meet in one source. Internal to the
// engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dqdbodbc
{
struct Diagnostic
{
    std::string state = "HY000";
    std::int32_t native = 0;
    std::string message;
};

struct ColumnInfo
{
    std::string name;
    std::int32_t type = 0; // DqdbType
    std::int32_t size = 0;
    std::int32_t scale = 0;
    bool nullable = true;
    bool known = true; // false: a driver type without an engine code
    std::string typeName;
};

class Connection;
class Statement;

// A connection for a driver manager's connection string; none with the diagnostic.
Connection* Connect(const std::string& connect, Diagnostic& diagnostic);
void Disconnect(Connection* connection);
bool QuotesWithDoubleQuote(Connection* connection);

// How a result's rows come from the driver: into bound buffers, many rows a fetch where that is
// safe for the driver and the columns, else one row a fetch; or each value asked for on its own.
enum class FetchMode
{
    Bound,
    ValueByValue
};

// Runs one statement; none with the diagnostic.
Statement* Execute(Connection* connection, const char* sql, std::size_t len, Diagnostic& diagnostic,
                   FetchMode mode = FetchMode::Bound);
void Free(Statement* statement);
int ColumnCount(Statement* statement);
long AffectedRows(Statement* statement);
ColumnInfo Describe(Statement* statement, int column); // 1-based
// The rows each fetch from the driver asks for.
std::size_t RowsPerFetch(Statement* statement);
// 1 a row, 0 the end, -1 an error.
int Fetch(Statement* statement, Diagnostic& diagnostic);

// A value of the current row as text: data points into the statement's buffers (or into spill for
// a value read on its own) and stays valid until the next fetch; it is followed by a zero byte.
struct Value
{
    const char* data = "";
    std::size_t len = 0;
    bool isNull = false;
    std::string spill;
};
// False on an error. A text is cut to limit bytes.
bool GetText(Statement* statement, int column, Value& value, std::size_t limit, Diagnostic& diagnostic);

bool ListTables(Connection* connection, bool views, std::vector<std::string>& names);
std::vector<std::string> ListDataSources();
} // namespace dqdbodbc
