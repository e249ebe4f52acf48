// The PC code pages the font engine knows (437, 850, 860, 861, 863, 865) and the symbol code
// page 65400, each as a table of 256 Unicode values; 0 marks a code without a character.
#pragma once

#include "os2/Os2Types.h"

namespace os2::fonts
{
inline constexpr USHORT CP_SYMBOL = 65400;

// The table of a code page, or nullptr for one the engine does not know.
const char32_t* CodePageTable(USHORT codePage);
} // namespace os2::fonts
