/*
 * Turns a host errno into an OS/2 return code. The few errors whose meaning depends on the
 * operation are decided first, then a table covers those that read the same everywhere, and
 * whatever is left gets a general code chosen by the operation.
 */
#include "os2/HostErrors.h"

#include "os2/Os2Errors.h"

#include <cerrno>

namespace os2
{
namespace
{
struct Row
{
    int err;
    APIRET code;
};

// Host conditions that read the same in every context (the table in the header).
constexpr Row kCommon[] = {
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EEXIST, ERROR_ACCESS_DENIED},
    {ENOTEMPTY, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_WRITE_PROTECT},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ESPIPE, ERROR_SEEK_ON_DEVICE},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EINTR, ERROR_INTERRUPT},
    {ENODEV, ERROR_NOT_READY},
    {ENXIO, ERROR_NOT_READY},
    {ENOMEDIUM, ERROR_NOT_READY},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
#if EOPNOTSUPP != ENOTSUP
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
#endif
};

// Reached only for errors that nothing else matched: EIO gives ERROR_READ_FAULT during a read, but
// ERROR_GEN_FAILURE while opening.
APIRET Fallback(HostOp op)
{
    switch (op)
    {
    case HostOp::Read:
        return ERROR_READ_FAULT;
    case HostOp::Write:
        return ERROR_WRITE_FAULT;
    case HostOp::Lock:
        return ERROR_LOCK_VIOLATION;
    default:
        return ERROR_GEN_FAILURE;
    }
}
} // namespace

APIRET HostError(int err, HostOp op)
{
    if (err == ENOENT)
        return op == HostOp::Create || op == HostOp::Directory || op == HostOp::Rename ? ERROR_PATH_NOT_FOUND
                                                                                       : ERROR_FILE_NOT_FOUND;
    // Must come before the plain EACCES test, or a refused lock would be reported as denied
    // access.
    if (op == HostOp::Lock && (err == EACCES || err == EAGAIN))
        return ERROR_LOCK_VIOLATION;
    if (err == EACCES)
        return ERROR_ACCESS_DENIED;
    // EAGAIN outside a lock has no row, nor does 0, so both fall through to the operation's
    // general code.
    for (const Row& r : kCommon)
        if (r.err == err)
            return r.code;
    return Fallback(op);
}

// Call it straight after the failed host call, since any later library call may overwrite errno.
APIRET LastHostError(HostOp op)
{
    return HostError(errno, op);
}
} // namespace os2
