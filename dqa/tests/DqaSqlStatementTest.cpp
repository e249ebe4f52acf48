/*
 * Parses SELECT statements, has the builders write them again from the parsed parts, and checks
 * that the new text still means the same. The fixture keeps two databases: the dBase one supplies
 * the columns for parsing and the rows for comparing, while the SQLite one has no rows and only
 * judges whether the text is valid SQL. Other tests look at single parts: name qualification,
 * flattened conditions with their connectors, and the empty results without a parse or connection.
 * The last two need no database and check value and operator texts.
 */
#include "dqa/DqaSqlStatement.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/tests/EngineTesting.h"
#include "dqa/tests/DqaTestSupport.h"
#include "tools/intl/International.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace
{
// Two dBase tables, one with a name that needs quoting, and the same schema in SQLite.
class SqlStatement : public DqaTest
{
protected:
    void SetUp() override
    {
        DqaTest::SetUp();
        String error;
        ASSERT_TRUE(DqdbDbfFile::Create(
            m_dir / "ADR.DBF",
            {{String("NAME"), 'C', 20, 0, 0}, {String("AGE"), 'N', 3, 0, 0}, {String("CITY"), 'C', 10, 0, 0}},
            false, error));
        // The file name without its extension is the table name, here O'R"D X. In SQL it stands in
        // double quotes with its own double quote doubled, while the single quote stays as it is.
        ASSERT_TRUE(DqdbDbfFile::Create(
            m_dir / "O'R\"D X.DBF",
            {{String("ID"), 'N', 4, 0, 0}, {String("NAME"), 'C', 10, 0, 0}, {String("AMOUNT"), 'N', 8, 2, 0}},
            false, error));
        m_db.reset(DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + m_dir.Path()).c_str())));
        ASSERT_TRUE(m_db && m_db->IsOpen());
        for (const char* sql :
             {"INSERT INTO ADR VALUES ('O''Neil', 30, 'Bonn')",
              "INSERT INTO ADR VALUES ('Alice', 41, 'Kiel')", "INSERT INTO ADR VALUES ('a;b', NULL, 'Bonn')",
              "INSERT INTO \"O'R\"\"D X\" VALUES (1, 'Alice', 1234.5)",
              "INSERT INTO \"O'R\"\"D X\" VALUES (2, 'O''Neil', 0.25)"})
        {
            // The cursor lives for one pass, so each insert is finished before the next one
            // starts.
            std::unique_ptr<DqdbCursor> run(m_db->ExecuteDirect(String(sql)));
            ASSERT_TRUE(run->GetStatus().IsOk()) << sql << run->GetStatus().message.GetStr();
        }
        ASSERT_EQ(sqlite3_open(":memory:", &m_sqlite), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(m_sqlite,
                         "CREATE TABLE ADR(NAME CHAR(20), AGE NUMERIC(3,0), CITY CHAR(10));"
                         "CREATE TABLE \"O'R\"\"D X\"(ID NUMERIC(4,0), NAME CHAR(10), AMOUNT NUMERIC(8,2));",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed. The handle may then still be null,
        // which sqlite3_close accepts.
        sqlite3_close(m_sqlite);
        m_db.reset();
        DqaTest::TearDown();
    }

    // The statement the builders write for a parsed one.
    static String Rebuilt(const DqaSqlStatement& statement)
    {
        // The WHERE and ORDER BY parts bring their own leading blank and keyword and are empty
        // when there is nothing to write, so they are joined without any test here.
        String sql("SELECT ");
        sql += statement.AppendColumnList();
        sql += " FROM ";
        sql += statement.AppendTableList();
        sql += statement.AppendWhere();
        sql += statement.AppendOrderBy();
        return sql;
    }

    std::vector<std::string> Rows(const String& sql) { return enginetest::QueryRows(*m_db, sql.GetStr()); }

    enginetest::TempDir m_dir;
    std::unique_ptr<DqdbDatabase> m_db;
    sqlite3* m_sqlite = nullptr;
};

