// The statement texts the record browse view writes: "SELECT ", the statement's columns,
// " FROM ", its tables, then a condition part and a sort part; each is built from the document's
// statement object so that the user's columns and tables stay as they were.
#pragma once

#include "dqa/DqaSqlStatement.h"

// Filter dialog: its WHERE text, the statement's sort kept.
String DqaBrowseFilterText(const DqaSqlStatement& statement, const String& where);
// Sort dialog: its ORDER BY text, the statement's condition kept.
String DqaBrowseOrderText(const DqaSqlStatement& statement, const String& orderBy);
// Sort up or down by one column: any earlier sort order is replaced.
String DqaBrowseSortText(const DqaSqlStatement& statement, const String& column, BOOL descending);
// The automatic filter: column = the cell's value (empty for no value), ANDed to the statement's
// own condition.
String DqaBrowseAutoFilterText(const DqaSqlStatement& statement, const String& column, const String& value);
// Removing the filter. A native statement leaves an empty text (clearNative is then set); a
// simple single-table query keeps its columns and tables; any other becomes
// "SELECT * FROM " and the default table, or empty without one.
String DqaBrowseClearFilterText(const DqaSqlStatement& statement, BOOL native, const String& defaultTable,
                                BOOL& clearNative);
