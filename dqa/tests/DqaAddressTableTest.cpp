/*
 * Runs the address table class, the address lookup and the table migration against real DBF files
 * in a temporary folder, without a window. SetUp gives each test an empty file with the full set
 * of columns and an open database on it; Open then puts a DqaAddressTable on that database. Tests
 * change rows through the table object and check them in two ways: Current reads the row it stands
 * on, and Rows asks the database by SQL. The table works on the database it was given, so it is
 * released before the database is closed or replaced.
 */
#include "dqa/DqaAddressTable.h"
#include "dqa/DqaAddressLookup.h"
#include "dqa/DqaAddressMigration.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/tests/EngineTesting.h"
#include "dqa/tests/DqaTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An address table file of its own per test, opened as the address book opens it.
class AddressTable : public DqaTest
{
protected:
    void SetUp() override
    {
        DqaTest::SetUp();
        Create(DQA_ADDRESS_COLUMNS);
    }

    // Can be called again within a test to replace the file by one with another number of columns.
    // The table and the database go first, so neither holds the old file when the new one is
    // written.
    void Create(USHORT columns)
    {
        m_table.reset();
        m_db.reset();
        std::vector<DqdbDbfField> fields;
        // Names the columns from the front: 17 leaves out the last one, and 19 adds one called
        // "Extra" at index 18.
        for (USHORT i = 0; i < columns; ++i)
            fields.push_back({String(i < DQA_ADDRESS_COLUMNS ? DqaAddressTable::GetColumnName(i) : "Extra"),
                              'C', 30, 0, 0});
        String error;
        m_path = m_dir / "adressen.dbf";
        ASSERT_TRUE(DqdbDbfFile::Create(m_path, fields, false, error)) << error.GetStr();
        m_db.reset(
            DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + m_path + ";isdir=false").c_str())));
        ASSERT_TRUE(m_db && m_db->IsOpen());
    }

    void Open()
    {
        m_table = std::make_unique<DqaAddressTable>(m_db.get(), nullptr);
        ASSERT_TRUE(m_table->ReadColumnNames());
    }

    // Takes the last name before the first name, although the first name is column 1 and the last
    // name column 2, because most tests need no first name.
    static DqaAddressRecord Record(const char* company, const char* last, const char* first = "")
    {
        DqaAddressRecord record;
        record[0] = company;
        record[1] = first;
        record[2] = last;
        return record;
    }

    // Each row comes back as one text, its columns joined by "|" and a null written as "-", as in
    // "-|-|Brown".
    std::vector<std::string> Rows(const char* sql) { return enginetest::QueryRows(*m_db, sql); }

    DqaAddressRecord Current() const
    {
        DqaAddressRecord record;
        m_table->ReadRecord(record);
        return record;
    }

    // Declared first and so destroyed last: the table and the database are gone before the folder
    // object is.
    enginetest::TempDir m_dir;
    std::string m_path;
    std::unique_ptr<DqdbDatabase> m_db;
    std::unique_ptr<DqaAddressTable> m_table;
};

TEST_F(AddressTable, InsertWritesNullForEmptyTextsDoublesQuotesAndShowsTheNewRow)
{
    Open();
    ASSERT_TRUE(m_table->InsertRecord(Record("Zeta", "Brown")));
    ASSERT_TRUE(m_table->InsertRecord(Record("Acme", "Smith")));
    ASSERT_TRUE(m_table->InsertRecord(Record("Acme", "O'Hara", "Kim")));
    EXPECT_EQ(m_table->GetRowCount(), 3u);
    // Ordered by company, then last name: Acme O'Hara, Acme Smith, Zeta Brown.
    EXPECT_EQ(m_table->GetCurrentRow(), 0u);
    EXPECT_STREQ(Current()[2].GetStr(), "O'Hara");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM adressen WHERE Title IS NULL AND LastName = 'O''Hara'"),
              std::vector<std::string>{"1"});
}

TEST_F(AddressTable, OfTwoIdenticalRowsUpdateAndDeleteTouchOnlyTheShownOne)
{
    Open();
    ASSERT_TRUE(m_table->InsertRecord(Record("Acme", "Smith")));
    ASSERT_TRUE(m_table->InsertRecord(Record("Acme", "Smith")));
    // Rows count from 0, so this is the second of the two equal rows.
    ASSERT_TRUE(m_table->GoTo(1));
    // A condition made of the column values alone would match both rows and change both; exactly
    // one may become "Smyth".
    ASSERT_TRUE(m_table->UpdateRecord(Record("Acme", "Smyth")));
    EXPECT_EQ(Rows("SELECT LastName FROM adressen ORDER BY LastName"),
              (std::vector<std::string>{"Smith", "Smyth"}));
    EXPECT_STREQ(Current()[2].GetStr(), "Smyth");

    // Makes two equal "Smith" rows again, with the table standing on the new one, for the same
    // check on deleting.
    ASSERT_TRUE(m_table->InsertRecord(Record("Acme", "Smith")));
    ASSERT_TRUE(m_table->CanDelete());
    ASSERT_TRUE(m_table->DeleteRecord());
    EXPECT_EQ(m_table->GetRowCount(), 2u);
    EXPECT_EQ(Rows("SELECT LastName FROM adressen ORDER BY LastName"),
              (std::vector<std::string>{"Smith", "Smyth"}));
}

