/*
 * Tests BigInt and Fraction on hand-picked cases at the edges of their ranges, mostly as tables of
 * inputs and expected results. BigInt values are parsed from decimal text and compared as decimal
 * text, so a failure shows readable numbers and each check also passes through both conversions.
 * Fraction results are mostly compared by numerator and denominator, with 0/-1 as the form of an
 * invalid fraction.
 */
#include "tools/containers/BigInt.h"
#include "tools/containers/Fraction.h"
#include "tools/text/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{

BigInt Big(const std::string& text)
{
    return BigInt::FromText(text.c_str(), ULONG(text.size()));
}

std::string Text(const BigInt& b)
{
    char buffer[48];
    USHORT length = b.ToText(buffer);
    // The returned length must leave out the terminator.
    EXPECT_EQ(length, std::strlen(buffer));
    return buffer;
}

// Parsing stops at the first character that does not fit, and text without digits gives 0. Only a
// minus is taken as a sign, so "+5" ends before its digit and is 0 as well.
TEST(BigIntTest, ParsesLeadingBlanksSignAndDigitsOnly)
{
    struct Case
    {
        const char* text;
        const char* value;
    } cases[] = {
        {"  -12", "-12"},
        {"12abc", "12"},
        {"", "0"},
        {"-", "0"},
        {"-0", "0"},
        {"+5", "0"},
        {"\t 4294967296", "4294967296"},
        {"-170141183460469231731687303715884105727", "-170141183460469231731687303715884105727"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Big(c.text)), c.value) << c.text;
}

TEST(BigIntTest, ConvertsFromAndToString)
{
    // Same rules as above, but through the String conversions in both directions instead of a
    // character buffer.
    struct Case
    {
        const char* text;
        const char* value;
    } cases[] = {{"  -12", "-12"},
                 {"12abc", "12"},
                 {"", "0"},
                 {"-3000000000", "-3000000000"},
                 {"3000000005", "3000000005"}};
    for (const Case& c : cases)
        EXPECT_EQ(String(BigInt(String(c.text))), String(c.value)) << c.text;
}

TEST(BigIntTest, SwitchesFormsAtTwoToTheThirtyOne)
{
    // 2147483647 is the largest value in the short form. Adding 1 must leave that form and
    // subtracting 1 must return to it, not merely keep the value right.
    BigInt b(LONG(2147483647));
    EXPECT_TRUE(b.IsLong());
    b += BigInt(1);
    EXPECT_FALSE(b.IsLong());
    EXPECT_EQ(Text(b), "2147483648");
    EXPECT_EQ(ULONG(b), 2147483648u);
    b -= BigInt(1);
    EXPECT_TRUE(b.IsLong());
    EXPECT_EQ(LONG(b), 2147483647);
    // The short form is limited by magnitude, so -2147483648 is already outside it although a LONG
    // can hold it.
    EXPECT_FALSE(BigInt(LONG(-2147483647 - 1)).IsLong());
    EXPECT_TRUE(BigInt(ULONG(2147483647)).IsLong());
    EXPECT_FALSE(BigInt(ULONG(2147483648u)).IsLong());
    // Three digits do not fit an unsigned long.
    EXPECT_EQ(ULONG(Big("4294967296")), 0u);
    // The conversion to ULONG gives the magnitude and drops the sign.
    EXPECT_EQ(ULONG(Big("-3000000000")), 3000000000u);
}

TEST(BigIntTest, TextKeepsTheZerosOfLowerGroups)
{
    // If a lower group of digits were printed without its leading zeros, 3000000005 would come out
    // shorter.
    for (const char* text : {"3000000005", "-3000000000", "1000000000000000000", "-2147483648", "0"})
        EXPECT_EQ(Text(Big(text)), text);
}

