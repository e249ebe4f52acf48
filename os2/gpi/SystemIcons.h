// The system icons (SPTR_APPICON .. SPTR_ICONWARNING) as pels, drawn in code: the application's
// framed window, and the message icons: an 'i' in a blue disc, '?' in a green disc, an 'X' in
// a red disc and '!' in a yellow triangle. Internal to os2/gpi.
#pragma once

#include "os2/gpi/GpiDefs.h"

#include <vector>

namespace os2::gpi
{
// A pointer as pels, row 0 at the bottom: colour, and the AND and XOR masks (AND 1 and XOR 0
// keep the target, AND 1 and XOR 1 invert it).
struct PointerPels
{
    LONG cx = 0, cy = 0;
    std::vector<ULONG> rgb;
    std::vector<BYTE> andMask, xorMask;
};

// The colours the message icons are drawn in (RGB), for the code that shows them.
inline constexpr ULONG kIconBlue = 0x1E5AC8;
inline constexpr ULONG kIconGreen = 0x1E9B3C;
inline constexpr ULONG kIconRed = 0xD21E1E;
inline constexpr ULONG kIconYellow = 0xFFD21E;

// The icon's pels, made on first use and kept to the process's end; null for any id that is not
// a system icon.
const PointerPels* SystemIconPels(LONG id);
} // namespace os2::gpi
