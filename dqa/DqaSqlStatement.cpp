/*
 * Turns a parsed SELECT statement into lists and writes its clauses back as SQL. Prepare parses
 * the text, empties the lists and then runs the report calls, which fill them through the Add
 * overrides. Later steps lean on earlier ones: names carry a table part only when more than one
 * table is listed, and a condition takes its type from the catalogue. The Append methods build
 * each clause from these lists or from one the caller passes in, and FormatValue decides whether a
 * value goes in as a number or as a literal.
 */
#include "dqa/DqaSqlStatement.h"

#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/engine/DqdbSqlText.h"
#include "gui/app/Application.h"
#include "tools/intl/International.h"

#include <memory>
#include <string>

namespace
{
// The position in this table is the operator code less 'a': 'a' is "=", 'g' is LIKE, 'h' is IS
// NULL and 'j' is NOT LIKE. Reordering it would change what the codes mean.
const char* const kOperators[] = {"=",  "<>",   "<",       "<=",          ">",
                                  ">=", "LIKE", "IS NULL", "IS NOT NULL", "NOT LIKE"};

String Joined(const String& table, const String& column)
{
    if (table.Len() == 0)
        return column;
    String text = table;
    text += ".";
    text += column;
    return text;
}

bool IsNumericType(LONG type)
{
    return type == 1 || type == 5 || type == 6 || (type >= 8 && type <= 14);
}
} // namespace

String DqaSqlCondition::GetColumnText() const
{
    return Joined(table, column);
}

String DqaSqlOrder::GetColumnText() const
{
    return expression ? column : Joined(table, column);
}

DqaSqlStatement::DqaSqlStatement(const String& text, DqdbDatabase* connection)
    : m_quoteNames(connection && connection->GetCapability(DQDB_CAP_QUOTE_NAMES))
{
    Prepare(text, connection);
}

DqaSqlStatement::~DqaSqlStatement()
{
    ClearLists();
}

void DqaSqlStatement::ClearLists()
{
    m_tables.clear();
    m_tableTexts.clear();
    m_columns.clear();
    m_columnIsSql.clear();
    m_catalogue.clear();
    m_allColumnNames.clear();
    m_groups.clear();
    m_order.clear();
}

void DqaSqlStatement::Prepare(const String& text, DqdbDatabase* connection)
{
    m_connection = connection;
    const bool parsed = Parse(text);
    // Emptied even when parsing failed, so that no entries of the previous statement stay behind.
    ClearLists();
    if (!connection || !parsed)
        return;
    // Tables come first because the catalogue is read table by table and the Add methods test how
    // many there are. The catalogue must precede the conditions, which look up their column types
    // in it.
    ReportTables();
    ReadCatalogue();
    ReportColumns();
    ReportCondition();
    ReportOrder();
}

String DqaSqlStatement::QuoteName(const String& name) const
{
    return m_quoteNames ? DqdbQuoteName(name) : name;
}

void DqaSqlStatement::SplitColumnName(const String& text, String& table, String& column) const
{
    // With a single table a point is taken as part of the column name. With several, the first
    // point divides: "T.a.b" gives "T" and "a.b".
    const USHORT dot = m_tables.size() > 1 ? text.Search('.') : STRING_NOTFOUND;
    table = dot == STRING_NOTFOUND ? String() : String(text, 0, dot);
    column = dot == STRING_NOTFOUND ? text : String(text, static_cast<USHORT>(dot + 1), STRING_LEN);
}

String DqaSqlStatement::QualifiedName(const String& table, const String& column) const
{
    if (table.Len() == 0)
        return QuoteName(column);
    String text = QuoteName(table);
    text += ".";
    text += QuoteName(column);
    return text;
}

