// Open-mode bits of the streams. Only file streams interpret the open and sharing bits; a memory
// stream on a lent block is writable exactly when StreamWrite is given.
#pragma once

#include "tools/Types.h"

using StreamMode = USHORT;

inline constexpr StreamMode StreamRead = 0x0001;
inline constexpr StreamMode StreamWrite = 0x0002;
inline constexpr StreamMode StreamNoCreate = 0x0004;
inline constexpr StreamMode StreamTruncate = 0x0008;
inline constexpr StreamMode StreamShareDenyNone = 0x0100;
inline constexpr StreamMode StreamShareDenyRead = 0x0200;
inline constexpr StreamMode StreamShareDenyWrite = 0x0400;
inline constexpr StreamMode StreamShareDenyAll = 0x0800;
inline constexpr StreamMode StreamReadWrite = StreamRead | StreamWrite;
