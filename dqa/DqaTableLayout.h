// The saved position and size of one table window of the graphic design, in pixels.
#pragma once

#include "tools/containers/Rectangle.h"
#include "tools/text/String.h"

class LuStream;

struct DqaTableLayout
{
    String m_table;
    String m_alias;
    String m_qualifier;
    // A right or bottom of -32767 marks an empty width or height.
    Rectangle m_rect{0, 0, -32767, -32767};
};

LuStream& operator<<(LuStream& stream, const DqaTableLayout& layout);
LuStream& operator>>(LuStream& stream, DqaTableLayout& layout);
