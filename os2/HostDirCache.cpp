#include "os2/HostDirCache.h"

#include "os2/PathMap.h"

#include <dirent.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace os2
{
bool ChangesAreSeen(const std::string& dir)
{
    struct statfs fs;
    if (::statfs(dir.c_str(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type))
    {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0x794C7630: // overlayfs
    case 0xF2F52010: // f2fs
        return true;
    default:
        return false;
    }
}

namespace
{
constexpr std::size_t kMaxDirs = 1024;
// Rough costs of a lookup without listings, in nanoseconds (a status call, a directory entry
// read and compared, measured on ext4 with warm caches), and what an inotify instance with
// watches adds to its process's exit (about 13 ms): listings are kept once the first have added
// up to the second.
constexpr std::uint64_t kStatNs = 1500;
constexpr std::uint64_t kEntryNs = 300;
constexpr std::uint64_t kKeepAfterNs = 13'000'000;
// IN_ATTRIB: a name's extended attributes changed (the stored attribute words kept).
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A guarded directory's watch adds its own moves and removals to what a listing watches there.
constexpr std::uint32_t kGuardMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
constexpr std::uint32_t kGuardEnds = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

struct Listing
{
    int wd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    // Folded name -> the stored names that fold to it.
    std::unordered_map<std::string, std::set<std::string, std::less<>>> names;
    // Stored name -> the directory it was seen to name (dev, ino), until the name changes.
    std::unordered_map<std::string, std::pair<dev_t, ino_t>> subdirs;
    // Stored name -> its stored attribute word, until the name changes.
    std::unordered_map<std::string, std::uint32_t> attrs;
    bool sidecar = false; // a name of the sidecar store is there (in any case)
};

class DirCache
{
public:
    bool LookUp(const std::string& dir, dev_t dev, ino_t ino, std::string_view name, bool drain,
                std::string& found, KnownSubdir* subdir)
    {
        if (subdir)
            *subdir = KnownSubdir();
        std::lock_guard lock(m_mutex);
        const Iter it = Current(dir, dev, ino, drain);
        if (it == m_dirs.end())
            return false;
        if (subdir)
            subdir->seen = m_applied;
        found.clear();
        Listing& listing = it->second;
        const auto names = listing.names.find(FoldName(name));
        if (names != listing.names.end() && !names->second.empty())
            found = names->second.count(name) ? std::string(name) : *names->second.begin();
        if (subdir && !found.empty())
        {
            const auto known = listing.subdirs.find(found);
            if (known != listing.subdirs.end())
            {
                subdir->known = true;
                subdir->dev = known->second.first;
                subdir->ino = known->second.second;
            }
        }
        return true;
    }

    bool StoredAttrs(const std::string& dir, dev_t dev, ino_t ino, const std::string& name, bool drain,
                     std::uint32_t (*read)(void*), void* context, std::uint32_t& attrs)
    {
        std::lock_guard lock(m_mutex);
        const Iter it = Current(dir, dev, ino, drain);
        if (it == m_dirs.end() || it->second.sidecar)
            return false;
        Listing& listing = it->second;
        if (const auto known = listing.attrs.find(name); known != listing.attrs.end())
        {
            attrs = known->second;
            return true;
        }
        // Read after the catch-up: a change from here on is an event that drops what is read now.
        attrs = read(context);
        listing.attrs.emplace(name, attrs);
        return true;
    }

    void Remember(const std::string& dir, const std::string& name, std::uint64_t seen, dev_t dev, ino_t ino)
    {
        std::lock_guard lock(m_mutex);
        if (seen != m_applied)
            return;
        const auto it = m_dirs.find(dir);
        if (it == m_dirs.end())
            return;
        const auto names = it->second.names.find(FoldName(name));
        if (names != it->second.names.end() && names->second.count(name))
            it->second.subdirs[name] = {dev, ino};
    }

    bool StatRoot(const std::string& root, HostStat& st, bool catchUp)
    {
        std::lock_guard lock(m_mutex);
        if (g_forked.exchange(false))
            Reset(false);
        if (m_fd < 0 && Renting())
        {
            Note(1, 0);
            return StatHost(root, st);
        }
        if (m_fd < 0 && !Open())
            return StatHost(root, st);
        if (catchUp)
            Drain();
        const auto it = m_guards.find(root);
        if (it != m_guards.end())
        {
            st = HostStat();
            st.mode = S_IFDIR;
            st.dev = it->second.dev;
            st.ino = it->second.ino;
            return true;
        }
        if (m_unguarded.count(root))
            return StatHost(root, st);
        return Guard(root, st);
    }

    bool HasNoSidecar(const std::string& dir)
    {
        std::lock_guard lock(m_mutex);
        if (g_forked.load())
            return false;
        const auto it = m_dirs.find(dir);
        return it != m_dirs.end() && !it->second.sidecar;
    }

    void Note(unsigned stats, std::size_t entries)
    {
        m_uncachedNs.fetch_add(stats * kStatNs + entries * kEntryNs, std::memory_order_relaxed);
    }

    void KeepAtOnce() { m_uncachedNs.store(kKeepAfterNs, std::memory_order_relaxed); }

    static void AfterFork() { g_forked = true; }

private:
    // No instance yet, and the lookups without one have cost less than its watches would.
    bool Renting() const { return m_uncachedNs.load(std::memory_order_relaxed) < kKeepAfterNs; }

    using Iter = std::unordered_map<std::string, Listing>::iterator;

    // The kept listing of dir as it is now (made when there is none), or end().
    Iter Current(const std::string& dir, dev_t dev, ino_t ino, bool drain)
    {
        if (g_forked.exchange(false))
            Reset(false);
        if (m_fd < 0 && (Renting() || !Open()))
            return m_dirs.end();
        if (drain)
            Drain();
        auto it = m_dirs.find(dir);
        if (it != m_dirs.end() && (it->second.dev != dev || it->second.ino != ino))
        {
            Drop(it, true);
            it = m_dirs.end();
        }
        if (it == m_dirs.end())
        {
            if (m_dirs.size() >= kMaxDirs)
                Drop(m_dirs.begin(), true);
            it = Fill(dir, dev, ino);
        }
        return it;
    }

    bool Open()
    {
        if (m_failed)
            return false;
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0)
        {
            m_failed = true; // no instance to be had (per-user limit): look up without a cache
            return false;
        }
        return true;
    }

    // Drops every listing; the watches go too unless the descriptor is one a parent process
    // shares with this one.
    void Reset(bool keepFd)
    {
        ++m_applied;
        if (!keepFd)
        {
            // A child pays its own exit: it counts its own lookups.
            m_uncachedNs.store(0, std::memory_order_relaxed);
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = -1;
            m_failed = false;
            m_byWatch.clear();
            m_dirs.clear();
            m_guards.clear();
            m_guardWatches.clear();
            m_unguarded.clear();
            return;
        }
        DropGuards();
        m_unguarded.clear();
        while (!m_dirs.empty())
            Drop(m_dirs.begin(), true);
    }

    void Drop(Iter it, bool removeWatch)
    {
        ++m_applied;
        if (removeWatch && !m_guardWatches.count(it->second.wd))
            ::inotify_rm_watch(m_fd, it->second.wd);
        m_byWatch.erase(it->second.wd);
        m_dirs.erase(it);
    }

    // The watch comes before the reading, so that no change between the two is missed.
    Iter Fill(const std::string& dir, dev_t dev, ino_t ino)
    {
        if (!ChangesAreSeen(dir))
            return m_dirs.end();
        const int wd = ::inotify_add_watch(m_fd, dir.c_str(), kWatchMask);
        if (wd < 0)
            return m_dirs.end();
        if (const auto other = m_byWatch.find(wd); other != m_byWatch.end())
        {
            // The same directory under another path: one listing per watch.
            Drop(m_dirs.find(other->second->first), false);
        }
        DIR* d = ::opendir(dir.c_str());
        if (!d)
        {
            if (!m_guardWatches.count(wd))
                ::inotify_rm_watch(m_fd, wd);
            return m_dirs.end();
        }
        Listing listing;
        listing.wd = wd;
        listing.dev = dev;
        listing.ino = ino;
        while (dirent* e = ::readdir(d))
            Add(listing, e->d_name);
        ::closedir(d);
        const Iter it = m_dirs.insert_or_assign(dir, std::move(listing)).first;
        m_byWatch[wd] = &*it;
        return it;
    }

    static void Add(Listing& listing, std::string_view name)
    {
        if (name == "." || name == "..")
            return;
        if (NamesEqual(name, kEaSidecarDir))
        {
            listing.sidecar = true;
            return;
        }
        listing.names[FoldName(name)].emplace(name);
    }

    static void Remove(Listing& listing, std::string_view name)
    {
        // Another spelling of the store's name may be left: it counts until the listing goes.
        if (NamesEqual(name, kEaSidecarDir))
            return;
        const auto it = listing.names.find(FoldName(name));
        if (it == listing.names.end())
            return;
        it->second.erase(std::string(name));
        if (it->second.empty())
            listing.names.erase(it);
    }

    // Applies every queued event; an overflowed queue drops every listing.
    void Drain()
    {
        alignas(inotify_event) char buffer[16384];
        for (;;)
        {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
            {
                if (n < 0 && errno == EINTR)
                    continue;
                return;
            }
            ++m_applied;
            // A read takes every queued event that fits: one that left room for another of
            // the largest size emptied the queue, and the read that would say so is spared.
            const bool emptied =
                static_cast<std::size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer;
            for (ssize_t pos = 0; pos < n;)
            {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + pos);
                pos += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW)
                {
                    Reset(true);
                    continue;
                }
                if ((e->mask & kGuardEnds) && m_guardWatches.count(e->wd))
                    DropGuards();
                const auto w = m_byWatch.find(e->wd);
                if (w == m_byWatch.end())
                    continue;
                Listing& listing = w->second->second;
                if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT))
                    Drop(m_dirs.find(w->second->first), (e->mask & IN_IGNORED) == 0);
                else if (e->len != 0)
                {
                    const std::string_view name(e->name);
                    if (!listing.subdirs.empty() || !listing.attrs.empty())
                    {
                        const std::string stored(name);
                        listing.subdirs.erase(stored);
                        listing.attrs.erase(stored);
                    }
                    if (e->mask & (IN_CREATE | IN_MOVED_TO))
                        Add(listing, name);
                    else if (e->mask & (IN_DELETE | IN_MOVED_FROM))
                        Remove(listing, name);
                }
            }
            if (emptied)
                return;
        }
    }

    // Watches the root and every directory above it for moves and removals, then takes the
    // root's status: a change after the watch is an event, so the status stays known until one
    // arrives. A root that cannot be guarded so is remembered and looked at every time.
    bool Guard(const std::string& root, HostStat& st)
    {
        std::vector<int> wds;
        // never: the path cannot be guarded as it is; a missing directory may come later.
        bool guardable = true, never = root.size() < 2 || root[0] != '/' || root.back() == '/';
        if (!never)
        {
            // A link or a "." or ".." on the way would make the watched directories others than
            // those the path goes through.
            char* real = ::realpath(root.c_str(), nullptr);
            guardable = real != nullptr;
            never = real && root != real;
            std::free(real);
        }
        for (std::size_t end = root.find('/', 1); guardable && !never; end = root.find('/', end + 1))
        {
            const std::string dir = root.substr(0, end);
            const int wd = ::inotify_add_watch(m_fd, dir.c_str(), kGuardMask);
            if (wd < 0)
                guardable = false;
            else
            {
                wds.push_back(wd);
                ++m_guardWatches[wd];
                never = !ChangesAreSeen(dir);
            }
            if (end == std::string::npos)
                break;
        }
        const bool ok = StatHost(root, st);
        if (guardable && !never && ok && st.IsDir() && m_guards.size() < kMaxDirs)
        {
            m_guards[root] = {st.dev, st.ino, std::move(wds)};
            return true;
        }
        Release(wds);
        if (never)
            m_unguarded.insert(root);
        return ok;
    }

    // Gives up the guards' uses of the watches; a watch that no listing uses either goes.
    void Release(const std::vector<int>& wds)
    {
        for (const int wd : wds)
        {
            const auto it = m_guardWatches.find(wd);
            if (it == m_guardWatches.end() || --it->second > 0)
                continue;
            m_guardWatches.erase(it);
            if (!m_byWatch.count(wd))
                ::inotify_rm_watch(m_fd, wd);
        }
    }

    // Any guarded directory moved or gone: every root is looked at again (rare; roots share the
    // directories above them).
    void DropGuards()
    {
        std::vector<int> wds;
        for (auto& [root, guard] : m_guards)
            wds.insert(wds.end(), guard.wds.begin(), guard.wds.end());
        m_guards.clear();
        Release(wds);
    }

    struct RootGuard
    {
        dev_t dev = 0;
        ino_t ino = 0;
        std::vector<int> wds; // the root and the directories above it
    };

    static inline std::atomic<bool> g_forked{false};

    std::mutex m_mutex;
    std::atomic<std::uint64_t> m_uncachedNs{0}; // what the lookups without listings cost so far
    std::uint64_t m_applied = 0;                // reads of queued changes and listings dropped
    int m_fd = -1;
    bool m_failed = false;
    std::unordered_map<std::string, Listing> m_dirs;
    // Watch -> its listing (elements of m_dirs keep their place when the table grows).
    std::unordered_map<int, std::pair<const std::string, Listing>*> m_byWatch;
    std::unordered_map<std::string, RootGuard> m_guards;
    std::unordered_map<int, int> m_guardWatches; // watch -> guards using it
    std::set<std::string, std::less<>> m_unguarded;
};

