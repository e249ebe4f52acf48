/*
 * Checks the query design in both directions: composing SQL from tables, placed fields, criteria
 * and joins, and reading parsed SQL back into such a design. An in-memory SQLite database gives
 * the model its field lists and also runs the statements, so a composed text is compared exactly
 * and its rows with those of a reference. On the way back DqdbParser makes a tree, DqaDesignReader
 * fills the model from it, and GetLastStatement holds what the model composed of that.
 */
#include "dqa/DqaDesignModel.h"
#include "dqa/DqaDesignReader.h"
#include "dqa/host/engine/DqdbParser.h"
#include "dqa/tests/DqaTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Two related tables and one whose names need quoting, in SQLite; the design's field lists come
// from the same database.
class DesignModel : public DqaTest
{
protected:
    void SetUp() override
    {
        DqaTest::SetUp();
        // Each test gets a database of its own, which is gone when it is closed.
        ASSERT_EQ(sqlite3_open(":memory:", &m_sqlite), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(m_sqlite,
                         "CREATE TABLE CUST(id INTEGER, name TEXT, city TEXT);"
                         "CREATE TABLE ORD(id INTEGER, cust INTEGER, amount REAL);"
                         "CREATE TABLE \"my list\"(\"first name\" TEXT, n INTEGER);"
                         "CREATE TABLE \"q\"\"x\"\"y\"(x INTEGER);"
                         "INSERT INTO \"q\"\"x\"\"y\" VALUES (7);"
                         "INSERT INTO CUST VALUES (1,'Ann','Bonn'),(2,'Bob','Kiel'),(3,'O''Neil','Bonn'),"
                         "(4,'Anna','Ulm');"
                         "INSERT INTO ORD VALUES (10,1,5.5),(11,1,20),(12,2,1.25),(13,3,12),(14,4,0.5);"
                         "INSERT INTO \"my list\" VALUES ('Eve',1),('Max',2);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
    }
    void TearDown() override
    {
        sqlite3_close(m_sqlite);
        DqaTest::TearDown();
    }

    // The returned function holds this fixture's pointer and reads its open connection, so a model
    // using it must not outlive the test.
    DqaDesignModel::FieldSource Source()
    {
        return [this](const String&, const String& table, std::vector<DqaDesignColumn>& fields)
        {
            // %w doubles double quotes inside an identifier, so the table q"x"y is asked for as
            // "q""x""y". The text belongs to SQLite's allocator and is freed with sqlite3_free on
            // both paths.
            char* sql = sqlite3_mprintf("PRAGMA table_info(\"%w\")", table.GetStr());
            sqlite3_stmt* statement = nullptr;
            const int rc = sqlite3_prepare_v2(m_sqlite, sql, -1, &statement, nullptr);
            sqlite3_free(sql);
            if (rc != SQLITE_OK)
                return false;
            while (sqlite3_step(statement) == SQLITE_ROW)
            {
                // In the rows of table_info, column 1 is the field's name and column 2 its
                // declared type; a type other than TEXT and REAL, here INTEGER, gets 10.
                const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
                const LONG code = type == "TEXT" ? 3 : type == "REAL" ? 14 : 10;
                fields.push_back(
                    {String(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))), code});
            }
            sqlite3_finalize(statement);
            return !fields.empty();
        };
    }

