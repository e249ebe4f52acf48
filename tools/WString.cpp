/*
 * Implements 16-bit text on counted buffers, each a WStringData header followed by the characters
 * and a closing zero. Copies share a buffer; a change either builds a new buffer and installs it
 * through SetData, or first obtains a private one through MakeUniqueAt. The helpers that allocate
 * or share return a buffer whose ownership passes to the caller, and SetData takes it over while
 * releasing the old one. Empty strings share one static buffer that is never freed. 8-bit text
 * comes in through WidenText, which maps each byte to one character.
 */
#include "tools/WString.h"

#include "tools/CharSetTables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

using namespace tools::detail;

namespace
{
// Most further owners of a buffer; sharing beyond it makes a private copy.
constexpr USHORT kWShareLimit = 0x7FFF;

// Gives the empty text the same layout as an allocated buffer, with the closing zero directly
// behind the header.
struct EmptyWBuffer
{
    WStringData m_header;
    WChar m_text[1];
};
// Constant initialisation makes this buffer ready before any dynamic initialiser runs, so WString
// objects with static storage can rely on it.
constinit EmptyWBuffer g_emptyWBuffer{{{0}, 0}, {0}};
static_assert(offsetof(EmptyWBuffer, m_text) == sizeof(WStringData));

WStringData* EmptyWData()
{
    return &g_emptyWBuffer.m_header;
}

// Returns a buffer with one owner whose characters are still unset, apart from the closing zero.
// The sum nLen + 1 is formed as an int, so a length of 0xFFFF does not wrap to 0.
WStringData* AllocWStringData(USHORT nLen)
{
    void* pMem = ::operator new(sizeof(WStringData) + (nLen + 1) * sizeof(WChar));
    WStringData* pData = new (pMem) WStringData{{0}, nLen};
    pData->Text()[nLen] = 0;
    return pData;
}

// A further owner: the buffer itself, or a private copy at the share limit (the shared
// buffer's word stays). The static empty buffer is counted up to the limit and then shared
// without counting.
WStringData* ShareWData(WStringData* pData)
{
    // Relaxed order is enough, as the caller's own share already keeps the buffer alive.
    USHORT nShare = pData->m_share.load(std::memory_order_relaxed);
    while (nShare < kWShareLimit)
    {
        // A failed exchange loads the current count into nShare, so the limit is tested again
        // before the next try.
        if (pData->m_share.compare_exchange_weak(nShare, static_cast<USHORT>(nShare + 1),
                                                 std::memory_order_relaxed))
            return pData;
    }
    // Sharing this buffer uncounted does no harm, because ReleaseWData never counts it down.
    if (pData == EmptyWData())
        return pData;
    WStringData* pCopy = AllocWStringData(pData->m_len);
    std::memcpy(pCopy->Text(), pData->Text(), pData->m_len * sizeof(WChar));
    return pCopy;
}

// Gives up one ownership. The count holds the further owners, so with a count of 2 three releases
// are needed: 2 to 1, 1 to 0, and the third frees the buffer.
void ReleaseWData(WStringData* pData)
{
    if (pData == EmptyWData())
        return;
    // Acquire pairs with the release in the exchange below, so what former owners did with the
    // buffer is complete before it is freed.
    USHORT nShare = pData->m_share.load(std::memory_order_acquire);
    for (;;)
    {
        if (nShare == 0)
        {
            pData->~WStringData();
            ::operator delete(pData);
            return;
        }
        if (pData->m_share.compare_exchange_weak(nShare, static_cast<USHORT>(nShare - 1),
                                                 std::memory_order_acq_rel, std::memory_order_acquire))
            return;
    }
}

// Reads no character from nMax on, so the text needs no closing zero within that length.
USHORT MeasureW(const WChar* pStr, USHORT nMax)
{
    USHORT n = 0;
    while (n < nMax && pStr[n])
        ++n;
    return n;
}

// A length of 0 is answered before pStr is touched, so null is allowed with it. The characters are
// copied by count, zeros included.
WStringData* WDataFromText(const WChar* pStr, USHORT nLen)
{
    if (nLen == 0)
        return ShareWData(EmptyWData());
    WStringData* pData = AllocWStringData(nLen);
    std::memcpy(pData->Text(), pStr, nLen * sizeof(WChar));
    return pData;
}

// Bytes below 0x80 are their own code; the others go through the set's table. Outside the
// sets 1-8 every byte is its own code.
WStringData* WidenText(const char* pStr, USHORT nLen, CharSet eCharSet)
{
    nLen = std::min(nLen, WSTRING_MAXLEN);
    if (nLen == 0)
        return ShareWData(EmptyWData());
    if (eCharSet == CHARSET_SYSTEM)
        eCharSet = GetSystemCharSet();
    // Tested once for the whole text. Without a table the BYTE cast keeps 0xE4 at 0x00E4 where a
    // signed char would widen to 0xFFE4.
    const bool bTable = IsTableCharSet(eCharSet);
    WStringData* pData = AllocWStringData(nLen);
    WChar* pOut = pData->Text();
    for (USHORT i = 0; i < nLen; ++i)
        pOut[i] = bTable ? WidenChar(pStr[i], eCharSet) : static_cast<BYTE>(pStr[i]);
    return pData;
}

USHORT CompareResult(int nDiff)
{
    return nDiff == 0 ? 0 : nDiff > 0 ? 1 : 2;
}

// Takes the place of a null pointer in comparisons and Match.
const WChar kNoText[] = {0};

USHORT SearchW(const WChar* pText, USHORT nLen, const WChar* pPat, USHORT nPatLen, USHORT nIndex)
{
    if (nPatLen == 0 || nIndex >= nLen || nLen - nIndex < nPatLen)
        return STRING_NOTFOUND;
    // The pattern counts as a zero-terminated text of at most its length.
    const USHORT nEffective = MeasureW(pPat, nPatLen);
    // If a zero cuts the pattern short, that zero is compared too, while the given length still
    // limits where a match may start.
    const USHORT nCompare = nEffective < nPatLen ? nEffective + 1 : nPatLen;
    for (USHORT i = nIndex; i <= nLen - nPatLen; ++i)
    {
        // Comparing bytes suffices here, since only equality matters and not order.
        if (pText[i] == pPat[0] && std::memcmp(pText + i, pPat, nCompare * sizeof(WChar)) == 0)
            return i;
    }
    return STRING_NOTFOUND;
}

// Gives the first index where the own text departs from the other; STRING_NOTFOUND means that the
// other text begins with all of the own one, which holds for an empty own text too.
USHORT MatchW(const WChar* pOwn, USHORT nOwn, const WChar* pOther, ULONG nOther)
{
    for (USHORT i = 0; i < nOwn; ++i)
    {
        if (i >= nOther || pOwn[i] != pOther[i])
            return i;
    }
    return STRING_NOTFOUND;
}
} // namespace

