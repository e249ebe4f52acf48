/*
 * Turns the parse tree of a SELECT statement into the tables, grid columns, joins, criteria and
 * sort marks of a DqaDesignModel. The FROM part is read first, because the later steps find their
 * fields through the table windows it adds. Select list, WHERE and ORDER BY follow in that order,
 * so that criteria and sorting can settle on columns the select list has already placed. LookUp
 * resolves the column names of conditions and ordering to a window and field. Problems are
 * collected as message ids, and what was put into the model before one of them stays there.
 */
#include "dqa/DqaDesignReader.h"

#include "dqa/DqaSqlStatement.h"
#include "dqa/host/engine/DqdbParser.h"

namespace
{
USHORT Rule(const char* name)
{
    return DqdbParser::GetRuleId(name);
}

USHORT Keyword(const char* name)
{
    return DqdbParser::GetTokenId(name);
}

// This and the next helpers answer false for a null node, so callers can pass the result of
// GetChild straight in and chain tests with &&.
bool IsRule(const DqdbParseNode* node, const char* name)
{
    return node && node->IsRule(Rule(name));
}

bool IsKeyword(const DqdbParseNode* node, const char* name)
{
    // The kind is tested along with the id, since rule ids and token ids come from separate
    // lookups and the number alone does not tell which of them it is.
    return node && node->GetKind() == DQDB_NODE_KEYWORD && node->GetId() == Keyword(name);
}

bool IsLeaf(const DqdbParseNode* node, char c)
{
    return node && node->IsPunct(c);
}

const DqdbParseNode* Find(const DqdbParseNode* node, const char* rule)
{
    return node ? node->Find(Rule(rule)) : nullptr;
}

// Splits a column reference by its child count: "o.id" has three children and gives table "o" and
// column "id", while "id" alone has one and leaves the table empty. Any other shape leaves both
// empty.
void ColumnRef(const DqdbParseNode* node, String& column, String& table)
{
    column = table = String();
    if (!node)
        return;
    if (node->Count() == 3)
    {
        table = node->GetChild(0)->GetText();
        column = node->GetChild(2)->GetText();
    }
    else if (node->Count() == 1)
        column = node->GetChild(0)->GetText();
}

bool Enclosed(const DqdbParseNode* node)
{
    return node && node->Count() == 3 && IsLeaf(node->GetChild(0), '(') && IsLeaf(node->GetChild(2), ')');
}

bool SameIgnoringCase(const String& a, const String& b)
{
    return a.Upper() == b.Upper();
}
} // namespace

DqaDesignReader::DqaDesignReader(DqaDesignModel& model) : m_model(model) {}

void DqaDesignReader::InitFromParseTree(const DqdbParseTree* tree, bool nativeSql)
{
    const DqdbParseNode* root = tree ? tree->GetRoot() : nullptr;
    // A native statement adds no tables or columns; it only raises the warning flag and notes the
    // message.
    if (root && nativeSql)
    {
        m_nativeWarning = true;
        m_messages.push_back(DQA_DESIGN_NOT_SELECT);
    }
    else if (root && IsRule(root, "select_statement"))
    {
        if (const DqdbParseNode* refs = Find(root, "table_ref_commalist"))
            for (ULONG i = 0; i < refs->Count(); ++i)
            {
                String qualifier, table, alias;
                ReadTableRefs(refs->GetChild(i), qualifier, table, alias);
                m_model.AddTable(qualifier, table, alias);
            }
        // The return codes are not looked at, so a select list that fails halfway does not keep
        // the conditions and the ordering from being read.
        ReadSelectList(root);
        ReadWhereClause(root);
        ReadOrdering(root);
    }
    else if (root)
        m_messages.push_back(DQA_DESIGN_NOT_SELECT);
    // This tail also runs without a tree. The layout records have to be applied before they are
    // cleared, and the statement is composed last, from what actually reached the model.
    RestoreLayout();
    m_model.GetLayoutRecords().clear();
    m_model.SetLastStatement(m_model.ComposeSql());
}

void DqaDesignReader::RestoreLayout()
{
    std::vector<DqaDesignTable>& tables = m_model.GetTables();
    // A record gives its rectangle to the first window whose table, alias and qualifier all match,
    // then the search stops. A window that no record matches keeps the rectangle it has.
    for (const DqaTableLayout& record : m_model.GetLayoutRecords())
        for (DqaDesignTable& table : tables)
            if (table.table == record.m_table && table.alias == record.m_alias &&
                table.qualifier == record.m_qualifier)
            {
                table.rect = record.m_rect;
                break;
            }
}

