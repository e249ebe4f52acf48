// SQLite glue shared by the engine's drivers and its tests: a result over a prepared statement
// and the engine's type code of a declared column type. Internal to the engine.
#pragma once

#include "dqa/host/engine/DqdbDatabase.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The type code of a declared type ("CHAR(20)", "NUMERIC(8,2)", "DATE" ...), DQDB_TYPE_NONE for
// an empty one; size and scale from its parentheses.
LONG DqdbTypeFromDeclared(const char* declared, LONG& size, LONG& scale);

class DqdbSqliteResult : public DqdbResult
{
public:
    // Takes the statement; it has not been stepped yet.
    DqdbSqliteResult(sqlite3* db, sqlite3_stmt* statement);
    ~DqdbSqliteResult() override;

    void DescribeColumns(DqdbColumnList& columns) override;
    bool Fetch(DqdbValue* values, std::size_t width, DqdbStatus& status) override;
    bool HasRows() const override { return m_hasRows; }
    LONG GetAffectedRows() const override { return m_affected; }

    // Runs the first step; false with the status on an error.
    bool Start(DqdbStatus& status);
    sqlite3_stmt* GetStatement() const { return m_statement; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement;
    bool m_hasRows = false;
    bool m_pending = false; // a row stepped to and not yet fetched
    bool m_done = false;
    LONG m_affected = -1;
};

// A value set as a result of SQLite gives it: an integer with its digits, a real with the
// shortest text that reads back as it (false, the value untouched, for a real SQLite writes in
// its own way), a text with the number it starts with.
void DqdbSetInteger(DqdbValue& value, std::int64_t number);
bool DqdbSetPlainReal(DqdbValue& value, double number);
void DqdbSetCellText(DqdbValue& value, const char* text, std::size_t len);

// SQLite's own text of a real, as a result of the connection writes it.
class DqdbSqliteRealText
{
public:
    explicit DqdbSqliteRealText(sqlite3* db) : m_db(db) {}
    ~DqdbSqliteRealText();
    DqdbSqliteRealText(const DqdbSqliteRealText&) = delete;
    DqdbSqliteRealText& operator=(const DqdbSqliteRealText&) = delete;
    // The value set to the real and that text; false when SQLite gave none.
    bool Write(double number, DqdbValue& value);

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// The SQLite error of a connection as a status.
void DqdbSqliteError(sqlite3* db, int rc, DqdbStatus& status, const char* source);