// Counts in 32 bits without a limit and needs a pointer that is not null.
ULONG luwstrlen(const WChar* pStr)
{
    ULONG n = 0;
    while (pStr[n])
        ++n;
    return n;
}

// Writes exactly nCount characters and no closing zero.
WChar* luwmemset(WChar* pDest, WChar c, USHORT nCount)
{
    std::fill_n(pDest, nCount, c);
    return pDest;
}

// Characters compare as signed 16-bit values, so those from 0x8000 up sort before all others, even
// before the end of a text: 0x8000 against 'A' is -32768 against 65 and gives -1.
int luwstrcmp(const WChar* pStr1, const WChar* pStr2)
{
    for (;; ++pStr1, ++pStr2)
    {
        const SHORT c1 = static_cast<SHORT>(*pStr1);
        const SHORT c2 = static_cast<SHORT>(*pStr2);
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
        if (c1 == 0)
            return 0;
    }
}

// Keeps the order of luwstrcmp but stops after nCount characters; a count of 0 gives 0.
int luwstrncmp(const WChar* pStr1, const WChar* pStr2, USHORT nCount)
{
    for (USHORT i = 0; i < nCount; ++i)
    {
        const SHORT c1 = static_cast<SHORT>(pStr1[i]);
        const SHORT c2 = static_cast<SHORT>(pStr2[i]);
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
        if (c1 == 0)
            break;
    }
    return 0;
}

