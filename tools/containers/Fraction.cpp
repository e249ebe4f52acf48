/*
 * Does arithmetic on ratios of two 32-bit terms, with the sign carried by the numerator.
 * Construction and ReduceInaccurate go through Assign, which reduces in 64 bits and checks the
 * range. Multiplication and division cancel common factors crosswise and stay in 64 bits, while
 * addition and subtraction share one BigInt routine. A result out of range becomes the invalid
 * fraction, and an invalid operand makes an arithmetic result invalid, so a chain of operations
 * can be checked once at its end.
 */
#include "tools/containers/Fraction.h"

#include "tools/containers/BigInt.h"
#include "tools/stream/LuStream.h"

#include <cmath>
#include <cstdint>

namespace
{

using std::int64_t;

// Greatest common divisor of the magnitudes; 1 when either is 0 or 1. Works on 64 bits so that
// the magnitude of the most negative long is exact.
int64_t Gcd(int64_t a, int64_t b)
{
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    if (a <= 1 || b <= 1)
        return 1;
    // The larger value is replaced by its remainder until one of them is 0, and the other is then
    // the divisor. For 12 and 18: 18 % 12 = 6, then 12 % 6 = 0, giving 6.
    while (a && b)
    {
        if (a > b)
            a %= b;
        else
            b %= a;
    }
    return a ? a : b;
}

// Takes copies because the loop consumes both values. The result is at least 1, so AddScaled can
// divide by it even when its numerator came out as 0.
BigInt Gcd(BigInt a, BigInt b)
{
    if (a.IsNeg())
        a *= BigInt(-1);
    if (b.IsNeg())
        b *= BigInt(-1);
    const BigInt one(1);
    if (!(one < a) || !(one < b))
        return one;
    while (!a.IsZero() && !b.IsZero())
    {
        if (b < a)
            a %= b;
        else
            b %= a;
    }
    return a.IsZero() ? b : a;
}

// What BigInt keeps in its short form: magnitudes below 2^31.
bool IsShort(int64_t v)
{
    return v > -int64_t(0x80000000) && v < int64_t(0x80000000);
}

// Position of the highest set bit counted from 1: 5 (binary 101) gives 3, and 0 gives 0.
unsigned BitCount(std::uint64_t v)
{
    unsigned bits = 0;
    for (; v; v >>= 1)
        ++bits;
    return bits;
}

} // namespace

Fraction::Fraction(LONG numerator, LONG denominator)
{
    Assign(numerator, denominator);
}

void Fraction::Assign(int64_t numerator, int64_t denominator)
{
    if (denominator == 0)
    {
        SetInvalid();
        return;
    }
    if (denominator < 0)
    {
        numerator = -numerator;
        denominator = -denominator;
    }
    // For 6 / -4 the sign has already moved, so -6 / 4 is divided by 2 and stored as -3 / 2.
    int64_t g = Gcd(numerator, denominator);
    numerator /= g;
    denominator /= g;
    // Checked only after reducing: -2147483648 / -2 becomes 2147483648 / 2, which does not fit,
    // but its reduced form 1073741824 / 1 does.
    if (numerator < INT32_MIN || numerator > INT32_MAX || denominator > INT32_MAX)
    {
        SetInvalid();
        return;
    }
    m_numerator = static_cast<LONG>(numerator);
    m_denominator = static_cast<LONG>(denominator);
}

Fraction::Fraction(double value)
{
    if (std::isnan(value) || value > 2147483647.0 || value < -2147483648.0)
    {
        SetInvalid();
        return;
    }
    int64_t denominator = 1;
    // Shifts decimal digits into the integer part. The limit is a tenth of the long range, so the
    // last multiplication still fits. 2.5 stops at 250000000 / 100000000, which Assign reduces to
    // 5 / 2.
    while (std::fabs(std::trunc(value)) < 214748364.0 && denominator < 214748364)
    {
        value *= 10;
        denominator *= 10;
    }
    Assign(static_cast<int64_t>(std::trunc(value)), denominator);
}

Fraction::operator double() const
{
    return IsValid() ? double(m_numerator) / double(m_denominator) : 0.0;
}

Fraction::operator LONG() const
{
    return IsValid() ? m_numerator / m_denominator : 0;
}

Fraction& Fraction::operator+=(const Fraction& other)
{
    AddScaled(other, false);
    return *this;
}

Fraction& Fraction::operator-=(const Fraction& other)
{
    AddScaled(other, true);
    return *this;
}

