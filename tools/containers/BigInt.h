// A signed integer that stays a plain long while it fits and otherwise holds up to eight 16-bit
// digits (magnitudes below 2^128). Magnitudes that reach 2^128 wrap modulo 2^128.
#pragma once

#include "tools/Types.h"

class String;

class BigInt
{
public:
    BigInt() = default;
    // -2^31 takes the long form, like every magnitude of 2^31 and more.
    BigInt(LONG value);
    BigInt(ULONG value);
    // Leading white space, an optional "-", then decimal digits up to the first other character.
    BigInt(const String& text);
    BigInt(const BigInt&) = default;
    BigInt& operator=(const BigInt&) = default;

    BOOL IsLong() const { return !m_isBig; }
    BOOL IsNeg() const { return m_isBig ? m_isNeg : m_value < 0; }
    BOOL IsZero() const { return !m_isBig && m_value == 0; }

    // The long value of the short form; 0 in the long form (test IsLong first).
    explicit operator LONG() const { return m_isBig ? 0 : m_value; }
    // The short form's value; in the long form the magnitude when it has two digits, else 0.
    explicit operator ULONG() const;
    operator String() const;

    BigInt& operator+=(const BigInt& other);
    BigInt& operator-=(const BigInt& other);
    BigInt& operator*=(const BigInt& other);
    // Truncates toward zero; a zero divisor leaves the number unchanged.
    BigInt& operator/=(const BigInt& other);
    // Both in the short form: the remainder has the sign of the dividend. Otherwise it is the
    // remainder of the magnitudes, never negative. A zero divisor, or a number of smaller
    // magnitude than the divisor, leaves the number unchanged.
    BigInt& operator%=(const BigInt& other);

    friend BigInt operator+(BigInt a, const BigInt& b) { return a += b; }
    friend BigInt operator-(BigInt a, const BigInt& b) { return a -= b; }
    friend BigInt operator*(BigInt a, const BigInt& b) { return a *= b; }
    friend BigInt operator/(BigInt a, const BigInt& b) { return a /= b; }
    friend BigInt operator%(BigInt a, const BigInt& b) { return a %= b; }

    friend bool operator==(const BigInt& a, const BigInt& b);
    friend bool operator<(const BigInt& a, const BigInt& b);
    friend bool operator>(const BigInt& a, const BigInt& b) { return b < a; }
    friend bool operator!=(const BigInt& a, const BigInt& b) { return !(a == b); }
    friend bool operator<=(const BigInt& a, const BigInt& b) { return !(b < a); }
    friend bool operator>=(const BigInt& a, const BigInt& b) { return !(a < b); }

    // Decimal text into buffer (at least 41 bytes: sign, 39 digits, NUL); returns the length.
    USHORT ToText(char* buffer) const;
    // Parses text as the String constructor does.
    static BigInt FromText(const char* text, ULONG length);

    // Number of significant bits of the magnitude.
    USHORT GetBitCount() const;

private:
    using Magnitude = unsigned __int128;

    Magnitude GetMagnitude() const;
    void Set(bool negative, Magnitude magnitude);

    LONG m_value = 0;
    USHORT m_digits[8] = {};
    BYTE m_digitCount = 0;
    bool m_isNeg = false;
    bool m_isBig = false;
};
