// The graphic query design without its windows: the table windows' records, the joins between
// their fields and the grid columns, and the composition of one SELECT statement from them.
// The join view and the field grid edit this model; the design window composes and reads it.
#pragma once

#include "dqa/DqaTableLayout.h"
#include "tools/Types.h"
#include "tools/text/String.h"

#include <functional>
#include <vector>

struct DqaDesignColumn
{
    String name;
    LONG type = 0;
    LONG key = 0; // 1 for a key column
};

struct DqaDesignTable
{
    String table; // as written in the FROM part, may begin with a double quote
    String alias; // without double quotes
    USHORT aliasNumber = 0;
    String qualifier;
    std::vector<DqaDesignColumn> fields; // entry 0 is "*"
    Rectangle rect{0, 0, -32767, -32767};
};

struct DqaDesignJoin
{
    std::size_t window0 = 0;
    std::size_t window1 = 0;
    LONG position0 = 0;
    LONG position1 = 0;
    String field1;
    String field0;
};

// A field picked from a table window.
struct DqaTabDragInfo
{
    String field;
    String table;
    String alias;
    String qualifier;
    std::size_t window = 0;
    LONG position = 0;
    LONG type = 0;
    LONG key = 0;
};

struct DqaDesignField
{
    String table;
    String alias;
    String field; // empty: a free column
    String qualifier;
    BYTE visible = 0;
    std::size_t window = 0;
    String criteria[3];
    LONG type = 0;
    LONG sort = 0; // 0 none, 1 ascending, 2 descending
};

class DqaDesignModel
{
public:
    // Gives the fields of a table (without the "*" entry); false when it has none to give.
    using FieldSource = std::function<bool(const String& qualifier, const String& table,
                                           std::vector<DqaDesignColumn>& fields)>;

    DqaDesignModel(FieldSource source, bool quoteNames);

    // A new table window; an empty alias is derived from the table's name.
    std::size_t AddTable(const String& qualifier, const String& table, const String& alias);
    // The first free grid column receives the field; 5 free ones follow when none is left.
    std::size_t InsertField(const DqaTabDragInfo& info, bool visible);
    void RemoveFieldsOfAlias(const String& alias);
    // Column -1 takes the first free column (5 are appended when none is left), any other is
    // overwritten keeping its criteria and sort; a free one always stays after it.
    std::size_t PlaceField(const DqaTabDragInfo& info, LONG column, bool visible);
    std::size_t AppendColumns(std::size_t count);
    // Columns of the alias (case-sensitive) become free columns in their places.
    void ReplaceColumnsOfAlias(const String& alias);
    void ReplaceColumn(std::size_t column);
    // Removes the window, its joins and its grid columns; the windows after it move up one place.
    // The number of joins removed.
    std::size_t RemoveTable(std::size_t window);
    // False when an equal join is already held.
    bool AddJoin(const DqaDesignJoin& join);
    void ClearDesign(bool addColumns);

    String ComposeSql();
    String ComposeWhere(USHORT& orCount) const;
    String ComposeOrderBy() const;
    String ComposeCondition(const String& criterion, LONG type) const;

    String QuoteName(const String& name) const;
    // A plain identifier as it is, anything else quoted whatever the quoting setting.
    static String QuoteIfNeeded(const String& name);
    // A field of a window as a drag record, none when the window lacks it (case ignored).
    bool FindField(std::size_t window, const String& name, DqaTabDragInfo& info) const;

    std::vector<DqaDesignTable>& GetTables() { return m_tables; }
    const std::vector<DqaDesignTable>& GetTables() const { return m_tables; }
    const std::vector<DqaDesignJoin>& GetJoins() const { return m_joins; }
    std::vector<DqaDesignField>& GetFields() { return m_fields; }
    const std::vector<DqaDesignField>& GetFields() const { return m_fields; }
    std::vector<DqaTableLayout>& GetLayoutRecords() { return m_layouts; }
    const String& GetLastStatement() const { return m_lastStatement; }
    void SetLastStatement(const String& text) { m_lastStatement = text; }

private:
    String QuoteAlias(const String& alias) const;
    String AliasPrefix(const String& alias) const;
    String AllFieldsText(const DqaDesignTable& table) const;
    void AddFreeColumns();

    FieldSource m_source;
    bool m_quoteNames = false;
    std::vector<DqaDesignTable> m_tables;
    std::vector<DqaDesignJoin> m_joins;
    std::vector<DqaDesignField> m_fields;
    std::vector<DqaTableLayout> m_layouts;
    String m_lastStatement;
};
