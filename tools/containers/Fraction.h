// A reduced ratio of two longs for scale factors. Results that do not fit, division by a zero
// fraction and invalid operands give the invalid fraction 0/-1 (any denominator of 0 or less is
// invalid).
#pragma once

#include "tools/Types.h"

class LuStream;

class Fraction
{
public:
    Fraction() = default;
    // Moves the sign to the numerator and reduces; a zero denominator gives the invalid fraction.
    Fraction(LONG numerator, LONG denominator);
    // Decimal approximation; values outside the long range and NaN give the invalid fraction.
    explicit Fraction(double value);

    LONG GetNumerator() const { return m_numerator; }
    LONG GetDenominator() const { return m_denominator; }
    BOOL IsValid() const { return m_denominator > 0; }

    // 0.0 for an invalid fraction.
    explicit operator double() const;
    // The integer part, truncated toward zero; 0 for an invalid fraction.
    explicit operator LONG() const;

    Fraction& operator+=(const Fraction& other);
    Fraction& operator-=(const Fraction& other);
    Fraction& operator*=(const Fraction& other);
    Fraction& operator/=(const Fraction& other);

    friend Fraction operator+(Fraction a, const Fraction& b) { return a += b; }
    friend Fraction operator-(Fraction a, const Fraction& b) { return a -= b; }
    friend Fraction operator*(Fraction a, const Fraction& b) { return a *= b; }
    friend Fraction operator/(Fraction a, const Fraction& b) { return a /= b; }

    // Drops low bits of both terms until the shorter keeps `bits` significant bits, then reduces.
    void ReduceInaccurate(unsigned bits);

    // Both valid with equal terms.
    friend bool operator==(const Fraction& a, const Fraction& b);
    friend bool operator!=(const Fraction& a, const Fraction& b) { return !(a == b); }
    // FALSE when either is invalid.
    friend bool operator<(const Fraction& a, const Fraction& b);
    friend bool operator>(const Fraction& a, const Fraction& b) { return b < a; }

    // Numerator then denominator as two 32-bit numbers in the stream's byte order, taken as read.
    friend LuStream& operator>>(LuStream& stream, Fraction& fraction);
    friend LuStream& operator<<(LuStream& stream, const Fraction& fraction);

private:
    // Stores numerator / denominator reduced, or the invalid fraction when it does not fit.
    void Assign(std::int64_t numerator, std::int64_t denominator);
    void AddScaled(const Fraction& other, bool subtract);
    void SetInvalid()
    {
        m_numerator = 0;
        m_denominator = -1;
    }

    LONG m_numerator = 0;
    LONG m_denominator = 1;
};
