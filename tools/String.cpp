/*
 * Keeps each text in a counted, zero-terminated buffer that copies of a String share until one of
 * them changes. Most edits fill a new buffer from the old text and pass it to SetData, which
 * releases the old one last; edits in place first get a private buffer from MakeUniqueAt. The
 * share word counts the holders beyond the first, so a count of 0 means a single owner, and a
 * separate mark in it tells of spare room for appending. Empty texts use one static buffer that is
 * never freed, which is why length 0 is treated specially throughout.
 */
#include "tools/String.h"

#include "tools/StringBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

using namespace tools::detail;

namespace
{
struct EmptyBuffer
{
    StringData m_header;
    char m_text[1];
};
// Initialised at compile time, so Strings constructed during static initialisation can already
// share it.
constinit EmptyBuffer g_emptyBuffer{{{0}, 0}, {0}};
// The text must follow the header directly, as it does in heap buffers, which are allocated as
// header plus text plus terminator.
static_assert(offsetof(EmptyBuffer, m_text) == sizeof(StringData));

USHORT MeasureText(const char* pStr, USHORT nMax)
{
    return static_cast<USHORT>(strnlen(pStr, nMax));
}

// Digits of the value, least significant written last, ending at pEnd; returns the start.
char* FormatDecimalUnsigned(ULONG nValue, char* pEnd)
{
    char* p = pEnd;
    // The test comes last so that 0 still yields one digit.
    do
    {
        *--p = static_cast<char>('0' + nValue % 10);
        nValue /= 10;
    } while (nValue != 0);
    return p;
}

char* FormatDecimalSigned(LONG nValue, char* pEnd)
{
    // The magnitude in unsigned arithmetic, so that the most negative value needs no negation.
    const ULONG nMagnitude = nValue < 0 ? 0u - static_cast<ULONG>(nValue) : static_cast<ULONG>(nValue);
    // For -42 the magnitude 42 is written backwards from pEnd, then the sign goes in front. No
    // terminator is written; callers take the length from the distance to the end of the buffer,
    // here 3.
    char* p = FormatDecimalUnsigned(nMagnitude, pEnd);
    if (nValue < 0)
        *--p = '-';
    return p;
}

StringData* DataFromText(const char* pStr, USHORT nLen)
{
    // The result carries one hold that the caller owns. With length 0 pStr is not read, so it may
    // be null.
    if (nLen == 0)
        return ShareStringData(EmptyStringData());
    StringData* pData = AllocStringData(nLen);
    std::memcpy(pData->Text(), pStr, nLen);
    return pData;
}

// Number texts are built in a buffer of the caller's: the number of a thread never meets
// that of another.
constexpr int kDigitBufferSize = 12;
} // namespace

namespace tools::detail
{
StringData* EmptyStringData()
{
    return &g_emptyBuffer.m_header;
}

StringData* AllocStringData(USHORT nLen)
{
    void* pMem = ::operator new(sizeof(StringData) + nLen + 1);
    StringData* pData = new (pMem) StringData{{0}, nLen};
    pData->Text()[nLen] = 0;
    return pData;
}

StringData* AllocSpareStringData(USHORT nLen, USHORT nRoom)
{
    // The room is not recorded in the buffer. It must be a multiple of 16 that is not below nLen,
    // because operator+=(char) deduces the free space from the length alone.
    void* pMem = ::operator new(sizeof(StringData) + nRoom + 1);
    StringData* pData = new (pMem) StringData{{kSpareRoom}, nLen};
    pData->Text()[nLen] = 0;
    return pData;
}

StringData* ShareStringData(StringData* pData)
{
    USHORT nShare = pData->m_share.load(std::memory_order_relaxed);
    // A failed exchange reloads nShare, so the limit is tested again on each round. Relaxed order
    // is enough because the caller's source already holds the buffer and keeps it alive.
    while ((nShare & kShareMask) < kShareLimit)
    {
        if (pData->m_share.compare_exchange_weak(nShare, static_cast<USHORT>(nShare + 1),
                                                 std::memory_order_relaxed))
            return pData;
    }
    // A private copy of an empty buffer could never be freed: empty Strings beyond the limit
    // share the static buffer without being counted.
    if (pData->m_len == 0)
        return EmptyStringData();
    // At the limit the new holder gets a buffer of its own, and the count of the full one stays as
    // it was.
    StringData* pCopy = AllocStringData(pData->m_len);
    std::memcpy(pCopy->Text(), pData->Text(), pData->m_len);
    return pCopy;
}

void ReleaseStringData(StringData* pData)
{
    USHORT nShare = pData->m_share.load(std::memory_order_acquire);
    for (;;)
    {
        // A count of 0 means this is the last holder. Only a holder can hand out further shares,
        // so none can appear now, and the acquire load makes the earlier holders' work visible
        // before the memory goes.
        if ((nShare & kShareMask) == 0)
        {
            // Uncounted empty Strings may bring the static buffer's count down to 0 while others
            // still use it. Length 0 keeps it from being deleted, so no heap buffer may ever have
            // that length.
            if (pData->m_len != 0)
            {
                pData->~StringData();
                ::operator delete(pData);
            }
            return;
        }
        if (pData->m_share.compare_exchange_weak(nShare, static_cast<USHORT>(nShare - 1),
                                                 std::memory_order_acq_rel, std::memory_order_acquire))
            return;
    }
}
} // namespace tools::detail

