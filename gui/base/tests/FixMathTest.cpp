#include "gui/base/FixMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// Distance of two angles on the 16-bit circle.
double AngleDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 65536 - d);
}
} // namespace

TEST(FixMath, SquareRootsIncludingTheTopOfTheRange)
{
    struct Case
    {
        ULONG n;
        USHORT root;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{100, 10}, Case{0xFFFFFFFF, 65535},
                          Case{0xFFFE0001, 65535}, Case{25, 5}, Case{2, 1}})
        EXPECT_EQ(FixIntSqrt(c.n), c.root) << c.n;
}

TEST(FixMath, RotationTableAndRotations)
{
    struct Entry
    {
        int i;
        LONG c, s;
    };
    for (const Entry& e :
         {Entry{0, 16384, 2}, Entry{13, 11585, 11585}, Entry{14, 0, 16384}, Entry{15, -16383, 0}})
    {
        EXPECT_EQ(FixRotationEntry(e.i).x, e.c) << e.i;
        EXPECT_EQ(FixRotationEntry(e.i).y, e.s) << e.i;
    }
    EXPECT_EQ(FixRotate(0).x, 16384);
    EXPECT_EQ(FixRotate(0).y, 0);
    EXPECT_EQ(FixRotate(0x4000).x, 0);
    EXPECT_EQ(FixRotate(0x4000).y, 16384);
    EXPECT_EQ(FixMul(16384, 16384), 16384);
    const FixVector r = FixComplexMul(FixVector{16384, 0}, FixVector{0, 16384});
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 16384);
}

TEST(FixMath, AnglesOfVectors)
{
    EXPECT_EQ(FixAngle(1, 0), 0);
    const USHORT up = FixAngle(0, 1);
    EXPECT_LE(up, 0x4000);
    EXPECT_GT(up, 0x4000 - 64);
    EXPECT_NEAR(FixAngle(-1, 0), 0x8000, 64);
    EXPECT_EQ(FixAngle(300, 0), 0);
    // x*x + y*y is 2^31 here: a signed sum would overflow.
    EXPECT_NEAR(FixAngle(-32768, -32768), 0xA000, 64);
    EXPECT_EQ(FixAngle(0, 0), 0);
    LONG length = 0;
    USHORT angle = 1;
    FixCartesianToPolar(3, 4, length, angle);
    EXPECT_EQ(length, 5 * 16384);
    FixCartesianToPolar(0, 0, length, angle);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(angle, 0);
    SHORT x = 0, y = 0;
    FixPolarToCartesian(5 * 16384, 0x4000, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 5);
}

// The fixture is made by scripts/gen-fixmath-cases.py with Python's math (atan2, hypot).
TEST(FixMath, ErrorBoundsAgainstGeneratedVectors)
{
    std::ifstream in(std::string(LU_TEST_DIR) + "/data/FixMathCases.txt");
    ASSERT_TRUE(in) << "gui/base/tests/data/FixMathCases.txt";
    // The unit vector comes from the integer length, which truncates: short vectors are off by
    // up to one part in their length. The rotations add a few units of their own.
    auto angleBound = [](double length) { return 24 + 16000 / length; };
    int count = 0;
    LONG x, y;
    double angle, length;
    while (in >> x >> y >> angle >> length)
    {
        ++count;
        const USHORT a = FixAngle(static_cast<SHORT>(x), static_cast<SHORT>(y));
        EXPECT_LE(AngleDistance(a, angle), angleBound(length)) << x << ", " << y;
        LONG q14 = 0;
        USHORT a2 = 0;
        FixCartesianToPolar(static_cast<SHORT>(x), static_cast<SHORT>(y), q14, a2);
        EXPECT_EQ(a2, a);
        EXPECT_EQ(q14 % 16384, 0);
        EXPECT_LT(std::fabs(length - q14 / 16384.0), 1.0) << x << ", " << y;
        // Back from the exact polar form, when the length stays in 16 bits.
        if (length < 32000)
        {
            SHORT bx = 0, by = 0;
            FixPolarToCartesian(static_cast<LONG>(std::lround(length * 16384)),
                                static_cast<USHORT>(std::lround(angle) & 0xFFFF), bx, by);
            EXPECT_LE(std::max(std::abs(bx - x), std::abs(by - y)), 1 + length / 1000) << x << ", " << y;
        }
    }
    ASSERT_GT(count, 400);
}
