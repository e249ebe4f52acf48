/*
 * Does signed whole-number arithmetic with a plain LONG for small values and 16-bit digits, lowest
 * first, for larger ones. Operations take sign and magnitude apart, compute on unsigned 128-bit
 * values and hand the result to Set, which chooses the form again. Sums and differences of two
 * short values go through 64 bits instead. Text conversion uses the same pair, GetMagnitude on the
 * way out and Set on the way in. Comparison relies on zero carrying no sign, which Set ensures.
 */
#include "tools/containers/BigInt.h"

#include "tools/text/String.h"

namespace
{

using Magnitude = unsigned __int128;

Magnitude AbsOf(LONG v)
{
    // Widening before negating matters for -2^31, whose positive counterpart 2147483648 does not
    // fit a 32-bit LONG.
    return v < 0 ? Magnitude(-std::int64_t(v)) : Magnitude(v);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

BigInt::BigInt(LONG value)
{
    Set(value < 0, AbsOf(value));
}

BigInt::BigInt(ULONG value)
{
    Set(false, value);
}

BigInt::BigInt(const String& text)
{
    *this = FromText(text.GetStr(), text.Len());
}

BigInt::operator String() const
{
    char buffer[48];
    USHORT length = ToText(buffer);
    return String(buffer, length);
}

BigInt::Magnitude BigInt::GetMagnitude() const
{
    if (!m_isBig)
        return AbsOf(m_value);
    Magnitude m = 0;
    for (int i = m_digitCount; i-- > 0;)
        m = (m << 16) | m_digits[i];
    return m;
}

// Normalises: magnitudes below 2^31 take the short form, all others the digit form.
void BigInt::Set(bool negative, Magnitude magnitude)
{
    if (magnitude < 0x80000000u)
    {
        m_isBig = false;
        m_isNeg = false;
        m_digitCount = 0;
        LONG v = static_cast<LONG>(magnitude);
        // A zero magnitude loses its sign here, so "-0" and "0" compare equal.
        m_value = negative ? -v : v;
        return;
    }
    m_isBig = true;
    m_isNeg = negative;
    m_value = 0;
    m_digitCount = 0;
    for (int i = 0; i < 8; ++i)
    {
        m_digits[i] = static_cast<USHORT>(magnitude >> (16 * i));
        // Ends one above the index of the highest nonzero digit: 2^32 is stored as 0, 0, 1 and
        // gets a count of 3.
        if (m_digits[i])
            m_digitCount = static_cast<BYTE>(i + 1);
    }
}

BigInt::operator ULONG() const
{
    // A negative short value wraps, so -1 gives 4294967295.
    if (!m_isBig)
        return static_cast<ULONG>(m_value);
    return m_digitCount == 2 ? ULONG(m_digits[0]) | ULONG(m_digits[1]) << 16 : 0;
}

BigInt& BigInt::operator+=(const BigInt& other)
{
    if (!m_isBig && !other.m_isBig)
    {
        std::int64_t sum = std::int64_t(m_value) + other.m_value;
        Set(sum < 0, Magnitude(sum < 0 ? -sum : sum));
        return *this;
    }
    // With unlike signs the smaller magnitude is taken from the larger, as an unsigned difference
    // below zero would wrap: 5 + -2^31 becomes -(2147483648 - 5).
    bool negA = IsNeg(), negB = other.IsNeg();
    Magnitude a = GetMagnitude(), b = other.GetMagnitude();
    if (negA == negB)
        Set(negA, a + b);
    else if (a >= b)
        Set(negA, a - b);
    else
        Set(negB, b - a);
    return *this;
}

BigInt& BigInt::operator-=(const BigInt& other)
{
    if (!m_isBig && !other.m_isBig)
    {
        std::int64_t diff = std::int64_t(m_value) - other.m_value;
        Set(diff < 0, Magnitude(diff < 0 ? -diff : diff));
        return *this;
    }
    // The sign is flipped on a copy, so other stays as it was and a number can be subtracted from
    // itself.
    BigInt negated(other);
    if (negated.m_isBig)
        negated.m_isNeg = !negated.m_isNeg;
    else
        negated.Set(negated.m_value > 0, AbsOf(negated.m_value));
    return *this += negated;
}

BigInt& BigInt::operator*=(const BigInt& other)
{
    bool negative = IsNeg() != other.IsNeg();
    Set(negative, GetMagnitude() * other.GetMagnitude());
    return *this;
}

BigInt& BigInt::operator/=(const BigInt& other)
{
    Magnitude divisor = other.GetMagnitude();
    if (divisor == 0)
        return *this;
    Magnitude dividend = GetMagnitude();
    if (dividend < divisor)
        Set(false, 0);
    else
        Set(IsNeg() != other.IsNeg(), dividend / divisor);
    return *this;
}

BigInt& BigInt::operator%=(const BigInt& other)
{
    Magnitude divisor = other.GetMagnitude();
    Magnitude dividend = GetMagnitude();
    if (divisor == 0 || dividend < divisor)
        return *this;
    if (!m_isBig && !other.m_isBig)
        Set(m_value < 0, dividend % divisor);
    else
        Set(false, dividend % divisor);
    return *this;
}

bool operator==(const BigInt& a, const BigInt& b)
{
    return a.IsNeg() == b.IsNeg() && a.GetMagnitude() == b.GetMagnitude();
}

bool operator<(const BigInt& a, const BigInt& b)
{
    bool negA = a.IsNeg(), negB = b.IsNeg();
    if (negA != negB)
        return negA;
    BigInt::Magnitude ma = a.GetMagnitude(), mb = b.GetMagnitude();
    return negA ? ma > mb : ma < mb;
}

USHORT BigInt::ToText(char* buffer) const
{
    char digits[40];
    int n = 0;
    Magnitude m = GetMagnitude();
    // Digits come out lowest first and are reversed below; testing at the end gives zero its
    // single "0".
    do
    {
        digits[n++] = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    } while (m);
    USHORT length = 0;
    if (IsNeg())
        buffer[length++] = '-';
    while (n)
        buffer[length++] = digits[--n];
    buffer[length] = 0;
    return length;
}

// Text without leading digits, "+5" included, gives 0; "  -12x" gives -12.
BigInt BigInt::FromText(const char* text, ULONG length)
{
    ULONG i = 0;
    while (i < length && IsSpace(text[i]))
        ++i;
    bool negative = i < length && text[i] == '-';
    if (negative)
        ++i;
    Magnitude m = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        m = m * 10 + Magnitude(text[i] - '0');
    BigInt result;
    result.Set(negative, m);
    return result;
}

USHORT BigInt::GetBitCount() const
{
    Magnitude m = GetMagnitude();
    USHORT bits = 0;
    while (m)
    {
        ++bits;
        m >>= 1;
    }
    return bits;
}
