// String: case, classes, numbers, search, tokens, comparison, character sets and line ends.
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

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char FoldToUpper(char c)
{
    return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

USHORT CompareResult(int diff)
{
    return diff == 0 ? 0 : diff > 0 ? 1 : 2;
}

USHORT CompareTexts(const char* text1, const char* text2, USHORT count)
{
    if (!text2)
        text2 = "";
    // strcmp and strncmp compare the bytes as unsigned values and stop at the first NUL.
    return CompareResult(count == STRING_LEN ? std::strcmp(text1, text2) : std::strncmp(text1, text2, count));
}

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

// Position of the pattern (taken as a zero-terminated text of at most patLen characters) in
// the text from index on, where the rest of the text is at least patLen long.
USHORT SearchText(const char* chars, USHORT len, const char* pat, USHORT patLen, USHORT index)
{
    if (patLen == 0 || index >= len || len - index < patLen)
        return STRING_NOTFOUND;
    if (patLen == 1)
    {
        const void* p = std::memchr(chars + index, *pat, len - index);
        return p ? static_cast<USHORT>(static_cast<const char*>(p) - chars) : STRING_NOTFOUND;
    }
    // A NUL inside the pattern ends it, as it would end a zero-terminated text; the text must
    // then hold a NUL there too.
    const size_t effective = strnlen(pat, patLen);
    const size_t compareLen = effective < patLen ? effective + 1 : patLen;
    const char* last = chars + (len - patLen);
    for (const char* p = chars + index; p <= last; ++p)
    {
        p = static_cast<const char*>(std::memchr(p, *pat, last - p + 1));
        if (!p)
            break;
        // The last compared character first: it turns most near misses away cheaply.
        if (p[compareLen - 1] == pat[compareLen - 1] && std::memcmp(p, pat, compareLen - 1) == 0)
            return static_cast<USHORT>(p - chars);
    }
    return STRING_NOTFOUND;
}

USHORT MatchTexts(const char* own, USHORT ownLen, const char* otherText, size_t otherLen)
{
    for (USHORT i = 0; i < ownLen; ++i)
    {
        if (i >= otherLen || own[i] != otherText[i])
            return i;
    }
    return STRING_NOTFOUND;
}

CharSet ResolveCharSet(CharSet charSet)
{
    return charSet == CHARSET_SYSTEM ? GetSystemCharSet() : charSet;
}
} // namespace

String& String::ToUpper()
{
    for (char* p = m_data->Text(); *p; ++p)
    {
        if (IsAsciiLower(*p))
        {
            p = MakeUniqueAt(p);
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
            p = MakeUniqueAt(p);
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
            p = MakeUniqueAt(p);
            *p = '0';
        }
    }
    return *this;
}

String& String::ZeroToSpace()
{
    for (char* p = m_data->Text(); *p; ++p)
    {
        if (*p == '0')
        {
            p = MakeUniqueAt(p);
            *p = ' ';
        }
    }
    return *this;
}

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

BOOL String::IsPrintable(char c, CharSet charSet)
{
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F)
        return TRUE;
    charSet = ResolveCharSet(charSet);
    if (charSet == CHARSET_MAC)
        return b >= 0x11 && b <= 0x14;
    if (charSet >= CHARSET_IBMPC_437 && charSet <= CHARSET_IBMPC_865)
        return b == 0x14 || b == 0x15;
    return FALSE;
}

BOOL String::IsPrintable(CharSet charSet) const
{
    charSet = ResolveCharSet(charSet);
    const char* chars = GetStr();
    for (USHORT i = 0; i < Len(); ++i)
    {
        if (!IsPrintable(chars[i], charSet))
            return FALSE;
    }
    return TRUE;
}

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
    if (negative)
        value = 0u - value;
    return static_cast<LONG>(value);
}

String::operator SHORT() const
{
    return static_cast<SHORT>(operator LONG());
}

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
    return SearchText(GetStr(), Len(), other.GetStr(), other.Len(), index);
}

USHORT String::Search(const char* str, USHORT index) const
{
    if (!str)
        return STRING_NOTFOUND;
    return SearchText(GetStr(), Len(), str, static_cast<USHORT>(strnlen(str, 0xFFFF)), index);
}

USHORT String::Search(char c, USHORT index) const
{
    return SearchText(GetStr(), Len(), &c, 1, index);
}

USHORT String::Match(const String& other) const
{
    return MatchTexts(GetStr(), Len(), other.GetStr(), other.Len());
}

USHORT String::Match(const char* str) const
{
    return MatchTexts(GetStr(), Len(), str ? str : "", str ? strnlen(str, Len()) : 0);
}

