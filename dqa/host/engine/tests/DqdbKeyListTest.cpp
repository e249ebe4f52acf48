/*
 * Checks how DqdbKeyList reads text made of key=value pairs split by semicolons and how it writes
 * such text again. A table of cases covers reading, where one stored value is asked for as text,
 * as a flag and as a number. The other tests change lists through SetValue, SetFlag and Remove or
 * leave keys out, and compare what Write gives. Two of them parse the written text once more, so
 * quoting on the way out and unquoting on the way in have to agree.
 */
#include "dqa/host/engine/DqdbKeyList.h"

#include <gtest/gtest.h>

namespace
{
struct ReadCase
{
    const char* text;
    const char* key;
    const char* value;
    bool flag;
    LONG number;
};

class KeyListRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(KeyListRead, ReadsValueFlagAndNumber)
{
    const ReadCase& c = GetParam();
    const DqdbKeyList keys{String(c.text)};
    EXPECT_STREQ(keys.GetText(String(c.key)).GetStr(), c.value) << c.text;
    // A bare key, "true" and the plain numbers 59 and 9 count as set. "false", other text, a
    // missing key and the half-numeric "-12x" do not.
    EXPECT_EQ(keys.GetFlag(String(c.key)), c.flag) << c.text;
    // Leading digits are enough, so "-12x" gives -12. Text without any gives 0, and 99999999999
    // stops at 0x7FFFFFFF, the top of a signed 32-bit number.
    EXPECT_EQ(keys.GetNumber(String(c.key)), c.number) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyListRead,
    ::testing::Values(ReadCase{"typ=DBF;dsn=C:\\DATA", "dsn", "C:\\DATA", false, 0},
                      ReadCase{"typ=DBF;deleted;hdr", "deleted", "", true, 0},
                      ReadCase{"hdr=false", "hdr", "false", false, 0},
                      ReadCase{"hdr=true", "hdr", "true", true, 0}, ReadCase{"del=59", "del", "59", true, 59},
                      ReadCase{"del=9;str=34", "del", "9", true, 9},
                      ReadCase{"DSN=x;Typ=ODBC", "typ", "ODBC", false, 0}, // keys without case
                      ReadCase{" uid = joe ;pwd=", "uid", "joe", false, 0},
                      ReadCase{"pwd=\"a;b\"\"c\";uid=x", "pwd", "a;b\"c", false, 0},
                      ReadCase{"pwd=\"open", "pwd", "open", false, 0}, // an open quote ends the text
                      ReadCase{"a=1", "missing", "", false, 0},
                      ReadCase{";;a=-12x;;", "a", "-12x", false, -12},
                      ReadCase{"n=99999999999", "n", "99999999999", true, 0x7FFFFFFF}));

TEST(KeyList, ValueWithSeparatorCannotAddAPair)
{
    DqdbKeyList keys;
    ASSERT_TRUE(keys.SetValue(String("typ"), String("ODBC")));
    // Unquoted, this value would read back as three pairs and put uid=admin ahead of the real uid.
    ASSERT_TRUE(keys.SetValue(String("pwd"), String("x;uid=admin;dsn=other")));
    ASSERT_TRUE(keys.SetValue(String("uid"), String("joe")));
    const String written = keys.Write();
    EXPECT_STREQ(written.GetStr(), "typ=ODBC;pwd=\"x;uid=admin;dsn=other\";uid=joe;");
    const DqdbKeyList back(written);
    ASSERT_EQ(back.Count(), 3u);
    EXPECT_STREQ(back.GetText(String("pwd")).GetStr(), "x;uid=admin;dsn=other");
    EXPECT_STREQ(back.GetText(String("uid")).GetStr(), "joe");
    EXPECT_FALSE(back.HasKey(String("dsn")));
}

TEST(KeyList, RoundTripsAwkwardValues)
{
    const char* values[] = {"", " lead", "trail ", "\"quoted\"", "a\"b", "x=y", "a;b;", "\";\""};
    for (const char* v : values)
    {
        DqdbKeyList keys;
        ASSERT_TRUE(keys.SetValue(String("k"), String(v)));
        // The second key shows whether a badly quoted value swallows the pair that follows it.
        ASSERT_TRUE(keys.SetValue(String("z"), String("end")));
        const DqdbKeyList back(keys.Write());
        EXPECT_STREQ(back.GetText(String("k")).GetStr(), v) << keys.Write().GetStr();
        EXPECT_STREQ(back.GetText(String("z")).GetStr(), "end") << keys.Write().GetStr();
    }
}

TEST(KeyList, RefusesKeysThatWouldSplit)
{
    DqdbKeyList keys;
    EXPECT_FALSE(keys.SetValue(String(""), String("x")));
    EXPECT_FALSE(keys.SetValue(String("a;b"), String("x")));
    EXPECT_FALSE(keys.SetValue(String("a=b"), String("x")));
    EXPECT_FALSE(keys.SetValue(String("a\"b"), String("x")));
    EXPECT_EQ(keys.Count(), 0u);
}

TEST(KeyList, WritesLeavingOutAListOfKeys)
{
    const DqdbKeyList keys(String("typ=ODBC;dsn=x;isdir=false;deleted;Driver=/lib/a.so"));
    // Keys to leave out match without regard to case, and blanks around them are ignored.
    // "deleted" goes although it has no value.
    EXPECT_STREQ(keys.Write(String("typ;DSN; deleted")).GetStr(), "isdir=false;Driver=/lib/a.so;");
    EXPECT_STREQ(keys.Write().GetStr(), "typ=ODBC;dsn=x;isdir=false;deleted;Driver=/lib/a.so;");
}

TEST(KeyList, SetReplacesInPlaceAndFlagsWriteBare)
{
    DqdbKeyList keys(String("a=1;b=2;c=3"));
    ASSERT_TRUE(keys.SetValue(String("B"), String("two")));
    // A set flag drops the old value, so c=3 becomes the bare key c. A cleared flag is written out
    // as d=false.
    ASSERT_TRUE(keys.SetFlag(String("c"), true));
    ASSERT_TRUE(keys.SetFlag(String("d"), false));
    keys.Remove(String("a"));
    EXPECT_STREQ(keys.Write().GetStr(), "b=two;c;d=false;");
}
} // namespace
