/*
 * Keeps the table of predefined colours and carries out the colour operations on it. A colour is
 * either a pointer to a table row or three channels of its own, and a null row pointer selects the
 * second form. Named colours read through the pointer, so a rewritten row changes them without
 * touching the objects. The channel setters first copy the row and let go of it. The stream and
 * resource readers end in the same two forms.
 */
#include "gui/base/Color.h"

#include "gui/base/ResMgr.h"

#include "tools/stream/LuStream.h"

namespace
{
// Drops each channel's low byte: 0xCC00 three times gives 0xCCCCCC.
constexpr ULONG Packed(USHORT r, USHORT g, USHORT b)
{
    return (static_cast<ULONG>(r >> 8) << 16) | (static_cast<ULONG>(g >> 8) << 8) | (b >> 8);
}

constexpr ColorNameEntry Row(USHORT name, USHORT r, USHORT g, USHORT b)
{
    return ColorNameEntry{name, 0, r, g, b, Packed(r, g, b)};
}

// Row i must carry name i, because the stored name is what goes to streams. Colours hold addresses
// into this array, so rows are overwritten in place and must not move.
ColorNameEntry g_table[COL_NAME_COUNT] = {
    Row(0, 0, 0, 0),
    Row(1, 0, 0, 0x8000),
    Row(2, 0, 0x8000, 0),
    Row(3, 0, 0x8000, 0x8000),
    Row(4, 0x8000, 0, 0),
    Row(5, 0x8000, 0, 0x8000),
    Row(6, 0x8000, 0x8000, 0),
    Row(7, 0x8000, 0x8000, 0x8000),
    Row(8, 0xCC00, 0xCC00, 0xCC00),
    Row(9, 0, 0, 0xFFFF),
    Row(10, 0, 0xFFFF, 0),
    Row(11, 0, 0xFFFF, 0xFFFF),
    Row(12, 0xFFFF, 0, 0),
    Row(13, 0xFFFF, 0, 0xFFFF),
    Row(14, 0xFFFF, 0xFFFF, 0),
    Row(15, 0xFFFF, 0xFFFF, 0xFFFF),
    Row(16, 0, 0, 0),
    Row(17, 0, 0, 0),
    Row(18, 0, 0, 0),
    Row(19, 0, 0, 0),
    Row(20, 0, 0, 0),
    Row(21, 0, 0, 0),
    Row(22, 0, 0, 0),
    Row(23, 0, 0, 0),
    Row(24, 0, 0, 0),
    Row(25, 0, 0, 0),
    Row(26, 0, 0, 0),
    Row(27, 0, 0, 0),
    Row(28, 0, 0, 0),
    Row(29, 0, 0, 0),
    Row(30, 0, 0, 0),
};

// Compact-form flags per channel: two bytes stored, or the high byte only.
constexpr USHORT kTwoBytes[3] = {0x002, 0x020, 0x200};
// Used when the low byte is zero, so that the reader can restore it without its being stored.
constexpr USHORT kHighByte[3] = {0x001, 0x010, 0x100};
// Bit 15 marks an explicit colour. Row names stay below 31, so the first word alone tells the two
// forms apart.
constexpr USHORT kExplicit = 0x8000;
constexpr USHORT kCompact = 0xFFFF;
} // namespace

ColorNameEntry& ColorNameTableEntry(ColorName name)
{
    return g_table[name < COL_NAME_COUNT ? name : COL_BLACK];
}

void SetColorNameTableEntry(ColorName name, USHORT red, USHORT green, USHORT blue)
{
    if (name >= COL_NAME_COUNT)
        return;
    // Assigning the whole row keeps channels and packed value in step, and its address stays valid
    // for colours already naming it.
    g_table[name] = Row(name, red, green, blue);
}

Color::Color(ColorName name)
{
    // Otherwise the member initialisers stand: no row and zero channels.
    if (name < COL_NAME_COUNT)
        m_entry = &g_table[name];
}

// Takes a snapshot of the row, so later changes of the row no longer reach this colour. The
// channels must be copied before the pointer is cleared.
void Color::MakeExplicit()
{
    if (!m_entry)
        return;
    m_red = m_entry->red;
    m_green = m_entry->green;
    m_blue = m_entry->blue;
    m_entry = nullptr;
}

void Color::SetRed(USHORT red)
{
    MakeExplicit();
    m_red = red;
}

void Color::SetGreen(USHORT green)
{
    MakeExplicit();
    m_green = green;
}

void Color::SetBlue(USHORT blue)
{
    MakeExplicit();
    m_blue = blue;
}

void Color::SetColorName(ColorName name)
{
    if (name < COL_NAME_COUNT)
    {
        m_entry = &g_table[name];
        return;
    }
    // Reached by any name above 30, not just 255. The channel fields may hold old values from
    // before the colour was named, hence the reset to zero.
    if (m_entry)
    {
        m_entry = nullptr;
        m_red = m_green = m_blue = 0;
    }
}

