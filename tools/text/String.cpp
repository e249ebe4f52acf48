#include "tools/text/String.h"

#include "tools/text/StringBuffer.h"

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
constinit EmptyBuffer g_emptyBuffer{{{0}, 0}, {0}};
static_assert(offsetof(EmptyBuffer, m_text) == sizeof(StringData));

USHORT MeasureText(const char* str, USHORT limit)
{
    return static_cast<USHORT>(strnlen(str, limit));
}

// Digits of the value, least significant written last, ending at end; returns the start.
char* FormatDecimalUnsigned(ULONG value, char* end)
{
    char* p = end;
    do
    {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return p;
}

char* FormatDecimalSigned(LONG value, char* end)
{
    // The magnitude in unsigned arithmetic, so that the most negative value needs no negation.
    const ULONG magnitude = value < 0 ? 0u - static_cast<ULONG>(value) : static_cast<ULONG>(value);
    char* p = FormatDecimalUnsigned(magnitude, end);
    if (value < 0)
        *--p = '-';
    return p;
}

StringData* DataFromText(const char* str, USHORT len)
{
    if (len == 0)
        return ShareStringData(EmptyStringData());
    StringData* data = AllocStringData(len);
    std::memcpy(data->Text(), str, len);
    return data;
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

StringData* AllocStringData(USHORT len)
{
    void* mem = ::operator new(sizeof(StringData) + len + 1);
    StringData* data = new (mem) StringData{{0}, len};
    data->Text()[len] = 0;
    return data;
}

StringData* AllocSpareStringData(USHORT len, USHORT room)
{
    void* mem = ::operator new(sizeof(StringData) + room + 1);
    StringData* data = new (mem) StringData{{kSpareRoom}, len};
    data->Text()[len] = 0;
    return data;
}

StringData* ShareStringData(StringData* data)
{
    USHORT share = data->m_share.load(std::memory_order_relaxed);
    while ((share & kShareMask) < kShareLimit)
    {
        if (data->m_share.compare_exchange_weak(share, static_cast<USHORT>(share + 1),
                                                std::memory_order_relaxed))
            return data;
    }
    // A private copy of an empty buffer could never be freed: empty Strings beyond the limit
    // share the static buffer without being counted.
    if (data->m_len == 0)
        return EmptyStringData();
    StringData* copy = AllocStringData(data->m_len);
    std::memcpy(copy->Text(), data->Text(), data->m_len);
    return copy;
}

void ReleaseStringData(StringData* data)
{
    USHORT share = data->m_share.load(std::memory_order_acquire);
    for (;;)
    {
        if ((share & kShareMask) == 0)
        {
            if (data->m_len != 0)
            {
                data->~StringData();
                ::operator delete(data);
            }
            return;
        }
        if (data->m_share.compare_exchange_weak(share, static_cast<USHORT>(share - 1),
                                                std::memory_order_acq_rel, std::memory_order_acquire))
            return;
    }
}
} // namespace tools::detail

String::String() : m_data(ShareStringData(EmptyStringData())) {}

String::String(const String& other) : m_data(ShareStringData(other.m_data)) {}

String::String(const String& other, USHORT index, USHORT count)
{
    const USHORT len = other.Len();
    if (index >= len)
        count = 0;
    else
        count = std::min<USHORT>(count, len - index);
    m_data = DataFromText(other.GetStr() + (count ? index : 0), count);
}

String::String(const char* str)
    : m_data(str ? DataFromText(str, MeasureText(str, STRING_MAXLEN)) : ShareStringData(EmptyStringData()))
{
}

String::String(const char* str, USHORT len)
{
    if (!str)
        len = 0;
    else if (len == STRING_LEN)
        len = MeasureText(str, STRING_MAXLEN);
    else
        len = std::min(len, STRING_MAXLEN);
    m_data = DataFromText(str, len);
}

String::String(char c) : m_data(DataFromText(&c, c ? 1 : 0)) {}

String::String(unsigned char c) : String(static_cast<char>(c)) {}

String::String(LONG n)
{
    char buf[kDigitBufferSize];
    const char* p = FormatDecimalSigned(n, buf + sizeof(buf));
    m_data = DataFromText(p, static_cast<USHORT>(buf + sizeof(buf) - p));
}

String::String(SHORT n) : String(static_cast<LONG>(n)) {}

String::String(ULONG n)
{
    char buf[kDigitBufferSize];
    const char* p = FormatDecimalUnsigned(n, buf + sizeof(buf));
    m_data = DataFromText(p, static_cast<USHORT>(buf + sizeof(buf) - p));
}

String::String(USHORT n) : String(static_cast<ULONG>(n)) {}

String::~String()
{
    ReleaseStringData(m_data);
}

void String::InitStringRes(const char* str, USHORT len)
{
    m_data = DataFromText(str, str ? len : 0);
}

void String::SetData(StringData* data)
{
    StringData* old = m_data;
    m_data = data;
    ReleaseStringData(old);
}

String& String::operator=(const String& other)
{
    if (m_data != other.m_data)
        SetData(ShareStringData(other.m_data));
    return *this;
}

String& String::operator=(const char* str)
{
    const USHORT len = str ? MeasureText(str, 0xFFFF) : 0;
    if (len != 0 && len == Len() && m_data->m_share.load(std::memory_order_acquire) == 0)
        std::memmove(m_data->Text(), str, len); // the text may lie in this very buffer
    else
        SetData(DataFromText(str, len));
    return *this;
}

String& String::AppendText(const char* str, USHORT len)
{
    const USHORT ownLen = Len();
    if (ownLen >= STRING_MAXLEN)
        return *this;
    len = std::min<USHORT>(len, STRING_MAXLEN - ownLen);
    StringData* newData = AllocStringData(ownLen + len);
    std::memcpy(newData->Text(), GetStr(), ownLen);
    std::memcpy(newData->Text() + ownLen, str, len);
    SetData(newData);
    return *this;
}

String& String::operator+=(const String& other)
{
    if (Len() == 0)
        return operator=(other);
    if (other.Len() != 0)
        AppendText(other.GetStr(), other.Len());
    return *this;
}

String& String::operator+=(const char* str)
{
    if (!str || !*str)
        return *this;
    const USHORT len = MeasureText(str, STRING_MAXLEN);
    if (Len() == 0)
        SetData(DataFromText(str, len));
    else
        AppendText(str, len);
    return *this;
}

String& String::operator+=(char c)
{
    const USHORT len = Len();
    if (c == 0 || len >= STRING_MAXLEN)
        return *this;
    if (m_data->m_share.load(std::memory_order_acquire) == kSpareRoom && len % 16 != 0)
    {
        char* chars = m_data->Text();
        chars[len] = c;
        chars[len + 1] = 0;
        m_data->m_len = len + 1;
        return *this;
    }
    // Room grows in steps of 16, so that a text built character by character is not copied
    // on every step.
    StringData* newData =
        len <= 65513 ? AllocSpareStringData(len + 1, (len + 16) & ~15) : AllocStringData(len + 1);
    std::memcpy(newData->Text(), GetStr(), len);
    newData->Text()[len] = c;
    SetData(newData);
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

char* String::MakeUniqueAt(char* at)
{
    if (Len() == 0 || !IsShared(m_data))
        return at;
    const std::ptrdiff_t offset = at - m_data->Text();
    StringData* newData = AllocStringData(Len());
    std::memcpy(newData->Text(), GetStr(), Len());
    SetData(newData);
    return newData->Text() + offset;
}

char* String::GetCharStr()
{
    return MakeUniqueAt(m_data->Text());
}

char& String::operator[](USHORT index)
{
    return *MakeUniqueAt(m_data->Text() + index);
}

char* String::AllocStrBuf(USHORT len)
{
    SetData(len ? AllocStringData(len) : ShareStringData(EmptyStringData()));
    return m_data->Text();
}

String& String::InsertText(const char* str, USHORT len, USHORT pos)
{
    const USHORT ownLen = Len();
    if (len == 0 || ownLen > STRING_MAXLEN)
        return *this;
    pos = std::min(pos, ownLen);
    // Over the limit the own text before the position stays, then what fits of the inserted
    // text, then what fits of the own rest.
    const USHORT insertLen = std::min<USHORT>(len, STRING_MAXLEN - pos);
    const USHORT restLen = std::min<USHORT>(ownLen - pos, STRING_MAXLEN - pos - insertLen);
    StringData* newData = AllocStringData(pos + insertLen + restLen);
    std::memcpy(newData->Text(), GetStr(), pos);
    std::memcpy(newData->Text() + pos, str, insertLen);
    std::memcpy(newData->Text() + pos + insertLen, GetStr() + pos, restLen);
    SetData(newData);
    return *this;
}

String& String::Insert(const String& other, USHORT pos)
{
    return InsertText(other.GetStr(), other.Len(), pos);
}

String& String::Insert(const String& other, USHORT index, USHORT count, USHORT pos)
{
    if (index >= other.Len())
        return *this;
    return InsertText(other.GetStr() + index, std::min<USHORT>(count, other.Len() - index), pos);
}

String& String::Insert(const char* str, USHORT pos)
{
    if (!str)
        return *this;
    return InsertText(str, MeasureText(str, STRING_MAXLEN), pos);
}

String& String::Insert(char c, USHORT pos)
{
    const USHORT ownLen = Len();
    if (c == 0 || ownLen > STRING_MAXLEN)
        return *this;
    pos = std::min(pos, ownLen);
    if (ownLen == STRING_MAXLEN && pos == ownLen)
        return *this;
    // At the limit the last character makes way.
    const USHORT newLen = ownLen == STRING_MAXLEN ? ownLen : ownLen + 1;
    StringData* newData = AllocStringData(newLen);
    std::memcpy(newData->Text(), GetStr(), pos);
    newData->Text()[pos] = c;
    std::memcpy(newData->Text() + pos + 1, GetStr() + pos, newLen - pos - 1);
    SetData(newData);
    return *this;
}

String& String::Replace(const String& other, USHORT index)
{
    if (index >= Len())
        return *this;
    const USHORT count = std::min<USHORT>(other.Len(), Len() - index);
    if (count == 0)
        return *this;
    // A private copy of the other text's buffer first: it may be this very buffer.
    const String source(other);
    char* dest = MakeUniqueAt(m_data->Text() + index);
    std::memmove(dest, source.GetStr(), count);
    return *this;
}

String& String::Erase(USHORT index, USHORT count)
{
    const USHORT len = Len();
    if (index >= len || count == 0)
        return *this;
    count = std::min<USHORT>(count, len - index);
    if (count == len)
    {
        SetData(ShareStringData(EmptyStringData()));
        return *this;
    }
    StringData* newData = AllocStringData(len - count);
    std::memcpy(newData->Text(), GetStr(), index);
    std::memcpy(newData->Text() + index, GetStr() + index + count, len - index - count);
    SetData(newData);
    return *this;
}

String String::Copy(USHORT index, USHORT count) const
{
    if (index == 0 && count >= Len())
        return *this;
    return String(*this, index, count);
}

String String::Cut(USHORT index, USHORT count)
{
    String part = Copy(index, count);
    Erase(index, count);
    return part;
}

String& String::Fill(USHORT count, char c)
{
    count = std::min(count, STRING_MAXLEN);
    if (Len() < count)
    {
        StringData* newData = AllocStringData(count);
        std::memset(newData->Text(), c, count);
        SetData(newData);
    }
    else if (count != 0)
    {
        std::memset(MakeUniqueAt(m_data->Text()), c, count);
    }
    return *this;
}

String& String::Expand(USHORT count, char c)
{
    const USHORT len = Len();
    if (len >= count)
        return *this;
    StringData* newData = AllocStringData(count);
    std::memcpy(newData->Text(), GetStr(), len);
    std::memset(newData->Text() + len, c, count - len);
    SetData(newData);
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
    return Erase(n, Len() - n);
}

String& String::EraseAllChars(char c)
{
    const USHORT len = Len();
    const char* chars = GetStr();
    const USHORT found = static_cast<USHORT>(std::count(chars, chars + len, c));
    if (found == 0)
        return *this;
    if (found == len)
        return Erase();
    StringData* newData = AllocStringData(len - found);
    std::remove_copy(chars, chars + len, newData->Text(), c);
    SetData(newData);
    return *this;
}

String& String::Reverse()
{
    char* chars = MakeUniqueAt(m_data->Text());
    std::reverse(chars, chars + Len());
    return *this;
}

USHORT String::SearchAndReplace(const String& search, const String& replacement, USHORT index)
{
    // Own copies: either text may be this String, which the edit below changes.
    const String searchCopy(search);
    const String replacementCopy(replacement);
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

String operator+(const String& str1, const String& str2)
{
    String result(str1);
    result += str2;
    return result;
}

String operator+(const String& other, const char* str)
{
    String result(other);
    result += str;
    return result;
}

String operator+(const char* str, const String& other)
{
    String result(str);
    result += other;
    return result;
}
