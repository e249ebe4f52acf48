// String: case, classes, numbers, search, tokens, comparison, character sets and line ends.
#include "tools/String.h"

#include "tools/CharSetTables.h"
#include "tools/StringBuffer.h"

#include <cstring>

using namespace tools::detail;

namespace
{
// The letter tests know only the ASCII ranges, so bytes from 0x80 up count as neither upper nor
// lower case and the case methods leave them alone.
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

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char FoldToUpper(char c)
{
    return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only the sign of nDiff is used, since strcmp promises nothing about the size of its result.
USHORT CompareResult(int nDiff)
{
    return nDiff == 0 ? 0 : nDiff > 0 ? 1 : 2;
}

// STRING_LEN as count selects the whole texts, and a count of 0 makes any two texts equal. A null
// pStr2 stands for the empty text.
USHORT CompareTexts(const char* pStr1, const char* pStr2, USHORT nCount)
{
    if (!pStr2)
        pStr2 = "";
    // strcmp and strncmp compare the bytes as unsigned values and stop at the first NUL.
    return CompareResult(nCount == STRING_LEN ? std::strcmp(pStr1, pStr2)
                                              : std::strncmp(pStr1, pStr2, nCount));
}

// Compares without regard to ASCII case, but the two branches order bytes from 0x80 up
// differently. Byte 0xE4 against 'a' over the whole texts is -28 against 65 and gives 2; with a
// count of 1 it is 228 against 65 and gives 1.
USHORT ICompareTexts(const char* pStr1, const char* pStr2, USHORT nCount)
{
    if (!pStr2)
        pStr2 = "";
    if (nCount == STRING_LEN)
    {
        // Over the whole texts the folded bytes compare as signed values.
        for (;; ++pStr1, ++pStr2)
        {
            const signed char c1 = static_cast<signed char>(FoldToUpper(*pStr1));
            const signed char c2 = static_cast<signed char>(FoldToUpper(*pStr2));
            if (c1 != c2)
                return c1 > c2 ? 1 : 2;
            // The bytes are equal here, so one zero means that both texts end together.
            if (c1 == 0)
                return 0;
        }
    }
    for (USHORT i = 0; i < nCount; ++i)
    {
        const unsigned char c1 = static_cast<unsigned char>(FoldToUpper(pStr1[i]));
        const unsigned char c2 = static_cast<unsigned char>(FoldToUpper(pStr2[i]));
        if (c1 != c2)
            return c1 > c2 ? 1 : 2;
        if (c1 == 0)
            break;
    }
    return 0;
}

// Position of the pattern (taken as a zero-terminated text of at most nPatLen characters) in
// the text from nIndex on, where the rest of the text is at least nPatLen long.
USHORT SearchText(const char* pText, USHORT nLen, const char* pPat, USHORT nPatLen, USHORT nIndex)
{
    // The order of the tests matters: nLen - nIndex is only taken once nIndex is known to lie
    // inside the text.
    if (nPatLen == 0 || nIndex >= nLen || nLen - nIndex < nPatLen)
        return STRING_NOTFOUND;
    // A single character is looked for by length alone, so even a NUL inside the text can be
    // found.
    if (nPatLen == 1)
    {
        const void* p = std::memchr(pText + nIndex, *pPat, nLen - nIndex);
        return p ? static_cast<USHORT>(static_cast<const char*>(p) - pText) : STRING_NOTFOUND;
    }
    // A NUL inside the pattern ends it, as it would end a zero-terminated text; the text must
    // then hold a NUL there too.
    const size_t nEffective = strnlen(pPat, nPatLen);
    // For the pattern a, b, NUL, c with nPatLen 4, nEffective is 2 and nCompare 3: a, b and the
    // NUL must match, while c is ignored. The full 4 still limits where a match may start.
    const size_t nCompare = nEffective < nPatLen ? nEffective + 1 : nPatLen;
    // Last start at which the whole pattern length fits: a text of 10 and a pattern of 3 give
    // offset 7.
    const char* pLast = pText + (nLen - nPatLen);
    for (const char* p = pText + nIndex; p <= pLast; ++p)
    {
        // The count covers start positions only, so memchr cannot return a place behind pLast.
        p = static_cast<const char*>(std::memchr(p, *pPat, pLast - p + 1));
        if (!p)
            break;
        // The last compared character first: it turns most near misses away cheaply.
        if (p[nCompare - 1] == pPat[nCompare - 1] && std::memcmp(p, pPat, nCompare - 1) == 0)
            return static_cast<USHORT>(p - pText);
    }
    return STRING_NOTFOUND;
}

// Returns the first index at which the own text differs from the other, or STRING_NOTFOUND if the
// whole own text begins the other one. Own "abc" against "abd" gives 2, against "ab" also 2, and
// own "ab" against "abd" gives STRING_NOTFOUND.
USHORT MatchTexts(const char* pOwn, USHORT nOwn, const char* pOther, size_t nOther)
{
    for (USHORT i = 0; i < nOwn; ++i)
    {
        if (i >= nOther || pOwn[i] != pOther[i])
            return i;
    }
    return STRING_NOTFOUND;
}

CharSet ResolveCharSet(CharSet eCharSet)
{
    return eCharSet == CHARSET_SYSTEM ? GetSystemCharSet() : eCharSet;
}
} // namespace

// Scans the buffer in place and makes it private only at the first letter that has to change, so a
// text without lower case letters stays shared.
String& String::ToUpper()
{
    for (char* p = m_pData->Text(); *p; ++p)
    {
        if (IsAsciiLower(*p))
        {
            // The scan must go on with the returned pointer, because the text may now lie in
            // another buffer.
            p = MakeUniqueAt(p);
            *p = FoldToUpper(*p);
        }
    }
    return *this;
}

// Works as ToUpper does, unsharing only when an upper case letter turns up.
String& String::ToLower()
{
    for (char* p = m_pData->Text(); *p; ++p)
    {
        if (IsAsciiUpper(*p))
        {
            p = MakeUniqueAt(p);
            *p = static_cast<char>(*p - 'A' + 'a');
        }
    }
    return *this;
}

// The copy takes the changes, and copy on write keeps them away from this String.
String String::Upper() const
{
    String aCopy(*this);
    aCopy.ToUpper();
    return aCopy;
}

String String::Lower() const
{
    String aCopy(*this);
    aCopy.ToLower();
    return aCopy;
}

// Changes spaces at any place, not just leading ones: " 1 2" becomes "0102".
String& String::SpaceToZero()
{
    for (char* p = m_pData->Text(); *p; ++p)
    {
        if (*p == ' ')
        {
            p = MakeUniqueAt(p);
            *p = '0';
        }
    }
    return *this;
}

// Zeros inside a number go too: "105" becomes "1 5".
String& String::ZeroToSpace()
{
    for (char* p = m_pData->Text(); *p; ++p)
    {
        if (*p == '0')
        {
            p = MakeUniqueAt(p);
            *p = ' ';
        }
    }
    return *this;
}

// An empty text gives TRUE, as no character fails the test; the same holds for the other class
// tests below.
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

// Asks only that no lower case letter occurs, so "A-1" passes, and "123" passes both this and
// IsLower.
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

BOOL String::IsPrintable(char c, CharSet eCharSet)
{
    const unsigned char b = static_cast<unsigned char>(c);
    // These bytes count as printable in every set, so the set is resolved only for control codes
    // and 0x7F.
    if (b >= 0x20 && b != 0x7F)
        return TRUE;
    eCharSet = ResolveCharSet(eCharSet);
    if (eCharSet == CHARSET_MAC)
        return b >= 0x11 && b <= 0x14;
    // The range test relies on the enumerators from CHARSET_IBMPC_437 to CHARSET_IBMPC_865 being
    // numbered without foreign sets between them.
    if (eCharSet >= CHARSET_IBMPC_437 && eCharSet <= CHARSET_IBMPC_865)
        return b == 0x14 || b == 0x15;
    return FALSE;
}

// Runs over Len() rather than to the first NUL, so an embedded NUL is tested as well and gives
// FALSE. The set is resolved once, ahead of the loop.
BOOL String::IsPrintable(CharSet eCharSet) const
{
    eCharSet = ResolveCharSet(eCharSet);
    const char* pText = GetStr();
    for (USHORT i = 0; i < Len(); ++i)
    {
        if (!IsPrintable(pText[i], eCharSet))
            return FALSE;
    }
    return TRUE;
}

// Stops at the first character that is no digit and gives 0 if there is none: "  -12x" yields -12.
String::operator LONG() const
{
    const char* p = GetStr();
    while (IsSpace(*p))
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';
    // Unsigned arithmetic wraps modulo 2^32 without undefined behaviour.
    ULONG nValue = 0;
    for (; IsAsciiDigit(*p); ++p)
        nValue = nValue * 10 + static_cast<ULONG>(*p - '0');
    // Negating before the cast also covers the smallest value: "-2147483648" reaches 0x80000000,
    // stays so when negated and casts to -2147483648.
    if (bNegative)
        nValue = 0u - nValue;
    return static_cast<LONG>(nValue);
}

// Keeps the low 16 bits of the LONG value: "40000" becomes -25536.
String::operator SHORT() const
{
    return static_cast<SHORT>(operator LONG());
}

// With neither white space nor sign skipped, " 12" and "-5" both give 0.
String::operator ULONG() const
{
    ULONG nValue = 0;
    for (const char* p = GetStr(); IsAsciiDigit(*p); ++p)
        nValue = nValue * 10 + static_cast<ULONG>(*p - '0');
    return nValue;
}

// Keeps the low 16 bits, so "65537" becomes 1.
String::operator USHORT() const
{
    return static_cast<USHORT>(operator ULONG());
}

USHORT String::Search(const String& rStr, USHORT nIndex) const
{
    return SearchText(GetStr(), Len(), rStr.GetStr(), rStr.Len(), nIndex);
}

// The length is capped at 0xFFFF so that the cast to USHORT cannot wrap.
USHORT String::Search(const char* pStr, USHORT nIndex) const
{
    if (!pStr)
        return STRING_NOTFOUND;
    return SearchText(GetStr(), Len(), pStr, static_cast<USHORT>(strnlen(pStr, 0xFFFF)), nIndex);
}

USHORT String::Search(char c, USHORT nIndex) const
{
    return SearchText(GetStr(), Len(), &c, 1, nIndex);
}

USHORT String::Match(const String& rStr) const
{
    return MatchTexts(GetStr(), Len(), rStr.GetStr(), rStr.Len());
}

// MatchTexts looks at no index from Len() on, so pStr need not be measured further than that.
USHORT String::Match(const char* pStr) const
{
    return MatchTexts(GetStr(), Len(), pStr ? pStr : "", pStr ? strnlen(pStr, Len()) : 0);
}

// A text that is not empty has one token more than separators, empty tokens included: ";" has two.
USHORT String::GetTokenCount(char cSep) const
{
    if (Len() == 0)
        return 0;
    const char* pText = GetStr();
    USHORT nCount = 1;
    for (USHORT i = 0; i < Len(); ++i)
    {
        if (pText[i] == cSep)
            ++nCount;
    }
    return nCount;
}

// Skips nToken separators from rIndex on, returns the text up to the next one and leaves rIndex
// behind that. Repeated calls with nToken 0 thus walk the tokens: "a;b;" gives "a" with rIndex 2,
// "b" with rIndex 4, then an empty token with rIndex STRING_NOTFOUND, which ends the walk.
String String::GetToken(USHORT nToken, char cSep, USHORT& rIndex) const
{
    const USHORT nLen = Len();
    if (rIndex == STRING_NOTFOUND)
        return String();
    const char* pText = GetStr();
    USHORT nStart = rIndex;
    for (USHORT nFound = 0; nFound < nToken; ++nFound)
    {
        const USHORT nSep = nStart < nLen ? Search(cSep, nStart) : STRING_NOTFOUND;
        if (nSep == STRING_NOTFOUND)
        {
            rIndex = STRING_NOTFOUND;
            return String();
        }
        nStart = nSep + 1;
    }
    // After a trailing separator nStart equals nLen, and the token is the empty rest.
    const USHORT nEnd = nStart < nLen ? Search(cSep, nStart) : STRING_NOTFOUND;
    if (nEnd == STRING_NOTFOUND)
    {
        rIndex = STRING_NOTFOUND;
        return String(*this, nStart, nLen - nStart);
    }
    rIndex = nEnd + 1;
    return String(pText + nStart, static_cast<USHORT>(nEnd - nStart));
}

USHORT String::Compare(const String& rStr, USHORT nCount) const
{
    return CompareTexts(GetStr(), rStr.GetStr(), nCount);
}

USHORT String::Compare(const char* pStr, USHORT nCount) const
{
    return CompareTexts(GetStr(), pStr, nCount);
}

USHORT String::ICompare(const String& rStr, USHORT nCount) const
{
    return ICompareTexts(GetStr(), rStr.GetStr(), nCount);
}

USHORT String::ICompare(const char* pStr, USHORT nCount) const
{
    return ICompareTexts(GetStr(), pStr, nCount);
}

// A shared buffer or differing lengths settle the result before any text is compared.
bool operator==(const String& rStr1, const String& rStr2)
{
    if (rStr1.m_pData == rStr2.m_pData)
        return true;
    if (rStr1.Len() != rStr2.Len())
        return false;
    return std::strcmp(rStr1.GetStr(), rStr2.GetStr()) == 0;
}

// The order is that of strcmp, by unsigned bytes, so bytes from 0x80 up sort after ASCII. Two
// Strings on one buffer are equal and need no comparison.
bool operator<(const String& rStr1, const String& rStr2)
{
    return rStr1.m_pData != rStr2.m_pData && std::strcmp(rStr1.GetStr(), rStr2.GetStr()) < 0;
}

bool operator>(const String& rStr1, const String& rStr2)
{
    return rStr1.m_pData != rStr2.m_pData && std::strcmp(rStr1.GetStr(), rStr2.GetStr()) > 0;
}

// In the operators taking a char pointer, null counts as the empty text.
bool operator==(const String& rStr, const char* pStr)
{
    return std::strcmp(rStr.GetStr(), pStr ? pStr : "") == 0;
}

bool operator==(const char* pStr, const String& rStr)
{
    return rStr == pStr;
}

bool operator<(const String& rStr, const char* pStr)
{
    return std::strcmp(rStr.GetStr(), pStr ? pStr : "") < 0;
}

bool operator<(const char* pStr, const String& rStr)
{
    return std::strcmp(pStr ? pStr : "", rStr.GetStr()) < 0;
}

bool operator>(const String& rStr, const char* pStr)
{
    return std::strcmp(rStr.GetStr(), pStr ? pStr : "") > 0;
}

bool operator>(const char* pStr, const String& rStr)
{
    return std::strcmp(pStr ? pStr : "", rStr.GetStr()) > 0;
}

// Replaces byte by byte, so the length never changes. Unknown sets, equal sets and sets without a
// table leave the text as it is.
String& String::Convert(CharSet eSource, CharSet eTarget)
{
    if (eSource == CHARSET_DONTKNOW || eSource == CHARSET_DONTCONVERT || eTarget == CHARSET_DONTKNOW ||
        eTarget == CHARSET_DONTCONVERT)
        return *this;
    // Resolving comes before the equality test, so CHARSET_SYSTEM and the set it stands for count
    // as the same.
    eSource = ResolveCharSet(eSource);
    eTarget = ResolveCharSet(eTarget);
    if (eSource == eTarget || !IsTableCharSet(eSource) || !IsTableCharSet(eTarget))
        return *this;
    if (Len() < 256)
    {
        for (char* p = m_pData->Text(); *p; ++p)
        {
            const char c = ConvertStringChar(*p, eSource, eTarget);
            // Only a byte that really changes makes the buffer private.
            if (c != *p)
            {
                p = MakeUniqueAt(p);
                *p = c;
            }
        }
        return *this;
    }
    // Long texts pay for the 256 look-ups of the pair once.
    char aMap[256];
    // The counter is an int because an unsigned char could never reach 256 and end the loop.
    for (int b = 0; b < 256; ++b)
        aMap[b] = ConvertStringChar(static_cast<char>(b), eSource, eTarget);
    for (char* p = m_pData->Text(); *p; ++p)
    {
        // The cast keeps the index within 0 to 255 where char is signed; 0xE4 would otherwise
        // index -28.
        const char c = aMap[static_cast<unsigned char>(*p)];
        if (c != *p)
        {
            p = MakeUniqueAt(p);
            *p = c;
        }
    }
    return *this;
}

// Works in two passes, one to measure and one to write. CR LF and LF CR each count as one line
// end, while two equal characters are two ends: "a\r\n\nb" converted to LF becomes "a\n\nb", 4
// characters long.
String& String::ConvertLineEnd(LineEnd eLineEnd)
{
    if (eLineEnd != LINEEND_CR && eLineEnd != LINEEND_LF && eLineEnd != LINEEND_CRLF)
        return *this;
    const char* pText = GetStr();
    const USHORT nLen = Len();
    const USHORT nEndLen = eLineEnd == LINEEND_CRLF ? 2 : 1;
    // First pass: the resulting length, and whether any line end differs from the wanted form.
    ULONG nNewLen = 0;
    bool bDiffers = false;
    for (USHORT i = 0; i < nLen; ++i)
    {
        const char c = pText[i];
        if (c == '\r' || c == '\n')
        {
            const bool bPair =
                i + 1 < nLen && (pText[i + 1] == '\r' || pText[i + 1] == '\n') && pText[i + 1] != c;
            if (eLineEnd == LINEEND_CR)
                bDiffers |= c == '\n' || bPair;
            else if (eLineEnd == LINEEND_LF)
                bDiffers |= c == '\r' || bPair;
            else
                bDiffers |= !(c == '\r' && bPair);
            // The second half of a pair is skipped so that it does not count as another line end.
            if (bPair)
                ++i;
            nNewLen += nEndLen;
        }
        else
        {
            ++nNewLen;
        }
        // The ULONG count cannot wrap when line ends double in length. A result that reaches
        // STRING_MAXLEN leaves the text unchanged.
        if (nNewLen >= STRING_MAXLEN)
            return *this;
    }
    // With nothing to change, the buffer is kept and may stay shared.
    if (!bDiffers)
        return *this;
    StringData* pNew = AllocStringData(static_cast<USHORT>(nNewLen));
    char* pOut = pNew->Text();
    for (USHORT i = 0; i < nLen; ++i)
    {
        const char c = pText[i];
        if (c == '\r' || c == '\n')
        {
            if (i + 1 < nLen && (pText[i + 1] == '\r' || pText[i + 1] == '\n') && pText[i + 1] != c)
                ++i;
            // CRLF takes both this branch and the next, which puts the CR first.
            if (eLineEnd == LINEEND_CR || eLineEnd == LINEEND_CRLF)
                *pOut++ = '\r';
            if (eLineEnd == LINEEND_LF || eLineEnd == LINEEND_CRLF)
                *pOut++ = '\n';
        }
        else
        {
            *pOut++ = c;
        }
    }
    // Installed last, because pText reads from the old buffer until here.
    SetData(pNew);
    return *this;
}
