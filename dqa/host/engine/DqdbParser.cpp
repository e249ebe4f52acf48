/*
 * Turns the text of one SELECT statement into a parse tree by recursive descent, and gives the
 * means to search and walk that tree. Parse copies the text into a new tree and starts Statement,
 * which goes through Select and its clauses into Expression; from there each precedence level
 * calls the next tighter one. The methods share one current token, and each consumes exactly what
 * it puts into the tree or drops. A null node means that Fail has already recorded the error, so
 * callers just pass it up. The tree owns the nodes, and whoever called Parse owns the tree.
 */
#include "dqa/host/engine/DqdbParser.h"

#include "dqa/host/engine/DqdbSqlLexer.h"

#include <cstring>
#include <vector>

namespace
{
// Indexed by rule id, so the order must follow the DQDB_RULE constants. A missing entry would be a
// null pointer, which the strcmp in GetRuleId cannot take. Entry 0 is blank because 0 stands for
// no rule.
const char* const kRuleNames[DQDB_RULE_COUNT] = {
    "",
    "select_statement",
    "opt_all_distinct",
    "scalar_exp_commalist",
    "derived_column",
    "as_clause",
    "all_columns",
    "from_clause",
    "table_ref_commalist",
    "table_ref",
    "table_name",
    "table_alias",
    "joined_table",
    "join_type",
    "derived_table",
    "subquery",
    "where_clause",
    "search_condition",
    "comparison_predicate",
    "like_predicate",
    "not_like",
    "opt_escape",
    "test_for_null",
    "between_predicate",
    "in_predicate",
    "value_commalist",
    "exists_predicate",
    "column_ref",
    "scalar_exp",
    "set_fct",
    "function_call",
    "group_by_clause",
    "having_clause",
    "order_by_clause",
    "ordering_spec_commalist",
    "ordering_spec",
    "opt_asc_desc",
    "limit_clause",
};

// Nesting beyond this is refused rather than followed down the stack.
constexpr int kMaxDepth = 200;
} // namespace

// Only the id is compared, not the kind: rule ids and keyword ids are matched alike, and 0 finds
// the first leaf that is not a keyword.
const DqdbParseNode* DqdbParseNode::Find(USHORT id) const
{
    if (m_id == id)
        return this;
    for (const DqdbParseNode* child : m_children)
        if (const DqdbParseNode* found = child->Find(id))
            return found;
    return nullptr;
}

DqdbParseIterator::DqdbParseIterator(const DqdbParseNode* root)
{
    // A null root leaves the stack empty, so the first Next already returns none.
    if (root)
        m_stack.push_back(root);
}

const DqdbParseNode* DqdbParseIterator::Next()
{
    if (m_stack.empty())
        return nullptr;
    const DqdbParseNode* node = m_stack.back();
    m_stack.pop_back();
    // The children are pushed from last to first so that the first lies on top. For children A and
    // B, B is pushed before A, and the whole of A's subtree comes out before B.
    for (ULONG i = node->Count(); i-- > 0;)
        m_stack.push_back(node->GetChild(i));
    return node;
}

// Holds the state of one parse. m_token is the token not yet consumed and m_lexer stands just
// behind it, so a copy of m_lexer can look ahead without disturbing either. Nodes given up after
// an error stay in the tree's store and go away with the tree.
class DqdbParserImpl
{
public:
    DqdbParserImpl(const char* text, std::size_t len, DqdbParseTree& tree)
        : m_text(text), m_lexer(text, len), m_tree(tree)
    {
        // Loads the first token; every method relies on a current token being there when it
        // starts.
        m_lexer.Next(m_token);
    }

    // One closing semicolon is accepted but gets no node, so the root ends before it. A second one
    // is an error like any other text that follows.
    const DqdbParseNode* Statement()
    {
        DqdbParseNode* root = Select();
        if (!root)
            return nullptr;
        if (m_token.kind == DqdbToken::PUNCT && Is(';'))
            Advance();
        if (m_token.kind != DqdbToken::END)
            return Fail("text after the end of the statement");
        return root;
    }

    // These three are read by Parse once Statement has returned none.
    bool m_failed = false;
    std::size_t m_errorOffset = 0;
    const char* m_error = "";

private:
    // Tokens.
    bool Is(char c) const { return m_token.kind == DqdbToken::PUNCT && m_text[m_token.start] == c; }
    bool IsKw(USHORT id) const { return m_token.kind == DqdbToken::KEYWORD && m_token.keyword == id; }
    void Advance() { m_lexer.Next(m_token); }
    DqdbParseNode* Fail(const char* what)
    {
        // The first failure wins, so message and offset belong to the place where the parse
        // stopped. Only the pointer is kept, so the message must be a literal or live as long as
        // the parser.
        if (!m_failed)
        {
            m_failed = true;
            m_error = what;
            m_errorOffset = m_token.start;
        }
        // Returning null lets a node method end with "return Fail(...)".
        return nullptr;
    }

