// Stand-in extensions the GUI library needs, waiting to join os2/Os2Extensions.h: a file's exact
// stamp, an atomic replace, and the OS/2 name of a host path.
#pragma once

#include "os2/Os2Types.h"

#include <cstdint>

// What tells two versions of a file apart where the 2-second FDATE/FTIME cannot: the
// modification time in nanoseconds, the size and the file's identity on its device.
struct EXTFILESTAMP
{
    std::int64_t mtimeNs;
    std::uint64_t size;
    std::uint64_t device;
    std::uint64_t inode;
};

bool operator==(const EXTFILESTAMP& a, const EXTFILESTAMP& b);

// The stamp of the file named by an OS/2 path (beside DosQueryPathInfo); ERROR_FILE_NOT_FOUND
// and the other DosQueryPathInfo errors.
APIRET ExtQueryPathStamp(PCSZ pszPathName, EXTFILESTAMP* pStamp);
// Replaces pszTarget by pszSource in one step (the host's rename); both on the same drive.
APIRET ExtReplaceFile(PCSZ pszSource, PCSZ pszTarget);
// The OS/2 name ("Z:\usr\bin\x") of an absolute host path, on the drive whose root holds it
// (the longest matching root wins; Z: maps the host's root).
APIRET ExtHostPathToOs2(const char* hostPath, PSZ pszBuffer, ULONG cbBuffer);
