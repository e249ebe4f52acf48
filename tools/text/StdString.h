// Conversions between String and std::string, for code that works on standard strings.
#pragma once

#include "tools/text/String.h"

#include <string>
#include <string_view>

namespace tools
{
// The whole counted text, NUL bytes included.
inline std::string Std(const String& s)
{
    return std::string(s.GetStr(), s.Len());
}

// Taken as it is, NUL bytes included; a text longer than the joining limit is cut to it.
inline String Str(std::string_view s)
{
    return String(s.data(), static_cast<USHORT>(s.size() > STRING_MAXLEN ? STRING_MAXLEN : s.size()));
}
} // namespace tools
