// ODBC databases through the driver manager: the SQLite driver on a file named in the string or
// in a file DSN, and PostgreSQL on a server the test starts itself.
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/DqdbKeyList.h"
#include "dqa/host/engine/DqdbOdbcApi.h"
#include "dqa/host/engine/DqdbOdbcDatabase.h"
#include "dqa/host/engine/tests/EngineTesting.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using enginetest::TempDir;

namespace
{
using enginetest::kPostgresDriver;
using enginetest::kSqliteDriver;

// Asks for read access, so a file that is there but cannot be read counts as absent. The tests use
// it both to skip when a driver is missing and to see which database files came into being.
bool Exists(const std::string& path)
{
    return ::access(path.c_str(), R_OK) == 0;
}

// Runs the statement twice: once for a cursor whose status can be reported with the SQL, then
// through QueryRows for the rows. Pass only statements that may be repeated. In the rows, columns
// are joined by "|" and NULL shows as "-".
std::vector<std::string> Query(DqdbDatabase& db, const char* sql)
{
    std::unique_ptr<DqdbCursor> cursor(db.CreateStatementCursor(String(sql)));
    EXPECT_TRUE(cursor->GetStatus().IsOk()) << sql << ": " << cursor->GetStatus().message.GetStr();
    return enginetest::QueryRows(db, sql);
}

// Reports a failure together with its SQL and also returns the outcome, so a caller can wrap the
// call in ASSERT_TRUE and stop there.
bool Exec(DqdbDatabase& db, const char* sql)
{
    std::unique_ptr<DqdbCursor> cursor(db.ExecuteDirect(String(sql)));
    EXPECT_TRUE(cursor->GetStatus().IsOk()) << sql << ": " << cursor->GetStatus().message.GetStr();
    return cursor->GetStatus().IsOk();
}

// The same rows and the same query on every server.
void FillAndQuery(DqdbDatabase& db)
{
    ASSERT_TRUE(Exec(db, "CREATE TABLE adr (name VARCHAR(20), age INTEGER, city VARCHAR(10))"));
    ASSERT_TRUE(
        Exec(db, "INSERT INTO adr VALUES ('Alice', 30, 'Bonn'), ('Bob', 40, 'Kiel'), ('Carol', 25, 'Bonn'), "
                 "('O''Neil', NULL, 'Ulm')"));
    // O'Neil lives in Ulm and comes in through his NULL age alone, while Bob meets neither
    // condition. The doubled quote in the INSERT must arrive as a single one.
    EXPECT_EQ(Query(db, "SELECT \"name\", age FROM adr WHERE city = 'Bonn' OR age IS NULL ORDER BY \"name\""),
              (std::vector<std::string>{"Alice|30", "Carol|25", "O'Neil|-"}));
    std::unique_ptr<DqdbCursor> cursor(
        db.CreateStatementCursor(String("SELECT COUNT(*), MAX(age) FROM adr")));
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT)) << cursor->GetStatus().message.GetStr();
    EXPECT_STREQ(cursor->GetRow()[1].text.GetStr(), "4");
    // Columns of a row count from 1. MAX skips the NULL age, which leaves 40 from Bob.
    EXPECT_EQ(cursor->GetRow()[2].number, 40);
    // An aggregate has no declared column type, yet the cursor must still name one.
    EXPECT_NE(cursor->GetColumns()[1].type, DQDB_TYPE_NONE);
    // The cache carries moves back over rows the driver gave only forward.
    std::unique_ptr<DqdbCursor> rows(db.CreateTableCursor(String("adr")));
    ASSERT_TRUE(rows->Move(DQDB_MOVE_LAST));
    ASSERT_TRUE(rows->Move(DQDB_MOVE_FIRST));
    EXPECT_STREQ(rows->GetRow()[1].text.GetStr(), "Alice");
    EXPECT_EQ(rows->GetRowCount(), 4);
    String name;
    ASSERT_TRUE(db.GetNextName(true, DQDB_NAMES_TABLES, name));
    EXPECT_STREQ(name.GetStr(), "adr");
    // The two statements are refused as a whole. The count of 4 below proves that the DELETE in
    // front did not run either.
    std::unique_ptr<DqdbCursor> two(db.ExecuteDirect(String("DELETE FROM adr; DROP TABLE adr")));
    EXPECT_EQ(two->GetStatus().code, DQDB_ERROR);
    EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM adr"), std::vector<std::string>{"4"});
}

