/*
 * Fixes the tree shapes DqdbParser gives for a SELECT, the texts it refuses and how it copes with
 * deep nesting. Shape tests walk from the root by child position and compare node ids looked up by
 * name. A further test runs a whole corpus through both the parser and SQLite and demands the same
 * verdict on each statement. DqdbEngine's separate check for a single statement is tested here
 * too, on SQL that is not limited to SELECT.
 */
#include "dqa/host/engine/DqdbParser.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/tests/SelectCorpus.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Ids are looked up by rule name, so the tests do not depend on the numbers the grammar assigns.
USHORT Rule(const char* name)
{
    return DqdbParser::GetRuleId(name);
}

// Owns the tree of one parse and keeps it alive as long as the nodes are looked at. Root gives
// null for a refused text, so tests check it before they walk down.
struct Parsed
{
    explicit Parsed(const char* sql) : tree(DqdbParser::Parse(String(sql), status)) {}
    ~Parsed() { delete tree; }
    const DqdbParseNode* Root() const { return tree ? tree->GetRoot() : nullptr; }
    // Must stay declared before tree: members are built in this order, and the call that sets tree
    // already writes into status.
    DqdbStatus status;
    DqdbParseTree* tree;
};

TEST(Parser, GivesTheShapesTheDesignReads)
{
    Parsed p(
        "SELECT T.a, b FROM q.T, U AS x WHERE T.a = U.c AND (b = 1 OR b LIKE 'it''s%') ORDER BY b DESC, a");
    ASSERT_NE(p.Root(), nullptr) << p.status.message.GetStr();
    const DqdbParseNode* root = p.Root();
    EXPECT_TRUE(root->IsRule(Rule("select_statement")));
    // The select list is child 2, its items column_refs of one or three children.
    const DqdbParseNode* list = root->GetChild(2);
    ASSERT_TRUE(list->IsRule(Rule("scalar_exp_commalist")));
    ASSERT_EQ(list->Count(), 2u);
    // T.a has three children, with the dot as the middle one, so the column name is child 2. A
    // plain b has it as child 0.
    EXPECT_EQ(list->GetChild(0)->Count(), 3u);
    EXPECT_STREQ(list->GetChild(0)->GetChild(0)->GetText().GetStr(), "T");
    EXPECT_STREQ(list->GetChild(0)->GetChild(2)->GetText().GetStr(), "a");
    EXPECT_STREQ(list->GetChild(1)->GetChild(0)->GetText().GetStr(), "b");
    // Tables: a qualified table_name of three children, and a table_ref with its alias.
    const DqdbParseNode* tables = root->Find(Rule("table_ref_commalist"));
    ASSERT_EQ(tables->Count(), 2u);
    // Without an alias the table_name stands in the list directly; with one it is wrapped in a
    // table_ref as child 0.
    EXPECT_TRUE(tables->GetChild(0)->IsRule(Rule("table_name")));
    EXPECT_STREQ(tables->GetChild(0)->GetChild(0)->GetText().GetStr(), "q");
    EXPECT_STREQ(tables->GetChild(0)->GetChild(2)->GetText().GetStr(), "T");
    const DqdbParseNode* ref = tables->GetChild(1);
    ASSERT_TRUE(ref->IsRule(Rule("table_ref")));
    EXPECT_STREQ(ref->GetChild(0)->GetChild(0)->GetText().GetStr(), "U");
    EXPECT_STREQ(ref->GetChild(1)->GetChild(0)->GetText().GetStr(), "x");
    // WHERE: join AND ( a OR b ), the parenthesis a search_condition beginning with "(".
    const DqdbParseNode* where = root->Find(Rule("where_clause"));
    const DqdbParseNode* s = where->GetChild(1);
    ASSERT_TRUE(s->IsRule(Rule("search_condition")));
    EXPECT_EQ(s->GetChild(1)->GetId(), DqdbParser::GetTokenId("AND"));
    EXPECT_TRUE(s->GetChild(0)->IsRule(Rule("comparison_predicate")));
    EXPECT_EQ(s->GetChild(0)->GetChild(1)->GetKind(), DQDB_NODE_COMPARISON);
    const DqdbParseNode* paren = s->GetChild(2);
    EXPECT_TRUE(paren->GetChild(0)->IsPunct('('));
    const DqdbParseNode* orNode = paren->GetChild(1);
    // The lower-case name must give the id of the OR leaf, so token names are looked up without
    // regard to case.
    EXPECT_EQ(orNode->GetChild(1)->GetId(), DqdbParser::GetTokenId("or"));
    const DqdbParseNode* like = orNode->GetChild(2);
    ASSERT_TRUE(like->IsRule(Rule("like_predicate")));
    // Four children even without NOT, so the pattern is child 2 in both forms. Its text comes
    // without the outer quotes and with '' turned into one quote.
    ASSERT_EQ(like->Count(), 4u);
    EXPECT_EQ(like->GetChild(2)->GetKind(), DQDB_NODE_STRING);
    EXPECT_STREQ(like->GetChild(2)->GetText().GetStr(), "it's%");
    EXPECT_EQ(orNode->GetChild(0)->GetChild(2)->GetKind(), DQDB_NODE_INTEGER);
    // ORDER BY: two children each, DESC as a keyword leaf.
    const DqdbParseNode* order = root->Find(Rule("ordering_spec_commalist"));
    ASSERT_EQ(order->Count(), 2u);
    EXPECT_EQ(order->GetChild(0)->GetChild(1)->GetId(), DqdbParser::GetTokenId("DESC"));
    EXPECT_EQ(order->GetChild(1)->Count(), 2u);
    // An entry without DESC keeps its second child, so code may read child 1 without counting
    // first.
    EXPECT_NE(order->GetChild(1)->GetChild(1)->GetId(), DqdbParser::GetTokenId("DESC"));
}