void DqaDesignReader::ReadTableRefs(const DqdbParseNode* node, String& qualifier, String& table,
                                    String& alias)
{
    qualifier = table = alias = String();
    // A bare table_name serves as its own alias: one child is the table, three are qualifier,
    // separator and table.
    if (IsRule(node, "table_name"))
    {
        if (node->Count() == 1)
            table = alias = node->GetChild(0)->GetText();
        else if (node->Count() == 3)
        {
            qualifier = node->GetChild(0)->GetText();
            table = alias = node->GetChild(2)->GetText();
        }
    }
    else if (IsRule(node, "table_ref") && node->Count() >= 1)
    {
        // In a table_ref the first child is the name and the second, if there is one, carries the
        // alias. "sales.orders o" gives qualifier "sales", table "orders" and alias "o". If the
        // second child is empty, the alias stays empty and AddTable derives one.
        const DqdbParseNode* name = node->GetChild(0);
        if (node->Count() == 1)
        {
            if (name->GetChild(0))
                table = alias = name->GetChild(0)->GetText();
        }
        else
        {
            if (name->Count() == 1)
                table = name->GetChild(0)->GetText();
            else if (name->Count() == 3)
            {
                qualifier = name->GetChild(0)->GetText();
                table = name->GetChild(2)->GetText();
            }
            if (const DqdbParseNode* given = node->GetChild(1)->GetChild(0))
                alias = given->GetText();
        }
    }
    else
        m_messages.push_back(DQA_DESIGN_UNSUPPORTED);
}

// Compares with the window's alias, not its table name: once "orders" is opened as "o", the prefix
// "orders" no longer finds it. The first match in window order wins, and window is left untouched
// when there is none.
bool DqaDesignReader::FindByAlias(const String& alias, std::size_t& window) const
{
    const std::vector<DqaDesignTable>& tables = m_model.GetTables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (SameIgnoringCase(tables[i].alias, alias))
        {
            window = i;
            return true;
        }
    return false;
}

// Succeeds only when exactly one window has the name. If two windows both hold "ID", found reaches
// 2 and the result is false, although info already carries the first hit; callers must therefore
// use info only after true.
bool DqaDesignReader::FindFieldAnywhere(const String& name, DqaTabDragInfo& info) const
{
    int found = 0;
    for (std::size_t i = 0; i < m_model.GetTables().size(); ++i)
    {
        DqaTabDragInfo candidate;
        if (m_model.FindField(i, name, candidate))
        {
            if (++found == 1)
                info = candidate;
        }
    }
    return found == 1;
}

// An unqualified name must be unique across the windows; a qualified one is looked for only in the
// window its prefix names.
bool DqaDesignReader::LookUp(const String& table, const String& column, DqaTabDragInfo& info) const
{
    if (!table.Len())
        return FindFieldAnywhere(column, info);
    std::size_t window = 0;
    return FindByAlias(table, window) && m_model.FindField(window, column, info);
}

// Returns 0 when the list was read, 4 for a qualified field that cannot be found and 5 for a form
// the grid cannot hold. Columns inserted before the failing item remain.
int DqaDesignReader::ReadSelectList(const DqdbParseNode* root)
{
    const DqdbParseNode* list = root->GetChild(2);
    if (list && list->GetKind() == DQDB_NODE_PUNCT && list->GetText() == "*")
    {
        // A lone "*" becomes one visible "*" column for each window, using the "*" entry that
        // stands first in a window's field list.
        for (std::size_t i = 0; i < m_model.GetTables().size(); ++i)
        {
            DqaTabDragInfo info;
            if (m_model.FindField(i, String("*"), info))
                m_model.InsertField(info, true);
        }
        return 0;
    }
    if (!list || list->GetKind() > 2 || !IsRule(list, "scalar_exp_commalist"))
    {
        m_messages.push_back(DQA_DESIGN_UNSUPPORTED);
        return 5;
    }
    for (ULONG i = 0; i < list->Count(); ++i)
    {
        const DqdbParseNode* item = list->GetChild(i);
        if (item->Count() == 1)
        {
            // The first window that has the name gives the field.
            for (std::size_t w = 0; w < m_model.GetTables().size(); ++w)
            {
                DqaTabDragInfo info;
                if (m_model.FindField(w, item->GetChild(0)->GetText(), info))
                {
                    m_model.InsertField(info, true);
                    break;
                }
            }
        }
        else if (item->Count() == 3)
        {
            DqaTabDragInfo info;
            std::size_t window = 0;
            if (!FindByAlias(item->GetChild(0)->GetText(), window) ||
                !m_model.FindField(window, item->GetChild(2)->GetText(), info))
            {
                m_messages.push_back(DQA_DESIGN_FIELD_NOT_FOUND);
                return 4;
            }
            m_model.InsertField(info, true);
        }
        else
        {
            m_messages.push_back(DQA_DESIGN_UNSUPPORTED);
            return 5;
        }
    }
    return 0;
}