// Always fills nCount characters, padding with zeros. A source of nCount characters or more leaves
// the destination without a closing zero.
WChar* luwstrncpy(WChar* pDest, const WChar* pSrc, int nCount)
{
    int i = 0;
    for (; i < nCount && pSrc[i]; ++i)
        pDest[i] = pSrc[i];
    for (; i < nCount; ++i)
        pDest[i] = 0;
    return pDest;
}

WString::WString() : m_pData(ShareWData(EmptyWData())) {}

WString::WString(const WString& rStr) : m_pData(ShareWData(rStr.m_pData)) {}

WString::WString(const WString& rStr, USHORT nIndex, USHORT nCount)
{
    const USHORT nLen = rStr.Len();
    // The count is clipped to what follows nIndex: from a length of 10, index 8 and count 5 give 2
    // characters.
    nCount = nIndex >= nLen ? 0 : std::min<USHORT>(nCount, nLen - nIndex);
    // The index is added only when something is copied, so no pointer beyond the text is ever
    // formed.
    m_pData = WDataFromText(rStr.GetStr() + (nCount ? nIndex : 0), nCount);
}

WString::WString(const WChar* pStr)
    : m_pData(pStr ? WDataFromText(pStr, MeasureW(pStr, WSTRING_MAXLEN)) : ShareWData(EmptyWData()))
{
}

WString::WString(const WChar* pStr, USHORT nLen)
{
    // STRING_LEN asks for measuring up to the first zero. Any other count is taken as given, up to
    // WSTRING_MAXLEN, and may include zeros.
    if (!pStr)
        nLen = 0;
    else if (nLen == STRING_LEN)
        nLen = MeasureW(pStr, WSTRING_MAXLEN);
    else
        nLen = std::min(nLen, WSTRING_MAXLEN);
    m_pData = WDataFromText(pStr, nLen);
}

// A zero character gives the empty text instead of a text of length 1.
WString::WString(WChar c) : m_pData(WDataFromText(&c, c ? 1 : 0)) {}

// The 8-bit text ends at its first NUL here, even if Len() is larger; the constructor with index
// and count goes by the count alone.
WString::WString(const String& rStr, CharSet eCharSet)
    : m_pData(WidenText(rStr.GetStr(), static_cast<USHORT>(strnlen(rStr.GetStr(), rStr.Len())), eCharSet))
{
}

WString::WString(const char* pStr, CharSet eCharSet)
    : m_pData(pStr ? WidenText(pStr, static_cast<USHORT>(strnlen(pStr, WSTRING_MAXLEN)), eCharSet)
                   : ShareWData(EmptyWData()))
{
}

WString::WString(const String& rStr, USHORT nIndex, USHORT nCount, CharSet eCharSet)
{
    const USHORT nLen = rStr.Len();
    nCount = nIndex >= nLen ? 0 : std::min<USHORT>(nCount, nLen - nIndex);
    m_pData = WidenText(rStr.GetStr() + (nCount ? nIndex : 0), nCount, eCharSet);
}

WString::~WString()
{
    ReleaseWData(m_pData);
}

// Overwrites m_pData without releasing it, so it belongs on raw storage; on a constructed WString
// the earlier share would be lost.
void WString::InitStringRes(const WChar* pStr, USHORT nLen)
{
    m_pData = WDataFromText(pStr, pStr ? nLen : 0);
}

// Takes over the caller's ownership of pData. The old buffer may be freed here, so whatever is
// needed from it must have been copied before.
void WString::SetData(WStringData* pData)
{
    WStringData* pOld = m_pData;
    m_pData = pData;
    ReleaseWData(pOld);
}

