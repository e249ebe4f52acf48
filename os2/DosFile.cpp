/*
 * Carries out file calls on handles whose state is an OpenFile in the shared handle table. DosOpen
 * resolves the name, checks sharing, opens a host descriptor and registers the entry; the later
 * calls look it up through FileRef, and DosClose takes it out again. A positional file keeps its
 * pointer in the entry under posMutex and is read and written at explicit offsets, while others
 * rely on the host descriptor's own pointer. Writes and size changes are charged to the drive's
 * space budget, and range locks are tested before data moves. An entry marked dasd stands for a
 * whole drive and is refused by the data calls.
 */
#include "os2/DosFile.h"

#include "os2/Clock.h"
#include "os2/Drives.h"
#include "os2/FileStatus.h"
#include "os2/HostErrors.h"
#include "os2/OpenFiles.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"
#include "os2/PathMap.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
using namespace os2;

// Takes a bare drive name such as "C:" and registers an entry that holds the letter but opens no
// host file. Callers must therefore test dasd before they use the entry's descriptor.
APIRET OpenDrive(PCSZ name, ULONG access, ULONG share, PHFILE phf, PULONG pulAction)
{
    if (std::strlen(name) != 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0])))
        return ERROR_INVALID_PARAMETER;
    DriveInfo drive;
    if (!QueryDrive(name[0], drive))
        return ERROR_INVALID_DRIVE;
    if (drive.notReady)
        return ERROR_NOT_READY;
    auto owner = std::make_unique<OpenFile>();
    OpenFile* file = owner.get();
    file->dasd = true;
    file->drive = drive.letter;
    file->access = access;
    file->share = share;
    if (APIRET rc = RegisterOpen(owner, *phf))
        return rc;
    *pulAction = FILE_EXISTED;
    return NO_ERROR;
}

// Grows the file by what the drive's budget allows; returns how many bytes of `want` may go.
ULONG WriteAllowance(const OpenFile& f, ULONG want)
{
    if (!f.limited)
        return want;
    struct stat st;
    // A positional file's host pointer does not move with its reads and writes, so its place must
    // come from pos.
    const off_t pos = f.positional ? static_cast<off_t>(f.pos) : ::lseek(f.fd, 0, SEEK_CUR);
    if (pos < 0 || ::fstat(f.fd, &st) != 0)
        return want;
    const std::uint64_t end = static_cast<std::uint64_t>(pos) + want;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (end <= size)
        return want;
    const std::uint64_t growth = end - size;
    const std::uint64_t got = ReserveDriveSpace(f.drive, growth);
    // With size 100, position 90 and want 50, the write ends at 140 and grows the file by 40. If
    // the budget grants 25 of these, 50 - (40 - 25) = 35 bytes may go. The 10 bytes that overwrite
    // old data cost nothing.
    return static_cast<ULONG>(want - (growth - got));
}

// Ranges are half open, so 0 to 10 and 10 to 20 do not overlap. The ends are summed in 64 bits
// because an offset and a range near the top of LONG would overflow it.
bool LocksOverlap(const std::pair<LONG, LONG>& a, LONG offset, LONG range)
{
    const std::int64_t aEnd = static_cast<std::int64_t>(a.first) + a.second;
    const std::int64_t bEnd = static_cast<std::int64_t>(offset) + range;
    return a.first < bEnd && offset < aEnd;
}

