#include "dqa/host/engine/DqdbDbfScan.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/tests/EngineTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using enginetest::MakeDbf;
using enginetest::TempDir;

namespace
{
const std::vector<enginetest::RawField> kFields = {{"C", 'C', 12},     {"N", 'N', 8}, {"N3", 'N', 10, 3},
                                                   {"F4", 'F', 12, 4}, {"D", 'D', 8}, {"L", 'L', 1},
                                                   {"M", 'M', 10}};

// Records of the fields above, a deleted one first and last and two in a row between: texts
// with and without bytes above 127, every number form the table reads (plain, exponents, more
// digits than the quick way takes, damage, zeros with a sign, not-a-number, reals SQLite writes
// in its own way), blank fields of every type, dates and logicals good and bad, memos there and not.
std::vector<std::string> Records()
{
    const char* rows[][7] = {
        {"Deleted", "       1", "     1.000", "      1.0000", "20260101", "T", "         1"},
        {"Alice", "      42", "    12.500", "        12.5", "20261227", "T", "         1"},
        {"K\x84se & Co", "     -42", "    -0.005", "     -0.0000", "19991231", "f", "          "},
        {"", "", "", "", "", "", ""},
        {"  lead", "  1e3   ", "   0.00001", "     1.5e300", "2026-1-2", "?", "        x1"},
        {"12.50", "12345678", "1234567.12", "123456789012", "00000000", "Y", "         1"},
        {"Deleted", "       2", "     2.000", "      2.0000", "20260102", "F", "          "},
        {"Deleted", "       3", "     3.000", "      3.0000", "20260103", "F", "          "},
        {"inf", "   -0   ", "    -0.000", "   -1.25e-10", "        ", "n", "          "},
        {"-.5e2x", "     .5 ", "   7      ", "****        ", "20000229", " ", "         1"},
        {"0x1A", "****    ", "1e-7      ", "  .         ", "99999999", "y", "          "},
        {"nan", "nan     ", "  -nan    ", "         NaN", "20260105", "t", "          "},
        {"Deleted", "       4", "     4.000", "      4.0000", "20260104", "T", "          "},
    };
    std::vector<std::string> records;
    for (const auto& row : rows)
    {
        std::string record = std::strcmp(row[0], "Deleted") == 0 ? "*" : " ";
        for (std::size_t f = 0; f < kFields.size(); ++f)
        {
            std::string field = row[f];
            field.resize(kFields[f].length, ' ');
            record += field;
        }
        records.push_back(record);
    }
    return records;
}

// The text SQLite runs the scan's own way: the same rows through the table's steps.
std::string Stepped(const std::string& select)
{
    std::string text = select;
    while (text.back() == ' ' || text.back() == ';')
        text.pop_back();
    return text + " WHERE 1";
}

// Every row and value a cursor reads: whether it is NULL, its text byte for byte and its number
// bit for bit.
void ExpectSameRows(DqdbCursor& got, DqdbCursor& want)
{
    for (LONG row = 1;; ++row)
    {
        SCOPED_TRACE(row);
        const bool more = want.Move(DQDB_MOVE_NEXT);
        ASSERT_EQ(got.Move(DQDB_MOVE_NEXT), more);
        if (!more)
            break;
        ASSERT_EQ(got.GetRow().size(), want.GetRow().size());
        for (std::size_t i = 1; i < want.GetRow().size(); ++i)
        {
            const DqdbValue& a = got.GetRow()[i];
            const DqdbValue& b = want.GetRow()[i];
            EXPECT_EQ(a.isNull, b.isNull) << i;
            EXPECT_EQ(std::string(a.text.GetStr(), a.text.Len()), std::string(b.text.GetStr(), b.text.Len()))
                << i;
            EXPECT_EQ(std::memcmp(&a.number, &b.number, sizeof a.number), 0)
                << i << ": " << a.number << " " << b.number;
        }
    }
    EXPECT_EQ(got.GetRowCount(), want.GetRowCount());
}

void ExpectSameResults(DqdbDatabase& db, const std::string& select)
{
    SCOPED_TRACE(select);
    DqdbStatus status;
    std::unique_ptr<DqdbResult> result = db.Run(String(select.c_str()), status);
    ASSERT_NE(dynamic_cast<DqdbDbfScanResult*>(result.get()), nullptr) << status.message.GetStr();
    result.reset();
    std::unique_ptr<DqdbCursor> scan(db.ExecuteDirect(String(select.c_str())));
    std::unique_ptr<DqdbCursor> stepped(db.ExecuteDirect(String(Stepped(select).c_str())));
    ASSERT_TRUE(scan->HasResult()) << scan->GetStatus().message.GetStr();
    ASSERT_TRUE(stepped->HasResult()) << stepped->GetStatus().message.GetStr();
    const DqdbColumnList& columns = scan->GetColumns();
    ASSERT_EQ(columns.size(), stepped->GetColumns().size());
    for (std::size_t i = 1; i < columns.size(); ++i)
    {
        const DqdbColumn& want = stepped->GetColumns()[i];
        EXPECT_STREQ(columns[i].name.GetStr(), want.name.GetStr());
        EXPECT_EQ(columns[i].type, want.type) << i;
        EXPECT_EQ(columns[i].size, want.size) << i;
        EXPECT_EQ(columns[i].scale, want.scale) << i;
        EXPECT_EQ(columns[i].flags, want.flags) << i;
        EXPECT_STREQ(columns[i].second.GetStr(), want.second.GetStr());
    }
    ExpectSameRows(*scan, *stepped);
}
} // namespace

