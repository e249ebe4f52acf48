// Whether the installed fonts changed since the program last asked: public fonts (installed or
// removed for the whole system) and private ones (loaded by the program).
#pragma once

#include "os2/Os2Types.h"

inline constexpr ULONG QFA_PUBLIC = 1;
inline constexpr ULONG QFA_PRIVATE = 2;
inline constexpr LONG QFA_ERROR = -1;

// The QFA_ bits of options whose fonts changed since the last query of that kind; each bit
// asked for is cleared. QFA_ERROR for options with other bits.
LONG GpiQueryFontAction(HAB hab, ULONG options);

namespace os2
{
// Marks fonts as changed (QFA_ bits) for the next GpiQueryFontAction.
void NoteFontChange(ULONG kinds);
void ResetFontActions();
} // namespace os2