    // Nodes.
    DqdbParseNode* Rule(USHORT id)
    {
        // The node begins as an empty range at the current token. A rule that gets no child, such
        // as opt_all_distinct without a keyword, stays that way and marks where the keyword would
        // have been.
        DqdbParseNode* node = m_tree.NewNode();
        node->m_id = id;
        node->m_kind = DQDB_NODE_RULE;
        node->m_position = static_cast<ULONG>(m_token.start);
        node->m_end = node->m_position;
        return node;
    }
    // A child must be complete before it is added, because its range is copied into the parent
    // here and later growth would not reach it.
    static void Add(DqdbParseNode* parent, DqdbParseNode* child)
    {
        child->m_parent = parent;
        parent->m_children.push_back(child);
        // The first child sets the start, since a node for an operator is created only after its
        // left operand was read. For "a + b" the node is created at offset 2, and adding "a" moves
        // its start back to 0.
        if (parent->m_children.size() == 1)
            parent->m_position = child->m_position;
        // Empty children do not stretch the range; otherwise a missing optional part would pull in
        // the blanks before the next token.
        if (child->m_end > child->m_position && child->m_end > parent->m_end)
            parent->m_end = child->m_end;
    }
    // The current token as a leaf; the token is consumed.
    DqdbParseNode* Leaf()
    {
        DqdbParseNode* node = m_tree.NewNode();
        node->m_position = static_cast<ULONG>(m_token.start);
        node->m_end = static_cast<ULONG>(m_token.start + m_token.len);
        // Only a keyword gets an id; the other leaves keep 0.
        switch (m_token.kind)
        {
        case DqdbToken::NAME:
            node->m_kind = DQDB_NODE_NAME;
            break;
        case DqdbToken::KEYWORD:
            node->m_kind = DQDB_NODE_KEYWORD;
            node->m_id = m_token.keyword;
            break;
        case DqdbToken::OPERATOR:
            node->m_kind = DQDB_NODE_OPERATOR;
            break;
        case DqdbToken::COMPARISON:
            node->m_kind = DQDB_NODE_COMPARISON;
            break;
        case DqdbToken::PARAMETER:
            node->m_kind = DQDB_NODE_PARAMETER;
            break;
        case DqdbToken::STRING:
            node->m_kind = DQDB_NODE_STRING;
            break;
        case DqdbToken::INTEGER:
            node->m_kind = DQDB_NODE_INTEGER;
            break;
        case DqdbToken::APPROX:
            node->m_kind = DQDB_NODE_APPROX;
            break;
        default:
            node->m_kind = DQDB_NODE_PUNCT;
            break;
        }
        // A decoded token carries its own text, apart from the source. Position and end refer to
        // the source in both cases, so the text can be shorter than the range.
        if (m_token.decoded)
            node->m_text = Text(m_token.text.data(), m_token.text.size());
        else
            node->m_text = Text(m_text + m_token.start, m_token.len);
        // The token is overwritten here, so everything needed from it must be copied before.
        Advance();
        return node;
    }
    static String Text(const char* p, std::size_t n)
    {
        return String(p, static_cast<USHORT>(n < STRING_MAXLEN ? n : STRING_MAXLEN));
    }
    // A leaf of a keyword that must come here.
    DqdbParseNode* Expect(USHORT keyword, const char* what)
    {
        if (!IsKw(keyword))
            return Fail(what);
        return Leaf();
    }
    bool ExpectPunct(DqdbParseNode* parent, char c, const char* what)
    {
        // The comma operator drops the null pointer from Fail and returns false instead.
        if (!Is(c))
            return Fail(what), false;
        Add(parent, Leaf());
        return true;
    }

    // Adds a child that parsed; false (the error already set) for none.
    static bool Attach(DqdbParseNode* parent, DqdbParseNode* child)
    {
        if (!child)
            return false;
        Add(parent, child);
        return true;
    }

    // WHERE or HAVING and its condition.
    bool ConditionClause(DqdbParseNode* root, USHORT rule)
    {
        // The caller has checked that the current token is the clause's keyword; it is consumed
        // here without another look.
        DqdbParseNode* clause = Rule(rule);
        Add(clause, Leaf());
        if (!Attach(clause, Expression()))
            return false;
        Add(root, clause);
        return true;
    }

    // Counts one level for as long as it lives, so every return path gives the level back.
    // Queries, expressions, parentheses, calls, NOT and unary signs share the one counter.
    struct Depth
    {
        explicit Depth(DqdbParserImpl& p) : m_p(p) { ++m_p.m_depth; }
        ~Depth() { --m_p.m_depth; }
        // A parenthesis costs two levels, one in Primary and one in Expression. After SELECT and
        // its first expression have taken two, 99 nested parentheses reach exactly 200 and pass;
        // the hundredth makes 201 and is refused.
        bool TooDeep() const { return m_p.m_depth > kMaxDepth; }
        DqdbParserImpl& m_p;
    };

