// The ZIP extraction kit's entry points, as the install engine calls them. One call runs at a
// time (they are serialised); each starts from fresh state, so no call inherits another's
// options. Results: 0 success, the codes of os2/zip/ZipResult.h otherwise (1001: the ZIP file
// does not exist, also with ".zip" appended; 1002: the work buffers cannot be allocated).
#pragma once

#include "os2/Os2Types.h"

namespace os2::zip
{
class ZipArchive;
}

// Called after each output block is written, with the bytes written so far of the member.
using UnzipProgress = void (*)(LONG position);
// Receives one member name (cleaned, '/' separated) and the user data given to UnzipList.
using UnzipNameCallback = void (*)(const char* name, void* userData);

// Extracts the members matching pattern ("" or "*.*": all) below the current directory.
// Option letters, anywhere in options: c to the screen, d or j without the archive's
// directories, f freshen (also u), n never overwrite, o overwrite, q quiet (qq quieter), t test,
// u update, v list (through UnzipListMembers). Without o an existing file is kept.
LONG Unzip(const char* zipFile, const char* pattern, const char* options, UnzipProgress progress);

// Lists member names through callback: Unzip with the options "v" and no progress.
LONG UnzipList(const char* zipFile, const char* pattern, UnzipNameCallback callback, void* userData);

// The list routine: passes the names of the archive's central directory to callback. Without a
// '*' in pattern every name is passed; otherwise the names matching pattern, with the part of
// the pattern before its first '*' cut off (names empty after the cut are skipped).
LONG UnzipListMembers(os2::zip::ZipArchive& archive, const char* pattern, UnzipNameCallback callback,
                      void* userData);