TEST(OdbcDatabase, RunsOnTheSqliteDriverNamedInTheString)
{
    if (!Exists(kSqliteDriver))
        GTEST_SKIP() << "no SQLite ODBC driver at " << kSqliteDriver;
    // Locals are destroyed in reverse order, so the database declared further down closes before
    // this directory object goes.
    TempDir dir;
    DqdbKeyList keys;
    keys.SetValue(String("typ"), String("ODBC"));
    keys.SetValue(String("DRIVER"), String(kSqliteDriver));
    keys.SetValue(String("Database"), String((dir / "adr.db").c_str()));
    std::unique_ptr<DqdbDatabase> db(DqdbEngine::Get().OpenDatabase(keys.Write()));
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->IsOpen()) << db->GetStatus().message.GetStr();
    EXPECT_TRUE(db->GetCapability(DQDB_CAP_QUOTE_NAMES));
    FillAndQuery(*db);
}

TEST(OdbcDatabase, AValueWithASeparatorAddsNoKey)
{
    if (!Exists(kSqliteDriver))
        GTEST_SKIP() << "no SQLite ODBC driver at " << kSqliteDriver;
    TempDir dir;
    DqdbKeyList keys;
    keys.SetValue(String("typ"), String("ODBC"));
    keys.SetValue(String("DRIVER"), String(kSqliteDriver));
    // Split at its semicolon, this value would hand the driver a second Database key and a second
    // file name.
    keys.SetValue(String("Database"), String((dir / "good.db;Database=" + (dir / "evil.db")).c_str()));
    std::unique_ptr<DqdbDatabase> db(DqdbEngine::Get().OpenDatabase(keys.Write()));
    ASSERT_NE(db, nullptr);
    // The value reaches the driver whole, braced; this driver takes no braces and refuses it.
    EXPECT_FALSE(db->IsOpen());
    EXPECT_FALSE(Exists(dir / "evil.db"));
    // The 8 is "DRIVER=" with 7 characters plus the semicolon after the path. The position
    // therefore also shows that typ is not put in front of the driver and that the driver path
    // itself carries no braces.
    EXPECT_EQ(DqdbOdbcDatabase::MakeOdbcString(keys).find("Database={"),
              std::string(kSqliteDriver).size() + 8);
}

TEST(OdbcDatabase, RunsOnAFileDsn)
{
    if (!Exists(kSqliteDriver))
        GTEST_SKIP() << "no SQLite ODBC driver at " << kSqliteDriver;
    TempDir dir;
    {
        std::ofstream dsn(dir / "adr.dsn");
        dsn << "[ODBC]\nDRIVER=" << kSqliteDriver << "\nDatabase=" << (dir / "adr.db") << "\n";
    }
    std::unique_ptr<DqdbDatabase> db(
        DqdbEngine::Get().OpenDatabase(String(("typ=ODBC;dsn=" + (dir / "adr.dsn")).c_str())));
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->IsOpen()) << db->GetStatus().message.GetStr();
    ASSERT_TRUE(Exec(*db, "CREATE TABLE t (a INTEGER)"));
    // Closes the connection before the file is looked for. That adr.db exists shows that the
    // Database line of the DSN file reached the driver.
    db.reset();
    EXPECT_TRUE(Exists(dir / "adr.db"));
}

