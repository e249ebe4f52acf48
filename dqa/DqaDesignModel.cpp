/*
 * Keeps the tables, joins and field columns of a graphic design and composes a SELECT statement
 * from them. Joins and field columns refer to tables by index, so removing a table also renumbers
 * them; field columns carry the alias as well. A column whose field name is empty is free, and
 * placing a field keeps at least one free column available. ComposeSql builds each list with a
 * separator after every item and then cuts the last one off.
 */
#include "dqa/DqaDesignModel.h"

#include "dqa/DqaSqlStatement.h"
#include "dqa/host/engine/DqdbSqlText.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{
// The first matching prefix wins, so the two-character operators must stand before the single
// ones: with "<" in front, "<>5" would be read as "<" with the value ">5".
const char* const kOperators[] = {"<>", ">=", "<=", "<", ">", "=", "LIKE"};

bool SameIgnoringCase(const String& a, const String& b)
{
    return a.Upper() == b.Upper();
}

// Drops every double quote, inner ones included, whereas UnquotedName keeps a doubled one as a
// single.
String WithoutQuotes(const String& name)
{
    String text(name);
    text.EraseAllChars('"');
    return text;
}

// A name as the database knows it: a name written in double quotes loses them and its doubled
// ones become single again.
String UnquotedName(const String& name)
{
    if (name.Len() < 2 || name[0] != '"' || name[name.Len() - 1] != '"')
        return name;
    std::string text;
    // Runs between the outer quotes; a doubled quote is added once and its twin skipped, so "a""b"
    // becomes a"b.
    for (USHORT i = 1; i + 1 < name.Len(); ++i)
    {
        text += name[i];
        if (name[i] == '"' && name[static_cast<USHORT>(i + 1)] == '"')
            ++i;
    }
    return String(text.c_str(), static_cast<USHORT>(text.size()));
}

// Removes the tail as often as it is repeated, so "a,," becomes "a". The tail must not be empty,
// or the loop would not end.
void EraseTrailing(String& text, const char* tail)
{
    const USHORT len = String(tail).Len();
    while (text.Len() >= len && text.Copy(text.Len() - len) == tail)
        text.Erase(text.Len() - len);
}

