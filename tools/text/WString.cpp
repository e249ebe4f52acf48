#include "tools/text/WString.h"

#include "tools/text/CharSetTables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

using namespace tools::detail;

namespace
{
// Most further owners of a buffer; sharing beyond it makes a private copy.
constexpr USHORT kWShareLimit = 0x7FFF;

struct EmptyWBuffer
{
    WStringData m_header;
    WChar m_text[1];
};
constinit EmptyWBuffer g_emptyWBuffer{{{0}, 0}, {0}};
static_assert(offsetof(EmptyWBuffer, m_text) == sizeof(WStringData));

WStringData* EmptyWData()
{
    return &g_emptyWBuffer.m_header;
}

WStringData* AllocWStringData(USHORT len)
{
    void* mem = ::operator new(sizeof(WStringData) + (len + 1) * sizeof(WChar));
    WStringData* data = new (mem) WStringData{{0}, len};
    data->Text()[len] = 0;
    return data;
}

// A further owner: the buffer itself, or a private copy at the share limit (the shared
// buffer's word stays). The static empty buffer is counted up to the limit and then shared
// without counting.
WStringData* ShareWData(WStringData* data)
{
    USHORT share = data->m_share.load(std::memory_order_relaxed);
    while (share < kWShareLimit)
    {
        if (data->m_share.compare_exchange_weak(share, static_cast<USHORT>(share + 1),
                                                std::memory_order_relaxed))
            return data;
    }
    if (data == EmptyWData())
        return data;
    WStringData* copy = AllocWStringData(data->m_len);
    std::memcpy(copy->Text(), data->Text(), data->m_len * sizeof(WChar));
    return copy;
}

void ReleaseWData(WStringData* data)
{
    if (data == EmptyWData())
        return;
    USHORT share = data->m_share.load(std::memory_order_acquire);
    for (;;)
    {
        if (share == 0)
        {
            data->~WStringData();
            ::operator delete(data);
            return;
        }
        if (data->m_share.compare_exchange_weak(share, static_cast<USHORT>(share - 1),
                                                std::memory_order_acq_rel, std::memory_order_acquire))
            return;
    }
}

USHORT MeasureW(const WChar* str, USHORT limit)
{
    USHORT n = 0;
    while (n < limit && str[n])
        ++n;
    return n;
}

WStringData* WDataFromText(const WChar* str, USHORT len)
{
    if (len == 0)
        return ShareWData(EmptyWData());
    WStringData* data = AllocWStringData(len);
    std::memcpy(data->Text(), str, len * sizeof(WChar));
    return data;
}

// Bytes below 0x80 are their own code; the others go through the set's table. Outside the
// sets 1-8 every byte is its own code.
WStringData* WidenText(const char* str, USHORT len, CharSet charSet)
{
    len = std::min(len, WSTRING_MAXLEN);
    if (len == 0)
        return ShareWData(EmptyWData());
    if (charSet == CHARSET_SYSTEM)
        charSet = GetSystemCharSet();
    const bool useTable = IsTableCharSet(charSet);
    WStringData* data = AllocWStringData(len);
    WChar* out = data->Text();
    for (USHORT i = 0; i < len; ++i)
        out[i] = useTable ? WidenChar(str[i], charSet) : static_cast<BYTE>(str[i]);
    return data;
}

USHORT CompareResult(int diff)
{
    return diff == 0 ? 0 : diff > 0 ? 1 : 2;
}

const WChar kNoText[] = {0};

USHORT SearchW(const WChar* chars, USHORT len, const WChar* pat, USHORT patLen, USHORT index)
{
    if (patLen == 0 || index >= len || len - index < patLen)
        return STRING_NOTFOUND;
    // The pattern counts as a zero-terminated text of at most its length.
    const USHORT effective = MeasureW(pat, patLen);
    const USHORT compareLen = effective < patLen ? effective + 1 : patLen;
    for (USHORT i = index; i <= len - patLen; ++i)
    {
        if (chars[i] == pat[0] && std::memcmp(chars + i, pat, compareLen * sizeof(WChar)) == 0)
            return i;
    }
    return STRING_NOTFOUND;
}

USHORT MatchW(const WChar* own, USHORT ownLen, const WChar* otherText, ULONG otherLen)
{
    for (USHORT i = 0; i < ownLen; ++i)
    {
        if (i >= otherLen || own[i] != otherText[i])
            return i;
    }
    return STRING_NOTFOUND;
}
} // namespace

