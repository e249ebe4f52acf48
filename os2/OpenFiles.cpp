#include "os2/OpenFiles.h"

#include "os2/DosFile.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Root.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace os2
{
namespace
{
// Handles 0-2 stand for the standard streams of the process and count against the limit.
constexpr ULONG kFirstHandle = 3;
constexpr ULONG kDefaultMaxHandles = 20;
constexpr ULONG kMaxHandles = 32768;

// The per-call path (read, write, seek) finds a handle's file without a lock: a table indexed
// by the handle, in chunks made on first use. A slot counts the calls using its file, and a
// close waits for them to finish before the file goes away.
constexpr ULONG kChunk = 256;

struct Slot
{
    std::atomic<OpenFile*> file{nullptr};
    std::atomic<ULONG> users{0};
};

std::atomic<Slot*> g_chunks[kMaxHandles / kChunk];

Slot* SlotOf(HFILE handle, bool make)
{
    if (handle >= kMaxHandles)
        return nullptr;
    std::atomic<Slot*>& chunk = g_chunks[handle / kChunk];
    Slot* slots = chunk.load(std::memory_order_acquire);
    if (!slots && make)
    {
        // Made under the table mutex only, so one thread makes a chunk; never freed.
        slots = new Slot[kChunk];
        chunk.store(slots, std::memory_order_release);
    }
    return slots ? &slots[handle % kChunk] : nullptr;
}

// What the table mutex guards: the handles in use (for share checks and the lowest free
// handle) and the limit.
struct Table
{
    ULONG maxHandles = kDefaultMaxHandles;
    std::map<HFILE, OpenFile*> open;
};

std::mutex& TableMutex()
{
    static std::mutex m;
    return m;
}

Table& Files()
{
    static Table table;
    return table;
}

bool DeniesRead(ULONG share)
{
    return share == OPEN_SHARE_DENYREAD || share == OPEN_SHARE_DENYREADWRITE;
}
bool DeniesWrite(ULONG share)
{
    return share == OPEN_SHARE_DENYWRITE || share == OPEN_SHARE_DENYREADWRITE;
}

// Share-mode markers: single bytes far beyond any offset a 32-bit file call reaches. The order
// keeps what the usual opens take, and what they test, in runs of neighbouring bytes: each run
// is one lock call.
constexpr off_t kMarkerBase = 0x7FFFFFFF00000000ll;
enum Marker : off_t
{
    kReading = 0,   // opens with read access
    kOpened = 1,    // every open
    kWriting = 2,   // opens with write access
    kDenyWrite = 3, // opens that deny writing
    kDenyRead = 4,  // opens that deny reading
};
using MarkerSet = unsigned; // bit m for marker m

constexpr MarkerSet Bit(Marker m)
{
    return 1u << m;
}

// Calls fn(first, count) for every run of neighbouring markers in the set, until one fails.
template <typename Fn> bool ForEachRun(MarkerSet set, Fn fn)
{
    for (off_t m = 0; set >> m;)
    {
        if (!(set & (1u << m)))
        {
            ++m;
            continue;
        }
        off_t end = m;
        while (set & (1u << end))
            ++end;
        if (!fn(m, end - m))
            return false;
        m = end;
    }
    return true;
}

// Takes every marker of the set (shared, so opens that agree can hold them together).
bool TakeMarkers(int fd, MarkerSet set)
{
    return ForEachRun(set,
                      [fd](off_t first, off_t count)
                      {
                          struct flock fl
                          {
                          };
                          fl.l_type = F_RDLCK;
                          fl.l_whence = SEEK_SET;
                          fl.l_start = kMarkerBase + first;
                          fl.l_len = count;
                          return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
                      });
}

// Whether an open file description other than fd's holds any marker of the set.
bool OtherHolds(int fd, MarkerSet set)
{
    return !ForEachRun(set,
                       [fd](off_t first, off_t count)
                       {
                           struct flock fl
                           {
                           };
                           fl.l_type = F_WRLCK;
                           fl.l_whence = SEEK_SET;
                           fl.l_start = kMarkerBase + first;
                           fl.l_len = count;
                           return !(::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK);
                       });
}

// Claims the open's markers, then looks for conflicting ones of other opens. Two opens racing
// may both see the other and both fail, never both succeed.
APIRET ClaimShare(OpenFile& f)
{
    int fd = f.fd;
    if (!f.fdReads)
    {
        f.shareFd = ::open(("/proc/self/fd/" + std::to_string(f.fd)).c_str(), O_RDONLY | O_CLOEXEC);
        if (f.shareFd < 0)
            return NO_ERROR; // unreadable: the process's own table still binds
        fd = f.shareFd;
    }
    const bool reads = f.CanRead(), writes = f.CanWrite();
    const bool denyRead = DeniesRead(f.share), denyWrite = DeniesWrite(f.share);
    const MarkerSet held = Bit(kOpened) | (reads ? Bit(kReading) : 0) | (writes ? Bit(kWriting) : 0) |
                           (denyRead ? Bit(kDenyRead) : 0) | (denyWrite ? Bit(kDenyWrite) : 0);
    if (!TakeMarkers(fd, held))
        return NO_ERROR; // the host keeps no locks here: the process's own table still binds
    const MarkerSet conflicts = (reads ? Bit(kDenyRead) : 0) | (writes ? Bit(kDenyWrite) : 0) |
                                (denyRead ? Bit(kReading) : 0) | (denyWrite ? Bit(kWriting) : 0);
    // Mostly no other open holds anything of the file: one test of the whole of it says so, and
    // the markers that conflict need no test of their own.
    struct flock any
    {
    };
    any.l_type = F_WRLCK;
    any.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &any) == 0 && any.l_type == F_UNLCK)
    {
        f.othersAbsentAt = SteadyNs();
        f.othersAbsent = true;
        return NO_ERROR;
    }
    return OtherHolds(fd, conflicts) ? ERROR_SHARING_VIOLATION : NO_ERROR;
}

