// Every call of the plug-in into the database engine and into the data-source settings that
// the engine's side of the plug-in provides, in one place: the engine is an outside module of
// the host, and this is the whole of what the plug-in asks of it.
#pragma once

#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDatabase.h"

namespace DqaEngine
{
DqdbDatabase* OpenDatabase(const String& connectString);
bool NextName(DqdbDatabase& database, bool restart, String& name);
DqdbCursor* CreateCursor(DqdbDatabase& database);
bool OpenCursor(DqdbCursor& cursor, const String& sql, bool native);
void ReleaseCursor(DqdbCursor* cursor);
bool Move(DqdbCursor& cursor, DqdbMove kind, LONG count);
bool MoveTo(DqdbCursor& cursor, ULONG position);
LONG GetRowNumber(const DqdbCursor& cursor);
LONG GetRowCount(const DqdbCursor& cursor);
bool IsAtStart(const DqdbCursor& cursor);
bool IsAtEnd(const DqdbCursor& cursor);
// The table of a query over exactly one table with at least one column, else empty.
String GetSingleTable(const String& sql);

// The data-source settings: the stored connection string of a name (its password placeholder
// completed), the remembered data source (framework path entry 1) and
// the database directory (entry 26).
String GetConnectString(const String& dataSource);
String GetDataSourceNames();
void SetLastDataSource(const String& name);
String GetDatabasePath();
void SetDatabasePath(const String& path);
} // namespace DqaEngine
