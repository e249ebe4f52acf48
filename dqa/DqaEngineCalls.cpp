/*
 * Forwards the plug-in's requests to the engine, its cursors and the data-source settings, and
 * keeps no state between calls. The usual path is OpenDatabase, then CreateCursor on that
 * database, then OpenCursor with a statement, then moves and position queries, and ReleaseCursor
 * at the end. The settings functions build a DqaDatabasesConfig for the one call or go to the
 * application's settings. Only GetSingleTable has logic of its own: it parses a query and counts
 * what the parser reports.
 */
#include "dqa/DqaEngineCalls.h"

#include "dqa/DqaDatabasesConfig.h"

#include "dqa/host/fw/FwApp.h"
#include "gui/app/Config.h"

#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/DqdbStatement.h"

namespace DqaEngine
{
DqdbDatabase* OpenDatabase(const String& connectString)
{
    return DqdbEngine::Get().OpenDatabase(connectString);
}

bool NextName(DqdbDatabase& database, bool restart, String& name)
{
    return database.GetNextName(restart, DQDB_NAMES_TABLES, name);
}

DqdbCursor* CreateCursor(DqdbDatabase& database)
{
    return database.CreateCursor(200);
}

bool OpenCursor(DqdbCursor& cursor, const String& sql, bool native)
{
    return cursor.Open(sql, native, String(), String());
}

void ReleaseCursor(DqdbCursor* cursor)
{
    // Null is accepted here, so callers can release without testing first.
    if (cursor)
        cursor->Release();
}

bool Move(DqdbCursor& cursor, DqdbMove kind, LONG count)
{
    return cursor.Move(kind, count);
}

bool MoveTo(DqdbCursor& cursor, ULONG position)
{
    return cursor.MoveTo(position);
}

LONG GetRowNumber(const DqdbCursor& cursor)
{
    return cursor.GetRowNumber();
}

LONG GetRowCount(const DqdbCursor& cursor)
{
    return cursor.GetRowCount();
}

bool IsAtStart(const DqdbCursor& cursor)
{
    return cursor.IsAtStart();
}

bool IsAtEnd(const DqdbCursor& cursor)
{
    return cursor.IsAtEnd();
}

namespace
{
// Collects what the statement reports. m_table holds the last table reported, so it means
// something only while m_tables is 1.
class TableCounter : public DqdbStatement
{
public:
    void AddTable(const String& table, const String&, const String&) override
    {
        ++m_tables;
        m_table = table;
    }
    void AddColumn(const String&) override { ++m_columns; }

    int m_tables = 0;
    int m_columns = 0;
    String m_table;
};
} // namespace

String GetSingleTable(const String& sql)
{
    TableCounter counter;
    if (!counter.Parse(sql))
        return String();
    // Both reports must run before the counts are read. A join of two tables gives m_tables 2 and
    // so an empty result, although m_table then holds the second name.
    counter.ReportTables();
    counter.ReportColumns();
    return counter.m_tables == 1 && counter.m_columns > 0 ? counter.m_table : String();
}

// The data sources as the settings group "Databases" holds them, a remembered password from its
// store, a placeholder completed by asking.
String GetConnectString(const String& dataSource)
{
    return DqaDataSources::CompleteConnectString(DqaDatabasesConfig().ReadConnectString(dataSource));
}

String GetDataSourceNames()
{
    return DqaDataSources::GetDataSourceNames();
}

void SetLastDataSource(const String& name)
{
    DqaDatabasesConfig().SetLastDataSource(name);
}

String GetDatabasePath()
{
    return DqaDatabasesConfig().GetDatabasePath();
}

void SetDatabasePath(const String& path)
{
    FwApp::Get().GetSettings().SetPath(26, path);
}
} // namespace DqaEngine
