/*
 * Runs SQL on DBF files written to a temporary directory and checks the rows, columns and states
 * that come back against fixed values, SQLite itself or the DBF reader. The files must be written
 * before the database on their directory is opened, so the fixtures do both in that order. Tests
 * either take whole results through QueryRows, one string a row with '|' between the values and
 * '-' for NULL, or hold a cursor and move it. In a cursor's row, column 0 is the row number and
 * the selected columns start at 1.
 */
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/tests/EngineTesting.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

using enginetest::MakeDbf;
using enginetest::TempDir;

namespace
{
// Gives each test a fresh directory with one good table and one damaged file, opened as one
// database. Tests may change the table freely, as nothing is shared between them.
class DbfDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first character of a record is its deletion flag: a blank for a live one, '*' for a
        // deleted one. Bob is therefore deleted, and the live records are 1, 3 and 4. Dave has no
        // number in AGE, which reads as NULL.
        enginetest::WriteFile(
            m_dir / "ADR.DBF",
            MakeDbf(0x03, {{"NAME", 'C', 10}, {"AGE", 'N', 3}, {"CITY", 'C', 8}},
                    {" Alice      30Bonn", "*Bob        40Kiel", " Carol      25Bonn", " Dave        Ulm"}));
        // Three bytes are too few for a DBF header. The file lies beside the good one in every
        // test of this fixture, so the open database always starts with a note in its status.
        enginetest::WriteFile(m_dir / "broken.dbf", {0x03, 0, 0});
        m_db.reset(Open("typ=DBF;dsn=" + m_dir.Path() + ";table=ADR"));
        ASSERT_NE(m_db, nullptr);
        ASSERT_TRUE(m_db->IsOpen()) << m_db->GetStatus().message.GetStr();
    }

    // The caller owns the result. An unknown typ gives null, while a source that cannot be opened
    // gives a database whose IsOpen is false, so a test has to check for both.
    static DqdbDatabase* Open(const std::string& connect)
    {
        return DqdbEngine::Get().OpenDatabase(String(connect.c_str()));
    }

    std::vector<std::string> Query(const char* sql)
    {
        // This cursor is there only to report an error with its message. QueryRows gives an empty
        // list for a failed statement too, which a test expecting no rows would take for success.
        std::unique_ptr<DqdbCursor> cursor(m_db->CreateStatementCursor(String(sql)));
        EXPECT_TRUE(cursor->GetStatus().IsOk()) << sql << ": " << cursor->GetStatus().message.GetStr();
        return enginetest::QueryRows(*m_db, sql);
    }

    // For statements whose rows do not matter: runs the statement, keeps only whether it succeeded
    // and drops the cursor at once.
    bool Run(const char* sql)
    {
        std::unique_ptr<DqdbCursor> cursor(m_db->ExecuteDirect(String(sql)));
        return cursor->GetStatus().IsOk();
    }

    // Declared before the database, so it is destroyed after it: the database goes while its
    // directory still exists.
    TempDir m_dir;
    std::unique_ptr<DqdbDatabase> m_db;
};

using Lines = std::vector<std::string>;

// The same damaged file is a note when its directory is opened and an error when it is named
// itself, since then nothing else is left to open.
TEST_F(DbfDatabase, ListsTablesAndSkipsADamagedOne)
{
    // The damaged file is left out with a note; the rest opens.
    EXPECT_EQ(m_db->GetStatus().code, DQDB_SUCCESS_WITH_INFO);
    EXPECT_NE(m_db->GetStatus().message.Search("damaged header"), STRING_NOTFOUND);
    String name;
    std::vector<std::string> names;
    // The first call starts the list and each later one continues it, until GetNextName returns
    // false.
    for (bool restart = true; m_db->GetNextName(restart, DQDB_NAMES_TABLES, name); restart = false)
        names.push_back(name.GetStr());
    EXPECT_EQ(names, Lines({"ADR"}));
    EXPECT_STREQ(m_db->GetDefaultTable().GetStr(), "ADR");
    std::unique_ptr<DqdbDatabase> named(Open("typ=DBF;dsn=" + (m_dir / "broken.dbf")));
    ASSERT_NE(named, nullptr);
    EXPECT_FALSE(named->IsOpen());
    EXPECT_EQ(named->GetStatus().code, DQDB_ERROR);
    std::unique_ptr<DqdbDatabase> missing(Open("typ=DBF;dsn=" + (m_dir / "none")));
    EXPECT_FALSE(missing->IsOpen());
    EXPECT_EQ(Open("typ=XYZ;dsn=x"), nullptr);
}

// The rowid is the record's number in the file, so a deleted record leaves a gap: 1, 3, 4.
TEST_F(DbfDatabase, NeverReturnsDeletedRowsAndKeepsRecordNumbers)
{
    EXPECT_EQ(Query("SELECT rowid, NAME, AGE FROM ADR"), Lines({"1|Alice|30", "3|Carol|25", "4|Dave|-"}));
    // Bob's record is still in the file, but asking for it by its number must not bring it back.
    EXPECT_EQ(Query("SELECT NAME FROM ADR WHERE rowid = 2"), Lines());
    EXPECT_EQ(Query("SELECT NAME FROM ADR WHERE rowid = 3"), Lines({"Carol"}));
    // Alice's 30 and Carol's 25 make 55 in two rows.
    EXPECT_EQ(Query("SELECT COUNT(*), SUM(AGE) FROM ADR WHERE CITY = 'Bonn'"), Lines({"2|55"}));
    // LIKE ignores the case of ASCII letters unless told otherwise, so 'c%' finds Carol. The
    // quoted names must reach the same table and field.
    EXPECT_EQ(Query("SELECT \"NAME\" FROM \"ADR\" WHERE NAME LIKE 'c%' ORDER BY AGE DESC"), Lines({"Carol"}));
}

TEST_F(DbfDatabase, DescribesTableAndExpressionColumns)
{
    std::unique_ptr<DqdbCursor> cursor(
        m_db->CreateStatementCursor(String("SELECT NAME, AGE, COUNT(*), 1.5 FROM ADR")));
    ASSERT_TRUE(cursor->GetStatus().IsOk());
    const DqdbColumnList& columns = cursor->GetColumns();
    // Four selected columns and the row number in front of them.
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[1].type, DQDB_TYPE_CHAR);
    // The size of a text column is the width of its field, not the length of any value.
    EXPECT_EQ(columns[1].size, 10);
    EXPECT_EQ(columns[2].type, DQDB_TYPE_INTEGER);
    // Expressions typed by what they hold, never left without a type.
    EXPECT_EQ(columns[3].type, DQDB_TYPE_INTEGER);
    EXPECT_TRUE(columns[3].flags & DQDB_COLUMN_EXPRESSION);
    EXPECT_EQ(columns[4].type, DQDB_TYPE_DOUBLE);
    // The search ignores case, and its result counts the row number as column 0, so it can index
    // the row directly.
    EXPECT_EQ(cursor->FindColumn(String("age")), 2);
}