USHORT String::GetTokenCount(char sep) const
{
    if (Len() == 0)
        return 0;
    const char* chars = GetStr();
    USHORT count = 1;
    for (USHORT i = 0; i < Len(); ++i)
    {
        if (chars[i] == sep)
            ++count;
    }
    return count;
}

String String::GetToken(USHORT token, char sep, USHORT& index) const
{
    const USHORT len = Len();
    if (index == STRING_NOTFOUND)
        return String();
    const char* chars = GetStr();
    USHORT start = index;
    for (USHORT found = 0; found < token; ++found)
    {
        const USHORT sepPos = start < len ? Search(sep, start) : STRING_NOTFOUND;
        if (sepPos == STRING_NOTFOUND)
        {
            index = STRING_NOTFOUND;
            return String();
        }
        start = sepPos + 1;
    }
    const USHORT end = start < len ? Search(sep, start) : STRING_NOTFOUND;
    if (end == STRING_NOTFOUND)
    {
        index = STRING_NOTFOUND;
        return String(*this, start, len - start);
    }
    index = end + 1;
    return String(chars + start, static_cast<USHORT>(end - start));
}

USHORT String::Compare(const String& other, USHORT count) const
{
    return CompareTexts(GetStr(), other.GetStr(), count);
}

USHORT String::Compare(const char* str, USHORT count) const
{
    return CompareTexts(GetStr(), str, count);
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
    if (str1.m_data == str2.m_data)
        return true;
    if (str1.Len() != str2.Len())
        return false;
    return std::strcmp(str1.GetStr(), str2.GetStr()) == 0;
}

bool operator<(const String& str1, const String& str2)
{
    return str1.m_data != str2.m_data && std::strcmp(str1.GetStr(), str2.GetStr()) < 0;
}

bool operator>(const String& str1, const String& str2)
{
    return str1.m_data != str2.m_data && std::strcmp(str1.GetStr(), str2.GetStr()) > 0;
}

bool operator==(const String& other, const char* str)
{
    return std::strcmp(other.GetStr(), str ? str : "") == 0;
}

bool operator==(const char* str, const String& other)
{
    return other == str;
}

bool operator<(const String& other, const char* str)
{
    return std::strcmp(other.GetStr(), str ? str : "") < 0;
}

bool operator<(const char* str, const String& other)
{
    return std::strcmp(str ? str : "", other.GetStr()) < 0;
}

bool operator>(const String& other, const char* str)
{
    return std::strcmp(other.GetStr(), str ? str : "") > 0;
}

bool operator>(const char* str, const String& other)
{
    return std::strcmp(str ? str : "", other.GetStr()) > 0;
}

String& String::Convert(CharSet source, CharSet target)
{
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
                p = MakeUniqueAt(p);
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
        const char c = byteMap[static_cast<unsigned char>(*p)];
        if (c != *p)
        {
            p = MakeUniqueAt(p);
            *p = c;
        }
    }
    return *this;
}

String& String::ConvertLineEnd(LineEnd lineEnd)
{
    if (lineEnd != LINEEND_CR && lineEnd != LINEEND_LF && lineEnd != LINEEND_CRLF)
        return *this;
    const char* chars = GetStr();
    const USHORT len = Len();
    const USHORT endLen = lineEnd == LINEEND_CRLF ? 2 : 1;
    // First pass: the resulting length, and whether any line end differs from the wanted form.
    ULONG newLen = 0;
    bool differs = false;
    for (USHORT i = 0; i < len; ++i)
    {
        const char c = chars[i];
        if (c == '\r' || c == '\n')
        {
            const bool pair =
                i + 1 < len && (chars[i + 1] == '\r' || chars[i + 1] == '\n') && chars[i + 1] != c;
            if (lineEnd == LINEEND_CR)
                differs |= c == '\n' || pair;
            else if (lineEnd == LINEEND_LF)
                differs |= c == '\r' || pair;
            else
                differs |= !(c == '\r' && pair);
            if (pair)
                ++i;
            newLen += endLen;
        }
        else
        {
            ++newLen;
        }
        if (newLen >= STRING_MAXLEN)
            return *this;
    }
    if (!differs)
        return *this;
    StringData* newData = AllocStringData(static_cast<USHORT>(newLen));
    char* out = newData->Text();
    for (USHORT i = 0; i < len; ++i)
    {
        const char c = chars[i];
        if (c == '\r' || c == '\n')
        {
            if (i + 1 < len && (chars[i + 1] == '\r' || chars[i + 1] == '\n') && chars[i + 1] != c)
                ++i;
            if (lineEnd == LINEEND_CR || lineEnd == LINEEND_CRLF)
                *out++ = '\r';
            if (lineEnd == LINEEND_LF || lineEnd == LINEEND_CRLF)
                *out++ = '\n';
        }
        else
        {
            *out++ = c;
        }
    }
    SetData(newData);
    return *this;
}