// The lock belongs to the open file description, not to the process, so two opens within one
// process exclude each other too. The call does not block; a conflict comes back as false with
// errno set. A range of 0 would mean up to the end of the file, so callers leave such ranges out.
bool SetOfdLock(int fd, short type, LONG offset, LONG range)
{
    // Zeroed as a whole because the host requires l_pid to be 0 for this kind of lock.
    struct flock fl
    {
    };
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = range;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Takes the range, waiting up to `timeout` ms on the stand-in's clock. The holder may be another
// process, so the host's lock is tried again after each step of the wait; under the virtual
// clock the wait moves the clock to its end at once (as DosSleep does) and tries once more.
APIRET WaitForLock(int fd, short type, LONG offset, LONG range, ULONG timeout)
{
    constexpr ULONG kStep = 5;
    constexpr ULONG kForever = 0xFFFFFFFF;
    ULONG waited = 0;
    while (!SetOfdLock(fd, type, offset, range))
    {
        // These two codes mean that another holder is in the way; any other error will not go away
        // by waiting.
        if (errno != EAGAIN && errno != EACCES)
            return LastHostError(HostOp::Lock);
        // Tested after a failed attempt, so a timeout of 0 still tries once and the last step is
        // followed by one more try.
        if (timeout != kForever && waited >= timeout)
            return ERROR_LOCK_VIOLATION;
        const ULONG left = timeout - waited;
        // On the host clock a timeout of 12 is waited in steps of 5, 5 and 2. For an endless wait
        // `waited` stays 0, so `left` stays huge and each step is 5, under the virtual clock as
        // well.
        const ULONG step = IsClockVirtual() && timeout != kForever ? left : std::min(kStep, left);
        ClockSleep(step);
        if (timeout != kForever)
            waited += step;
    }
    return NO_ERROR;
}

// Moves a positional handle's pointer past what a read or write moved, however its loop ends.
struct PointerAdvance
{
    OpenFile* file; // null: the host descriptor keeps the pointer
    // A reference, so the destructor sees the final count and not the 0 it had when the guard was
    // made.
    const ULONG& done;
    ~PointerAdvance()
    {
        if (file)
            file->pos += done;
    }
};

// A read or write of `count` bytes at the handle's position into a range another open holds.
APIRET CheckRangeLocks(OpenFile& f, bool write, ULONG count)
{
    // A recent finding that no other open is present spares the lock test. The exchange spends it,
    // so it serves one read or write, and it counts only while younger than kFreshTestNs.
    if (f.othersAbsent.exchange(false) && SteadyNs() - f.othersAbsentAt < kFreshTestNs)
        return NO_ERROR;
    const bool locked =
        f.positional ? RangeLockedByOther(f, write, f.pos, count) : RangeLockedByOther(f, write, count);
    return locked ? ERROR_LOCK_VIOLATION : NO_ERROR;
}
} // namespace

