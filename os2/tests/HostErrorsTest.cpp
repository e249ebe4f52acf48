/*
 * Checks how host errno values map to OS/2 error codes. One test covers errors whose code is the
 * same for each operation, the next those where the operation decides, and the last the variant
 * that reads errno itself.
 */
#include "os2/HostErrors.h"
#include "os2/Os2Errors.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace
{
using os2::HostError;
using os2::HostOp;

TEST(HostErrors, OneHostConditionReadsAsOneCodeInEveryContext)
{
    // An errno belongs here only if no operation changes its code; ENOENT, for one, depends on the
    // operation and is tested separately.
    const struct
    {
        int err;
        APIRET code;
    } cases[] = {
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EPERM, ERROR_ACCESS_DENIED},
        {EISDIR, ERROR_ACCESS_DENIED},
        {EEXIST, ERROR_ACCESS_DENIED},
        {ENOTEMPTY, ERROR_ACCESS_DENIED},
        {EROFS, ERROR_WRITE_PROTECT},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {EBADF, ERROR_INVALID_HANDLE},
        {EXDEV, ERROR_NOT_SAME_DEVICE},
        {EBUSY, ERROR_SHARING_VIOLATION},
        {ENOSPC, ERROR_DISK_FULL},
        {EDQUOT, ERROR_DISK_FULL},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    };
    // The operations are listed by hand, so a new HostOp is covered only once it is added here.
    for (HostOp op : {HostOp::Open, HostOp::Create, HostOp::Directory, HostOp::Remove, HostOp::Rename,
                      HostOp::Read, HostOp::Write, HostOp::Lock, HostOp::Other})
        for (const auto& c : cases)
            EXPECT_EQ(HostError(c.err, op), c.code) << "errno " << c.err << " op " << static_cast<int>(op);
}

TEST(HostErrors, ContextDecidesMissingNamesLocksAndUnknownFailures)
{
    EXPECT_EQ(HostError(ENOENT, HostOp::Open), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(HostError(ENOENT, HostOp::Remove), ERROR_FILE_NOT_FOUND);
    // For these three operations a missing name reads as a missing path, not a missing file.
    EXPECT_EQ(HostError(ENOENT, HostOp::Create), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(HostError(ENOENT, HostOp::Directory), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(HostError(ENOENT, HostOp::Rename), ERROR_PATH_NOT_FOUND);

    EXPECT_EQ(HostError(EACCES, HostOp::Open), ERROR_ACCESS_DENIED);
    EXPECT_EQ(HostError(EACCES, HostOp::Lock), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(HostError(EAGAIN, HostOp::Lock), ERROR_LOCK_VIOLATION);

    EXPECT_EQ(HostError(EIO, HostOp::Read), ERROR_READ_FAULT);
    EXPECT_EQ(HostError(EIO, HostOp::Write), ERROR_WRITE_FAULT);
    EXPECT_EQ(HostError(EIO, HostOp::Open), ERROR_GEN_FAILURE);
    // A failure with no host error recorded is still a failure.
    EXPECT_EQ(HostError(0, HostOp::Other), ERROR_GEN_FAILURE);
    // The operation still decides when the error is 0: Write gives the same code as it does for
    // EIO.
    EXPECT_EQ(HostError(0, HostOp::Write), ERROR_WRITE_FAULT);
}

TEST(HostErrors, LastHostErrorReadsErrno)
{
    // Set directly before the call, since a library call in between could change errno.
    errno = EXDEV;
    EXPECT_EQ(os2::LastHostError(HostOp::Rename), ERROR_NOT_SAME_DEVICE);
}
} // namespace
