// The system's integer types. What the system calls a long is 32 bits and its wide
// characters are 16 bits, whatever the host's long and wchar_t are.
#pragma once

#include "os2/Os2Types.h"

// A 16-bit character of WString and the luwstr* functions.
using WChar = std::uint16_t;