void Fraction::AddScaled(const Fraction& other, bool subtract)
{
    if (!IsValid() || !other.IsValid())
    {
        SetInvalid();
        return;
    }
    // a/b +- c/d = (a*d +- b*c) / (b*d), exact in BigInt.
    BigInt numerator = BigInt(m_numerator) * BigInt(other.m_denominator);
    BigInt cross = BigInt(m_denominator) * BigInt(other.m_numerator);
    if (subtract)
        numerator -= cross;
    else
        numerator += cross;
    BigInt denominator = BigInt(m_denominator) * BigInt(other.m_denominator);
    // 1/6 + 1/3 gives 9 / 18 here and 1 / 2 after dividing by 9. Only the reduced terms have to
    // fit a long.
    BigInt g = Gcd(numerator, denominator);
    numerator /= g;
    denominator /= g;
    if (!numerator.IsLong() || !denominator.IsLong())
        SetInvalid();
    else
    {
        m_numerator = LONG(numerator);
        m_denominator = LONG(denominator);
    }
}

Fraction& Fraction::operator*=(const Fraction& other)
{
    if (!IsValid() || !other.IsValid())
    {
        SetInvalid();
        return *this;
    }
    // Cancelling each numerator against the opposite denominator leaves reduced products when both
    // operands are reduced. For 2/3 * 3/4, g1 = 2 and g2 = 3, which gives 1 / 2 directly.
    int64_t g1 = Gcd(m_numerator, other.m_denominator);
    int64_t g2 = Gcd(other.m_numerator, m_denominator);
    int64_t numerator = (m_numerator / g1) * (other.m_numerator / g2);
    int64_t denominator = (m_denominator / g2) * (other.m_denominator / g1);
    if (!IsShort(numerator) || !IsShort(denominator))
    {
        SetInvalid();
        return *this;
    }
    m_numerator = static_cast<LONG>(numerator);
    m_denominator = static_cast<LONG>(denominator);
    return *this;
}

Fraction& Fraction::operator/=(const Fraction& other)
{
    if (!IsValid() || !other.IsValid())
    {
        SetInvalid();
        return *this;
    }
    // Multiplies by the reciprocal. With a zero divisor Gcd still gives 1, so these divisions are
    // defined and the denominator becomes 0, which is rejected below.
    int64_t g1 = Gcd(m_numerator, other.m_numerator);
    int64_t g2 = Gcd(other.m_denominator, m_denominator);
    int64_t numerator = (m_numerator / g1) * (other.m_denominator / g2);
    int64_t denominator = (m_denominator / g2) * (other.m_numerator / g1);
    // A negative divisor leaves its sign in the denominator, where it would read as invalid: 1/2
    // divided by -3/4 gives 2 / -3, stored as -2 / 3.
    if (denominator < 0)
    {
        numerator = -numerator;
        denominator = -denominator;
    }
    if (denominator == 0 || !IsShort(numerator) || !IsShort(denominator))
    {
        SetInvalid();
        return *this;
    }
    m_numerator = static_cast<LONG>(numerator);
    m_denominator = static_cast<LONG>(denominator);
    return *this;
}

void Fraction::ReduceInaccurate(unsigned bits)
{
    if (m_numerator == 0 || m_denominator <= 0)
        return;
    bool negative = m_numerator < 0;
    // Shifting the magnitude makes negative values lose bits the same way as positive ones;
    // widening first keeps the negation of the most negative long exact.
    std::uint64_t numerator = negative ? std::uint64_t(-int64_t(m_numerator)) : std::uint64_t(m_numerator);
    std::uint64_t denominator = std::uint64_t(m_denominator);
    unsigned numBits = BitCount(numerator), denBits = BitCount(denominator);
    unsigned numShift = numBits > bits ? numBits - bits : 0;
    unsigned denShift = denBits > bits ? denBits - bits : 0;
    // The smaller shift serves both terms, to keep their ratio close. 1001/3000 with 4 bits has 10
    // and 12 significant bits, so both shift by 6 and give 15 / 46. A term already within the
    // limit makes the shift 0.
    unsigned shift = numShift < denShift ? numShift : denShift;
    numerator >>= shift;
    denominator >>= shift;
    if (denominator == 0)
    {
        SetInvalid();
        return;
    }
    Assign(negative ? -int64_t(numerator) : int64_t(numerator), int64_t(denominator));
}

bool operator==(const Fraction& a, const Fraction& b)
{
    return a.IsValid() && b.IsValid() && a.m_numerator == b.m_numerator && a.m_denominator == b.m_denominator;
}

bool operator<(const Fraction& a, const Fraction& b)
{
    if (!a.IsValid() || !b.IsValid())
        return false;
    // Valid denominators are positive, so cross-multiplying keeps the direction of the comparison,
    // and the products of two longs fit 64 bits.
    return int64_t(a.m_numerator) * b.m_denominator < int64_t(b.m_numerator) * a.m_denominator;
}

LuStream& operator>>(LuStream& stream, Fraction& fraction)
{
    LONG numerator = fraction.m_numerator, denominator = fraction.m_denominator;
    stream >> numerator >> denominator;
    // Stored without Assign, which would turn a written invalid 0 / -1 into the valid 0 / 1.
    fraction.m_numerator = numerator;
    fraction.m_denominator = denominator;
    return stream;
}

LuStream& operator<<(LuStream& stream, const Fraction& fraction)
{
    return stream << fraction.m_numerator << fraction.m_denominator;
}
