// Global names: text forms, parsing, ordering, sharing and the stream form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/stream/LuGlobalName.h"
#include "tools/stream/LuMemoryStream.h"
#include "tools/text/StdString.h"

namespace
{
using tools::Std;

// The parts hold both letters and leading zeros, as in 0x00F1 and 0x0B, so a lost zero, a swapped
// byte or a change of letter case shows in the expected texts.
LuGlobalName Sample()
{
    return LuGlobalName(0x12AB34CD, 0xBEEF, 0x00F1, 0xA0, 0x0B, 0xC2, 0x03, 0xD4, 0x05, 0xE6, 0x07);
}
} // namespace

TEST(LuGlobalName, DefaultNameIsZeroAndEqualToEveryOtherDefault)
{
    LuGlobalName a, b;
    EXPECT_EQ(Std(a.GetHexName()), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
}

TEST(LuGlobalName, TextForms)
{
    LuGlobalName n = Sample();
    // The first three parts are printed in capitals and the eight tail bytes in small letters; the
    // expected text fixes this mix.
    EXPECT_EQ(Std(n.GetHexName()), "12AB34CD-BEEF-00F1-a00b-c203d405e607");
    EXPECT_EQ(Std(n.GetctorName()), "0x12AB34CD,0xBEEF,0x00F1,0xa0,0x0b,0xc2,0x03,0xd4,0x05,0xe6,0x07");
}

TEST(LuGlobalName, MakeIdParsesTheHexNameAndRejectsEverythingElse)
{
    LuGlobalName n;
    // Parsing takes either letter case, and the name prints in its own mix whatever the input
    // used.
    EXPECT_TRUE(n.MakeId("12ab34cd-beef-00f1-a00b-c203d405e607"));
    EXPECT_EQ(n, Sample());
    EXPECT_EQ(Std(n.GetHexName()), "12AB34CD-BEEF-00F1-a00b-c203d405e607");
    EXPECT_TRUE(n.MakeId("12AB34CD-BEEF-00F1-A00B-C203D405E607"));
    EXPECT_EQ(n, Sample());

    // Each text departs from a valid name in one way. The \xE9 literal is split because a hex
    // escape takes in every hex digit that follows, so the 7 would become part of it. The leading
    // plus sign is one that strtoul would accept.
    const char* bad[] = {
        "12AB34CD-BEEF-00F1-A00B-C203D405E60",   // 35 characters
        "12AB34CD-BEEF-00F1-A00B-C203D405E6071", // 37
        "12AB34CD BEEF-00F1-A00B-C203D405E607",  // blank for a hyphen
        "12AB34CD-BEEF-00F1-A00B-C203D405E6G7",  // not hex
        "12AB34CD-BEEF-00F1-A00B-C203D405E6\xE9"
        "7",
        "+2AB34CD-BEEF-00F1-A00B-C203D405E607",
    };
    for (const char* text : bad)
    {
        SCOPED_TRACE(text);
        LuGlobalName keep = Sample();
        keep += 0; // a private record
        // A rejected text must leave the old value whole, with no parts already parsed left in it.
        EXPECT_FALSE(keep.MakeId(text));
        EXPECT_EQ(keep, Sample());
    }
}

TEST(LuGlobalName, AddingCarriesIntoTheSecondPartOnly)
{
    // The first part wraps from 0xFFFFFFFF to 0 and carries into the second, which wraps from
    // 0xFFFF to 0. The third keeps its 7.
    LuGlobalName n(0xFFFFFFFF, 0xFFFF, 7, 0, 0, 0, 0, 0, 0, 0, 0);
    n += 1;
    EXPECT_EQ(n.GetData().first, 0u);
    EXPECT_EQ(n.GetData().second, 0); // wraps, no carry further
    EXPECT_EQ(n.GetData().third, 7);
    LuGlobalName m(0xFFFFFFFE, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    m += 1;
    EXPECT_EQ(m.GetData().first, 0xFFFFFFFFu);
    EXPECT_EQ(m.GetData().second, 3);
    // 0xFFFFFFFF + 2 wraps to 1, and the carry takes the second part from 3 to 4.
    m += 2;
    EXPECT_EQ(m.GetData().first, 1u);
    EXPECT_EQ(m.GetData().second, 4);
}

TEST(LuGlobalName, ChangingACopyLeavesTheOriginal)
{
    LuGlobalName a = Sample();
    LuGlobalName b = a;
    // Equal addresses show that a copy shares the record; the change that follows has to give b a
    // record of its own.
    EXPECT_EQ(&a.GetData(), &b.GetData());
    b += 5;
    EXPECT_NE(a, b);
    EXPECT_EQ(a, Sample());

    LuGlobalName zero, other;
    // The 16 characters are taken as the bytes of a record: '0' to '3' are 30 to 33 hex, which
    // read as a little-endian number give 33323130. The tail bytes keep their order. The other
    // default name must stay zero.
    other.MakeFromMemory("0123456789abcdef");
    EXPECT_EQ(Std(zero.GetHexName()), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Std(other.GetHexName()), "33323130-3534-3736-3839-616263646566");
}

TEST(LuGlobalName, ShareCountNeverOverflows)
{
    LuGlobalName a = Sample();
    // 70000 copies are more than a count of at most 0xFFFF can hold, so they cannot all share one
    // record, yet all must stay equal.
    std::vector<LuGlobalName> copies(70000, a);
    EXPECT_EQ(copies.back(), a);
    EXPECT_LE(a.GetData().refCount, 0xFFFF);
    copies.back() += 1;
    EXPECT_EQ(a, Sample());
    EXPECT_EQ(copies.front(), Sample());
    copies.clear();
    // Once the copies are gone, a is again the only holder of its record.
    EXPECT_EQ(a.GetData().refCount, 1);
}

TEST(LuGlobalName, OrderingComparesTheTailBytesFirst)
{
    struct Case
    {
        LuGlobalName a, b;
    };
    // Each pair is ordered a < b.
    const Case cases[] = {
        {LuGlobalName(9, 9, 0x0100, 0, 0, 0, 0, 0, 0, 0, 0),
         LuGlobalName(0, 0, 0x0001, 0, 0, 0, 0, 0, 0, 0, 1)},
        {LuGlobalName(9, 9, 1, 0, 0, 0, 0, 0, 0, 0, 0), LuGlobalName(0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0)},
        {LuGlobalName(9, 1, 1, 0, 0, 0, 0, 0, 0, 0, 5), LuGlobalName(0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 5)},
        {LuGlobalName(1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 5), LuGlobalName(2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 5)},
        {LuGlobalName(0xFFFFFFFF, 2, 1, 0, 0, 0, 0, 0, 0, 0x7F, 5),
         LuGlobalName(0, 2, 1, 0, 0, 0, 0, 0, 0, 0x80, 5)},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(c.a < c.b);
        EXPECT_FALSE(c.b < c.a);
    }
}

TEST(LuGlobalName, StreamFormInBothByteOrders)
{
    for (USHORT format : {NUMBERFORMAT_INT_LITTLEENDIAN, NUMBERFORMAT_INT_BIGENDIAN})
    {
        LuMemoryStream s(16, 16);
        s.SetNumberFormatInt(format);
        s << Sample();
        const BYTE* p = reinterpret_cast<const BYTE*>(s.GetData());
        // Stops here if fewer than 16 bytes were written, because the next line reads 16 from the
        // block.
        ASSERT_EQ(s.GetEndOfData(), 16u);
        std::vector<BYTE> bytes(p, p + 16);
        std::vector<BYTE> little = {0xCD, 0x34, 0xAB, 0x12, 0xEF, 0xBE, 0xF1, 0x00,
                                    0xA0, 0x0B, 0xC2, 0x03, 0xD4, 0x05, 0xE6, 0x07};
        std::vector<BYTE> big = {0x12, 0xAB, 0x34, 0xCD, 0xBE, 0xEF, 0x00, 0xF1,
                                 0xA0, 0x0B, 0xC2, 0x03, 0xD4, 0x05, 0xE6, 0x07};
        // Only the three numeric parts follow the byte order; the eight tail bytes are the same in
        // both forms.
        EXPECT_EQ(bytes, format ? little : big);

        s.Seek(0);
        LuGlobalName shared;
        LuGlobalName read = shared;
        s >> read;
        EXPECT_EQ(read, Sample());
        EXPECT_EQ(shared, LuGlobalName()); // read into a private record
    }
}

TEST(LuGlobalName, ListHoldsCountsAndFindsEqualNames)
{
    LuGlobalName a = Sample();
    {
        LuGlobalNameList list;
        list.Append(a);
        list.Append(LuGlobalName());
        EXPECT_EQ(list.Count(), 2u);
        // The two holders are a and the entry in the list, so appending shares the record.
        EXPECT_EQ(a.GetData().refCount, 2);
        EXPECT_TRUE(list.IsEntry(Sample())); // equal bytes, another record
        LuGlobalName missing = Sample();
        missing += 1;
        EXPECT_FALSE(list.IsEntry(missing));
        LuGlobalName got = list.GetObject(0);
        EXPECT_EQ(&got.GetData(), &a.GetData());
        // A position past the end gives a default name.
        EXPECT_EQ(list.GetObject(5), LuGlobalName());
    }
    // The list and the name taken from it ended with the block, and both gave up their share.
    EXPECT_EQ(a.GetData().refCount, 1);
}
