// An open database of the engine: an ODBC connection, or the dBase files of a folder seen through
// an in-memory SQLite connection. The engine makes them (DqdbEngine::OpenDatabase).
#pragma once

#include "dqa/host/engine/DqdbStatus.h"
#include "dqa/host/engine/DqdbTypes.h"
#include "tools/containers/Link.h"

#include <cstddef>
#include <memory>
#include <vector>

class DqdbCursor;
class DqdbParseTree;
class DqdbResult;

// Capability numbers of GetCapability.
enum DqdbCapability : ULONG
{
    DQDB_CAP_UPDATE = 8,       // rows of a table can be changed
    DQDB_CAP_INSERT = 9,       // rows can be added
    DQDB_CAP_DELETE = 10,      // rows can be deleted
    DQDB_CAP_POSITION = 11,    // a cursor moves to any row and back
    DQDB_CAP_ROWID = 12,       // a table row keeps a number (its rowid) for its life
    DQDB_CAP_ROW_COUNT = 21,   // a cursor tells the rows it has fetched
    DQDB_CAP_QUOTE_NAMES = 22, // names are quoted with double quotes
    DQDB_CAP_NATIVE_SQL = 23   // texts can go to the driver without the engine's parser
};

// Kinds of GetNextName.
enum DqdbNameKind : LONG
{
    DQDB_NAMES_TABLES = 0,
    DQDB_NAMES_VIEWS = 1
};

class DqdbDatabase
{
public:
    virtual ~DqdbDatabase();
    DqdbDatabase(const DqdbDatabase&) = delete;
    DqdbDatabase& operator=(const DqdbDatabase&) = delete;

    DqdbStatus& GetStatus() { return m_status; }
    const DqdbStatus& GetStatus() const { return m_status; }
    bool IsOpen() const { return m_open; }
    const String& GetDriverType() const { return m_type; }

    // Called with the status record whenever an operation of this database or its cursors ends
    // in ERROR.
    void SetStatusLink(const Link& link) { m_statusLink = link; }
    const Link& GetStatusLink() const { return m_statusLink; }
    virtual void StatusLinkChanged() {}
    void ReportStatus(const DqdbStatus& status);

    virtual bool GetCapability(ULONG number) const;

    // From the connection string's "table" (qualifier before a '.', when there is one).
    const String& GetDefaultQualifier() const { return m_defaultQualifier; }
    const String& GetDefaultTable() const { return m_defaultTable; }

    // The names of a kind one by one: restart from the first with restart set; false after the
    // last.
    bool GetNextName(bool restart, LONG kind, String& name);

    // A cursor without a result yet (value as the plug-in passes it, 200).
    DqdbCursor* CreateCursor(LONG value = 200);
    // A cursor over all rows of a table ("SELECT * FROM" it, the name quoted).
    DqdbCursor* CreateTableCursor(const String& table, const String& qualifier = String());
    // A cursor with the statement already run; check its status.
    DqdbCursor* CreateStatementCursor(const String& sql);
    // Runs the statement a parse tree was read from.
    DqdbCursor* ExecuteParseTree(const DqdbParseTree& tree);
    // Runs a text as the driver takes it (one statement).
    DqdbCursor* ExecuteDirect(const String& sql);

    // Quotes a name when the database quotes names.
    String QuoteName(const String& name) const;

    // For cursors: a driver result for one statement, or none with the status set.
    virtual std::unique_ptr<DqdbResult> Run(const String& sql, DqdbStatus& status) = 0;

    // For cursors: the blocks a closed result stored its rows in, emptied, for the next result
    // to fill (a requery refills as many); an empty block when there is none.
    std::vector<DqdbValue> TakeRowBlock();
    void GiveRowBlocks(std::vector<std::vector<DqdbValue>>& blocks);

protected:
    DqdbDatabase(const String& type);
    virtual bool ListNames(LONG kind, std::vector<String>& names) = 0;

    DqdbStatus m_status;
    bool m_open = false;
    String m_type;
    String m_defaultQualifier;
    String m_defaultTable;

private:
    Link m_statusLink;
    std::vector<String> m_names;
    std::size_t m_nextName = 0;
    std::vector<std::vector<DqdbValue>> m_spareBlocks;
};

// One result of a driver: its columns, then its rows one at a time. Internal to the engine's
// cursors and drivers.
class DqdbResult
{
public:
    virtual ~DqdbResult() = default;
    // Columns from entry 1 on (entry 0 is filled by the cursor).
    virtual void DescribeColumns(DqdbColumnList& columns) = 0;
    // The next row's values, one for each column described, written where the cursor keeps them:
    // each one set, in room of fresh values (a block given back for reuse is emptied, only its
    // memory kept); a column the driver has no value for is NULL. False at the end or on an
    // error (status set).
    virtual bool Fetch(DqdbValue* values, std::size_t width, DqdbStatus& status) = 0;
    virtual bool HasRows() const = 0; // a query, not an update
    virtual LONG GetAffectedRows() const { return -1; }
};