WString& WString::operator=(const WString& rStr)
{
    // Self-assignment ends here too, as both sides then have the same buffer.
    if (m_pData != rStr.m_pData)
        SetData(ShareWData(rStr.m_pData));
    return *this;
}

WString& WString::operator=(const WChar* pStr)
{
    const USHORT nLen = pStr ? MeasureW(pStr, 0xFFFF) : 0;
    // A sole owner with text of the same length overwrites it in place; memmove allows pStr to
    // point into this very text. The test for 0 keeps the static empty buffer out of this branch.
    if (nLen != 0 && nLen == Len() && m_pData->m_share.load(std::memory_order_acquire) == 0)
        std::memmove(m_pData->Text(), pStr, nLen * sizeof(WChar));
    else
        SetData(WDataFromText(pStr, nLen));
    return *this;
}

WString& WString::AppendText(const WChar* pStr, USHORT nLen)
{
    const USHORT nOwn = Len();
    if (nOwn >= WSTRING_MAXLEN)
        return *this;
    // What does not fit is cut off: three characters below WSTRING_MAXLEN, only three more are
    // taken.
    nLen = std::min<USHORT>(nLen, WSTRING_MAXLEN - nOwn);
    WStringData* pNew = AllocWStringData(nOwn + nLen);
    std::memcpy(pNew->Text(), GetStr(), nOwn * sizeof(WChar));
    std::memcpy(pNew->Text() + nOwn, pStr, nLen * sizeof(WChar));
    // The old buffer lives until this call, so pStr may point into it, as when a string is
    // appended to itself.
    SetData(pNew);
    return *this;
}

WString& WString::operator+=(const WString& rStr)
{
    // An empty string takes a share of the other buffer instead of copying it.
    if (Len() == 0)
        return operator=(rStr);
    if (rStr.Len() != 0)
        AppendText(rStr.GetStr(), rStr.Len());
    return *this;
}

WString& WString::operator+=(const WChar* pStr)
{
    if (!pStr || !*pStr)
        return *this;
    const USHORT nLen = MeasureW(pStr, WSTRING_MAXLEN);
    if (Len() == 0)
        SetData(WDataFromText(pStr, nLen));
    else
        AppendText(pStr, nLen);
    return *this;
}

WString& WString::operator+=(WChar c)
{
    // A zero is not appended, since it would end the text for functions that stop at zeros.
    if (c != 0 && Len() < WSTRING_MAXLEN)
        AppendText(&c, 1);
    return *this;
}

// Ensures that this string alone owns its buffer and returns the same place in it. The static
// empty buffer comes back as it is, so a caller must not write through the result when the text is
// empty.
WChar* WString::MakeUniqueAt(WChar* pPos)
{
    if (m_pData == EmptyWData() || m_pData->m_share.load(std::memory_order_acquire) == 0)
        return pPos;
    // The offset is taken first, because SetData may free the buffer that pPos points into.
    const std::ptrdiff_t nOffset = pPos - m_pData->Text();
    SetData(WDataFromText(GetStr(), Len()));
    return m_pData->Text() + nOffset;
}

WChar* WString::GetCharStr()
{
    return MakeUniqueAt(m_pData->Text());
}

// Unshares even if the caller only reads, as the reference permits writing. The index is not
// checked.
WChar& WString::operator[](USHORT nIndex)
{
    return *MakeUniqueAt(m_pData->Text() + nIndex);
}

// The former text is dropped and Len() is nLen at once, though the characters are unset until the
// caller fills them.
WChar* WString::AllocStrBuf(USHORT nLen)
{
    SetData(AllocWStringData(nLen));
    return m_pData->Text();
}

