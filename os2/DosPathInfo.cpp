/*
 * Queries and changes file information by path. Both calls turn the name into a ResolvedPath,
 * require that the file exists, and pass an EaTarget made from it to the status and attribute
 * helpers. Bad arguments and levels are refused before the name is resolved, short buffers after
 * it. The full-name query leaves early and skips the existence test.
 */
#include "os2/DosPathInfo.h"

#include "os2/FileStatus.h"
#include "os2/OpenFiles.h"
#include "os2/Os2Errors.h"
#include "os2/PathMap.h"

#include <cstring>

APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf)
{
    using namespace os2;
    if (!pszPathName || !pInfoBuf)
        return ERROR_INVALID_PARAMETER;
    ResolvedPath path;
    if (ulInfoLevel == FIL_QUERYFULLNAME)
    {
        if (APIRET rc = ResolvePath(pszPathName, PathUse::FullName, path))
            return rc;
        const std::string full = path.Os2Full();
        // The terminating zero counts: the name "C:\A" needs 5 bytes, so a buffer of 4 is refused
        // with nothing written.
        if (cbInfoBuf < full.size() + 1)
            return ERROR_BUFFER_OVERFLOW;
        std::memcpy(pInfoBuf, full.c_str(), full.size() + 1);
        return NO_ERROR;
    }
    if (ulInfoLevel != FIL_STANDARD && ulInfoLevel != FIL_QUERYEASIZE && ulInfoLevel != FIL_QUERYEASFROMLIST)
        return ERROR_INVALID_LEVEL;
    if (APIRET rc = ResolvePath(pszPathName, PathUse::Lookup, path))
        return rc;
    if (!path.exists)
        return ERROR_FILE_NOT_FOUND;
    const EaTarget target = EaTargetOf(path);
    if (ulInfoLevel == FIL_QUERYEASFROMLIST)
    {
        if (cbInfoBuf < sizeof(EAOP2))
            return ERROR_BUFFER_OVERFLOW;
        // Of the query levels, just this one asks OpenDenies; status and attribute size are
        // answered without it.
        if (OpenDenies(path, true, false))
            return ERROR_SHARING_VIOLATION;
        return EaQueryList(target, *static_cast<EAOP2*>(pInfoBuf));
    }
    const ULONG need = ulInfoLevel == FIL_STANDARD ? sizeof(FILESTATUS3) : sizeof(FILESTATUS4);
    if (cbInfoBuf < need)
        return ERROR_BUFFER_OVERFLOW;
    FILESTATUS3 fs;
    FillFileStatus(path.st, path.drive, path.IsRoot() ? FileExtraInfo() : ReadExtraInfo(target), fs);
    if (ulInfoLevel == FIL_STANDARD)
    {
        std::memcpy(pInfoBuf, &fs, sizeof fs);
        return NO_ERROR;
    }
    FILESTATUS4 fs4;
    // Relies on FILESTATUS4 beginning with the layout of FILESTATUS3, which leaves cbList to fill.
    // Working on a local copy keeps the caller's buffer unchanged when EaReadAll fails.
    std::memcpy(&fs4, &fs, sizeof fs);
    std::vector<EaEntry> eas;
    if (APIRET rc = EaReadAll(target, eas))
        return rc;
    fs4.cbList = EaListSize(eas);
    std::memcpy(pInfoBuf, &fs4, sizeof fs4);
    return NO_ERROR;
}

APIRET DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf, ULONG flOptions)
{
    using namespace os2;
    if (!pszPathName || !pInfoBuf || (flOptions & ~DSPI_WRTTHRU))
        return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD && ulInfoLevel != FIL_QUERYEASIZE)
        return ERROR_INVALID_LEVEL;
    ResolvedPath path;
    if (APIRET rc = ResolvePath(pszPathName, PathUse::Lookup, path))
        return rc;
    if (!path.exists)
        return ERROR_FILE_NOT_FOUND;
    if (OpenDenies(path, false, true))
        return ERROR_SHARING_VIOLATION;
    const EaTarget target = EaTargetOf(path);
    if (ulInfoLevel == FIL_STANDARD)
    {
        if (cbInfoBuf < sizeof(FILESTATUS3))
            return ERROR_INSUFFICIENT_BUFFER;
        FILESTATUS3 fs;
        std::memcpy(&fs, pInfoBuf, sizeof fs);
        return ApplyFileStatus(path.host, -1, path.drive, target, fs);
    }
    if (cbInfoBuf < sizeof(EAOP2))
        return ERROR_INSUFFICIENT_BUFFER;
    EAOP2& eaop = *static_cast<EAOP2*>(pInfoBuf);
    // The caller's EAOP2 is used in place, so oError lands where the caller reads it.
    return EaApplyList(target, eaop.fpFEA2List, &eaop.oError);
}