// Returns 0 when done or when there is no WHERE, 3 when the leading join part fails, 6 when the
// criteria fail and 99 when joins and several rows are mixed.
int DqaDesignReader::ReadWhereClause(const DqdbParseNode* root)
{
    const DqdbParseNode* where = Find(root, "where_clause");
    if (!where)
        return 0;
    const DqdbParseNode* condition = where->GetChild(1);
    // Recognises "joins AND (criteria)". For "a.id = b.id AND (a.x = 1 OR a.x = 2)" the left part
    // is read with row -1, which takes joins only, and the parenthesised part goes on as the
    // criteria. The tests must stay in this order, as each one makes sure of the node the next one
    // reaches into.
    if (IsRule(condition, "search_condition") && IsKeyword(condition->GetChild(1), "AND") &&
        IsRule(condition->GetChild(2), "search_condition") &&
        IsLeaf(condition->GetChild(2)->GetChild(0), '('))
    {
        if (!ReadPredicate(condition->GetChild(0), -1))
            return 3;
        condition = condition->GetChild(2);
    }
    // Counted after the leading part, so that only joins found among the criteria themselves are
    // noticed below.
    const std::size_t joins = m_model.GetJoins().size();
    int row = 0;
    const bool done = ReadSearchCondition(condition, row);
    // A DqaDesignJoin has no row, so a join that belongs to just one of several OR'ed alternatives
    // cannot be expressed. Two alternatives leave row at 2, a condition without OR leaves it at 0.
    // The joins already added are not taken back.
    if (m_model.GetJoins().size() > joins && row > 1)
    {
        m_messages.push_back(DQA_DESIGN_JOINS_WITH_ROWS);
        return 99;
    }
    return done ? 0 : 6;
}

// Gives each OR'ed alternative its own criteria row. row is the next one to fill and is shared
// through the recursion; without an OR everything goes into the row passed in, which stays as it
// is.
bool DqaDesignReader::ReadSearchCondition(const DqdbParseNode* node, int& row)
{
    if (Enclosed(node))
        return ReadSearchCondition(node->GetChild(1), row);
    if (IsRule(node, "search_condition") && node->Count() == 3 && IsKeyword(node->GetChild(1), "OR"))
    {
        for (ULONG side : {0u, 2u})
        {
            const DqdbParseNode* part = node->GetChild(side);
            // "A OR B OR C" nests to the left as (A OR B) OR C. Descending into the left side
            // first puts A in row 0, B in row 1 and C in row 2.
            if (side == 0 && IsRule(part, "search_condition") && part->Count() == 3 &&
                IsKeyword(part->GetChild(1), "OR"))
            {
                if (!ReadSearchCondition(part, row))
                    return false;
                continue;
            }
            // criteria has three entries, so a fourth alternative arrives with row 3 and must be
            // turned away before it is used as an index.
            if (row > 2)
            {
                m_messages.push_back(DQA_DESIGN_TOO_MANY_ROWS);
                return false;
            }
            if (!ReadPredicate(part, row))
                return false;
            ++row;
        }
        return true;
    }
    return ReadPredicate(node, row);
}