    // Clauses are tried in one fixed order, each at most once. A clause out of order stays the
    // current token and is refused by the caller, as text after the statement or as a missing
    // closing parenthesis.
    DqdbParseNode* Select()
    {
        Depth depth(*this);
        if (depth.TooDeep())
            return Fail("statement nested too deeply");
        DqdbParseNode* root = Rule(DQDB_RULE_SELECT_STATEMENT);
        if (!Attach(root, Expect(DQDB_KW_SELECT, "SELECT expected")))
            return nullptr;
        // Added even when empty, so the selection is always the third child of the statement.
        DqdbParseNode* distinct = Rule(DQDB_RULE_OPT_ALL_DISTINCT);
        if (IsKw(DQDB_KW_ALL) || IsKw(DQDB_KW_DISTINCT))
            Add(distinct, Leaf());
        Add(root, distinct);
        bool star = false;
        if (!Attach(root, Selection(star)))
            return nullptr;
        bool from = false;
        if (IsKw(DQDB_KW_FROM))
        {
            from = true;
            DqdbParseNode* clause = Rule(DQDB_RULE_FROM_CLAUSE);
            Add(clause, Leaf());
            DqdbParseNode* refs = Rule(DQDB_RULE_TABLE_REF_COMMALIST);
            for (;;)
            {
                if (!Attach(refs, TableRef()))
                    return nullptr;
                if (!Is(','))
                    break;
                // Commas are dropped, so the children of a list are its elements only.
                Advance();
            }
            Add(clause, refs);
            Add(root, clause);
        }
        // star is set by "*" and "t.*" in this query's own list, but not by count(*), which Call
        // handles. The offset reported is that of the token after the list.
        if (star && !from)
            return Fail("\"*\" without a table");
        if (IsKw(DQDB_KW_WHERE) && !ConditionClause(root, DQDB_RULE_WHERE_CLAUSE))
            return nullptr;
        if (IsKw(DQDB_KW_GROUP))
        {
            DqdbParseNode* clause = Rule(DQDB_RULE_GROUP_BY_CLAUSE);
            Add(clause, Leaf());
            if (!Attach(clause, Expect(DQDB_KW_BY, "BY expected")) || !Attach(clause, ValueList(false)))
                return nullptr;
            Add(root, clause);
        }
        if (IsKw(DQDB_KW_HAVING) && !ConditionClause(root, DQDB_RULE_HAVING_CLAUSE))
            return nullptr;
        if (IsKw(DQDB_KW_ORDER))
        {
            DqdbParseNode* clause = Rule(DQDB_RULE_ORDER_BY_CLAUSE);
            Add(clause, Leaf());
            if (!Attach(clause, Expect(DQDB_KW_BY, "BY expected")))
                return nullptr;
            DqdbParseNode* list = Rule(DQDB_RULE_ORDERING_SPEC_COMMALIST);
            for (;;)
            {
                DqdbParseNode* ordering = Rule(DQDB_RULE_ORDERING_SPEC);
                if (!Attach(ordering, Expression()))
                    return nullptr;
                // An ordering_spec always has two children: the expression, then the ASC or DESC
                // leaf or else an empty opt_asc_desc.
                if (IsKw(DQDB_KW_ASC) || IsKw(DQDB_KW_DESC))
                    Add(ordering, Leaf());
                else
                    Add(ordering, Rule(DQDB_RULE_OPT_ASC_DESC));
                Add(list, ordering);
                if (!Is(','))
                    break;
                Advance();
            }
            Add(clause, list);
            Add(root, clause);
        }
        if (IsKw(DQDB_KW_LIMIT))
        {
            DqdbParseNode* clause = Rule(DQDB_RULE_LIMIT_CLAUSE);
            Add(clause, Leaf());
            if (!Attach(clause, Expression()))
                return nullptr;
            if (IsKw(DQDB_KW_OFFSET) || Is(','))
            {
                // The separator is kept as a leaf so that a reader can tell "LIMIT 10 OFFSET 5"
                // from "LIMIT 5, 10"; both clauses have four children.
                Add(clause, Leaf());
                if (!Attach(clause, Expression()))
                    return nullptr;
            }
            Add(root, clause);
        }
        return root;
    }

    // A lone "*" is returned as a bare leaf without a list around it, while "*, a" gives a list of
    // two. Readers of the tree must expect both shapes.
    DqdbParseNode* Selection(bool& star)
    {
        if (Is('*'))
        {
            DqdbParseNode* leaf = Leaf();
            star = true;
            if (!Is(','))
                return leaf;
            DqdbParseNode* list = Rule(DQDB_RULE_SCALAR_EXP_COMMALIST);
            Add(list, leaf);
            // SelectItems has to start at an item, so the comma after the star is consumed first.
            Advance();
            return SelectItems(list, star);
        }
        return SelectItems(Rule(DQDB_RULE_SCALAR_EXP_COMMALIST), star);
    }

