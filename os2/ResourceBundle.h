// The stand-in's resource module: one file of records keyed by resource type and name, written by
// the resource tool and read by DosLoadModule. Every number is little-endian:
//   0  "LURB"
//   4  u16 version (1)
//   6  u16 record count n
//   8  n entries of 12 bytes: u16 type, u16 name, u32 offset, u32 size (offset from the file start)
//   then the record bytes.
// A file whose table or records do not lie inside it, or that names one (type, name) twice, is
// refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os2::bundle
{
inline constexpr char kMagic[4] = {'L', 'U', 'R', 'B'};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kEntrySize = 12;
} // namespace os2::bundle