String::String() : m_pData(ShareStringData(EmptyStringData())) {}

String::String(const String& rStr) : m_pData(ShareStringData(rStr.m_pData)) {}

String::String(const String& rStr, USHORT nIndex, USHORT nCount)
{
    const USHORT nLen = rStr.Len();
    if (nIndex >= nLen)
        nCount = 0;
    else
        nCount = std::min<USHORT>(nCount, nLen - nIndex);
    // The offset is applied only when something is copied, so an index past the end forms no
    // pointer outside the text. Index 1 and count 5 on "abc" give count 2 and "bc".
    m_pData = DataFromText(rStr.GetStr() + (nCount ? nIndex : 0), nCount);
}

String::String(const char* pStr)
    : m_pData(pStr ? DataFromText(pStr, MeasureText(pStr, STRING_MAXLEN))
                   : ShareStringData(EmptyStringData()))
{
}

String::String(const char* pStr, USHORT nLen)
{
    // STRING_LEN asks for the length to be measured. Any other length is taken as given up to the
    // limit, so zero bytes inside the text are kept.
    if (!pStr)
        nLen = 0;
    else if (nLen == STRING_LEN)
        nLen = MeasureText(pStr, STRING_MAXLEN);
    else
        nLen = std::min(nLen, STRING_MAXLEN);
    m_pData = DataFromText(pStr, nLen);
}

// A zero character gives an empty String, not a text of length 1.
String::String(char c) : m_pData(DataFromText(&c, c ? 1 : 0)) {}

String::String(unsigned char c) : String(static_cast<char>(c)) {}

String::String(LONG n)
{
    char aBuf[kDigitBufferSize];
    const char* p = FormatDecimalSigned(n, aBuf + sizeof(aBuf));
    m_pData = DataFromText(p, static_cast<USHORT>(aBuf + sizeof(aBuf) - p));
}

String::String(SHORT n) : String(static_cast<LONG>(n)) {}

String::String(ULONG n)
{
    char aBuf[kDigitBufferSize];
    const char* p = FormatDecimalUnsigned(n, aBuf + sizeof(aBuf));
    m_pData = DataFromText(p, static_cast<USHORT>(aBuf + sizeof(aBuf) - p));
}

String::String(USHORT n) : String(static_cast<ULONG>(n)) {}

String::~String()
{
    ReleaseStringData(m_pData);
}

void String::InitStringRes(const char* pStr, USHORT nLen)
{
    // Stores the pointer without releasing a previous one, so m_pData must not hold a buffer yet.
    m_pData = DataFromText(pStr, pStr ? nLen : 0);
}

void String::SetData(StringData* pData)
{
    // Takes over the caller's hold on pData. The old buffer goes last, so callers may still copy
    // from it while they build the new one.
    StringData* pOld = m_pData;
    m_pData = pData;
    ReleaseStringData(pOld);
}

String& String::operator=(const String& rStr)
{
    // Equal pointers cover self-assignment as well as two Strings that already share a text.
    if (m_pData != rStr.m_pData)
        SetData(ShareStringData(rStr.m_pData));
    return *this;
}

