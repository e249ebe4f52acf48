/*
 * Implements 16-byte identifiers as handles to shared, counted records. Copying a name only takes
 * another count through Share, and methods that change an existing name call MakeUnique first, so
 * other holders of the record keep their value. Names convert to and from text, raw memory and
 * streams, with the count left out of each form. The list stores bare record pointers and owns one
 * count for each entry, taken in Append and given back in its destructor.
 */
#include "tools/stream/LuGlobalName.h"

#include <cstdio>
#include <cstring>

#include "tools/stream/LuStream.h"

namespace
{
constexpr USHORT MAX_SHARES = 0xFFFF;
constexpr size_t NAME_BYTES = 16;

// Holds one count of its own that it never gives back, so it is never freed.
LuGlobalNameData* ZeroRecord()
{
    static LuGlobalNameData zero = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 1};
    return &zero;
}

LuGlobalNameData* NewRecord()
{
    LuGlobalNameData* data = new LuGlobalNameData;
    std::memset(data, 0, sizeof(*data));
    data->refCount = 1;
    return data;
}

// The 16 name bytes of a record in memory order.
void NameBytes(const LuGlobalNameData& data, BYTE out[NAME_BYTES])
{
    // Copied field by field so that refCount stays out of comparisons. The integers keep the byte
    // order of the machine.
    std::memcpy(out, &data.first, 4);
    std::memcpy(out + 4, &data.second, 2);
    std::memcpy(out + 6, &data.third, 2);
    std::memcpy(out + 8, data.bytes, 8);
}

bool SameName(const LuGlobalNameData& a, const LuGlobalNameData& b)
{
    BYTE x[NAME_BYTES], y[NAME_BYTES];
    NameBytes(a, x);
    NameBytes(b, y);
    return std::memcmp(x, y, NAME_BYTES) == 0;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ParseHex(const char* text, int digits, ULONG& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i)
    {
        int v = HexValue(text[i]);
        if (v < 0)
            return false;
        // Each digit shifts in four bits: "1F" gives 0x1, then 0x1F. After a failure value holds
        // only the digits read so far.
        value = (value << 4) | ULONG(v);
    }
    return true;
}
} // namespace

LuGlobalNameData* LuGlobalName::Share(LuGlobalNameData* data)
{
    // A full count must not wrap to 0, so the 65536th holder gets a separate record. Callers
    // therefore have to keep the returned pointer, not the one they passed in.
    if (data->refCount == MAX_SHARES)
    {
        LuGlobalNameData* copy = NewRecord();
        std::memcpy(copy, data, sizeof(*copy));
        // The copied bytes include the old count, which has to be replaced.
        copy->refCount = 1;
        return copy;
    }
    ++data->refCount;
    return data;
}

void LuGlobalName::Release(LuGlobalNameData* data)
{
    if (--data->refCount == 0)
        delete data;
}

void LuGlobalName::MakeUnique()
{
    if (m_data->refCount >= 2)
    {
        LuGlobalNameData* copy = NewRecord();
        std::memcpy(copy, m_data, sizeof(*copy));
        copy->refCount = 1;
        // A plain decrement is enough here, because a count of at least 2 cannot reach zero.
        --m_data->refCount;
        m_data = copy;
    }
}

// The zero record's permanent count plus this one makes at least 2, so MakeUnique copies it before
// a change and the shared zero stays zero.
LuGlobalName::LuGlobalName() : m_data(Share(ZeroRecord())) {}

LuGlobalName::LuGlobalName(LuGlobalNameData* shared) : m_data(Share(shared)) {}

LuGlobalName::LuGlobalName(const GUID& guid) : m_data(NewRecord())
{
    m_data->first = guid.Data1;
    m_data->second = guid.Data2;
    m_data->third = guid.Data3;
    std::memcpy(m_data->bytes, guid.Data4, 8);
}

LuGlobalName::LuGlobalName(ULONG first, USHORT second, USHORT third, BYTE b0, BYTE b1, BYTE b2, BYTE b3,
                           BYTE b4, BYTE b5, BYTE b6, BYTE b7)
    : m_data(NewRecord())
{
    m_data->first = first;
    m_data->second = second;
    m_data->third = third;
    const BYTE bytes[8] = {b0, b1, b2, b3, b4, b5, b6, b7};
    std::memcpy(m_data->bytes, bytes, 8);
}

LuGlobalName::LuGlobalName(const LuGlobalName& other) : m_data(Share(other.m_data)) {}

LuGlobalName::~LuGlobalName()
{
    Release(m_data);
}

LuGlobalName& LuGlobalName::operator=(const LuGlobalName& other)
{
    // The new count is taken before the old one is released; in the other order, self-assignment
    // of an unshared name would free the record it is about to use.
    LuGlobalNameData* shared = Share(other.m_data);
    Release(m_data);
    m_data = shared;
    return *this;
}

bool LuGlobalName::operator==(const LuGlobalName& other) const
{
    return m_data == other.m_data || SameName(*m_data, *other.m_data);
}

bool LuGlobalName::operator<(const LuGlobalName& other) const
{
    BYTE a[NAME_BYTES], b[NAME_BYTES];
    NameBytes(*m_data, a);
    NameBytes(*other.m_data, b);
    // Compares third and the eight bytes first, then second, then first, so names that operator+=
    // derives from one base differ only in the last two steps. As third is compared in memory
    // order, 0x0100 sorts before 0x0001 on a little-endian machine.
    int order = std::memcmp(a + 6, b + 6, NAME_BYTES - 6);
    if (order != 0)
        return order < 0;
    if (m_data->second != other.m_data->second)
        return m_data->second < other.m_data->second;
    return m_data->first < other.m_data->first;
}

