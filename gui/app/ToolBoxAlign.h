// The side of its parent at which a docking bar sits: tool boxes, split windows and the popups
// opened from a tool box item share these codes. Top and bottom give a horizontal bar.
#pragma once

#include "os2/Os2Types.h"

using ToolBoxAlign = USHORT;
inline constexpr ToolBoxAlign BOXALIGN_LEFT = 0;
inline constexpr ToolBoxAlign BOXALIGN_TOP = 1;
inline constexpr ToolBoxAlign BOXALIGN_RIGHT = 2;
inline constexpr ToolBoxAlign BOXALIGN_BOTTOM = 3;

inline constexpr bool IsHorizontalAlign(ToolBoxAlign align)
{
    return align == BOXALIGN_TOP || align == BOXALIGN_BOTTOM;
}