    DqdbParseNode* SelectItems(DqdbParseNode* list, bool& star)
    {
        for (;;)
        {
            DqdbParseNode* item = nullptr;
            if (Is('*'))
            {
                item = Leaf();
                star = true;
            }
            else if (m_token.kind == DqdbToken::NAME && PeekIsDotStar())
            {
                // Only one qualifier is possible: "t.*" arrives here, but "a.b.*" is read as a
                // column reference and fails at the star.
                item = Rule(DQDB_RULE_ALL_COLUMNS);
                Add(item, Leaf());
                Add(item, Leaf());
                Add(item, Leaf());
                star = true;
            }
            else
            {
                DqdbParseNode* value = Expression();
                if (!value)
                    return nullptr;
                item = value;
                // A name straight after a value is an alias even without AS, so "a b" and "a AS b"
                // both give a derived_column; only the second has an AS leaf in its as_clause.
                if (IsKw(DQDB_KW_AS) || m_token.kind == DqdbToken::NAME)
                {
                    item = Rule(DQDB_RULE_DERIVED_COLUMN);
                    Add(item, value);
                    DqdbParseNode* as = Rule(DQDB_RULE_AS_CLAUSE);
                    if (IsKw(DQDB_KW_AS))
                        Add(as, Leaf());
                    // A string is possible only after AS. Without AS the outer test lets in
                    // nothing but a name, so this can fail only behind the keyword.
                    if (m_token.kind != DqdbToken::NAME && m_token.kind != DqdbToken::STRING)
                        return Fail("name expected after AS");
                    Add(as, Leaf());
                    Add(item, as);
                }
            }
            Add(list, item);
            if (!Is(','))
                return list;
            Advance();
        }
    }

    // name . * ahead: looks past the current token without consuming it.
    bool PeekIsDotStar()
    {
        // m_lexer already stands behind the current token, so the copy's first token is the one
        // after the name.
        DqdbSqlLexer look = m_lexer;
        DqdbToken dot, star;
        look.Next(dot);
        if (dot.kind != DqdbToken::PUNCT || m_text[dot.start] != '.')
            return false;
        look.Next(star);
        return star.kind == DqdbToken::PUNCT && m_text[star.start] == '*';
    }

    DqdbParseNode* TableRef()
    {
        DqdbParseNode* left = TablePrimary();
        // Joins group to the left: in "a JOIN b JOIN c" the join of a and b becomes the first
        // child of the second join.
        while (left &&
               (IsKw(DQDB_KW_JOIN) || IsKw(DQDB_KW_INNER) || IsKw(DQDB_KW_LEFT) || IsKw(DQDB_KW_CROSS)))
        {
            DqdbParseNode* joined = Rule(DQDB_RULE_JOINED_TABLE);
            Add(joined, left);
            // The type is added even for a plain JOIN, where it stays empty; the right-hand table
            // is therefore always the fourth child.
            DqdbParseNode* type = Rule(DQDB_RULE_JOIN_TYPE);
            if (IsKw(DQDB_KW_LEFT))
            {
                Add(type, Leaf());
                if (IsKw(DQDB_KW_OUTER))
                    Add(type, Leaf());
            }
            else if (IsKw(DQDB_KW_INNER) || IsKw(DQDB_KW_CROSS))
                Add(type, Leaf());
            Add(joined, type);
            if (!Attach(joined, Expect(DQDB_KW_JOIN, "JOIN expected")))
                return nullptr;
            if (!Attach(joined, TablePrimary()))
                return nullptr;
            // ON is optional for every kind of join, CROSS included, and adds two more children
            // when it is there.
            if (IsKw(DQDB_KW_ON))
            {
                Add(joined, Leaf());
                if (!Attach(joined, Expression()))
                    return nullptr;
            }
            left = joined;
        }
        return left;
    }

    // The node differs with the input: derived_table for a subquery, table_name for a bare name,
    // and table_ref around name and alias.
    DqdbParseNode* TablePrimary()
    {
        if (Is('('))
        {
            // A parenthesis here must hold a SELECT; a join in parentheses fails with "SELECT
            // expected".
            DqdbParseNode* derived = Rule(DQDB_RULE_DERIVED_TABLE);
            if (!Attach(derived, Subquery()))
                return nullptr;
            if (IsKw(DQDB_KW_AS) || m_token.kind == DqdbToken::NAME)
            {
                if (!Attach(derived, Alias()))
                    return nullptr;
            }
            return derived;
        }
        if (m_token.kind != DqdbToken::NAME)
            return Fail("table name expected");
        DqdbParseNode* name = Rule(DQDB_RULE_TABLE_NAME);
        Add(name, Leaf());
        // One qualifier at most: for "a.b.c" the second point is left unread and the statement is
        // refused there.
        if (Is('.'))
        {
            Add(name, Leaf());
            if (m_token.kind != DqdbToken::NAME)
                return Fail("table name expected after \".\"");
            Add(name, Leaf());
        }
        if (!IsKw(DQDB_KW_AS) && m_token.kind != DqdbToken::NAME)
            return name;
        DqdbParseNode* ref = Rule(DQDB_RULE_TABLE_REF);
        Add(ref, name);
        DqdbParseNode* alias = Alias();
        if (!alias)
            return nullptr;
        Add(ref, alias);
        return ref;
    }

    DqdbParseNode* Alias()
    {
        DqdbParseNode* alias = Rule(DQDB_RULE_TABLE_ALIAS);
        // AS is consumed without a leaf, unlike in as_clause, so the alias node starts at the name
        // itself.
        if (IsKw(DQDB_KW_AS))
            Advance();
        if (m_token.kind != DqdbToken::NAME)
            return Fail("alias expected");
        Add(alias, Leaf());
        return alias;
    }