TEST(BigIntTest, DivisionAndRemainderSigns)
{
    // The sign of a remainder depends on the form of the operands, so callers cannot assume one
    // rule: -5000000000 % 7 is 2, while -12 % 7 is -5. A dividend smaller in magnitude than the
    // divisor comes back unchanged as the remainder, and division by zero gives the dividend as
    // both quotient and remainder.
    struct Case
    {
        const char *a, *b, *quotient, *remainder;
    } cases[] = {
        {"5000000000", "7", "714285714", "2"},
        {"-5000000000", "7", "-714285714", "2"}, // digit paths give non-negative remainders
        {"-5", "7", "0", "-5"},
        {"-12", "7", "-1", "-5"}, // both short: the sign of the dividend
        {"12", "-7", "-1", "5"},
        {"5000000000", "-3000000000", "-1", "2000000000"},
        {"-5000000000", "70000000000", "0", "-5000000000"},
        {"123", "0", "123", "123"},
        {"-2147483647", "-1", "2147483647", "0"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Text(Big(c.a) / Big(c.b)), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(Text(Big(c.a) % Big(c.b)), c.remainder) << c.a << " % " << c.b;
    }
}

TEST(BigIntTest, ComparesByValueDownToTheLowestDigit)
{
    // The values are 2^64 + 1 and 2^64 + 2, which differ only in the lowest digit. Among negative
    // numbers the larger magnitude is the smaller value.
    BigInt a = Big("18446744073709551617"), b = Big("18446744073709551618");
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(Big("-18446744073709551618") < Big("-18446744073709551617"));
    // Compares a short number with one in the long form.
    EXPECT_TRUE(Big("-1") < Big("2147483648"));
    EXPECT_TRUE(Big("-2147483648") < Big("-2147483647"));
}

// Magnitudes that reach 2^128 wrap modulo 2^128 and never write outside the number.
TEST(BigIntTest, MagnitudesAtTwoToTheHundredTwentyEightWrap)
{
    EXPECT_EQ(Text(Big("340282366920938463463374607431768211456")), "0");
    EXPECT_EQ(Text(Big("340282366920938463463374607431768211457")), "1");
    BigInt top = Big("170141183460469231731687303715884105728"); // 2^127
    EXPECT_EQ(Text(top * BigInt(2)), "0");
    // Three times 2^127 is 2^128 + 2^127, and the wrap leaves 2^127.
    EXPECT_EQ(Text(top * BigInt(3)), "170141183460469231731687303715884105728");
    // 300 digits are far more than fit. The exact wrapped value is left open; the test asks only
    // for a non-zero number of at most 128 bits.
    std::string digits(300, '9');
    BigInt longText = Big(digits);
    EXPECT_FALSE(longText.IsZero());
    EXPECT_EQ(longText.GetBitCount() <= 128, true);
}

TEST(FractionTest, ConstructionReducesAndMovesTheSign)
{
    // 6/-4 is divided by 2 and the sign moves to the numerator, giving -3/2. A zero denominator,
    // or a part that does not fit a LONG even after reduction, gives the invalid 0/-1. The order
    // matters in 2/-2^31: reduced first, it becomes -1/2^30 and fits.
    struct Case
    {
        LONG n, d, wantN, wantD;
    } cases[] = {
        {6, -4, -3, 2},
        {1, 0, 0, -1},
        {0, 5, 0, 5}, // 0 and 1 have no common divisor but 1
        {-2147483647 - 1, 1, -2147483647 - 1, 1},
        {1, -2147483647 - 1, 0, -1},          // 1/2^31 does not fit
        {2, -2147483647 - 1, -1, 1073741824}, // reduced through 64 bits
        {-2147483647 - 1, -1, 0, -1},         // 2^31 does not fit
        {-2147483647 - 1, -2147483647 - 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        Fraction f(c.n, c.d);
        EXPECT_EQ(f.GetNumerator(), c.wantN) << c.n << "/" << c.d;
        EXPECT_EQ(f.GetDenominator(), c.wantD) << c.n << "/" << c.d;
    }
}

TEST(FractionTest, FromDouble)
{
    // 0.1 has no exact binary form, yet 1/10 is expected, so the conversion looks for a close
    // simple fraction. -2147483648 still fits a LONG and 2147483648 does not; NaN and infinity are
    // invalid.
    struct Case
    {
        double value;
        LONG n, d;
    } cases[] = {
        {0.5, 1, 2},
        {0.1, 1, 10},
        {-0.25, -1, 4},
        {3.0, 3, 1},
        {2147483648.0, 0, -1},
        {-2147483649.0, 0, -1},
        {-2147483648.0, -2147483647 - 1, 1},
        {std::nan(""), 0, -1},
        {INFINITY, 0, -1},
    };
    for (const Case& c : cases)
    {
        Fraction f(c.value);
        EXPECT_EQ(f.GetNumerator(), c.n) << c.value;
        EXPECT_EQ(f.GetDenominator(), c.d) << c.value;
    }
}

TEST(FractionTest, ArithmeticAndInvalidResults)
{
    Fraction third(1, 3), one(1, 1), half(1, 2), zero(0, 1), invalid(1, 0);
    Fraction d = third - one;
    EXPECT_EQ(d, Fraction(-2, 3));
    EXPECT_FALSE((half / zero).IsValid());
    EXPECT_FALSE((half + invalid).IsValid());
    EXPECT_FALSE((invalid * half).IsValid());
    // Both this sum and the product on the next line are exactly 2^31, one more than a LONG can
    // hold.
    EXPECT_FALSE((Fraction(2147483647, 1) + one).IsValid());
    EXPECT_FALSE((Fraction(65536, 1) * Fraction(32768, 1)).IsValid());
    EXPECT_EQ(Fraction(2, 3) * Fraction(9, 4), Fraction(3, 2));
    // The raw result is 18/-12, which has to be reduced and have its sign moved to give -3/2.
    EXPECT_EQ(Fraction(2, 3) / Fraction(-4, 9), Fraction(-3, 2));
    EXPECT_EQ(double(invalid), 0.0);
    EXPECT_EQ(double(Fraction(3, 4)), 0.75);
    // Conversion to LONG cuts towards zero: -3.5 becomes -3, not -4.
    EXPECT_EQ(LONG(Fraction(-7, 2)), -3);
    // Every comparison tried with an invalid fraction is false, even with itself, so validity has
    // to be asked through IsValid.
    EXPECT_FALSE(invalid == invalid);
    EXPECT_FALSE(invalid < half);
    EXPECT_FALSE(half < invalid);
    EXPECT_FALSE(half > invalid);
    EXPECT_TRUE(third < half);
}

TEST(FractionTest, ReduceInaccurate)
{
    // The third number is how many significant bits to keep. 1000/3 comes back unchanged, as 3
    // needs only two of the four bits allowed. With 0 bits nothing is left of 5/7 and the result
    // is invalid.
    struct Case
    {
        LONG n, d;
        unsigned bits;
        LONG wantN, wantD;
    } cases[] = {
        {1000, 3, 4, 1000, 3},
        {1000001, 3000001, 4, 1, 3}, // both shift by 16 bits: 15/45, reduced
        {-1000001, 3000001, 4, -1, 3},
        {0, 7, 1, 0, 7},
        {5, 7, 0, 0, -1}, // no significant bit left in the denominator
    };
    for (const Case& c : cases)
    {
        Fraction f(c.n, c.d);
        f.ReduceInaccurate(c.bits);
        EXPECT_EQ(f.GetNumerator(), c.wantN) << c.n << "/" << c.d;
        EXPECT_EQ(f.GetDenominator(), c.wantD) << c.n << "/" << c.d;
    }
}

} // namespace