// Works in a fixed order: check the flags, resolve the name, open and check sharing, register the
// handle, and only then truncate, size and mark the file. An open refused by sharing or by the
// table thus leaves an existing file's contents as they were. Failures after the registration must
// undo it through DosClose.
APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2)
{
    if (!pszFileName || !phf || !pulAction)
        return ERROR_INVALID_PARAMETER;
    // The mode packs several fields: 0x42 splits into access 2 and share 0x40. The open flags
    // split the same way, 0x12 into 2 for an existing file and 0x10 for a new one.
    const ULONG access = fsOpenMode & 0x7;
    const ULONG share = fsOpenMode & 0x70;
    const ULONG ifExists = fsOpenFlags & 0x0F;
    const ULONG ifNew = fsOpenFlags & 0xF0;
    if (access > OPEN_ACCESS_READWRITE || share < OPEN_SHARE_DENYREADWRITE || share > OPEN_SHARE_DENYNONE ||
        ifExists > OPEN_ACTION_REPLACE_IF_EXISTS || ifNew > OPEN_ACTION_CREATE_IF_NEW ||
        (fsOpenMode & 0xFFFF0000u) ||
        (ulAttribute & ~(FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED)))
        return ERROR_INVALID_PARAMETER;
    // Comes before the path is resolved, since the name is then a drive and not a file. The two
    // actions for existing and new files play no part in it.
    if (fsOpenMode & OPEN_FLAGS_DASD)
        return OpenDrive(pszFileName, access, share, phf, pulAction);
    // With neither action asked for, the open could not succeed whether the file exists or not.
    if (ifExists == 0 && ifNew == 0)
        return ERROR_INVALID_PARAMETER;

    ResolvedPath path;
    const PathUse use = ifNew ? PathUse::Create : PathUse::Lookup;
    // An existing file is opened at once and takes its status from the descriptor, which spares
    // a status call by name (see below).
    if (APIRET rc = ResolvePath(pszFileName, use, path, true, ifExists == OPEN_ACTION_FAIL_IF_EXISTS))
        return rc;
    const bool writes = access != OPEN_ACCESS_READONLY;
    int flags = O_CLOEXEC | O_NOCTTY;
    // A write-only open takes a descriptor that also reads where the host allows it: the share
    // markers need one, and a second descriptor costs an open per file.
    flags |= access == OPEN_ACCESS_READONLY ? O_RDONLY : O_RDWR;
    if (fsOpenMode & OPEN_FLAGS_WRITE_THROUGH)
        flags |= O_DSYNC;

    auto owner = std::make_unique<OpenFile>();
    OpenFile* file = owner.get(); // the table's once registered
    file->drive = path.drive.letter;
    file->limited = path.drive.freeLimit.has_value();
    file->access = access;
    file->share = share;
    file->ea = EaTargetOf(path);
    // A write-only open first tries for reading and writing, then falls back to writing alone when
    // the host denies that. fdReads is set only when the first attempt worked, so it tells whether
    // the descriptor itself can read, whatever access the caller asked for.
    auto openHost = [&](int extra, mode_t mode)
    {
        int fd = ::open(path.host.c_str(), flags | extra, mode);
        if (fd < 0 && errno == EACCES && access == OPEN_ACCESS_WRITEONLY)
            fd = ::open(path.host.c_str(), (flags & ~O_RDWR) | O_WRONLY | extra, mode);
        else if (fd >= 0)
            file->fdReads = true;
        return fd;
    };
    // Opened before the checks below, which then read the descriptor's status: only a regular
    // file, reached through no link, and not blocking the open (O_NONBLOCK means nothing to a
    // regular file). Anything else is looked at by name first, as before any open.
    int early = -1;
    bool earlyStat = false; // path.st is the early descriptor's
    if (!path.stKnown)
    {
        // Without O_CREAT a name that does not exist fails here and goes on to the lookup by name
        // below.
        early = openHost(O_NOFOLLOW | O_NONBLOCK, 0);
        HostStat st;
        if (early >= 0 && StatFd(early, st) && S_ISREG(st.mode))
        {
            path.st = st;
            path.stKnown = true;
            earlyStat = true;
        }
        else
        {
            if (early >= 0)
                ::close(early);
            early = -1;
            // openHost may have set this for the descriptor just closed; the later open decides it
            // anew.
            file->fdReads = false;
            if (APIRET rc = ResolvePath(pszFileName, use, path, false))
                return rc;
            // The path was filled in again, so the target taken from the first result is renewed
            // with it.
            file->ea = EaTargetOf(path);
        }
    }
    if (path.IsRoot() || (path.exists && path.st.IsDir()))
        return ERROR_ACCESS_DENIED;
    // The early descriptor goes with any refusal.
    struct EarlyFd
    {
        // Refers to `early` itself: once the descriptor is handed to the entry and `early` is -1,
        // the guard closes nothing.
        int& fd;
        ~EarlyFd()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } earlyGuard{early};
    ULONG action;
    std::uint64_t oldSize = 0;
    if (path.exists)
    {
        if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS)
            return ERROR_OPEN_FAILED;
        const bool replace = ifExists == OPEN_ACTION_REPLACE_IF_EXISTS;
        // The owner's write bit serves as the read-only attribute and is tested here because a
        // privileged process could open the file for writing regardless.
        if ((writes || replace) && !(path.st.mode & S_IWUSR))
            return ERROR_ACCESS_DENIED;
        // Replacing truncates through the same descriptor, which must therefore be open for
        // writing.
        if (replace && access == OPEN_ACCESS_READONLY)
            return ERROR_ACCESS_DENIED;
        if (APIRET rc = CheckShare(path.st.dev, path.st.ino, access, share))
            return rc;
        file->fd = early >= 0 ? std::exchange(early, -1) : openHost(0, 0);
        if (file->fd < 0)
            return LastHostError(HostOp::Open);
        oldSize = path.st.size;
        action = replace ? FILE_TRUNCATED : FILE_EXISTED;
    }
    else
    {
        if (ifNew != OPEN_ACTION_CREATE_IF_NEW)
            return ERROR_FILE_NOT_FOUND;
        const mode_t mode = (ulAttribute & FILE_READONLY) ? 0444 : 0666;
        // O_EXCL makes the open fail if someone else created the name since the lookup, instead of
        // joining a file whose sharing was not checked. The mode 0444 does not hinder this
        // descriptor: permissions apply to later opens, so a new read-only file can still be
        // filled.
        file->fd = openHost(O_CREAT | O_EXCL, mode);
        if (file->fd < 0)
            return LastHostError(HostOp::Create);
        action = FILE_CREATED;
    }
    APIRET registered;
    if (action == FILE_CREATED)
    {
        // A new regular file: no other open can be of it, so its identity waits until asked.
        file->positional = true;
        registered = RegisterCreated(owner, *phf);
    }
    else
    {
        // The status by name may be another file's than the one opened; the descriptor's is not
        // (it is the same when the early open took it).
        HostStat st = path.st;
        if (!earlyStat)
            StatFd(file->fd, st);
        file->dev = st.dev;
        file->ino = st.ino;
        // Regular files and block devices can be read and written at an offset. Pipes and
        // terminals cannot, so they keep using the host's pointer.
        file->positional = S_ISREG(st.mode) || S_ISBLK(st.mode);
        registered = RegisterOpen(owner, *phf);
    }
    // A failed registration leaves the entry with `owner`, so `file` is still valid here. The name
    // goes too if this call created it.
    if (APIRET rc = registered)
    {
        ::close(file->fd);
        if (action == FILE_CREATED)
            ::unlink(path.host.c_str());
        return rc;
    }
    if (action != FILE_EXISTED)
    {
        APIRET rc = NO_ERROR;
        if (action == FILE_TRUNCATED)
        {
            if (::ftruncate(file->fd, 0) != 0)
                rc = LastHostError(HostOp::Write);
            ReleaseDriveSpace(file->drive, oldSize);
        }
        if (!rc && cbFile)
        {
            // All or nothing: if 1000 bytes are asked for and 600 granted, the 600 go back and the
            // open fails with ERROR_DISK_FULL.
            const std::uint64_t got = ReserveDriveSpace(file->drive, cbFile);
            if (got < cbFile)
            {
                ReleaseDriveSpace(file->drive, got);
                rc = ERROR_DISK_FULL;
            }
            else if (::ftruncate(file->fd, cbFile) != 0)
            {
                rc = LastHostError(HostOp::Write);
                ReleaseDriveSpace(file->drive, got);
            }
        }
        FileExtraInfo extra;
        extra.attrs = (ulAttribute & (FILE_HIDDEN | FILE_SYSTEM)) | FILE_ARCHIVED;
        // A new file with no attribute beyond FILE_ARCHIVED needs no record. A replaced file is
        // written in any case, since attributes of its former contents may be stored.
        if (!rc && (action == FILE_TRUNCATED || extra.attrs != FILE_ARCHIVED))
            rc = WriteExtraInfo(file->ea, extra);
        // Replacing a file replaces its attributes as well.
        if (!rc && action == FILE_TRUNCATED)
            rc = EaRemoveAll(file->ea);
        if (!rc && peaop2 && peaop2->fpFEA2List)
            rc = EaApplyList(file->ea, peaop2->fpFEA2List, &peaop2->oError);
        // The handle is already registered, so the failure path closes it like a caller would. A
        // file created here is removed together with its attributes; a truncated one stays in
        // place, as its old contents are gone.
        if (rc)
        {
            const EaTarget ea = file->ea; // the close frees the file
            DosClose(*phf);
            if (action == FILE_CREATED)
            {
                ::unlink(path.host.c_str());
                EaForget(ea);
            }
            return rc;
        }
    }
    *pulAction = action;
    return NO_ERROR;
}