    // ( select_statement )
    DqdbParseNode* Subquery()
    {
        // Both parentheses become leaves, which puts the inner statement at the second place.
        DqdbParseNode* sub = Rule(DQDB_RULE_SUBQUERY);
        if (!ExpectPunct(sub, '(', "\"(\" expected"))
            return nullptr;
        if (!Attach(sub, Select()))
            return nullptr;
        if (!ExpectPunct(sub, ')', "\")\" expected"))
            return nullptr;
        return sub;
    }

    // Values separated by commas, at least one unless empty is allowed.
    DqdbParseNode* ValueList(bool allowEmpty)
    {
        DqdbParseNode* list = Rule(DQDB_RULE_VALUE_COMMALIST);
        // The rule is returned without children, for calls such as f() and for "IN ()".
        if (allowEmpty && Is(')'))
            return list;
        for (;;)
        {
            if (!Attach(list, Expression()))
                return nullptr;
            if (!Is(','))
                return list;
            // A value must follow each comma, so "(1,)" fails with "value expected".
            Advance();
        }
    }

    // Tells Primary how to label a parenthesis. Since a parenthesised condition becomes a
    // search_condition itself, "((a = 1))" is a condition at both levels.
    static bool IsCondition(const DqdbParseNode* node)
    {
        if (!node->IsRule())
            return false;
        switch (node->GetId())
        {
        case DQDB_RULE_SEARCH_CONDITION:
        case DQDB_RULE_COMPARISON_PREDICATE:
        case DQDB_RULE_LIKE_PREDICATE:
        case DQDB_RULE_TEST_FOR_NULL:
        case DQDB_RULE_BETWEEN_PREDICATE:
        case DQDB_RULE_IN_PREDICATE:
        case DQDB_RULE_EXISTS_PREDICATE:
            return true;
        default:
            return false;
        }
    }

    // Expressions by precedence, lowest first: OR, AND, NOT, equality and LIKE/IN/IS/BETWEEN,
    // ordering comparisons, + -, * / %, ||, unary signs.
    DqdbParseNode* Expression()
    {
        Depth depth(*this);
        if (depth.TooDeep())
            return Fail("expression nested too deeply");
        DqdbParseNode* left = AndTerm();
        // The chain is a loop rather than a recursion: "a OR b OR c" groups to the left, and its
        // length does not count towards kMaxDepth.
        while (left && IsKw(DQDB_KW_OR))
        {
            DqdbParseNode* node = Rule(DQDB_RULE_SEARCH_CONDITION);
            Add(node, left);
            Add(node, Leaf());
            DqdbParseNode* right = AndTerm();
            if (!right)
                return nullptr;
            Add(node, right);
            left = node;
        }
        return left;
    }

    // Binds tighter than OR, so in "a OR b AND c" the right operand of OR is the whole of "b AND
    // c". The AND of a BETWEEN does not arrive here, because Predicate has consumed it.
    DqdbParseNode* AndTerm()
    {
        DqdbParseNode* left = NotTerm();
        while (left && IsKw(DQDB_KW_AND))
        {
            DqdbParseNode* node = Rule(DQDB_RULE_SEARCH_CONDITION);
            Add(node, left);
            Add(node, Leaf());
            if (!Attach(node, NotTerm()))
                return nullptr;
            left = node;
        }
        return left;
    }

    DqdbParseNode* NotTerm()
    {
        if (!IsKw(DQDB_KW_NOT))
            return Equality();
        // NOT calls itself without passing through Expression, so it has to count its own depth.
        Depth depth(*this);
        if (depth.TooDeep())
            return Fail("expression nested too deeply");
        DqdbParseNode* node = Rule(DQDB_RULE_SEARCH_CONDITION);
        Add(node, Leaf());
        // The operand takes in a whole comparison: "NOT a = 1" negates "a = 1", not "a".
        if (!Attach(node, NotTerm()))
            return nullptr;
        return node;
    }

    // Each pass makes the tree so far the left operand of the next node: "a = b = c" is read as "a
    // = b" compared with c.
    DqdbParseNode* Equality()
    {
        DqdbParseNode* left = Relation();
        while (left)
        {
            DqdbParseNode* node = nullptr;
            if (m_token.kind == DqdbToken::COMPARISON && IsEqualityOperator())
            {
                node = Rule(DQDB_RULE_COMPARISON_PREDICATE);
                Add(node, left);
                Add(node, Leaf());
                if (!Attach(node, Relation()))
                    return nullptr;
            }
            else if (IsKw(DQDB_KW_IS))
            {
                // IS and NOT are taken before any node is created, because the token after them
                // decides the rule: "a IS NOT NULL" is a test_for_null, "a IS NOT b" a comparison.
                DqdbParseNode* is = Leaf();
                DqdbParseNode* notLeaf = IsKw(DQDB_KW_NOT) ? Leaf() : nullptr;
                if (IsKw(DQDB_KW_NULL))
                {
                    node = Rule(DQDB_RULE_TEST_FOR_NULL);
                    Add(node, left);
                    Add(node, is);
                    if (notLeaf)
                        Add(node, notLeaf);
                    Add(node, Leaf());
                }
                else
                {
                    // IS and IS NOT between two values: a comparison whose operator is a keyword.
                    node = Rule(DQDB_RULE_COMPARISON_PREDICATE);
                    Add(node, left);
                    Add(node, is);
                    if (notLeaf)
                        Add(node, notLeaf);
                    if (!Attach(node, Relation()))
                        return nullptr;
                }
            }
            else if (IsKw(DQDB_KW_LIKE) || IsKw(DQDB_KW_BETWEEN) || IsKw(DQDB_KW_IN) ||
                     (IsKw(DQDB_KW_NOT) && NextIsPredicateKeyword()))
            {
                node = Predicate(left);
                if (!node)
                    return nullptr;
            }
            else
                return left;
            left = node;
        }
        // Reached only when the first operand failed, since every branch above returns or sets a
        // node.
        return nullptr;
    }