namespace
{
// A plain scan reads the file itself: whatever the file, its character set and the columns
// chosen, it gives exactly the columns, rows and values SQLite's steps through the table give.
TEST(DbfScan, ReadsWhatTheTablesStepsRead)
{
    TempDir dir;
    enginetest::WriteFile(dir / "III.DBF", MakeDbf(0x83, kFields, Records()));
    enginetest::WriteMemo(dir / "III.DBT", false, "1.50");
    enginetest::WriteFile(dir / "IV.DBF", MakeDbf(0x8B, kFields, Records()));
    enginetest::WriteMemo(dir / "IV.DBT", true, "12 \x84");
    enginetest::WriteFile(dir / "EMPTY.DBF", MakeDbf(0x03, {{"C", 'C', 4}}, {}));
    enginetest::WriteFile(dir / "GONE.DBF", MakeDbf(0x03, {{"C", 'C', 4}}, {"*abc", "*def"}));
    const char* selects[] = {
        "SELECT * FROM III",           "select c, n3, m from iv", "  SELECT\n\tM ,C,C , N FROM III ;  ",
        "SELECT F4, D, L, N FROM IV;", "SELECT * FROM EMPTY",     "SELECT C FROM GONE",
    };
    for (const char* charset : {"", ";charset=ANSI", ";charset=IBMPC_437", ";charset=SYSTEM", ";deleted=1"})
    {
        SCOPED_TRACE(charset);
        std::unique_ptr<DqdbDatabase> db(
            DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + dir.Path() + charset).c_str())));
        ASSERT_TRUE(db && db->IsOpen()) << db->GetStatus().message.GetStr();
        for (const char* select : selects)
            ExpectSameResults(*db, select);
    }
}

// Only a plain scan of a file's table is read from the file; any other text goes through SQLite.
TEST(DbfScan, OnlyAPlainScanOfAFilesTableIsReadFromTheFile)
{
    TempDir dir;
    enginetest::WriteFile(dir / "T.DBF", MakeDbf(0x03, {{"ID", 'N', 4}, {"NAME", 'C', 6}},
                                                 {"    1Ann", "*   2Ben", "    3Cid"}));
    std::unique_ptr<DqdbDatabase> db(
        DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + dir.Path()).c_str())));
    ASSERT_TRUE(db && db->IsOpen());
    const struct
    {
        const char* sql;
        bool scan;
    } cases[] = {
        {"SELECT ID, NAME FROM T", true},      {"SELECT*FROM T", true},
        {"SELECT ID FROM T WHERE 1", false},   {"SELECT ID, ID + 1 FROM T", false},
        {"SELECT rowid FROM T", false},        {"SELECT ID, NULL FROM T", false},
        {"SELECT DISTINCT ID FROM T", false},  {"SELECT ID FROM T ORDER BY ID", false},
        {"SELECT ID FROM T LIMIT 1", false},   {"SELECT ID FROM T AS X", false},
        {"SELECT T.ID FROM T", false},         {"SELECT \"ID\" FROM T", false},
        {"SELECT ID FROM T -- all", false},    {"SELECT ID FROM sqlite_master", false},
        {"SELECT ID FROM T; SELECT 1", false}, {"SELECT NOPE FROM T", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sql);
        DqdbStatus status;
        std::unique_ptr<DqdbResult> result = db->Run(String(c.sql), status);
        EXPECT_EQ(dynamic_cast<DqdbDbfScanResult*>(result.get()) != nullptr, c.scan);
    }
    // A temporary view or table of the same name hides the file's table from the statement, even
    // one whose columns all come from it.
    const auto run = [&](const char* sql)
    {
        std::unique_ptr<DqdbCursor> cursor(db->ExecuteDirect(String(sql)));
        EXPECT_TRUE(cursor->GetStatus().IsOk()) << sql << ": " << cursor->GetStatus().message.GetStr();
    };
    const auto isScan = [&](const char* sql)
    {
        DqdbStatus status;
        return dynamic_cast<DqdbDbfScanResult*>(db->Run(String(sql), status).get()) != nullptr;
    };
    run("CREATE TEMP VIEW T AS SELECT NAME AS ID, ID AS NAME FROM main.T WHERE ID > 1");
    EXPECT_FALSE(isScan("SELECT ID, NAME FROM T"));
    EXPECT_EQ(enginetest::QueryRows(*db, "SELECT ID, NAME FROM T"), std::vector<std::string>({"Cid|3"}));
    run("DROP VIEW temp.T");
    EXPECT_TRUE(isScan("SELECT ID, NAME FROM T"));
    run("CREATE TEMP TABLE t(ID, NAME)");
    run("INSERT INTO temp.T VALUES (9, 'Temp')");
    EXPECT_FALSE(isScan("SELECT ID, NAME FROM T"));
    EXPECT_EQ(enginetest::QueryRows(*db, "SELECT ID, NAME FROM T"), std::vector<std::string>({"9|Temp"}));
}