// The drivers speak UTF-8, the engine code page 850: texts, names and the connection string
// cross over converted, a character the page lacks as '?'.
TEST(OdbcDatabase, TextsCrossTheDriverBoundaryInCodePage850)
{
    if (!Exists(kSqliteDriver))
        GTEST_SKIP() << "no SQLite ODBC driver at " << kSqliteDriver;
    TempDir dir;
    // The literal is cut after \x9F because a hex escape takes every hex digit that follows, and
    // the "e" would be read as part of it. The same cut appears wherever a letter from a to f
    // follows an escape.
    const std::string file = dir / "Gr\xC3\xBC\xC3\x9F"
                                   "e.db"; // Grüße.db
    sqlite3* native = nullptr;
    // The table is made through SQLite itself, so its name, column and text are in UTF-8 without
    // the engine having had a part in it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &native), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(native,
                           "CREATE TABLE t (\"Stra\xC3\x9F"
                           "e\" TEXT);"
                           "INSERT INTO t VALUES ('\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x82\xAC')", // äöüß€
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(native);
    DqdbKeyList keys;
    keys.SetValue(String("typ"), String("ODBC"));
    keys.SetValue(String("DRIVER"), String(kSqliteDriver));
    // The same file name in code page 850, where ü is 0x81 and ß is 0xE1. Opening it finds the
    // table made above only if the path is converted to UTF-8 on its way to the driver.
    keys.SetValue(String("Database"), String((dir / "Gr\x81\xE1"
                                                    "e.db")
                                                 .c_str()));
    std::unique_ptr<DqdbDatabase> db(DqdbEngine::Get().OpenDatabase(keys.Write()));
    ASSERT_TRUE(db && db->IsOpen());
    {
        std::unique_ptr<DqdbCursor> cursor(db->CreateStatementCursor(String("SELECT * FROM t")));
        ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT)) << cursor->GetStatus().message.GetStr();
        // Eleven UTF-8 bytes become five, one for each character, with the euro sign as '?'.
        EXPECT_STREQ(cursor->GetRow()[1].text.GetStr(), "\x84\x94\x81\xE1?");
        EXPECT_STREQ(cursor->GetColumns()[1].name.GetStr(), "Stra\xE1"
                                                            "e");
    }
    ASSERT_TRUE(Exec(*db, "INSERT INTO t VALUES ('\x8E\x99\x9A \x9C')")); // ÄÖÜ £
    // Here the column name and the literal both travel from the code page to UTF-8, and the
    // comparison finds the row only if both are converted the same way.
    EXPECT_EQ(Query(*db, "SELECT COUNT(*) FROM t WHERE \"Stra\xE1"
                         "e\" = '\x8E\x99\x9A \x9C'"),
              std::vector<std::string>{"1"});
    db.reset();
    ASSERT_EQ(sqlite3_open(file.c_str(), &native), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // Row 1 was written by SQLite directly, row 2 through the engine. Reading row 2 without the
    // engine shows the bytes really stored, which two matching errors in the conversion could
    // otherwise hide.
    ASSERT_EQ(sqlite3_prepare_v2(native, "SELECT * FROM t WHERE rowid = 2", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                 "\xC3\x84\xC3\x96\xC3\x9C \xC2\xA3");
    sqlite3_finalize(statement);
    sqlite3_close(native);
}

TEST(OdbcDatabase, AFailedConnectionTellsWhyWithoutThePassword)
{
    std::unique_ptr<DqdbDatabase> db(
        DqdbEngine::Get().OpenDatabase(String("typ=ODBC;dsn=NoSuchSource;uid=joe;pwd=Secret42")));
    // A failed open still gives an object, since the reason is read from its status.
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->IsOpen());
    EXPECT_EQ(db->GetStatus().code, DQDB_ERROR);
    EXPECT_STREQ(db->GetStatus().second.GetStr(), "ODBC");
    EXPECT_EQ(db->GetStatus().message.Search("Secret42"), STRING_NOTFOUND);
}

// 257 rows: NULLs in every column now and then, texts far past a bound buffer (one of them not
// ASCII), numbers and dates.
std::string BlockTableSql(int row)
{
    std::string name;
    if (row % 7 == 0)
        name = "NULL";
    else if (row % 50 == 1)
    {
        // Ending with the row number tells one long text from another and shows a cut-off tail:
        // row 251 has 3251 times 'x' and then "251". Row 51 starts empty and is filled by the loop
        // with 700 words of 7 bytes each.
        std::string text = row == 51 ? "" : std::string(3000 + row, 'x') + std::to_string(row);
        for (int i = 0; row == 51 && i < 700; ++i)
            text += "Gr\xC3\xBC\xC3\x9F"
                    "e";
        name = "'" + text + "'";
    }
    else
        name = "'name " + std::to_string(row) + "'";
    // Fractions of .25 here and .5 in the amount are exact in binary, so tests may compare the
    // numbers for equality.
    const std::string price = row % 11 == 0 ? "NULL" : std::to_string(row) + ".25";
    // The day runs from 10 to 27, which keeps it at two digits and within March.
    const std::string day = row % 13 == 0 ? "NULL" : "'2024-03-" + std::to_string(10 + row % 18) + "'";
    return "(" + std::to_string(row) + ", " + name + ", " + price + ", " + day + ", " +
           std::to_string(row * 3) + ".5)";
}