    // The rows of a query, each as "a|b|c"; sorted unless the query orders them.
    std::vector<std::string> Rows(const String& sql)
    {
        std::vector<std::string> rows;
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v2(m_sqlite, sql.GetStr(), -1, &statement, nullptr);
        // A statement that does not run fails the test here, with its text and SQLite's message,
        // and the caller goes on with a row that no real result matches.
        EXPECT_EQ(rc, SQLITE_OK) << sql.GetStr() << ": " << sqlite3_errmsg(m_sqlite);
        if (rc != SQLITE_OK)
            return {"(does not run)"};
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
            {
                const unsigned char* text = sqlite3_column_text(statement, i);
                // SQLite returns a null pointer for a NULL value, which std::string must not be
                // given.
                row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        // SQL leaves the order open without ORDER BY, and two statements of the same meaning may
        // deliver their rows differently.
        if (sql.Search("ORDER BY") == STRING_NOTFOUND)
            std::sort(rows.begin(), rows.end());
        return rows;
    }

    static DqaTabDragInfo Field(const DqaDesignModel& model, std::size_t window, const char* name)
    {
        DqaTabDragInfo info;
        EXPECT_TRUE(model.FindField(window, String(name), info)) << name;
        return info;
    }
    // Use the returned reference before the next field is placed, since inserting can move the
    // fields in their container.
    static DqaDesignField& Placed(DqaDesignModel& model, std::size_t window, const char* name, bool visible)
    {
        return model.GetFields()[model.InsertField(Field(model, window, name), visible)];
    }
    static void Join(DqaDesignModel& model, std::size_t w0, const char* f0, std::size_t w1, const char* f1)
    {
        const DqaTabDragInfo a = Field(model, w0, f0), b = Field(model, w1, f1);
        // Windows and positions go in from first to second, but the field names the other way
        // round, the second window's name before the first's.
        model.AddJoin({w0, w1, a.position, b.position, b.field, a.field});
    }

    sqlite3* m_sqlite = nullptr;
};

// One design built by hand: the text must match composed character for character, and the rows
// those of reference, which is null where there is no statement to run.
struct ComposeCase
{
    const char* name;
    bool quoteNames;
    std::function<void(DqaDesignModel&)> build;
    const char* composed;
    const char* reference; // hand-written, the same rows
};

TEST_F(DesignModel, ComposedStatementsAreExactAndGiveTheReferenceRows)
{
    const ComposeCase cases[] = {
        {"one table, one field", true,
         [](DqaDesignModel& m)
         {
             m.AddTable(String(), String("CUST"), String());
             Placed(m, 0, "name", true);
         },
         "SELECT \"name\" FROM \"CUST\"", "SELECT name FROM CUST"},
        {"a second window of a table is numbered and everything carries its alias", true,
         [](DqaDesignModel& m)
         {
             // With an empty alias the first window is called CUST and the next CUST_1. The same
             // table twice cannot be told apart by table name, so each field carries its window's
             // alias.
             m.AddTable(String(), String("CUST"), String());
             m.AddTable(String(), String("CUST"), String());
             Placed(m, 0, "name", true);
             Placed(m, 1, "city", true).criteria[0] = "Bonn";
             Join(m, 0, "city", 1, "city");
         },
         "SELECT \"CUST\".\"name\",\"CUST_1\".\"city\" FROM \"CUST\",\"CUST\" CUST_1 WHERE \"CUST\".\"city\" "
         "= "
         "\"CUST_1\".\"city\" AND  \"CUST_1\".\"city\" = 'Bonn'",
         "SELECT a.name, b.city FROM CUST a, CUST b WHERE a.city = b.city AND b.city = 'Bonn'"},
        {"two tables with aliases, a join and two OR'ed rows", true,
         [](DqaDesignModel& m)
         {
             m.AddTable(String(), String("CUST"), String("c"));
             m.AddTable(String(), String("ORD"), String("o"));
             Placed(m, 0, "name", true);
             DqaDesignField& amount = Placed(m, 1, "amount", true);
             // The index is the criteria row: conditions in one row are joined with AND, the rows
             // with OR. AND binds tighter than OR, so with a join in front the rows are put in
             // brackets; without them "< 1" would hold for unjoined pairs too. Here Ann with 20,
             // O'Neil with 12 and Anna with 0.5 are left.
             amount.criteria[0] = ">= 10";
             amount.criteria[1] = "< 1";
             Placed(m, 0, "city", false).criteria[0] = "Bonn";
             Join(m, 0, "id", 1, "cust");
         },
         "SELECT \"c\".\"name\",\"o\".\"amount\" FROM \"CUST\" c,\"ORD\" o WHERE \"c\".\"id\" = "
         "\"o\".\"cust\" AND  "
         "(  \"o\".\"amount\" >= 10 AND \"c\".\"city\" = 'Bonn' OR \"o\".\"amount\" < 1 )",
         "SELECT c.name, o.amount FROM CUST c JOIN ORD o ON c.id = o.cust "
         "WHERE (o.amount >= 10 AND c.city = 'Bonn') OR o.amount < 1"},
        {"criteria in the second row alone, LIKE and a literal with an apostrophe", true,
         [](DqaDesignModel& m)
         {
             m.AddTable(String(), String("CUST"), String());
             DqaDesignField& name = Placed(m, 0, "name", true);
             // Row 0 is empty and is passed over without leaving a stray OR. A pattern with %
             // becomes LIKE, a criterion with its own operator stays as typed, and a bare 3
             // becomes "= 3". The result is Anna by the second row and O'Neil by the third.
             name.criteria[1] = "An%";
             Placed(m, 0, "name", false).criteria[1] = "<> 'Ann'";
             Placed(m, 0, "id", false).criteria[2] = "3";
         },
         "SELECT \"name\" FROM \"CUST\" WHERE  \"name\" LIKE 'An%' AND \"name\" <> 'Ann' OR \"id\" = 3",
         "SELECT name FROM CUST WHERE name LIKE 'An%' AND name <> 'Ann' OR id = 3"},
        {"a sorted column that is not shown is still sorted on", true,
         [](DqaDesignModel& m)
         {
             m.AddTable(String(), String("ORD"), String());
             // 2 sorts descending and 1 ascending. The order of the placed fields is the order of
             // the sort keys, so id comes before amount.
             Placed(m, 0, "id", true).sort = 2;
             Placed(m, 0, "amount", false).sort = 1;
         },
         "SELECT \"id\" FROM \"ORD\" ORDER BY \"ORD\".\"id\" DESC,\"ORD\".\"amount\" ASC",
         "SELECT id FROM ORD ORDER BY id DESC, amount"},
        {"\"*\" of two tables names each field with its alias in double quotes, quoting off", false,
         [](DqaDesignModel& m)
         {
             m.AddTable(String(), String("CUST"), String());
             m.AddTable(String(), String("ORD"), String());
             // The star is written out as the fields of window 1 alone; a bare * would bring in
             // the columns of CUST as well. The select list follows the placing order, FROM the
             // order of the windows.
             Placed(m, 1, "*", true);
             Placed(m, 0, "name", true);
             Join(m, 0, "id", 1, "cust");
         },
         "SELECT \"ORD\".id,\"ORD\".cust,\"ORD\".amount,CUST.name FROM CUST,ORD WHERE CUST.id = ORD.cust",
         "SELECT o.*, c.name FROM ORD o JOIN CUST c ON c.id = o.cust"},
        {"names that are not identifiers are quoted even with quoting off", false,
         [](DqaDesignModel& m)
         {
             m.AddTable(String(), String("\"my list\""), String());
             // The derived alias "my list_1" contains a blank, so it is quoted in FROM too, where
             // CUST_1 stands bare.
             m.AddTable(String(), String("\"my list\""), String());
             Placed(m, 1, "*", true);
             Join(m, 0, "n", 1, "n");
         },
         "SELECT \"my list_1\".\"first name\",\"my list_1\".n FROM \"my list\",\"my list\" \"my list_1\" "
         "WHERE \"my list\".n = \"my list_1\".n",
         "SELECT b.\"first name\", b.n FROM \"my list\" a, \"my list\" b WHERE a.n = b.n"},
        {"a table written with double quotes stays as written", false,
         [](DqaDesignModel& m)
         {
             m.AddTable(String(), String("\"my list\""), String());
             Placed(m, 0, "*", true);
         },
         "SELECT \"first name\",n FROM \"my list\"", "SELECT * FROM \"my list\""},
        {"every double quote inside a quoted name is doubled", true,
         [](DqaDesignModel& m)
         {
             // Given without enclosing quotes, the name is taken as it is: q"x"y becomes
             // "q""x""y". The table above came with its quotes and is not quoted a second time.
             m.AddTable(String(), String("q\"x\"y"), String());
             Placed(m, 0, "x", true);
         },
         "SELECT \"x\" FROM \"q\"\"x\"\"y\"", "SELECT x FROM \"q\"\"x\"\"y\""},
        {"an empty design", true, [](DqaDesignModel&) {}, "", nullptr},
        {"a table without a visible field selects everything", true,
         [](DqaDesignModel& m) { m.AddTable(String(), String("CUST"), String()); }, "SELECT * FROM \"CUST\"",
         "SELECT * FROM CUST"},
    };
    for (const ComposeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        DqaDesignModel model(Source(), c.quoteNames);
        c.build(model);
        const String sql = model.ComposeSql();
        EXPECT_STREQ(sql.GetStr(), c.composed);
        if (c.reference)
        {
            const std::vector<std::string> rows = Rows(sql);
            // Two empty results would be equal and prove nothing, so each case has to deliver
            // rows.
            EXPECT_FALSE(rows.empty());
            EXPECT_EQ(rows, Rows(String(c.reference)));
        }
    }
}

struct ReadCase
{
    const char* statement;
    const char* composed;
    std::vector<USHORT> messages;
    // False where the design changes the meaning of the statement, as with a join by "<", which it
    // composes with "=".
    bool sameRows = true;
};

TEST_F(DesignModel, StatementsReadIntoTheDesignComposeBackToTheSameRows)
{
    // Expected texts differ from the input where the design writes things its own way: "*" becomes
    // the field list, LIKE without a wildcard becomes "=", and != becomes <>. There are three
    // criteria rows, so a fourth OR is reported and the first three are kept. An unknown sort
    // field is dropped without a message, and the valid id after it goes as well.
    const ReadCase cases[] = {
        {"SELECT * FROM CUST", "SELECT id,name,city FROM \"CUST\"", {}},
        {"SELECT c.name, o.amount FROM CUST c, ORD o WHERE c.id = o.cust AND (o.amount > 10 OR o.amount < 1)",
         "SELECT \"c\".\"name\",\"o\".\"amount\" FROM \"CUST\" c,\"ORD\" o WHERE \"c\".\"id\" = "
         "\"o\".\"cust\" AND  "
         "(  \"o\".\"amount\" > 10 OR \"o\".\"amount\" < 1 )",
         {}},
        {"SELECT c.name FROM CUST c, ORD o WHERE c.id < o.cust",
         "SELECT \"c\".\"name\" FROM \"CUST\" c,\"ORD\" o WHERE \"c\".\"id\" = \"o\".\"cust\"",
         {},
         false},
        {"SELECT name FROM CUST WHERE name LIKE 'Ann'",
         "SELECT \"name\" FROM \"CUST\" WHERE  \"name\" = 'Ann'",
         {}},
        {"SELECT name FROM CUST WHERE name LIKE 'An%' AND city <> 'Ulm' OR id >= 3 ORDER BY name, city DESC",
         "SELECT \"name\" FROM \"CUST\" WHERE  \"name\" LIKE 'An%' AND \"city\" <> 'Ulm' OR \"id\" >= 3 "
         "ORDER BY \"CUST\".\"name\" ASC,\"CUST\".\"city\" DESC",
         {}},
        {"SELECT name FROM CUST WHERE id = 1 OR id = 2 OR id != 4",
         "SELECT \"name\" FROM \"CUST\" WHERE  \"id\" = 1 OR \"id\" = 2 OR \"id\" <> 4",
         {}},
        {"SELECT name FROM CUST WHERE name = 'O''Neil' AND name <> 'x'",
         "SELECT \"name\" FROM \"CUST\" WHERE  \"name\" = 'O''Neil' AND \"name\" <> 'x'",
         {}},
        // What the design cannot hold is reported and what came before it stays.
        {"SELECT name FROM CUST WHERE city IS NULL",
         "SELECT \"name\" FROM \"CUST\"",
         {DQA_DESIGN_UNSUPPORTED}},
        {"SELECT name FROM CUST WHERE id = 1 OR id = 2 OR id = 3 OR id = 4",
         "SELECT \"name\" FROM \"CUST\" WHERE  \"id\" = 1 OR \"id\" = 2 OR \"id\" = 3",
         {DQA_DESIGN_TOO_MANY_ROWS}},
        {"SELECT c.name FROM CUST c, ORD o WHERE c.id = o.cust OR o.amount > 10 OR o.amount < 1",
         "SELECT \"c\".\"name\" FROM \"CUST\" c,\"ORD\" o WHERE \"c\".\"id\" = \"o\".\"cust\" AND  (  "
         "\"o\".\"amount\" "
         "> 10 OR \"o\".\"amount\" < 1 )",
         {DQA_DESIGN_JOINS_WITH_ROWS}},
        {"SELECT id FROM CUST, ORD WHERE id = 1 ORDER BY id",
         "SELECT \"CUST\".\"id\" FROM \"CUST\",\"ORD\"",
         {DQA_DESIGN_FIELD_NOT_FOUND}},
        {"SELECT name FROM CUST ORDER BY nosuch, id", "SELECT \"name\" FROM \"CUST\"", {}},
        {"SELECT c.nosuch FROM CUST c", "SELECT * FROM \"CUST\" c", {DQA_DESIGN_FIELD_NOT_FOUND}},
        {"SELECT name FROM CUST c, ORD o WHERE c.nosuch = o.cust",
         "SELECT \"c\".\"name\" FROM \"CUST\" c,\"ORD\" o",
         {DQA_DESIGN_JOIN_FIELD}},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.statement);
        DqdbStatus status;
        std::unique_ptr<DqdbParseTree> tree(DqdbParser::Parse(String(c.statement), status));
        ASSERT_TRUE(tree);
        DqaDesignModel model(Source(), true);
        DqaDesignReader reader(model);
        // Reading fills the model and composes it at the end, so the last statement is there
        // without a call to ComposeSql. The false says that the statement is not native SQL.
        reader.InitFromParseTree(tree.get(), false);
        EXPECT_STREQ(model.GetLastStatement().GetStr(), c.composed);
        EXPECT_EQ(reader.GetMessages(), c.messages);
        // Rows are compared only where the original can run and the design holds all of it: SQLite
        // rejects the field nosuch, and a statement with a message has lost a part.
        if (c.messages.empty() && c.sameRows && String(c.statement).Search("nosuch") == STRING_NOTFOUND)
        {
            EXPECT_EQ(Rows(model.GetLastStatement()), Rows(String(c.statement)));
        }
        // What the design wrote it reads without complaint, and the rows stay.
        std::unique_ptr<DqdbParseTree> again(DqdbParser::Parse(model.GetLastStatement(), status));
        ASSERT_TRUE(again);
        DqaDesignModel second(Source(), true);
        DqaDesignReader reread(second);
        reread.InitFromParseTree(again.get(), false);
        EXPECT_TRUE(reread.GetMessages().empty());
        // Rows are compared and not texts, because a second pass may write the same query
        // differently: the field names that came from "*" are plain fields by then.
        EXPECT_EQ(Rows(second.GetLastStatement()), Rows(model.GetLastStatement()));
    }
}