// Numbers reach the engine's values as SQLite writes them, and as the same numbers: integers,
// and reals in and out of the range and digits SQLite writes in fixed notation.
namespace
{
// Evaluates one list of expressions twice, in a bare SQLite database and through the engine, and
// compares the results column by column. The engine's statement reads from ADR but only for Alice,
// so that it too gives exactly one row.
void ExpectNumbersAsSqliteWritesThem(DqdbDatabase& db, const std::string& expressions)
{
    sqlite3* native = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &native), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(native, (std::string("SELECT ") + expressions).c_str(), -1, &statement, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    std::unique_ptr<DqdbCursor> cursor(db.CreateStatementCursor(
        String((std::string("SELECT ") + expressions + " FROM ADR WHERE NAME = 'Alice'").c_str())));
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT)) << cursor->GetStatus().message.GetStr();
    const int count = sqlite3_column_count(statement);
    ASSERT_EQ(cursor->GetRow().size(), static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
    {
        // SQLite counts its columns from 0, the engine's row has the row number there, hence the
        // shift by one.
        const DqdbValue& value = cursor->GetRow()[static_cast<std::size_t>(i) + 1];
        EXPECT_STREQ(value.text.GetStr(), reinterpret_cast<const char*>(sqlite3_column_text(statement, i)))
            << i << ": " << sqlite3_column_name(statement, i);
        // Compared exactly, without a tolerance, so that even a last bit lost on the way shows.
        EXPECT_EQ(value.number, sqlite3_column_double(statement, i)) << i;
    }
    sqlite3_finalize(statement);
    sqlite3_close(native);
}
} // namespace

TEST_F(DbfDatabase, NumbersReadAsSqliteWritesThem)
{
    // The smallest 64-bit integer is written as a subtraction because 9223372036854775808 alone is
    // too large for an integer and would be read as a real. 7 / 2 stays an integer, 3, while 30 /
    // 2.0 is a real that has to keep its point, 15.0.
    ExpectNumbersAsSqliteWritesThem(
        *m_db, "30, -30, 30 * 1000000000000, -9223372036854775807 - 1, 9223372036854775807, 0, "
               "30 / 2.0, 7 / 2, 19.0, -0.5, 0.1 + 0.2, 1 / 3.0, 0.0001, 0.0000999, 0.0, "
               "-0.0, 1e15, 999999999999999.0, 99999999999999.9, 123456.789, -1234.5678, "
               "2.5e-3, 100.0, 1e300, 5e-324, 9007199254740993.0, 0.000123456789012345, "
               "0.000999999999999999, 99999999999999.99, 0.3, 2.675, 1e14, 123456789012345.0");
    // Reals of every number of digits over the range written in fixed notation and past it,
    // given to SQLite with all 17 digits.
    std::string expressions;
    // A fixed start gives the same 600 numbers in every run, so a failure can be repeated.
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    // All the numbers go into one SELECT, so their count has to stay below SQLite's default limit
    // of 2000 columns.
    for (int i = 0; i < 600; ++i)
    {
        // The product wraps around at 64 bits, which is defined for unsigned types. Multiplier and
        // increment are both odd, so the lowest bit flips at each step and the signs below
        // alternate.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const int digits = 1 + static_cast<int>((seed >> 33) % 17);
        // From -7 to 16. The value comes out below ten to this power, so the numbers reach from
        // tiny fractions to beyond fifteen digits before the point.
        const int exponent = static_cast<int>((seed >> 40) % 24) - 7;
        std::uint64_t mantissa = (seed >> 7) % 100000000000000000ull;
        // Keeps the leading digits of a number of up to 17. With 3 digits, 14 divisions turn
        // 12345678901234567 into 123, and an exponent of 2 then makes it 123 * 10^-1, or 12.3.
        for (int k = digits; k < 17; ++k)
            mantissa /= 10;
        const double value =
            (seed & 1 ? -1.0 : 1.0) * static_cast<double>(mantissa) * std::pow(10.0, exponent - digits);
        char literal[40];
        // 17 significant digits are enough to get the same double back, so both sides start from
        // exactly this value.
        std::snprintf(literal, sizeof literal, "%.17g", value);
        // A literal without a point or an exponent would be an integer.
        expressions += (i ? ", " : "") + std::string(literal) + (std::strpbrk(literal, ".e") ? "" : ".0");
    }
    ExpectNumbersAsSqliteWritesThem(*m_db, expressions);
}

// A text's number is what strtod reads from it, 0 for a text that is no number.
TEST_F(DbfDatabase, TextsReadAsTheirNumbers)
{
    // strtod skips leading blanks and reads as far as the text makes a number: "7 dwarves" gives
    // 7, "-.25e2" gives -25 and "0x1A" gives 26. "item 5" and "e5" do not begin with a number and
    // give 0.
    const char* const texts[] = {"item 5", "12",     " 12", "\t7.5",     "+5",  "-3.5",
                                 ".5",     "-.25e2", "inf", "-Infinity", "nan", "NAN",
                                 "0x1A",   "x1",     "e5",  "  ",        "1,5", "7 dwarves"};
    std::string select = "SELECT ";
    // "SELECT " has seven characters, so a longer string already holds a text and needs a comma
    // before the next. The texts contain no quotes and can be put between quotes as they are.
    for (const char* text : texts)
        select += std::string(select.size() > 7 ? ", " : "") + "'" + text + "'";
    std::unique_ptr<DqdbCursor> cursor(
        m_db->CreateStatementCursor(String((select + " FROM ADR WHERE NAME = 'Alice'").c_str())));
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT)) << cursor->GetStatus().message.GetStr();
    ASSERT_EQ(cursor->GetRow().size(), std::size(texts) + 1);
    for (std::size_t i = 0; i < std::size(texts); ++i)
    {
        const DqdbValue& value = cursor->GetRow()[i + 1];
        EXPECT_STREQ(value.text.GetStr(), texts[i]);
        const double expected = std::strtod(texts[i], nullptr);
        // NaN is not equal even to itself, so it needs a test of its own.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(value.number)) << texts[i];
        else
            EXPECT_EQ(value.number, expected) << texts[i];
    }
}

