/*
 * Checks the dBase table reader and writer against bytes laid out by hand. The reading tests build
 * a table image in memory and open it through one small helper. The writing and memo tests use
 * real files in a temporary directory instead, the first of them comparing the raw bytes left on
 * disk. Record numbers count from 1 and field indexes from 0 throughout, and a deleted record
 * keeps its number.
 */
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/tests/EngineTesting.h"

#include <gtest/gtest.h>

using enginetest::MakeDbf;
using enginetest::RawField;
using enginetest::TempDir;

namespace
{
// The order of the members matters: the initializer of ok calls into file and fills error, so both
// must be constructed first. With ok declared first, the call would run on objects that don't
// exist yet.
struct Open
{
    Open(const std::vector<std::uint8_t>& bytes, CharSet set = CHARSET_IBMPC_850)
        : ok(file.OpenMemory(bytes.data(), bytes.size(), set, error))
    {
    }
    DqdbDbfFile file;
    String error;
    bool ok;
};

// ValueCase::field indexes this list, so reordering it changes what the cases test. It must also
// stay above kFull, whose initializer already reads it.
const std::vector<RawField> kAllTypes = {
    {"NAME", 'C', 8},     {"QTY", 'N', 5}, {"PRICE", 'N', 8, 2},
    {"RATE", 'F', 10, 3}, {"OK", 'L', 1},  {"DAY", 'D', 8},
};

// A record in kAllTypes' layout: texts left-aligned, the rest right-aligned, as dBase pads them.
std::string Record(const char* name, const char* qty, const char* price, const char* rate, const char* ok,
                   const char* day)
{
    // The first byte of a record is the deletion mark; a blank means the record is live.
    std::string out = " ";
    const char* values[] = {name, qty, price, rate, ok, day};
    for (std::size_t i = 0; i < kAllTypes.size(); ++i)
    {
        const std::string v = values[i];
        // A value must not be longer than its field, or the unsigned subtraction wraps to a huge
        // count. "42" in the 5 wide QTY gets three blanks.
        const std::string pad(kAllTypes[i].length - v.size(), ' ');
        out += kAllTypes[i].type == 'C' || kAllTypes[i].type == 'D' ? v + pad : pad + v;
    }
    return out;
}

struct ValueCase
{
    std::string record;
    std::size_t field;
    bool isNull;
    const char* text;
    // Compared, like text, only when isNull is false; a character field such as "Smith" is
    // expected to give 0.
    double number;
};

class DbfValues : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(DbfValues, ReadsEveryFieldType)
{
    const ValueCase& c = GetParam();
    Open open(MakeDbf(0x03, kAllTypes, {c.record}));
    ASSERT_TRUE(open.ok) << open.error.GetStr();
    DqdbValue value;
    open.file.ReadValue(1, c.field, value);
    EXPECT_EQ(value.isNull, c.isNull) << c.record;
    if (!c.isNull)
    {
        EXPECT_STREQ(value.text.GetStr(), c.text) << c.record;
        EXPECT_DOUBLE_EQ(value.number, c.number) << c.record;
    }
}

const std::string kFull = Record("Smith", "42", "12.50", "1.250", "T", "20261227");

// Dates come back with dashes in the text and as yyyymmdd in the number; logicals become 1 or 0,
// and "?" counts as NULL. "2026-1-2" fills the 8 wide field exactly, so it is its form and not its
// length that makes it NULL.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbfValues,
    ::testing::Values(ValueCase{kFull, 0, false, "Smith", 0},
                      ValueCase{Record("", "42", "", "", "", ""), 0, true, "", 0},
                      ValueCase{kFull, 1, false, "42", 42},
                      ValueCase{Record("", "-42", "", "", "", ""), 1, false, "-42", -42},
                      ValueCase{Record("", "****", "", "", "", ""), 1, true, "", 0}, // overflow mark
                      ValueCase{Record("", "", "", "", "", ""), 1, true, "", 0},
                      ValueCase{kFull, 2, false, "12.50", 12.5}, ValueCase{kFull, 3, false, "1.250", 1.25},
                      ValueCase{kFull, 4, false, "1", 1},
                      ValueCase{Record("", "", "", "", "n", ""), 4, false, "0", 0},
                      ValueCase{Record("", "", "", "", "?", ""), 4, true, "", 0},
                      ValueCase{kFull, 5, false, "2026-12-27", 20261227},
                      ValueCase{Record("", "", "", "", "", ""), 5, true, "", 0},
                      ValueCase{Record("", "", "", "", "", "2026-1-2"), 5, true, "", 0}));

TEST(DbfFile, MarksDeletedRecords)
{
    Open open(MakeDbf(0x03, {{"A", 'C', 3}}, {" one", "*two", " six"}));
    ASSERT_TRUE(open.ok);
    // The deleted record is still counted, so the third one stays number 3.
    EXPECT_EQ(open.file.GetRecordCount(), 3u);
    EXPECT_FALSE(open.file.IsDeleted(1));
    EXPECT_TRUE(open.file.IsDeleted(2));
    EXPECT_FALSE(open.file.IsDeleted(3));
}

