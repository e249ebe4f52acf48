/*
 * Checks the conversion between 8-bit character sets, from the lookup tables up to whole strings.
 * The table tests call ByteToCode and CodeToByte directly; the test over all pairs then takes
 * those same functions as its oracle for both forms of String::Convert, so a wrong table entry
 * shows up in the literal values of the other tests rather than there. The two helpers send one
 * byte through the in-place form and the single-character form, which differ where the target set
 * has no equivalent. The system set is cached for the whole process, so the test that changes the
 * code page has to restore both page and cache.
 */
#include "tools/text/CharSet.h"
#include "tools/text/CharSetTables.h"
#include "tools/text/String.h"

#include "os2/DosNls.h"

#include <string>

#include <gtest/gtest.h>

using namespace tools::detail;

namespace
{
// The order counts: the expected arrays in the table test are indexed by position in this list and
// its loop runs to 8, so a set added or moved here needs the same change there.
const CharSet kTableSets[] = {CHARSET_ANSI,      CHARSET_MAC,       CHARSET_IBMPC_437, CHARSET_IBMPC_850,
                              CHARSET_IBMPC_860, CHARSET_IBMPC_861, CHARSET_IBMPC_863, CHARSET_IBMPC_865};

// Goes through a one-character String converted in place. A zero byte would make an empty String,
// so the callers pass 1 to 255. A byte without an equivalent comes back unchanged.
BYTE ConvertedByte(BYTE b, CharSet from, CharSet to)
{
    String s(static_cast<char>(b));
    s.Convert(from, to);
    return static_cast<BYTE>(s.GetStr()[0]);
}

// The single-character form answers 0 where the string form keeps the byte: 0xE4 from ANSI to
// IBMPC_860 gives 0 here and 0xE4 from ConvertedByte.
BYTE OneByte(BYTE b, CharSet from, CharSet to)
{
    return static_cast<BYTE>(String::Convert(static_cast<char>(b), from, to));
}
} // namespace

TEST(CharSet, SystemSetFollowsTheProcessCodePage)
{
    // Six PC code pages have a set of their own. Any other page in this table, 0 included, falls
    // back to 850, even 1252, which does not become CHARSET_ANSI.
    struct Case
    {
        ULONG codePage;
        CharSet set;
    } cases[] = {{437, CHARSET_IBMPC_437},  {850, CHARSET_IBMPC_850},  {860, CHARSET_IBMPC_860},
                 {861, CHARSET_IBMPC_861},  {863, CHARSET_IBMPC_863},  {865, CHARSET_IBMPC_865},
                 {1252, CHARSET_IBMPC_850}, {1004, CHARSET_IBMPC_850}, {0, CHARSET_IBMPC_850}};
    for (const Case& c : cases)
        EXPECT_EQ(CharSetFromCodePage(c.codePage), c.set) << c.codePage;

    struct ProcessCase
    {
        ULONG codePage;
        CharSet set;
    } processCases[] = {{437, CHARSET_IBMPC_437},
                        {1252, CHARSET_IBMPC_850},
                        {865, CHARSET_IBMPC_865},
                        {850, CHARSET_IBMPC_850}};
    for (const ProcessCase& c : processCases)
    {
        os2::SetProcessCodePage(c.codePage);
        // Without this the second and later passes would get the set cached by the first.
        ForgetSystemCharSet();
        EXPECT_EQ(GetSystemCharSet(), c.set) << c.codePage;
    }
    // The answer is kept for the life of the process.
    os2::SetProcessCodePage(437);
    // The loop ended on 850, so 850 is still the cached answer although the code page is now 437.
    EXPECT_EQ(GetSystemCharSet(), CHARSET_IBMPC_850);
    // Page first, then cache: the next test to ask for the system set looks it up again and must
    // find the original page.
    os2::ResetProcessCodePage();
    ForgetSystemCharSet();
}