// The driver's row is reused from row to row: every row keeps its own values however the one
// before it differed (NULL after a value, a short text after a long one), read in any order.
TEST_F(DbfDatabase, EveryRowKeepsItsOwnValues)
{
    struct Expected
    {
        const char* name; // nullptr: NULL
        bool ageNull;
        double age;
    };
    // The last row has an age of 0 right after a row that is all NULL: a value of 0 must not be
    // taken for NULL, nor the flag of the row before be left standing.
    const Expected rows[] = {
        {"Annabelle Longname-Example", false, 12.5},
        {nullptr, false, 7},
        {"Bo", true, 0},
        {"Christopher", false, -3.5},
        {"Di", true, 0},
        {nullptr, true, 0},
        {"Eve", false, 0},
    };
    std::vector<std::string> records;
    for (const Expected& row : rows)
    {
        // Five characters, the width of the AGE field, in both cases: blanks for NULL, or a number
        // such as " 12.5".
        char age[8];
        if (row.ageNull)
            std::snprintf(age, sizeof age, "     ");
        else
            std::snprintf(age, sizeof age, "%5.1f", row.age);
        // The deletion flag, 30 characters of name and 5 of age make 36, which leaves room for the
        // terminator. A missing name becomes 30 blanks, which read as NULL.
        char record[48];
        std::snprintf(record, sizeof record, " %-30s%s", row.name ? row.name : "", age);
        records.emplace_back(record);
    }
    enginetest::WriteFile(m_dir / "MIX.DBF", MakeDbf(0x03, {{"NAME", 'C', 30}, {"AGE", 'N', 5, 1}}, records));
    // The fixture's database was opened before MIX.DBF was written, so the test opens the
    // directory again.
    std::unique_ptr<DqdbDatabase> db(Open("typ=DBF;dsn=" + m_dir.Path()));
    ASSERT_TRUE(db && db->IsOpen());
    std::unique_ptr<DqdbCursor> cursor(
        db->CreateStatementCursor(String("SELECT NAME, AGE, AGE * 2 FROM MIX")));
    // Compares the current row with the expected one at the position given, counted from 1. It
    // takes the row anew from the cursor at each call.
    const auto check = [&](ULONG position)
    {
        SCOPED_TRACE(position);
        const Expected& row = rows[position - 1];
        const DqdbRowView& got = cursor->GetRow();
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].number, position);
        EXPECT_EQ(got[1].isNull, row.name == nullptr);
        EXPECT_STREQ(got[1].text.GetStr(), row.name ? row.name : "");
        // No name here begins with a number, so its number is 0, just as it is for NULL.
        EXPECT_EQ(got[1].number, 0);
        // Column 2 is AGE and column 3 its double: the first row has 12.5 and 25.0, and a NULL age
        // makes both NULL.
        for (std::size_t i : {2u, 3u})
        {
            const double number = i == 2 ? row.age : 2 * row.age;
            EXPECT_EQ(got[i].isNull, row.ageNull);
            EXPECT_EQ(got[i].number, row.ageNull ? 0 : number);
            char text[16];
            // The ages have one decimal and SQLite writes a whole real with ".0", so one decimal
            // gives its text: 7 becomes "7.0".
            std::snprintf(text, sizeof text, "%.1f", number);
            EXPECT_STREQ(got[i].text.GetStr(), row.ageNull ? "" : text);
        }
    };
    for (ULONG position = 1; position <= std::size(rows); ++position)
    {
        ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT));
        check(position);
    }
    // This failed move leaves the cursor behind the last row, so the first move back in the next
    // loop lands on the last row and not on the one before it.
    EXPECT_FALSE(cursor->Move(DQDB_MOVE_NEXT));
    // The position is unsigned. The loop ends when it reaches 0, so the test must not be for 0 or
    // more.
    for (ULONG position = std::size(rows); position >= 1; --position)
    {
        ASSERT_TRUE(cursor->Move(DQDB_MOVE_PREVIOUS));
        check(position);
    }
    // Jumps in no order, so that neither neighbour of a row was necessarily the one read before
    // it.
    for (ULONG position : {5u, 2u, 7u, 1u, 4u})
    {
        ASSERT_TRUE(cursor->MoveTo(position));
        check(position);
    }
}

// The current row is read where the cursor keeps it: a reader's view follows every move, across
// the blocks the rows are kept in, and is all NULL, as wide as the result, where no row is.
TEST_F(DbfDatabase, AViewOfTheCurrentRowFollowsEveryMove)
{
    std::unique_ptr<DqdbCursor> cursor(m_db->ExecuteDirect(
        String("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
               "SELECT i, CASE WHEN i % 3 = 0 THEN NULL ELSE 'v' || i END FROM n")));
    ASSERT_TRUE(cursor->HasResult()) << cursor->GetStatus().message.GetStr();
    // Taken once, before the first move, and never again: all the checks below read through this
    // one reference, also after the cursor has run another statement.
    const DqdbRowView& row = cursor->GetRow();
    const auto expectNoRow = [&](std::size_t width)
    {
        ASSERT_EQ(row.size(), width);
        for (std::size_t i = 0; i < width; ++i)
        {
            const DqdbValue& value = row[i];
            EXPECT_TRUE(value.isNull);
            EXPECT_EQ(value.text.Len(), 0);
            EXPECT_EQ(value.number, 0);
        }
    };
    // Before the first move there is no row, yet the view already has the width of the result: the
    // row number and two columns.
    expectNoRow(3);
    // Rows on both sides of 512 and 1024, then the last one, which makes the cursor fetch
    // everything, then rows already fetched. Of these, 3, 513, 3000 and 1500 divide by three and
    // have NULL as their text.
    for (ULONG i : {1u, 2u, 3u, 512u, 513u, 1024u, 1025u, 3000u, 1500u, 1537u, 341u, 1u})
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(cursor->MoveTo(i));
        ASSERT_EQ(row.size(), 3u);
        EXPECT_FALSE(row[0].isNull);
        EXPECT_EQ(row[0].number, i);
        EXPECT_EQ(row[1].number, i);
        EXPECT_STREQ(row[1].text.GetStr(), std::to_string(i).c_str());
        EXPECT_EQ(row[2].isNull, i % 3 == 0);
        EXPECT_STREQ(row[2].text.GetStr(), i % 3 == 0 ? "" : ("v" + std::to_string(i)).c_str());
    }
    // One past the last row. The cursor stops behind the end, from where a single step back
    // reaches row 3000.
    EXPECT_FALSE(cursor->MoveTo(3001));
    expectNoRow(3);
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_PREVIOUS));
    EXPECT_EQ(row[1].number, 3000);
    // Another result, of another width, in the same view.
    ASSERT_TRUE(cursor->ExecuteDirect(String("SELECT NAME FROM ADR")));
    // The width changes with the new result itself, before any move: the row number and NAME.
    expectNoRow(2);
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT));
    EXPECT_STREQ(row[1].text.GetStr(), "Alice");
    cursor->CloseResult();
    // Without a result only the column of the row number is left.
    expectNoRow(1);
}