APIRET DosClose(HFILE hFile)
{
    const auto f = TakeHandle(hFile);
    if (!f)
        return ERROR_INVALID_HANDLE;
    CloseHost(*f);
    return NO_ERROR;
}

// Handle 0 goes straight to the host's standard input, with no entry, access check or lock test.
// For the rest the loop reads on until the count is met or the end is reached, so a short count
// with NO_ERROR means the end of the file or an error after some bytes.
APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual)
{
    if (!pcbActual || (cbRead && !pBuffer))
        return ERROR_INVALID_PARAMETER;
    *pcbActual = 0;
    int fd = hFile == 0 ? 0 : -1;
    const FileRef f(hFile);
    std::unique_lock<std::mutex> at; // the handle's pointer, for a positional file
    if (fd < 0)
    {
        if (!f)
            return ERROR_INVALID_HANDLE;
        if (f->dasd || !f->CanRead())
            return ERROR_ACCESS_DENIED;
        fd = f->fd;
        // Held across the lock test, the transfer and the pointer's move, so two threads on one
        // handle do not read the same bytes.
        if (f->positional)
            at = std::unique_lock(f->posMutex);
        if (APIRET rc = CheckRangeLocks(*f, false, cbRead))
            return rc;
    }
    char* out = static_cast<char*>(pBuffer);
    ULONG done = 0;
    // Declared after `at`, so it is destroyed first and moves the pointer while the mutex is still
    // held.
    PointerAdvance advance{at.owns_lock() ? &*f : nullptr, done};
    while (done < cbRead)
    {
        const ssize_t got = advance.file ? ::pread(fd, out + done, cbRead - done,
                                                   static_cast<off_t>(advance.file->pos + done))
                                         : ::read(fd, out + done, cbRead - done);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            *pcbActual = done;
            // Bytes already read are reported as success; the error shows when a later call meets
            // it with nothing read.
            return done ? NO_ERROR : LastHostError(HostOp::Read);
        }
        if (got == 0)
            break;
        done += static_cast<ULONG>(got);
    }
    *pcbActual = done;
    return NO_ERROR;
}