TEST(CharSet, TablesMapTheCharactersEachSetShares)
{
    EXPECT_EQ(ByteToCode(0x84, CHARSET_IBMPC_437), 0xE4);
    EXPECT_EQ(ByteToCode(0x8A, CHARSET_MAC), 0xE4);
    EXPECT_EQ(ByteToCode(0xE4, CHARSET_ANSI), 0xE4);
    // One expected byte for each entry of kTableSets, with 0 for a set that lacks the character.
    // Code 0xE4 is byte 0x84 in 437 and has no byte in 860 and 863.
    const BYTE e4[] = {0xE4, 0x8A, 0x84, 0x84, 0, 0x84, 0, 0x84};
    const BYTE ellipsis[] = {0x85, 0xC9, 0, 0, 0, 0, 0, 0};
    const BYTE box[] = {0, 0, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(CodeToByte(0xE4, kTableSets[i]), e4[i]) << i;
        EXPECT_EQ(CodeToByte(0x1A6, kTableSets[i]), ellipsis[i]) << i;
        EXPECT_EQ(CodeToByte(0x200, kTableSets[i]), box[i]) << i;
    }

    // Code page 1252 before the euro sign, and the Macintosh currency sign.
    for (BYTE b : {0x80, 0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E})
        EXPECT_EQ(ByteToCode(b, CHARSET_ANSI), b) << int(b);
    EXPECT_EQ(ByteToCode(0xDB, CHARSET_MAC), 0xA4);

    // Checks the direction from byte to code. The rows with '^' and '=' are ASCII replacements:
    // the byte reads as that character, but the character does not lead back to the byte.
    struct Row
    {
        BYTE byte;
        CharSet set;
        WChar code;
    } rows[] = {
        {0x88, CHARSET_ANSI, '^'},        {0xF6, CHARSET_MAC, '^'},         {0xF2, CHARSET_IBMPC_850, '='},
        {0x8D, CHARSET_IBMPC_863, '='},   {0x96, CHARSET_ANSI, 0x193},      {0xD1, CHARSET_MAC, 0x194},
        {0x82, CHARSET_ANSI, 0x19A},      {0xE3, CHARSET_MAC, 0x19E},       {0x95, CHARSET_ANSI, 0x1A2},
        {0x89, CHARSET_ANSI, 0x1B0},      {0xEF, CHARSET_IBMPC_850, 0x1B2}, {0xDC, CHARSET_MAC, 0x1B9},
        {0xDA, CHARSET_MAC, 0x1C4},       {0xFF, CHARSET_MAC, 0x1C5},       {0xFB, CHARSET_MAC, 0x1C8},
        {0x98, CHARSET_ANSI, 0x1CA},      {0xFD, CHARSET_MAC, 0x1CB},       {0xA9, CHARSET_IBMPC_437, 0x1CC},
        {0xDE, CHARSET_MAC, 0x1CD},       {0xDF, CHARSET_MAC, 0x1CE},       {0x9E, CHARSET_IBMPC_437, 0x1CF},
        {0x9E, CHARSET_IBMPC_865, 0x1CF}, {0x9E, CHARSET_IBMPC_860, 0x1F7}, {0x9E, CHARSET_IBMPC_861, 0x1F7},
        {0xFC, CHARSET_IBMPC_437, 0x1DF}, {0xC4, CHARSET_IBMPC_437, 0x200}, {0xC5, CHARSET_IBMPC_850, 0x23C},
        {0xCD, CHARSET_IBMPC_437, 0x240}, {0xCE, CHARSET_IBMPC_437, 0x25C}, {0xDF, CHARSET_IBMPC_437, 0x270},
        {0xB2, CHARSET_IBMPC_437, 0x283}, {0x99, CHARSET_ANSI, 0x286},      {0xF0, CHARSET_MAC, 0x287},
        {0xD7, CHARSET_MAC, 0x288},       {0xFE, CHARSET_IBMPC_437, 0x289}, {0xB8, CHARSET_MAC, 0x28A},
        {0xB7, CHARSET_MAC, 0x28B},       {0xED, CHARSET_IBMPC_437, 0x28C}, {0xEF, CHARSET_IBMPC_437, 0x28E},
        {0xF0, CHARSET_IBMPC_850, 0x290}, {0xFB, CHARSET_IBMPC_437, 0x295}, {0xB0, CHARSET_MAC, 0x296},
        {0xBA, CHARSET_MAC, 0x297},       {0xF0, CHARSET_IBMPC_437, 0x298}, {0xB2, CHARSET_MAC, 0x29A},
        {0xAD, CHARSET_MAC, 0x29D},       {0xF5, CHARSET_IBMPC_437, 0x29F}, {0xE2, CHARSET_IBMPC_437, 0x2A0},
        {0xC6, CHARSET_MAC, 0x2A1},       {0xE4, CHARSET_IBMPC_437, 0x2A3}, {0xEA, CHARSET_IBMPC_437, 0x2A5},
        {0xBD, CHARSET_MAC, 0x2A5},       {0xB6, CHARSET_MAC, 0x2A7},       {0xEB, CHARSET_IBMPC_437, 0x2A7},
        {0xE6, CHARSET_IBMPC_437, 0x2A9}, {0xB9, CHARSET_MAC, 0x2AA},       {0xE7, CHARSET_IBMPC_865, 0x2AC},
        {0x83, CHARSET_ANSI, 0x2AF},      {0x9F, CHARSET_IBMPC_850, 0x2AF}, {0x8C, CHARSET_ANSI, 0x152},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ByteToCode(r.byte, r.set), r.code) << std::hex << int(r.byte) << " in set " << r.set;

    // Replacements where a set lacks a character.
    for (CharSet s : {CHARSET_IBMPC_437, CHARSET_IBMPC_860, CHARSET_IBMPC_861, CHARSET_IBMPC_865})
        EXPECT_EQ(CodeToByte(0xA7, s), 0x15) << s;
    EXPECT_EQ(CodeToByte(0xA7, CHARSET_IBMPC_850), 0xF5);
    EXPECT_EQ(CodeToByte(0xA7, CHARSET_IBMPC_863), 0x8F);
    EXPECT_EQ(CodeToByte(0x1C8, CHARSET_ANSI), 0xB0);
    EXPECT_EQ(CodeToByte(0x1C8, CHARSET_MAC), 0xFB);
    // Several codes can share one byte. In the Macintosh set byte 0xB7 reads as 0x28B, yet 0x2A3
    // is written as 0xB7 too, so this replacement does not survive the way back.
    EXPECT_EQ(CodeToByte(0x2A3, CHARSET_MAC), 0xB7);
    for (CharSet s : kTableSets)
    {
        if (IsPcCharSet(s))
        {
            EXPECT_EQ(CodeToByte(0x1C8, s), 0xF8) << s;
        }
        // Code 0x290 has a byte of its own in 850 alone; the other seven sets write an ASCII '-',
        // so a code above 0x7F can end as a byte below 0x80.
        EXPECT_EQ(CodeToByte(0x290, s), s == CHARSET_IBMPC_850 ? 0xF0 : '-') << s;
    }
    // These codes are written as the equal byte even where that byte reads as something else: byte
    // 0x96 reads as 0x193, while code 0x96 still gives 0x96.
    for (WChar c = 0x80; c < 0xA0; ++c)
        EXPECT_EQ(CodeToByte(c, CHARSET_ANSI), c);
}