WString& WString::InsertText(const WChar* pStr, USHORT nLen, USHORT nPos)
{
    const USHORT nOwn = Len();
    if (nLen == 0 || nOwn > WSTRING_MAXLEN)
        return *this;
    // Positions behind the end, STRING_LEN among them, mean appending.
    nPos = std::min(nPos, nOwn);
    const USHORT nInsert = std::min<USHORT>(nLen, WSTRING_MAXLEN - nPos);
    // The inserted text has priority over the tail: three characters put at the front of a text of
    // WSTRING_MAXLEN push its last three out.
    const USHORT nRest = std::min<USHORT>(nOwn - nPos, WSTRING_MAXLEN - nPos - nInsert);
    WStringData* pNew = AllocWStringData(nPos + nInsert + nRest);
    std::memcpy(pNew->Text(), GetStr(), nPos * sizeof(WChar));
    std::memcpy(pNew->Text() + nPos, pStr, nInsert * sizeof(WChar));
    std::memcpy(pNew->Text() + nPos + nInsert, GetStr() + nPos, nRest * sizeof(WChar));
    SetData(pNew);
    return *this;
}

WString& WString::Insert(const WString& rStr, USHORT nPos)
{
    return InsertText(rStr.GetStr(), rStr.Len(), nPos);
}

WString& WString::Insert(const WString& rStr, USHORT nIndex, USHORT nCount, USHORT nPos)
{
    if (nIndex >= rStr.Len())
        return *this;
    return InsertText(rStr.GetStr() + nIndex, std::min<USHORT>(nCount, rStr.Len() - nIndex), nPos);
}

WString& WString::Insert(const WChar* pStr, USHORT nPos)
{
    if (!pStr)
        return *this;
    return InsertText(pStr, MeasureW(pStr, WSTRING_MAXLEN), nPos);
}

WString& WString::Insert(WChar c, USHORT nPos)
{
    const USHORT nOwn = Len();
    if (c == 0 || nOwn > WSTRING_MAXLEN)
        return *this;
    nPos = std::min(nPos, nOwn);
    if (nOwn == WSTRING_MAXLEN && nPos == nOwn)
        return *this;
    // A full text keeps its length and loses its last character. Otherwise it grows by one:
    // inserting at 2 into 5 characters gives 6, with 3 copied behind the new one.
    const USHORT nNew = nOwn == WSTRING_MAXLEN ? nOwn : nOwn + 1;
    WStringData* pNew = AllocWStringData(nNew);
    std::memcpy(pNew->Text(), GetStr(), nPos * sizeof(WChar));
    pNew->Text()[nPos] = c;
    std::memcpy(pNew->Text() + nPos + 1, GetStr() + nPos, (nNew - nPos - 1) * sizeof(WChar));
    SetData(pNew);
    return *this;
}

// Overwrites without growing: "XYZ" put at index 4 of "abcdef" gives "abcdXY".
WString& WString::Replace(const WString& rStr, USHORT nIndex)
{
    if (nIndex >= Len())
        return *this;
    const USHORT nCount = std::min<USHORT>(rStr.Len(), Len() - nIndex);
    if (nCount == 0)
        return *this;
    // Holds a share of the source, so if rStr is this string, MakeUniqueAt moves the target to a
    // new buffer and the source text stays intact.
    const WString aSource(rStr);
    WChar* pDest = MakeUniqueAt(m_pData->Text() + nIndex);
    std::memmove(pDest, aSource.GetStr(), nCount * sizeof(WChar));
    return *this;
}

WString& WString::Erase(USHORT nIndex, USHORT nCount)
{
    const USHORT nLen = Len();
    if (nIndex >= nLen || nCount == 0)
        return *this;
    nCount = std::min<USHORT>(nCount, nLen - nIndex);
    // Removing everything goes back to the static buffer instead of allocating one of length 0.
    if (nCount == nLen)
    {
        SetData(ShareWData(EmptyWData()));
        return *this;
    }
    WStringData* pNew = AllocWStringData(nLen - nCount);
    std::memcpy(pNew->Text(), GetStr(), nIndex * sizeof(WChar));
    std::memcpy(pNew->Text() + nIndex, GetStr() + nIndex + nCount, (nLen - nIndex - nCount) * sizeof(WChar));
    SetData(pNew);
    return *this;
}

