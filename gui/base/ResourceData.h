// Reading the own fields of a resource record: little-endian words, even-padded strings and
// embedded value records, every one checked against the bytes that remain.
#pragma once

#include "gui/base/Color.h"
#include "tools/Types.h"
#include "tools/text/String.h"

namespace gfx
{
// The 8-byte header that begins every record.
struct ResourceHeader
{
    USHORT id = 0;
    USHORT type = 0;
    USHORT totalSize = 0; // header, own fields and nested records
    USHORT ownSize = 0;   // header and own fields: the offset of the first nested record
};
inline constexpr ULONG kResourceHeaderSize = 8;

// FALSE when fewer than 8 bytes are given or the sizes do not describe a record inside them.
BOOL ReadResourceHeader(const BYTE* data, ULONG size, ResourceHeader& header);

class ResourceReader
{
public:
    ResourceReader(const BYTE* data, ULONG size) : m_at(data), m_end(data ? data + size : data) {}

    ULONG Left() const { return static_cast<ULONG>(m_end - m_at); }
    const BYTE* Position() const { return m_at; }

    BOOL Word(USHORT& value);
    BOOL Word(SHORT& value);
    // A NUL-terminated text taking an even number of bytes; FALSE without a NUL in the record.
    BOOL Text(String& value);
    // Steps over an embedded record by its total size; `header` and `own` give its header and
    // own fields (after the header). FALSE when it does not fit.
    BOOL Embedded(ResourceHeader& header, const BYTE*& own, ULONG& ownSize);
    // An embedded colour record.
    BOOL EmbeddedColor(Color& color);

private:
    const BYTE* m_at;
    const BYTE* m_end;
};
} // namespace gfx