// Covers the upper half of each set. Because a code from 0x80 up must return its own byte, no two
// bytes of a set may share such a code; two entries with the same code could not both come back.
TEST(CharSet, EveryByteHasACodeThatLeadsBackToIt)
{
    for (CharSet s : kTableSets)
    {
        for (int b = 0x80; b < 0x100; ++b)
        {
            const WChar code = ByteToCode(static_cast<BYTE>(b), s);
            ASSERT_LT(code, kCodeLimit);
            ASSERT_NE(code, 0);
            if (code >= 0x80)
                EXPECT_EQ(CodeToByte(code, s), b) << "set " << s << " byte " << b;
            else
                EXPECT_TRUE(code == '^' || code == '=') << "set " << s << " byte " << b;
        }
    }
}

// Runs the 56 ordered pairs of different sets. The branches follow the order of the rules: 0x15
// first, then the rest of ASCII, an ASCII replacement, no equivalent, and last the table entry.
// The 0x15 case has to come before the ASCII case, which would expect it unchanged.
TEST(CharSet, EveryByteOfEveryPairFollowsTheConversionRules)
{
    for (CharSet from : kTableSets)
    {
        for (CharSet to : kTableSets)
        {
            // Equal sets are left out because the rules below would ask for '^' from ANSI 0x88
            // even with no change of set.
            if (from == to)
                continue;
            for (int b = 1; b < 0x100; ++b)
            {
                const BYTE byte = static_cast<BYTE>(b);
                const BYTE converted = ConvertedByte(byte, from, to);
                const BYTE single = OneByte(byte, from, to);
                SCOPED_TRACE(testing::Message() << "from " << from << " to " << to << " byte " << b);
                if (byte == 0x15)
                {
                    // Byte 0x15 counts as the section sign when it comes from a PC set. From ANSI
                    // or MAC it is a plain control byte and passes through.
                    const BYTE section = IsPcCharSet(from) ? ConvertSectionSign(to) : 0x15;
                    EXPECT_EQ(converted, section);
                    EXPECT_EQ(single, section);
                    // The result shows the section sign in the target set.
                    if (IsPcCharSet(from) && section != 0x15)
                    {
                        EXPECT_EQ(ByteToCode(section, to), 0xA7);
                    }
                    else if (IsPcCharSet(from))
                    {
                        EXPECT_EQ(CodeToByte(0xA7, to), 0x15);
                    }
                }
                else if (byte < 0x80)
                {
                    EXPECT_EQ(converted, byte);
                    EXPECT_EQ(single, byte);
                }
                else
                {
                    const WChar code = ByteToCode(byte, from);
                    if (code < 0x80) // ASCII replacement
                    {
                        EXPECT_EQ(converted, code);
                        EXPECT_EQ(single, code);
                    }
                    else if (CodeToByte(code, to) == 0) // no equivalent
                    {
                        // Only the single form reports the failure; the string form keeps the
                        // byte, which then shows another character in the target set or none.
                        EXPECT_EQ(converted, byte);
                        EXPECT_EQ(single, 0);
                    }
                    else
                    {
                        EXPECT_EQ(converted, CodeToByte(code, to));
                        EXPECT_EQ(single, converted);
                    }
                }
            }
        }
    }
}

