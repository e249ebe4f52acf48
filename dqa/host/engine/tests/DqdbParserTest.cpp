#include "dqa/host/engine/DqdbParser.h"
#include "dqa/host/engine/DqdbEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
USHORT Rule(const char* name)
{
    return DqdbParser::GetRuleId(name);
}

struct Parsed
{
    explicit Parsed(const char* sql) : tree(DqdbParser::Parse(String(sql), status)) {}
    ~Parsed() { delete tree; }
    const DqdbParseNode* Root() const { return tree ? tree->GetRoot() : nullptr; }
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
    EXPECT_EQ(list->GetChild(0)->Count(), 3u);
    EXPECT_STREQ(list->GetChild(0)->GetChild(0)->GetText().GetStr(), "T");
    EXPECT_STREQ(list->GetChild(0)->GetChild(2)->GetText().GetStr(), "a");
    EXPECT_STREQ(list->GetChild(1)->GetChild(0)->GetText().GetStr(), "b");
    // Tables: a qualified table_name of three children, and a table_ref with its alias.
    const DqdbParseNode* tables = root->Find(Rule("table_ref_commalist"));
    ASSERT_EQ(tables->Count(), 2u);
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
    EXPECT_EQ(orNode->GetChild(1)->GetId(), DqdbParser::GetTokenId("or"));
    const DqdbParseNode* like = orNode->GetChild(2);
    ASSERT_TRUE(like->IsRule(Rule("like_predicate")));
    ASSERT_EQ(like->Count(), 4u);
    EXPECT_EQ(like->GetChild(2)->GetKind(), DQDB_NODE_STRING);
    EXPECT_STREQ(like->GetChild(2)->GetText().GetStr(), "it's%");
    EXPECT_EQ(orNode->GetChild(0)->GetChild(2)->GetKind(), DQDB_NODE_INTEGER);
    // ORDER BY: two children each, DESC as a keyword leaf.
    const DqdbParseNode* order = root->Find(Rule("ordering_spec_commalist"));
    ASSERT_EQ(order->Count(), 2u);
    EXPECT_EQ(order->GetChild(0)->GetChild(1)->GetId(), DqdbParser::GetTokenId("DESC"));
    EXPECT_EQ(order->GetChild(1)->Count(), 2u);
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
    const DqdbParseNode* left = s->GetChild(0);
    const DqdbParseNode* like = left->GetChild(2);
    ASSERT_TRUE(like->IsRule(Rule("like_predicate")));
    EXPECT_EQ(like->Count(), 4u);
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
        Parsed p(sql);
        EXPECT_EQ(p.Root(), nullptr) << sql;
        EXPECT_EQ(p.status.code, DQDB_ERROR) << sql;
        EXPECT_STREQ(p.status.state.GetStr(), "42000") << sql;
    }
    Parsed ok("SELECT a FROM t; -- done");
    EXPECT_NE(ok.Root(), nullptr);
}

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

// A generator of SELECT statements within the parser's grammar over a fixed schema, and of
// broken ones: the parser must accept and refuse them as SQLite does.
class Corpus
{
public:
    explicit Corpus(std::uint32_t seed) : m_state(seed) {}

    std::string Valid()
    {
        m_scope = Pick(4);
        std::string sql = "SELECT ";
        if (Pick(6) == 0)
            sql += Pick(2) ? "DISTINCT " : "ALL ";
        sql += SelectList();
        sql += " FROM " + From();
        if (Pick(3) != 0)
            sql += " WHERE " + Condition(0);
        if (Pick(6) == 0)
        {
            sql += " GROUP BY " + Column();
            if (Pick(2))
                sql += " HAVING COUNT(*) > " + std::to_string(Pick(5));
        }
        if (Pick(3) == 0)
        {
            sql += " ORDER BY " + Column() + (Pick(2) ? " DESC" : "");
            if (Pick(2))
                sql += ", " + std::to_string(1 + Pick(1)) + " ASC";
        }
        if (Pick(6) == 0)
            sql += " LIMIT " + std::to_string(Pick(50)) + (Pick(2) ? " OFFSET 3" : "");
        if (Pick(8) == 0)
            sql += Pick(2) ? ";" : " -- done";
        return sql;
    }

    // A statement broken in a way no SQL dialect takes.
    std::string Broken()
    {
        std::string sql = Valid();
        if (!sql.empty() && sql.back() == ';')
            sql.pop_back();
        const std::size_t dash = sql.find(" --");
        if (dash != std::string::npos)
            sql.resize(dash);
        switch (Pick(9))
        {
        case 0:
            return sql + "; SELECT 1";
        case 1:
            return Replace(sql, "SELECT ", "SELECT , ");
        case 2:
            return Replace(sql, " FROM ", " FROM , ");
        case 3:
            return sql + " WHERE";
        case 4:
            return sql + " 'open";
        case 5:
            return sql + " ORDER BY";
        case 6:
            return Replace(sql, " FROM ", " FROM SELECT ");
        case 7:
            return sql + " )";
        default:
            return sql + " + ";
        }
    }

private:
    std::uint32_t Pick(std::uint32_t n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % n;
    }