ULONG luwstrlen(const WChar* str)
{
    ULONG n = 0;
    while (str[n])
        ++n;
    return n;
}

WChar* luwmemset(WChar* dest, WChar c, USHORT count)
{
    std::fill_n(dest, count, c);
    return dest;
}

int luwstrcmp(const WChar* text1, const WChar* text2)
{
    for (;; ++text1, ++text2)
    {
        const SHORT c1 = static_cast<SHORT>(*text1);
        const SHORT c2 = static_cast<SHORT>(*text2);
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
        if (c1 == 0)
            return 0;
    }
}

int luwstrncmp(const WChar* text1, const WChar* text2, USHORT count)
{
    for (USHORT i = 0; i < count; ++i)
    {
        const SHORT c1 = static_cast<SHORT>(text1[i]);
        const SHORT c2 = static_cast<SHORT>(text2[i]);
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
        if (c1 == 0)
            break;
    }
    return 0;
}

WChar* luwstrncpy(WChar* dest, const WChar* src, int count)
{
    int i = 0;
    for (; i < count && src[i]; ++i)
        dest[i] = src[i];
    for (; i < count; ++i)
        dest[i] = 0;
    return dest;
}

WString::WString() : m_data(ShareWData(EmptyWData())) {}

WString::WString(const WString& other) : m_data(ShareWData(other.m_data)) {}

WString::WString(const WString& other, USHORT index, USHORT count)
{
    const USHORT len = other.Len();
    count = index >= len ? 0 : std::min<USHORT>(count, len - index);
    m_data = WDataFromText(other.GetStr() + (count ? index : 0), count);
}

WString::WString(const WChar* str)
    : m_data(str ? WDataFromText(str, MeasureW(str, WSTRING_MAXLEN)) : ShareWData(EmptyWData()))
{
}

WString::WString(const WChar* str, USHORT len)
{
    if (!str)
        len = 0;
    else if (len == STRING_LEN)
        len = MeasureW(str, WSTRING_MAXLEN);
    else
        len = std::min(len, WSTRING_MAXLEN);
    m_data = WDataFromText(str, len);
}

WString::WString(WChar c) : m_data(WDataFromText(&c, c ? 1 : 0)) {}

WString::WString(const String& other, CharSet charSet)
    : m_data(WidenText(other.GetStr(), static_cast<USHORT>(strnlen(other.GetStr(), other.Len())), charSet))
{
}

WString::WString(const char* str, CharSet charSet)
    : m_data(str ? WidenText(str, static_cast<USHORT>(strnlen(str, WSTRING_MAXLEN)), charSet)
                 : ShareWData(EmptyWData()))
{
}

WString::WString(const String& other, USHORT index, USHORT count, CharSet charSet)
{
    const USHORT len = other.Len();
    count = index >= len ? 0 : std::min<USHORT>(count, len - index);
    m_data = WidenText(other.GetStr() + (count ? index : 0), count, charSet);
}

WString::~WString()
{
    ReleaseWData(m_data);
}

void WString::InitStringRes(const WChar* str, USHORT len)
{
    m_data = WDataFromText(str, str ? len : 0);
}

void WString::SetData(WStringData* data)
{
    WStringData* old = m_data;
    m_data = data;
    ReleaseWData(old);
}

WString& WString::operator=(const WString& other)
{
    if (m_data != other.m_data)
        SetData(ShareWData(other.m_data));
    return *this;
}

WString& WString::operator=(const WChar* str)
{
    const USHORT len = str ? MeasureW(str, 0xFFFF) : 0;
    if (len != 0 && len == Len() && m_data->m_share.load(std::memory_order_acquire) == 0)
        std::memmove(m_data->Text(), str, len * sizeof(WChar));
    else
        SetData(WDataFromText(str, len));
    return *this;
}

WString& WString::AppendText(const WChar* str, USHORT len)
{
    const USHORT ownLen = Len();
    if (ownLen >= WSTRING_MAXLEN)
        return *this;
    len = std::min<USHORT>(len, WSTRING_MAXLEN - ownLen);
    WStringData* newData = AllocWStringData(ownLen + len);
    std::memcpy(newData->Text(), GetStr(), ownLen * sizeof(WChar));
    std::memcpy(newData->Text() + ownLen, str, len * sizeof(WChar));
    SetData(newData);
    return *this;
}