// Every value of a result as one mode reads it: "-" for NULL, else "=" and the text.
std::vector<std::string> ReadAll(dqdbodbc::Connection* connection, const std::string& sql,
                                 dqdbodbc::FetchMode mode, std::size_t& perFetch)
{
    std::vector<std::string> values;
    dqdbodbc::Diagnostic diagnostic;
    dqdbodbc::Statement* statement = dqdbodbc::Execute(connection, sql.data(), sql.size(), diagnostic, mode);
    EXPECT_NE(statement, nullptr) << sql << ": " << diagnostic.message;
    if (!statement)
        return values;
    perFetch = dqdbodbc::RowsPerFetch(statement);
    dqdbodbc::Value value;
    int got = 0;
    // Fetch gives 1 for each row and 0 at the end. Any other result leaves the loop too and is
    // caught by the check for 0 below it.
    while ((got = dqdbodbc::Fetch(statement, diagnostic)) == 1)
        for (int i = 1; i <= dqdbodbc::ColumnCount(statement); ++i)
        {
            EXPECT_TRUE(dqdbodbc::GetText(statement, i, value, 1 << 20, diagnostic)) << diagnostic.message;
            // The byte behind the text must be zero, so that the data can also be used as a C
            // string.
            EXPECT_EQ(value.data[value.len], '\0');
            values.push_back(value.isNull ? "-" : "=" + std::string(value.data, value.len));
        }
    EXPECT_EQ(got, 0) << sql << ": " << diagnostic.message;
    dqdbodbc::Free(statement);
    return values;
}

// Bound columns and blocks of rows give what reading each value on its own gives, whatever the
// result's size against a block and a value's against its buffer.
void CheckBlockFetches(const std::string& connect, bool blocksOfNumbers)
{
    dqdbodbc::Diagnostic diagnostic;
    dqdbodbc::Connection* connection = dqdbodbc::Connect(connect, diagnostic);
    ASSERT_NE(connection, nullptr) << diagnostic.message;
    std::string fill = "CREATE TABLE blk (id INTEGER, name TEXT, price DOUBLE PRECISION, day DATE, "
                       "amount NUMERIC(12, 2))";
    dqdbodbc::Free(dqdbodbc::Execute(connection, fill.data(), fill.size(), diagnostic));
    fill = "INSERT INTO blk VALUES ";
    // All rows go in with one INSERT, so the affected count must be the full 257.
    for (int row = 1; row <= 257; ++row)
        fill += (row > 1 ? ", " : "") + BlockTableSql(row);
    dqdbodbc::Statement* insert = dqdbodbc::Execute(connection, fill.data(), fill.size(), diagnostic);
    ASSERT_NE(insert, nullptr) << diagnostic.message;
    EXPECT_EQ(dqdbodbc::AffectedRows(insert), 257);
    dqdbodbc::Free(insert);
    // The row counts lie around a block of 256: one short of it, exactly full and one over, then
    // an empty result. The last two cases add long texts, and the first of them also a NUMERIC
    // column.
    const struct
    {
        const char* sql;
        std::size_t rows;
        std::size_t columns;
        bool numbers;
    } cases[] = {
        {"SELECT id, price, day FROM blk WHERE id <= 255 ORDER BY id", 255, 3, true},
        {"SELECT id, price, day FROM blk WHERE id <= 256 ORDER BY id", 256, 3, true},
        {"SELECT id, price, day FROM blk ORDER BY id", 257, 3, true},
        {"SELECT id FROM blk WHERE id < 0", 0, 1, true},
        {"SELECT id, name, amount, day FROM blk ORDER BY id", 257, 4, false},
        {"SELECT name, price FROM blk WHERE id = 51", 1, 2, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sql);
        std::size_t boundRows = 0, plainRows = 0;
        const std::vector<std::string> bound =
            ReadAll(connection, c.sql, dqdbodbc::FetchMode::Bound, boundRows);
        const std::vector<std::string> plain =
            ReadAll(connection, c.sql, dqdbodbc::FetchMode::ValueByValue, plainRows);
        // Comparing the two modes alone would pass if both lost the same rows, so the number of
        // values is checked as well.
        EXPECT_EQ(bound.size(), c.rows * c.columns);
        EXPECT_TRUE(bound == plain);
        EXPECT_EQ(plainRows, 1u);
        // Block size is tested only where the caller expects blocks and the result has no text or
        // NUMERIC column. The values must agree in every case.
        if (blocksOfNumbers && c.numbers)
        {
            EXPECT_EQ(boundRows, 256u);
        }
        // The size check guards the indexes below, because a failed EXPECT does not stop the
        // function. With four columns, row r begins at (r - 1) * 4, so the name of row 7 is at 6 *
        // 4 + 1 and the amount of row 257 at 256 * 4 + 2.
        if (c.columns == 4 && bound.size() == 257 * 4)
        {
            EXPECT_TRUE(bound[1] == "=" + std::string(3001, 'x') + "1");
            EXPECT_EQ(bound[6 * 4 + 1], "-");
            EXPECT_TRUE(bound[250 * 4 + 1] == "=" + std::string(3251, 'x') + "251");
            // 257 * 3 is 771. Only the first six characters are compared, as a NUMERIC with two
            // decimals may come back as 771.50.
            EXPECT_EQ(bound[256 * 4 + 2].substr(0, 6), "=771.5");
        }
        if (c.rows == 1 && bound.size() == 2)
        {
            // One for the "=" and 700 words of 7 UTF-8 bytes, 4900 in all.
            EXPECT_EQ(bound[0].size(), 1u + 700 * 7);
        }
    }
    dqdbodbc::Disconnect(connection);
}

