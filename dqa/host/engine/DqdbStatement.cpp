/*
 * Walks the parse tree of one SELECT and hands its tables, select items, sort entries and
 * conditions to virtual methods. Parse fills m_tree, which the object owns, and every report reads
 * that tree, so each one returns without a call while it is null. The helpers above the class
 * recognise node shapes by rule and child count, and give up on a shape they do not know.
 * Conditions are the one part checked as a whole first: the WHERE tree is flattened into OR terms,
 * then AND predicates, and walked twice, once to test and once to report.
 */
#include "dqa/host/engine/DqdbStatement.h"

#include "dqa/host/engine/DqdbParser.h"
#include "dqa/host/engine/DqdbSqlText.h"

#include <string>

namespace
{
// Column and table of a column_ref: one part, or table . column.
bool ColumnRefParts(const DqdbParseNode* node, String& column, String& table)
{
    if (!node || !node->IsRule(DQDB_RULE_COLUMN_REF))
        return false;
    if (node->Count() == 1)
    {
        // The table is emptied here, so a caller can tell "a" from "t.a" by its length alone.
        column = node->GetChild(0)->GetText();
        table = String();
        return true;
    }
    if (node->Count() == 3)
    {
        table = node->GetChild(0)->GetText();
        column = node->GetChild(2)->GetText();
        return true;
    }
    return false;
}

// A literal value as plain text: strings without their apostrophes, signed numbers with the sign.
bool LiteralText(const DqdbParseNode* node, String& value)
{
    if (!node)
        return false;
    const LONG kind = node->GetKind();
    if (kind == DQDB_NODE_STRING || kind == DQDB_NODE_INTEGER || kind == DQDB_NODE_APPROX)
    {
        value = node->GetText();
        return true;
    }
    // A signed number is an operator followed by a number: for -5 the children "-" and "5" are
    // joined to "-5". A sign before anything else, such as a column or a nested expression, is
    // refused below.
    if (node->IsRule(DQDB_RULE_SCALAR_EXP) && node->Count() == 2 &&
        node->GetChild(0)->GetKind() == DQDB_NODE_OPERATOR)
    {
        const DqdbParseNode* number = node->GetChild(1);
        if (number->GetKind() != DQDB_NODE_INTEGER && number->GetKind() != DQDB_NODE_APPROX)
            return false;
        value = node->GetChild(0)->GetText();
        value += number->GetText();
        return true;
    }
    return false;
}

// The code of a comparison operator in either of its spellings. 0 can stand for an unknown one
// because the codes start at 'a'.
LONG ComparisonCode(const String& op)
{
    if (op == String("=") || op == String("=="))
        return DQDB_OP_EQUAL;
    if (op == String("<>") || op == String("!="))
        return DQDB_OP_NOT_EQUAL;
    if (op == String("<"))
        return DQDB_OP_LESS;
    if (op == String("<="))
        return DQDB_OP_LESS_EQUAL;
    if (op == String(">"))
        return DQDB_OP_GREATER;
    if (op == String(">="))
        return DQDB_OP_GREATER_EQUAL;
    return 0;
}

// A clause of the statement itself (never one of a subquery) and, with part, its child of that
// rule.
const DqdbParseNode* TopClause(const DqdbParseNode* root, USHORT clause, USHORT part)
{
    // Only direct children of the root are looked at, which is what keeps the clauses of a nested
    // SELECT out. A part of 0 asks for the clause itself.
    for (ULONG i = 0; i < root->Count(); ++i)
    {
        const DqdbParseNode* child = root->GetChild(i);
        if (!child->IsRule(clause))
            continue;
        if (!part)
            return child;
        for (ULONG k = 0; k < child->Count(); ++k)
            if (child->GetChild(k)->IsRule(part))
                return child->GetChild(k);
    }
    return nullptr;
}

// The operand of a parenthesised condition, or the node itself.
const DqdbParseNode* Unwrapped(const DqdbParseNode* node)
{
    // A loop, since parentheses nest: ((a = 1)) is peeled twice. The test for '(' matters because
    // an AND or OR node has three children too.
    while (node->IsRule(DQDB_RULE_SEARCH_CONDITION) && node->Count() == 3 && node->GetChild(0)->IsPunct('('))
        node = node->GetChild(1);
    return node;
}

// True for a condition of the form left, keyword, right.
bool IsJunction(const DqdbParseNode* node, USHORT keyword)
{
    return node->IsRule(DQDB_RULE_SEARCH_CONDITION) && node->Count() == 3 &&
           node->GetChild(1)->IsToken(keyword);
}

// Flattens a chain of one keyword into its operands, left to right, through any parentheses. With
// OR, "a = 1 OR (b = 2 OR c = 3)" gives three entries, while an AND below it stays one entry.
void Collect(const DqdbParseNode* node, USHORT keyword, std::vector<const DqdbParseNode*>& out)
{
    node = Unwrapped(node);
    if (IsJunction(node, keyword))
    {
        Collect(node->GetChild(0), keyword, out);
        Collect(node->GetChild(2), keyword, out);
    }
    else
        out.push_back(node);
}
} // namespace

