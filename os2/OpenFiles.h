// The process's file handle table: what DosOpen handed out, and the share modes of every open
// file, so that a second open of the same file is refused when the modes conflict. Internal to
// the stand-in's file calls.
#pragma once

#include "os2/Drives.h"
#include "os2/ExtAttr.h"
#include "os2/Os2Types.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace os2
{
struct OpenFile
{
    int fd = -1;          // host descriptor; -1 for a drive opened as a device
    char drive = 0;       // the drive the file lies on
    bool dasd = false;    // a whole drive (OPEN_FLAGS_DASD)
    bool limited = false; // the drive has a free-space budget
    ULONG access = 0;     // OPEN_ACCESS_*
    ULONG share = 0;      // OPEN_SHARE_*
    dev_t dev = 0;
    ino_t ino = 0;
    EaTarget ea;
    std::vector<std::pair<LONG, LONG>> locks; // ranges this handle holds (offset, length)

    bool CanRead() const;
    bool CanWrite() const;
};

// Registers an open after checking the handle limit (ERROR_TOO_MANY_OPEN_FILES) and the share
// modes of the other opens of the same file (ERROR_SHARING_VIOLATION).
APIRET RegisterOpen(std::shared_ptr<OpenFile> file, HFILE& handle);
// Checks without registering.
APIRET CheckShare(dev_t dev, ino_t ino, ULONG access, ULONG share);
std::shared_ptr<OpenFile> FindHandle(HFILE handle);
std::shared_ptr<OpenFile> TakeHandle(HFILE handle); // removes it from the table
// Whether some open of the file denies reading (deny read or deny all) or writing.
bool OpenDenies(dev_t dev, ino_t ino, bool read, bool write);
bool IsOpen(dev_t dev, ino_t ino);
bool HandleEaTarget(HFILE handle, EaTarget& target);
APIRET AdjustMaxHandles(LONG delta, ULONG& current);
} // namespace os2