// Literal results that do not lean on the table functions, with the sets the pair test leaves out:
// unknown, not to be converted, system, equal sets and the bare number 11. The CHARSET_SYSTEM rows
// hold under 437 and 850, where 0x84 is code 0xE4, and would fail under 860 or 863.
TEST(CharSet, ConversionCases)
{
    struct Case
    {
        BYTE byte;
        CharSet from, to;
        BYTE converted, single;
    } cases[] = {
        {0xE4, CHARSET_ANSI, CHARSET_IBMPC_437, 0x84, 0x84},
        {0xE4, CHARSET_ANSI, CHARSET_IBMPC_860, 0xE4, 0},
        {0x85, CHARSET_ANSI, CHARSET_IBMPC_437, 0x85, 0},
        {0x88, CHARSET_ANSI, CHARSET_IBMPC_437, '^', '^'},
        {0x15, CHARSET_IBMPC_437, CHARSET_ANSI, 0xA7, 0xA7},
        {0x15, CHARSET_IBMPC_437, CHARSET_IBMPC_860, 0x15, 0x15},
        {0x15, CHARSET_IBMPC_437, CHARSET_IBMPC_850, 0xF5, 0xF5},
        {0x15, CHARSET_IBMPC_865, CHARSET_MAC, 0xA4, 0xA4},
        {0x15, CHARSET_IBMPC_850, CHARSET_IBMPC_863, 0x8F, 0x8F},
        {0x15, CHARSET_ANSI, CHARSET_IBMPC_437, 0x15, 0x15},
        {0xA7, CHARSET_ANSI, CHARSET_IBMPC_437, 0x15, 0x15},
        {0xE4, CHARSET_DONTKNOW, CHARSET_IBMPC_437, 0xE4, 0},
        {0xE4, CHARSET_ANSI, CHARSET_DONTCONVERT, 0xE4, 0},
        {'A', CHARSET_DONTKNOW, CHARSET_IBMPC_437, 'A', 'A'},
        {0xE4, CHARSET_ANSI, CHARSET_ANSI, 0xE4, 0xE4},
        {0x84, CHARSET_SYSTEM, CHARSET_ANSI, 0xE4, 0xE4},
        {0xE4, CHARSET_ANSI, CHARSET_SYSTEM, 0x84, 0x84},
        {0x84, CHARSET_SYSTEM, CHARSET_IBMPC_850, 0x84, 0x84},
        {0xB5, CHARSET_ANSI, CHARSET_IBMPC_437, 0xE6, 0xE6},    // micro sign
        {0xEF, CHARSET_IBMPC_850, CHARSET_ANSI, 0xB4, 0xB4},    // acute accent
        {0xF0, CHARSET_IBMPC_850, CHARSET_IBMPC_437, '-', '-'}, // soft hyphen
        {0xAD, CHARSET_ANSI, CHARSET_IBMPC_437, '-', '-'},
        {0xAD, CHARSET_ANSI, CHARSET_IBMPC_850, 0xF0, 0xF0},
        {0x9E, CHARSET_IBMPC_437, CHARSET_IBMPC_860, 0x9E, 0x9E}, // peseta sign
        {0xE4, static_cast<CharSet>(11), CHARSET_ANSI, 0xE4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.byte) << " from " << c.from << " to " << c.to);
        EXPECT_EQ(ConvertedByte(c.byte, c.from, c.to), c.converted);
        EXPECT_EQ(OneByte(c.byte, c.from, c.to), c.single);
    }
}

