/*
 * Checks number formatting in three ways: a small table of codes, keys and shown texts, a
 * comparison with a reference built on printf, and the promise that a given text is already what
 * formatting would write. Each test has its own formatter, registers a format code with PutEntry,
 * and hands the key it gets back to Format or ShowsAsWritten. A key of 0 stands for a refused
 * code. The pseudo-random values come from fixed seeds, so each run checks the same ones.
 */
#include "dqa/host/fw/FwNumberFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

TEST(FwNumberFormatterTest, CodesKeysAndFormatting)
{
    FwNumberFormatter formatter(1023);
    struct Case
    {
        BOOL thousands;
        USHORT decimals;
        USHORT leading;
        const char* code;
        double value;
        const char* shown;
    };
    // A leading count of 0 gives "#" before the point, so 0.5 shows as ".500" with no zero in
    // front. In the last row -0.001 rounds to zero at two decimals and loses its minus sign.
    const Case cases[] = {
        {FALSE, 0, 1, "0", 42.4, "42"},
        {FALSE, 2, 1, "0.00", -3.14159, "-3.14"},
        {TRUE, 2, 1, "#,##0.00", 1234567.891, "1,234,567.89"},
        {FALSE, 3, 0, "#.000", 0.5, ".500"},
        {FALSE, 2, 1, "0.00", -0.001, "0.00"},
    };
    for (const Case& c : cases)
    {
        const String code = formatter.GenerateFormatCode(0, 1023, c.thousands, FALSE, c.decimals, c.leading);
        EXPECT_STREQ(code.GetStr(), c.code);
        const ULONG key = formatter.PutEntry(code, 1023);
        ASSERT_NE(key, 0u) << c.code;
        EXPECT_EQ(formatter.PutEntry(code, 1023), key) << "the same code keeps its key";
        EXPECT_STREQ(formatter.Format(key, c.value).GetStr(), c.shown) << c.code;
    }
    // The number given with a code is part of the entry's identity: the same "0" under 1031 and
    // 1023 gets two keys.
    EXPECT_NE(formatter.PutEntry(String("0"), 1031), formatter.PutEntry(String("0"), 1023));
    EXPECT_EQ(formatter.PutEntry(String("0.0x"), 1023), 0u);
}

namespace
{
// The text printf's "%.*f" leads to: the formatter's output must stay this, byte for byte.
std::string PrintfFormatted(double value, bool thousands, int decimals, std::size_t leadingZeros)
{
    // Room for the longest text needed: 18 integer digits, a point and 15 decimals. A longer one
    // would be cut by snprintf and make the reference wrong.
    char buffer[64];
    // The sign is left out here because it depends on the rounded digits, which are known only
    // further down.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
    const std::string text = buffer;
    const std::size_t point = text.find('.');
    std::string integer = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point);
    // Without a required leading zero the lone "0" goes away: 0.5 at two decimals becomes ".50",
    // and 0 at no decimals becomes an empty text.
    if (integer == "0" && leadingZeros == 0)
        integer.clear();
    while (integer.size() < leadingZeros)
        integer.insert(integer.begin(), '0');
    // Commas go in from the right, so the positions still to come stay valid: "1234567" becomes
    // "1234,567" at i = 7, then "1,234,567" at i = 4, and i = 1 ends the loop.
    if (thousands)
        for (std::size_t i = integer.size(); i > 3; i -= 3)
            integer.insert(i - 3, ",");
    // The minus sign stays only if a digit other than 0 survives the rounding: at two decimals
    // -0.004 leaves ".00" and no sign, while -0.005 leaves "-.01".
    const bool negative = value < 0 && (integer + fraction).find_first_not_of("0.,") != std::string::npos;
    return (negative ? "-" : "") + integer + fraction;
}
} // namespace