TEST(DbfFile, RefusesDamagedHeaders)
{
    // Two fields give a 32 byte header, descriptors at offsets 32 and 64, the end of the field
    // list at 96 and records of 1 + 3 + 4 = 8 bytes. The offsets in the damage list depend on this
    // layout.
    const std::vector<std::uint8_t> good =
        MakeDbf(0x03, {{"A", 'C', 3}, {"B", 'N', 4}}, {" abc  12", " def  34"});
    // Without this, a refusal below could come from the base image and not from the changed byte.
    ASSERT_TRUE(Open(good).ok);
    struct Damage
    {
        const char* what;
        std::size_t offset;
        std::uint8_t byte;
    } damages[] = {
        {"version", 0, 0x30},
        {"record count beyond the file", 4, 9},
        {"header size too small", 8, 40},
        {"header size past the end", 9, 0x10},
        {"record size", 10, 9},
        {"field type", 32 + 11, 'X'},
        {"character field of length 0", 32 + 16, 0},
        {"numeric field too long", 64 + 16, 30},
        {"no end of the field list", 96, 'Z'},
        {"unnamed field", 32, 0},
    };
    for (const Damage& d : damages)
    {
        // A fresh copy for each case keeps the damages from adding up.
        std::vector<std::uint8_t> bytes = good;
        bytes[d.offset] = d.byte;
        Open open(bytes);
        EXPECT_FALSE(open.ok) << d.what;
        EXPECT_NE(open.error.Search("damaged header"), STRING_NOTFOUND)
            << d.what << ": " << open.error.GetStr();
    }
    // 40 bytes end inside the first field descriptor, which runs from 32 to 63.
    EXPECT_FALSE(Open(std::vector<std::uint8_t>(good.begin(), good.begin() + 40)).ok);
    EXPECT_FALSE(Open({}).ok);
}

TEST(DbfFile, ReadsTextsThroughTheCharacterSets)
{
    // a-umlaut: 0x84 in code page 850 (the system's), 0xE4 in the Windows set.
    Open pc(MakeDbf(0x03, {{"A", 'C', 4}}, {std::string(" K\x84s")}), CHARSET_IBMPC_850);
    Open ansi(MakeDbf(0x03, {{"A", 'C', 4}}, {std::string(" K\xE4s")}), CHARSET_ANSI);
    ASSERT_TRUE(pc.ok && ansi.ok);
    DqdbValue a, b;
    pc.file.ReadValue(1, 0, a);
    ansi.file.ReadValue(1, 0, b);
    EXPECT_STREQ(a.text.GetStr(), "K\x84s");
    // 0xE4 on disk arrives as 0x84: values are handed out in the system's set, whatever set the
    // file uses.
    EXPECT_STREQ(b.text.GetStr(), "K\x84s");
}

// Sets just the null mark and the text, so the writing tests pass numbers, dates and logicals as
// text. A null pointer stands for NULL and must not reach the text's assignment.
DqdbValue Value(const char* text)
{
    DqdbValue v;
    v.isNull = text == nullptr;
    v.text = text ? text : "";
    return v;
}

TEST(DbfFile, WritesAppendsAndDeletesInPlace)
{
    TempDir dir;
    const std::string path = dir / "T.DBF";
    String error;
    ASSERT_TRUE(DqdbDbfFile::Create(path,
                                    {{String("NAME"), 'C', 6, 0, 0},
                                     {String("QTY"), 'N', 4, 0, 0},
                                     {String("PRICE"), 'N', 7, 2, 0},
                                     {String("OK"), 'L', 1, 0, 0},
                                     {String("DAY"), 'D', 8, 0, 0}},
                                    false, error))
        << error.GetStr();
    {
        // The inner scope ends the file object's life before the raw bytes are read back.
        DqdbDbfFile file;
        ASSERT_TRUE(file.Open(path, true, CHARSET_ANSI, error)) << error.GetStr();
        ULONG record = 0;
        ASSERT_TRUE(file.AppendRecord(
            {Value("K\x84s"), Value("7"), Value("3.5"), Value("1"), Value("2026-12-27")}, record, error))
            << error.GetStr();
        EXPECT_EQ(record, 1u);
        ASSERT_TRUE(file.AppendRecord(
            {Value("b"), Value(nullptr), Value(nullptr), Value(nullptr), Value(nullptr)}, record, error));
        EXPECT_EQ(record, 2u);
        // Overwrites the NULL fields and uses the other accepted spellings: "F" beside "1" for
        // logicals, and a date without dashes.
        ASSERT_TRUE(file.WriteRecord(
            2, {Value("bb"), Value("-12"), Value("0.25"), Value("F"), Value("19991231")}, error));
        ASSERT_TRUE(file.DeleteRecord(1, error));
    }
    // The bytes as dBase lays them down: header count, records after the header, end mark.
    const std::vector<std::uint8_t> bytes = enginetest::ReadFile(path);
    const std::size_t header = 32 + 5 * 32 + 1;
    const std::size_t recordSize = 1 + 6 + 4 + 7 + 1 + 8;
    // 193 header bytes, two records of 27 and a single end mark make 248; a mark left behind by
    // the first append would break this sum.
    ASSERT_EQ(bytes.size(), header + 2 * recordSize + 1);
    EXPECT_EQ(bytes[4], 2);
    // Deleting changed just the first byte to "*". "3.5" was filled up to the field's two decimals
    // and right-aligned as "   3.50", and 0x84 was stored as 0xE4.
    EXPECT_EQ(std::string(bytes.begin() + header, bytes.begin() + header + recordSize),
              std::string("*K\xE4s      7   3.50T20261227"));
    EXPECT_EQ(std::string(bytes.begin() + header + recordSize, bytes.begin() + header + 2 * recordSize),
              std::string(" bb     -12   0.25F19991231"));
    EXPECT_EQ(bytes.back(), 0x1A);
}

