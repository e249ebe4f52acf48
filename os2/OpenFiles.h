// The process's file handle table: what DosOpen handed out, and the share modes of every open
// file, so that a second open of the same file is refused when the modes conflict. Share modes
// bind across processes as well: every open holds shared open-file-description locks on marker
// bytes far beyond any data offset (what it does, what it denies), which other processes test
// for. Internal to the stand-in's file calls.
#pragma once

#include "os2/Drives.h"
#include "os2/ExtAttr.h"
#include "os2/Os2Types.h"
#include "os2/PathMap.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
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
    // The file's identity; a file the open created is asked for it only when another open or a
    // call by name compares (nothing open before can be that new file).
    bool idKnown = true;
    dev_t dev = 0;
    ino_t ino = 0;
    bool fdReads = false; // fd was opened for reading (a write-only open may still be)
    // A file that seeks (regular, block device): the handle's pointer is kept here and data moves
    // at it, so that setting it costs no host call. Others use the host's own file offset.
    bool positional = false;
    // The open's share test found no lock of any other open on the whole file: a first read or
    // write through the handle right after it (within kFreshTestNs) relies on that test instead of
    // a range test of its own.
    std::atomic<bool> othersAbsent{false};
    std::int64_t othersAbsentAt = 0; // steady clock, ns
    std::mutex posMutex;             // guards pos: threads may share a handle
    std::uint64_t pos = 0;
    int shareFd = -1; // holds the share-mode markers when fd cannot (fd does not read)
    EaTarget ea;
    std::mutex lockMutex;                     // guards locks: threads may share a handle
    std::vector<std::pair<LONG, LONG>> locks; // ranges this handle holds (offset, length)

    bool CanRead() const;
    bool CanWrite() const;
};

// How long a test of the host's locks stands for a call that follows it at once.
inline constexpr std::int64_t kFreshTestNs = 1000000;
std::int64_t SteadyNs();

// Registers an open after checking the handle limit (ERROR_TOO_MANY_OPEN_FILES) and the share
// modes of the other opens of the same file in any process (ERROR_SHARING_VIOLATION).
// On success the table owns the file and `file` is empty.
APIRET RegisterOpen(std::unique_ptr<OpenFile>& file, HFILE& handle);
// The same for a file the open has just created (O_EXCL), whose identity is not yet known.
APIRET RegisterCreated(std::unique_ptr<OpenFile>& file, HFILE& handle);
// Closes the open's host descriptors (which drops its locks and share markers).
void CloseHost(OpenFile& file);
// Whether another open (of any process) holds a byte-range lock over the `length` bytes at the
// file's position that forbids reading (an exclusive lock) or writing (any lock) through `file`.
bool RangeLockedByOther(const OpenFile& file, bool write, ULONG length);
// The same for the `length` bytes at `offset`.
bool RangeLockedByOther(const OpenFile& file, bool write, std::uint64_t offset, ULONG length);
// Checks without registering.
APIRET CheckShare(dev_t dev, ino_t ino, ULONG access, ULONG share);
// The file of a handle for the length of one call, found without a lock; the handle's close
// waits until no FileRef of it is left.
class FileRef
{
public:
    explicit FileRef(HFILE handle);
    ~FileRef();
    FileRef(const FileRef&) = delete;
    FileRef& operator=(const FileRef&) = delete;

    explicit operator bool() const { return m_file != nullptr; }
    OpenFile* operator->() const { return m_file; }
    OpenFile& operator*() const { return *m_file; }

private:
    OpenFile* m_file = nullptr;
    std::atomic<ULONG>* m_users = nullptr;
};

// Removes the handle from the table once no call uses it; the caller closes the host side.
std::unique_ptr<OpenFile> TakeHandle(HFILE handle);
// Whether some open of the existing file, in this or another process, denies reading (deny read
// or deny all) or writing.
bool OpenDenies(const ResolvedPath& path, bool read, bool write);
// Whether the existing file is open in this or another process.
bool IsOpen(const ResolvedPath& path);
bool HandleEaTarget(HFILE handle, EaTarget& target);
APIRET AdjustMaxHandles(LONG delta, ULONG& current);
} // namespace os2