// The room of a closed result's rows goes to the next results of the database, on the same cursor
// or another: each reads only its own values, whatever width and NULLs the one before had.
TEST_F(DbfDatabase, ResultsReadTheirOwnValuesInTheRoomOfEarlierOnes)
{
    // The widths count the row number too, so one selected column gives 2. Width and row count
    // change from each result to the next, and the NULLs fall in other places.
    const struct
    {
        const char* select; // over n(i), i from 1 to the rows
        ULONG rows;
        std::size_t width;
        bool newCursor;
    } results[] = {
        {"SELECT i, 'a' || i, i * 2", 2000, 4, false},
        {"SELECT CASE WHEN i % 2 = 0 THEN NULL ELSE i END", 3000, 2, false},
        {"SELECT i, 'b' || i, NULL, i * 3, 'c'", 900, 6, true},
        {"SELECT CASE WHEN i % 2 = 0 THEN NULL ELSE i END", 3000, 2, true},
    };
    std::unique_ptr<DqdbCursor> cursor;
    for (const auto& result : results)
    {
        SCOPED_TRACE(result.select);
        const std::string sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                std::to_string(result.rows) + ") " + result.select + " FROM n";
        // The first entry asks for no new cursor, but there is none yet. When a cursor is
        // replaced, the new one has run its statement before reset deletes the old one.
        if (result.newCursor || !cursor)
            cursor.reset(m_db->ExecuteDirect(String(sql.c_str())));
        else
            ASSERT_TRUE(cursor->ExecuteDirect(String(sql.c_str())));
        ASSERT_TRUE(cursor->HasResult()) << cursor->GetStatus().message.GetStr();
        // Going to the last row fetches the whole result, and only then is the row count known.
        ASSERT_TRUE(cursor->Move(DQDB_MOVE_LAST));
        ASSERT_EQ(cursor->GetRowCount(), static_cast<LONG>(result.rows));
        // The same statement run a second time, while the first result still holds all its rows,
        // gives the values to compare with. It only moves forward, in step with the loop.
        std::unique_ptr<DqdbCursor> reference(m_db->ExecuteDirect(String(sql.c_str())));
        for (ULONG i = 1; i <= result.rows; ++i)
        {
            ASSERT_TRUE(cursor->MoveTo(i));
            ASSERT_TRUE(reference->Move(DQDB_MOVE_NEXT));
            const DqdbRowView& row = cursor->GetRow();
            ASSERT_EQ(row.size(), result.width);
            for (std::size_t c = 1; c < result.width; ++c)
            {
                const DqdbValue& want = reference->GetRow()[c];
                ASSERT_EQ(row[c].isNull, want.isNull) << i << " " << c;
                ASSERT_STREQ(row[c].text.GetStr(), want.text.GetStr()) << i << " " << c;
                ASSERT_EQ(row[c].number, want.number) << i << " " << c;
            }
            // The odd rows of the one-column results hold their numbers, the even ones NULL.
            if (result.width == 2)
            {
                // This holds the row against its own number and not against the second run, which
                // could have gone wrong in the same way.
                ASSERT_EQ(row[1].isNull, i % 2 == 0) << i;
            }
        }
    }
}

// A driver writes each row where the cursor keeps it: a result that fails part way keeps the rows
// before the failing one whole, across the edges of their blocks, and no part of that one.
TEST_F(DbfDatabase, AResultThatFailsKeepsTheRowsBeforeWhole)
{
    // The smallest 64-bit integer has no positive counterpart, so abs fails in SQLite with an
    // overflow. That happens only when row 600 is computed, and the statement starts normally.
    std::unique_ptr<DqdbCursor> cursor(m_db->ExecuteDirect(
        String("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) "
               "SELECT i, 'r' || i, CASE WHEN i = 600 THEN abs(-9223372036854775807 - 1) ELSE i * 2 END "
               "FROM n")));
    ASSERT_TRUE(cursor->HasResult()) << cursor->GetStatus().message.GetStr();
    // To reach row 700 the cursor has to fetch row 600, where the result breaks off.
    EXPECT_FALSE(cursor->MoveTo(700));
    EXPECT_EQ(cursor->GetStatus().code, DQDB_ERROR);
    // After the error no more rows can come, so the count is known: the rows before the failing
    // one.
    EXPECT_EQ(cursor->GetRowCount(), 599);
    // The last two whole rows, the first, and pairs on both sides of 256 and 512. Row 599 must
    // still read "r599" and "1198".
    for (ULONG i : {599u, 1u, 256u, 257u, 512u, 513u, 598u})
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(cursor->MoveTo(i));
        const DqdbRowView& row = cursor->GetRow();
        ASSERT_EQ(row.size(), 4u);
        EXPECT_EQ(row[1].number, i);
        EXPECT_STREQ(row[2].text.GetStr(), ("r" + std::to_string(i)).c_str());
        EXPECT_STREQ(row[3].text.GetStr(), std::to_string(2 * i).c_str());
    }
    // The failing row cannot be reached later either, and its first columns, computed before the
    // error, must not show.
    EXPECT_FALSE(cursor->MoveTo(600));
    EXPECT_TRUE(cursor->GetRow()[1].isNull);
}

