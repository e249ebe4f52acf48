/*
 * Translates between a host file's status and an OS/2 FILESTATUS3 in both directions. Filling
 * combines the host's times, sizes and owner write bit with the stored extra info for the other
 * attributes and the creation stamp. Applying first checks the whole request, then changes the
 * host in a fixed order: clear read-only, write the extra info, set the times, set read-only. A
 * rejected attribute or stamp therefore leaves the file untouched, but a host failure midway keeps
 * the steps already done.
 */
#include "os2/FileStatus.h"

#include "os2/HostErrors.h"
#include "os2/Os2Errors.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace os2
{
ULONG StoredAttributes(bool dir, const FileExtraInfo& extra)
{
    const ULONG attrs = extra.attrs & (FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
    return dir ? (attrs & ~FILE_ARCHIVED) | FILE_DIRECTORY : attrs;
}

void FillFileStatus(const HostStat& st, const DriveInfo& drive, const FileExtraInfo& extra, FILESTATUS3& out)
{
    // Clearing first makes the stamps skipped on FAT read as zero.
    out = FILESTATUS3{};
    PackFileTime(st.mtime, out.fdateLastWrite, out.ftimeLastWrite);
    // FAT keeps neither a creation nor an access stamp.
    if (!drive.IsFat())
    {
        PackFileTime(st.atime, out.fdateLastAccess, out.ftimeLastAccess);
        // A stored creation stamp wins over the host's birth time; without either, the last write
        // time stands in.
        if (extra.hasCreation)
        {
            out.fdateCreation = extra.creationDate;
            out.ftimeCreation = extra.creationTime;
        }
        else
            PackFileTime(st.hasBtime ? st.btime : st.mtime, out.fdateCreation, out.ftimeCreation);
    }
    const bool dir = S_ISDIR(st.mode);
    // Sizes saturate at the 32-bit limit instead of wrapping: a 5 GiB file reports 0xFFFFFFFF, not
    // 1 GiB.
    out.cbFile = dir ? 0 : static_cast<ULONG>(std::min<std::uint64_t>(st.size, 0xFFFFFFFFu));
    out.cbFileAlloc = dir ? 0 : static_cast<ULONG>(std::min<std::uint64_t>(st.blocks * 512, 0xFFFFFFFFu));
    out.attrFile = StoredAttributes(dir, extra);
    if (!(st.mode & S_IWUSR))
        out.attrFile |= FILE_READONLY;
}

APIRET ApplyFileStatus(const std::string& host, int fd, const DriveInfo& drive, const EaTarget& target,
                       const FILESTATUS3& status)
{
    HostStat st;
    if (!(fd >= 0 ? StatFd(fd, st) : StatHost(host, st)))
        return ERROR_FILE_NOT_FOUND;
    // The directory bit is accepted but has no effect below, so a status that was queried can be
    // passed back.
    if (status.attrFile & ~(FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED | FILE_DIRECTORY))
        return ERROR_INVALID_PARAMETER;

    struct timespec times[2];
    // UTIME_OMIT makes the host leave that time alone, so a zero stamp in the request changes
    // nothing.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    std::time_t when;
    if (!drive.IsFat() && !IsZeroStamp(status.fdateLastAccess, status.ftimeLastAccess))
    {
        if (!UnpackFileTime(status.fdateLastAccess, status.ftimeLastAccess, when))
            return ERROR_INVALID_PARAMETER;
        times[0] = {when, 0};
    }
    if (!IsZeroStamp(status.fdateLastWrite, status.ftimeLastWrite))
    {
        if (!UnpackFileTime(status.fdateLastWrite, status.ftimeLastWrite, when))
            return ERROR_INVALID_PARAMETER;
        times[1] = {when, 0};
    }
    FileExtraInfo extra = ReadExtraInfo(target);
    const FileExtraInfo before = extra;
    if (!drive.IsFat() && !IsZeroStamp(status.fdateCreation, status.ftimeCreation))
    {
        if (!UnpackFileTime(status.fdateCreation, status.ftimeCreation, when))
            return ERROR_INVALID_PARAMETER;
        extra.hasCreation = true;
        extra.creationDate = status.fdateCreation;
        extra.creationTime = status.ftimeCreation;
    }
    extra.attrs = status.attrFile & (FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
    // A directory's status never shows the archived bit, so the stored one is carried over rather
    // than lost when a queried status is written back.
    if (S_ISDIR(st.mode))
        extra.attrs |= before.attrs & FILE_ARCHIVED;

    const bool readOnly = (status.attrFile & FILE_READONLY) != 0;
    const bool wasReadOnly = !(st.mode & S_IWUSR);
    // Setting read-only drops all three write bits, but clearing it gives back only the owner's:
    // 0664 becomes 0444, then 0644.
    const mode_t mode =
        readOnly ? (st.mode & 07777 & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : ((st.mode & 07777) | S_IWUSR);
    auto chmodIt = [&] { return fd >= 0 ? ::fchmod(fd, mode) : ::chmod(host.c_str(), mode); };
    // The store may need the write bit: clear read-only first, set it last.
    if (wasReadOnly && !readOnly && chmodIt() != 0)
        return LastHostError(HostOp::Other);
    // The store is written only when the attributes differ or a creation stamp was given.
    if (extra.attrs != before.attrs || extra.hasCreation != before.hasCreation ||
        (extra.hasCreation && !IsZeroStamp(status.fdateCreation, status.ftimeCreation)))
        if (APIRET rc = WriteExtraInfo(target, extra))
            return rc;
    if (times[0].tv_nsec != UTIME_OMIT || times[1].tv_nsec != UTIME_OMIT)
    {
        const int r = fd >= 0 ? ::futimens(fd, times) : ::utimensat(AT_FDCWD, host.c_str(), times, 0);
        if (r != 0)
            return LastHostError(HostOp::Other);
    }
    if (!wasReadOnly && readOnly && chmodIt() != 0)
        return LastHostError(HostOp::Other);
    return NO_ERROR;
}
} // namespace os2