namespace
{
// Bytes still to be written to files before the process is killed; 0 when not armed.
std::atomic<std::uint64_t> g_bytesBeforeKill{0};
} // namespace

void os2::EndProcessAfterWrittenBytes(std::uint64_t bytes)
{
    g_bytesBeforeKill = bytes;
}

// Handles 1 and 2 go straight to the host's output and error streams and skip locks, budget and
// kill counter. On files a full drive is no error code: the call returns NO_ERROR with a count
// below cbWrite, which callers must compare.
APIRET DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual)
{
    if (!pcbActual || (cbWrite && !pBuffer))
        return ERROR_INVALID_PARAMETER;
    *pcbActual = 0;
    int fd = hFile == 1 || hFile == 2 ? static_cast<int>(hFile) : -1;
    const bool toFile = fd < 0;
    ULONG allowed = cbWrite;
    const FileRef f(toFile ? hFile : 0);
    std::unique_lock<std::mutex> at; // the handle's pointer, for a positional file
    if (toFile)
    {
        if (!f)
            return ERROR_INVALID_HANDLE;
        if (f->dasd || !f->CanWrite())
            return ERROR_ACCESS_DENIED;
        fd = f->fd;
        if (f->positional)
            at = std::unique_lock(f->posMutex);
        if (APIRET rc = CheckRangeLocks(*f, true, cbWrite))
            return rc;
        allowed = WriteAllowance(*f, cbWrite);
    }
    const std::uint64_t beforeKill = toFile ? g_bytesBeforeKill.load() : 0;
    // Cuts the write so that the process ends at the exact byte. Armed with 100, a write of 60
    // leaves 40, and a second write of 60 puts 40 bytes and then kills.
    if (beforeKill != 0 && allowed >= beforeKill)
        allowed = static_cast<ULONG>(beforeKill);
    const char* in = static_cast<const char*>(pBuffer);
    ULONG done = 0;
    PointerAdvance advance{at.owns_lock() ? &*f : nullptr, done};
    while (done < allowed)
    {
        const ssize_t put = advance.file ? ::pwrite(fd, in + done, allowed - done,
                                                    static_cast<off_t>(advance.file->pos + done))
                                         : ::write(fd, in + done, allowed - done);
        if (put < 0)
        {
            if (errno == EINTR)
                continue;
            // A full host disk is treated like a used-up budget: the loop ends and the short count
            // tells the caller.
            if (errno == ENOSPC || errno == EDQUOT)
                break;
            *pcbActual = done;
            return done ? NO_ERROR : LastHostError(HostOp::Write);
        }
        done += static_cast<ULONG>(put);
    }
    if (beforeKill != 0)
    {
        if (done >= beforeKill)
            ::kill(::getpid(), SIGKILL);
        // At least 1 here, since `done` is below `beforeKill`, so the counter does not disarm
        // itself by reaching 0.
        g_bytesBeforeKill = beforeKill - done;
    }
    *pcbActual = done;
    return NO_ERROR;
}

