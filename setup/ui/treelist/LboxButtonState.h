// The states of a check button in a tree list entry, and the image each state shows.
#pragma once

#include "tools/Types.h"

inline constexpr USHORT LBOXBUTTON_UNCHECKED = 0x0001;
inline constexpr USHORT LBOXBUTTON_CHECKED = 0x0002;
inline constexpr USHORT LBOXBUTTON_TRISTATE = 0x0004; // partly checked
inline constexpr USHORT LBOXBUTTON_PRESSED = 0x0008;  // with one of the others while the mouse holds it

// The image of a state: checked 1, partly 2, pressed unchecked 3, pressed checked 4, pressed
// partly 5, anything else (unchecked) 0.
constexpr USHORT LboxButtonStateIndex(USHORT flags)
{
    switch (flags & 0x000F)
    {
    case LBOXBUTTON_CHECKED:
        return 1;
    case LBOXBUTTON_TRISTATE:
        return 2;
    case LBOXBUTTON_PRESSED | LBOXBUTTON_UNCHECKED:
        return 3;
    case LBOXBUTTON_PRESSED | LBOXBUTTON_CHECKED:
        return 4;
    case LBOXBUTTON_PRESSED | LBOXBUTTON_TRISTATE:
        return 5;
    default:
        return 0;
    }
}

// A click: checked becomes unchecked, anything else (partly checked too) becomes checked.
constexpr USHORT LboxButtonClicked(USHORT flags)
{
    return (flags & LBOXBUTTON_CHECKED) ? LBOXBUTTON_UNCHECKED : LBOXBUTTON_CHECKED;
}
