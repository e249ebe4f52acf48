/*
 * Merges the rows of the current address table into a newer table file lying beside it, then swaps
 * the two files. The connect string gives the path of the current table; the same string with only
 * its dsn replaced opens the newer one. Rows are copied one INSERT at a time while both databases
 * are open. The renames follow once both are closed, and no file is touched when either database
 * fails to open.
 */
#include "dqa/DqaAddressMigration.h"

#include "dqa/DqaAddressTable.h"
#include "dqa/DqaSqlStatement.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/DqdbHostPath.h"
#include "dqa/host/engine/DqdbKeyList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
// The path of another file in the same folder, in the path's own spelling.
String Beside(const String& path, const char* leaf)
{
    // The cut lies just behind the last separator of either kind: "data/addr.dbf" gives
    // "data/addrnew.dbf", and a path without a separator gives the leaf alone.
    USHORT cut = 0;
    for (USHORT i = 0; i < path.Len(); ++i)
        if (path[i] == '/' || path[i] == '\\')
            cut = static_cast<USHORT>(i + 1);
    return path.Copy(0, cut) + String(leaf);
}

bool Exists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

void CopyRows(DqdbDatabase& from, DqdbDatabase& to)
{
    std::unique_ptr<DqdbCursor> source(from.CreateTableCursor(DqaAddressTable::TableNameOf(from)));
    const String table = DqaAddressTable::TableNameOf(to);
    std::unique_ptr<DqdbCursor> target(to.CreateTableCursor(table));
    if (!source || !target || !source->HasResult() || !target->HasResult())
        return;
    // Only the columns both tables have: a newer table may have fewer.
    const std::size_t count = std::min(source->GetColumns().size(), target->GetColumns().size());
    String columns;
    for (std::size_t i = 1; i < count; ++i)
        columns += (i > 1 ? "," : "") + to.QuoteName(target->GetColumns()[i].name);
    target->CloseResult();
    if (count < 2)
        return;
    const String insert =
        String("INSERT INTO ") + to.QuoteName(table) + String(" (") + columns + String(") VALUES (");
    for (bool row = source->Move(DQDB_MOVE_FIRST); row; row = source->Move(DQDB_MOVE_NEXT))
    {
        String values;
        for (std::size_t i = 1; i < count; ++i)
        {
            const DqdbValue& value = source->GetRow()[i];
            // Empty text is stored as NULL, the same way DqaAddressTable writes its records.
            values += (i > 1 ? "," : "") + (value.isNull || !value.text.Len()
                                                ? String("NULL")
                                                : DqaSqlStatement::QuoteLiteral(value.text));
        }
        // A row the newer table refuses is left out; the others still come.
        target->ExecuteDirect(insert + values + String(")"));
        target->CloseResult();
    }
}
} // namespace

bool DqaMigrateAddressTable(const String& connectString)
{
    DqdbKeyList keys(connectString);
    const String dsn = keys.GetText(String("dsn"));
    const std::string tablePath = DqdbHostPathOf(dsn);
    const String newer = Beside(dsn, "addrnew.dbf");
    const std::string newerPath = DqdbHostPathOf(newer);
    if (tablePath.empty() || !Exists(newerPath))
        return true;
    keys.SetValue(String("dsn"), newer);
    bool opened = false;
    {
        std::unique_ptr<DqdbDatabase> to(DqdbEngine::Get().OpenDatabase(keys.Write()));
        std::unique_ptr<DqdbDatabase> from(DqdbEngine::Get().OpenDatabase(connectString));
        opened = to && to->IsOpen() && from && from->IsOpen();
        if (opened)
            CopyRows(*from, *to);
    } // both files are closed before they move
    if (!opened)
        return true;
    std::string backup = tablePath;
    const std::size_t dot = backup.rfind('.');
    const std::size_t slash = backup.rfind('/');
    // Only a dot behind the last slash starts an extension: "/data/addr.dbf" becomes
    // "/data/addr.bak", while "/data/v1.2/addr" keeps its folder name and becomes
    // "/data/v1.2/addr.bak".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        backup.resize(dot);
    backup += ".bak";
    // An earlier backup is removed first, because on some platforms rename fails when the target
    // exists.
    std::remove(backup.c_str());
    if (std::rename(tablePath.c_str(), backup.c_str()) != 0)
        return false;
    // Without the second move the table would be gone: the old one comes back.
    if (std::rename(newerPath.c_str(), tablePath.c_str()) != 0)
        std::rename(backup.c_str(), tablePath.c_str());
    return false;
}