String& String::operator=(const char* pStr)
{
    const USHORT nLen = pStr ? MeasureText(pStr, 0xFFFF) : 0;
    // Overwriting in place needs a share word of exactly 0: one holder and no spare-room mark.
    // Otherwise the new buffer is filled before the old one is released, so pStr may point into
    // this text there too.
    if (nLen != 0 && nLen == Len() && m_pData->m_share.load(std::memory_order_acquire) == 0)
        std::memmove(m_pData->Text(), pStr, nLen); // the text may lie in this very buffer
    else
        SetData(DataFromText(pStr, nLen));
    return *this;
}

String& String::AppendText(const char* pStr, USHORT nLen)
{
    const USHORT nOwn = Len();
    if (nOwn >= STRING_MAXLEN)
        return *this;
    // What does not fit is cut off: with three characters left below the limit, only the first
    // three of pStr are appended.
    nLen = std::min<USHORT>(nLen, STRING_MAXLEN - nOwn);
    StringData* pNew = AllocStringData(nOwn + nLen);
    std::memcpy(pNew->Text(), GetStr(), nOwn);
    std::memcpy(pNew->Text() + nOwn, pStr, nLen);
    SetData(pNew);
    return *this;
}

String& String::operator+=(const String& rStr)
{
    // An empty String shares the other buffer instead of copying it.
    if (Len() == 0)
        return operator=(rStr);
    if (rStr.Len() != 0)
        AppendText(rStr.GetStr(), rStr.Len());
    return *this;
}

String& String::operator+=(const char* pStr)
{
    if (!pStr || !*pStr)
        return *this;
    const USHORT nLen = MeasureText(pStr, STRING_MAXLEN);
    if (Len() == 0)
        SetData(DataFromText(pStr, nLen));
    else
        AppendText(pStr, nLen);
    return *this;
}

String& String::operator+=(char c)
{
    const USHORT nLen = Len();
    if (c == 0 || nLen >= STRING_MAXLEN)
        return *this;
    // The share word equals kSpareRoom only for a sole holder with room. Appending to 5 characters
    // gives length 6 with room 16; the next ten go in place, and at length 16 the remainder is 0,
    // so a buffer with room 32 follows.
    if (m_pData->m_share.load(std::memory_order_acquire) == kSpareRoom && nLen % 16 != 0)
    {
        char* pText = m_pData->Text();
        pText[nLen] = c;
        pText[nLen + 1] = 0;
        m_pData->m_len = nLen + 1;
        return *this;
    }
    // Room grows in steps of 16, so that a text built character by character is not copied
    // on every step.
    StringData* pNew =
        nLen <= 65513 ? AllocSpareStringData(nLen + 1, (nLen + 16) & ~15) : AllocStringData(nLen + 1);
    std::memcpy(pNew->Text(), GetStr(), nLen);
    pNew->Text()[nLen] = c;
    SetData(pNew);
    return *this;
}

String& String::operator+=(LONG n)
{
    return operator+=(String(n));
}

String& String::operator+=(SHORT n)
{
    return operator+=(String(n));
}

String& String::operator+=(ULONG n)
{
    return operator+=(String(n));
}

String& String::operator+=(USHORT n)
{
    return operator+=(String(n));
}

char* String::MakeUniqueAt(char* pPos)
{
    // An empty text has no characters to change, so the static buffer is returned uncopied and
    // must not be written to.
    if (Len() == 0 || !IsShared(m_pData))
        return pPos;
    // The offset is taken before SetData, which may free the buffer that pPos points into.
    const std::ptrdiff_t nOffset = pPos - m_pData->Text();
    StringData* pNew = AllocStringData(Len());
    std::memcpy(pNew->Text(), GetStr(), Len());
    SetData(pNew);
    return pNew->Text() + nOffset;
}

char* String::GetCharStr()
{
    // The buffer is private only at this moment. A copy of the String made later shares it, and
    // writes through the old pointer would then show in both.
    return MakeUniqueAt(m_pData->Text());
}

char& String::operator[](USHORT nIndex)
{
    return *MakeUniqueAt(m_pData->Text() + nIndex);
}

char* String::AllocStrBuf(USHORT nLen)
{
    // Only the terminator is set; the caller has to fill the nLen characters. The former text is
    // dropped.
    SetData(nLen ? AllocStringData(nLen) : ShareStringData(EmptyStringData()));
    return m_pData->Text();
}