    static std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        const std::size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }

    // Scopes: 0 table t, 1 t with alias x, 2 t and u, 3 t joined with u.
    std::string From()
    {
        switch (m_scope)
        {
        case 0:
            return Pick(4) == 0 ? "main.t" : "t";
        case 1:
            return Pick(2) ? "t AS x" : "t x";
        case 2:
            return "t, u";
        default:
            return Pick(2) ? "t JOIN u ON t.a = u.d" : "t LEFT OUTER JOIN u ON u.d = t.a";
        }
    }

    std::string Column()
    {
        static const char* const tColumns[] = {"a", "b", "c", "\"my col\""};
        static const char* const uColumns[] = {"d", "e"};
        const char* name = tColumns[Pick(4)];
        if (m_scope >= 2 && Pick(2))
            return std::string(Pick(2) ? "u." : "") + uColumns[Pick(2)];
        if (m_scope == 1 && Pick(2))
            return std::string("x.") + name;
        if (m_scope != 1 && Pick(3) == 0)
            return std::string("t.") + name;
        return name;
    }

    std::string Value()
    {
        switch (Pick(7))
        {
        case 0:
            return std::to_string(Pick(1000));
        case 1:
            return "-" + std::to_string(Pick(100)) + ".5";
        case 2:
            return "'it''s " + std::to_string(Pick(9)) + "'";
        case 3:
            return "1.5e3";
        case 4:
            return "?";
        case 5:
            return "NULL";
        default:
            return Column();
        }
    }

    std::string Expression(int depth)
    {
        switch (depth > 2 ? 0 : Pick(6))
        {
        case 0:
        case 1:
            return Value();
        case 2:
            return Expression(depth + 1) + (Pick(2) ? " + " : " * ") + Expression(depth + 1);
        case 3:
            return "(" + Expression(depth + 1) + ")";
        case 4:
            return std::string(Pick(2) ? "upper(" : "length(") + Column() + ")";
        default:
            return Column() + " || 'x'";
        }
    }

    std::string SelectList()
    {
        if (Pick(5) == 0)
            return "*";
        std::string list;
        const std::uint32_t n = 1 + Pick(3);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            if (i)
                list += ", ";
            switch (Pick(6))
            {
            case 0:
                list += "COUNT(*)";
                break;
            case 1:
                list += Expression(1) + " AS v" + std::to_string(i);
                break;
            case 2:
                list += m_scope == 1 ? "x.*" : "t.*";
                break;
            default:
                list += Column();
                break;
            }
        }
        return list;
    }

    std::string Predicate(int depth)
    {
        switch (Pick(9))
        {
        case 0:
            return Column() + " LIKE 'a%'";
        case 1:
            return Column() + " NOT LIKE '%b' ESCAPE '!'";
        case 2:
            return Column() + (Pick(2) ? " IS NULL" : " IS NOT NULL");
        case 3:
            return Column() + (Pick(2) ? " BETWEEN 1 AND 5" : " NOT BETWEEN 'a' AND 'b'");
        case 4:
            return Column() + " IN (1, 2, 'x')";
        case 5:
            return Column() + " NOT IN (SELECT d FROM u WHERE e = 'q')";
        case 6:
            return "EXISTS (SELECT 1 FROM u)";
        default:
        {
            static const char* const ops[] = {" = ", " <> ", " != ", " < ", " <= ", " > ", " >= ", " == "};
            return Expression(depth + 1) + ops[Pick(8)] + Expression(depth + 1);
        }
        }
    }

    std::string Condition(int depth)
    {
        switch (depth > 2 ? 0 : Pick(6))
        {
        case 0:
        case 1:
            return Predicate(depth);
        case 2:
            return Condition(depth + 1) + " AND " + Condition(depth + 1);
        case 3:
            return Condition(depth + 1) + " OR " + Condition(depth + 1);
        case 4:
            return "(" + Condition(depth + 1) + ")";
        default:
            return "NOT " + Predicate(depth);
        }
    }

    std::uint32_t m_state;
    std::uint32_t m_scope = 0;
};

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
    const int rest = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    const bool more = rest != SQLITE_OK || next != nullptr;
    sqlite3_finalize(next);
    return !more;
}

TEST(Parser, AcceptsAndRefusesAsSqliteDoes)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE t(a INTEGER, b TEXT, c REAL, \"my col\" TEXT);"
                           "CREATE TABLE u(d INTEGER, e TEXT);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Corpus corpus(20261227);
    int accepted = 0, mismatches = 0;
    for (int i = 0; i < 500; ++i)
    {
        const std::string sql = i % 5 == 4 ? corpus.Broken() : corpus.Valid();
        DqdbStatus status;
        DqdbParseTree* tree = DqdbParser::Parse(sql.c_str(), sql.size(), status);
        const bool ours = tree != nullptr;
        delete tree;
        const bool theirs = SqliteAccepts(db, sql);
        accepted += theirs;
        if (ours != theirs)
        {
            ++mismatches;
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