ULONG Color::GetPackedRGB() const
{
    return m_entry ? m_entry->packed : Packed(m_red, m_green, m_blue);
}

bool Color::operator==(const Color& other) const
{
    // Rows compare by address: names 16 and 17 differ even while both rows hold black. IsRGBEqual
    // is the test for equal appearance.
    if (m_entry || other.m_entry)
        return m_entry == other.m_entry;
    return m_red == other.m_red && m_green == other.m_green && m_blue == other.m_blue;
}

BOOL Color::IsRGBEqual(const Color& other) const
{
    return GetRed() == other.GetRed() && GetGreen() == other.GetGreen() && GetBlue() == other.GetBlue();
}

BOOL Color::ReadResourceData(const BYTE* data, ULONG size)
{
    if (!data || size < 8)
        return FALSE;
    // Words are little-endian, put together from bytes, so the data needs no alignment.
    auto word = [data](int i) { return static_cast<USHORT>(data[2 * i] | (data[2 * i + 1] << 8)); };
    const USHORT name = word(3);
    if (name == COL_RGB)
    {
        m_entry = nullptr;
        m_red = word(0);
        m_green = word(1);
        m_blue = word(2);
    }
    else
    {
        // A name beyond the table reads as explicit black, as from a stream.
        *this = Color(name);
    }
    return TRUE;
}

LuStream& operator<<(LuStream& stream, const Color& color)
{
    // No channels are written for a name; the reader takes them from its own table.
    if (color.m_entry)
        return stream << color.m_entry->name;
    const USHORT channels[3] = {color.m_red, color.m_green, color.m_blue};
    if (stream.GetCompressMode() != kCompact)
        return stream << kExplicit << channels[0] << channels[1] << channels[2];
    // Channels 0x8000, 0x1234 and 0 give the flag word 0x8021 and the bytes 80 34 12: the high
    // byte alone for red, low then high for green, nothing for blue.
    USHORT flags = kExplicit;
    BYTE bytes[6];
    ULONG count = 0;
    for (int i = 0; i < 3; ++i)
    {
        const BYTE low = static_cast<BYTE>(channels[i] & 0xFF);
        const BYTE high = static_cast<BYTE>(channels[i] >> 8);
        if (low)
        {
            bytes[count++] = low;
            bytes[count++] = high;
            flags |= kTwoBytes[i];
        }
        else if (high)
        {
            bytes[count++] = high;
            flags |= kHighByte[i];
        }
    }
    stream << flags;
    stream.Write(bytes, count);
    return stream;
}

LuStream& operator>>(LuStream& stream, Color& color)
{
    USHORT first = 0;
    stream >> first;
    // Without a complete first word the colour keeps its old value.
    if (stream.GetError() || stream.IsEof())
        return stream;
    if (!(first & kExplicit))
    {
        color = Color(first);
        return stream;
    }
    color.m_entry = nullptr;
    if (stream.GetCompressMode() != kCompact)
    {
        USHORT* channels[3] = {&color.m_red, &color.m_green, &color.m_blue};
        for (USHORT* channel : channels)
        {
            USHORT value = 0;
            stream >> value;
            // A failed read leaves this channel and the later ones as they were.
            if (stream.GetError() || stream.IsEof())
                break;
            *channel = value;
        }
        return stream;
    }
    // The flags fix the length, at most 6 bytes. The two-byte flag wins if both are set, and the
    // loop below must test in the same order.
    ULONG count = 0;
    for (int i = 0; i < 3; ++i)
        count += (first & kTwoBytes[i]) ? 2 : (first & kHighByte[i]) ? 1 : 0;
    BYTE bytes[6] = {};
    const ULONG got = stream.Read(bytes, count);
    USHORT* channels[3] = {&color.m_red, &color.m_green, &color.m_blue};
    ULONG at = 0;
    for (int i = 0; i < 3; ++i)
    {
        // Stays zero for a channel with neither flag.
        USHORT value = 0;
        if (first & kTwoBytes[i])
        {
            if (at + 2 > got)
                break;
            value = static_cast<USHORT>(bytes[at] | (bytes[at + 1] << 8));
            at += 2;
        }
        else if (first & kHighByte[i])
        {
            if (at + 1 > got)
                break;
            value = static_cast<USHORT>(bytes[at] << 8);
            at += 1;
        }
        *channels[i] = value;
    }
    return stream;
}

Color::Color(const ResId& id) : Color()
{
    ResRecordScope record(id, RSC_COLOR);
    if (!record.IsOpen())
    {
        ReportResourceError(RSC_ERROR_MISSING);
        return;
    }
    // A record of fewer than 8 bytes is refused there, and the colour remains named black.
    ReadResourceData(record.Own(), record.OwnSize());
}