TEST_F(SqlStatement, EveryRebuiltStatementIsSqlThatMeansTheSame)
{
    // The list covers what is easily lost in rebuilding: doubled quotes, a semicolon inside a
    // literal, AND within OR, aliases, sorting by position, signed exponents and IS NULL. The
    // inserted rows make the filters matter: AGE > 35 AND CITY <> 'Ulm' OR AGE IS NULL finds Alice
    // by her 41 and a;b by its NULL, but not O'Neil with 30.
    const char* statements[] = {
        "SELECT * FROM ADR",
        "SELECT NAME, AGE FROM ADR WHERE CITY = 'Bonn' ORDER BY NAME DESC",
        "SELECT NAME FROM ADR WHERE NAME = 'O''Neil' OR NAME = 'a;b'",
        "SELECT NAME FROM ADR WHERE AGE > 35 AND CITY <> 'Ulm' OR AGE IS NULL",
        "SELECT NAME FROM ADR WHERE NAME LIKE 'A%' OR NAME NOT LIKE '%e%' ORDER BY AGE, NAME DESC",
        "SELECT ADR.NAME, AMOUNT FROM ADR, \"O'R\"\"D X\" WHERE ADR.NAME = 'Alice' AND \"O'R\"\"D X\".ID = 1",
        "SELECT a.NAME, o.AMOUNT FROM ADR a, \"O'R\"\"D X\" o WHERE o.AMOUNT >= 1 ORDER BY a.NAME, o.ID DESC",
        "SELECT COUNT(*), MAX(AGE) AS oldest FROM ADR WHERE AGE < 100",
        "SELECT NAME, AGE * 2 FROM ADR WHERE AGE IS NOT NULL ORDER BY 2 DESC",
        "SELECT \"O'R\"\"D X\".* FROM \"O'R\"\"D X\" WHERE NAME = 'O''Neil' AND AMOUNT = 0.25",
        "SELECT ID FROM \"O'R\"\"D X\" WHERE AMOUNT < -1.5e3 OR ID = 2",
        "SELECT NAME FROM ADR WHERE (AGE = 30 OR AGE = 41) AND CITY = 'Kiel'", // no groups: not reported
    };
    int failures = 0;
    for (const char* text : statements)
    {
        DqaSqlStatement statement{String(text), m_db.get()};
        ASSERT_TRUE(statement.IsParsed()) << text;
        const String sql = Rebuilt(statement);
        sqlite3_stmt* prepared = nullptr;
        // Preparing compiles the text against the SQLite tables without running it, which is
        // enough to find syntax errors and unknown tables.
        const int rc = sqlite3_prepare_v2(m_sqlite, sql.GetStr(), sql.Len(), &prepared, nullptr);
        // Finalizing is right for both outcomes: a failed prepare leaves the pointer null, which
        // sqlite3_finalize ignores, so sqlite3_errmsg below still reports the prepare's error.
        sqlite3_finalize(prepared);
        if (rc != SQLITE_OK)
        {
            ++failures;
            ADD_FAILURE() << sql.GetStr() << ": " << sqlite3_errmsg(m_sqlite);
            continue;
        }
        // What the builders dropped (conditions they cannot hold) must not widen a reported one.
        if (statement.GetConditionGroupCount() != 0 || String(text).Search("WHERE") == STRING_NOTFOUND)
        {
            // Both texts run on the dBase tables. The bracketed statement never gets here, as it
            // has a WHERE but no condition groups: it selects Alice alone, while a rebuild without
            // the condition would return all three names.
            EXPECT_EQ(Rows(sql), Rows(String(text))) << text << "\n  " << sql.GetStr();
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(SqlStatement, OneTableLeavesNamesBareTwoTablesQualifyThem)
{
    DqaSqlStatement one{String("SELECT NAME FROM ADR WHERE AGE = 30 ORDER BY ADR.CITY"), m_db.get()};
    EXPECT_STREQ(one.GetAllColumnNames()[0].GetStr(), "NAME");
    // AGE is numeric with no decimals, so it counts as an integer. The flattened condition below
    // carries the same type.
    EXPECT_EQ(one.GetColumnType(String("AGE")), DQDB_TYPE_INTEGER);
    DqaSqlConditionList flat;
    one.FlattenConditions(flat);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_STREQ(flat[0].GetColumnText().GetStr(), "AGE");
    EXPECT_EQ(flat[0].type, DQDB_TYPE_INTEGER);
    // The sort name of one table has no table part: never "ADR.CITY" quoted as one name.
    EXPECT_STREQ(one.AppendOrderBy().GetStr(), " ORDER BY \"CITY\" ASC");
    EXPECT_TRUE(one.IsSimpleTable());

    DqaSqlStatement two{
        String("SELECT a.NAME FROM ADR a, \"O'R\"\"D X\" WHERE a.AGE = 30 ORDER BY a.CITY DESC, ID"),
        m_db.get()};
    EXPECT_FALSE(two.IsSimpleTable());
    EXPECT_STREQ(two.GetAllColumnNames()[0].GetStr(), "a.NAME");
    EXPECT_STREQ(two.GetTables()[1].GetStr(), "\"O'R\"\"D X\"");
    // The list still holds the condition of the first statement. Finding a.AGE at index 0 shows
    // that the call does not append behind old entries.
    two.FlattenConditions(flat);
    EXPECT_STREQ(flat[0].GetColumnText().GetStr(), "a.AGE");
    EXPECT_EQ(flat[0].type, DQDB_TYPE_INTEGER);
    // Alias and column are quoted each on its own, as "a"."CITY". ID was written without a table
    // and stays that way even with two tables.
    EXPECT_STREQ(two.AppendOrderBy().GetStr(), " ORDER BY \"a\".\"CITY\" DESC,\"ID\" ASC");
}

TEST_F(SqlStatement, FlattensGroupsWithTheirConnectors)
{
    DqaSqlStatement s{
        String("SELECT * FROM ADR WHERE AGE = 1 AND CITY = 'x' OR NAME IS NULL OR AGE < 3 AND AGE > 1"),
        m_db.get()};
    DqaSqlConditionList flat;
    s.FlattenConditions(flat);
    ASSERT_EQ(flat.size(), 5u);
    // The first condition has 255 since nothing comes before it; 0 joins with AND and 1 with OR.
    // The OR groups have 2, 1 and 2 conditions, which gives the five entries 255 0, 1, 1 0.
    const BYTE connectors[] = {255, 0, 1, 1, 0};
    for (std::size_t i = 0; i < flat.size(); ++i)
        EXPECT_EQ(flat[i].connector, connectors[i]) << i;
    // The two blanks after IS NULL are expected: the blank that follows the operator stays even
    // when there is no value.
    EXPECT_STREQ(s.AppendConditions(flat).GetStr(),
                 "\"AGE\" = 1 AND \"CITY\" = 'x' OR \"NAME\" IS NULL  OR \"AGE\" < 3 AND \"AGE\" > 1");
}

TEST_F(SqlStatement, WithoutAParseOrConnectionEverythingIsEmpty)
{
    DqaSqlStatement bad{String("SELECT FROM"), m_db.get()};
    EXPECT_FALSE(bad.IsSimpleTable());
    EXPECT_TRUE(bad.GetTables().empty());
    EXPECT_STREQ(bad.AppendWhere().GetStr(), "");
    // Here the statement is good but there is no database to ask for columns, so it ends up as
    // empty as the unparsable one.
    DqaSqlStatement none{String("SELECT * FROM ADR"), nullptr};
    EXPECT_FALSE(none.IsSimpleTable());
    EXPECT_TRUE(none.GetColumns().empty());
}

TEST(SqlStatementValues, FormatValueWritesNumbersOnlyWhenTheyAreNumbers)
{
    const International german(1031);
    // The first case depends on these separators. In 1.234,5 the German point is dropped as a
    // thousands separator and the comma becomes the decimal point, which gives 1234.5.
    ASSERT_EQ(german.GetNumThousandSep(), '.');
    ASSERT_EQ(german.GetNumDecimalSep(), ',');
    const International english(1033);
    struct Case
    {
        const char* value;
        LONG type;
        const International* intl;
        const char* sql;
    } cases[] = {
        {"1.234,5", DQDB_TYPE_NUMERIC, &german, "1234.5"},
        {"1,234.5", DQDB_TYPE_DOUBLE, &english, "1234.5"},
        {"-12", DQDB_TYPE_INTEGER, &english, "-12"},
        {"12 OR 1=1", DQDB_TYPE_INTEGER, &english, "'12 OR 1=1'"},
        {"1e5", DQDB_TYPE_FLOAT, &english, "1e5"},
        {"", DQDB_TYPE_INTEGER, &english, "''"},
        {"O'Neil", DQDB_TYPE_CHAR, &english, "'O''Neil'"},
        {"42", DQDB_TYPE_VARCHAR, &english, "'42'"},
        {"2026-12-27", DQDB_TYPE_DATE, &english, "'2026-12-27'"},
        {"7", DQDB_TYPE_NONE, &english, "7"},
        {"x'); DROP TABLE ADR; --", DQDB_TYPE_NONE, &english, "'x''); DROP TABLE ADR; --'"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(DqaSqlStatement::FormatValue(String(c.value), c.type, c.intl).GetStr(), c.sql)
            << c.value;
}

TEST(SqlStatementValues, OperatorTable)
{
    const char* texts[] = {"=", "<>", "<", "<=", ">", ">=", "LIKE", "IS NULL", "IS NOT NULL", "NOT LIKE"};
    // The code minus 'a' is the index into the ten texts, so 'a' gives = and 'j' gives NOT LIKE.
    // The order is fixed: a text put in the middle would change the meaning of the codes after it.
    // Codes below 'a' give an empty text.
    for (LONG code = 'a'; code <= 'j'; ++code)
        EXPECT_STREQ(DqaSqlStatement::GetOperatorText(code).GetStr(), texts[code - 'a']);
    EXPECT_STREQ(DqaSqlStatement::GetOperatorText('a' - 1).GetStr(), "");
    EXPECT_STREQ(DqaSqlStatement::GetOperatorText(0).GetStr(), "");
}
} // namespace
