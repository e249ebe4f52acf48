// BigInt and Fraction against exact arithmetic. The tables in data/ were generated once by
// data/make_bigint_fraction_cases.py, which computes every expected value with Python's exact
// integers and fractions (seed 1106): 3000 BigInt cases over magnitudes up to 2^128 and 2600
// Fraction cases (arithmetic, comparison, construction from doubles, inexact reduction).
#include "tools/containers/BigInt.h"
#include "tools/containers/Fraction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

BigInt Big(const std::string& text)
{
    return BigInt::FromText(text.c_str(), ULONG(text.size()));
}

std::string Text(const BigInt& b)
{
    // 2^128 - 1 has 39 digits, so 48 characters leave room for the sign and the terminator.
    char buffer[48];
    b.ToText(buffer);
    return buffer;
}

// A file that cannot be opened gives a stream in a failed state, which the callers test before
// reading.
std::ifstream OpenCases(const char* name)
{
    return std::ifstream(std::string(LU_TEST_DIR) + "/data/" + name);
}

TEST(BigIntCasesTest, ArithmeticAgreesWithExactIntegers)
{
    std::ifstream in = OpenCases("BigIntCases.txt");
    ASSERT_TRUE(in) << "missing BigIntCases.txt";
    std::string line;
    int cases = 0;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string op, a, b, want;
        fields >> op >> a >> b >> want;
        BigInt x = Big(a), y = Big(b);
        // Checks that the first operand survives parsing and printing, so that a conversion error
        // is not taken for an arithmetic one. It stops the whole test.
        ASSERT_EQ(Text(x), a);
        // Any operation not named in the chain is treated as a comparison, giving 1, 0 or -1 from
        // the two opposite tests.
        std::string got;
        if (op == "add")
            got = Text(x + y);
        else if (op == "sub")
            got = Text(x - y);
        else if (op == "mul")
            got = Text(x * y);
        else if (op == "div")
            got = Text(x / y);
        else if (op == "mod")
            got = Text(x % y);
        else
            got = std::to_string((x > y) - (x < y));
        EXPECT_EQ(got, want) << line;
        if (op == "cmp")
        {
            // The ordering result above never uses ==, so equality gets a check of its own.
            EXPECT_EQ(x == y, want == "0") << line;
        }
        ++cases;
    }
    // Without the count, an empty or shortened table would pass unnoticed.
    EXPECT_EQ(cases, 3000);
}

Fraction Make(const std::string& n, const std::string& d)
{
    return Fraction(LONG(std::stol(n)), LONG(std::stol(d)));
}

TEST(FractionCasesTest, ArithmeticAgreesWithExactFractions)
{
    std::ifstream in = OpenCases("FractionCases.txt");
    ASSERT_TRUE(in) << "missing FractionCases.txt";
    std::string line;
    int cases = 0;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string op;
        fields >> op;
        Fraction got;
        LONG wantN = 0, wantD = 0;
        if (op == "double")
        {
            std::string hex;
            fields >> hex >> wantN >> wantD;
            // The double is stored as the hexadecimal digits of its bits, so no decimal rounding
            // gets in: 3fe0000000000000 is exactly 0.5. The copy through memcpy turns the bits
            // back into the value.
            std::uint64_t bits = std::stoull(hex, nullptr, 16);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            got = Fraction(value);
        }
        else if (op == "inexact")
        {
            std::string n, d;
            unsigned bits;
            fields >> n >> d >> bits >> wantN >> wantD;
            got = Make(n, d);
            got.ReduceInaccurate(bits);
        }
        else
        {
            std::string n1, d1, n2, d2;
            fields >> n1 >> d1 >> n2 >> d2;
            Fraction x = Make(n1, d1), y = Make(n2, d2);
            // Comparisons expect a single 0 or 1 instead of a fraction. They are checked and
            // counted here and skip the numerator and denominator checks below.
            if (op == "lt" || op == "eq")
            {
                int want;
                fields >> want;
                EXPECT_EQ(op == "lt" ? x < y : x == y, want == 1) << line;
                ++cases;
                continue;
            }
            fields >> wantN >> wantD;
            // Any remaining operation name falls through to division.
            got = op == "add" ? x + y : op == "sub" ? x - y : op == "mul" ? x * y : x / y;
        }
        // Numerator and denominator are compared one by one, so the reduced form and the place of
        // the sign count too. It also works for invalid results, which do not compare equal even
        // to themselves.
        EXPECT_EQ(got.GetNumerator(), wantN) << line;
        EXPECT_EQ(got.GetDenominator(), wantD) << line;
        ++cases;
    }
    EXPECT_EQ(cases, 2600);
}

} // namespace