TEST(CharSet, StringConversionWalksUpToTheFirstNulAndCopiesOnlyOnChange)
{
    const char text[] = {'\xE4', 'a', '\x15', 0, '\xE4'};
    String s(text, 5);
    // The first 0xE4 becomes 0x84, and 0x15 stays because it comes from ANSI. The last 0xE4 lies
    // behind the NUL and must not be touched.
    s.Convert(CHARSET_ANSI, CHARSET_IBMPC_437);
    EXPECT_EQ(std::string(s.GetStr(), 5), std::string("\x84"
                                                      "a\x15\0\xE4",
                                                      5));

    const String origin("\xE4\xF6\xFC");
    String same(origin);
    // None of these calls may change a byte, so the buffer must still be the one shared with
    // origin. An equal address shows that no private copy was made on the way.
    same.Convert(CHARSET_SYSTEM, CHARSET_IBMPC_850);
    same.Convert(CHARSET_DONTKNOW, CHARSET_ANSI).Convert(CHARSET_ANSI, CHARSET_DONTCONVERT);
    EXPECT_EQ(same.GetStr(), origin.GetStr());
    String plain("plain ascii");
    const String plainCopy(plain);
    plain.Convert(CHARSET_ANSI, CHARSET_MAC);
    EXPECT_EQ(plain.GetStr(), plainCopy.GetStr());

    String converted(origin);
    // 0xE4 becomes 0x84 in 850 and then 0x8A in the Macintosh set. The first step has to leave the
    // shared buffer, or origin would change as well.
    converted.Convert(CHARSET_ANSI, CHARSET_IBMPC_850).Convert(CHARSET_IBMPC_850, CHARSET_MAC);
    EXPECT_EQ(std::string(origin.GetStr()), "\xE4\xF6\xFC");
    EXPECT_EQ(std::string(converted.GetStr()), "\x8A\x9A\x9F");
    // The way back is exact because each of the three characters has a byte in every set it passed
    // through.
    converted.Convert(CHARSET_MAC, CHARSET_ANSI);
    EXPECT_TRUE(converted == origin);
}