DqdbStatement::DqdbStatement() = default;

DqdbStatement::~DqdbStatement()
{
    delete m_tree;
}

void DqdbStatement::Clear()
{
    delete m_tree;
    // Reset at once, so that neither the reports nor the next delete reach the freed tree. A
    // pointer got earlier from GetParseTree is dead from here on.
    m_tree = nullptr;
    m_status.Clear();
}

bool DqdbStatement::Parse(const String& text)
{
    Clear();
    m_tree = DqdbParser::Parse(text, m_status);
    return m_tree != nullptr;
}

String DqdbStatement::GetNodeText(const DqdbParseNode* node) const
{
    // The end is exclusive: a node from 7 to 10 has three characters. An empty range, or one that
    // runs past the text, gives an empty string.
    if (!m_tree || !node || node->GetEnd() <= node->GetPosition() || node->GetEnd() > m_tree->GetText().Len())
        return String();
    return String(m_tree->GetText(), static_cast<USHORT>(node->GetPosition()),
                  static_cast<USHORT>(node->GetEnd() - node->GetPosition()));
}

void DqdbStatement::ReportTables()
{
    if (!m_tree)
        return;
    const DqdbParseNode* list =
        TopClause(m_tree->GetRoot(), DQDB_RULE_FROM_CLAUSE, DQDB_RULE_TABLE_REF_COMMALIST);
    if (!list)
        return;
    for (ULONG i = 0; i < list->Count(); ++i)
    {
        const DqdbParseNode* ref = list->GetChild(i);
        const DqdbParseNode* name = ref;
        String alias;
        // An entry with an alias is wrapped in a table_ref, with the name first; without one the
        // entry is the name itself. "lib.orders o" is reported as table orders, qualifier lib,
        // alias o.
        if (ref->IsRule(DQDB_RULE_TABLE_REF))
        {
            name = ref->GetChild(0);
            alias = ref->GetChild(1)->GetChild(0)->GetText();
        }
        // Joins and derived tables have no single name: they are not reported.
        if (!name->IsRule(DQDB_RULE_TABLE_NAME))
            continue;
        if (name->Count() == 3)
            AddTable(name->GetChild(2)->GetText(), name->GetChild(0)->GetText(), alias);
        else
            AddTable(name->GetChild(0)->GetText(), String(), alias);
    }
}

void DqdbStatement::ReportColumns()
{
    if (!m_tree)
        return;
    const DqdbParseNode* selection = m_tree->GetRoot()->GetChild(2);
    if (!selection)
        return;
    // A bare star takes the place of the whole list; a star among other items is met in the loop.
    if (selection->IsPunct('*'))
    {
        AddColumn(String("*"));
        return;
    }
    for (ULONG i = 0; i < selection->Count(); ++i)
    {
        const DqdbParseNode* item = selection->GetChild(i);
        String column, table;
        if (item->IsPunct('*'))
            AddColumn(String("*"));
        else if (ColumnRefParts(item, column, table))
        {
            // A plain name goes out unquoted as a name. A qualified one has to go out as SQL text,
            // so both parts are quoted and joined again.
            if (table.Len() == 0)
                AddColumn(column);
            else
            {
                String sql = DqdbQuoteName(table);
                sql += ".";
                sql += DqdbQuoteName(column);
                AddExpressionColumn(sql);
            }
        }
        else
            AddExpressionColumn(GetNodeText(item));
    }
}

void DqdbStatement::ReportOrder()
{
    if (!m_tree)
        return;
    const DqdbParseNode* list =
        TopClause(m_tree->GetRoot(), DQDB_RULE_ORDER_BY_CLAUSE, DQDB_RULE_ORDERING_SPEC_COMMALIST);
    if (!list)
        return;
    for (ULONG i = 0; i < list->Count(); ++i)
    {
        const DqdbParseNode* ordering = list->GetChild(i);
        // Only DESC gives 0; an entry without a direction counts as ascending.
        const BYTE ascending = ordering->GetChild(1)->IsToken(DQDB_KW_DESC) ? 0 : 1;
        String column, table;
        // A position such as ORDER BY 2 is no column reference and goes out as the text "2".
        if (ColumnRefParts(ordering->GetChild(0), column, table))
            AddSortEntry(column, table, ascending);
        else
            AddSortExpression(GetNodeText(ordering->GetChild(0)), ascending);
    }
}