WString& WString::operator+=(const WString& other)
{
    if (Len() == 0)
        return operator=(other);
    if (other.Len() != 0)
        AppendText(other.GetStr(), other.Len());
    return *this;
}

WString& WString::operator+=(const WChar* str)
{
    if (!str || !*str)
        return *this;
    const USHORT len = MeasureW(str, WSTRING_MAXLEN);
    if (Len() == 0)
        SetData(WDataFromText(str, len));
    else
        AppendText(str, len);
    return *this;
}

WString& WString::operator+=(WChar c)
{
    if (c != 0 && Len() < WSTRING_MAXLEN)
        AppendText(&c, 1);
    return *this;
}

WChar* WString::MakeUniqueAt(WChar* at)
{
    if (m_data == EmptyWData() || m_data->m_share.load(std::memory_order_acquire) == 0)
        return at;
    const std::ptrdiff_t offset = at - m_data->Text();
    SetData(WDataFromText(GetStr(), Len()));
    return m_data->Text() + offset;
}

WChar* WString::GetCharStr()
{
    return MakeUniqueAt(m_data->Text());
}

WChar& WString::operator[](USHORT index)
{
    return *MakeUniqueAt(m_data->Text() + index);
}

WChar* WString::AllocStrBuf(USHORT len)
{
    SetData(AllocWStringData(len));
    return m_data->Text();
}

WString& WString::InsertText(const WChar* str, USHORT len, USHORT pos)
{
    const USHORT ownLen = Len();
    if (len == 0 || ownLen > WSTRING_MAXLEN)
        return *this;
    pos = std::min(pos, ownLen);
    const USHORT insertLen = std::min<USHORT>(len, WSTRING_MAXLEN - pos);
    const USHORT restLen = std::min<USHORT>(ownLen - pos, WSTRING_MAXLEN - pos - insertLen);
    WStringData* newData = AllocWStringData(pos + insertLen + restLen);
    std::memcpy(newData->Text(), GetStr(), pos * sizeof(WChar));
    std::memcpy(newData->Text() + pos, str, insertLen * sizeof(WChar));
    std::memcpy(newData->Text() + pos + insertLen, GetStr() + pos, restLen * sizeof(WChar));
    SetData(newData);
    return *this;
}

WString& WString::Insert(const WString& other, USHORT pos)
{
    return InsertText(other.GetStr(), other.Len(), pos);
}

WString& WString::Insert(const WString& other, USHORT index, USHORT count, USHORT pos)
{
    if (index >= other.Len())
        return *this;
    return InsertText(other.GetStr() + index, std::min<USHORT>(count, other.Len() - index), pos);
}

WString& WString::Insert(const WChar* str, USHORT pos)
{
    if (!str)
        return *this;
    return InsertText(str, MeasureW(str, WSTRING_MAXLEN), pos);
}

WString& WString::Insert(WChar c, USHORT pos)
{
    const USHORT ownLen = Len();
    if (c == 0 || ownLen > WSTRING_MAXLEN)
        return *this;
    pos = std::min(pos, ownLen);
    if (ownLen == WSTRING_MAXLEN && pos == ownLen)
        return *this;
    const USHORT newLen = ownLen == WSTRING_MAXLEN ? ownLen : ownLen + 1;
    WStringData* newData = AllocWStringData(newLen);
    std::memcpy(newData->Text(), GetStr(), pos * sizeof(WChar));
    newData->Text()[pos] = c;
    std::memcpy(newData->Text() + pos + 1, GetStr() + pos, (newLen - pos - 1) * sizeof(WChar));
    SetData(newData);
    return *this;
}

WString& WString::Replace(const WString& other, USHORT index)
{
    if (index >= Len())
        return *this;
    const USHORT count = std::min<USHORT>(other.Len(), Len() - index);
    if (count == 0)
        return *this;
    const WString source(other);
    WChar* dest = MakeUniqueAt(m_data->Text() + index);
    std::memmove(dest, source.GetStr(), count * sizeof(WChar));
    return *this;
}