void DqaSqlStatement::AddTable(const String& table, const String& qualifier, const String& alias)
{
    // An alias equal to the table's name is dropped, so "T" with alias "T" is written once.
    DqaSqlTable record{qualifier, table, alias.Len() != 0 && !(alias == table) ? alias : String()};
    String text;
    if (qualifier.Len() != 0)
    {
        text += QuoteName(qualifier);
        text += ".";
    }
    text += QuoteName(table);
    if (record.alias.Len() != 0)
    {
        text += " ";
        text += QuoteName(record.alias);
    }
    m_tables.push_back(record);
    m_tableTexts.push_back(text);
}

void DqaSqlStatement::AddColumn(const String& column)
{
    m_columns.push_back(column);
    m_columnIsSql.push_back(false);
}

void DqaSqlStatement::AddExpressionColumn(const String& sql)
{
    m_columns.push_back(sql);
    m_columnIsSql.push_back(true);
}

void DqaSqlStatement::AddSortEntry(const String& column, const String& table, BYTE ascending)
{
    // With one table the table part is dropped: it is never written as part of the name.
    m_order.push_back(
        {m_tables.size() > 1 ? table : String(), column, static_cast<BYTE>(ascending ? 0 : 1), 0});
}

void DqaSqlStatement::AddSortExpression(const String& sql, BYTE ascending)
{
    m_order.push_back({String(), sql, static_cast<BYTE>(ascending ? 0 : 1), 1});
}

void DqaSqlStatement::BeginConditionGroup()
{
    m_groups.emplace_back();
}

void DqaSqlStatement::AddCondition(const String& column, const String& table, LONG op, const String& value)
{
    // A condition reported before a group was begun gets one here, since back() on an empty vector
    // is undefined.
    if (m_groups.empty())
        m_groups.emplace_back();
    DqaSqlCondition condition;
    condition.table = m_tables.size() > 1 ? table : String();
    condition.column = column;
    condition.op = op;
    condition.value = value;
    // The lookup name must have the form ReadCatalogue stores, "T.a" with several tables and "a"
    // with one; otherwise the type stays 0.
    condition.type = GetColumnType(m_tables.size() > 1 ? Joined(table, column) : column);
    m_groups.back().push_back(condition);
}

void DqaSqlStatement::ReadCatalogue()
{
    for (std::size_t i = 0; i < m_tables.size(); ++i)
    {
        const DqaSqlTable& table = m_tables[i];
        // With several tables, the columns of a table T under the alias X are listed as "X.a", not
        // "T.a".
        const String prefix = table.alias.Len() != 0 ? table.alias : table.table;
        String sql("SELECT * FROM ");
        sql += m_tableTexts[i];
        std::unique_ptr<DqdbCursor> cursor(m_connection->CreateCursor(200));
        if (!cursor)
            return;
        // A table that cannot be opened adds no columns; the remaining tables are still read.
        if (!cursor->Open(sql, true))
            continue;
        const DqdbColumnList& columns = cursor->GetColumns();
        for (std::size_t c = 1; c < columns.size(); ++c)
            m_catalogue.push_back(
                {m_tables.size() > 1 ? Joined(prefix, columns[c].name) : columns[c].name, columns[c].type});
    }
}

LONG DqaSqlStatement::GetColumnType(const String& name) const
{
    for (const DqaSqlColumn& column : m_catalogue)
        if (column.name == name)
            return column.type;
    return 0;
}

// The list is rebuilt at each call in the member the returned reference points to, so a later call
// changes what an earlier caller still holds.
const std::vector<String>& DqaSqlStatement::GetAllColumnNames()
{
    m_allColumnNames.clear();
    for (const DqaSqlColumn& column : m_catalogue)
        m_allColumnNames.push_back(column.name);
    return m_allColumnNames;
}

void DqaSqlStatement::FlattenConditions(DqaSqlConditionList& list) const
{
    list.clear();
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        for (std::size_t c = 0; c < m_groups[g].size(); ++c)
        {
            DqaSqlCondition condition = m_groups[g][c];
            // The very first condition gets 255, the first of a later group OR, the rest AND:
            // groups {A, B} and {C} give 255, 0, 1, which reads A AND B OR C.
            condition.connector = c != 0 ? 0 : g == 0 ? 255 : 1;
            list.push_back(condition);
        }
}

