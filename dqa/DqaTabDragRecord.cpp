/*
 * Packs a dragged field into a fixed 144-byte record and reads it back. Both directions use the
 * same offsets, four texts in bytes 0 to 127 and four 32-bit numbers from 128 on, so a change to
 * one must be made in the other.
 */
#include "dqa/DqaTabDragRecord.h"

#include <atomic>
#include <cstring>

namespace
{
constexpr std::size_t kTextSize = 32;

void PutText(BYTE* place, const String& text)
{
    // Zeroing first ends the text within its 32 bytes and leaves no stale memory in the record; at
    // most 31 characters are copied.
    std::memset(place, 0, kTextSize);
    std::memcpy(place, text.GetStr(), std::min<std::size_t>(text.Len(), kTextSize - 1));
}

String GetText(const BYTE* place)
{
    char text[kTextSize];
    std::memcpy(text, place, kTextSize);
    text[kTextSize - 1] = 0;
    return String(text);
}

void PutLong(BYTE* place, ULONG value)
{
    // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        place[i] = static_cast<BYTE>(value >> (8 * i));
}

ULONG GetLong(const BYTE* place)
{
    ULONG value = 0;
    for (int i = 0; i < 4; ++i)
        value |= ULONG(place[i]) << (8 * i);
    return value;
}
} // namespace

void PackTabDragInfo(const DqaTabDragInfo& info, ULONG window, BYTE (&record)[DQA_TAB_DRAG_SIZE])
{
    PutText(record, info.table);
    PutText(record + 32, info.alias);
    PutText(record + 64, info.field);
    PutText(record + 96, info.qualifier);
    PutLong(record + 128, window);
    PutLong(record + 132, static_cast<ULONG>(info.position));
    PutLong(record + 136, static_cast<ULONG>(info.key));
    PutLong(record + 140, static_cast<ULONG>(info.type));
}

void UnpackTabDragInfo(const BYTE (&record)[DQA_TAB_DRAG_SIZE], DqaTabDragInfo& info, ULONG& window)
{
    info.table = GetText(record);
    info.alias = GetText(record + 32);
    info.field = GetText(record + 64);
    info.qualifier = GetText(record + 96);
    window = GetLong(record + 128);
    info.position = static_cast<LONG>(GetLong(record + 132));
    info.key = static_cast<LONG>(GetLong(record + 136));
    info.type = static_cast<LONG>(GetLong(record + 140));
}

ULONG NextTabDragId()
{
    // 0 stays unused: a zeroed record names no window.
    static std::atomic<ULONG> next{1};
    return next++;
}
