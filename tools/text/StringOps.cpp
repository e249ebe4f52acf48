// String: case, classes, numbers, search, tokens, comparison and character sets.
#include "tools/text/String.h"

#include "tools/text/CharSetTables.h"
#include "tools/text/StringBuffer.h"

#include <cstring>

using namespace tools::detail;

namespace
{
bool IsAsciiLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Counts the blank and the codes 9 to 13, tab to carriage return, whatever the locale.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Folds only a to z; a byte from 0x80 on comes back unchanged, so in ICompare an accented letter
// does not match its capital.
char FoldToUpper(char c)
{
    return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// Returns 0 for equal texts, 1 when text1 sorts after text2 and 2 when it sorts before. The count
// also picks the order: against "z", the byte 0xE9 counts as -23, below 90, with STRING_LEN and
// gives 2, but as 233, above 90, with a count of 1 and gives 1.
USHORT ICompareTexts(const char* text1, const char* text2, USHORT count)
{
    if (!text2)
        text2 = "";
    if (count == STRING_LEN)
    {
        // Over the whole texts the folded bytes compare as signed values.
        for (;; ++text1, ++text2)
        {
            const signed char c1 = static_cast<signed char>(FoldToUpper(*text1));
            const signed char c2 = static_cast<signed char>(FoldToUpper(*text2));
            if (c1 != c2)
                return c1 > c2 ? 1 : 2;
            if (c1 == 0)
                return 0;
        }
    }
    for (USHORT i = 0; i < count; ++i)
    {
        const unsigned char c1 = static_cast<unsigned char>(FoldToUpper(text1[i]));
        const unsigned char c2 = static_cast<unsigned char>(FoldToUpper(text2[i]));
        if (c1 != c2)
            return c1 > c2 ? 1 : 2;
        if (c1 == 0)
            break;
    }
    return 0;
}

CharSet ResolveCharSet(CharSet charSet)
{
    return charSet == CHARSET_SYSTEM ? GetSystemCharSet() : charSet;
}
} // namespace

// Scans to the first NUL and asks for a private buffer only at a character that changes, so a text
// without lower-case letters goes on sharing its buffer. ToLower, SpaceToZero, ZeroToSpace and
// Convert work the same way.
String& String::ToUpper()
{
    for (char* p = m_data->Text(); *p; ++p)
    {
        if (IsAsciiLower(*p))
        {
            // UniqueAt may move the text to a new buffer, so the scan goes on from the pointer it
            // returns; the old one could still point into a text that others share.
            p = StringText::UniqueAt(m_data, p);
            *p = FoldToUpper(*p);
        }
    }
    return *this;
}

String& String::ToLower()
{
    for (char* p = m_data->Text(); *p; ++p)
    {
        if (IsAsciiUpper(*p))
        {
            p = StringText::UniqueAt(m_data, p);
            *p = static_cast<char>(*p - 'A' + 'a');
        }
    }
    return *this;
}

String String::Upper() const
{
    String copy(*this);
    copy.ToUpper();
    return copy;
}

String String::Lower() const
{
    String copy(*this);
    copy.ToLower();
    return copy;
}

String& String::SpaceToZero()
{
    for (char* p = m_data->Text(); *p; ++p)
    {
        if (*p == ' ')
        {
            p = StringText::UniqueAt(m_data, p);
            *p = '0';
        }
    }
    return *this;
}

// Takes zeros inside and at the end of a number too: "0100" becomes " 1  ".
String& String::ZeroToSpace()
{
    for (char* p = m_data->Text(); *p; ++p)
    {
        if (*p == '0')
        {
            p = StringText::UniqueAt(m_data, p);
            *p = ' ';
        }
    }
    return *this;
}

// An empty text passes, since no character fails; the class tests below treat it the same way. A
// letter from 0x80 on fails.
BOOL String::IsAlpha() const
{
    for (const char* p = GetStr(); *p; ++p)
    {
        if (!IsAsciiLower(*p) && !IsAsciiUpper(*p))
            return FALSE;
    }
    return TRUE;
}

BOOL String::IsNumeric() const
{
    for (const char* p = GetStr(); *p; ++p)
    {
        if (!IsAsciiDigit(*p))
            return FALSE;
    }
    return TRUE;
}

BOOL String::IsAlphaNumeric() const
{
    for (const char* p = GetStr(); *p; ++p)
    {
        if (!IsAsciiLower(*p) && !IsAsciiUpper(*p) && !IsAsciiDigit(*p))
            return FALSE;
    }
    return TRUE;
}

// Looks for a lower-case letter rather than requiring capitals, so "A-1" passes, and "123" passes
// both here and in IsLower.
BOOL String::IsUpper() const
{
    for (const char* p = GetStr(); *p; ++p)
    {
        if (IsAsciiLower(*p))
            return FALSE;
    }
    return TRUE;
}

BOOL String::IsLower() const
{
    for (const char* p = GetStr(); *p; ++p)
    {
        if (IsAsciiUpper(*p))
            return FALSE;
    }
    return TRUE;
}

// Bytes from 0x20 on except 0x7F pass in every set, so the character set matters only for the
// control bytes and 0x7F.
BOOL String::IsPrintable(char c, CharSet charSet)
{
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F)
        return TRUE;
    charSet = ResolveCharSet(charSet);
    if (charSet == CHARSET_MAC)
        return b >= 0x11 && b <= 0x14;
    // A range test, so it relies on the PC code pages having neighbouring values in CharSet, with
    // 437 first and 865 last.
    if (charSet >= CHARSET_IBMPC_437 && charSet <= CHARSET_IBMPC_865)
        return b == 0x14 || b == 0x15;
    return FALSE;
}

