// Little-endian field access for the ZIP records.
#pragma once

#include "os2/Os2Types.h"

#include <cstdint>

namespace os2::zip
{
inline USHORT Le16(const BYTE* p)
{
    return USHORT(p[0] | (p[1] << 8));
}

inline ULONG Le32(const BYTE* p)
{
    return ULONG(p[0]) | (ULONG(p[1]) << 8) | (ULONG(p[2]) << 16) | (ULONG(p[3]) << 24);
}

inline std::uint64_t Le64(const BYTE* p)
{
    return std::uint64_t(Le32(p)) | (std::uint64_t(Le32(p + 4)) << 32);
}
} // namespace os2::zip
