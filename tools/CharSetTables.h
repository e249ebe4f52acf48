// Conversion tables between the eight 8-bit sets and the library character code, and the
// byte rules built on them; internal to the tools library.
#pragma once

#include "tools/CharSet.h"

namespace tools::detail
{
// Library code of each byte from 0x80 on, for sets 1-8. A code below 128 is an ASCII
// replacement for a character without a code of its own.
extern const WChar ByteToCodeTable[128][8];
// Byte of each code 0x80-0x2AF in sets 1-8; 0 when the set lacks the character.
extern const BYTE CodeToByteTable[560][8];

// Codes are below this value.
inline constexpr WChar kCodeLimit = 0x2B0;

inline bool IsTableCharSet(CharSet eCharSet)
{
    return eCharSet >= CHARSET_ANSI && eCharSet <= CHARSET_IBMPC_865;
}

inline bool IsPcCharSet(CharSet eCharSet)
{
    return eCharSet >= CHARSET_IBMPC_437 && eCharSet <= CHARSET_IBMPC_865;
}

// No range tests: a byte from 0x80 on, a code 0x80-0x2AF, a set 1-8.
inline WChar ByteToCode(BYTE nByte, CharSet eCharSet)
{
    return ByteToCodeTable[nByte - 0x80][eCharSet - 1];
}

inline BYTE CodeToByte(WChar nCode, CharSet eCharSet)
{
    return CodeToByteTable[nCode - 0x80][eCharSet - 1];
}

// The byte 0x15 of a PC set is the section sign; the byte that shows it in the target set.
inline BYTE ConvertSectionSign(CharSet eTarget)
{
    switch (eTarget)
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
inline char ConvertStringChar(char c, CharSet eSource, CharSet eTarget)
{
    const BYTE nByte = static_cast<BYTE>(c);
    if (nByte >= 0x80)
    {
        const WChar nCode = ByteToCode(nByte, eSource);
        if (nCode < 0x80)
            return nCode ? static_cast<char>(nCode) : c;
        const BYTE nTarget = CodeToByte(nCode, eTarget);
        return nTarget ? static_cast<char>(nTarget) : c;
    }
    if (nByte == 0x15 && IsPcCharSet(eSource))
        return static_cast<char>(ConvertSectionSign(eTarget));
    return c;
}

// Code of a byte in a set 1-8 (bytes below 0x80 are their own code).
inline WChar WidenChar(char c, CharSet eCharSet)
{
    const BYTE nByte = static_cast<BYTE>(c);
    return nByte < 0x80 ? nByte : ByteToCode(nByte, eCharSet);
}

// Byte of a code in a set 1-8; a blank where the set lacks the character.
inline char NarrowChar(WChar nCode, CharSet eCharSet)
{
    if (nCode < 0x80)
        return static_cast<char>(nCode);
    if (nCode < kCodeLimit)
    {
        const BYTE nByte = CodeToByte(nCode, eCharSet);
        return nByte ? static_cast<char>(nByte) : ' ';
    }
    return ' ';
}

inline void NarrowChars(const WChar* pCodes, char* pOut, USHORT nCount, CharSet eCharSet)
{
    for (USHORT i = 0; i < nCount; ++i)
        pOut[i] = NarrowChar(pCodes[i], eCharSet);
}
} // namespace tools::detail