namespace
{
// The part of a copy between two host files that the kernel moves; false when the handles or
// their state (a drive's budget, a kill armed by a test) need the calls' own accounting, which
// then moves the rest. `copied` is what went, at both pointers.
bool CopyInKernel(HFILE hfFrom, HFILE hfTo, ULONG cb, ULONG& copied, bool& atEnd)
{
    copied = 0;
    atEnd = false;
    // Equal handles must be turned away before the locks below, which would otherwise take the
    // same posMutex twice. Handles 0, 1 and 2 mean the host's streams here, as in DosRead and
    // DosWrite.
    if (hfFrom == hfTo || hfFrom == 0 || hfTo == 1 || hfTo == 2 || g_bytesBeforeKill.load() != 0)
        return false;
    const FileRef from(hfFrom), to(hfTo);
    if (!from || !to || !from->positional || !to->positional || to->limited || from->dasd || to->dasd ||
        !from->CanRead() || !to->CanWrite())
        return false;
    // Takes both mutexes without deadlock even when another thread copies between the same two
    // handles the other way round.
    std::scoped_lock pointers(from->posMutex, to->posMutex);
    // A range another open holds: the calls tell which side and how far each got.
    if (CheckRangeLocks(*from, false, cb) != NO_ERROR || CheckRangeLocks(*to, true, cb) != NO_ERROR)
        return false;
    // Explicit offsets leave the host pointers alone. The kernel advances `in` and `out` itself,
    // so the loop has only to count.
    loff_t in = static_cast<loff_t>(from->pos), out = static_cast<loff_t>(to->pos);
    while (copied < cb)
    {
        const ssize_t moved = ::copy_file_range(from->fd, &in, to->fd, &out, cb - copied, 0);
        if (moved < 0)
        {
            if (errno == EINTR)
                continue;
            break; // not between these files, or a failure the calls will name
        }
        if (moved == 0)
        {
            atEnd = true;
            break;
        }
        copied += static_cast<ULONG>(moved);
    }
    // Both pointers move by what went, also after a failure part way, so the buffered copy carries
    // on exactly there.
    from->pos += copied;
    to->pos += copied;
    return true;
}
} // namespace

// Lets the kernel move as much as it can, then finishes with DosRead and DosWrite. The two counts
// differ when a write falls short: after reading 65536 bytes and writing 1000, the source pointer
// stands 64536 bytes further on than the copied data.
APIRET ExtCopyFileData(HFILE hfFrom, HFILE hfTo, ULONG cb, PULONG pcbRead, PULONG pcbWritten)
{
    if (!pcbRead || !pcbWritten)
        return ERROR_INVALID_PARAMETER;
    *pcbRead = *pcbWritten = 0;
    ULONG copied = 0;
    bool atEnd = false;
    if (CopyInKernel(hfFrom, hfTo, cb, copied, atEnd))
    {
        *pcbRead = *pcbWritten = copied;
        if (atEnd || copied == cb)
            return NO_ERROR;
    }
    // The rest through a buffer, by the calls themselves.
    constexpr ULONG kPiece = 64 * 1024;
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPiece]);
    if (!buffer)
        return ERROR_NOT_ENOUGH_MEMORY;
    while (*pcbRead < cb)
    {
        // 150000 bytes go as 65536, 65536 and 18928.
        const ULONG want = std::min(kPiece, cb - *pcbRead);
        ULONG got = 0, put = 0;
        if (APIRET rc = DosRead(hfFrom, buffer.get(), want, &got); rc != NO_ERROR)
            return rc;
        *pcbRead += got;
        if (got == 0)
            break;
        const APIRET rc = DosWrite(hfTo, buffer.get(), got, &put);
        *pcbWritten += put;
        // A short write can come with NO_ERROR, so success here does not mean that everything was
        // copied; the caller must compare the counts. A short read marks the end and saves a
        // further call.
        if (rc != NO_ERROR || put < got || got < want)
            return rc;
    }
    return NO_ERROR;
}

APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual)
{
    const FileRef f(hFile);
    if (!f)
        return ERROR_INVALID_HANDLE;
    if (f->dasd)
        return ERROR_SEEK_ON_DEVICE;
    if (method > FILE_END)
        return ERROR_INVALID_FUNCTION;
    std::unique_lock<std::mutex> at;
    if (f->positional)
        at = std::unique_lock(f->posMutex);
    std::int64_t base = 0;
    if (method == FILE_CURRENT)
        base = f->positional ? static_cast<std::int64_t>(f->pos) : ::lseek(f->fd, 0, SEEK_CUR);
    else if (method == FILE_END)
    {
        struct stat st;
        if (::fstat(f->fd, &st) != 0)
            return LastHostError(HostOp::Other);
        base = st.st_size;
    }
    // The offset is signed: -10 from the end of a 100-byte file gives 90. Targets past the end are
    // accepted and do not grow the file. The limit of 32 bits below is the range that ibActual can
    // report, and the old pointer stands when a target is refused.
    const std::int64_t target = base + ib;
    if (target < 0)
        return ERROR_NEGATIVE_SEEK;
    if (target > 0xFFFFFFFFll)
        return ERROR_SEEK;
    if (f->positional)
        f->pos = static_cast<std::uint64_t>(target);
    else if (::lseek(f->fd, static_cast<off_t>(target), SEEK_SET) < 0)
        return LastHostError(HostOp::Other);
    if (ibActual)
        *ibActual = static_cast<ULONG>(target);
    return NO_ERROR;
}

