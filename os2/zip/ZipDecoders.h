// The decoders of the ZIP methods. Each reads the member's compressed data from a ZipInput and
// writes at most the declared size into a ZipOutput; the caller checks size and CRC afterwards.
// Results: UNZIP_OK, UNZIP_ERROR (the data is not a valid stream of the method),
// UNZIP_EARLY_EOF (the data ends before the member is complete), UNZIP_NO_MEMORY, or the first
// error of the output's sink.
#pragma once

#include "os2/Os2Types.h"
#include "os2/zip/ZipStreams.h"

namespace os2::zip
{
inline constexpr USHORT ZIP_STORED = 0;
inline constexpr USHORT ZIP_SHRUNK = 1;
inline constexpr USHORT ZIP_REDUCED_1 = 2; // to ZIP_REDUCED_4 = 5
inline constexpr USHORT ZIP_REDUCED_4 = 5;
inline constexpr USHORT ZIP_IMPLODED = 6;
inline constexpr USHORT ZIP_DEFLATED = 8;

LONG CopyStored(ZipInput& input, ZipOutput& output);
LONG Unshrink(ZipInput& input, ZipOutput& output);
// factor 1 to 4 (method 2 to 5).
LONG Unreduce(ZipInput& input, ZipOutput& output, int factor);
// The general purpose flags tell the window (4 or 8 KB) and whether a literal tree is present.
LONG Explode(ZipInput& input, ZipOutput& output, bool window8k, bool literalTree);
LONG Inflate(ZipInput& input, ZipOutput& output);

// True for the methods above.
bool IsSupportedMethod(USHORT method);
// Runs the decoder of the method; UNZIP_UNSUPPORTED for any other.
LONG DecodeMember(USHORT method, USHORT flags, ZipInput& input, ZipOutput& output);
} // namespace os2::zip
