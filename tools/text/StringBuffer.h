// Buffer operations behind String; internal to the tools library.
#pragma once

#include "tools/text/String.h"

namespace tools::detail
{
inline constexpr USHORT kShareMask = 0x7FFF;
inline constexpr USHORT kSpareRoom = 0x8000;
// Most further owners a buffer carries; sharing beyond it makes a private copy.
inline constexpr USHORT kShareLimit = 0x7FFE;

// The one empty buffer. Its share word counts like any other; it is never freed.
StringData* EmptyStringData();

// Buffer of n characters (n > 0): share word 0, terminator set, text not initialised.
StringData* AllocStringData(USHORT len);
// Buffer of n characters with room for room characters (room >= len), marked as having spare room.
StringData* AllocSpareStringData(USHORT len, USHORT room);
// A further owner for the buffer: the buffer itself, or a private copy at the share limit.
StringData* ShareStringData(StringData* data);
// Drops one owner; frees the buffer after its last owner unless its length is 0.
void ReleaseStringData(StringData* data);

inline bool IsShared(const StringData* data)
{
    return (data->m_share.load(std::memory_order_acquire) & kShareMask) != 0;
}
} // namespace tools::detail