APIRET DosSetFileSize(HFILE hFile, ULONG cbSize)
{
    const FileRef f(hFile);
    if (!f)
        return ERROR_INVALID_HANDLE;
    if (f->dasd || !f->CanWrite())
        return ERROR_ACCESS_DENIED;
    struct stat st;
    if (::fstat(f->fd, &st) != 0)
        return LastHostError(HostOp::Other);
    const std::uint64_t old = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t growth = cbSize > old ? cbSize - old : 0;
    if (growth)
    {
        // Growth is reserved before the file changes: from 100 to 150 bytes takes 50 from the
        // budget, and a partial grant is handed back. Shrinking gives space back only after the
        // host has truncated the file.
        const std::uint64_t got = ReserveDriveSpace(f->drive, growth);
        if (got < growth)
        {
            ReleaseDriveSpace(f->drive, got);
            return ERROR_DISK_FULL;
        }
    }
    if (::ftruncate(f->fd, cbSize) != 0)
    {
        const APIRET rc = LastHostError(HostOp::Write);
        // For a shrinking file `growth` is 0, so nothing is credited when the truncation fails.
        ReleaseDriveSpace(f->drive, growth);
        return rc;
    }
    if (cbSize < old)
        ReleaseDriveSpace(f->drive, old - cbSize);
    return NO_ERROR;
}

APIRET DosResetBuffer(HFILE hFile)
{
    // This value stands for all files at once. Nothing is flushed in either case: DosWrite hands
    // its bytes straight to the host, so only the handle is checked.
    if (hFile == 0xFFFFFFFFu)
        return NO_ERROR;
    return FileRef(hFile) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

// Unlocks first, then locks, so one call can trade a range for another; if the new lock fails, the
// old one is already gone. A null pointer or a range of 0 skips its half. lockMutex is held
// through the wait, so another thread's lock call on the same handle waits as long.
APIRET DosSetFileLocks(HFILE hFile, const FILELOCK* pflUnlock, const FILELOCK* pflLock, ULONG timeout,
                       ULONG flags)
{
    const FileRef f(hFile);
    if (!f)
        return ERROR_INVALID_HANDLE;
    if (f->dasd)
        return ERROR_INVALID_HANDLE;
    if ((pflUnlock && (pflUnlock->lOffset < 0 || pflUnlock->lRange < 0)) ||
        (pflLock && (pflLock->lOffset < 0 || pflLock->lRange < 0)))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard guard(f->lockMutex);
    if (pflUnlock && pflUnlock->lRange)
    {
        auto& held = f->locks;
        const auto it =
            std::find(held.begin(), held.end(), std::make_pair(pflUnlock->lOffset, pflUnlock->lRange));
        // The range must match a held one exactly: after locking 0 to 100, unlocking 0 to 50 is
        // refused.
        if (it == held.end())
            return ERROR_LOCK_VIOLATION;
        // The ranges of one handle never overlap, so this cuts no other range it holds.
        SetOfdLock(f->fd, F_UNLCK, pflUnlock->lOffset, pflUnlock->lRange);
        held.erase(it);
    }
    if (pflLock && pflLock->lRange)
    {
        // The host would grant an overlap, since both locks would belong to the same open file
        // description, so it is refused here.
        for (const auto& r : f->locks)
            if (LocksOverlap(r, pflLock->lOffset, pflLock->lRange))
                return ERROR_LOCK_VIOLATION;
        const short type = (flags & 1) ? F_RDLCK : F_WRLCK;
        // A shared range needs a handle that reads, whatever the host descriptor allows.
        if (type == F_RDLCK && !f->CanRead())
            return ERROR_INVALID_HANDLE;
        if (APIRET rc = WaitForLock(f->fd, type, pflLock->lOffset, pflLock->lRange, timeout))
            return rc;
        // Recorded only once the host has granted it, so the list holds no range that was refused
        // or timed out.
        f->locks.emplace_back(pflLock->lOffset, pflLock->lRange);
    }
    return NO_ERROR;
}

APIRET DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf)
{
    const FileRef f(hf);
    if (!f || f->dasd)
        return ERROR_INVALID_HANDLE;
    if (!pInfo)
        return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel == FIL_STANDARD || ulInfoLevel == FIL_QUERYEASIZE)
    {
        const ULONG need = ulInfoLevel == FIL_STANDARD ? sizeof(FILESTATUS3) : sizeof(FILESTATUS4);
        if (cbInfoBuf < need)
            return ERROR_BUFFER_OVERFLOW;
        HostStat st;
        if (!StatFd(f->fd, st))
            return ERROR_INVALID_HANDLE;
        DriveInfo drive;
        QueryDrive(f->drive, drive);
        FILESTATUS3 fs;
        FillFileStatus(st, drive, ReadExtraInfo(f->ea), fs);
        if (ulInfoLevel == FIL_STANDARD)
            std::memcpy(pInfo, &fs, sizeof fs);
        else
        {
            FILESTATUS4 fs4;
            // FILESTATUS4 begins with the fields of FILESTATUS3 and adds cbList, so the common
            // part is copied over and the list size follows.
            std::memcpy(&fs4, &fs, sizeof fs);
            std::vector<EaEntry> eas;
            EaReadAll(f->ea, eas);
            fs4.cbList = EaListSize(eas);
            std::memcpy(pInfo, &fs4, sizeof fs4);
        }
        return NO_ERROR;
    }
    if (ulInfoLevel == FIL_QUERYEASFROMLIST)
    {
        if (cbInfoBuf < sizeof(EAOP2))
            return ERROR_BUFFER_OVERFLOW;
        // The caller's EAOP2 carries the request as well as the place for the answer, so it is
        // passed on by reference and not copied out.
        return EaQueryList(f->ea, *static_cast<EAOP2*>(pInfo));
    }
    return ERROR_INVALID_LEVEL;
}

