// Directory searches: DosFindFirst / DosFindNext / DosFindClose. The leaf of the search text is a
// pattern with '*' and '?' matched without regard to case, with the OS/2 rules for dots: "*.*"
// also matches names without a dot, a pattern ending in "." only names without one. Entries
// come in a fixed order: "." and ".." first (below a root), then by name without regard to case.
#pragma once

#include "os2/FileInfo.h"
#include "os2/Os2Types.h"

inline constexpr HDIR HDIR_SYSTEM = 1;
inline constexpr HDIR HDIR_CREATE = static_cast<HDIR>(-1);

// ulInfoLevel FIL_STANDARD (FILEFINDBUF3 records) or FIL_QUERYEASIZE (FILEFINDBUF4). *pcFileNames
// asks for that many entries and returns how many came; no match gives ERROR_NO_MORE_FILES.
APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                    PULONG pcFileNames, ULONG ulInfoLevel);
APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames);
APIRET DosFindClose(HDIR hDir);

namespace os2
{
// The pattern rules of the searches (both sides compared without regard to case).
bool MatchOs2Pattern(const char* pattern, const char* name);
} // namespace os2