TEST_F(AddressTable, SearchFiltersWithLikeOnlyForWildcards)
{
    Open();
    for (const char* last : {"Mill", "Miller", "Millington", "Moll"})
        ASSERT_TRUE(m_table->InsertRecord(Record("", last)));
    // In a search text * becomes % and ? becomes _, and only then is LIKE used; other texts are
    // compared with =. So "Mill*" finds Mill, Miller and Millington, while "M?ll" finds Mill and
    // Moll.
    const struct
    {
        const char* company;
        const char* last;
        const char* condition;
        ULONG rows;
    } cases[] = {
        {"", "Mill*", "LastName LIKE 'Mill%'", 3},
        {"", "Mill", "LastName='Mill'", 1},
        {"", "M?ll", "LastName LIKE 'M_ll'", 2},
        {"", "O'H*", "LastName LIKE 'O''H%'", 0},
        {"Acme", "Mill", "Company='Acme' AND LastName='Mill'", 0},
        {"", "", "", 4},
    };
    for (const auto& c : cases)
    {
        const String condition = m_table->BuildSearchCondition(Record(c.company, c.last));
        EXPECT_STREQ(condition.GetStr(), c.condition);
        // Each filter replaces the one before. The last case shows it: a record with nothing
        // filled in gives an empty condition, and all four rows are back.
        m_table->SetFilter(condition, false);
        EXPECT_EQ(m_table->GetRowCount(), c.rows) << c.condition;
    }
}

TEST_F(AddressTable, MovesStopAtTheEndsAndGoToClampsToTheLastRow)
{
    Open();
    for (const char* last : {"A", "B", "C"})
        ASSERT_TRUE(m_table->InsertRecord(Record("", last)));
    m_table->SetFilter(String(), true);
    EXPECT_TRUE(m_table->First()); // the position is stale after a new filter
    EXPECT_STREQ(Current()[2].GetStr(), "A");
    // The moves return whether they went anywhere: already on the first row, First reports FALSE
    // just as Previous does.
    EXPECT_FALSE(m_table->First());
    EXPECT_FALSE(m_table->Previous());
    EXPECT_TRUE(m_table->GoTo(70000)); // beyond 16 bits and beyond the rows
    EXPECT_EQ(m_table->GetCurrentRow(), 2u);
    EXPECT_STREQ(Current()[2].GetStr(), "C");
    // A move that fails leaves the position where it was.
    EXPECT_FALSE(m_table->Next());
    EXPECT_EQ(m_table->GetCurrentRow(), 2u);
    EXPECT_TRUE(m_table->Previous());
    EXPECT_STREQ(Current()[2].GetStr(), "B");
    EXPECT_TRUE(m_table->Last());
    EXPECT_STREQ(Current()[2].GetStr(), "C");
}

TEST_F(AddressTable, ATableWithoutExactly18ColumnsIsRefused)
{
    for (USHORT columns : {USHORT(17), USHORT(19)})
    {
        Create(columns);
        // A table of its own for each round, gone before the next Create closes the database under
        // it.
        DqaAddressTable table(m_db.get(), nullptr);
        EXPECT_FALSE(table.ReadColumnNames()) << columns;
        EXPECT_FALSE(table.IsUsable()) << columns;
        EXPECT_FALSE(table.InsertRecord(Record("Acme", "Smith")));
    }
    // Having no database at all is allowed when constructing; the table is then merely unusable.
    DqaAddressTable none(nullptr, nullptr);
    EXPECT_FALSE(none.IsUsable());
    EXPECT_FALSE(none.ReadColumnNames());
}

TEST_F(AddressTable, FormsOfAddressAreKeptOnce)
{
    Open();
    EXPECT_TRUE(m_table->AddAddressForm(String("Mr")));
    EXPECT_FALSE(m_table->AddAddressForm(String("Mr")));
    EXPECT_FALSE(m_table->AddAddressForm(String()));
    // Upper and lower case count as different, so "mr" is a second entry beside "Mr".
    EXPECT_TRUE(m_table->AddAddressForm(String("mr")));
    EXPECT_EQ(m_table->GetAddressForms().size(), 2u);
}