TEST(OdbcDatabase, BlockFetchesReadWhatSingleValuesRead)
{
    if (!Exists(kSqliteDriver))
        GTEST_SKIP() << "no SQLite ODBC driver at " << kSqliteDriver;
    TempDir dir;
    // Leaves the filled table in blk.db, which the engine then opens below.
    CheckBlockFetches(std::string("DRIVER=") + kSqliteDriver + ";Database=" + (dir / "blk.db"), true);
    // Through the engine, the long text not in ASCII arrives whole on the code page.
    std::unique_ptr<DqdbDatabase> db(DqdbEngine::Get().OpenDatabase(
        String((std::string("typ=ODBC;DRIVER=") + kSqliteDriver + ";Database=" + (dir / "blk.db")).c_str())));
    ASSERT_TRUE(db && db->IsOpen());
    std::unique_ptr<DqdbCursor> cursor(db->CreateStatementCursor(
        String("SELECT name, id, price, amount FROM blk WHERE id IN (51, 55) ORDER BY id")));
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT)) << cursor->GetStatus().message.GetStr();
    const String& text = cursor->GetRow()[1].text;
    // On the code page each of the 700 words takes 5 bytes instead of 7, so 4900 bytes arrive as
    // 3500.
    ASSERT_EQ(text.Len(), 700 * 5);
    EXPECT_EQ(std::string(text.GetStr(), 10), "Gr\x81\xE1"
                                              "eGr\x81\xE1"
                                              "e");
    EXPECT_EQ(cursor->GetRow()[2].number, 51);
    EXPECT_EQ(cursor->GetRow()[3].number, 51.25);
    EXPECT_EQ(cursor->GetRow()[4].number, 153.5);
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT));
    // Row 55 is a multiple of 11 and has no price. A NULL must be marked as such and also read as
    // the number 0.
    EXPECT_TRUE(cursor->GetRow()[3].isNull);
    EXPECT_EQ(cursor->GetRow()[3].number, 0);
    EXPECT_EQ(cursor->GetRow()[4].number, 165.5);
}

TEST(OdbcDatabase, RunsTheSameQueryOnPostgres)
{
    // Declared before the database, so the server object outlives the connection to it.
    enginetest::PostgresServer server;
    if (!server.Running())
        GTEST_SKIP() << server.Why();
    const std::string connect = std::string("typ=ODBC;DRIVER=") + kPostgresDriver +
                                ";Servername=" + server.SocketDir() +
                                ";Port=54329;Database=postgres;uid=postgres";
    std::unique_ptr<DqdbDatabase> db(DqdbEngine::Get().OpenDatabase(String(connect.c_str())));
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->IsOpen()) << db->GetStatus().message.GetStr();
    FillAndQuery(*db);
    db.reset();
    // This goes to the driver layer without the engine and so carries no typ. The false leaves the
    // block size open for this driver, while the values must still match.
    CheckBlockFetches(std::string("DRIVER=") + kPostgresDriver + ";Servername=" + server.SocketDir() +
                          ";Port=54329;Database=postgres;UID=postgres",
                      false);
}
} // namespace
