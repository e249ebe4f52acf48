/*
 * Holds 16-bit text as a pointer to a counted buffer that several WStrings may own together, and
 * forwards most edits, searches and comparisons to CountedText, for which WStringBuffer supplies
 * allocation, ownership and character order. A copy adds an owner through ShareWData, the
 * destructor drops one through ReleaseWData, and the methods that hand out writable characters go
 * through UniqueAt first. Text of 8-bit characters enters through WidenText, which turns each byte
 * into a 16-bit code. A default WString starts on one static buffer that is never freed, so even
 * an empty text has a buffer to read.
 */
#include "tools/text/WString.h"

#include "tools/text/CharSetTables.h"
#include "tools/text/CountedText.h"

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
// Ready before any constructor runs, so a WString that is a global object of another file can use
// it at start-up.
constinit EmptyWBuffer g_emptyWBuffer{{{0}, 0}, {0}};
static_assert(offsetof(EmptyWBuffer, m_text) == sizeof(WStringData));

// This address marks the static buffer, not a length of 0: AllocStrBuf(0) makes an allocated
// buffer of the same length, which has to be counted and freed.
WStringData* EmptyWData()
{
    return &g_emptyWBuffer.m_header;
}

WStringData* AllocWStringData(USHORT len)
{
    // The sum is made in int, so a len of 65535 gives 65536 characters and does not wrap to 0. A
    // len of 3 takes 4 bytes of header and 4 characters of 2 bytes, 12 in all.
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
        // A failed exchange reloads share, so the loop tests the limit again with the current
        // count. Relaxed order is enough, since the caller already has the buffer and only the
        // number changes.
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

// Nothing for the static empty buffer; any other is freed after its last owner, whatever its
// length.
void ReleaseWData(WStringData* data)
{
    if (data == EmptyWData())
        return;
    USHORT share = data->m_share.load(std::memory_order_acquire);
    for (;;)
    {
        // With three owners the word is 2: two releases take it to 1 and 0, and the third finds 0
        // and frees the buffer. No other owner is left then, so the word need not be counted down.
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

// WString buffers hold exactly their length: every join makes a new one.
struct WStringBuffer
{
    using Char = WChar;
    using Data = WStringData;
    static constexpr USHORT kMaxLen = WSTRING_MAXLEN;

    static Data* Empty() { return EmptyWData(); }
    static Data* Alloc(USHORT len) { return AllocWStringData(len); }
    static Data* Share(Data* data) { return ShareWData(data); }
    static void Release(Data* data) { ReleaseWData(data); }
    static bool MustCopyBeforeWrite(const Data* data)
    {
        // The static buffer answers false whatever its count, since it holds no character to
        // change. Acquire order lets an owner left alone see that the others have finished with
        // the text before it writes.
        return data != EmptyWData() && data->m_share.load(std::memory_order_acquire) != 0;
    }
    static bool HasRoom(const Data*, USHORT) { return false; }
    static Data* AllocJoined(const Data*, USHORT len) { return AllocWStringData(len); }
    static void JoinedInPlace(Data*) {}
    static int Order(const WChar* text1, const WChar* text2) { return luwstrcmp(text1, text2); }
    static int Order(const WChar* text1, const WChar* text2, USHORT count)
    {
        return luwstrncmp(text1, text2, count);
    }
};

using WStringText = CountedText<WStringBuffer>;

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
    // The BYTE cast keeps 0xE9 at 0x00E9; from a signed char it would widen to 0xFFE9.
    for (USHORT i = 0; i < len; ++i)
        out[i] = useTable ? WidenChar(str[i], charSet) : static_cast<BYTE>(str[i]);
    return data;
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

// Codes from 0x8000 on count as negative and so sort before the others, even before the
// terminator: a text extended by 0x8000 sorts before the same text alone.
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

// Adds no terminator when src has count or more characters: with a count of 2, "abc" leaves just
// "ab", while a count of 5 leaves "abc" and two zeros.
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
    : m_data(WStringText::FromPart(other.m_data, index, count))
{
}

WString::WString(const WChar* str) : m_data(WStringText::FromZeroTerminated(str)) {}

WString::WString(const WChar* str, USHORT len) : m_data(WStringText::FromCounted(str, len)) {}

WString::WString(WChar c) : m_data(WStringText::FromText(&c, c ? 1 : 0)) {}

WString::WString(const String& other, CharSet charSet)
    : m_data(WidenText(other.GetStr(), static_cast<USHORT>(strnlen(other.GetStr(), other.Len())), charSet))
{
}

// The limit on strnlen also keeps the cast in range: without it a text of 70000 characters would
// be taken as 4464 long. A null str gives the empty text.
WString::WString(const char* str, CharSet charSet)
    : m_data(str ? WidenText(str, static_cast<USHORT>(strnlen(str, WSTRING_MAXLEN)), charSet)
                 : ShareWData(EmptyWData()))
{
}

WString::WString(const String& other, USHORT index, USHORT count, CharSet charSet)
{
    const USHORT len = other.Len();
    // index is tested first, as len - index could otherwise be negative and wrap to a large
    // USHORT. With len 10, index 8 and count 5, 2 characters remain.
    count = index >= len ? 0 : std::min<USHORT>(count, len - index);
    m_data = WidenText(other.GetStr() + (count ? index : 0), count, charSet);
}

WString::~WString()
{
    ReleaseWData(m_data);
}

// Stores the new buffer without releasing the one in m_data, so it is meant for a WString that
// owns no allocated buffer yet.
void WString::InitStringRes(const WChar* str, USHORT len)
{
    m_data = WStringText::FromText(str, str ? len : 0);
}

WString& WString::operator=(const WString& other)
{
    WStringText::Assign(m_data, other.m_data);
    return *this;
}

WString& WString::operator=(const WChar* str)
{
    WStringText::AssignText(m_data, str);
    return *this;
}

WString& WString::operator+=(const WString& other)
{
    WStringText::AppendShared(m_data, other.m_data);
    return *this;
}

WString& WString::operator+=(const WChar* str)
{
    WStringText::AppendText(m_data, str);
    return *this;
}

WString& WString::operator+=(WChar c)
{
    if (c != 0)
        WStringText::Append(m_data, &c, 1);
    return *this;
}

// A copy made later shares this buffer, so a write through the old pointer after that would show
// in the copy too; fetch the pointer anew after copying.
WChar* WString::GetCharStr()
{
    return WStringText::UniqueAt(m_data, m_data->Text());
}

WChar& WString::operator[](USHORT index)
{
    return *WStringText::UniqueAt(m_data, m_data->Text() + index);
}

// Replaces the old text by len characters of which only the terminator is set; the caller must
// fill them before the text is read. len is not held to WSTRING_MAXLEN.
WChar* WString::AllocStrBuf(USHORT len)
{
    WStringText::Set(m_data, AllocWStringData(len));
    return m_data->Text();
}

WString& WString::Insert(const WString& other, USHORT pos)
{
    WStringText::Insert(m_data, other.GetStr(), other.Len(), pos);
    return *this;
}

WString& WString::Insert(const WString& other, USHORT index, USHORT count, USHORT pos)
{
    WStringText::InsertPart(m_data, other.m_data, index, count, pos);
    return *this;
}

WString& WString::Insert(const WChar* str, USHORT pos)
{
    WStringText::InsertText(m_data, str, pos);
    return *this;
}

WString& WString::Insert(WChar c, USHORT pos)
{
    WStringText::InsertChar(m_data, c, pos);
    return *this;
}

WString& WString::Replace(const WString& other, USHORT index)
{
    WStringText::Replace(m_data, other.m_data, index);
    return *this;
}

WString& WString::Erase(USHORT index, USHORT count)
{
    WStringText::Erase(m_data, index, count);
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
    // The part is taken before the erasure and is an owner of its own, so it keeps its characters
    // even when Copy has shared the whole buffer with it.
    WString part = Copy(index, count);
    Erase(index, count);
    return part;
}

WString& WString::Fill(USHORT count, WChar c)
{
    WStringText::Fill(m_data, count, c);
    return *this;
}

WString& WString::Expand(USHORT count, WChar c)
{
    WStringText::Expand(m_data, count, c);
    return *this;
}

WString& WString::EraseLeadingChars(WChar c)
{
    WStringText::EraseLeading(m_data, c);
    return *this;
}

WString& WString::EraseTrailingChars(WChar c)
{
    WStringText::EraseTrailing(m_data, c);
    return *this;
}

WString& WString::EraseAllChars(WChar c)
{
    WStringText::EraseAll(m_data, c);
    return *this;
}

WString& WString::Reverse()
{
    WStringText::Reverse(m_data);
    return *this;
}

WString& WString::ConvertLineEnd(LineEnd lineEnd)
{
    WStringText::ConvertLineEnd(m_data, lineEnd);
    return *this;
}

USHORT WString::SearchAndReplace(const WString& search, const WString& replacement, USHORT index)
{
    return WStringText::SearchAndReplace(m_data, search.m_data, replacement.m_data, index);
}

BOOL WString::IsPrintable(WChar c, CharSet charSet)
{
    // Only codes below 256 fit the 8-bit test: 0x2014 cut to a char would be judged as the control
    // byte 0x14.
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
    return WStringText::Search(m_data, other.GetStr(), other.Len(), index);
}

USHORT WString::Search(const WChar* str, USHORT index) const
{
    return WStringText::SearchText(m_data, str, index);
}

USHORT WString::Search(WChar c, USHORT index) const
{
    return WStringText::Search(m_data, &c, 1, index);
}

USHORT WString::Match(const WString& other) const
{
    return WStringText::Match(m_data, other.GetStr(), other.Len());
}

USHORT WString::Match(const WChar* str) const
{
    return WStringText::MatchText(m_data, str);
}

USHORT WString::GetTokenCount(WChar sep) const
{
    return WStringText::TokenCount(m_data, sep);
}

WString WString::GetToken(USHORT token, WChar sep, USHORT& index) const
{
    USHORT start, count;
    if (!WStringText::FindToken(m_data, token, sep, index, start, count))
        return WString();
    return WString(*this, start, count);
}

USHORT WString::Compare(const WString& other, USHORT count) const
{
    return WStringText::Compare(GetStr(), other.GetStr(), count);
}

USHORT WString::Compare(const WChar* str, USHORT count) const
{
    return WStringText::Compare(GetStr(), str, count);
}

bool operator==(const WString& str1, const WString& str2)
{
    return WStringText::Equal(str1.m_data, str2.m_data);
}

bool operator<(const WString& str1, const WString& str2)
{
    return WStringText::Less(str1.m_data, str2.m_data);
}

bool operator>(const WString& str1, const WString& str2)
{
    return WStringText::Greater(str1.m_data, str2.m_data);
}

bool operator==(const WString& other, const WChar* str)
{
    return WStringText::OrderTexts(other.GetStr(), str) == 0;
}

bool operator==(const WChar* str, const WString& other)
{
    return other == str;
}

bool operator<(const WString& other, const WChar* str)
{
    return WStringText::OrderTexts(other.GetStr(), str) < 0;
}

// The operands keep their order in the call, so the sign is read just as in the overload with the
// WString first.
bool operator<(const WChar* str, const WString& other)
{
    return WStringText::OrderTexts(str, other.GetStr()) < 0;
}

bool operator>(const WString& other, const WChar* str)
{
    return WStringText::OrderTexts(other.GetStr(), str) > 0;
}

bool operator>(const WChar* str, const WString& other)
{
    return WStringText::OrderTexts(str, other.GetStr()) > 0;
}

WString operator+(const WString& str1, const WString& str2)
{
    // result begins with the text of str1, usually as a further owner of its buffer; a join goes
    // to a new buffer, so str1 stays as it was.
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
