#include "tools/intl/Collation.h"
#include "tools/intl/CaseMapping.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

// Texts are code page 850 bytes (CharSet 4) unless a case says otherwise.
namespace
{
using CompareFn = USHORT (*)(const String&, const String&, CharSet, USHORT);

struct Order
{
    const char* before;
    const char* after;
};

// Checks that before sorts first, in both argument orders, and that each text equals itself.
void ExpectOrder(CompareFn compare, const Order& c, CharSet set = CHARSET_IBMPC_850)
{
    const String before(c.before), after(c.after);
    EXPECT_EQ(compare(before, after, set, 0), 1) << c.before << " / " << c.after;
    EXPECT_EQ(compare(after, before, set, 0), 2) << c.after << " / " << c.before;
    EXPECT_EQ(compare(before, before, set, 0), 0) << c.before;
    EXPECT_EQ(compare(after, after, set, 0), 0) << c.after;
}
} // namespace

TEST(Collation, GeneralRule)
{
    const Order cases[] = {
        {"a", "A"},
        {"e", "\x82"},          // e before e acute
        {"ab", "a-b"},          // the text without a skipped character first
        {"!", "a"},             // only the second text has elements
        {"!", "?"},             // no elements at all: byte order
        {"cot\x82", "c\x93te"}, // coté before côte: the first accent difference
        {"ae", "\x91"},         // ae before æ
        {"\x91", "af"},         // æ before af
        {"ss", "\xE1"},         // ss before ß
        {"Ab-", "abc"},         // the text that runs out of elements first
        {"Ab", "abc"},
        {"", "a"},
        {"a", "ab"},
        {"abc", "abd"},
        {"ABC", "abd"}, // primaries decide before case
        {"a1", "a2"},
        {"9", "a"},     // digits before letters
        {"z", "\xD1"},  // Ð (D with stroke in 850: eth) after every letter
        {"o", "\x9B"},  // o before ø (stroke)
        {"a!b", "a?b"}, // the smaller skipped code first
    };
    for (const Order& c : cases)
        ExpectOrder(&CompareGeneral, c);
    EXPECT_EQ(CompareGeneral(String(), String(), CHARSET_IBMPC_850, 0), 0);
    EXPECT_EQ(CompareGeneral(String("\x91"
                                    "b"),
                             String("\x91"
                                    "b"),
                             CHARSET_IBMPC_850, 0),
              0);
}

TEST(Collation, FrenchComparesAccentsFromTheEnd)
{
    ExpectOrder(&CompareFrench, {"c\x93te", "cot\x82"}); // côte before coté
    ExpectOrder(&CompareFrench, {"cote", "c\x93te"});
    ExpectOrder(&CompareFrench, {"a", "A"});
}

TEST(Collation, GermanSharpS)
{
    ExpectOrder(&CompareGerman, {"\xE1", "ss"}); // ß before ss
    ExpectOrder(&CompareGerman, {"Stra\xE1"
                                 "e",
                                 "Strasse"});
    ExpectOrder(&CompareGerman, {"\x84", "b"}); // ä with the a's
}

TEST(Collation, SpanishLetters)
{
    const Order cases[] = {
        {"cz", "ch"},
        {"ch", "d"},
        {"luz", "llama"},
        {"n", "\xA4"}, // ñ
        {"\xA4", "o"},
        {"ch", "Ch"},
        {"\xA4", "\xA5"}, // ñ before Ñ
        {"lz", "ll"} /* ll is one letter after every l */,
    };
    for (const Order& c : cases)
        ExpectOrder(&CompareSpanish, c);
    // Ligatures compare equal with themselves, and case still tells them apart.
    EXPECT_EQ(CompareSpanish(String("\x91"
                                    "b"),
                             String("\x91"
                                    "b"),
                             CHARSET_IBMPC_850, 0),
              0);
    EXPECT_EQ(CompareSpanish(String("\x91"
                                    "b"),
                             String("\x91"
                                    "B"),
                             CHARSET_IBMPC_850, 0),
              1);
    EXPECT_EQ(CompareSpanish(String("\x91"
                                    "B"),
                             String("\x91"
                                    "b"),
                             CHARSET_IBMPC_850, 0),
              2);
    // No identical-prefix skip: two empty texts are still equal.
    EXPECT_EQ(CompareSpanish(String(), String(), CHARSET_IBMPC_850, 0), 0);
}

