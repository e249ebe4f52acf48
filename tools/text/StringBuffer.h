// Buffer operations behind String; internal to the tools library.
#pragma once

#include "tools/text/CountedText.h"
#include "tools/text/String.h"

#include <cstring>

namespace tools::detail
{
inline constexpr USHORT kShareMask = 0x7FFF;
inline constexpr USHORT kSpareRoom = 0x8000;
// Most further owners a buffer carries; sharing beyond it makes a private copy.
inline constexpr USHORT kShareLimit = 0x7FFE;

// Every String buffer is preceded by its room: the characters it holds without a new
// allocation. The room is the length, except where joins keep a reserve; the reserve is used
// only while the buffer has one owner, so no text, length or share word shows it.
using StringRoom = USHORT;
inline constexpr size_t kRoomSize = sizeof(StringRoom);
static_assert(alignof(StringData) <= kRoomSize);

// The one empty buffer. Its share word counts like any other; it is never freed.
StringData* EmptyStringData();

// Buffer of n characters (n > 0): share word 0, terminator set, text not initialised.
StringData* AllocStringData(USHORT len);
// Buffer of n characters with room for room characters (room >= len) and the given share word.
StringData* AllocRoomyStringData(USHORT len, USHORT room, USHORT share);
// A further owner for the buffer: the buffer itself, or a private copy at the share limit.
StringData* ShareStringData(StringData* data);
// Drops one owner; frees the buffer after its last owner unless its length is 0.
void ReleaseStringData(StringData* data);

inline bool IsShared(const StringData* data)
{
    return (data->m_share.load(std::memory_order_acquire) & kShareMask) != 0;
}

inline USHORT RoomOf(const StringData* data)
{
    StringRoom room;
    std::memcpy(&room, reinterpret_cast<const char*>(data) - kRoomSize, kRoomSize);
    return room;
}

// Room for a text that outgrows its own buffer: twice its length, within the joining limit, so
// that a text built piece by piece is copied a logarithmic number of times.
inline USHORT GrownRoom(USHORT ownLen, USHORT newLen)
{
    return std::max(newLen, static_cast<USHORT>(std::min<ULONG>(2ul * ownLen, STRING_MAXLEN)));
}

struct StringBuffer
{
    using Char = char;
    using Data = StringData;
    static constexpr USHORT kMaxLen = STRING_MAXLEN;

    static Data* Empty() { return EmptyStringData(); }
    static Data* Alloc(USHORT len) { return AllocStringData(len); }
    static Data* Share(Data* data) { return ShareStringData(data); }
    static void Release(Data* data) { ReleaseStringData(data); }
    static bool MustCopyBeforeWrite(const Data* data) { return data->m_len != 0 && IsShared(data); }

    static bool HasRoom(const Data* data, USHORT len) { return !IsShared(data) && RoomOf(data) >= len; }
    // Appending to a shared text gives an exact copy; a text of one owner that grows gets a reserve.
    static Data* AllocJoined(const Data* data, USHORT len)
    {
        if (IsShared(data) || data->m_len == 0)
            return AllocStringData(len);
        return AllocRoomyStringData(len, GrownRoom(data->m_len, len), 0);
    }
    // A join in place leaves the share word a new buffer would have.
    static void JoinedInPlace(Data* data) { data->m_share.store(0, std::memory_order_relaxed); }

    // Bytes compare as unsigned values.
    static int Order(const char* text1, const char* text2) { return std::strcmp(text1, text2); }
    static int Order(const char* text1, const char* text2, USHORT count)
    {
        return std::strncmp(text1, text2, count);
    }
};

using StringText = CountedText<StringBuffer>;
} // namespace tools::detail