TEST(FwNumberFormatterTest, FormattingMatchesPrintfDigits)
{
    // Exact halves such as 2.5, decimals with no exact binary form such as 1.005, carries that add
    // a digit (999.5 becomes "1,000" when grouped), and integers of up to 18 digits.
    std::vector<double> values = {0.0,     -0.0,        0.5,
                                  1.5,     2.5,         -2.5,
                                  0.125,   0.375,       -0.005,
                                  -0.004,  0.045,       1.005,
                                  999.5,   999999.995,  1e-10,
                                  -1e-10,  123.456,     -9999.99,
                                  1e15,    1e17 + 1,    9.99999999999999e17,
                                  -7.5e16, 0.1 + 0.2,   4503599627370497.0,
                                  2.675,   1234567.891, -42.0};
    // Values over every magnitude, with fractions that fall near rounding edges.
    std::uint64_t seed = 0x2545F4914F6CDD1Dull;
    for (int i = 0; i < 400; ++i)
    {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The upper 53 bits divided by 2^53 give a fraction from 0 to just below 1 with no
        // rounding, as a double holds 53 significant bits.
        const double mantissa = static_cast<double>(seed >> 11) / static_cast<double>(1ull << 53);
        // The remainder 0 to 23 less 6 gives powers of ten from -6 to 17.
        const int exponent = static_cast<int>((seed >> 3) % 24) - 6;
        values.push_back((seed & 1 ? -1 : 1) * mantissa * std::pow(10.0, exponent));
        // The value just added, rounded to three decimals and, when bit 1 of the seed is set,
        // moved by half a unit of the third decimal, where the three-decimal format must decide
        // which way to round.
        values.push_back(std::round(values.back() * 1000) / 1000 + (seed & 2 ? 0.0005 : 0));
    }
    FwNumberFormatter formatter(1033);
    struct Format
    {
        bool thousands;
        USHORT decimals;
        USHORT leading;
    };
    // The last row asks for 60 leading zeros, so with its point and six decimals the handwritten
    // code gives at least 67 characters.
    const Format formats[] = {{false, 0, 0}, {false, 0, 1}, {true, 0, 1},  {false, 2, 0},  {true, 2, 1},
                              {false, 3, 3}, {true, 1, 7},  {true, 15, 1}, {false, 15, 0}, {true, 6, 60}};
    for (const Format& f : formats)
    {
        const ULONG key = formatter.PutEntry(
            formatter.GenerateFormatCode(0, 1033, f.thousands, FALSE, f.decimals, 0), 1033);
        // Leading zeros beyond what a generated code asks for come from a code written by hand.
        const ULONG ownKey =
            formatter.PutEntry(String((std::string(f.leading, '0') + (f.leading ? "" : "#") +
                                       (f.decimals ? "." + std::string(f.decimals, '0') : ""))
                                          .c_str()),
                               1033);
        ASSERT_NE(ownKey, 0u);
        for (double value : values)
        {
            EXPECT_EQ(formatter.Format(key, value).GetStr(),
                      PrintfFormatted(value, f.thousands, f.decimals, 0))
                << value;
            EXPECT_EQ(formatter.Format(ownKey, value).GetStr(),
                      PrintfFormatted(value, false, f.decimals, f.leading))
                << value << " with " << f.leading << " leading zeros";
            // Into a buffer: whole when it fits, else only its length told.
            const std::string shown = PrintfFormatted(value, f.thousands, f.decimals, 0);
            char small[10];
            // No expected text begins with '#', so this fill shows afterwards whether Format wrote
            // to the buffer.
            std::memset(small, '#', sizeof small);
            const std::size_t len = formatter.Format(key, value, small, sizeof small);
            EXPECT_EQ(len, shown.size()) << value;
            // The terminating zero needs a place too: "-9,999.99" has 9 characters and just fits
            // in 10, while "1,234,567.89" only has its length 12 returned.
            if (len < sizeof small)
                EXPECT_STREQ(small, shown.c_str()) << value;
            else
                EXPECT_EQ(small[0], '#') << value;
        }
    }
}

