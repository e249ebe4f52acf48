// File information by path: status, attribute sizes, attributes by name, and the full name.
#pragma once

#include "os2/ExtAttr.h"
#include "os2/FileInfo.h"
#include "os2/Os2Types.h"

// Levels: FIL_STANDARD (FILESTATUS3), FIL_QUERYEASIZE (FILESTATUS4), FIL_QUERYEASFROMLIST (an
// EAOP2), FIL_QUERYFULLNAME (the full name as text; the file need not exist).
APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf);
// Levels: FIL_STANDARD (stamps that are all zero stay unchanged) and FIL_QUERYEASIZE (an EAOP2
// whose FEA2LIST is applied). flOptions may hold DSPI_WRTTHRU.
APIRET DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf, ULONG flOptions);