    bool IsEqualityOperator() const
    {
        // Valid only while the current token is a comparison. "=", "==" and "!=" are known by
        // their first character; "<>" needs the second one to be told from "<" and "<=", which
        // belong to Relation.
        const char c = m_text[m_token.start];
        return c == '=' || c == '!' || (c == '<' && m_token.len == 2 && m_text[m_token.start + 1] == '>');
    }

    // NOT after an operand belongs to a predicate only if LIKE, BETWEEN or IN follows. Any other
    // NOT stays unread, and Equality returns what it has.
    bool NextIsPredicateKeyword()
    {
        DqdbSqlLexer look = m_lexer;
        DqdbToken next;
        look.Next(next);
        return next.kind == DqdbToken::KEYWORD &&
               (next.keyword == DQDB_KW_LIKE || next.keyword == DQDB_KW_BETWEEN ||
                next.keyword == DQDB_KW_IN);
    }

    // [NOT] LIKE, [NOT] BETWEEN, [NOT] IN after their left operand.
    DqdbParseNode* Predicate(DqdbParseNode* left)
    {
        DqdbParseNode* notLeaf = IsKw(DQDB_KW_NOT) ? Leaf() : nullptr;
        if (IsKw(DQDB_KW_LIKE))
        {
            DqdbParseNode* node = Rule(DQDB_RULE_LIKE_PREDICATE);
            Add(node, left);
            if (notLeaf)
            {
                // NOT and LIKE share one node, so the pattern is the third child and the escape
                // the fourth with or without NOT. BETWEEN and IN take NOT as a child of its own
                // instead, which moves their operands by one.
                DqdbParseNode* notLike = Rule(DQDB_RULE_NOT_LIKE);
                Add(notLike, notLeaf);
                Add(notLike, Leaf());
                Add(node, notLike);
            }
            else
                Add(node, Leaf());
            if (!Attach(node, Relation()))
                return nullptr;
            // Stays empty without ESCAPE but is added all the same.
            DqdbParseNode* escape = Rule(DQDB_RULE_OPT_ESCAPE);
            if (IsKw(DQDB_KW_ESCAPE))
            {
                Add(escape, Leaf());
                if (!Attach(escape, Relation()))
                    return nullptr;
            }
            Add(node, escape);
            return node;
        }
        if (IsKw(DQDB_KW_BETWEEN))
        {
            DqdbParseNode* node = Rule(DQDB_RULE_BETWEEN_PREDICATE);
            Add(node, left);
            if (notLeaf)
                Add(node, notLeaf);
            Add(node, Leaf());
            // Bounds are read by Relation, which stops at AND. In "a BETWEEN 1 AND 2 AND b" the
            // first AND therefore separates the bounds and the second is left to AndTerm.
            if (!Attach(node, Relation()))
                return nullptr;
            if (!Attach(node, Expect(DQDB_KW_AND, "AND expected in BETWEEN")))
                return nullptr;
            if (!Attach(node, Relation()))
                return nullptr;
            return node;
        }
        if (!IsKw(DQDB_KW_IN))
            return Fail("LIKE, BETWEEN or IN expected after NOT");
        DqdbParseNode* node = Rule(DQDB_RULE_IN_PREDICATE);
        Add(node, left);
        if (notLeaf)
            Add(node, notLeaf);
        Add(node, Leaf());
        if (!Is('('))
            return Fail("\"(\" expected after IN");
        // Must be decided while "(" is still current, because Subquery consumes the parentheses
        // itself. A subquery becomes one child, whereas a list adds "(", value_commalist and ")"
        // separately.
        if (NextIsSelect())
        {
            if (!Attach(node, Subquery()))
                return nullptr;
            return node;
        }
        Add(node, Leaf());
        if (!Attach(node, ValueList(true)))
            return nullptr;
        if (!ExpectPunct(node, ')', "\")\" expected"))
            return nullptr;
        return node;
    }

    // Expects the current token to be "(" and looks at the one behind it.
    bool NextIsSelect()
    {
        DqdbSqlLexer look = m_lexer;
        DqdbToken next;
        look.Next(next);
        return next.kind == DqdbToken::KEYWORD && next.keyword == DQDB_KW_SELECT;
    }

