// A cursor over one result of a database: it fetches forward from its driver and keeps every row
// it fetched, so that it can move back, to the first and last rows and to any position.
#pragma once

#include "dqa/host/engine/DqdbStatus.h"
#include "dqa/host/engine/DqdbTypes.h"

#include <memory>
#include <vector>

class DqdbDatabase;
class DqdbResult;

enum DqdbMove : USHORT
{
    DQDB_MOVE_NEXT = 0,
    DQDB_MOVE_PREVIOUS = 1,
    DQDB_MOVE_FIRST = 2,
    DQDB_MOVE_LAST = 3,
    DQDB_MOVE_RELATIVE = 4
};

class DqdbCursor
{
public:
    explicit DqdbCursor(DqdbDatabase& database);
    virtual ~DqdbCursor();
    DqdbCursor(const DqdbCursor&) = delete;
    DqdbCursor& operator=(const DqdbCursor&) = delete;

    const DqdbStatus& GetStatus() const { return m_status; }
    DqdbDatabase& GetDatabase() const { return m_database; }

    // Opens a result for the text: with native off the text must parse as one SELECT statement
    // (the parser's error otherwise), with native on it goes to the driver as it is. The two
    // further texts (qualifier and table) are kept for the caller and not interpreted.
    bool Open(const String& sql, bool native, const String& qualifier = String(),
              const String& table = String());
    // Keeps the text for Execute; it is checked to be a single statement.
    bool Prepare(const String& sql);
    // Runs the prepared text again (requery): the cache is dropped, the cursor before the first row.
    bool Execute();
    // Runs a text at once, any statement kind; a SELECT leaves a result.
    bool ExecuteDirect(const String& sql);
    void CloseResult();

    bool HasResult() const;
    bool IsAtEnd() const;   // after the last row (or an empty result)
    bool IsAtStart() const; // before the first row
    // Moves the current row: next, previous, first, last, or relative by count. False (with
    // NO_DATA_FOUND) when the move leaves the rows; the cursor then stands before the first or
    // after the last.
    bool Move(DqdbMove kind, LONG count = 0);
    // To the 1-based row.
    bool MoveTo(ULONG position);
    // 1-based current row, 0 before the first or after the last.
    LONG GetRowNumber() const;
    // The number of rows, -1 while the end has not been fetched.
    LONG GetRowCount() const;
    // The rows fetched so far.
    LONG GetFetchedCount() const { return static_cast<LONG>(m_rowCount); }
    // Rows changed by the last statement that was no query, -1 when unknown.
    LONG GetAffectedRows() const { return m_affected; }

    const DqdbColumnList& GetColumns() const { return m_columns; }
    // The current row: entry 0 the row marker, then one value per column. Every value is NULL
    // when there is no current row. The view follows the cursor's moves; it reads the stored row
    // in place, so it is good until the result closes.
    const DqdbRowView& GetRow() const { return m_current; }
    // Column by name (case-insensitive), 0 when none.
    USHORT FindColumn(const String& name) const;

    // Counted references: a new cursor holds one; the last Release deletes it.
    void Acquire() { ++m_refs; }
    void Release();

    const String& GetSql() const { return m_sql; }
    const String& GetQualifier() const { return m_qualifier; }
    const String& GetTable() const { return m_table; }

private:
    bool Run(const String& sql);
    bool FetchUpTo(ULONG count); // fetches until count rows are cached or the end is seen
    void SetCurrent(LONG row);   // 0 none, else 1-based

    DqdbDatabase& m_database;
    DqdbStatus m_status;
    std::unique_ptr<DqdbResult> m_result;
    DqdbColumnList m_columns;
    void ShowNoRow();

    // Every fetched row's values one after the other, without the row marker, in blocks of
    // whole rows: one allocation for many rows, and none moved as more come. The driver writes
    // each row in its place. A block holds 2^m_blockShift rows, so that a row is found without
    // a division.
    std::vector<std::vector<DqdbValue>> m_blocks;
    std::size_t m_rowCount = 0;
    unsigned m_blockShift = 0;
    DqdbRow m_noRow; // all NULL, as wide as the columns: the current row when there is none
    DqdbRowView m_current;
    LONG m_position = 0; // 0 before the first, rows + 1 after the last
    bool m_atEnd = false;
    bool m_endFetched = false;
    LONG m_affected = -1;
    ULONG m_refs = 1;
    String m_sql;
    String m_qualifier;
    String m_table;
};