TEST(Collation, SameCharacterInAnotherSetWeighsTheSame)
{
    // ä is 0xE4 in ANSI and 0x84 in code page 850.
    EXPECT_EQ(CompareGeneral(String("b\xE4r"), String("bar"), CHARSET_ANSI, 0),
              CompareGeneral(String("b\x84r"), String("bar"), CHARSET_IBMPC_850, 0));
    EXPECT_EQ(CompareGeneral(String("b\xE4r"), String("bar"), CHARSET_ANSI, 0), 2);
}

TEST(Collation, WeightTableIndices)
{
    const struct
    {
        WChar code;
        USHORT index;
    } cases[] = {{'A', 0},
                 {'Z', 25},
                 {'a', 26},
                 {'z', 51},
                 {192, 52},
                 {214, 74},
                 {216, 75},
                 {246, 105},
                 {248, 106},
                 {382, 240},
                 {'0', 241},
                 {'9', 250},
                 {0x1D0, 251},
                 {0x1D9, 260},
                 {0x1E0, 261},
                 {0x1E9, 270},
                 {215, COLLATION_NO_INDEX},
                 {247, COLLATION_NO_INDEX},
                 {383, COLLATION_NO_INDEX},
                 {'-', COLLATION_NO_INDEX},
                 {0, COLLATION_NO_INDEX}};
    for (const auto& c : cases)
        EXPECT_EQ(GetCollationIndex(c.code), c.index) << c.code;
    CollationElement e[2];
    USHORT used = 0;
    const String text("x");
    EXPECT_EQ(GetCollationElements(GetCollationIndex(0xC6), text, 0, CHARSET_IBMPC_850, e, used), 2); // Æ
    EXPECT_EQ(e[0].primary, 50);
    EXPECT_EQ(e[0].secondary, COLLATION_CAPITAL | COLLATION_LIGATURE);
    EXPECT_EQ(e[1].primary, 70);
    EXPECT_EQ(e[1].secondary, COLLATION_CAPITAL | 3);
    EXPECT_EQ(GetCollationElements(GetCollationIndex(0x133), text, 0, CHARSET_IBMPC_850, e, used), 2); // ĳ
    EXPECT_EQ(e[0].primary, 90);
    EXPECT_EQ(e[1].primary, 95);
    EXPECT_EQ(GetCollationElements(GetCollationIndex(0x138), text, 0, CHARSET_IBMPC_850, e, used), 1); // ĸ
    EXPECT_EQ(e[0].primary, 215);
    EXPECT_EQ(e[0].secondary, 3);
    EXPECT_EQ(GetCollationElements(GetCollationIndex(0x130), text, 0, CHARSET_IBMPC_850, e, used), 1); // İ
    EXPECT_EQ(e[0].primary, 90);
    EXPECT_EQ(e[0].secondary, COLLATION_CAPITAL | 43);
    EXPECT_EQ(GetGermanCollationElements(GetCollationIndex(0xDF), text, 0, CHARSET_IBMPC_850, e, used),
              2); // ß
    EXPECT_EQ(e[0].secondary, 2);
    const String ch("Ch");
    EXPECT_EQ(GetSpanishCollationElements(GetCollationIndex('C'), ch, 0, CHARSET_IBMPC_850, e, used), 1);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(e[0].primary, 61);
    EXPECT_EQ(e[0].secondary, COLLATION_CAPITAL | 3);
}

TEST(CaseMapping, MapsOnlyWhatTheSetCanShow)
{
    const struct
    {
        const char* text;
        CharSet set;
        bool upper;
        const char* result;
    } cases[] = {
        {"abc\x84\x82", CHARSET_IBMPC_850, true, "ABC\x8E\x90"}, // ä é
        {"ABC\x8E\x90", CHARSET_IBMPC_850, false, "abc\x84\x82"},
        {"\x9E", CHARSET_IBMPC_850, false, "\x9E"}, // × stays
        {"\xE1", CHARSET_IBMPC_850, true, "\xE1"},  // ß stays
        {"\x98", CHARSET_IBMPC_850, true, "\x98"},  // ÿ: code page 850 has no Ÿ
        {"\xFF", CHARSET_ANSI, true, "\x9F"},       // ÿ to Ÿ in ANSI
        {"\x9F", CHARSET_ANSI, false, "\xFF"},
        {"\x9A\x9C", CHARSET_ANSI, true, "\x8A\x8C"}, // š œ (Latin Extended-A pairs)
        {"\x8A\x8C", CHARSET_ANSI, false, "\x9A\x9C"},
        {"\xD7\xF7", CHARSET_ANSI, true, "\xD7\xF7"}, // × ÷
        {"x1-y", CHARSET_IBMPC_437, true, "X1-Y"},
    };
    for (const auto& c : cases)
    {
        String text(c.text);
        if (c.upper)
            ToUpperByLanguage(text, c.set, 0);
        else
            ToLowerByLanguage(text, c.set, 0);
        EXPECT_STREQ(text.GetStr(), c.result) << c.text;
    }
}