// The whole text is returned by sharing; a part gets its own buffer.
WString WString::Copy(USHORT nIndex, USHORT nCount) const
{
    if (nIndex == 0 && nCount >= Len())
        return *this;
    return WString(*this, nIndex, nCount);
}

WString WString::Cut(USHORT nIndex, USHORT nCount)
{
    // The part must be taken before Erase. Even if it shares the buffer, Erase leaves that one
    // unchanged and installs another.
    WString aPart = Copy(nIndex, nCount);
    Erase(nIndex, nCount);
    return aPart;
}

// A shorter text becomes nCount times c, while a longer one keeps its length and has only its
// first nCount characters overwritten: "abcde" filled with 2 stars gives "**cde".
WString& WString::Fill(USHORT nCount, WChar c)
{
    nCount = std::min(nCount, WSTRING_MAXLEN);
    if (Len() < nCount)
    {
        WStringData* pNew = AllocWStringData(nCount);
        std::fill_n(pNew->Text(), nCount, c);
        SetData(pNew);
    }
    else if (nCount != 0)
    {
        std::fill_n(MakeUniqueAt(m_pData->Text()), nCount, c);
    }
    return *this;
}

// Pads at the end up to a length of nCount and never shortens: "ab" expanded to 5 with dots gives
// "ab...".
WString& WString::Expand(USHORT nCount, WChar c)
{
    const USHORT nLen = Len();
    if (nLen >= nCount)
        return *this;
    WStringData* pNew = AllocWStringData(nCount);
    std::memcpy(pNew->Text(), GetStr(), nLen * sizeof(WChar));
    std::fill_n(pNew->Text() + nLen, nCount - nLen, c);
    SetData(pNew);
    return *this;
}

// If nothing matches, n stays 0 and Erase returns without touching the buffer.
WString& WString::EraseLeadingChars(WChar c)
{
    USHORT n = 0;
    while (n < Len() && GetStr()[n] == c)
        ++n;
    return Erase(0, n);
}

WString& WString::EraseTrailingChars(WChar c)
{
    USHORT n = Len();
    while (n > 0 && GetStr()[n - 1] == c)
        --n;
    return Erase(n, Len() - n);
}

WString& WString::EraseAllChars(WChar c)
{
    const USHORT nLen = Len();
    const WChar* pText = GetStr();
    // Counting first gives the exact size for the new buffer, which remove_copy then fills
    // completely.
    const USHORT nFound = static_cast<USHORT>(std::count(pText, pText + nLen, c));
    if (nFound == 0)
        return *this;
    if (nFound == nLen)
        return Erase();
    WStringData* pNew = AllocWStringData(nLen - nFound);
    std::remove_copy(pText, pText + nLen, pNew->Text(), c);
    SetData(pNew);
    return *this;
}

WString& WString::Reverse()
{
    WChar* pText = MakeUniqueAt(m_pData->Text());
    // For an empty text the range is empty, so the static buffer is not written.
    std::reverse(pText, pText + Len());
    return *this;
}

