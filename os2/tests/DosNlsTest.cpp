/*
 * Checks the code page query and the upper-casing of the NLS calls. The current code page is
 * shared state that the testing helpers set and reset, so each test holds a ResetGuard for its
 * length. A country code with code page 0 follows that current page, while a nonzero one names its
 * own, and the tests drive DosMapCase both ways, byte by byte through Upper and once over a whole
 * string.
 */
#include "os2/DosNls.h"
#include "os2/Os2Errors.h"
#include "os2/testing/Os2Testing.h"

#include <string>

#include <gtest/gtest.h>

namespace
{
// Maps a single byte in place and returns it. With cp left at 0 the result depends on the last
// SetCodePage.
UCHAR Upper(UCHAR c, ULONG cp = 0)
{
    COUNTRYCODE cc{0, cp};
    char ch = static_cast<char>(c);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that has a result.
    EXPECT_EQ(DosMapCase(1, &cc, &ch), NO_ERROR);
    return static_cast<UCHAR>(ch);
}
} // namespace

TEST(DosNls, CodePageIs850UntilSet)
{
    os2::testing::ResetGuard reset;
    ULONG cps[4] = {}, bytes = 0;
    ASSERT_EQ(DosQueryCp(sizeof cps, cps, &bytes), NO_ERROR);
    // Four slots are offered and three filled: the current page first, then 850 and 437.
    EXPECT_EQ(bytes, 3 * sizeof(ULONG));
    EXPECT_EQ(cps[0], 850u);
    EXPECT_EQ(cps[1], 850u);
    EXPECT_EQ(cps[2], 437u);

    os2::testing::SetCodePage(437);
    ULONG cp = 0;
    // A buffer of one ULONG gets the current page alone and no error; 3 bytes cannot hold even
    // that and are refused.
    ASSERT_EQ(DosQueryCp(sizeof cp, &cp, &bytes), NO_ERROR);
    EXPECT_EQ(cp, 437u);
    EXPECT_EQ(bytes, sizeof(ULONG));
    EXPECT_EQ(DosQueryCp(3, &cp, &bytes), ERROR_CPLIST_TOO_SMALL);
    os2::testing::Reset();
    ASSERT_EQ(DosQueryCp(sizeof cp, &cp, &bytes), NO_ERROR);
    EXPECT_EQ(cp, 850u);
}

TEST(DosNls, CodePage850CaseMap)
{
    os2::testing::ResetGuard reset;
    // Every pair of letters of code page 850 whose capital exists there.
    const std::pair<UCHAR, UCHAR> pairs[] = {
        {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F}, {0x87, 0x80},
        {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7}, {0x8D, 0xDE}, {0x91, 0x92},
        {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA}, {0x97, 0xEB}, {0x9B, 0x9D}, {0xA0, 0xB5},
        {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9}, {0xA4, 0xA5}, {0xC6, 0xC7}, {0xD0, 0xD1}, {0xD5, 'I'},
        {0xE4, 0xE5}, {0xE7, 0xE8}, {0xEC, 0xED}};
    UCHAR expected[256];
    for (int c = 0; c < 256; ++c)
        expected[c] = static_cast<UCHAR>(c >= 'a' && c <= 'z' ? c - 32 : c);
    // Overrides the plain ASCII mapping, so a byte outside a-z and this table must come back
    // unchanged.
    for (auto [lower, upper] : pairs)
        expected[lower] = upper;
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(Upper(static_cast<UCHAR>(c)), expected[c]) << std::hex << c;
    // No capital in the code page: y diaeresis, sharp s, micro sign, f hook.
    for (UCHAR c : {0x98, 0xE1, 0xE6, 0x9F})
        EXPECT_EQ(Upper(c, 850), c);

    // The literal is split after \xE1 because a hex escape swallows every hex digit after it, and
    // the next letter is an e.
    std::string text = "stra\xE1"
                       "e m\x81ller \x82t\x82";
    COUNTRYCODE cc{49, 850};
    ASSERT_EQ(DosMapCase(static_cast<ULONG>(text.size()), &cc, text.data()), NO_ERROR);
    EXPECT_EQ(text, "STRA\xE1"
                    "E M\x9ALLER \x90T\x90");
}

TEST(DosNls, OtherCodePages)
{
    os2::testing::ResetGuard reset;
    EXPECT_EQ(Upper(0x83, 437), 0x83); // a circumflex has no capital in 437
    EXPECT_EQ(Upper(0x81, 437), 0x9A);
    os2::testing::SetCodePage(437);
    EXPECT_EQ(Upper(0x83), 0x83);
    // With page 1004 current, code page 0 fails and leaves the byte as it was, while naming 850
    // still works.
    os2::testing::SetCodePage(1004);
    COUNTRYCODE cc{0, 0};
    char c = 'a';
    EXPECT_EQ(DosMapCase(1, &cc, &c), ERROR_NLS_NO_CTRY_CODE);
    EXPECT_EQ(c, 'a');
    cc.codepage = 850;
    EXPECT_EQ(DosMapCase(1, &cc, &c), NO_ERROR);
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(DosMapCase(1, nullptr, &c), ERROR_INVALID_PARAMETER);
}