// Matches one predicate and reports it unless dryRun is set. Both passes run the same tests, so
// what passed dry also passes when reported. "qty >= -5" becomes column qty, empty table, code
// 'f', value "-5".
bool DqdbStatement::ReportPredicate(const DqdbParseNode* node, bool dryRun)
{
    String column, table, value;
    LONG op = 0;
    if (node->IsRule(DQDB_RULE_COMPARISON_PREDICATE) && node->Count() == 3)
    {
        if (node->GetChild(1)->GetKind() != DQDB_NODE_COMPARISON)
            return false;
        op = ComparisonCode(node->GetChild(1)->GetText());
        // The column has to be on the left and the literal on the right: "5 = a" is refused, as is
        // a comparison of two columns.
        if (!op || !ColumnRefParts(node->GetChild(0), column, table) ||
            !LiteralText(node->GetChild(2), value))
            return false;
    }
    else if (node->IsRule(DQDB_RULE_LIKE_PREDICATE) && node->Count() == 4)
    {
        op = node->GetChild(1)->IsRule(DQDB_RULE_NOT_LIKE) ? DQDB_OP_NOT_LIKE : DQDB_OP_LIKE;
        // The last child must be empty, as AddCondition has room for the pattern and nothing that
        // follows it.
        if (!ColumnRefParts(node->GetChild(0), column, table) ||
            node->GetChild(2)->GetKind() != DQDB_NODE_STRING || node->GetChild(3)->Count() != 0)
            return false;
        value = node->GetChild(2)->GetText();
    }
    else if (node->IsRule(DQDB_RULE_TEST_FOR_NULL))
    {
        // The extra NOT makes four children instead of three. The value stays empty for both
        // codes.
        op = node->Count() == 4 ? DQDB_OP_IS_NOT_NULL : DQDB_OP_IS_NULL;
        if (!ColumnRefParts(node->GetChild(0), column, table))
            return false;
    }
    else
        return false;
    if (!dryRun)
        AddCondition(column, table, op, value);
    return true;
}

// An OR inside the term is not split by the AND walk, so ReportPredicate refuses it: "a = 1 AND (b
// = 2 OR c = 3)" fails as a whole.
bool DqdbStatement::ReportGroup(const DqdbParseNode* term, bool dryRun)
{
    std::vector<const DqdbParseNode*> predicates;
    Collect(term, DQDB_KW_AND, predicates);
    for (const DqdbParseNode* predicate : predicates)
        if (!ReportPredicate(predicate, dryRun))
            return false;
    return true;
}

void DqdbStatement::ReportCondition()
{
    if (!m_tree)
        return;
    const DqdbParseNode* where = TopClause(m_tree->GetRoot(), DQDB_RULE_WHERE_CLAUSE, 0);
    if (!where)
        return;
    std::vector<const DqdbParseNode*> terms;
    Collect(where->GetChild(1), DQDB_KW_OR, terms);
    // Every term is tested before the first group is begun. Otherwise an unsupported last term
    // would leave the override with part of the condition, which selects other rows than the
    // statement does.
    for (const DqdbParseNode* term : terms)
        if (!ReportGroup(term, true))
            return;
    // "a = 1 OR b = 2 AND c IS NULL" gives two groups, the first with one condition and the second
    // with two.
    for (const DqdbParseNode* term : terms)
    {
        BeginConditionGroup();
        ReportGroup(term, false);
        EndConditionGroup();
    }
}

// The defaults do nothing, so an override class implements only the parts it wants.
void DqdbStatement::AddTable(const String&, const String&, const String&) {}
void DqdbStatement::AddColumn(const String&) {}
void DqdbStatement::AddExpressionColumn(const String& sql)
{
    // A class that does not tell names from expressions gets both through AddColumn.
    AddColumn(sql);
}
void DqdbStatement::AddSortEntry(const String&, const String&, BYTE) {}
void DqdbStatement::AddSortExpression(const String& sql, BYTE ascending)
{
    AddSortEntry(sql, String(), ascending);
}
void DqdbStatement::AddGroupEntry(const String&, const String&) {}
void DqdbStatement::AddJoin(const String&, const String&) {}
void DqdbStatement::BeginConditionGroup() {}
void DqdbStatement::EndConditionGroup() {}
void DqdbStatement::AddCondition(const String&, const String&, LONG, const String&) {}