WString& WString::ConvertLineEnd(LineEnd eLineEnd)
{
    if (eLineEnd != LINEEND_CR && eLineEnd != LINEEND_LF && eLineEnd != LINEEND_CRLF)
        return *this;
    const WChar* pText = GetStr();
    const USHORT nLen = Len();
    auto isEnd = [](WChar c) { return c == '\r' || c == '\n'; };
    ULONG nNewLen = 0;
    bool bDiffers = false;
    for (USHORT i = 0; i < nLen; ++i)
    {
        const WChar c = pText[i];
        if (isEnd(c))
        {
            // Two different line end characters in a row form one end, in either order; two equal
            // ones are two ends.
            const bool bPair = i + 1 < nLen && isEnd(pText[i + 1]) && pText[i + 1] != c;
            if (eLineEnd == LINEEND_CR)
                bDiffers |= c == '\n' || bPair;
            else if (eLineEnd == LINEEND_LF)
                bDiffers |= c == '\r' || bPair;
            else
                bDiffers |= !(c == '\r' && bPair);
            if (bPair)
                ++i;
            nNewLen += eLineEnd == LINEEND_CRLF ? 2 : 1;
        }
        else
        {
            ++nNewLen;
        }
        // A result that reaches WSTRING_MAXLEN leaves the text as it was, since nothing has been
        // written yet.
        if (nNewLen >= WSTRING_MAXLEN)
            return *this;
    }
    if (!bDiffers)
        return *this;
    WStringData* pNew = AllocWStringData(static_cast<USHORT>(nNewLen));
    WChar* pOut = pNew->Text();
    for (USHORT i = 0; i < nLen; ++i)
    {
        const WChar c = pText[i];
        if (isEnd(c))
        {
            if (i + 1 < nLen && isEnd(pText[i + 1]) && pText[i + 1] != c)
                ++i;
            // CRLF passes this test and the next, so both characters are written in that order.
            if (eLineEnd != LINEEND_LF)
                *pOut++ = '\r';
            if (eLineEnd != LINEEND_CR)
                *pOut++ = '\n';
        }
        else
        {
            *pOut++ = c;
        }
    }
    SetData(pNew);
    return *this;
}

// Replaces the first match from nIndex on and returns its position, so a caller can go on behind
// the replacement.
USHORT WString::SearchAndReplace(const WString& rSearch, const WString& rReplace, USHORT nIndex)
{
    // The copies hold shares, so the arguments keep their text even if one of them is this string.
    const WString aSearch(rSearch);
    const WString aReplace(rReplace);
    const USHORT nPos = Search(aSearch, nIndex);
    if (nPos == STRING_NOTFOUND)
        return nPos;
    // Equal lengths allow overwriting in place; otherwise the match is cut out and the new text
    // inserted at the same position.
    if (aSearch.Len() == aReplace.Len())
    {
        Replace(aReplace, nPos);
    }
    else
    {
        Erase(nPos, aSearch.Len());
        Insert(aReplace, nPos);
    }
    return nPos;
}

// Characters from 256 up always count as printable; lower ones are judged as bytes of the given
// set.
BOOL WString::IsPrintable(WChar c, CharSet eCharSet)
{
    return c >= 256 ? TRUE : String::IsPrintable(static_cast<char>(c), eCharSet);
}

BOOL WString::IsPrintable(CharSet eCharSet) const
{
    if (eCharSet == CHARSET_SYSTEM)
        eCharSet = GetSystemCharSet();
    for (USHORT i = 0; i < Len(); ++i)
    {
        if (!IsPrintable(GetStr()[i], eCharSet))
            return FALSE;
    }
    return TRUE;
}

USHORT WString::Search(const WString& rStr, USHORT nIndex) const
{
    return SearchW(GetStr(), Len(), rStr.GetStr(), rStr.Len(), nIndex);
}

USHORT WString::Search(const WChar* pStr, USHORT nIndex) const
{
    if (!pStr)
        return STRING_NOTFOUND;
    return SearchW(GetStr(), Len(), pStr, MeasureW(pStr, 0xFFFF), nIndex);
}

USHORT WString::Search(WChar c, USHORT nIndex) const
{
    return SearchW(GetStr(), Len(), &c, 1, nIndex);
}

USHORT WString::Match(const WString& rStr) const
{
    return MatchW(GetStr(), Len(), rStr.GetStr(), rStr.Len());
}

// Index Len() and beyond is never compared, so pStr is measured only that far.
USHORT WString::Match(const WChar* pStr) const
{
    return MatchW(GetStr(), Len(), pStr ? pStr : kNoText, pStr ? MeasureW(pStr, Len()) : 0);
}

USHORT WString::GetTokenCount(WChar cSep) const
{
    if (Len() == 0)
        return 0;
    return static_cast<USHORT>(1 + std::count(GetStr(), GetStr() + Len(), cSep));
}

