/*
 * Counts the address rows that fit a name and, when exactly one does, fetches its e-mail address
 * or URL. The COUNT queries run in turn on one cursor, and the first that finds a row fixes the
 * condition, the matched field and the return value. A last query reuses that same condition to
 * read the value. Both output arguments are cleared before anything can fail, so an early return
 * leaves them empty and 0.
 */
#include "dqa/DqaAddressLookup.h"

#include "dqa/DqaAddressTable.h"
#include "dqa/DqaObject.h"
#include "dqa/DqaSqlStatement.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDatabase.h"

#include <memory>

USHORT DqaLookupAddress(DqdbDatabase& database, const String& name, String& result, USHORT kind,
                        USHORT& matchedField, DqaObject* module)
{
    result = String();
    matchedField = 0;
    const String table = database.QuoteName(DqaAddressTable::TableNameOf(database));
    std::unique_ptr<DqdbCursor> cursor(database.CreateCursor());
    if (!table.Len() || !cursor)
        return 0;
    const bool email = kind == DQA_LOOKUP_EMAIL;
    const char* first = email ? "LastName" : "Company";
    const char* second = email ? "Company" : "LastName";
    const String literal = DqaSqlStatement::QuoteLiteral(name);
    const String prefix = DqaSqlStatement::QuoteLiteral(name + String("%"));
    const struct
    {
        const char* column;
        const String& test;
        bool like;
    } steps[] = {
        {first, literal, false}, {second, literal, false}, {first, prefix, true}, {second, prefix, true}};
    ULONG count = 0;
    String condition;
    const char* column = nullptr;
    for (const auto& step : steps)
    {
        condition =
            String(" WHERE ") + String(step.column) + String(step.like ? " LIKE " : " = ") + step.test;
        cursor->CloseResult();
        cursor->ExecuteDirect(String("SELECT COUNT(*) FROM ") + table + condition);
        // A failed step is reported and skipped. The count is still 0 at this point, since a
        // positive one would have left the loop.
        if (DqaAddressTable::ReportFailure(*cursor, module) || !cursor->Move(DQDB_MOVE_FIRST))
            continue;
        const DqdbRowView& row = cursor->GetRow();
        // The selected values start at row[1], so the one COUNT value needs a row of at least two
        // entries.
        count = row.size() > 1 && row[1].number > 0 ? static_cast<ULONG>(row[1].number) : 0;
        if (count)
        {
            column = step.column;
            break;
        }
    }
    if (column)
        matchedField = String(column) == "LastName" ? 1 : 2;
    if (count == 1)
    {
        cursor->CloseResult();
        cursor->ExecuteDirect(String("SELECT ") + String(email ? "EMail" : "URL") + String(" FROM ") + table +
                              condition);
        if (!DqaAddressTable::ReportFailure(*cursor, module) && cursor->Move(DQDB_MOVE_FIRST) &&
            cursor->GetRow().size() > 1 && !cursor->GetRow()[1].isNull)
            result = cursor->GetRow()[1].text;
    }
    cursor->CloseResult();
    // More than 65535 matches are returned as 65535; a plain cast would turn 65536 into 0, which
    // means no match.
    return count > 0xFFFF ? 0xFFFF : static_cast<USHORT>(count);
}