TEST_F(AddressTable, LookupTakesTheFirstQueryThatCountsAnyRow)
{
    Open();
    // Company, last name, e-mail and web address. "Smith" is a company in one row and a last name
    // in another, so the order in which the queries are tried decides which row is found.
    const char* rows[][4] = {{"Smith", "Jones", "a@x", "u1"},
                             {"Acme", "Smith", "s@acme", "u2"},
                             {"O'Reilly", "Kay", "k@o", "u3"},
                             {"Acme", "Brown", "b@acme", "u4"},
                             {"", "Smithers", "sm@x", ""}};
    for (const auto& row : rows)
    {
        DqaAddressRecord record = Record(row[0], row[1]);
        record[15] = row[2];
        record[16] = row[3];
        ASSERT_TRUE(m_table->InsertRecord(record));
    }
    const struct
    {
        USHORT kind;
        const char* name;
        USHORT count;
        const char* result;
        // Which column found the rows: 1 the last name, 2 the company, 0 neither. The result is
        // filled only when the count is 1. An exact match is tried before a beginning: "Smith"
        // counts 1 although Smithers starts with it too, while "Smi" counts both.
        USHORT matched;
    } cases[] = {
        {DQA_LOOKUP_EMAIL, "Smith", 1, "s@acme", 1}, // a last name before a company
        {DQA_LOOKUP_URL, "Smith", 1, "u1", 2},       // a company before a last name
        {DQA_LOOKUP_EMAIL, "Acme", 2, "", 2},        {DQA_LOOKUP_EMAIL, "O'Reilly", 1, "k@o", 2},
        {DQA_LOOKUP_EMAIL, "Smi", 2, "", 1},         {DQA_LOOKUP_EMAIL, "Bro", 1, "b@acme", 1},
        {DQA_LOOKUP_EMAIL, "_rown", 1, "b@acme", 1}, // wildcards of the name keep their meaning
        {DQA_LOOKUP_URL, "Nobody", 0, "", 0},
    };
    for (const auto& c : cases)
    {
        // Start values that no case expects, so each case also proves that the lookup sets both
        // outputs, even when it finds nothing.
        String result("stale");
        USHORT matched = 9;
        EXPECT_EQ(DqaLookupAddress(*m_db, String(c.name), result, c.kind, matched, nullptr), c.count)
            << c.name;
        EXPECT_STREQ(result.GetStr(), c.result) << c.name;
        EXPECT_EQ(matched, c.matched) << c.name;
    }
}

TEST_F(AddressTable, ANewerTableWithFewerColumnsTakesTheRowsAndTheOldOneIsKept)
{
    Open();
    ASSERT_TRUE(m_table->InsertRecord(Record("Acme", "O'Hara", "Kim")));
    ASSERT_TRUE(m_table->InsertRecord(Record("", "Brown")));
    // Both are released before the migration, which has to replace the file they work on.
    m_table.reset();
    m_db.reset();
    String error;
    ASSERT_TRUE(DqdbDbfFile::Create(m_dir / "addrnew.dbf",
                                    {{String("Company"), 'C', 30, 0, 0},
                                     {String("First Name"), 'C', 30, 0, 0},
                                     {String("LastName"), 'C', 30, 0, 0}},
                                    false, error));
    // A backup is already there, and the migration must get past it: the count of 2 further down
    // shows that the old table took its place.
    std::ofstream(m_dir / "adressen.bak") << "an older backup";
    const String connect(("typ=DBF;dsn=" + m_path).c_str());

    // FALSE goes with a migration that took rows over, TRUE at the end of the test with one that
    // had nothing to do.
    EXPECT_FALSE(DqaMigrateAddressTable(connect));
    m_db.reset(DqdbEngine::Get().OpenDatabase(connect));
    ASSERT_TRUE(m_db && m_db->IsOpen());
    EXPECT_EQ(Rows("SELECT * FROM adressen ORDER BY LastName"),
              (std::vector<std::string>{"-|-|Brown", "Acme|Kim|O'Hara"}));
    std::unique_ptr<DqdbDatabase> backup(
        DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + (m_dir / "adressen.bak")).c_str())));
    ASSERT_TRUE(backup && backup->IsOpen());
    // The table name contains a dot and so has to be quoted in the SQL.
    EXPECT_EQ(enginetest::QueryRows(*backup, "SELECT COUNT(*) FROM \"adressen.bak\""),
              std::vector<std::string>{"2"});
    // Nothing beside it any more: nothing to take over.
    EXPECT_TRUE(DqaMigrateAddressTable(connect));
}
} // namespace
