// The window part of a control's resource record, built byte by byte for the tests.
#pragma once

#include "gui/app/tests/ResRecordBytes.h"

namespace resbytes
{
// Style, position and size in pixels, child count, text. With options 0x0002 the size is the
// output size.
inline Bytes Fields(USHORT style, LONG x, LONG y, LONG cx, LONG cy, USHORT children, const char* text,
                    USHORT options = 0)
{
    USHORT mask = 0x0006 | 0x0030;
    if (children)
        mask |= 0x0040;
    if (text)
        mask |= 0x0080;
    Bytes b;
    Word(b, mask);
    Word(b, options);
    Word(b, style);
    Long(b, 0);
    Long(b, static_cast<ULONG>(x));
    Long(b, static_cast<ULONG>(y));
    Long(b, static_cast<ULONG>(cx));
    Long(b, static_cast<ULONG>(cy));
    if (children)
        Word(b, children);
    if (text)
        Text(b, text);
    return b;
}
} // namespace resbytes