TEST_F(DesignModel, ReadTablesKeepTheirAliasAndCriteriaOutsideTheSelectListAreHidden)
{
    DqdbStatus status;
    std::unique_ptr<DqdbParseTree> tree(
        DqdbParser::Parse(String("SELECT CUST.name FROM CUST, CUST WHERE CUST.city = 'Bonn'"), status));
    ASSERT_TRUE(tree);
    DqaDesignModel model(Source(), true);
    // The reader is needed only for this call; what it read stays in the model, which is inspected
    // below without running the ambiguous statement.
    DqaDesignReader(model).InitFromParseTree(tree.get(), false);
    ASSERT_EQ(model.GetTables().size(), 2u);
    EXPECT_STREQ(model.GetTables()[1].alias.GetStr(), "CUST"); // never a derived number
    EXPECT_EQ(model.GetTables()[1].aliasNumber, 0);
    // Field 0 is the name from the select list; the criterion on city needs a column of its own,
    // which comes after it and is not shown.
    const DqaDesignField& city = model.GetFields()[1];
    EXPECT_STREQ(city.field.GetStr(), "city");
    EXPECT_EQ(city.visible, 0);
    EXPECT_STREQ(city.criteria[0].GetStr(), "'Bonn'");
    // The grid always keeps a free column.
    EXPECT_EQ(model.GetFields().back().field.Len(), 0);
}

