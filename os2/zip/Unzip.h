// The ZIP extraction kit's entry points, as the install engine calls them. One call runs at a
// time (they are serialised; one made from a callback of a running call is refused with 2);
// each starts from fresh state, so no call inherits another's options. Names are paths on the
// stand-in's drives ("C:\PKG\A.ZIP", or relative to the current directories); members go
// below the current directory of the current disk (or the directory given), each written beside its place and
// given its name only once its size and CRC are checked. Results: 0 success, the codes of os2/zip/ZipResult.h
// otherwise (1001: the ZIP file does not exist, also with ".zip" appended; 1002: the work buffers cannot be
// allocated).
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

// What UnzipInto reports, each call with the caller's data: the bytes written so far of the
// member after each output block, and each member once it is written under its name (as the
// listing names it: a directory ends in '/'). Either may be null.
struct UnzipCallbacks
{
    void (*progress)(LONG position, void* userData) = nullptr;
    UnzipNameCallback written = nullptr;
    void* userData = nullptr;
};

// Extracts the members matching pattern ("" or "*.*": all) below the current directory.
// Option letters, anywhere in options: c to the screen, d or j without the archive's
// directories, f freshen (also u), n never overwrite, o overwrite, q quiet (qq quieter), t test,
// u update, v list (through UnzipListMembers). Without o an existing file is kept.
LONG Unzip(const char* zipFile, const char* pattern, const char* options, UnzipProgress progress);

// Extracts as Unzip does, but writes each member under the name UnzipListMembers gives it for
// the pattern: a pattern "dir\*.*" puts the members of the archive's directory dir straight
// below the current directory. For the install engine, whose listing and extraction must meet.
LONG UnzipAsListed(const char* zipFile, const char* pattern, const char* options, UnzipProgress progress);

// Extracts as UnzipAsListed does, into targetDir (a path on the drives) instead of the current
// directory, which stays as it is; 2 when targetDir is not a directory.
LONG UnzipInto(const char* zipFile, const char* pattern, const char* options, const char* targetDir,
               const UnzipCallbacks& callbacks);

// Lists member names through callback: Unzip with the options "v" and no progress.
LONG UnzipList(const char* zipFile, const char* pattern, UnzipNameCallback callback, void* userData);

// The list routine: passes the names of the archive's central directory to callback. Without a
// '*' after the pattern's first character every name is passed; otherwise the names matching pattern, with
// the part of the pattern before its first '*' cut off (names empty after the cut are skipped).
LONG UnzipListMembers(os2::zip::ZipArchive& archive, const char* pattern, UnzipNameCallback callback,
                      void* userData);
