/*
 * Builds the byte image of single-attribute lists and decodes values read back from the file
 * system. Each builder works out the value's length, answers one above 0xFFFF with an empty list,
 * lets Frame write the headers and then fills the value through the pointer Frame hands back. In
 * the other direction MultiValueHeader recognises a multi-value attribute, and TypedEntry takes
 * one entry of type, length and data, moving the position forward only once its bytes are known to
 * be there.
 */
#include "setup/services/EaRecords.h"

#include <cstring>
#include <utility>

namespace ea
{
namespace
{
constexpr ULONG kMaxValue = 0xFFFF;
// cbList, oNextEntryOffset, fEA, cbName, cbValue.
constexpr ULONG kFixed = 4 + 4 + 1 + 1 + 2;

// Low byte first, one byte at a time, since an entry can start at an odd offset: 0x1234 becomes 34
// 12. Higher bits are dropped.
void Put16(BYTE* at, ULONG value)
{
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

void Put32(BYTE* at, ULONG value)
{
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

USHORT Get16(const BYTE* at)
{
    return static_cast<USHORT>(at[0] | at[1] << 8);
}

// The list with its header filled in; the value (valueLength bytes) starts at *value.
EaList Frame(const char* name, ULONG valueLength, ULONG padding, BYTE*& value)
{
    const ULONG nameLength = static_cast<ULONG>(std::strlen(name));
    EaList list(kFixed + nameLength + 1 + valueLength + padding);
    BYTE* p = list.Bytes();
    // cbList counts the padding, cbValue does not. With the name .TYPE, a 10-byte value and no
    // padding, the list is 12 + 5 + 1 + 10 = 28 bytes and the value starts at 18.
    Put32(p, list.Size());
    Put32(p + 4, 0);
    p[8] = 0;
    p[9] = static_cast<BYTE>(nameLength);
    Put16(p + 10, valueLength);
    std::memcpy(p + kFixed, name, nameLength + 1);
    // This points into the list's vector and stays valid because returning the list does not copy
    // that storage.
    value = p + kFixed + nameLength + 1;
    return list;
}

// Reads the 16-bit type, then a 16-bit length and that many bytes, from value[pos..length).
bool TypedEntry(const BYTE* value, ULONG length, ULONG& pos, USHORT& type, const BYTE*& data, USHORT& size)
{
    // Needs pos <= length, or the unsigned subtraction wraps. Callers start at 0, or at 6 after a
    // checked header.
    if (length - pos < 4)
        return false;
    type = Get16(value + pos);
    size = Get16(value + pos + 2);
    if (length - pos - 4 < size)
        return false;
    data = value + pos + 4;
    pos += 4 + size;
    return true;
}

bool MultiValueHeader(const BYTE* value, ULONG length, USHORT& count)
{
    // Type, code page, count.
    if (length < 6 || Get16(value) != EAT_MVMT)
        return false;
    count = Get16(value + 4);
    return true;
}
} // namespace

EaList TextRecord(const char* name, const String& text)
{
    // The type and length words take 4 bytes, so the longest text is 65531 characters.
    const ULONG valueLength = 4u + text.Len();
    if (valueLength > kMaxValue)
        return EaList();
    BYTE* value;
    EaList list = Frame(name, valueLength, 0, value);
    Put16(value, EAT_ASCII);
    Put16(value + 2, text.Len());
    std::memcpy(value + 4, text.GetStr(), text.Len());
    return list;
}

EaList CommentsRecord(const String& text)
{
    const char* s = text.GetStr();
    const ULONG length = text.Len();
    // The lines as (start, length): a carriage return ends one, and the character after it is
    // skipped. Counted from the split itself, so that a CR at the very end or a CR after a CR
    // cannot make the count disagree with the values.
    std::vector<std::pair<ULONG, ULONG>> lines;
    ULONG start = 0;
    ULONG i = 0;
    while (i < length)
    {
        if (s[i] != '\r')
        {
            ++i;
            continue;
        }
        // For "ab\r\ncd" the CR at 2 gives (0, 2) and the next line starts at 4; the remainder
        // then gives (4, 2).
        lines.emplace_back(start, i - start);
        i = i + 2 <= length ? i + 2 : length;
        start = i;
    }
    lines.emplace_back(start, length - start);
    ULONG valueLength = 6;
    for (const auto& line : lines)
        valueLength += 4 + line.second;
    if (valueLength > kMaxValue)
        return EaList();
    BYTE* value;
    EaList list = Frame(".COMMENTS", valueLength, 0, value);
    Put16(value, EAT_MVMT);
    Put16(value + 2, 0);
    // The count fits 16 bits: each line takes at least 4 of at most 65535 bytes.
    Put16(value + 4, static_cast<ULONG>(lines.size()));
    BYTE* out = value + 6;
    for (const auto& line : lines)
    {
        Put16(out, EAT_ASCII);
        Put16(out + 2, line.second);
        std::memcpy(out + 4, s + line.first, line.second);
        out += 4 + line.second;
    }
    return list;
}

EaList IconRecord(const BYTE* data, ULONG length)
{
    const ULONG valueLength = 4 + length;
    if (valueLength > kMaxValue)
        return EaList();
    BYTE* value;
    EaList list = Frame(".ICON", valueLength, 1, value);
    Put16(value, EAT_ICON);
    Put16(value + 2, length);
    if (length)
        std::memcpy(value + 4, data, length);
    return list;
}

bool ReadAsciiValue(const BYTE* value, ULONG length, String& text)
{
    ULONG pos = 0;
    USHORT type, size;
    const BYTE* data;
    if (!value || !TypedEntry(value, length, pos, type, data, size))
        return false;
    text = String(reinterpret_cast<const char*>(data), size);
    return true;
}

bool ReadTypeValue(const BYTE* value, ULONG length, String& text)
{
    if (!value)
        return false;
    ULONG pos = 0;
    USHORT count;
    if (MultiValueHeader(value, length, count))
    {
        if (count == 0)
            return false;
        pos = 6;
    }
    USHORT type, size;
    const BYTE* data;
    if (!TypedEntry(value, length, pos, type, data, size) || type != EAT_ASCII)
        return false;
    text = String(reinterpret_cast<const char*>(data), size);
    return true;
}

bool ReadCommentsValue(const BYTE* value, ULONG length, String& text)
{
    USHORT count;
    if (!value || !MultiValueHeader(value, length, count))
        return false;
    String joined;
    ULONG pos = 6;
    for (USHORT i = 0; i < count; ++i)
    {
        USHORT type, size;
        const BYTE* data;
        // An entry cut short or of another type ends the loop, but the lines joined so far are
        // still delivered.
        if (!TypedEntry(value, length, pos, type, data, size) || type != EAT_ASCII)
            break;
        if (i)
            joined += "\r\n";
        if (joined.Len() + static_cast<ULONG>(size) > 0xFFFE)
            break;
        joined += String(reinterpret_cast<const char*>(data), size);
    }
    text = joined;
    return true;
}
} // namespace ea