TEST_F(DbfDatabase, CursorMovesBackOverFetchedRows)
{
    std::unique_ptr<DqdbCursor> cursor(m_db->CreateTableCursor(String("ADR")));
    ASSERT_TRUE(cursor->HasResult()) << cursor->GetStatus().message.GetStr();
    EXPECT_TRUE(cursor->IsAtStart());
    // The number of rows is not known until the cursor has met the end, and is -1 until then.
    EXPECT_EQ(cursor->GetRowCount(), -1);
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT));
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT));
    EXPECT_STREQ(cursor->GetRow()[1].text.GetStr(), "Carol");
    // The row number counts the rows of the result, not the records of the file: Carol is row 2
    // here though she is record 3.
    EXPECT_EQ(cursor->GetRowNumber(), 2);
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_PREVIOUS));
    EXPECT_STREQ(cursor->GetRow()[1].text.GetStr(), "Alice");
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_LAST));
    EXPECT_STREQ(cursor->GetRow()[1].text.GetStr(), "Dave");
    EXPECT_EQ(cursor->GetRowCount(), 3);
    // Stepping off the end is no error: the status says that no data was found, and the row reads
    // as NULL.
    EXPECT_FALSE(cursor->Move(DQDB_MOVE_NEXT));
    EXPECT_TRUE(cursor->IsAtEnd());
    EXPECT_EQ(cursor->GetStatus().code, DQDB_NO_DATA_FOUND);
    EXPECT_TRUE(cursor->GetRow()[1].isNull);
    // Behind the end counts as a position of its own, so one step back gives the last row again.
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_PREVIOUS));
    EXPECT_STREQ(cursor->GetRow()[1].text.GetStr(), "Dave");
    // From row 3 two steps back lead to row 1. One more leads in front of the first row, where the
    // move fails and the cursor is at the start again.
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_RELATIVE, -2));
    EXPECT_STREQ(cursor->GetRow()[1].text.GetStr(), "Alice");
    EXPECT_FALSE(cursor->Move(DQDB_MOVE_RELATIVE, -1));
    EXPECT_TRUE(cursor->IsAtStart());
    ASSERT_TRUE(cursor->MoveTo(2));
    EXPECT_EQ(cursor->GetRow()[0].number, 2);
    // There are only three rows. The failed jump does not spoil the cursor, which can still go to
    // the first.
    EXPECT_FALSE(cursor->MoveTo(9));
    ASSERT_TRUE(cursor->Move(DQDB_MOVE_FIRST));
    EXPECT_STREQ(cursor->GetRow()[1].text.GetStr(), "Alice");
    // Requery starts over.
    ASSERT_TRUE(cursor->Execute());
    EXPECT_TRUE(cursor->IsAtStart());
    // The rows fetched before are gone, so they will be read again from the table.
    EXPECT_EQ(cursor->GetFetchedCount(), 0);
}

TEST_F(DbfDatabase, ChangesReachTheFile)
{
    EXPECT_TRUE(Run("INSERT INTO ADR (NAME, AGE, CITY) VALUES ('Eve', 51, 'Trier')"));
    EXPECT_TRUE(Run("UPDATE ADR SET AGE = AGE + 1 WHERE NAME = 'Alice'"));
    EXPECT_TRUE(Run("DELETE FROM ADR WHERE NAME = 'Carol'"));
    EXPECT_FALSE(Run("UPDATE ADR SET AGE = 1000 WHERE NAME = 'Dave'")); // no room in 3 digits
    // The rowid stands for the record's place in the file and cannot be assigned.
    EXPECT_FALSE(Run("UPDATE ADR SET rowid = 9 WHERE NAME = 'Dave'"));
    // Eve is appended as record 5 and does not take the place of a deleted record. Both refused
    // updates leave Dave as he was.
    EXPECT_EQ(Query("SELECT rowid, NAME, AGE FROM ADR"), Lines({"1|Alice|31", "4|Dave|-", "5|Eve|51"}));
    DqdbDbfFile file;
    String error;
    // Reads the file with the DBF reader while the database is still open, so the changes must
    // have been written by now and not only when the database closes.
    ASSERT_TRUE(file.Open(m_dir / "ADR.DBF", false, CHARSET_IBMPC_850, error));
    // Four records at the start and Eve. Deleting Carol only marks her record, which is why it
    // still counts.
    EXPECT_EQ(file.GetRecordCount(), 5u);
    EXPECT_TRUE(file.IsDeleted(3));
    DqdbValue value;
    // Records are counted from 1 but fields from 0, so this is CITY in Eve's record.
    file.ReadValue(5, 2, value);
    EXPECT_STREQ(value.text.GetStr(), "Trier");
}

// More than one statement in a call is an error, and then not even the first may run: all three
// live rows have to be there afterwards.
TEST_F(DbfDatabase, RunsExactlyOneStatementPerCall)
{
    std::unique_ptr<DqdbCursor> cursor(
        m_db->ExecuteDirect(String("DELETE FROM ADR; DELETE FROM ADR WHERE 1")));
    EXPECT_EQ(cursor->GetStatus().code, DQDB_ERROR);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM ADR"), Lines({"3"}));
    // The same rule holds for a SELECT, where the cursor must end up without a result.
    std::unique_ptr<DqdbCursor> parsed(m_db->CreateStatementCursor(String("SELECT NAME FROM ADR; SELECT 1")));
    EXPECT_EQ(parsed->GetStatus().code, DQDB_ERROR);
    EXPECT_FALSE(parsed->HasResult());
}

// Called through the link with the pointer the link was made with and the status reported. The
// types are lost on the way, so the casts must match what the test and the database pass.
LONG CountErrors(void* counter, void* status)
{
    // Counts each call, whatever the status says. A report for the statement that succeeds would
    // therefore show as a second one.
    ++*static_cast<int*>(counter);
    return static_cast<DqdbStatus*>(status)->code == DQDB_ERROR ? 1 : 0;
}

TEST_F(DbfDatabase, ReportsErrorsThroughTheStatusLink)
{
    // Declared before the cursors so that it outlives them, since the link holds its address.
    int errors = 0;
    m_db->SetStatusLink(Link(&errors, &CountErrors));
    std::unique_ptr<DqdbCursor> bad(m_db->CreateStatementCursor(String("SELECT NOPE FROM ADR")));
    EXPECT_EQ(bad->GetStatus().code, DQDB_ERROR);
    EXPECT_STREQ(bad->GetStatus().second.GetStr(), "DBF");
    std::unique_ptr<DqdbCursor> good(m_db->CreateStatementCursor(String("SELECT NAME FROM ADR")));
    EXPECT_EQ(errors, 1);
}

TEST_F(DbfDatabase, MemoFieldsAreReadOnly)
{
    String error;
    ASSERT_TRUE(DqdbDbfFile::Create(
        m_dir / "NOTES.DBF", {{String("ID"), 'N', 3, 0, 0}, {String("NOTE"), 'M', 10, 0, 0}}, false, error));
    // The dsn may name a single file instead of a directory. The table is then called NOTES, after
    // the file.
    m_db.reset(Open("typ=DBF;dsn=" + (m_dir / "NOTES.DBF")));
    ASSERT_TRUE(m_db->IsOpen());
    // A statement that does not touch the memo field is allowed, and the field stays NULL.
    EXPECT_TRUE(Run("INSERT INTO NOTES (ID) VALUES (1)"));
    EXPECT_FALSE(Run("INSERT INTO NOTES (ID, NOTE) VALUES (2, 'text')"));
    EXPECT_TRUE(Run("UPDATE NOTES SET ID = 7"));
    EXPECT_FALSE(Run("UPDATE NOTES SET NOTE = 'x'"));
    // One row only, as the second insert was refused as a whole, its ID included. The 7 shows that
    // the update of ID alone went through.
    EXPECT_EQ(Query("SELECT ID, NOTE FROM NOTES"), Lines({"7|-"}));
}
} // namespace

