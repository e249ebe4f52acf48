#include "os2/OpenFiles.h"

#include "os2/DosFile.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Root.h"

#include <map>
#include <mutex>
#include <unistd.h>

namespace os2
{
namespace
{
// Handles 0-2 stand for the standard streams of the process and count against the limit.
constexpr ULONG kFirstHandle = 3;
constexpr ULONG kDefaultMaxHandles = 20;
constexpr ULONG kMaxHandles = 32768;

struct Table
{
    ULONG maxHandles = kDefaultMaxHandles;
    std::map<HFILE, std::shared_ptr<OpenFile>> open;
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

APIRET CheckShareLocked(const Table& t, dev_t dev, ino_t ino, ULONG access, ULONG share)
{
    const bool reads = access == OPEN_ACCESS_READONLY || access == OPEN_ACCESS_READWRITE;
    const bool writes = access == OPEN_ACCESS_WRITEONLY || access == OPEN_ACCESS_READWRITE;
    for (const auto& [h, f] : t.open)
    {
        if (f->dasd || f->dev != dev || f->ino != ino)
            continue;
        if ((reads && DeniesRead(f->share)) || (writes && DeniesWrite(f->share)) ||
            (f->CanRead() && DeniesRead(share)) || (f->CanWrite() && DeniesWrite(share)))
            return ERROR_SHARING_VIOLATION;
    }
    return NO_ERROR;
}

// Files left open by a test must not leak into the next root.
void CloseAll()
{
    Table old;
    {
        std::lock_guard lock(TableMutex());
        std::swap(old, Files());
    }
    for (auto& [h, f] : old.open)
        if (f->fd >= 0)
            ::close(f->fd);
}

const bool g_registered = (RegisterRootResetHook(&CloseAll), true);
} // namespace

bool OpenFile::CanRead() const
{
    return access == OPEN_ACCESS_READONLY || access == OPEN_ACCESS_READWRITE;
}
bool OpenFile::CanWrite() const
{
    return access == OPEN_ACCESS_WRITEONLY || access == OPEN_ACCESS_READWRITE;
}

APIRET RegisterOpen(std::shared_ptr<OpenFile> file, HFILE& handle)
{
    std::lock_guard lock(TableMutex());
    Table& t = Files();
    if (t.open.size() + kFirstHandle >= t.maxHandles)
        return ERROR_TOO_MANY_OPEN_FILES;
    if (!file->dasd)
        if (APIRET rc = CheckShareLocked(t, file->dev, file->ino, file->access, file->share))
            return rc;
    HFILE h = kFirstHandle;
    for (const auto& [used, f] : t.open)
    {
        if (used != h)
            break;
        ++h;
    }
    t.open.emplace(h, std::move(file));
    handle = h;
    return NO_ERROR;
}

APIRET CheckShare(dev_t dev, ino_t ino, ULONG access, ULONG share)
{
    std::lock_guard lock(TableMutex());
    return CheckShareLocked(Files(), dev, ino, access, share);
}

std::shared_ptr<OpenFile> FindHandle(HFILE handle)
{
    std::lock_guard lock(TableMutex());
    const auto it = Files().open.find(handle);
    return it == Files().open.end() ? nullptr : it->second;
}

std::shared_ptr<OpenFile> TakeHandle(HFILE handle)
{
    std::lock_guard lock(TableMutex());
    const auto it = Files().open.find(handle);
    if (it == Files().open.end())
        return nullptr;
    auto file = std::move(it->second);
    Files().open.erase(it);
    return file;
}

bool OpenDenies(dev_t dev, ino_t ino, bool read, bool write)
{
    std::lock_guard lock(TableMutex());
    for (const auto& [h, f] : Files().open)
        if (!f->dasd && f->dev == dev && f->ino == ino &&
            ((read && DeniesRead(f->share)) || (write && DeniesWrite(f->share))))
            return true;
    return false;
}

bool IsOpen(dev_t dev, ino_t ino)
{
    std::lock_guard lock(TableMutex());
    for (const auto& [h, f] : Files().open)
        if (!f->dasd && f->dev == dev && f->ino == ino)
            return true;
    return false;
}

bool HandleEaTarget(HFILE handle, EaTarget& target)
{
    const auto f = FindHandle(handle);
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
