// The one translation of host (errno) failures into OS/2 return codes. Every call of the stand-in
// that passes on a failed host system call goes through here, so one host condition always reads
// as one OS/2 code. Internal to the stand-in.
#pragma once

#include "os2/Os2Types.h"

namespace os2
{
// What the failed host call was doing; a few host errors read differently by context (a missing
// name is a missing file when a file was looked up, a missing path when a name was being made).
enum class HostOp
{
    Open,      // opening or querying an existing file by name
    Create,    // making a new name: create, mkdir, the target of a rename or copy
    Directory, // opening, listing or removing a directory
    Remove,    // removing a file
    Rename,    // renaming within a drive
    Read,      // reading data from an open file
    Write,     // writing data, growing or truncating an open file
    Lock,      // taking or releasing a byte-range or share-mode lock
    Other,     // anything else (attributes, times, modes)
};

// The OS/2 code for host error `err` in the context `op`.
//
//   errno                     code                          contexts
//   ENOENT                    ERROR_FILE_NOT_FOUND (2)      Open, Remove, Other
//                             ERROR_PATH_NOT_FOUND (3)      Create, Directory, Rename
//   ENOTDIR, ELOOP            ERROR_PATH_NOT_FOUND (3)      all
//   EACCES, EPERM, EISDIR,    ERROR_ACCESS_DENIED (5)       all but Lock
//   EEXIST, ENOTEMPTY
//   EACCES, EAGAIN            ERROR_LOCK_VIOLATION (33)     Lock
//   EROFS                     ERROR_WRITE_PROTECT (19)      all
//   EMFILE, ENFILE            ERROR_TOO_MANY_OPEN_FILES (4) all
//   EBADF                     ERROR_INVALID_HANDLE (6)      all
//   ENOMEM                    ERROR_NOT_ENOUGH_MEMORY (8)   all
//   EXDEV                     ERROR_NOT_SAME_DEVICE (17)    all
//   EBUSY, ETXTBSY            ERROR_SHARING_VIOLATION (32)  all
//   ENOSPC, EDQUOT, EFBIG     ERROR_DISK_FULL (112)         all
//   ENAMETOOLONG              ERROR_FILENAME_EXCED_RANGE (206) all
//   ESPIPE                    ERROR_SEEK_ON_DEVICE (132)    all
//   EINVAL                    ERROR_INVALID_PARAMETER (87)  all
//   EINTR                     ERROR_INTERRUPT (95)          all
//   ENODEV, ENXIO, ENOMEDIUM  ERROR_NOT_READY (21)          all
//   ENOTSUP, EOPNOTSUPP       ERROR_NOT_SUPPORTED (50)      all
//   anything else, EIO        ERROR_READ_FAULT (30)         Read
//                             ERROR_WRITE_FAULT (29)        Write
//                             ERROR_LOCK_VIOLATION (33)     Lock
//                             ERROR_GEN_FAILURE (31)        the others
//
// `err` 0 (no host error) answers ERROR_GEN_FAILURE: a caller that reached here found a failure.
APIRET HostError(int err, HostOp op);

// HostError of the calling thread's current errno.
APIRET LastHostError(HostOp op);
} // namespace os2