bool DqaSqlStatement::IsSimpleTable() const
{
    return m_connection && IsParsed() && m_tables.size() == 1 && !m_columns.empty();
}

String DqaSqlStatement::GetOperatorText(LONG code)
{
    if (code < 'a' || code > 'j')
        return String();
    return String(kOperators[code - 'a']);
}

bool DqaSqlStatement::IsSqlNumber(const String& value)
{
    return DqdbIsNumber(value.GetStr(), true);
}

String DqaSqlStatement::QuoteLiteral(const String& value)
{
    return DqdbQuoteLiteral(value);
}

// Types 2 to 4 and 18 to 20 are quoted even when the value looks like a number: 42 with type 2
// becomes '42'. With type 0, a column not in the catalogue, the number is written as it is.
String DqaSqlStatement::FormatValue(const String& value, LONG type, const International* international)
{
    if (IsNumericType(type))
    {
        const International& intl = international ? *international : Application::GetAppInternational();
        const char thousands = intl.GetNumThousandSep();
        const char decimal = intl.GetNumDecimalSep();
        // Thousands separators go, the decimal separator becomes '.': "1.234,5" is 1234.5.
        std::string number;
        for (USHORT i = 0; i < value.Len(); ++i)
        {
            const char c = value[i];
            if (c == thousands && thousands != decimal && thousands != 0)
                continue;
            number += c == decimal ? '.' : c;
        }
        const String sql(number.c_str(), static_cast<USHORT>(number.size()));
        // Input that is still no number, such as "12x", becomes a literal of the original text,
        // not of the converted one.
        return IsSqlNumber(sql) ? sql : QuoteLiteral(value);
    }
    // Every other type: a number as it stands, anything else as a literal, so that no value
    // ever becomes SQL of its own.
    return IsSqlNumber(value) && !(type >= 2 && type <= 4) && !(type >= 18 && type <= 20)
               ? value
               : QuoteLiteral(value);
}

String DqaSqlStatement::AppendColumnList() const
{
    String text;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
    {
        if (i)
            text += ", ";
        const String& column = m_columns[i];
        // Expressions, the star and names that already begin with a quotation mark are written
        // unchanged, since quoting them would turn them into a different name.
        if (m_columnIsSql[i] || column == String("*") || (column.Len() != 0 && column[0] == '"'))
            text += column;
        else
            text += QuoteName(column);
    }
    return text;
}

String DqaSqlStatement::AppendTableList() const
{
    String text;
    for (std::size_t i = 0; i < m_tableTexts.size(); ++i)
    {
        if (i)
            text += ", ";
        text += m_tableTexts[i];
    }
    return text;
}

String DqaSqlStatement::AppendWhere() const
{
    if (m_groups.empty())
        return String();
    DqaSqlConditionList list;
    FlattenConditions(list);
    String text(" WHERE ");
    text += AppendConditions(list);
    return text;
}

String DqaSqlStatement::AppendConditions(const DqaSqlConditionList& list) const
{
    String text;
    for (const DqaSqlCondition& condition : list)
    {
        if (condition.connector == 1)
            text += " OR ";
        else if (condition.connector == 0)
            text += " AND ";
        text += QualifiedName(condition.table, condition.column);
        text += " ";
        text += GetOperatorText(condition.op);
        text += " ";
        if (condition.op != 'h' && condition.op != 'i')
            text += FormatValue(condition.value, condition.type);
    }
    return text;
}

String DqaSqlStatement::AppendOrderBy(const DqaSqlOrderList& list) const
{
    if (list.empty())
        return String();
    String text(" ORDER BY ");
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (i)
            text += ",";
        // An expression or position is not a name and must not be quoted: position 2 descending
        // gives " ORDER BY 2 DESC".
        text += list[i].expression ? list[i].column : QualifiedName(list[i].table, list[i].column);
        text += list[i].descending ? " DESC" : " ASC";
    }
    return text;
}