DirCache& Cache()
{
    static DirCache* cache = []
    {
        ::pthread_atfork(nullptr, nullptr, &DirCache::AfterFork);
        return new DirCache;
    }();
    return *cache;
}
} // namespace

bool LookUpInDirCache(const std::string& dir, dev_t dev, ino_t ino, std::string_view name, bool catchUp,
                      std::string& found, KnownSubdir* subdir)
{
    return Cache().LookUp(dir, dev, ino, name, catchUp, found, subdir);
}

void RememberSubdir(const std::string& dir, const std::string& name, const KnownSubdir& lookup, dev_t dev,
                    ino_t ino)
{
    Cache().Remember(dir, name, lookup.seen, dev, ino);
}

bool StatDriveRoot(const std::string& root, HostStat& st, bool catchUp)
{
    return Cache().StatRoot(root, st, catchUp);
}

void NoteUncachedLookup(unsigned stats, std::size_t entries)
{
    Cache().Note(stats, entries);
}

bool StoredAttrsInDirCache(const std::string& dir, dev_t dev, ino_t ino, const std::string& name,
                           bool catchUp, std::uint32_t (*read)(void* context), void* context,
                           std::uint32_t& attrs)
{
    return Cache().StoredAttrs(dir, dev, ino, name, catchUp, read, context, attrs);
}

void KeepDirListingsAtOnce()
{
    Cache().KeepAtOnce();
}

bool KnownWithoutSidecarStore(const std::string& dir)
{
    return Cache().HasNoSidecar(dir);
}
} // namespace os2