// A text said to show as written is what formatting the value writes, byte for byte, over texts
// the engine gives numbers (their shortest forms, digits with and without decimals) and texts
// near them that the code writes otherwise or that read as another value.
TEST(FwNumberFormatterTest, ATextShownAsWrittenIsWhatFormattingWrites)
{
    FwNumberFormatter formatter(1033);
    // False withholds the promise and does not prove that the texts differ: 0.1 + 0.2 formats as
    // "0.30", yet that text reads back as another double. The long rows set the limit at 15
    // digits: "0.10000000000000" is accepted and the same text with one more zero is not.
    const struct
    {
        const char* code;
        const char* text;
        double value;
        bool asWritten;
    } cases[] = {
        {"0", "42", 42, true},
        {"0", "0", 0, true},
        {"0", "0", -0.0, true},
        {"0", "-42", -42, true},
        {"0", "-0", 0, false},
        {"0", "42", 43, false},
        {"0", "42.0", 42, false},
        {"0", "42.", 42, false},
        {"0", "042", 42, false},
        {"0", "+42", 42, false},
        {"0", " 42", 42, false},
        {"0", "4e1", 40, false},
        {"0", "", 0, false},
        {"0", "-", 0, false},
        {"0.0", "0.5", 0.5, true},
        {"0.0", "12.5", 12.5, true},
        {"0.0", "-0.5", -0.5, true},
        {"0.0", "-0.0", -0.0, false},
        {"0.0", "0.50", 0.5, false},
        {"0.0", ".5", 0.5, false},
        {"#.0", "0.5", 0.5, false},
        {"#.0", "12.5", 12.5, true},
        {"00.0", "2.5", 2.5, false},
        {"00.0", "12.5", 12.5, true},
        {"#,##0", "999", 999, true},
        {"#,##0", "1000", 1000, false},
        {"0.00", "0.1", 0.1, false},
        {"0.00", "0.30", 0.1 + 0.2, false},
        {"0.00", "0.30", 0.3, true},
        {"0", "123456789012345", 123456789012345.0, true},
        {"0", "1234567890123456", 1234567890123456.0, false},
        {"0", "9007199254740993", 9007199254740992.0, false},
        {"0.00000000000000", "0.10000000000000", 0.1, true},
        {"0.000000000000000", "0.100000000000000", 0.1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.code) + " " + c.text);
        const ULONG key = formatter.PutEntry(String(c.code), 1033);
        ASSERT_NE(key, 0u);
        const bool asWritten = formatter.ShowsAsWritten(key, c.value, c.text, std::strlen(c.text));
        EXPECT_EQ(asWritten, c.asWritten);
        if (asWritten)
        {
            EXPECT_STREQ(formatter.Format(key, c.value).GetStr(), c.text);
        }
    }
    EXPECT_FALSE(formatter.ShowsAsWritten(0, 42, "42", 2));
    EXPECT_FALSE(formatter.ShowsAsWritten(999, 42, "42", 2));
    // Generated values of every magnitude in their shortest texts, one more and one less digit,
    // and a neighbouring value: never said to show as written unless they do.
    const char* codes[] = {"0", "0.0", "#.00", "#,##0.000", "000", "0.000000"};
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 3000; ++i)
    {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const int decimals = static_cast<int>((seed >> 7) % 7);
        // A whole number below 10^11 divided by up to 10^6, so printing it with the same count of
        // decimals gives its digits back: 12345 with two decimals is 123.45.
        const double value = (seed & 1 ? -1 : 1) * static_cast<double>((seed >> 20) % 100000000000ull) /
                             std::pow(10.0, decimals);
        char shortest[64];
        std::snprintf(shortest, sizeof shortest, "%.*f", decimals, value);
        // Cutting the last character can also leave a bare point, as "12." from "12.5", or nothing
        // at all from a single digit.
        const std::string texts[] = {shortest, std::string(shortest) + "0",
                                     std::string(shortest).substr(0, std::strlen(shortest) - 1)};
        for (const char* code : codes)
        {
            // Registering the code again in each round returns the key it already has.
            const ULONG key = formatter.PutEntry(String(code), 1033);
            // The neighbouring double often formats to the same few digits although the text does
            // not read as it. Either answer passes, as long as a promise, once given, holds.
            for (const std::string& text : texts)
                for (double v : {value, std::nextafter(value, 1e300)})
                    if (formatter.ShowsAsWritten(key, v, text.data(), text.size()))
                    {
                        ASSERT_STREQ(formatter.Format(key, v).GetStr(), text.c_str()) << code << " " << v;
                    }
        }
    }
}
