/*
 * Decodes resource bytes through a cursor that moves forward only after a successful check against
 * the bytes left. A failed Word, Text or Embedded leaves the position unchanged.
 */
#include "gui/base/ResourceData.h"

#include <cstring>

namespace gfx
{
namespace
{
USHORT LittleWord(const BYTE* p)
{
    return static_cast<USHORT>(p[0] | (p[1] << 8));
}
} // namespace

BOOL ReadResourceHeader(const BYTE* data, ULONG size, ResourceHeader& header)
{
    if (!data || size < kResourceHeaderSize)
        return FALSE;
    header.id = LittleWord(data);
    header.type = LittleWord(data + 2);
    header.totalSize = LittleWord(data + 4);
    header.ownSize = LittleWord(data + 6);
    // The header is already filled in when this gives FALSE, so callers must go by the result.
    return header.totalSize >= kResourceHeaderSize && header.totalSize <= size &&
           header.ownSize >= kResourceHeaderSize && header.ownSize <= header.totalSize;
}

BOOL ResourceReader::Word(USHORT& value)
{
    if (Left() < 2)
        return FALSE;
    value = LittleWord(m_at);
    m_at += 2;
    return TRUE;
}

BOOL ResourceReader::Word(SHORT& value)
{
    USHORT word = 0;
    if (!Word(word))
        return FALSE;
    value = static_cast<SHORT>(word);
    return TRUE;
}

BOOL ResourceReader::Text(String& value)
{
    const void* nul = std::memchr(m_at, 0, Left());
    if (!nul)
        return FALSE;
    const ULONG length = static_cast<ULONG>(static_cast<const BYTE*>(nul) - m_at);
    // The length is cut to 65530 to fit USHORT, but the cursor still passes the whole text.
    value = String(reinterpret_cast<const char*>(m_at), static_cast<USHORT>(length > 65530 ? 65530 : length));
    // Counts the NUL and rounds up to even: length 3 takes 4 bytes, length 4 takes 6.
    const ULONG taken = (length + 2) & ~1UL;
    // A pad byte missing at the end of the data is tolerated.
    m_at += taken <= Left() ? taken : Left();
    return TRUE;
}

BOOL ResourceReader::Embedded(ResourceHeader& header, const BYTE*& own, ULONG& ownSize)
{
    if (!ReadResourceHeader(m_at, Left(), header))
        return FALSE;
    own = m_at + kResourceHeaderSize;
    ownSize = header.ownSize - kResourceHeaderSize;
    m_at += header.totalSize;
    return TRUE;
}

BOOL ResourceReader::EmbeddedColor(Color& color)
{
    ResourceHeader header;
    const BYTE* own = nullptr;
    ULONG ownSize = 0;
    // The cursor has passed the record even if the colour rejects its data.
    return Embedded(header, own, ownSize) && color.ReadResourceData(own, ownSize);
}
} // namespace gfx
