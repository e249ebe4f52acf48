/*
 * Does trigonometry in integers, with Q14 fractions (16384 is 1.0) and angles of 65536 units to
 * the turn. FixRotate builds a direction by combining table rotations for the bits of the angle,
 * and FixVectorAngle searches the same table for the way back. The polar conversions add an
 * integer square root for the length.
 */
#include "gui/base/FixMath.h"

#include <cstdint>

namespace
{
// cos and sin of 2^i in the 16-bit angle unit, Q14; the cosine of half a turn is -16383.
constexpr FixVector kRotations[16] = {
    {16384, 2},    {16384, 3},     {16384, 6},   {16384, 13},  {16384, 25},   {16384, 50},
    {16384, 101},  {16383, 201},   {16379, 402}, {16364, 804}, {16305, 1606}, {16069, 3196},
    {15137, 6270}, {11585, 11585}, {0, 16384},   {-16383, 0},
};

LONG RoundQ14(std::int64_t v)
{
    // Rounds to nearest, with halves going up: 8192 gives 1 and -8192 gives 0.
    return static_cast<LONG>((v + 8192) >> 14);
}

FixVector Turn(const FixVector& v, const FixVector& r)
{
    FixVector out;
    out.x = RoundQ14(static_cast<std::int64_t>(v.x) * r.x) - RoundQ14(static_cast<std::int64_t>(v.y) * r.y);
    out.y = RoundQ14(static_cast<std::int64_t>(v.x) * r.y) + RoundQ14(static_cast<std::int64_t>(v.y) * r.x);
    return out;
}

// x*x + y*y of 16-bit values: up to 2^31, so formed unsigned.
ULONG SquareSum(SHORT x, SHORT y)
{
    const auto ax = static_cast<ULONG>(x < 0 ? -static_cast<LONG>(x) : x);
    const auto ay = static_cast<ULONG>(y < 0 ? -static_cast<LONG>(y) : y);
    return ax * ax + ay * ay;
}

USHORT AngleOfLength(SHORT x, SHORT y, USHORT length)
{
    // Scales to a Q14 unit vector in steps of 16: (3, 4) with length 5 gives (9824, 13104). Length
    // must not be 0; both callers check that.
    const LONG ux = (static_cast<LONG>(x) * 1024 / length) * 16;
    const LONG uy = (static_cast<LONG>(y) * 1024 / length) * 16;
    return FixVectorAngle(ux, uy);
}
} // namespace

FixVector FixRotationEntry(int i)
{
    return i >= 0 && i < 16 ? kRotations[i] : FixVector{};
}

// Rounds b to Q10 first, so the operands are not interchangeable: FixMul(7, 16384) is 7, but
// FixMul(16384, 7) is 0.
LONG FixMul(LONG a, LONG b)
{
    // In 64 bits: lengths of several thousand in Q14 pass 32 bits before the shift.
    const std::int64_t p = static_cast<std::int64_t>(a) * ((static_cast<std::int64_t>(b) + 8) >> 4);
    return static_cast<LONG>((p + 512) >> 10);
}

FixVector FixComplexMul(const FixVector& v, const FixVector& u)
{
    return FixVector{FixMul(v.x, u.x) - FixMul(v.y, u.y), FixMul(v.x, u.y) + FixMul(v.y, u.x)};
}

USHORT FixIntSqrt(ULONG n)
{
    if (n == 0)
        return 0;
    // Halving b and doubling d keeps their product near n until they are within a factor of about
    // two. Their mean starts two Newton steps: 100 ends at b 12 and d 8, giving 10.
    ULONG b = n, d = 1;
    while (2 * d <= b)
    {
        b >>= 1;
        d <<= 1;
    }
    // The estimate stays within 16 bits: a step past 65535 (n near 2^32) would wrap to 0 and
    // the next step would divide by it.
    auto clamp16 = [](ULONG e) { return e > 0xFFFF ? ULONG{0xFFFF} : e; };
    ULONG e = clamp16((static_cast<std::uint64_t>(b) + d) / 2);
    for (int step = 0; step < 2; ++step)
        e = clamp16(static_cast<ULONG>((static_cast<std::uint64_t>(e) + n / e) / 2));
    return static_cast<USHORT>(e);
}

FixVector FixRotate(USHORT angle)
{
    FixVector v{16384, 0};
    // Angle 0x6000 turns by bits 14 and 13 and yields (-11585, 11585).
    for (int i = 15; i >= 0; --i)
        if (angle & (1u << i))
            v = Turn(v, kRotations[i]);
    return v;
}

// Expects a vector of about unit length in Q14, because the search compares its coordinates
// directly with unit vectors.
USHORT FixVectorAngle(LONG x, LONG y)
{
    if (x == 0 && y == 0)
        return 0;
    ULONG base = 0;
    // A half turn and then a quarter turn bring the vector into the first quadrant; base remembers
    // them.
    if (y < 0)
    {
        base += 0x8000;
        x = -x;
        y = -y;
    }
    if (x < 0)
    {
        base += 0x4000;
        const LONG t = x;
        x = y;
        y = -t;
    }
    FixVector current{16384, 0};
    ULONG accumulated = 0;
    // The sine flattens towards the quarter turn, so once bit 13 or 12 is taken the falling cosine
    // is compared instead.
    bool compareX = false;
    for (int i = 13; i >= 0; --i)
    {
        const FixVector candidate = Turn(current, kRotations[i]);
        const bool take = compareX ? candidate.x >= x : candidate.y <= y;
        if (!take)
            continue;
        current = candidate;
        accumulated += 1u << i;
        if (!compareX && (i == 12 || i == 13))
            compareX = true;
    }
    // Bits 13 to 0 add at most 0x3FFF to a base of at most 0xC000, so the sum fits 16 bits.
    return static_cast<USHORT>(base + accumulated);
}

USHORT FixAngle(SHORT x, SHORT y)
{
    const USHORT length = FixIntSqrt(SquareSum(x, y));
    return length == 0 ? 0 : AngleOfLength(x, y, length);
}

void FixCartesianToPolar(SHORT x, SHORT y, LONG& length, USHORT& angle)
{
    const USHORT integer = FixIntSqrt(SquareSum(x, y));
    // The length is a whole number in Q14; its root is at most about 46341, so the product fits a
    // LONG.
    length = static_cast<LONG>(integer) * 16384;
    angle = integer == 0 ? 0 : AngleOfLength(x, y, integer);
}

void FixPolarToCartesian(LONG length, USHORT angle, SHORT& x, SHORT& y)
{
    const FixVector r = FixRotate(angle);
    // FixMul leaves a Q14 coordinate, and the second shift rounds it to an integer: length 81920
    // at angle 0x4000 gives (0, 5).
    x = static_cast<SHORT>((static_cast<std::int64_t>(FixMul(r.x, length)) + 8192) >> 14);
    y = static_cast<SHORT>((static_cast<std::int64_t>(FixMul(r.y, length)) + 8192) >> 14);
}