    // Ordering comparisons bind tighter than equality: "a < b = c" compares the result of "a < b"
    // with c.
    DqdbParseNode* Relation()
    {
        DqdbParseNode* left = Additive();
        while (left && m_token.kind == DqdbToken::COMPARISON && !IsEqualityOperator())
        {
            DqdbParseNode* node = Rule(DQDB_RULE_COMPARISON_PREDICATE);
            Add(node, left);
            Add(node, Leaf());
            DqdbParseNode* right = Additive();
            if (!right)
                return nullptr;
            Add(node, right);
            left = node;
        }
        return left;
    }

    // Builds a node of left operand, operator and right operand, with the operator as the current
    // token on entry. The caller passes its next tighter level as operand; that and its loop make
    // "a - b - c" group as "(a - b) - c".
    DqdbParseNode* Binary(DqdbParseNode* left, DqdbParseNode* (DqdbParserImpl::*operand)())
    {
        DqdbParseNode* node = Rule(DQDB_RULE_SCALAR_EXP);
        Add(node, left);
        DqdbParseNode* op = Leaf();
        // A star can come from the lexer as punctuation, since it also stands for all columns;
        // here it multiplies, so its leaf is relabelled.
        op->m_kind = DQDB_NODE_OPERATOR;
        Add(node, op);
        if (!Attach(node, (this->*operand)()))
            return nullptr;
        return node;
    }

    bool IsOperator(const char* set) const
    {
        if (m_token.kind != DqdbToken::OPERATOR && !(m_token.kind == DqdbToken::PUNCT && Is('*')))
            return false;
        // The length test keeps "||" out, which Concatenation handles.
        return m_token.len == 1 && std::strchr(set, m_text[m_token.start]) != nullptr;
    }

    DqdbParseNode* Additive()
    {
        DqdbParseNode* left = Multiplicative();
        while (left && IsOperator("+-"))
            left = Binary(left, &DqdbParserImpl::Multiplicative);
        return left;
    }

    DqdbParseNode* Multiplicative()
    {
        DqdbParseNode* left = Concatenation();
        // "1 + 2 * 3" has the product as the right operand of the sum, because Additive reads its
        // operands here.
        while (left && IsOperator("*/%"))
            left = Binary(left, &DqdbParserImpl::Concatenation);
        return left;
    }

    DqdbParseNode* Concatenation()
    {
        DqdbParseNode* left = Unary();
        // "||" is the only operator of two characters among the node kinds, so the length is
        // enough to know it. It binds tighter than "*": "a * b || c" multiplies a by "b || c".
        while (left && m_token.kind == DqdbToken::OPERATOR && m_token.len == 2)
            left = Binary(left, &DqdbParserImpl::Unary);
        return left;
    }

    DqdbParseNode* Unary()
    {
        if (!IsOperator("+-"))
            return Primary();
        Depth depth(*this);
        if (depth.TooDeep())
            return Fail("expression nested too deeply");
        // A sign gives a scalar_exp of two children, where a binary operator gives three. Signs
        // bind tightest, so "-a || b" joins the negated a with b.
        DqdbParseNode* node = Rule(DQDB_RULE_SCALAR_EXP);
        Add(node, Leaf());
        if (!Attach(node, Unary()))
            return nullptr;
        return node;
    }

    DqdbParseNode* Primary()
    {
        switch (m_token.kind)
        {
        case DqdbToken::STRING:
        case DqdbToken::INTEGER:
        case DqdbToken::APPROX:
        case DqdbToken::PARAMETER:
            // Literals and parameters are returned as bare leaves without a rule node around them.
            return Leaf();
        case DqdbToken::KEYWORD:
            if (IsKw(DQDB_KW_NULL))
                return Leaf();
            if (IsKw(DQDB_KW_EXISTS))
            {
                DqdbParseNode* node = Rule(DQDB_RULE_EXISTS_PREDICATE);
                Add(node, Leaf());
                if (!Attach(node, Subquery()))
                    return nullptr;
                return node;
            }
            return Fail("value expected");
        case DqdbToken::NAME:
            return NameOrCall();
        case DqdbToken::PUNCT:
            if (Is('('))
            {
                // Asked before "(" is consumed, as Subquery expects to find it.
                if (NextIsSelect())
                    return Subquery();
                Depth depth(*this);
                if (depth.TooDeep())
                    return Fail("expression nested too deeply");
                // The leaf is held back because the rule of the enclosing node depends on what is
                // inside: "(a = 1)" becomes a search_condition and "(a + 1)" a scalar_exp. Adding
                // the leaf first then sets the node's start to the parenthesis.
                DqdbParseNode* open = Leaf();
                DqdbParseNode* inner = Expression();
                if (!inner)
                    return nullptr;
                DqdbParseNode* node =
                    Rule(IsCondition(inner) ? DQDB_RULE_SEARCH_CONDITION : DQDB_RULE_SCALAR_EXP);
                Add(node, open);
                Add(node, inner);
                if (!ExpectPunct(node, ')', "\")\" expected"))
                    return nullptr;
                return node;
            }
            return Fail("value expected");
        default:
            return Fail(m_token.kind == DqdbToken::END ? "unexpected end of the statement"
                                                       : "value expected");
        }
    }