LuGlobalName& LuGlobalName::operator+=(ULONG n)
{
    MakeUnique();
    ULONG old = m_data->first;
    m_data->first = old + n;
    // A sum smaller than the old value means overflow: 0xFFFFFFFF plus 2 leaves 1 in first and
    // carries 1 into second.
    if (m_data->first < old)
        ++m_data->second;
    return *this;
}

void LuGlobalName::MakeFromMemory(const void* memory)
{
    MakeUnique();
    // The caller must supply 16 readable bytes in the machine's byte order; they need no
    // alignment, since they are copied with memcpy.
    const BYTE* p = static_cast<const BYTE*>(memory);
    std::memcpy(&m_data->first, p, 4);
    std::memcpy(&m_data->second, p + 4, 2);
    std::memcpy(&m_data->third, p + 6, 2);
    std::memcpy(m_data->bytes, p + 8, 8);
}

BOOL LuGlobalName::MakeId(const String& text)
{
    if (text.Len() != 36)
        return FALSE;
    const char* s = text.GetStr();
    if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return FALSE;
    // Everything is parsed into locals first, so malformed text returns FALSE with the name
    // unchanged.
    ULONG first, second, third;
    if (!ParseHex(s, 8, first) || !ParseHex(s + 9, 4, second) || !ParseHex(s + 14, 4, third))
        return FALSE;
    BYTE bytes[8];
    // Text positions of the byte pairs; the step from 21 to 24 skips the hyphen at 23.
    const int offsets[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i)
    {
        ULONG b;
        if (!ParseHex(s + offsets[i], 2, b))
            return FALSE;
        bytes[i] = BYTE(b);
    }
    MakeUnique();
    m_data->first = first;
    m_data->second = USHORT(second);
    m_data->third = USHORT(third);
    std::memcpy(m_data->bytes, bytes, 8);
    return TRUE;
}

String LuGlobalName::GetHexName() const
{
    const LuGlobalNameData& d = *m_data;
    char text[40];
    // Gives 36 characters, the length MakeId demands. The last two groups are in lower case, which
    // HexValue accepts as well, so the text can be read back.
    std::snprintf(text, sizeof(text), "%8.8X-%4.4X-%4.4X-%2.2x%2.2x-%2.2x%2.2x%2.2x%2.2x%2.2x%2.2x",
                  unsigned(d.first), unsigned(d.second), unsigned(d.third), d.bytes[0], d.bytes[1],
                  d.bytes[2], d.bytes[3], d.bytes[4], d.bytes[5], d.bytes[6], d.bytes[7]);
    return String(text);
}

String LuGlobalName::GetctorName() const
{
    const LuGlobalNameData& d = *m_data;
    char text[96];
    // The values appear in the argument order of the constructor that takes eleven numbers; the
    // text needs 64 characters and its terminator.
    std::snprintf(text, sizeof(text),
                  "0x%8.8X,0x%4.4X,0x%4.4X,0x%2.2x,0x%2.2x,0x%2.2x,0x%2.2x,0x%2.2x,0x%2.2x,0x%2.2x,0x%2.2x",
                  unsigned(d.first), unsigned(d.second), unsigned(d.third), d.bytes[0], d.bytes[1],
                  d.bytes[2], d.bytes[3], d.bytes[4], d.bytes[5], d.bytes[6], d.bytes[7]);
    return String(text);
}

LuStream& operator<<(LuStream& stream, const LuGlobalName& name)
{
    const LuGlobalNameData& d = *name.m_data;
    stream << d.first << d.second << d.third;
    stream.Write(d.bytes, 8);
    return stream;
}

LuStream& operator>>(LuStream& stream, LuGlobalName& name)
{
    // Reading overwrites the record in place, so it must not be shared at this point.
    name.MakeUnique();
    LuGlobalNameData& d = *name.m_data;
    stream >> d.first >> d.second >> d.third;
    stream.Read(d.bytes, 8);
    return stream;
}

LuGlobalNameList::LuGlobalNameList() : m_list(1024, 1, 1) {}

LuGlobalNameList::~LuGlobalNameList()
{
    for (ULONG i = m_list.Count(); i > 0; --i)
        LuGlobalName::Release(static_cast<LuGlobalNameData*>(m_list.GetObject(i - 1)));
}

void LuGlobalNameList::Append(const LuGlobalName& name)
{
    // Duplicates are accepted, and each one holds its own count.
    m_list.Insert(LuGlobalName::Share(name.m_data), m_list.Count());
}

LuGlobalName LuGlobalNameList::GetObject(ULONG index) const
{
    auto* data = static_cast<LuGlobalNameData*>(m_list.GetObject(index));
    // The returned name takes its own count and stays valid after the list is gone. A null entry
    // yields the all-zero name.
    return data ? LuGlobalName(data) : LuGlobalName();
}

BOOL LuGlobalNameList::IsEntry(const LuGlobalName& name) const
{
    // Compares contents rather than pointers, because equal names may sit in different records.
    for (ULONG i = m_list.Count(); i > 0; --i)
        if (SameName(*static_cast<LuGlobalNameData*>(m_list.GetObject(i - 1)), *name.m_data))
            return TRUE;
    return FALSE;
}
