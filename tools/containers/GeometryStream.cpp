// Stream forms of Pair and Rectangle.
#include "tools/containers/Pair.h"
#include "tools/containers/Rectangle.h"
#include "tools/stream/LuStream.h"

namespace
{

// Compress mode that selects the packed form; any other value selects plain longs. Reader and
// writer must agree on it, since the data carries no mark of its form.
constexpr USHORT kCompressPacked = 0xFFFF;
constexpr unsigned kMaxValueBytes = 4;

// Packed value: a sign flag (the value is one's complemented when negative), then its
// significant bytes, least significant first. Returns the nibble for the header.
BYTE PackValue(LONG value, BYTE*& out)
{
    BYTE sign = 0;
    ULONG v = static_cast<ULONG>(value);
    if (value < 0)
    {
        sign = 0x8;
        v = ~v;
    }
    // Complementing keeps small negative numbers short: -300 becomes 299 (0x12B), stored as 2B 01
    // with nibble 0xA. Both 0 and -1 need no bytes and differ only in the sign flag.
    BYTE count = v == 0 ? 0 : v < 0x100 ? 1 : v < 0x10000 ? 2 : v < 0x1000000 ? 3 : 4;
    for (BYTE i = 0; i < count; ++i)
        *out++ = static_cast<BYTE>(v >> (8 * i));
    return static_cast<BYTE>(sign | count);
}

LONG UnpackValue(BYTE nibble, const BYTE*& in)
{
    ULONG v = 0;
    for (unsigned i = 0; i < (nibble & 0x7u); ++i)
        v |= ULONG(*in++) << (8 * i);
    // Complementing the whole word also restores the high bytes that were not stored: 0x12B
    // becomes -300 again.
    if (nibble & 0x8)
        v = ~v;
    return static_cast<LONG>(v);
}

// Reads `count` packed values whose nibbles are in `headers` (high nibble first); false with
// ERRCODE_GENERAL when a nibble claims more than four bytes, or when the stream ran short.
bool ReadPacked(LuStream& stream, const BYTE* headers, unsigned count, LONG* values)
{
    // Room for four values, the most a caller asks for; the byte buffer below has the matching
    // size.
    BYTE nibbles[4];
    unsigned total = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        nibbles[i] = static_cast<BYTE>(i % 2 ? headers[i / 2] & 0x0F : headers[i / 2] >> 4);
        // Three bits can claim up to 7 bytes, so this check has to come before the read to keep
        // the total within the buffer.
        if ((nibbles[i] & 0x7u) > kMaxValueBytes)
        {
            stream.SetError(ERRCODE_GENERAL);
            return false;
        }
        total += nibbles[i] & 0x7u;
    }
    BYTE bytes[4 * kMaxValueBytes];
    // Nothing is read when all values are 0 or -1, because their nibbles say everything.
    if (total && stream.Read(bytes, total) != total)
        return false;
    const BYTE* in = bytes;
    for (unsigned i = 0; i < count; ++i)
        values[i] = UnpackValue(nibbles[i], in);
    return true;
}

// The header bytes; false when the stream ran short.
bool ReadHeaders(LuStream& stream, BYTE* headers, unsigned n)
{
    return stream.Read(headers, n) == n;
}

} // namespace

LuStream& operator>>(LuStream& stream, Pair& pair)
{
    if (stream.GetCompressMode() == kCompressPacked)
    {
        BYTE header;
        LONG values[2];
        // The pair is assigned only after both reads succeed, so a failed packed read leaves it
        // unchanged.
        if (ReadHeaders(stream, &header, 1) && ReadPacked(stream, &header, 2, values))
            pair = Pair(values[0], values[1]);
        return stream;
    }
    LONG first = pair.First(), second = pair.Second();
    stream >> first >> second;
    pair = Pair(first, second);
    return stream;
}

LuStream& operator<<(LuStream& stream, const Pair& pair)
{
    if (stream.GetCompressMode() == kCompressPacked)
    {
        BYTE buffer[1 + 2 * kMaxValueBytes];
        // The header byte is skipped now and filled in once both nibbles are known. PackValue
        // advances the pointer, so the calls must run in the order in which the values are read
        // back. Pair(200, -1) becomes 18 C8.
        BYTE* out = buffer + 1;
        BYTE high = PackValue(pair.First(), out);
        BYTE low = PackValue(pair.Second(), out);
        buffer[0] = static_cast<BYTE>(high << 4 | low);
        stream.Write(buffer, ULONG(out - buffer));
        return stream;
    }
    return stream << pair.First() << pair.Second();
}

LuStream& operator>>(LuStream& stream, Rectangle& rect)
{
    if (stream.GetCompressMode() == kCompressPacked)
    {
        BYTE headers[2];
        LONG values[4];
        // Nibbles come as left and top in the first byte, right and bottom in the second; the
        // value bytes follow in the same order.
        if (ReadHeaders(stream, headers, 2) && ReadPacked(stream, headers, 4, values))
            rect = Rectangle(values[0], values[1], values[2], values[3]);
        return stream;
    }
    LONG left = rect.Left(), top = rect.Top(), right = rect.Right(), bottom = rect.Bottom();
    stream >> left >> top >> right >> bottom;
    rect = Rectangle(left, top, right, bottom);
    return stream;
}

LuStream& operator<<(LuStream& stream, const Rectangle& rect)
{
    if (stream.GetCompressMode() == kCompressPacked)
    {
        BYTE buffer[2 + 4 * kMaxValueBytes];
        // Both header bytes precede all value bytes. A rectangle of 0, 0, 100, 50 is written as 00
        // 11 64 32, four bytes in a single write.
        BYTE* out = buffer + 2;
        BYTE left = PackValue(rect.Left(), out);
        BYTE top = PackValue(rect.Top(), out);
        BYTE right = PackValue(rect.Right(), out);
        BYTE bottom = PackValue(rect.Bottom(), out);
        buffer[0] = static_cast<BYTE>(left << 4 | top);
        buffer[1] = static_cast<BYTE>(right << 4 | bottom);
        stream.Write(buffer, ULONG(out - buffer));
        return stream;
    }
    return stream << rect.Left() << rect.Top() << rect.Right() << rect.Bottom();
}