// Accepts ASCII letters, digits and underscores, with no digit in front. Anything else, an empty
// name included, makes QuoteIfNeeded add quotes.
bool IsPlainIdentifier(const String& name)
{
    if (name.Len() == 0)
        return false;
    for (USHORT i = 0; i < name.Len(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}
} // namespace

DqaDesignModel::DqaDesignModel(FieldSource source, bool quoteNames)
    : m_source(std::move(source)), m_quoteNames(quoteNames)
{
}

String DqaDesignModel::QuoteName(const String& name) const
{
    if (!m_quoteNames)
        return name;
    return DqdbQuoteName(name);
}

String DqaDesignModel::QuoteIfNeeded(const String& name)
{
    if (IsPlainIdentifier(name))
        return name;
    return DqdbQuoteName(name);
}

std::size_t DqaDesignModel::AddTable(const String& qualifier, const String& table, const String& alias)
{
    DqaDesignTable window;
    window.table = table;
    window.qualifier = qualifier;
    if (alias.Len())
        window.alias = WithoutQuotes(alias);
    else
    {
        // T, T_1, T_2: one more than the highest number among the windows of the same table.
        bool same = false;
        // Taking the highest number rather than a count avoids repeating a derived alias after a
        // removal: with T_1 and T_3 left, the next is T_4.
        USHORT highest = 0;
        for (const DqaDesignTable& other : m_tables)
            if (other.table == table)
            {
                same = true;
                if (other.aliasNumber > highest)
                    highest = other.aliasNumber;
            }
        window.alias = WithoutQuotes(table);
        if (same)
        {
            window.aliasNumber = static_cast<USHORT>(highest + 1);
            window.alias += '_';
            window.alias += window.aliasNumber;
        }
    }
    // Entry 0 is always "*", so the database's own fields start at 1; AllFieldsText relies on
    // this.
    window.fields.push_back({String("*"), 0});
    std::vector<DqaDesignColumn> fields;
    // Without a field source, or when it fails, the table is still added and offers only "*".
    if (m_source && m_source(qualifier, UnquotedName(table), fields))
        window.fields.insert(window.fields.end(), fields.begin(), fields.end());
    m_tables.push_back(std::move(window));
    return m_tables.size() - 1;
}

// Matches without regard to case, but info.field gets the name as passed in, not the stored
// spelling. The qualifier is left empty for the caller to fill, and info stays untouched when
// nothing is found.
bool DqaDesignModel::FindField(std::size_t window, const String& name, DqaTabDragInfo& info) const
{
    if (window >= m_tables.size())
        return false;
    const DqaDesignTable& table = m_tables[window];
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (SameIgnoringCase(table.fields[i].name, name))
        {
            info.field = name;
            info.table = table.table;
            info.alias = table.alias;
            info.qualifier = String();
            info.window = window;
            info.position = static_cast<LONG>(i);
            info.type = table.fields[i].type;
            return true;
        }
    return false;
}

void DqaDesignModel::AddFreeColumns()
{
    m_fields.resize(m_fields.size() + 5);
}

std::size_t DqaDesignModel::InsertField(const DqaTabDragInfo& info, bool visible)
{
    std::size_t column = 0;
    while (column < m_fields.size() && m_fields[column].field.Len())
        ++column;
    if (column == m_fields.size())
        m_fields.emplace_back();
    DqaDesignField& field = m_fields[column];
    // Starts from an empty column, so no sort or criteria are left over; PlaceField, in contrast,
    // leaves those two as they are.
    field = DqaDesignField();
    field.table = info.table;
    field.alias = info.alias;
    field.field = info.field;
    field.qualifier = info.qualifier;
    field.visible = visible ? 1 : 0;
    field.window = info.window;
    field.type = info.type;
    bool free = false;
    for (const DqaDesignField& other : m_fields)
        free = free || other.field.Len() == 0;
    // Growing the vector may move its elements, so the reference above must not be used after
    // this.
    if (!free)
        AddFreeColumns();
    return column;
}

// Returns the index of the first new column.
std::size_t DqaDesignModel::AppendColumns(std::size_t count)
{
    const std::size_t first = m_fields.size();
    m_fields.resize(first + count);
    return first;
}

std::size_t DqaDesignModel::PlaceField(const DqaTabDragInfo& info, LONG column, bool visible)
{
    std::size_t place = 0;
    // A negative or too large column means the first free one. With five filled columns, five more
    // are appended and the field goes to index 5.
    if (column < 0 || static_cast<std::size_t>(column) >= m_fields.size())
    {
        while (place < m_fields.size() && m_fields[place].field.Len())
            ++place;
        if (place == m_fields.size())
            place = AppendColumns(5);
    }
    else
        place = static_cast<std::size_t>(column);
    DqaDesignField& field = m_fields[place];
    field.table = info.table;
    field.alias = info.alias;
    field.field = info.field;
    field.qualifier = info.qualifier;
    field.window = info.window;
    field.type = info.type;
    field.visible = visible ? 1 : 0;
    // Keeps a free column ready for the next field, which also means the grid may have grown on
    // return.
    if (std::none_of(m_fields.begin(), m_fields.end(),
                     [](const DqaDesignField& f) { return !f.field.Len(); }))
        AppendColumns(5);
    return place;
}

void DqaDesignModel::ReplaceColumn(std::size_t column)
{
    // The column is emptied, not erased, so the columns to its right keep their positions.
    if (column < m_fields.size())
        m_fields[column] = DqaDesignField();
}

void DqaDesignModel::ReplaceColumnsOfAlias(const String& alias)
{
    for (DqaDesignField& field : m_fields)
        if (field.field.Len() && field.alias == alias)
            field = DqaDesignField();
}

std::size_t DqaDesignModel::RemoveTable(std::size_t window)
{
    if (window >= m_tables.size())
        return 0;
    // A copy, because the alias is still needed while its table goes.
    const String alias = m_tables[window].alias;
    const std::size_t before = m_joins.size();
    // Must run before the table is erased, since the join indices still follow the old order.
    std::erase_if(m_joins, [&](const DqaDesignJoin& join)
                  { return m_tables[join.window0].alias == alias || m_tables[join.window1].alias == alias; });
    const std::size_t removed = before - m_joins.size();
    ReplaceColumnsOfAlias(alias);
    m_tables.erase(m_tables.begin() + static_cast<std::ptrdiff_t>(window));
    // Indices above the removed table move down by one: with table 1 gone, a join to table 2 now
    // refers to 1.
    for (DqaDesignJoin& join : m_joins)
    {
        join.window0 -= join.window0 > window ? 1 : 0;
        join.window1 -= join.window1 > window ? 1 : 0;
    }
    for (DqaDesignField& field : m_fields)
        field.window -= field.field.Len() && field.window > window ? 1 : 0;
    return removed;
}

// Erases the columns, so those to the right move left; ReplaceColumnsOfAlias keeps the count
// instead.
void DqaDesignModel::RemoveFieldsOfAlias(const String& alias)
{
    std::erase_if(m_fields, [&](const DqaDesignField& field) { return field.alias == alias; });
}

// Refuses a join with the same windows and field positions. The same pair with its sides swapped
// counts as a different join.
bool DqaDesignModel::AddJoin(const DqaDesignJoin& join)
{
    for (const DqaDesignJoin& other : m_joins)
        if (other.window0 == join.window0 && other.window1 == join.window1 &&
            other.position0 == join.position0 && other.position1 == join.position1)
            return false;
    m_joins.push_back(join);
    return true;
}

void DqaDesignModel::ClearDesign(bool addColumns)
{
    m_tables.clear();
    m_joins.clear();
    m_fields.clear();
    if (addColumns)
        AddFreeColumns();
}

String DqaDesignModel::QuoteAlias(const String& alias) const
{
    // A derived alias holds the table's name, which need not be an identifier.
    return m_quoteNames ? QuoteName(alias) : QuoteIfNeeded(alias);
}

// With a single table the field names are unambiguous and need no prefix.
String DqaDesignModel::AliasPrefix(const String& alias) const
{
    return m_tables.size() > 1 ? QuoteAlias(alias) + String(".") : String();
}

// Spells "*" out as the table's fields, from entry 1 on. The commas stand only between names; the
// caller adds the one after the list.
String DqaDesignModel::AllFieldsText(const DqaDesignTable& table) const
{
    String text;
    for (std::size_t i = 1; i < table.fields.size(); ++i)
    {
        if (i > 1)
            text += ',';
        if (m_tables.size() > 1)
            text += String("\"") + table.alias + String("\".");
        text += QuoteIfNeeded(table.fields[i].name);
    }
    return text;
}

// Turns a cell's text into the part after the field name. A leading operator is kept and the rest
// becomes its value; without one, a '%' selects LIKE and its absence "=". Text that contains a
// single quote is taken as written, other text is formatted for the field's type.
String DqaDesignModel::ComposeCondition(const String& criterion, LONG type) const
{
    for (const char* op : kOperators)
    {
        const String name(op);
        if (criterion.Len() >= name.Len() && criterion.Copy(0, name.Len()) == name)
        {
            String rest = criterion.Copy(name.Len());
            rest.EraseLeadingChars(' ');
            if (rest.Search('\'') == STRING_NOTFOUND)
                rest = DqaSqlStatement::FormatValue(rest, type);
            return String(" ") + name + String(" ") + rest;
        }
    }
    const String value =
        criterion.Search('\'') == STRING_NOTFOUND ? DqaSqlStatement::FormatValue(criterion, type) : criterion;
    return String(criterion.Search('%') == STRING_NOTFOUND ? " = " : " LIKE ") + value;
}

// Cells of one row are joined by AND, the rows by OR. With a and b filled in the first row and a
// in the second, the text has the form " a = x AND b = y OR a = z" and orCount is 1. Rows need no
// brackets because AND binds tighter. Hidden columns take part too.
String DqaDesignModel::ComposeWhere(USHORT& orCount) const
{
    orCount = 0;
    String where;
    for (int row = 0; row < 3; ++row)
    {
        String text;
        for (const DqaDesignField& field : m_fields)
        {
            if (!field.field.Len() || field.field == "*" || !field.criteria[row].Len())
                continue;
            text += String(" ") + AliasPrefix(field.alias) + QuoteName(field.field) +
                    ComposeCondition(field.criteria[row], field.type) + String(" AND");
        }
        EraseTrailing(text, " AND");
        if (!text.Len())
            continue;
        if (where.Len())
        {
            where += " OR";
            ++orCount;
        }
        where += text;
    }
    return where;
}

// The order of the columns is the order of the sort keys. The alias is written even for a single
// table, unlike in the other clauses.
String DqaDesignModel::ComposeOrderBy() const
{
    String text;
    for (const DqaDesignField& field : m_fields)
        if (field.sort == 1 || field.sort == 2)
            text += QuoteAlias(field.alias) + String(".") + QuoteName(field.field) +
                    String(field.sort == 1 ? " ASC," : " DESC,");
    EraseTrailing(text, ",");
    return text.Len() ? String(" ORDER BY ") + text : String();
}

String DqaDesignModel::ComposeSql()
{
    String select;
    for (const DqaDesignField& field : m_fields)
    {
        // A hidden field is left out here but still counts for criteria and sorting.
        if (!field.field.Len() || !field.visible)
            continue;
        if (field.field == "*")
        {
            if (field.window < m_tables.size())
                select += AllFieldsText(m_tables[field.window]);
        }
        else
            select += AliasPrefix(field.alias) + QuoteName(field.field);
        select += ',';
    }
    EraseTrailing(select, ",");

    String from;
    for (const DqaDesignTable& table : m_tables)
    {
        if (table.qualifier.Len())
            from += QuoteIfNeeded(table.qualifier) + String(".");
        // A name that already begins with a quote is used as it stands, or it would be quoted
        // twice.
        from += table.table.Len() && table.table[0] == '"' ? table.table : QuoteName(table.table);
        // The alias follows only where it differs from the table name: a second T is written as T
        // T_1.
        if (!(table.alias == WithoutQuotes(table.table)))
            from += String(" ") + QuoteIfNeeded(table.alias);
        from += ',';
    }
    EraseTrailing(from, ",");

    // Joins become equalities in the WHERE clause, tied by AND.
    String joins;
    for (const DqaDesignJoin& join : m_joins)
    {
        if (join.window0 >= m_tables.size() || join.window1 >= m_tables.size())
            continue;
        if (joins.Len())
            joins += " AND ";
        joins += AliasPrefix(m_tables[join.window0].alias) + QuoteName(join.field0) + String(" = ") +
                 AliasPrefix(m_tables[join.window1].alias) + QuoteName(join.field1);
    }

    // With tables but no shown field, everything is selected; without tables the result stays
    // empty.
    if (!select.Len() && from.Len())
        select = "*";
    String result;
    if (select.Len() && from.Len())
    {
        result = String("SELECT ") + select + String(" FROM ") + from;
        if (joins.Len())
            result += String(" WHERE ") + joins;
        // Tells whether the criteria hold an OR. After joins such criteria need brackets, or the
        // join conditions would bind only to the first row and the other rows would match unjoined
        // records.
        USHORT orCount = 0;
        const String where = ComposeWhere(orCount);
        if (where.Len())
        {
            // Each row text begins with a blank of its own.
            if (joins.Len())
                result += String(" AND ") + (orCount ? String(" ( ") + where + String(" )") : where);
            else
                result += String(" WHERE ") + where;
        }
        result += ComposeOrderBy();
    }
    // The layouts are recorded even when no statement results.
    for (const DqaDesignTable& table : m_tables)
        m_layouts.push_back({table.table, table.alias, table.qualifier, table.rect});
    return result;
}