// A scan read to its end leaves the table free for a statement that changes it, as the table's
// steps do.
TEST(DbfScan, AScanReadToItsEndLeavesTheTableUnlocked)
{
    for (const char* select : {"SELECT ID FROM T", "SELECT ID FROM T WHERE 1"})
    {
        SCOPED_TRACE(select);
        TempDir dir;
        enginetest::WriteFile(dir / "T.DBF", MakeDbf(0x03, {{"ID", 'N', 4}}, {"    1", "    2", "*   3"}));
        std::unique_ptr<DqdbDatabase> db(
            DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + dir.Path()).c_str())));
        ASSERT_TRUE(db && db->IsOpen());
        std::unique_ptr<DqdbCursor> scan(db->ExecuteDirect(String(select)));
        ASSERT_TRUE(scan->HasResult()) << scan->GetStatus().message.GetStr();
        while (scan->Move(DQDB_MOVE_NEXT))
        {
        }
        EXPECT_EQ(scan->GetRowCount(), 2);
        std::unique_ptr<DqdbCursor> drop(db->ExecuteDirect(String("DROP TABLE T")));
        EXPECT_TRUE(drop->GetStatus().IsOk()) << drop->GetStatus().message.GetStr();
    }
}

// Rows changed, added and deleted while a scan runs read as they read through the table's steps:
// the first row as it was when the statement started, the others as they are when fetched.
TEST(DbfScan, ChangesDuringAScanReadAsTheTablesStepsReadThem)
{
    TempDir dir;
    std::vector<std::string> records;
    for (int i = 1; i <= 600; ++i)
    {
        char record[32];
        std::snprintf(record, sizeof record, " %4d%-6s", i, ("r" + std::to_string(i)).c_str());
        records.push_back(record);
    }
    enginetest::WriteFile(dir / "T.DBF", MakeDbf(0x03, {{"ID", 'N', 4}, {"NAME", 'C', 6}}, records));
    std::unique_ptr<DqdbDatabase> db(
        DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + dir.Path()).c_str())));
    ASSERT_TRUE(db && db->IsOpen());
    const char* select = "SELECT ID, NAME FROM T";
    std::unique_ptr<DqdbCursor> scan(db->ExecuteDirect(String(select)));
    std::unique_ptr<DqdbCursor> stepped(db->ExecuteDirect(String(Stepped(select).c_str())));
    const auto change = [&](const char* sql)
    {
        std::unique_ptr<DqdbCursor> cursor(db->ExecuteDirect(String(sql)));
        ASSERT_TRUE(cursor->GetStatus().IsOk()) << sql << ": " << cursor->GetStatus().message.GetStr();
    };
    change("UPDATE T SET NAME = 'one' WHERE rowid = 1");
    change("UPDATE T SET NAME = 'two' WHERE rowid = 2");
    change("DELETE FROM T WHERE rowid = 3");
    ASSERT_TRUE(scan->MoveTo(300));
    ASSERT_TRUE(stepped->MoveTo(300));
    change("UPDATE T SET NAME = NULL WHERE rowid = 301");
    change("DELETE FROM T WHERE rowid = 600");
    change("INSERT INTO T (ID, NAME) VALUES (601, 'new')");
    for (ULONG i = 1; i <= 300; ++i)
    {
        ASSERT_TRUE(scan->MoveTo(i));
        ASSERT_TRUE(stepped->MoveTo(i));
        ASSERT_STREQ(scan->GetRow()[2].text.GetStr(), stepped->GetRow()[2].text.GetStr()) << i;
    }
    EXPECT_STREQ(scan->GetRow()[2].text.GetStr(), "r301");
    ExpectSameRows(*scan, *stepped);
}
} // namespace