TEST_F(DesignModel, NativeOrMissingStatementsReadNothing)
{
    DqdbStatus status;
    std::unique_ptr<DqdbParseTree> tree(DqdbParser::Parse(String("SELECT * FROM CUST"), status));
    DqaDesignModel model(Source(), true);
    DqaDesignReader native(model);
    // The tree is a valid SELECT, so it is the native flag alone that makes the reader refuse it,
    // with a message and the warning set.
    native.InitFromParseTree(tree.get(), true);
    EXPECT_TRUE(native.WasNativeWarning());
    EXPECT_EQ(native.GetMessages(), std::vector<USHORT>{DQA_DESIGN_NOT_SELECT});
    EXPECT_STREQ(model.GetLastStatement().GetStr(), "");
    DqaDesignReader none(model);
    none.InitFromParseTree(nullptr, false);
    EXPECT_TRUE(none.GetMessages().empty());
    EXPECT_TRUE(model.GetTables().empty());
}

TEST_F(DesignModel, AliasesAreNumberedPerTableAndAMovedWindowSurvivesARebuild)
{
    DqaDesignModel model(Source(), true);
    // The first window of a table keeps the plain name and the next ones count from 1. ORD comes
    // after three CUST windows and still has no number, so each table counts for itself.
    for (int i = 0; i < 3; ++i)
        model.AddTable(String(), String("CUST"), String());
    model.AddTable(String(), String("ORD"), String());
    const char* aliases[] = {"CUST", "CUST_1", "CUST_2", "ORD"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_STREQ(model.GetTables()[i].alias.GetStr(), aliases[i]);
    // A gap left by a removed window does not bring its number back.
    model.GetTables().erase(model.GetTables().begin() + 1);
    // CUST and CUST_2 are left. Numbering by how many windows there are would give CUST_2 a second
    // time, so the count goes on from the highest number.
    EXPECT_STREQ(model.GetTables()[model.AddTable(String(), String("CUST"), String())].alias.GetStr(),
                 "CUST_3");

    // After the removal, window 1 is CUST_2.
    model.GetTables()[1].rect = Rectangle(40, 50, 139, 129);
    const String sql = model.ComposeSql();
    // Composing has recorded where each window lies; false empties the design but keeps those
    // records, from which the reader places the windows again.
    model.ClearDesign(false);
    DqdbStatus status;
    std::unique_ptr<DqdbParseTree> tree(DqdbParser::Parse(sql, status));
    ASSERT_TRUE(tree);
    DqaDesignReader(model).InitFromParseTree(tree.get(), false);
    ASSERT_EQ(model.GetTables().size(), 4u);
    EXPECT_EQ(model.GetTables()[1].rect, Rectangle(40, 50, 139, 129));
    // The first CUST window was never placed and must not pick up the rectangle of the other one,
    // although both show the same table.
    EXPECT_TRUE(model.GetTables()[0].rect.IsEmpty());
    // Only the records of the last composition are left.
    EXPECT_EQ(model.GetLayoutRecords().size(), 4u);
    EXPECT_STREQ(model.GetTables()[3].alias.GetStr(), "CUST_3");
}
} // namespace
