// SQLite glue shared by the engine's drivers and its tests: a result over a prepared statement
// and the engine's type code of a declared column type. Internal to the engine.
#pragma once

#include "dqa/host/engine/DqdbDatabase.h"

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

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement;
    bool m_hasRows = false;
    bool m_pending = false; // a row stepped to and not yet fetched
    bool m_done = false;
    LONG m_affected = -1;
};

// The SQLite error of a connection as a status.
void DqdbSqliteError(sqlite3* db, int rc, DqdbStatus& status, const char* source);