TEST(DbfFile, RefusesValuesThatDoNotFit)
{
    TempDir dir;
    const std::string path = dir / "T.DBF";
    String error;
    ASSERT_TRUE(DqdbDbfFile::Create(path,
                                    {{String("NAME"), 'C', 3, 0, 0},
                                     {String("QTY"), 'N', 4, 1, 0},
                                     {String("OK"), 'L', 1, 0, 0},
                                     {String("DAY"), 'D', 8, 0, 0},
                                     {String("NOTE"), 'M', 10, 0, 0}},
                                    true, error));
    DqdbDbfFile file;
    ASSERT_TRUE(file.Open(path, true, CHARSET_IBMPC_850, error));
    // Valid in every field, so each case below fails through the one value it replaces.
    const std::vector<DqdbValue> fine = {Value("abc"), Value("9.5"), Value("T"), Value("2020-01-31"),
                                         Value(nullptr)};
    struct Bad
    {
        std::size_t field;
        // "999.9" is a proper number but needs 5 characters where QTY has 4. The memo field
        // refuses any text, while NULL is accepted.
        const char* value;
    } bad[] = {{0, "abcd"},  {1, "1.234,5"},    {1, "12e3"}, {1, "999.9"},
               {2, "maybe"}, {3, "31.01.2020"}, {4, "text"}};
    for (const Bad& b : bad)
    {
        std::vector<DqdbValue> values = fine;
        values[b.field] = Value(b.value);
        ULONG record = 0;
        EXPECT_FALSE(file.AppendRecord(values, record, error)) << b.value;
    }
    // A refused append must leave no record behind, and the next valid one must still succeed.
    EXPECT_EQ(file.GetRecordCount(), 0u);
    ULONG record = 0;
    EXPECT_TRUE(file.AppendRecord(fine, record, error)) << error.GetStr();
    DqdbDbfFile readOnly;
    ASSERT_TRUE(readOnly.Open(path, false, CHARSET_IBMPC_850, error));
    EXPECT_FALSE(readOnly.DeleteRecord(1, error));
    // Opened while the writing object is still alive, so the count of 1 also shows that the append
    // had reached the file.
    EXPECT_EQ(readOnly.GetRecordCount(), 1u);
}

TEST(DbfFile, ReadsMemosOfBothVersions)
{
    for (bool dbase4 : {false, true})
    {
        TempDir dir;
        // The memo field holds a right-aligned block number, 1 in the first record; a blank one
        // reads as NULL. Both files share the base name M and must exist before the table is
        // opened.
        enginetest::WriteFile(dir / "M.DBF",
                              MakeDbf(dbase4 ? 0x8B : 0x83, {{"ID", 'N', 2}, {"NOTE", 'M', 10}},
                                      {"  1         1", "  2          "}));
        // 600 characters run past one 512 byte block, so the reader has to go on into the next to
        // find the ending.
        enginetest::WriteMemo(dir / "M.DBT", dbase4, std::string(600, 'x') + "\x84nd");
        DqdbDbfFile file;
        String error;
        ASSERT_TRUE(file.Open(dir / "M.DBF", false, CHARSET_IBMPC_850, error)) << error.GetStr();
        DqdbValue memo, none;
        file.ReadValue(1, 1, memo);
        file.ReadValue(2, 1, none);
        EXPECT_FALSE(memo.isNull);
        EXPECT_EQ(std::string(memo.text.GetStr()), std::string(600, 'x') + "\x84nd") << dbase4;
        EXPECT_TRUE(none.isNull);
        // Masking leaves the other flags out of the comparison. Reporting memos as read-only
        // agrees with the append that refuses memo text.
        EXPECT_EQ(DqdbDbfFile::Describe(file.GetFields()[1]).flags & DQDB_COLUMN_READONLY,
                  DQDB_COLUMN_READONLY);
    }
}
} // namespace
