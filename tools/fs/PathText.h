// Paths as standard strings: the file-system classes work on std::string internally and hand
// back Strings no longer than a full path may be.
#pragma once

#include "tools/fs/FSys.h"
#include "tools/text/StdString.h"
#include "tools/text/String.h"

#include <string>

namespace fsys
{
using tools::Std;

// A path text cut to the longest full path.
inline String PathStr(const std::string& s)
{
    return String(s.data(), static_cast<USHORT>(s.size() > FSYS_MAXFULL ? FSYS_MAXFULL : s.size()));
}
} // namespace fsys