TEST(Parser, StarAloneIsAPunctuationLeaf)
{
    Parsed p("select * from T");
    ASSERT_NE(p.Root(), nullptr);
    EXPECT_EQ(p.Root()->GetChild(2)->GetKind(), DQDB_NODE_PUNCT);
    EXPECT_STREQ(p.Root()->GetChild(2)->GetText().GetStr(), "*");
}

TEST(Parser, OrChainsLeanLeftAndNotLikeKeepsFourParts)
{
    Parsed p("SELECT a FROM t WHERE a = 1 OR a = 2 OR a NOT LIKE 'x' OR a IS NULL");
    ASSERT_NE(p.Root(), nullptr);
    const DqdbParseNode* s = p.Root()->Find(Rule("where_clause"))->GetChild(1);
    // ((a=1 OR a=2) OR a NOT LIKE 'x') OR a IS NULL
    EXPECT_TRUE(s->GetChild(2)->IsRule(Rule("test_for_null")));
    // The last OR is the outermost node, so the earlier conditions are reached by going down child
    // 0 again and again.
    const DqdbParseNode* left = s->GetChild(0);
    const DqdbParseNode* like = left->GetChild(2);
    ASSERT_TRUE(like->IsRule(Rule("like_predicate")));
    EXPECT_EQ(like->Count(), 4u);
    // With NOT present, child 1 stands for the negated form and has another id than plain LIKE.
    EXPECT_NE(like->GetChild(1)->GetId(), DqdbParser::GetTokenId("LIKE"));
    EXPECT_TRUE(left->GetChild(0)->IsRule(Rule("search_condition")));
}

TEST(Parser, RefusesWhatIsNotOneSelectStatement)
{
    const char* bad[] = {
        "",
        ";",
        "SELECT",
        "SELECT a FROM",
        "SELECT a FROM t; SELECT b FROM t", // exactly one statement per call
        "SELECT a FROM t;;",
        "SELECT a FROM t WHERE",
        "SELECT a FROM t WHERE a = = 1",
        "SELECT a, FROM t",
        "SELECT 'open FROM t",
        "SELECT * ",
        "SELECT a FROM t ORDER a",
        "UPDATE t SET a = 1",
        "SELECT a FROM t WHERE a IN (1, 2",
        "SELECT 12ab FROM t",
        "SELECT a FROM t GROUP a",
    };
    for (const char* sql : bad)
    {
        // Each refusal must leave no tree and give the SQLSTATE 42000, the standard class for
        // syntax errors.
        Parsed p(sql);
        EXPECT_EQ(p.Root(), nullptr) << sql;
        EXPECT_EQ(p.status.code, DQDB_ERROR) << sql;
        EXPECT_STREQ(p.status.state.GetStr(), "42000") << sql;
    }
    // One closing semicolon and a comment after it are accepted, while ";;" in the list above is
    // not.
    Parsed ok("SELECT a FROM t; -- done");
    EXPECT_NE(ok.Root(), nullptr);
}

