// Directory, delete, move and copy calls.
#pragma once

#include "os2/ExtAttr.h"
#include "os2/Os2Types.h"

inline constexpr ULONG DCPY_EXISTING = 0x0001; // replace an existing target
inline constexpr ULONG DCPY_APPEND = 0x0002;   // append to an existing target
inline constexpr ULONG DCPY_FAILEAS = 0x0004;  // fail when the attributes cannot be copied

APIRET DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2);
// Only an empty directory that is no drive's current directory (nor above one) goes.
APIRET DosDeleteDir(PCSZ pszDir);
APIRET DosDelete(PCSZ pszFile);
APIRET DosForceDelete(PCSZ pszFile);
// Renames within one drive; never replaces an existing target (ERROR_ACCESS_DENIED). A change
// of case only is a rename of the same file.
APIRET DosMove(PCSZ pszOld, PCSZ pszNew);
// Copies a file (data, stamps, attributes, extended attributes) or a directory tree.
APIRET DosCopy(PCSZ pszOld, PCSZ pszNew, ULONG ulOptions);