// A probe descriptor of the existing file for the marker tests of calls by name.
int Probe(const ResolvedPath& path)
{
    return ::open(path.host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Whether the open is of the file (dev, ino); called with the table mutex held, which guards a
// created file's identity until it is asked.
bool IsOf(OpenFile& f, dev_t dev, ino_t ino)
{
    if (f.dasd)
        return false;
    if (!f.idKnown)
    {
        HostStat st;
        if (!StatFd(f.fd, st))
            return false;
        f.dev = st.dev;
        f.ino = st.ino;
        f.idKnown = true;
    }
    return f.dev == dev && f.ino == ino;
}

APIRET CheckShareLocked(const Table& t, dev_t dev, ino_t ino, ULONG access, ULONG share)
{
    const bool reads = access == OPEN_ACCESS_READONLY || access == OPEN_ACCESS_READWRITE;
    const bool writes = access == OPEN_ACCESS_WRITEONLY || access == OPEN_ACCESS_READWRITE;
    for (const auto& [h, f] : t.open)
    {
        if (!IsOf(*f, dev, ino))
            continue;
        if ((reads && DeniesRead(f->share)) || (writes && DeniesWrite(f->share)) ||
            (f->CanRead() && DeniesRead(share)) || (f->CanWrite() && DeniesWrite(share)))
            return ERROR_SHARING_VIOLATION;
    }
    return NO_ERROR;
}

// Empties the slot and waits for the calls still using its file.
std::unique_ptr<OpenFile> Unpublish(HFILE handle)
{
    Slot* slot = SlotOf(handle, false);
    OpenFile* f = slot ? slot->file.exchange(nullptr) : nullptr;
    if (!f)
        return nullptr;
    while (slot->users.load() != 0)
        std::this_thread::yield();
    return std::unique_ptr<OpenFile>(f);
}

// Files left open by a test must not leak into the next root.
void CloseAll()
{
    std::map<HFILE, OpenFile*> old;
    {
        std::lock_guard lock(TableMutex());
        std::swap(old, Files().open);
        Files().maxHandles = kDefaultMaxHandles;
        for (const auto& [h, f] : old)
            if (auto file = Unpublish(h))
                CloseHost(*file);
    }
}

const bool g_registered = (RegisterRootResetHook(&CloseAll), true);
} // namespace

std::int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool OpenFile::CanRead() const
{
    return access == OPEN_ACCESS_READONLY || access == OPEN_ACCESS_READWRITE;
}
bool OpenFile::CanWrite() const
{
    return access == OPEN_ACCESS_WRITEONLY || access == OPEN_ACCESS_READWRITE;
}

FileRef::FileRef(HFILE handle)
{
    Slot* slot = SlotOf(handle, false);
    if (!slot)
        return;
    slot->users.fetch_add(1);
    m_file = slot->file.load();
    if (m_file)
        m_users = &slot->users;
    else
        slot->users.fetch_sub(1);
}

FileRef::~FileRef()
{
    if (m_users)
        m_users->fetch_sub(1, std::memory_order_release);
}

namespace
{
APIRET Register(std::unique_ptr<OpenFile>& file, HFILE& handle, bool created)
{
    std::lock_guard lock(TableMutex());
    Table& t = Files();
    if (t.open.size() + kFirstHandle >= t.maxHandles)
        return ERROR_TOO_MANY_OPEN_FILES;
    if (!file->dasd)
    {
        if (APIRET rc =
                created ? NO_ERROR : CheckShareLocked(t, file->dev, file->ino, file->access, file->share))
            return rc;
        if (APIRET rc = ClaimShare(*file))
        {
            if (file->shareFd >= 0)
                ::close(file->shareFd);
            file->shareFd = -1;
            return rc;
        }
    }
    HFILE h = kFirstHandle;
    for (const auto& [used, f] : t.open)
    {
        if (used != h)
            break;
        ++h;
    }
    Slot* slot = SlotOf(h, true);
    OpenFile* raw = file.release();
    t.open.emplace(h, raw);
    slot->file.store(raw);
    handle = h;
    return NO_ERROR;
}
} // namespace

APIRET RegisterOpen(std::unique_ptr<OpenFile>& file, HFILE& handle)
{
    return Register(file, handle, false);
}

APIRET RegisterCreated(std::unique_ptr<OpenFile>& file, HFILE& handle)
{
    file->idKnown = false;
    return Register(file, handle, true);
}

void CloseHost(OpenFile& file)
{
    if (file.fd >= 0)
        ::close(file.fd);
    if (file.shareFd >= 0)
        ::close(file.shareFd);
    file.fd = file.shareFd = -1;
}

bool RangeLockedByOther(const OpenFile& file, bool write, ULONG length)
{
    if (length == 0)
        return false;
    // One call: the range is taken from the descriptor's position, and the test takes nothing.
    struct flock fl
    {
    };
    fl.l_type = write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_CUR;
    fl.l_start = 0;
    fl.l_len = length;
    return ::fcntl(file.fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool RangeLockedByOther(const OpenFile& file, bool write, std::uint64_t offset, ULONG length)
{
    if (length == 0)
        return false;
    struct flock fl
    {
    };
    fl.l_type = write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = length;
    return ::fcntl(file.fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

APIRET CheckShare(dev_t dev, ino_t ino, ULONG access, ULONG share)
{
    std::lock_guard lock(TableMutex());
    return CheckShareLocked(Files(), dev, ino, access, share);
}

std::unique_ptr<OpenFile> TakeHandle(HFILE handle)
{
    std::lock_guard lock(TableMutex());
    if (Files().open.erase(handle) == 0)
        return nullptr;
    return Unpublish(handle);
}

bool OpenDenies(const ResolvedPath& path, bool read, bool write)
{
    {
        std::lock_guard lock(TableMutex());
        for (const auto& [h, f] : Files().open)
            if (IsOf(*f, path.st.dev, path.st.ino) &&
                ((read && DeniesRead(f->share)) || (write && DeniesWrite(f->share))))
                return true;
    }
    const int fd = Probe(path);
    if (fd < 0)
        return false;
    const bool denied = OtherHolds(fd, (read ? Bit(kDenyRead) : 0) | (write ? Bit(kDenyWrite) : 0));
    ::close(fd);
    return denied;
}

bool IsOpen(const ResolvedPath& path)
{
    {
        std::lock_guard lock(TableMutex());
        for (const auto& [h, f] : Files().open)
            if (IsOf(*f, path.st.dev, path.st.ino))
                return true;
    }
    const int fd = Probe(path);
    if (fd < 0)
        return false;
    const bool open = OtherHolds(fd, Bit(kOpened));
    ::close(fd);
    return open;
}

bool HandleEaTarget(HFILE handle, EaTarget& target)
{
    const FileRef f(handle);
    if (!f || f->dasd)
        return false;
    target = f->ea;
    return true;
}

APIRET AdjustMaxHandles(LONG delta, ULONG& current)
{
    std::lock_guard lock(TableMutex());
    Table& t = Files();
    if (delta > 0)
        t.maxHandles = std::min<ULONG>(kMaxHandles, t.maxHandles + static_cast<ULONG>(delta));
    // Lowering the limit is never done below what is open, and never below the default.
    else if (delta < 0)
    {
        const ULONG low =
            std::max<ULONG>(kDefaultMaxHandles, static_cast<ULONG>(t.open.size() + kFirstHandle));
        const ULONG down = static_cast<ULONG>(-static_cast<std::int64_t>(delta));
        t.maxHandles = t.maxHandles - low < down ? low : t.maxHandles - down;
    }
    current = t.maxHandles;
    return NO_ERROR;
}
} // namespace os2