WString& WString::Erase(USHORT index, USHORT count)
{
    const USHORT len = Len();
    if (index >= len || count == 0)
        return *this;
    count = std::min<USHORT>(count, len - index);
    if (count == len)
    {
        SetData(ShareWData(EmptyWData()));
        return *this;
    }
    WStringData* newData = AllocWStringData(len - count);
    std::memcpy(newData->Text(), GetStr(), index * sizeof(WChar));
    std::memcpy(newData->Text() + index, GetStr() + index + count, (len - index - count) * sizeof(WChar));
    SetData(newData);
    return *this;
}

WString WString::Copy(USHORT index, USHORT count) const
{
    if (index == 0 && count >= Len())
        return *this;
    return WString(*this, index, count);
}

WString WString::Cut(USHORT index, USHORT count)
{
    WString part = Copy(index, count);
    Erase(index, count);
    return part;
}

WString& WString::Fill(USHORT count, WChar c)
{
    count = std::min(count, WSTRING_MAXLEN);
    if (Len() < count)
    {
        WStringData* newData = AllocWStringData(count);
        std::fill_n(newData->Text(), count, c);
        SetData(newData);
    }
    else if (count != 0)
    {
        std::fill_n(MakeUniqueAt(m_data->Text()), count, c);
    }
    return *this;
}

WString& WString::Expand(USHORT count, WChar c)
{
    const USHORT len = Len();
    if (len >= count)
        return *this;
    WStringData* newData = AllocWStringData(count);
    std::memcpy(newData->Text(), GetStr(), len * sizeof(WChar));
    std::fill_n(newData->Text() + len, count - len, c);
    SetData(newData);
    return *this;
}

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
    const USHORT len = Len();
    const WChar* chars = GetStr();
    const USHORT found = static_cast<USHORT>(std::count(chars, chars + len, c));
    if (found == 0)
        return *this;
    if (found == len)
        return Erase();
    WStringData* newData = AllocWStringData(len - found);
    std::remove_copy(chars, chars + len, newData->Text(), c);
    SetData(newData);
    return *this;
}

WString& WString::Reverse()
{
    WChar* chars = MakeUniqueAt(m_data->Text());
    std::reverse(chars, chars + Len());
    return *this;
}