// 5000 levels would exhaust the stack of a parser that recurses without a limit. Parentheses and
// NOT are tried separately because they nest through different parts of the grammar.
TEST(Parser, DeepNestingIsAnErrorNotACrash)
{
    std::string sql = "SELECT ";
    sql.append(5000, '(');
    sql += "1";
    sql.append(5000, ')');
    DqdbStatus status;
    DqdbParseTree* tree = DqdbParser::Parse(sql.c_str(), sql.size(), status);
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(status.code, DQDB_ERROR);
    std::string nots = "SELECT a FROM t WHERE ";
    for (int i = 0; i < 5000; ++i)
        nots += "NOT ";
    nots += "a";
    tree = DqdbParser::Parse(nots.c_str(), nots.size(), status);
    EXPECT_EQ(tree, nullptr);
}

TEST(Parser, SingleStatementCheckSeesThroughQuotesAndComments)
{
    struct Case
    {
        const char* sql;
        bool single;
    } cases[] = {
        {"UPDATE t SET b = 'a;b' WHERE a = 1", true}, {"UPDATE t SET \"x;y\" = 1;", true},
        {"DELETE FROM t; DROP TABLE t", false},       {"SELECT 1 /* ; */ -- ;\n", true},
        {"SELECT 1; /* trailing */", true},           {"   ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DqdbEngine::IsSingleStatement(c.sql, std::strlen(c.sql)), c.single) << c.sql;
}

// Only prepares the SQL and does not run it. Text made of blanks or comments prepares without
// error but yields no statement, so the pointer is checked besides the result code.
bool SqliteAccepts(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail);
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK || !statement)
        return false;
    // What follows the first statement must be nothing but blanks and comments: one per call.
    sqlite3_stmt* next = nullptr;
    // An error in the tail also counts as more text, so "SELECT 1; nonsense" is refused just as a
    // second valid statement is. The -1 reads up to the terminating zero.
    const int rest = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    const bool more = rest != SQLITE_OK || next != nullptr;
    sqlite3_finalize(next);
    return !more;
}

TEST(Parser, AcceptsAndRefusesAsSqliteDoes)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // SQLite looks up tables and columns while preparing, so without this schema it would refuse
    // statements whose syntax is right.
    ASSERT_EQ(sqlite3_exec(db, enginetest::kCorpusSchema, nullptr, nullptr, nullptr), SQLITE_OK);
    int accepted = 0, mismatches = 0;
    for (const std::string& sql : enginetest::MakeSelectCorpus())
    {
        DqdbStatus status;
        DqdbParseTree* tree = DqdbParser::Parse(sql.c_str(), sql.size(), status);
        const bool ours = tree != nullptr;
        // The tree belongs to the caller. Deleting a null one after a refusal does nothing.
        delete tree;
        const bool theirs = SqliteAccepts(db, sql);
        accepted += theirs;
        if (ours != theirs)
        {
            ++mismatches;
            // Adds a failure without stopping, so one run lists every statement on which the two
            // disagree.
            ADD_FAILURE() << (theirs ? "SQLite accepts, the parser refuses: "
                                     : "SQLite refuses, the parser accepts: ")
                          << sql << (ours ? "" : "\n  ") << (ours ? "" : status.message.GetStr());
        }
    }
    sqlite3_close(db);
    EXPECT_EQ(mismatches, 0);
    // The corpus holds both kinds in earnest.
    EXPECT_GT(accepted, 300);
    EXPECT_LT(accepted, 480);
}
} // namespace