namespace
{
// Reads the same file through SQL and with the DBF reader and expects the same values. The reader
// decides what odd contents mean, so the test lays down no values of its own.
TEST(DbfValuesThroughSql, MatchWhatTheReaderGives)
{
    TempDir dir;
    const std::vector<enginetest::RawField> fields = {{"N0", 'N', 6}, {"N2", 'N', 8, 2}, {"F3", 'F', 10, 3},
                                                      {"D", 'D', 8},  {"L", 'L', 1},     {"C", 'C', 4}};
    // Apart from plain values there are numbers with digits on only one side of the point, an
    // exponent, question marks, a byte above 0x7F and a date that is not eight digits.
    const std::vector<std::string> records = {
        "    42   12.50     1.250 20261227T abc",
        "   -42   -0.05      -.5  19991231f K\x84s",
        "      .5.      1e3       ?         ?    ",
        "  12.    12.        12.  2026-1-2y    ",
    };
    enginetest::WriteFile(dir / "V.DBF", MakeDbf(0x03, fields, records));
    std::unique_ptr<DqdbDatabase> db(
        DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + dir.Path()).c_str())));
    ASSERT_TRUE(db->IsOpen());
    DqdbDbfFile file;
    String error;
    ASSERT_TRUE(file.Open(dir / "V.DBF", false, CHARSET_IBMPC_850, error));
    std::unique_ptr<DqdbCursor> cursor(db->CreateTableCursor(String("V")));
    // No record is deleted, so row and record numbers agree and one counter serves both. With a
    // deleted record they would drift apart.
    for (ULONG record = 1; record <= records.size(); ++record)
    {
        ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT));
        for (std::size_t f = 0; f < fields.size(); ++f)
        {
            DqdbValue expected;
            file.ReadValue(record, f, expected);
            const DqdbValue& got = cursor->GetRow()[f + 1];
            EXPECT_EQ(got.isNull, expected.isNull) << record << " " << fields[f].name;
            // Only C and D are compared by their text. The other types go by their number, so the
            // two sides may write it differently, and the number of a NULL is not looked at.
            const bool text = fields[f].type == 'C' || fields[f].type == 'D';
            if (text)
            {
                EXPECT_STREQ(got.text.GetStr(), expected.text.GetStr()) << record << " " << fields[f].name;
            }
            else if (!expected.isNull)
            {
                EXPECT_DOUBLE_EQ(got.number, expected.number) << record << " " << fields[f].name;
            }
        }
    }
}
} // namespace

namespace
{
// Numbers of more digits than a double holds, in fields up to 20 wide, read as the reader reads
// them, whatever their digits would make as a 64-bit integer.
TEST(DbfValuesThroughSql, LongNumbersReadAsTheReaderReadsThem)
{
    TempDir dir;
    const std::vector<enginetest::RawField> fields = {{"N", 'N', 20}, {"R", 'N', 20, 4}};
    // 12345678901234567890 is beyond the largest 64-bit integer, 9223372036854775807, which is
    // here itself. 12345678901234567 fits an integer but not exactly a double. The last row has
    // many digits but a small value, -1.
    const char* values[][2] = {
        {"12345678901234567890", "-1234567890123456.78"},
        {"-9999999999999999999", "99999999999999.9999"},
        {"9223372036854775807", "-9223372036854775808"},
        {"12345678901234567", "123456789012345678"},
        {"-0000000000000001.", ".1"},
    };
    std::vector<std::string> records;
    for (const auto& row : values)
    {
        char record[48];
        // Right-aligned in 20 characters each. With the deletion flag that makes 41, so the buffer
        // has room for the terminator.
        std::snprintf(record, sizeof record, " %20s%20s", row[0], row[1]);
        records.push_back(record);
    }
    enginetest::WriteFile(dir / "L.DBF", MakeDbf(0x03, fields, records));
    std::unique_ptr<DqdbDatabase> db(
        DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + dir.Path()).c_str())));
    ASSERT_TRUE(db && db->IsOpen());
    DqdbDbfFile file;
    String error;
    ASSERT_TRUE(file.Open(dir / "L.DBF", false, CHARSET_IBMPC_850, error));
    // The constant condition leaves the rows as they are, so both statements must give the same
    // numbers.
    for (const char* select : {"SELECT N, R FROM L", "SELECT N, R FROM L WHERE 1"})
    {
        std::unique_ptr<DqdbCursor> cursor(db->ExecuteDirect(String(select)));
        for (ULONG record = 1; record <= records.size(); ++record)
        {
            ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT)) << select;
            for (std::size_t f = 0; f < fields.size(); ++f)
            {
                SCOPED_TRACE(std::string(select) + " " + std::to_string(record) + " " + fields[f].name);
                DqdbValue expected;
                file.ReadValue(record, f, expected);
                const DqdbValue& got = cursor->GetRow()[f + 1];
                ASSERT_FALSE(expected.isNull);
                EXPECT_FALSE(got.isNull);
                EXPECT_EQ(got.number, expected.number);
                // How so many digits are written is left open; there only has to be a text.
                EXPECT_NE(got.text.Len(), 0);
            }
        }
        EXPECT_FALSE(cursor->Move(DQDB_MOVE_NEXT));
    }
}
} // namespace