WString& WString::ConvertLineEnd(LineEnd lineEnd)
{
    if (lineEnd != LINEEND_CR && lineEnd != LINEEND_LF && lineEnd != LINEEND_CRLF)
        return *this;
    const WChar* chars = GetStr();
    const USHORT len = Len();
    auto isEnd = [](WChar c) { return c == '\r' || c == '\n'; };
    ULONG newLen = 0;
    bool differs = false;
    for (USHORT i = 0; i < len; ++i)
    {
        const WChar c = chars[i];
        if (isEnd(c))
        {
            const bool pair = i + 1 < len && isEnd(chars[i + 1]) && chars[i + 1] != c;
            if (lineEnd == LINEEND_CR)
                differs |= c == '\n' || pair;
            else if (lineEnd == LINEEND_LF)
                differs |= c == '\r' || pair;
            else
                differs |= !(c == '\r' && pair);
            if (pair)
                ++i;
            newLen += lineEnd == LINEEND_CRLF ? 2 : 1;
        }
        else
        {
            ++newLen;
        }
        if (newLen >= WSTRING_MAXLEN)
            return *this;
    }
    if (!differs)
        return *this;
    WStringData* newData = AllocWStringData(static_cast<USHORT>(newLen));
    WChar* out = newData->Text();
    for (USHORT i = 0; i < len; ++i)
    {
        const WChar c = chars[i];
        if (isEnd(c))
        {
            if (i + 1 < len && isEnd(chars[i + 1]) && chars[i + 1] != c)
                ++i;
            if (lineEnd != LINEEND_LF)
                *out++ = '\r';
            if (lineEnd != LINEEND_CR)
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

USHORT WString::SearchAndReplace(const WString& search, const WString& replacement, USHORT index)
{
    const WString searchCopy(search);
    const WString replacementCopy(replacement);
    const USHORT pos = Search(searchCopy, index);
    if (pos == STRING_NOTFOUND)
        return pos;
    if (searchCopy.Len() == replacementCopy.Len())
    {
        Replace(replacementCopy, pos);
    }
    else
    {
        Erase(pos, searchCopy.Len());
        Insert(replacementCopy, pos);
    }
    return pos;
}

BOOL WString::IsPrintable(WChar c, CharSet charSet)
{
    return c >= 256 ? TRUE : String::IsPrintable(static_cast<char>(c), charSet);
}

BOOL WString::IsPrintable(CharSet charSet) const
{
    if (charSet == CHARSET_SYSTEM)
        charSet = GetSystemCharSet();
    for (USHORT i = 0; i < Len(); ++i)
    {
        if (!IsPrintable(GetStr()[i], charSet))
            return FALSE;
    }
    return TRUE;
}

USHORT WString::Search(const WString& other, USHORT index) const
{
    return SearchW(GetStr(), Len(), other.GetStr(), other.Len(), index);
}

USHORT WString::Search(const WChar* str, USHORT index) const
{
    if (!str)
        return STRING_NOTFOUND;
    return SearchW(GetStr(), Len(), str, MeasureW(str, 0xFFFF), index);
}

USHORT WString::Search(WChar c, USHORT index) const
{
    return SearchW(GetStr(), Len(), &c, 1, index);
}

USHORT WString::Match(const WString& other) const
{
    return MatchW(GetStr(), Len(), other.GetStr(), other.Len());
}

USHORT WString::Match(const WChar* str) const
{
    return MatchW(GetStr(), Len(), str ? str : kNoText, str ? MeasureW(str, Len()) : 0);
}

USHORT WString::GetTokenCount(WChar sep) const
{
    if (Len() == 0)
        return 0;
    return static_cast<USHORT>(1 + std::count(GetStr(), GetStr() + Len(), sep));
}

WString WString::GetToken(USHORT token, WChar sep, USHORT& index) const
{
    if (index == STRING_NOTFOUND)
        return WString();
    USHORT start = index;
    for (USHORT found = 0; found < token; ++found)
    {
        const USHORT sepPos = Search(sep, start);
        if (sepPos == STRING_NOTFOUND)
        {
            index = STRING_NOTFOUND;
            return WString();
        }
        start = sepPos + 1;
    }
    const USHORT end = Search(sep, start);
    if (end == STRING_NOTFOUND)
    {
        index = STRING_NOTFOUND;
        return WString(*this, start, STRING_LEN);
    }
    index = end + 1;
    return WString(*this, start, end - start);
}

USHORT WString::Compare(const WString& other, USHORT count) const
{
    return Compare(other.GetStr(), count);
}

USHORT WString::Compare(const WChar* str, USHORT count) const
{
    if (!str)
        str = kNoText;
    return CompareResult(count == STRING_LEN ? luwstrcmp(GetStr(), str) : luwstrncmp(GetStr(), str, count));
}

bool operator==(const WString& str1, const WString& str2)
{
    if (str1.m_data == str2.m_data)
        return true;
    if (str1.Len() != str2.Len())
        return false;
    return luwstrcmp(str1.GetStr(), str2.GetStr()) == 0;
}

bool operator<(const WString& str1, const WString& str2)
{
    return str1.m_data != str2.m_data && luwstrcmp(str1.GetStr(), str2.GetStr()) < 0;
}

bool operator>(const WString& str1, const WString& str2)
{
    return str1.m_data != str2.m_data && luwstrcmp(str1.GetStr(), str2.GetStr()) > 0;
}

bool operator==(const WString& other, const WChar* str)
{
    return luwstrcmp(other.GetStr(), str ? str : kNoText) == 0;
}

bool operator==(const WChar* str, const WString& other)
{
    return other == str;
}

bool operator<(const WString& other, const WChar* str)
{
    return luwstrcmp(other.GetStr(), str ? str : kNoText) < 0;
}

bool operator<(const WChar* str, const WString& other)
{
    return luwstrcmp(str ? str : kNoText, other.GetStr()) < 0;
}

bool operator>(const WString& other, const WChar* str)
{
    return luwstrcmp(other.GetStr(), str ? str : kNoText) > 0;
}

bool operator>(const WChar* str, const WString& other)
{
    return luwstrcmp(str ? str : kNoText, other.GetStr()) > 0;
}

WString operator+(const WString& str1, const WString& str2)
{
    WString result(str1);
    result += str2;
    return result;
}

WString operator+(const WString& other, const WChar* str)
{
    WString result(other);
    result += str;
    return result;
}

WString operator+(const WChar* str, const WString& other)
{
    WString result(str);
    result += other;
    return result;
}