// Reads AND'ed predicates into one criteria row. Row -1 stands for the join part, where only
// comparisons of two columns are taken; the other branches return before SetCriterion could index
// with it.
bool DqaDesignReader::ReadPredicate(const DqdbParseNode* node, int row)
{
    // Parentheses are peeled off here, but an OR inside them is not split and ends at the
    // unsupported message below.
    if (IsRule(node, "search_condition") && Enclosed(node))
        return ReadPredicate(node->GetChild(1), row);
    if (IsRule(node, "search_condition") && node->Count() == 3 && IsKeyword(node->GetChild(1), "AND"))
        return ReadPredicate(node->GetChild(0), row) && ReadPredicate(node->GetChild(2), row);
    if (IsRule(node, "comparison_predicate"))
    {
        if (node->Count() != 3)
            return true;
        const DqdbParseNode* left = node->GetChild(0);
        const DqdbParseNode* op = node->GetChild(1);
        const DqdbParseNode* right = node->GetChild(2);
        const bool comparison = op->GetKind() == DQDB_NODE_COMPARISON;
        // Joins are accepted in the join part and in the first criteria row, but not in rows 1 and
        // 2.
        if (row <= 0 && comparison && IsRule(left, "column_ref") && IsRule(right, "column_ref"))
        {
            // Whatever the operator, the design holds it as an equality join.
            String column0, table0, column1, table1;
            ColumnRef(left, column0, table0);
            ColumnRef(right, column1, table1);
            DqaTabDragInfo field0, field1;
            if (!LookUp(table0, column0, field0) || !LookUp(table1, column1, field1))
            {
                m_messages.push_back(DQA_DESIGN_JOIN_FIELD);
                return false;
            }
            DqaDesignJoin join;
            join.window0 = field0.window;
            join.window1 = field1.window;
            join.position0 = field0.position;
            join.position1 = field1.position;
            join.field0 = field0.field;
            join.field1 = field1.field;
            m_model.AddJoin(join);
            return true;
        }
        if (row == -1)
            return true;
        const LONG kind = right->GetKind();
        if (!IsRule(left, "column_ref") || !comparison ||
            !(kind == DQDB_NODE_STRING || kind == DQDB_NODE_INTEGER || kind == DQDB_NODE_APPROX))
            return true;
        String column, table;
        ColumnRef(left, column, table);
        DqaTabDragInfo info;
        if (!LookUp(table, column, info))
        {
            m_messages.push_back(DQA_DESIGN_FIELD_NOT_FOUND);
            return false;
        }
        // The grid knows "<>" and "=" only in these spellings.
        String opText = op->GetText();
        if (opText == "!=")
            opText = "<>";
        else if (opText == "==")
            opText = "=";
        SetCriterion(info, right->GetText(), row, opText);
        return true;
    }
    if (IsRule(node, "like_predicate"))
    {
        if (row == -1)
            return true;
        if (node->Count() != 4)
        {
            m_messages.push_back(DQA_DESIGN_UNSUPPORTED);
            return false;
        }
        const DqdbParseNode* pattern = node->GetChild(2);
        if (!IsRule(node->GetChild(0), "column_ref") || !IsKeyword(node->GetChild(1), "LIKE") ||
            pattern->GetKind() != DQDB_NODE_STRING)
            return true;
        String column, table;
        ColumnRef(node->GetChild(0), column, table);
        DqaTabDragInfo info;
        if (!LookUp(table, column, info))
        {
            m_messages.push_back(DQA_DESIGN_FIELD_NOT_FOUND);
            return false;
        }
        // Composition gives LIKE back when the pattern holds "%", else an equality.
        SetCriterion(info, pattern->GetText(), row, String());
        return true;
    }
    if (IsRule(node, "test_for_null") && row == -1)
        return true;
    m_messages.push_back(DQA_DESIGN_UNSUPPORTED);
    return false;
}

// Looks for a grid column with the same field and alias, and inserts a hidden one otherwise. With
// needEmptyRow the cell must also be free: for "x > 1 AND x < 5" the first condition takes the
// column of x, and the second gets a hidden column of its own in the same row.
std::size_t DqaDesignReader::ColumnFor(const DqaTabDragInfo& info, bool needEmptyRow, int row)
{
    std::vector<DqaDesignField>& fields = m_model.GetFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (SameIgnoringCase(fields[i].field, info.field) && SameIgnoringCase(fields[i].alias, info.alias) &&
            (!needEmptyRow || !fields[i].criteria[row].Len()))
            return i;
    return m_model.InsertField(info, false);
}

void DqaDesignReader::SetCriterion(const DqaTabDragInfo& info, const String& value, int row, const String& op)
{
    const std::size_t column = ColumnFor(info, true, row);
    // The reference may only be taken after ColumnFor, which can append columns and so move the
    // vector's elements.
    DqaDesignField& field = m_model.GetFields()[column];
    String text = DqaSqlStatement::FormatValue(value, field.type);
    // Equality is stored as the bare value, other operators go in front of it, as in "> 5". An
    // empty op, as passed for LIKE, also stores the value alone.
    if (op.Len() && !(op == "="))
        text = op + String(" ") + text;
    field.criteria[row] = text;
}

int DqaDesignReader::ReadOrdering(const DqdbParseNode* root)
{
    const DqdbParseNode* list = Find(root, "ordering_spec_commalist");
    if (!list)
        return 0;
    for (ULONG i = 0; i < list->Count(); ++i)
    {
        const DqdbParseNode* ordering = list->GetChild(i);
        String column, table;
        ColumnRef(ordering->GetChild(0), column, table);
        const DqdbParseNode* direction = ordering->GetChild(1);
        // Anything but an explicit DESC sorts ascending, including an entry without a direction.
        const LONG sort = direction && direction->GetId() == Keyword("DESC") ? 2 : 1;
        DqaTabDragInfo info;
        if (!LookUp(table, column, info))
            return 6;
        // The criteria do not matter here, so an existing column is reused even when its cells are
        // filled. A field that is sorted by but not selected gets a hidden column.
        m_model.GetFields()[ColumnFor(info, false, 0)].sort = sort;
    }
    return 0;
}
