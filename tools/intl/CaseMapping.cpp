/*
 * Changes the case of 8-bit texts and tests their character classes by way of wider character
 * codes. A byte is widened to its code, the code is mapped or classified by fixed ranges up to
 * 382, and for mapping it is narrowed back to a byte of the same set. The two mapping functions
 * share MapCase and the Is functions share Every, differing only in the test they pass. ASCII case
 * is handled on the byte itself, so the mapping and small-letter ranges leave ASCII out.
 */
#include "tools/intl/CaseMapping.h"

#include "tools/text/CharSetTables.h"

namespace
{
// Outside the sets 1-8 a byte counts as the code of the same number.
WChar WidenChar(char c, CharSet charSet)
{
    // Without the cast to BYTE, a char above 0x7F could be negative where char is signed and widen
    // to a wrong code.
    return tools::detail::IsTableCharSet(charSet) ? tools::detail::WidenChar(c, charSet)
                                                  : static_cast<BYTE>(c);
}

// A result of 0 tells MapCase that there is no byte for the code. Outside the table sets, 255 maps
// to the capital 376, which does not fit in a byte, so that character stays as it is.
BYTE NarrowCode(WChar code, CharSet charSet)
{
    if (code < 0x80)
        return static_cast<BYTE>(code);
    if (tools::detail::IsTableCharSet(charSet))
        return tools::detail::CodeToByte(code, charSet);
    return code < 0x100 ? static_cast<BYTE>(code) : 0;
}

// From 257 on, capitals and small letters alternate, and the parity of the small ones flips
// between the ranges: 257 gives 256, but 314 gives 313. The division sign 247 is left out, and 255
// has its capital far away at 376.
WChar UpperCode(WChar c)
{
    if ((c >= 224 && c <= 246) || (c >= 248 && c <= 254))
        return static_cast<WChar>(c - 32);
    if (c == 255)
        return 376;
    if ((c >= 257 && c <= 311 && c % 2 == 1) || (c >= 314 && c <= 328 && c % 2 == 0) ||
        (c >= 331 && c <= 375 && c % 2 == 1) || c == 378 || c == 380 || c == 382)
        return static_cast<WChar>(c - 1);
    return c;
}

WChar LowerCode(WChar c)
{
    if ((c >= 192 && c <= 214) || (c >= 216 && c <= 222))
        return static_cast<WChar>(c + 32);
    if (c == 376)
        return 255;
    if ((c >= 256 && c <= 310 && c % 2 == 0) || (c >= 313 && c <= 327 && c % 2 == 1) ||
        (c >= 330 && c <= 374 && c % 2 == 0) || c == 377 || c == 379 || c == 381)
        return static_cast<WChar>(c + 1);
    return c;
}

// Wider than what UpperCode can change: 312 and 329 count as small although they have no single
// capital here. Sharp s (223) is in neither this set nor the capital one, so it passes both the
// upper and the lower test.
bool IsSmallCode(WChar c)
{
    return (c >= 224 && c <= 246) || (c >= 248 && c <= 255) || (c >= 257 && c <= 311 && c % 2 == 1) ||
           (c >= 312 && c <= 328 && c % 2 == 0) || (c >= 329 && c <= 375 && c % 2 == 1) || c == 378 ||
           c == 380 || c == 382;
}

bool IsCapitalCode(WChar c)
{
    return (c >= 65 && c <= 90) || (c >= 192 && c <= 214) || (c >= 216 && c <= 222) ||
           (c >= 256 && c <= 310 && c % 2 == 0) || (c >= 313 && c <= 327 && c % 2 == 1) ||
           (c >= 330 && c <= 376 && c % 2 == 0) || c == 377 || c == 379 || c == 381;
}

// 215 and 247, the multiplication and division signs, are the gaps in the range from 192 to 382.
bool IsLetterCode(WChar c)
{
    return (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || (c >= 192 && c <= 214) ||
           (c >= 216 && c <= 246) || (c >= 248 && c <= 382);
}

// One byte replaces one byte, so the length never changes. The buffer is requested only at the
// first real change, so a text already in the wanted case is not touched.
void MapCase(String& text, CharSet charSet, bool upper)
{
    char* writable = nullptr;
    for (USHORT i = 0; i < text.Len(); ++i)
    {
        const BYTE old = static_cast<BYTE>(text.GetStr()[i]);
        BYTE now = old;
        if (old < 0x80)
        {
            if (upper && old >= 'a' && old <= 'z')
                now = static_cast<BYTE>(old - 32);
            else if (!upper && old >= 'A' && old <= 'Z')
                now = static_cast<BYTE>(old + 32);
        }
        else
        {
            const WChar code = WidenChar(static_cast<char>(old), charSet);
            const WChar mapped = upper ? UpperCode(code) : LowerCode(code);
            // Narrowing only when the code changed keeps a byte without a case partner from going
            // through the table and back.
            if (mapped != code)
                now = NarrowCode(mapped, charSet);
        }
        // Writing the 0 of a failed narrowing would put a terminator in the middle of the text.
        if (now != 0 && now != old)
        {
            if (!writable)
                writable = text.GetCharStr(); // unique before the first change
            writable[i] = static_cast<char>(now);
        }
    }
}

// Stops at the first character that fails. The test gets both the raw byte and its code, so each
// caller can choose the one it needs.
template <typename Test> BOOL Every(const String& text, CharSet charSet, Test test)
{
    for (USHORT i = 0; i < text.Len(); ++i)
        if (!test(static_cast<BYTE>(text.GetStr()[i]), WidenChar(text.GetStr()[i], charSet)))
            return FALSE;
    return TRUE;
}
} // namespace

void ToUpperByLanguage(String& text, CharSet charSet, USHORT)
{
    MapCase(text, charSet, true);
}

void ToLowerByLanguage(String& text, CharSet charSet, USHORT)
{
    MapCase(text, charSet, false);
}

// Looks for a small letter rather than demanding capitals, so "A-1" passes, and "123" passes here
// and in IsLowerByLanguage alike.
BOOL IsUpperByLanguage(const String& text, CharSet charSet, USHORT)
{
    return Every(text, charSet,
                 [](BYTE byte, WChar code)
                 { return byte < 0x80 ? !(byte >= 'a' && byte <= 'z') : !IsSmallCode(code); });
}

BOOL IsLowerByLanguage(const String& text, CharSet charSet, USHORT)
{
    return Every(text, charSet,
                 [](BYTE byte, WChar code)
                 { return byte < 0x80 ? !(byte >= 'A' && byte <= 'Z') : !IsCapitalCode(code); });
}

// Every character must be a letter, so a single space or digit gives FALSE.
BOOL IsAlphaByLanguage(const String& text, CharSet charSet, USHORT)
{
    return Every(text, charSet, [](BYTE, WChar code) { return IsLetterCode(code); });
}

BOOL IsNumericByLanguage(const String& text, CharSet charSet, USHORT)
{
    return Every(text, charSet, [](BYTE byte, WChar) { return byte >= '0' && byte <= '9'; });
}

BOOL IsAlphaNumericByLanguage(const String& text, CharSet charSet, USHORT)
{
    return Every(text, charSet,
                 [](BYTE, WChar code) { return IsLetterCode(code) || (code >= 48 && code <= 57); });
}
