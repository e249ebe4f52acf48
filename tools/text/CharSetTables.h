// Conversion tables between the eight 8-bit sets and the library character code, and the
// byte rules built on them; internal to the tools library.
#pragma once

#include "tools/text/CharSet.h"

namespace tools::detail
{
// Library code of each byte from 0x80 on, for sets 1-8. A code below 128 is an ASCII
// replacement for a character without a code of its own.
extern const WChar ByteToCodeTable[128][8];
// Byte of each code 0x80-0x2AF in sets 1-8; 0 when the set lacks the character.
extern const BYTE CodeToByteTable[560][8];

// Makes the next GetSystemCharSet() ask the system again (for tests that switch code pages).
void ForgetSystemCharSet();

// Codes are below this value.
inline constexpr WChar kCodeLimit = 0x2B0;

inline bool IsTableCharSet(CharSet charSet)
{
    return charSet >= CHARSET_ANSI && charSet <= CHARSET_IBMPC_865;
}

inline bool IsPcCharSet(CharSet charSet)
{
    return charSet >= CHARSET_IBMPC_437 && charSet <= CHARSET_IBMPC_865;
}

// No range tests: a byte from 0x80 on, a code 0x80-0x2AF, a set 1-8.
inline WChar ByteToCode(BYTE byte, CharSet charSet)
{
    return ByteToCodeTable[byte - 0x80][charSet - 1];
}

inline BYTE CodeToByte(WChar code, CharSet charSet)
{
    return CodeToByteTable[code - 0x80][charSet - 1];
}

// The byte 0x15 of a PC set is the section sign; the byte that shows it in the target set.
inline BYTE ConvertSectionSign(CharSet target)
{
    switch (target)
    {
    case CHARSET_ANSI:
        return 0xA7;
    case CHARSET_MAC:
        return 0xA4;
    case CHARSET_IBMPC_850:
        return 0xF5;
    case CHARSET_IBMPC_863:
        return 0x8F;
    default:
        return 0x15;
    }
}

// One byte of a String's conversion between two different sets 1-8: a byte without an
// equivalent in the target set stays.
inline char ConvertStringChar(char c, CharSet source, CharSet target)
{
    const BYTE byte = static_cast<BYTE>(c);
    if (byte >= 0x80)
    {
        const WChar code = ByteToCode(byte, source);
        if (code < 0x80)
            return code ? static_cast<char>(code) : c;
        const BYTE targetByte = CodeToByte(code, target);
        return targetByte ? static_cast<char>(targetByte) : c;
    }
    if (byte == 0x15 && IsPcCharSet(source))
        return static_cast<char>(ConvertSectionSign(target));
    return c;
}

// Code of a byte in a set 1-8 (bytes below 0x80 are their own code).
inline WChar WidenChar(char c, CharSet charSet)
{
    const BYTE byte = static_cast<BYTE>(c);
    return byte < 0x80 ? byte : ByteToCode(byte, charSet);
}

// Byte of a code in a set 1-8; a blank where the set lacks the character.
inline char NarrowChar(WChar code, CharSet charSet)
{
    if (code < 0x80)
        return static_cast<char>(code);
    if (code < kCodeLimit)
    {
        const BYTE byte = CodeToByte(code, charSet);
        return byte ? static_cast<char>(byte) : ' ';
    }
    return ' ';
}

inline void NarrowChars(const WChar* codes, char* out, USHORT count, CharSet charSet)
{
    for (USHORT i = 0; i < count; ++i)
        out[i] = NarrowChar(codes[i], charSet);
}
} // namespace tools::detail
