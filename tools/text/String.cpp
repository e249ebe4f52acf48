/*
 * Gives String its storage: each String holds one pointer to a buffer made of a room word, a
 * header with share count and length, the text and a closing 0. Copying a String goes through
 * ShareStringData, which counts a further owner, and the destructor goes through
 * ReleaseStringData, which counts one down or frees the block. Default and moved-from Strings
 * point at one static empty buffer. Most editing methods hand m_data to StringText by reference,
 * so that it can be exchanged for another buffer; pointers into the text taken earlier may not
 * outlive such a call.
 */
#include "tools/text/String.h"

#include "tools/text/StringBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

using namespace tools::detail;

namespace
{
// The empty buffer with the room word every String buffer has in front of its header.
struct EmptyBuffer
{
    // Room 0 sends every append to an empty String down the allocating path, so the joins do not
    // write into this static buffer.
    StringRoom m_room;
    StringData m_header;
    char m_text[1];
};
// Constant initialisation makes the buffer usable by Strings constructed during the start-up of
// other source files.
constinit EmptyBuffer g_emptyBuffer{0, {{0}, 0}, {0}};
static_assert(offsetof(EmptyBuffer, m_header) == kRoomSize);
static_assert(offsetof(EmptyBuffer, m_text) == kRoomSize + sizeof(StringData));
// The inline joins in String.h read the room word and the share bits themselves.
static_assert(kRoomSize == sizeof(USHORT) && kShareMask == 0x7FFF && kSpareRoom == 0x8000);

// Digits of the value, least significant written last, ending at end; returns the start.
char* FormatDecimalUnsigned(ULONG value, char* end)
{
    // Works backwards from end: 305 writes 5, then 0, then 3. The loop tests after its body, so 0
    // still gives one digit. No closing 0 is written; callers take the length from the distance to
    // end.
    char* p = end;
    do
    {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return p;
}

// For -42 the digits of 42 are written first and the sign goes in front of them, so the buffer
// needs one byte more than the digits.
char* FormatDecimalSigned(LONG value, char* end)
{
    // The magnitude in unsigned arithmetic, so that the most negative value needs no negation.
    const ULONG magnitude = value < 0 ? 0u - static_cast<ULONG>(value) : static_cast<ULONG>(value);
    char* p = FormatDecimalUnsigned(magnitude, end);
    if (value < 0)
        *--p = '-';
    return p;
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

// The caller becomes the one owner and must keep room >= len, because the closing 0 is written at
// len. The text itself is left uninitialised. With room 16 the block has 2 + 4 + 16 + 1 = 23
// bytes.
StringData* AllocRoomyStringData(USHORT len, USHORT room, USHORT share)
{
    char* mem = static_cast<char*>(::operator new(kRoomSize + sizeof(StringData) + room + 1));
    const StringRoom roomWord = room;
    std::memcpy(mem, &roomWord, kRoomSize);
    StringData* data = new (mem + kRoomSize) StringData{{share}, len};
    data->Text()[len] = 0;
    return data;
}

// An exact fit without reserve. len must not be 0: ReleaseStringData leaves buffers of length 0
// alone, so such a block would never be freed.
StringData* AllocStringData(USHORT len)
{
    return AllocRoomyStringData(len, len, 0);
}

// Callers must store the returned pointer, not the one passed in: at the share limit it is a
// different buffer.
StringData* ShareStringData(StringData* data)
{
    USHORT share = data->m_share.load(std::memory_order_relaxed);
    while ((share & kShareMask) < kShareLimit)
    {
        // A failed exchange reloads share, so the limit is tested again against the current count.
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

// The count excludes one owner: with three Strings it is 2, two releases bring it to 0, and the
// third frees the block.
void ReleaseStringData(StringData* data)
{
    // Acquire pairs with the releasing decrement below, so the last owner sees the other owners'
    // accesses finished before it frees the memory.
    USHORT share = data->m_share.load(std::memory_order_acquire);
    for (;;)
    {
        if ((share & kShareMask) == 0)
        {
            // Length 0 marks the static buffer, which stays in place even when its count is 0.
            if (data->m_len != 0)
            {
                data->~StringData();
                ::operator delete(reinterpret_cast<char*>(data) - kRoomSize);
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

String::String(String&& other) noexcept : m_data(other.m_data)
{
    // Sharing the empty buffer does not allocate, even at the share limit, which is what lets the
    // move be noexcept.
    other.m_data = ShareStringData(EmptyStringData());
}

String::String(const String& other, USHORT index, USHORT count)
    : m_data(StringText::FromPart(other.m_data, index, count))
{
}

String::String(const char* str) : m_data(StringText::FromZeroTerminated(str)) {}

String::String(const char* str, USHORT len) : m_data(StringText::FromCounted(str, len)) {}

// A 0 character gives the empty String, not a text of length 1.
String::String(char c) : m_data(StringText::FromText(&c, c ? 1 : 0)) {}

String::String(unsigned char c) : String(static_cast<char>(c)) {}

String::String(LONG n)
{
    char buf[kDigitBufferSize];
    const char* p = FormatDecimalSigned(n, buf + sizeof(buf));
    m_data = StringText::FromText(p, static_cast<USHORT>(buf + sizeof(buf) - p));
}

String::String(SHORT n) : String(static_cast<LONG>(n)) {}

String::String(ULONG n)
{
    char buf[kDigitBufferSize];
    const char* p = FormatDecimalUnsigned(n, buf + sizeof(buf));
    m_data = StringText::FromText(p, static_cast<USHORT>(buf + sizeof(buf) - p));
}

String::String(USHORT n) : String(static_cast<ULONG>(n)) {}

String::~String()
{
    ReleaseStringData(m_data);
}

void String::InitStringRes(const char* str, USHORT len)
{
    // A null str gives the empty String whatever len says.
    m_data = StringText::FromText(str, str ? len : 0);
}

String& String::operator=(const String& other)
{
    StringText::Assign(m_data, other.m_data);
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    // Without this test a self-move would put the empty buffer into m_data and then release the
    // text.
    if (this == &other)
        return *this;
    StringData* old = m_data;
    m_data = other.m_data;
    // An empty String's own share of the empty buffer passes over as it is.
    if (old == EmptyStringData())
        other.m_data = old;
    else
    {
        other.m_data = ShareStringData(EmptyStringData());
        ReleaseStringData(old);
    }
    return *this;
}

String& String::operator=(const char* str)
{
    StringText::AssignText(m_data, str);
    return *this;
}

String& String::operator+=(const String& other)
{
    StringText::AppendShared(m_data, other.m_data);
    return *this;
}

String& String::AppendCounted(const char* str, USHORT len)
{
    if (len == 0)
        return *this;
    // The inline join leaves empty targets to this function; they take a buffer made from the text
    // alone.
    if (m_data->m_len == 0)
        StringText::Set(m_data, StringText::FromText(str, len));
    else
        StringText::Append(m_data, str, len);
    return *this;
}

// Handles what the inline join declines: a shared buffer, a full one, a 0 character or a text at
// the limit. The last two leave the String unchanged.
String& String::AppendChar(char c)
{
    const USHORT len = Len();
    if (c == 0 || len >= STRING_MAXLEN)
        return *this;
    // The share word follows the 16-step rule: a spare-room buffer of one owner fills its own
    // step; any other append starts a new step, spare below 65514 characters.
    const USHORT share = m_data->m_share.load(std::memory_order_acquire);
    const bool shared = (share & kShareMask) != 0;
    const bool inStep = share == kSpareRoom && len % 16 != 0;
    const USHORT newShare = inStep || len <= 65513 ? kSpareRoom : 0;
    // Other owners would see a write in place, so a shared buffer is left as it is even if it has
    // room.
    if (!shared && RoomOf(m_data) > len)
    {
        char* chars = m_data->Text();
        chars[len] = c;
        chars[len + 1] = 0;
        m_data->m_len = len + 1;
        m_data->m_share.store(newShare, std::memory_order_relaxed);
        return *this;
    }
    // Rounds up to the next multiple of 16 above len: 5 and 15 give 16, 16 gives 32. Near the
    // limit just one character is added.
    const USHORT stepRoom = len <= 65513 ? (len + 16) & ~15 : len + 1;
    const USHORT room = shared || len == 0 ? stepRoom : std::max(stepRoom, GrownRoom(len, len + 1));
    // Allocated before m_data is touched, so a failed allocation leaves the String as it was.
    StringData* newData = AllocRoomyStringData(len + 1, room, newShare);
    std::memcpy(newData->Text(), GetStr(), len);
    newData->Text()[len] = c;
    StringText::Set(m_data, newData);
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

char* String::GetCharStr()
{
    // The position goes in as a pointer into the current buffer; use the returned one, since
    // making the text private can move it.
    return StringText::UniqueAt(m_data, m_data->Text());
}

char& String::operator[](USHORT index)
{
    return *StringText::UniqueAt(m_data, m_data->Text() + index);
}

char* String::AllocStrBuf(USHORT len)
{
    // For length 0 the result points into the shared empty buffer, so the caller must not write to
    // it.
    StringText::Set(m_data, len ? AllocStringData(len) : ShareStringData(EmptyStringData()));
    return m_data->Text();
}

String& String::Insert(const String& other, USHORT pos)
{
    StringText::Insert(m_data, other.GetStr(), other.Len(), pos);
    return *this;
}

String& String::Insert(const String& other, USHORT index, USHORT count, USHORT pos)
{
    StringText::InsertPart(m_data, other.m_data, index, count, pos);
    return *this;
}

String& String::Insert(const char* str, USHORT pos)
{
    StringText::InsertText(m_data, str, pos);
    return *this;
}

String& String::Insert(char c, USHORT pos)
{
    StringText::InsertChar(m_data, c, pos);
    return *this;
}

String& String::Replace(const String& other, USHORT index)
{
    StringText::Replace(m_data, other.m_data, index);
    return *this;
}

String& String::Erase(USHORT index, USHORT count)
{
    StringText::Erase(m_data, index, count);
    return *this;
}

String String::Copy(USHORT index, USHORT count) const
{
    // A request for the whole text shares the buffer: with 5 characters, Copy(0, 5) copies no
    // text, while Copy(2, 3) builds a new String.
    if (index == 0 && count >= Len())
        return *this;
    return String(*this, index, count);
}

String String::Cut(USHORT index, USHORT count)
{
    // The part must be taken before Erase removes it from this String.
    String part = Copy(index, count);
    Erase(index, count);
    return part;
}

String& String::Fill(USHORT count, char c)
{
    StringText::Fill(m_data, count, c);
    return *this;
}

String& String::Expand(USHORT count, char c)
{
    StringText::Expand(m_data, count, c);
    return *this;
}

String& String::EraseLeadingChars(char c)
{
    StringText::EraseLeading(m_data, c);
    return *this;
}

String& String::EraseTrailingChars(char c)
{
    StringText::EraseTrailing(m_data, c);
    return *this;
}

String& String::EraseAllChars(char c)
{
    StringText::EraseAll(m_data, c);
    return *this;
}

String& String::Reverse()
{
    StringText::Reverse(m_data);
    return *this;
}

String& String::ConvertLineEnd(LineEnd lineEnd)
{
    StringText::ConvertLineEnd(m_data, lineEnd);
    return *this;
}

USHORT String::SearchAndReplace(const String& search, const String& replacement, USHORT index)
{
    return StringText::SearchAndReplace(m_data, search.m_data, replacement.m_data, index);
}

String operator+(const String& str1, const String& str2)
{
    String result(str1);
    result += str2;
    return result;
}

String operator+(const String& other, const char* str)
{
    // result first shares other's buffer, so the join finds a second owner and leaves other's text
    // untouched. A null or empty str adds nothing, and the buffer stays shared.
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