String& String::InsertText(const char* pStr, USHORT nLen, USHORT nPos)
{
    const USHORT nOwn = Len();
    if (nLen == 0 || nOwn > STRING_MAXLEN)
        return *this;
    nPos = std::min(nPos, nOwn);
    // Over the limit the own text before the position stays, then what fits of the inserted
    // text, then what fits of the own rest.
    const USHORT nInsert = std::min<USHORT>(nLen, STRING_MAXLEN - nPos);
    // With own text two below the limit and five characters inserted at 0, the rest shrinks to the
    // limit minus five, so the last three own characters fall off.
    const USHORT nRest = std::min<USHORT>(nOwn - nPos, STRING_MAXLEN - nPos - nInsert);
    StringData* pNew = AllocStringData(nPos + nInsert + nRest);
    std::memcpy(pNew->Text(), GetStr(), nPos);
    std::memcpy(pNew->Text() + nPos, pStr, nInsert);
    std::memcpy(pNew->Text() + nPos + nInsert, GetStr() + nPos, nRest);
    SetData(pNew);
    return *this;
}

String& String::Insert(const String& rStr, USHORT nPos)
{
    return InsertText(rStr.GetStr(), rStr.Len(), nPos);
}

String& String::Insert(const String& rStr, USHORT nIndex, USHORT nCount, USHORT nPos)
{
    if (nIndex >= rStr.Len())
        return *this;
    return InsertText(rStr.GetStr() + nIndex, std::min<USHORT>(nCount, rStr.Len() - nIndex), nPos);
}

String& String::Insert(const char* pStr, USHORT nPos)
{
    if (!pStr)
        return *this;
    return InsertText(pStr, MeasureText(pStr, STRING_MAXLEN), nPos);
}

String& String::Insert(char c, USHORT nPos)
{
    const USHORT nOwn = Len();
    if (c == 0 || nOwn > STRING_MAXLEN)
        return *this;
    nPos = std::min(nPos, nOwn);
    // At the limit the last character would make way for the new one, but here the new one would
    // itself be last, so nothing changes.
    if (nOwn == STRING_MAXLEN && nPos == nOwn)
        return *this;
    // At the limit the last character makes way.
    const USHORT nNew = nOwn == STRING_MAXLEN ? nOwn : nOwn + 1;
    StringData* pNew = AllocStringData(nNew);
    std::memcpy(pNew->Text(), GetStr(), nPos);
    pNew->Text()[nPos] = c;
    // For x put into "ab" at 1, nNew is 3 and one character is moved behind it. The early return
    // above keeps nPos below nNew, so the count cannot go negative.
    std::memcpy(pNew->Text() + nPos + 1, GetStr() + nPos, nNew - nPos - 1);
    SetData(pNew);
    return *this;
}

String& String::Replace(const String& rStr, USHORT nIndex)
{
    if (nIndex >= Len())
        return *this;
    // Replacing overwrites and never lengthens: "XYZ" at 3 in "hello" gives "helXY".
    const USHORT nCount = std::min<USHORT>(rStr.Len(), Len() - nIndex);
    if (nCount == 0)
        return *this;
    // A private copy of the other text's buffer first: it may be this very buffer.
    const String aSource(rStr);
    // If rStr is this String, the hold of aSource makes the buffer shared, so MakeUniqueAt copies
    // it and the source stays unchanged during the move.
    char* pDest = MakeUniqueAt(m_pData->Text() + nIndex);
    std::memmove(pDest, aSource.GetStr(), nCount);
    return *this;
}

String& String::Erase(USHORT nIndex, USHORT nCount)
{
    const USHORT nLen = Len();
    if (nIndex >= nLen || nCount == 0)
        return *this;
    nCount = std::min<USHORT>(nCount, nLen - nIndex);
    // Erasing everything returns to the static buffer, since an allocated buffer of length 0 would
    // never be freed.
    if (nCount == nLen)
    {
        SetData(ShareStringData(EmptyStringData()));
        return *this;
    }
    StringData* pNew = AllocStringData(nLen - nCount);
    std::memcpy(pNew->Text(), GetStr(), nIndex);
    std::memcpy(pNew->Text() + nIndex, GetStr() + nIndex + nCount, nLen - nIndex - nCount);
    SetData(pNew);
    return *this;
}