    DqdbParseNode* NameOrCall()
    {
        // The name is consumed first, since only the token after it tells a call from a column.
        DqdbParseNode* name = Leaf();
        if (Is('('))
            return Call(name);
        DqdbParseNode* ref = Rule(DQDB_RULE_COLUMN_REF);
        Add(ref, name);
        // Up to three parts are read: "q.t.c" gives five children, counting the points. A third
        // point stays unread and is left to the caller.
        for (int parts = 1; Is('.') && parts < 3; ++parts)
        {
            Add(ref, Leaf());
            if (m_token.kind != DqdbToken::NAME)
                return Fail("column name expected after \".\"");
            Add(ref, Leaf());
        }
        return ref;
    }

    DqdbParseNode* Call(DqdbParseNode* name)
    {
        Depth depth(*this);
        if (depth.TooDeep())
            return Fail("expression nested too deeply");
        DqdbSqlLexer look = m_lexer;
        DqdbToken next;
        look.Next(next);
        const bool star = next.kind == DqdbToken::PUNCT && m_text[next.start] == '*';
        const bool distinct = next.kind == DqdbToken::KEYWORD && next.keyword == DQDB_KW_DISTINCT;
        // The form of the argument decides, not the name: count(*) and sum(DISTINCT x) are
        // set_fct, while sum(x) is a function_call. Whoever looks for aggregates must check the
        // name of function_call nodes as well.
        DqdbParseNode* node = Rule(star || distinct ? DQDB_RULE_SET_FCT : DQDB_RULE_FUNCTION_CALL);
        Add(node, name);
        Add(node, Leaf()); // (
        if (star)
            Add(node, Leaf());
        else if (distinct)
        {
            Add(node, Leaf());
            // DISTINCT takes a single expression, so "count(DISTINCT a, b)" fails at the comma
            // with the message for a missing parenthesis.
            if (!Attach(node, Expression()))
                return nullptr;
        }
        else
        {
            if (!Attach(node, ValueList(true)))
                return nullptr;
        }
        if (!ExpectPunct(node, ')', "\")\" expected"))
            return nullptr;
        return node;
    }

    // Not owned: it points into the tree's copy of the text, which must stay unchanged while the
    // parser runs.
    const char* m_text;
    DqdbSqlLexer m_lexer;
    DqdbParseTree& m_tree;
    DqdbToken m_token;
    int m_depth = 0;
};

DqdbParseTree* DqdbParser::Parse(const String& text, DqdbStatus& status)
{
    return Parse(text.GetStr(), text.Len(), status);
}

// Returns a tree the caller must delete, or none with the reason in status.
DqdbParseTree* DqdbParser::Parse(const char* text, std::size_t len, DqdbStatus& status)
{
    DqdbParseTree* tree = new DqdbParseTree;
    // The parser reads this copy, not the caller's buffer, so node positions are offsets into the
    // tree's GetText.
    tree->m_text = String(text, static_cast<USHORT>(len < STRING_MAXLEN ? len : STRING_MAXLEN));
    DqdbParserImpl parser(tree->m_text.GetStr(), tree->m_text.Len(), *tree);
    // Text over the limit was cut by the copy above; it is refused here rather than parsed in
    // part.
    const DqdbParseNode* root = len <= STRING_MAXLEN ? parser.Statement() : nullptr;
    if (!root)
    {
        status.Clear();
        String message = len > STRING_MAXLEN ? String("statement too long") : String(parser.m_error);
        if (len <= STRING_MAXLEN)
        {
            message += " at offset ";
            message += static_cast<ULONG>(parser.m_errorOffset);
        }
        // The offset goes out twice, in the message and as the native code: "SELECT a,, b" gives
        // "value expected at offset 9" and 9. For a statement that is too long the message has no
        // offset.
        status.SetError("42000", "SQL", static_cast<LONG>(parser.m_errorOffset), message);
        // Frees all nodes at once, including those never attached to a parent.
        delete tree;
        return nullptr;
    }
    // The root is set only after success, so a tree that leaves this method has one.
    tree->m_root = root;
    status.Clear();
    return tree;
}

USHORT DqdbParser::GetRuleId(const char* name)
{
    if (!name)
        return 0;
    // Names must match exactly, case included. The search starts at 1 because entry 0 is the blank
    // one; null and unknown names give 0.
    for (USHORT id = 1; id < DQDB_RULE_COUNT; ++id)
        if (std::strcmp(kRuleNames[id], name) == 0)
            return id;
    return 0;
}

const char* DqdbParser::GetRuleName(USHORT id)
{
    // The result is never null: an id out of range gives the same empty text as id 0.
    return id < DQDB_RULE_COUNT ? kRuleNames[id] : "";
}

USHORT DqdbParser::GetTokenId(const char* keyword)
{
    return keyword ? DqdbSqlLexer::KeywordId(keyword, std::strlen(keyword)) : 0;
}
