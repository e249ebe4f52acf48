/*
 * Writes and reads a table layout as table, alias, qualifier and rectangle; both operators must
 * keep this same order.
 */
#include "dqa/DqaTableLayout.h"

#include "tools/stream/LuStream.h"

LuStream& operator<<(LuStream& stream, const DqaTableLayout& layout)
{
    return stream << layout.m_table << layout.m_alias << layout.m_qualifier << layout.m_rect;
}

LuStream& operator>>(LuStream& stream, DqaTableLayout& layout)
{
    return stream >> layout.m_table >> layout.m_alias >> layout.m_qualifier >> layout.m_rect;
}