// Skips nToken separators from rIndex, then moves rIndex behind the token's own separator, or to
// STRING_NOTFOUND after the last token. Search reports nothing found for a start at or behind the
// end, so a trailing separator leads to one last empty token.
WString WString::GetToken(USHORT nToken, WChar cSep, USHORT& rIndex) const
{
    if (rIndex == STRING_NOTFOUND)
        return WString();
    USHORT nStart = rIndex;
    for (USHORT nFound = 0; nFound < nToken; ++nFound)
    {
        const USHORT nSep = Search(cSep, nStart);
        if (nSep == STRING_NOTFOUND)
        {
            rIndex = STRING_NOTFOUND;
            return WString();
        }
        nStart = nSep + 1;
    }
    const USHORT nEnd = Search(cSep, nStart);
    if (nEnd == STRING_NOTFOUND)
    {
        rIndex = STRING_NOTFOUND;
        // The constructor clips STRING_LEN to the remaining characters.
        return WString(*this, nStart, STRING_LEN);
    }
    rIndex = nEnd + 1;
    return WString(*this, nStart, nEnd - nStart);
}

USHORT WString::Compare(const WString& rStr, USHORT nCount) const
{
    return Compare(rStr.GetStr(), nCount);
}

USHORT WString::Compare(const WChar* pStr, USHORT nCount) const
{
    if (!pStr)
        pStr = kNoText;
    return CompareResult(nCount == STRING_LEN ? luwstrcmp(GetStr(), pStr)
                                              : luwstrncmp(GetStr(), pStr, nCount));
}

// Shared buffers and differing lengths are decided without reading the text.
bool operator==(const WString& rStr1, const WString& rStr2)
{
    if (rStr1.m_pData == rStr2.m_pData)
        return true;
    if (rStr1.Len() != rStr2.Len())
        return false;
    return luwstrcmp(rStr1.GetStr(), rStr2.GetStr()) == 0;
}

// Follows the signed 16-bit order of luwstrcmp; two strings on one buffer are equal and thus never
// less.
bool operator<(const WString& rStr1, const WString& rStr2)
{
    return rStr1.m_pData != rStr2.m_pData && luwstrcmp(rStr1.GetStr(), rStr2.GetStr()) < 0;
}

bool operator>(const WString& rStr1, const WString& rStr2)
{
    return rStr1.m_pData != rStr2.m_pData && luwstrcmp(rStr1.GetStr(), rStr2.GetStr()) > 0;
}

// A null pointer compares as the empty text, here and in the operators below.
bool operator==(const WString& rStr, const WChar* pStr)
{
    return luwstrcmp(rStr.GetStr(), pStr ? pStr : kNoText) == 0;
}

bool operator==(const WChar* pStr, const WString& rStr)
{
    return rStr == pStr;
}

bool operator<(const WString& rStr, const WChar* pStr)
{
    return luwstrcmp(rStr.GetStr(), pStr ? pStr : kNoText) < 0;
}

bool operator<(const WChar* pStr, const WString& rStr)
{
    return luwstrcmp(pStr ? pStr : kNoText, rStr.GetStr()) < 0;
}

bool operator>(const WString& rStr, const WChar* pStr)
{
    return luwstrcmp(rStr.GetStr(), pStr ? pStr : kNoText) > 0;
}

bool operator>(const WChar* pStr, const WString& rStr)
{
    return luwstrcmp(pStr ? pStr : kNoText, rStr.GetStr()) > 0;
}

// The result begins as a share of the first operand, and += gives it another buffer when text is
// added, so the operands stay unchanged.
WString operator+(const WString& rStr1, const WString& rStr2)
{
    WString aResult(rStr1);
    aResult += rStr2;
    return aResult;
}

WString operator+(const WString& rStr, const WChar* pStr)
{
    WString aResult(rStr);
    aResult += pStr;
    return aResult;
}

WString operator+(const WChar* pStr, const WString& rStr)
{
    // A null pStr gives an empty text, and += then just shares the buffer of rStr.
    WString aResult(pStr);
    aResult += rStr;
    return aResult;
}
