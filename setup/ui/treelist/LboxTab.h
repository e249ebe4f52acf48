// A column of the tree control: the x where item number i of every entry is drawn, and how.
#pragma once

#include "tools/Types.h"

inline constexpr USHORT LBOXTAB_DYNAMIC = 0x0001; // grows by indent x depth of the entry
inline constexpr USHORT LBOXTAB_ADJUST_RIGHT = 0x0002;
inline constexpr USHORT LBOXTAB_ADJUST_LEFT = 0x0004;
inline constexpr USHORT LBOXTAB_ADJUST_CENTER = 0x0008;
inline constexpr USHORT LBOXTAB_ADJUST_NUMERIC = 0x0010; // at the decimal separator
inline constexpr USHORT LBOXTAB_SHOW_SELECTION = 0x0040; // drawn selected for selected entries
inline constexpr USHORT LBOXTAB_EDITABLE = 0x0100;
inline constexpr USHORT LBOXTAB_PUSHABLE = 0x0200; // the check-button column
inline constexpr USHORT LBOXTAB_INV_ALWAYS = 0x0400;
inline constexpr USHORT LBOXTAB_ADJUST_FLAGS = 0x001E;

struct LboxTab
{
    LONG m_pos = 0;
    LONG m_value = 0;
    USHORT m_flags = LBOXTAB_ADJUST_LEFT;

    // The x offset of an item of width w at this column (the numeric one comes from the control).
    LONG AlignOffset(LONG w) const
    {
        if (m_flags & LBOXTAB_ADJUST_RIGHT)
            return -w;
        if (m_flags & LBOXTAB_ADJUST_CENTER)
            return -((w + 1) / 2);
        return 0;
    }
};