BOOL String::IsPrintable(CharSet charSet) const
{
    charSet = ResolveCharSet(charSet);
    const char* chars = GetStr();
    // Goes by the length, not by the terminator: a NUL inside the text is tested like any
    // character and makes the result FALSE.
    for (USHORT i = 0; i < Len(); ++i)
    {
        if (!IsPrintable(chars[i], charSet))
            return FALSE;
    }
    return TRUE;
}

// Skips white space, takes at most one sign and reads digits up to the first other character: "
// -12ab" gives -12, while "--5" and "abc" give 0.
String::operator LONG() const
{
    const char* p = GetStr();
    while (IsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Unsigned arithmetic wraps modulo 2^32 without undefined behaviour.
    ULONG value = 0;
    for (; IsAsciiDigit(*p); ++p)
        value = value * 10 + static_cast<ULONG>(*p - '0');
    // Negating before the cast also covers the lowest value: "-2147483648" leaves 0x80000000,
    // whose negation has the same bits and becomes the smallest LONG.
    if (negative)
        value = 0u - value;
    return static_cast<LONG>(value);
}

// Keeps the low 16 bits: "40000" gives -25536.
String::operator SHORT() const
{
    return static_cast<SHORT>(operator LONG());
}

// Unlike the LONG conversion it skips neither white space nor a sign, so " 5" and "+5" both give
// 0.
String::operator ULONG() const
{
    ULONG value = 0;
    for (const char* p = GetStr(); IsAsciiDigit(*p); ++p)
        value = value * 10 + static_cast<ULONG>(*p - '0');
    return value;
}

String::operator USHORT() const
{
    return static_cast<USHORT>(operator ULONG());
}

USHORT String::Search(const String& other, USHORT index) const
{
    return StringText::Search(m_data, other.GetStr(), other.Len(), index);
}

USHORT String::Search(const char* str, USHORT index) const
{
    return StringText::SearchText(m_data, str, index);
}

USHORT String::Search(char c, USHORT index) const
{
    // c has no terminator behind it, so it goes in as a counted text of length 1.
    return StringText::Search(m_data, &c, 1, index);
}

USHORT String::Match(const String& other) const
{
    return StringText::Match(m_data, other.GetStr(), other.Len());
}

USHORT String::Match(const char* str) const
{
    return StringText::MatchText(m_data, str);
}

USHORT String::GetTokenCount(char sep) const
{
    return StringText::TokenCount(m_data, sep);
}

String String::GetToken(USHORT token, char sep, USHORT& index) const
{
    // Both are read only after FindToken has returned true. index goes on by reference, so where
    // it stands afterwards is decided by FindToken alone.
    USHORT start, count;
    if (!StringText::FindToken(m_data, token, sep, index, start, count))
        return String();
    return String(*this, start, count);
}

USHORT String::Compare(const String& other, USHORT count) const
{
    return StringText::Compare(GetStr(), other.GetStr(), count);
}

USHORT String::Compare(const char* str, USHORT count) const
{
    return StringText::Compare(GetStr(), str, count);
}

USHORT String::ICompare(const String& other, USHORT count) const
{
    return ICompareTexts(GetStr(), other.GetStr(), count);
}

USHORT String::ICompare(const char* str, USHORT count) const
{
    return ICompareTexts(GetStr(), str, count);
}

bool operator==(const String& str1, const String& str2)
{
    return StringText::Equal(str1.m_data, str2.m_data);
}

bool operator<(const String& str1, const String& str2)
{
    return StringText::Less(str1.m_data, str2.m_data);
}

bool operator>(const String& str1, const String& str2)
{
    return StringText::Greater(str1.m_data, str2.m_data);
}

bool operator==(const String& other, const char* str)
{
    return StringText::OrderTexts(other.GetStr(), str) == 0;
}

bool operator==(const char* str, const String& other)
{
    return other == str;
}

bool operator<(const String& other, const char* str)
{
    return StringText::OrderTexts(other.GetStr(), str) < 0;
}

bool operator<(const char* str, const String& other)
{
    return StringText::OrderTexts(str, other.GetStr()) < 0;
}

bool operator>(const String& other, const char* str)
{
    return StringText::OrderTexts(other.GetStr(), str) > 0;
}

bool operator>(const char* str, const String& other)
{
    return StringText::OrderTexts(str, other.GetStr()) > 0;
}

String& String::Convert(CharSet source, CharSet target)
{
    // These two values leave the text as it is and are tested before any look-up of the system
    // set.
    if (source == CHARSET_DONTKNOW || source == CHARSET_DONTCONVERT || target == CHARSET_DONTKNOW ||
        target == CHARSET_DONTCONVERT)
        return *this;
    source = ResolveCharSet(source);
    target = ResolveCharSet(target);
    if (source == target || !IsTableCharSet(source) || !IsTableCharSet(target))
        return *this;
    if (Len() < 256)
    {
        for (char* p = m_data->Text(); *p; ++p)
        {
            const char c = ConvertStringChar(*p, source, target);
            if (c != *p)
            {
                p = StringText::UniqueAt(m_data, p);
                *p = c;
            }
        }
        return *this;
    }
    // Long texts pay for the 256 look-ups of the pair once.
    char byteMap[256];
    for (int b = 0; b < 256; ++b)
        byteMap[b] = ConvertStringChar(static_cast<char>(b), source, target);
    for (char* p = m_data->Text(); *p; ++p)
    {
        // The cast keeps the index within 0 to 255; where char is signed, 0xE9 would otherwise
        // index at -23.
        const char c = byteMap[static_cast<unsigned char>(*p)];
        if (c != *p)
        {
            p = StringText::UniqueAt(m_data, p);
            *p = c;
        }
    }
    return *this;
}