APIRET DosSetFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf)
{
    const FileRef f(hf);
    if (!f || f->dasd)
        return ERROR_INVALID_HANDLE;
    if (!pInfoBuf)
        return ERROR_INVALID_PARAMETER;
    // Needed for extended attributes as well as for times and attributes, so a read-only handle
    // can change neither.
    if (!f->CanWrite())
        return ERROR_ACCESS_DENIED;
    if (ulInfoLevel == FIL_STANDARD)
    {
        if (cbInfoBuf < sizeof(FILESTATUS3))
            return ERROR_INSUFFICIENT_BUFFER;
        DriveInfo drive;
        QueryDrive(f->drive, drive);
        FILESTATUS3 fs;
        // Copied into a local first, so the caller's buffer needs no particular alignment.
        std::memcpy(&fs, pInfoBuf, sizeof fs);
        return ApplyFileStatus(f->ea.host, f->fd, drive, f->ea, fs);
    }
    if (ulInfoLevel == FIL_QUERYEASIZE)
    {
        if (cbInfoBuf < sizeof(EAOP2))
            return ERROR_INSUFFICIENT_BUFFER;
        EAOP2& eaop = *static_cast<EAOP2*>(pInfoBuf);
        return EaApplyList(f->ea, eaop.fpFEA2List, &eaop.oError);
    }
    return ERROR_INVALID_LEVEL;
}

APIRET DosSetRelMaxFH(PLONG pcbReqCount, PULONG pcbCurMaxFH)
{
    if (!pcbReqCount || !pcbCurMaxFH)
        return ERROR_INVALID_PARAMETER;
    return AdjustMaxHandles(*pcbReqCount, *pcbCurMaxFH);
}

// Answers one question, whether a drive's medium can be removed, and only on a handle that DosOpen
// made for a whole drive. The data byte is 0 for a removable medium and 1 for a fixed one.
APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                   PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen)
{
    const FileRef f(hDevice);
    if (!f)
        return ERROR_INVALID_HANDLE;
    if (category != IOCTL_DISK || !f->dasd)
        return ERROR_INVALID_CATEGORY;
    if (function != DSK_BLOCKREMOVABLE)
        return ERROR_INVALID_FUNCTION;
    if (!pData || cbDataLenMax < 1)
        return ERROR_INVALID_PARAMETER;
    DriveInfo drive;
    if (!QueryDrive(f->drive, drive))
        return ERROR_INVALID_DRIVE;
    *static_cast<BYTE*>(pData) = drive.removable ? 0 : 1;
    if (pcbDataLen)
        *pcbDataLen = 1;
    // The parameters are not read; the length reported is the caller's own, capped at 2.
    if (pcbParmLen)
        *pcbParmLen = cbParmLenMax < 2 ? cbParmLenMax : 2;
    return NO_ERROR;
}