namespace
{
// A text field loses its trailing blanks and zeros and nothing else, however they fall on the
// eight-byte words the blanks are skipped in; the field tests of '=' and LIKE see the same text.
TEST(DbfTexts, LoseOnlyTheirTrailingBlanksAndZeros)
{
    using namespace std::string_literals;
    // A 17-byte field is two words of eight bytes and one byte more. The texts of 1, 8, 9, 16 and
    // 17 characters end on different sides of those edges. Blanks before or inside a text have to
    // stay.
    const struct
    {
        std::string field; // 17 bytes
        const char* text;  // nullptr: NULL
    } cases[] = {
        {std::string(17, ' '), nullptr},
        {std::string(17, '\0'), nullptr},
        {"x" + std::string(16, ' '), "x"},
        {"123456789" + std::string(8, ' '), "123456789"},
        {"12345678" + std::string(9, ' '), "12345678"},
        {"abc\0 \0  "s + std::string(7, ' '), "abc"},
        {"a       b" + std::string(8, ' '), "a       b"},
        {"0123456789abcdef ", "0123456789abcdef"},
        {"0123456789abcdefg", "0123456789abcdefg"},
        {" lead           \0", " lead"},
    };
    std::vector<std::string> records;
    for (const auto& c : cases)
        records.push_back(" " + c.field);
    TempDir dir;
    enginetest::WriteFile(dir / "T.DBF", MakeDbf(0x03, {{"T", 'C', 17}}, records));
    std::unique_ptr<DqdbDatabase> db(
        DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + dir.Path()).c_str())));
    ASSERT_TRUE(db && db->IsOpen());
    std::unique_ptr<DqdbCursor> cursor(db->CreateTableCursor(String("T")));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "NULL");
        ASSERT_TRUE(cursor->Move(DQDB_MOVE_NEXT));
        const DqdbValue& got = cursor->GetRow()[1];
        EXPECT_EQ(got.isNull, c.text == nullptr);
        // Built with the length the value reports, so a zero or blank left at the end makes the
        // strings differ, which a comparison up to the first zero would miss.
        EXPECT_EQ(std::string(got.text.GetStr(), got.text.Len()), c.text ? c.text : "");
        // NULL equals nothing and matches no pattern, so there is no row to look for.
        if (!c.text)
            continue;
        // The texts hold no wildcards, so '=' and LIKE must both find just the row itself. That
        // counts for 12345678 and 123456789, where one is the beginning of the other.
        const std::string quoted = std::string("'") + c.text + "'";
        EXPECT_EQ(enginetest::QueryRows(*db, ("SELECT T FROM T WHERE T = " + quoted).c_str()),
                  Lines({c.text}));
        EXPECT_EQ(enginetest::QueryRows(*db, ("SELECT T FROM T WHERE T LIKE " + quoted).c_str()),
                  Lines({c.text}));
    }
}
} // namespace

namespace
{
// Whole-table counts come from the file's deletion flags; they must say what SQLite says when it
// steps through the rows itself, whatever the file's state.
class DbfCount : public ::testing::Test
{
protected:
    // In DEL.DBF three of six records are live: Ben, Dan and Eva. The other files test the edges:
    // no records at all, and headers that disagree with the records behind them.
    void SetUp() override
    {
        const std::vector<enginetest::RawField> fields = {{"NAME", 'C', 6}, {"AGE", 'N', 3}};
        enginetest::WriteFile(m_dir / "DEL.DBF", MakeDbf(0x03, fields,
                                                         {"*Ann    1", " Ben    2", "*Cid    3", " Dan    4",
                                                          " Eva    5", "*Fay    6"}));
        enginetest::WriteFile(m_dir / "EMPTY.DBF", MakeDbf(0x03, fields, {}));
        // A header counting fewer records than the file holds: the reader takes the header's.
        std::vector<std::uint8_t> shorter = MakeDbf(0x03, fields, {" Gus    7", "*Hal    8", " Ida    9"});
        // Bytes 4 to 7 of a DBF header hold the number of records, lowest byte first, so for small
        // numbers one byte is enough. With 2 instead of 3, Ida lies beyond the count and only Gus
        // is a live row.
        shorter[4] = 2;
        enginetest::WriteFile(m_dir / "SHORT.DBF", shorter);
        // One counting more than it holds is refused, by the count as by any other statement.
        std::vector<std::uint8_t> longer = MakeDbf(0x03, fields, {" Jo    10"});
        longer[4] = 9;
        enginetest::WriteFile(m_dir / "LONG.DBF", longer);
        m_db.reset(DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + m_dir.Path()).c_str())));
        // The file with too large a count must not keep the others from opening. It is refused
        // only when a statement uses it.
        ASSERT_TRUE(m_db && m_db->IsOpen());
    }

    // Does not check for errors: a statement that fails gives an empty list. The tests below rely
    // on that for tables that cannot be read.
    std::vector<std::string> Rows(const std::string& sql)
    {
        return enginetest::QueryRows(*m_db, sql.c_str());
    }
    bool Run(const char* sql)
    {
        std::unique_ptr<DqdbCursor> cursor(m_db->ExecuteDirect(String(sql)));
        return cursor->GetStatus().IsOk();
    }
    // The count three ways: the plain statement, one SQLite steps through, and the rows.
    void ExpectCount(const char* table, const char* expected)
    {
        const std::string name = table;
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM " + name), Lines({expected})) << table;
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM " + name + " WHERE 1"), Lines({expected})) << table;
        EXPECT_EQ(std::to_string(Rows("SELECT rowid FROM " + name).size()), expected) << table;
    }

    TempDir m_dir;
    std::unique_ptr<DqdbDatabase> m_db;
};

TEST_F(DbfCount, AgreesWithTheRowsOnDeletedAppendedAndMiscountedFiles)
{
    ExpectCount("DEL", "3");
    ExpectCount("EMPTY", "0");
    ExpectCount("SHORT", "1");
    // A refused file gives no row at all, which is not the same as a count of 0.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM LONG"), Lines());
    ASSERT_TRUE(Run("INSERT INTO DEL (NAME, AGE) VALUES ('Gil', 7)"));
    ASSERT_TRUE(Run("INSERT INTO EMPTY (NAME, AGE) VALUES ('Hank', 8)"));
    ASSERT_TRUE(Run("INSERT INTO SHORT (NAME, AGE) VALUES ('Ike', 9)"));
    ASSERT_TRUE(Run("DELETE FROM DEL WHERE NAME = 'Ben'"));
    // Gil came and Ben went, which leaves three: Dan, Eva and Gil.
    ExpectCount("DEL", "3");
    ExpectCount("EMPTY", "1");
    // Gus and Ike. Ida was never within the header's count and must not turn up beside them.
    ExpectCount("SHORT", "2");
    ASSERT_TRUE(Run("DELETE FROM DEL"));
    ExpectCount("DEL", "0");
}