TEST(CaseMapping, CopiesASharedTextOnlyOnChange)
{
    const String original("abc");
    String copy = original;
    ToLowerByLanguage(copy, CHARSET_IBMPC_850, 0);
    EXPECT_EQ(copy.GetStr(), original.GetStr()); // nothing changed: still shared
    ToUpperByLanguage(copy, CHARSET_IBMPC_850, 0);
    EXPECT_STREQ(copy.GetStr(), "ABC");
    EXPECT_STREQ(original.GetStr(), "abc");
}

TEST(CaseMapping, ClassTests)
{
    const CharSet cp = CHARSET_IBMPC_850;
    EXPECT_TRUE(IsUpperByLanguage(String("\xB7"
                                         "B1"),
                                  cp, 0));                   // ÀB1
    EXPECT_TRUE(IsUpperByLanguage(String("\xE1"), cp, 0));   // ß
    EXPECT_FALSE(IsUpperByLanguage(String("A\x85"), cp, 0)); // à
    EXPECT_TRUE(IsLowerByLanguage(String("\xE1"
                                         "a1"),
                                  cp, 0));
    EXPECT_FALSE(IsLowerByLanguage(String("a\x8E"), cp, 0)); // Ä
    EXPECT_TRUE(IsAlphaByLanguage(String("\xE1"), cp, 0));
    EXPECT_FALSE(IsAlphaByLanguage(String("a1"), cp, 0));
    EXPECT_FALSE(IsAlphaByLanguage(String("a\x9E"), cp, 0)); // ×
    EXPECT_TRUE(IsNumericByLanguage(String(), cp, 0));
    EXPECT_TRUE(IsNumericByLanguage(String("0129"), cp, 0));
    EXPECT_FALSE(IsNumericByLanguage(String("1.5"), cp, 0));
    EXPECT_TRUE(IsAlphaNumericByLanguage(String("a1\x84"), cp, 0));
    EXPECT_FALSE(IsAlphaNumericByLanguage(String("a 1"), cp, 0));
    for (auto test : {&IsUpperByLanguage, &IsLowerByLanguage, &IsAlphaByLanguage, &IsAlphaNumericByLanguage})
        EXPECT_TRUE(test(String(), cp, 0));
}

TEST(Collation, ValuesThatNameNoSetTakeBytesAsLatin1)
{
    const CharSet bogus = static_cast<CharSet>(77);
    EXPECT_EQ(CompareGeneral(String("\xE4"), String("b"), bogus, 0), 1); // ä, an a
    EXPECT_EQ(CompareGeneral(String("b"), String("a"), CHARSET_DONTKNOW, 0), 2);
    String text("\xE4x");
    ToUpperByLanguage(text, bogus, 0);
    EXPECT_STREQ(text.GetStr(), "\xC4X");
    EXPECT_TRUE(IsAlphaByLanguage(String("\xE4"), bogus, 0));
}

TEST(Collation, EveryRuleIsReflexiveAndAntisymmetric)
{
    // Letters with and without marks, ligatures, the Spanish pairs, digits and skipped signs.
    const char alphabet[] = "aAe\x82\x91\x92\xE1scChHlL\xA4\xA5n1-! ";
    const CompareFn rules[] = {&CompareGeneral, &CompareGerman, &CompareFrench, &CompareSpanish};
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 3000; ++round)
    {
        std::string a, b;
        for (std::uint32_t n = next() % 6; n; --n)
            a += alphabet[next() % (sizeof alphabet - 1)];
        b = a.substr(0, next() % (a.size() + 1));
        for (std::uint32_t n = next() % 4; n; --n)
            b += alphabet[next() % (sizeof alphabet - 1)];
        const String sa(a.c_str()), sb(b.c_str());
        for (CompareFn rule : rules)
        {
            const USHORT ab = rule(sa, sb, CHARSET_IBMPC_850, 0), ba = rule(sb, sa, CHARSET_IBMPC_850, 0);
            EXPECT_EQ(rule(sa, sa, CHARSET_IBMPC_850, 0), 0) << a;
            EXPECT_EQ(ab == 0 ? 0 : 3 - ab, ba) << "'" << a << "' / '" << b << "'";
        }
    }
}
