/*
 * Composes SELECT texts from the parts of a parsed statement, which stays unchanged. The functions
 * share SelectFrom for the columns and tables and differ in which condition and sort they append
 * after it. The caller gets plain text back; nothing is run here.
 */
#include "dqa/DqaBrowseStatements.h"

namespace
{
String SelectFrom(const DqaSqlStatement& statement)
{
    String text("SELECT ");
    text += statement.AppendColumnList();
    text += " FROM ";
    text += statement.AppendTableList();
    return text;
}
} // namespace

String DqaBrowseFilterText(const DqaSqlStatement& statement, const String& where)
{
    String text = SelectFrom(statement);
    // Nothing is put between the tables and this text, so it must bring its own keyword and
    // leading space.
    text += where;
    text += statement.AppendOrderBy();
    return text;
}

String DqaBrowseOrderText(const DqaSqlStatement& statement, const String& orderBy)
{
    String text = SelectFrom(statement);
    text += statement.AppendWhere();
    text += orderBy;
    return text;
}

String DqaBrowseSortText(const DqaSqlStatement& statement, const String& column, BOOL descending)
{
    DqaSqlOrder order;
    order.column = column;
    order.descending = descending ? 1 : 0;
    String text = SelectFrom(statement);
    text += statement.AppendWhere();
    // The list holds just the new order, so the statement's own sort is left out.
    text += statement.AppendOrderBy(DqaSqlOrderList{order});
    return text;
}

String DqaBrowseAutoFilterText(const DqaSqlStatement& statement, const String& column, const String& value)
{
    DqaSqlCondition condition;
    condition.column = column;
    condition.op = 'a';
    condition.value = value;
    condition.type = statement.GetColumnType(column);
    condition.connector = 255;
    String text = SelectFrom(statement);
    const String where = statement.AppendWhere();
    // An empty text means the statement has no condition, and the new one then needs the WHERE
    // keyword instead of AND.
    if (where.Len())
    {
        text += where;
        text += " AND ";
    }
    else
        text += " WHERE ";
    text += statement.AppendConditions(DqaSqlConditionList{condition});
    text += statement.AppendOrderBy();
    return text;
}

String DqaBrowseClearFilterText(const DqaSqlStatement& statement, BOOL native, const String& defaultTable,
                                BOOL& clearNative)
{
    // Set first, so the caller gets a definite value on each way out.
    clearNative = FALSE;
    if (native)
    {
        clearNative = TRUE;
        return String();
    }
    // SelectFrom writes neither condition nor sort, so the sort order goes along with the filter.
    if (statement.IsSimpleTable())
        return SelectFrom(statement);
    if (!defaultTable.Len())
        return String();
    String text("SELECT * FROM ");
    text += defaultTable;
    return text;
}
