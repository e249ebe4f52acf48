// Character sets of 8-bit text and the system's set.
#pragma once

#include "tools/Types.h"

enum CharSet : USHORT
{
    CHARSET_DONTKNOW = 0, // no set given: never converted
    CHARSET_ANSI = 1,     // Windows code page 1252 as it stood before the euro sign
    CHARSET_MAC = 2,      // Macintosh Roman
    CHARSET_IBMPC_437 = 3,
    CHARSET_IBMPC_850 = 4,
    CHARSET_IBMPC_860 = 5,
    CHARSET_IBMPC_861 = 6,
    CHARSET_IBMPC_863 = 7,
    CHARSET_IBMPC_865 = 8,
    CHARSET_SYSTEM = 9,      // replaced by GetSystemCharSet() before use
    CHARSET_DONTCONVERT = 10 // bytes never converted
};

// The set of the process code page (one of the PC sets 3-8), asked of the system once and cached.
CharSet GetSystemCharSet();

// The set shown by a code page: 437, 860, 861, 863 and 865 have their own sets, every other
// code page counts as 850.
CharSet CharSetFromCodePage(ULONG codePage);
