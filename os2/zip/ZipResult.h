// Result codes of the ZIP kit. Besides 1001 and 1002 these are the classic unzip exit codes, so
// that a log shows the values people know from that tool.
#pragma once

#include "os2/Os2Types.h"

namespace os2::zip
{
inline constexpr LONG UNZIP_OK = 0;
inline constexpr LONG UNZIP_WARNING = 1;    // a recoverable oddity of the archive
inline constexpr LONG UNZIP_ERROR = 2;      // a member failed: bad data, CRC, size or name
inline constexpr LONG UNZIP_BAD_FORMAT = 3; // the archive's structure is broken
inline constexpr LONG UNZIP_NO_MEMORY = 4;
inline constexpr LONG UNZIP_NOT_ZIP = 9;   // no end-of-central-directory record
inline constexpr LONG UNZIP_NO_MATCH = 11; // the pattern matched no member
inline constexpr LONG UNZIP_DISK_FULL = 50;
inline constexpr LONG UNZIP_EARLY_EOF = 51;    // the archive ends inside a record or member
inline constexpr LONG UNZIP_UNSUPPORTED = 81;  // unknown method or encrypted member
inline constexpr LONG UNZIP_NO_ZIPFILE = 1001; // the ZIP file does not exist
inline constexpr LONG UNZIP_NO_BUFFERS = 1002; // the work buffers cannot be allocated

// Keeps the more serious of two results; the codes grow with their severity.
inline LONG WorseResult(LONG a, LONG b)
{
    return b > a ? b : a;
}
} // namespace os2::zip