TEST_F(DbfCount, OnlyAPlainCountIsAnsweredFromTheFile)
{
    // Statements that look like a plain count but need more than the number of live rows. LIMIT 0
    // and OFFSET 1 drop the only row. The ages 2, 4 and 5 leave one above 4 and give three ordered
    // pairs in the self-join. DEL with SHORT makes 3 * 1 rows.
    const struct
    {
        const char* sql;
        // Empty for a statement that gives no row and also for one that fails, such as the count
        // from NONE, which does not exist.
        Lines rows;
    } cases[] = {
        {"select count( * ) from del", {"3"}},
        {"SELECT COUNT(*) AS n FROM \"DEL\" d", {"3"}},
        {"SELECT COUNT(*) FROM DEL LIMIT 0", {}},
        {"SELECT COUNT(*) FROM DEL LIMIT 1 OFFSET 1", {}},
        {"SELECT COUNT(*) FROM DEL WHERE AGE > 4", {"1"}},
        {"SELECT COUNT(*) FROM DEL GROUP BY AGE HAVING AGE = 2", {"1"}},
        {"SELECT COUNT(*), MAX(AGE) FROM DEL", {"3|5"}},
        {"SELECT COUNT(AGE) FROM DEL", {"3"}},
        {"SELECT COUNT(DISTINCT NAME) FROM DEL", {"3"}},
        {"SELECT COUNT(*) + 1 FROM DEL", {"4"}},
        {"SELECT COUNT(*) FROM DEL, SHORT", {"3"}},
        {"SELECT COUNT(*) FROM DEL d JOIN DEL e ON d.AGE < e.AGE", {"3"}},
        {"SELECT COUNT(*) FROM (SELECT * FROM DEL)", {"3"}},
        {"SELECT COUNT(*) FROM NONE", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rows(c.sql), c.rows) << c.sql;
    // The column is named as SQLite names it, by its alias or as written.
    for (const auto& [sql, name] : {std::pair{"select count( * ) from del", "count( * )"},
                                    std::pair{"SELECT COUNT(*) AS n FROM \"DEL\" d", "n"}})
    {
        std::unique_ptr<DqdbCursor> cursor(m_db->CreateStatementCursor(String(sql)));
        ASSERT_TRUE(cursor->GetStatus().IsOk()) << sql;
        // The row number and the count.
        ASSERT_EQ(cursor->GetColumns().size(), 2u);
        EXPECT_STREQ(cursor->GetColumns()[1].name.GetStr(), name);
        EXPECT_EQ(cursor->GetColumns()[1].type, DQDB_TYPE_INTEGER);
        EXPECT_TRUE(cursor->GetColumns()[1].flags & DQDB_COLUMN_EXPRESSION);
    }
}

TEST_F(DbfCount, ATemporaryTableOfTheSameNameIsCountedInstead)
{
    // SQLite looks for a name without a schema among the temporary tables first and ignores its
    // case, so del now hides the file's DEL. A count taken from the file would still say 3.
    ASSERT_TRUE(Run("CREATE TEMP TABLE del (x)"));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DEL"), Lines({"0"}));
    // Named with its schema, so that the temporary table goes and the file's table comes to light
    // again.
    ASSERT_TRUE(Run("DROP TABLE temp.del"));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DEL"), Lines({"3"}));
    ASSERT_TRUE(Run("DROP TABLE DEL"));
    // With the table dropped, the count must fail and not answer from what was known about the
    // file.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DEL"), Lines());
}
} // namespace

namespace
{
// A text field compared with '=' or LIKE is tested on the record bytes before SQLite sees the
// record: the rows must be those SQLite gives for the same rows in a native table.
TEST(DbfFieldTests, GiveTheRowsOfANativeTable)
{
    TempDir dir;
    // N numbers the records, so a result shows which were found. Record 4 is deleted, 5 has a
    // blank name and reads as NULL, 6 and 7 hold the wildcards of LIKE as plain characters, and 10
    // begins with blanks.
    enginetest::WriteFile(dir / "T.DBF",
                          MakeDbf(0x03, {{"NAME", 'C', 8}, {"N", 'N', 3}},
                                  {" Zenith    1", " zenith    2", " Zen       3", "*Zenith    4",
                                   "           5", " Zen_ith   6", " Zen%x     7", " 5         8",
                                   " \x84"
                                   "ber     9",
                                   "  Zen     10"}));
    // The byte 0x84 in record 9 is another character in each character set, so the conditions with
    // bytes above 0x7F are tried under both.
    for (const char* charset : {"IBMPC", "ANSI"})
    {
        std::unique_ptr<DqdbDatabase> db(DqdbEngine::Get().OpenDatabase(
            String(("typ=DBF;dsn=" + dir.Path() + ";charset=" + charset).c_str())));
        ASSERT_TRUE(db && db->IsOpen());
        // The copy is made by SQLite from the rows it was given, so it has no deleted record. It
        // keeps the columns' affinity, on which conditions such as NAME = 5 depend. The temporary
        // cursor is deleted at the end of the line.
        std::unique_ptr<DqdbCursor>(db->ExecuteDirect(String("CREATE TABLE native AS SELECT * FROM T")));
        // NAME = 5 compares as text and finds record 8. 'Zen ' finds nothing, as the field has
        // lost its trailing blanks and the literal has not. With ESCAPE the underscore stands for
        // itself, so record 6 matches and 'Zenith' does not.
        const char* const conditions[] = {
            "NAME = 'Zenith'",
            "NAME = 'zenith'",
            "NAME = 'Zenith' COLLATE NOCASE",
            "NAME COLLATE NOCASE = 'zenith'",
            "NAME = 5",
            "NAME = '5'",
            "NAME = ''",
            "NAME = 'Zen '",
            "'Zenith' = NAME",
            "NAME = N",
            "NAME IN ('Zen', 'x')",
            "NAME LIKE 'zen%'",
            "NAME LIKE 'Zen'",
            "NAME LIKE 'zen_ith'",
            "NAME LIKE '%ith'",
            "NAME LIKE 'Z%n%'",
            "NAME LIKE ''",
            "NAME LIKE '%'",
            "NAME LIKE 'Zen\\_%' ESCAPE '\\'",
            "NAME LIKE 5",
            "NAME LIKE '\x84%'",
            "NAME LIKE '\x8E%'",
            "NAME LIKE ' Zen'",
            "NAME LIKE 'zen%%'",
            "NAME = 'Zenith' AND N > 1",
        };
        // The setting stays with the connection, so each pass sets it explicitly. With 0, 'zen%'
        // finds Zenith and zenith, with 1 only zenith.
        for (const char* pragma : {"PRAGMA case_sensitive_like = 0", "PRAGMA case_sensitive_like = 1"})
        {
            std::unique_ptr<DqdbCursor>(db->ExecuteDirect(String(pragma)));
            for (const char* condition : conditions)
            {
                // The two tables may be read in different orders. N is different in every record,
                // so sorting by it makes the lists comparable.
                const std::string where = std::string(" WHERE ") + condition + " ORDER BY N";
                EXPECT_EQ(enginetest::QueryRows(*db, ("SELECT N FROM T" + where).c_str()),
                          enginetest::QueryRows(*db, ("SELECT N FROM native" + where).c_str()))
                    << charset << " " << pragma << ": " << condition;
            }
        }
    }
}
} // namespace