String String::Copy(USHORT nIndex, USHORT nCount) const
{
    // A request for the whole text shares the buffer instead of copying it.
    if (nIndex == 0 && nCount >= Len())
        return *this;
    return String(*this, nIndex, nCount);
}

String String::Cut(USHORT nIndex, USHORT nCount)
{
    // The part has to be copied before Erase removes it; both clamp index and count alike.
    String aPart = Copy(nIndex, nCount);
    Erase(nIndex, nCount);
    return aPart;
}

String& String::Fill(USHORT nCount, char c)
{
    nCount = std::min(nCount, STRING_MAXLEN);
    // A shorter text is replaced by nCount characters, a longer one keeps its tail: two x over
    // "abcde" give "xxcde".
    if (Len() < nCount)
    {
        StringData* pNew = AllocStringData(nCount);
        std::memset(pNew->Text(), c, nCount);
        SetData(pNew);
    }
    else if (nCount != 0)
    {
        std::memset(MakeUniqueAt(m_pData->Text()), c, nCount);
    }
    return *this;
}

String& String::Expand(USHORT nCount, char c)
{
    const USHORT nLen = Len();
    if (nLen >= nCount)
        return *this;
    StringData* pNew = AllocStringData(nCount);
    std::memcpy(pNew->Text(), GetStr(), nLen);
    // Only the added part is filled: "ab" expanded to 5 with a dot gives "ab...".
    std::memset(pNew->Text() + nLen, c, nCount - nLen);
    SetData(pNew);
    return *this;
}

String& String::EraseLeadingChars(char c)
{
    USHORT n = 0;
    while (n < Len() && GetStr()[n] == c)
        ++n;
    return Erase(0, n);
}

String& String::EraseTrailingChars(char c)
{
    USHORT n = Len();
    while (n > 0 && GetStr()[n - 1] == c)
        --n;
    // With nothing to strip the count is 0, and Erase leaves the buffer alone.
    return Erase(n, Len() - n);
}

String& String::EraseAllChars(char c)
{
    const USHORT nLen = Len();
    const char* pText = GetStr();
    // Counting first gives the exact size of the new buffer: "a-b-c" without its two dashes needs
    // 3 characters.
    const USHORT nFound = static_cast<USHORT>(std::count(pText, pText + nLen, c));
    if (nFound == 0)
        return *this;
    if (nFound == nLen)
        return Erase();
    StringData* pNew = AllocStringData(nLen - nFound);
    std::remove_copy(pText, pText + nLen, pNew->Text(), c);
    SetData(pNew);
    return *this;
}

String& String::Reverse()
{
    char* pText = MakeUniqueAt(m_pData->Text());
    std::reverse(pText, pText + Len());
    return *this;
}

USHORT String::SearchAndReplace(const String& rSearch, const String& rReplace, USHORT nIndex)
{
    // Own copies: either text may be this String, which the edit below changes.
    const String aSearch(rSearch);
    const String aReplace(rReplace);
    const USHORT nPos = Search(aSearch, nIndex);
    if (nPos == STRING_NOTFOUND)
        return nPos;
    // Equal lengths can be overwritten without moving the rest. Otherwise, with "--" replaced by
    // "+" in "a--b", Erase leaves "ab" and Insert at 1 gives "a+b".
    if (aSearch.Len() == aReplace.Len())
    {
        Replace(aReplace, nPos);
    }
    else
    {
        Erase(nPos, aSearch.Len());
        Insert(aReplace, nPos);
    }
    // Only the first match from nIndex on is replaced, and its position is returned.
    return nPos;
}

String operator+(const String& rStr1, const String& rStr2)
{
    // The result starts by sharing the left operand's buffer. Appending to a shared buffer builds
    // a new one, so the operand is not changed.
    String aResult(rStr1);
    aResult += rStr2;
    return aResult;
}

String operator+(const String& rStr, const char* pStr)
{
    String aResult(rStr);
    aResult += pStr;
    return aResult;
}

String operator+(const char* pStr, const String& rStr)
{
    // A null pStr gives an empty String, and the append below then merely shares the buffer of
    // rStr.
    String aResult(pStr);
    aResult += rStr;
    return aResult;
}
