#include "os2/DosMemory.h"

#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
std::atomic<ULONG> g_failAllocations{0};

constexpr ULONG kAllocFlags = fPERM | PAG_GUARD | PAG_COMMIT | OBJ_TILE;
constexpr ULONG kSharedFlags = kAllocFlags | fSHARE;

std::size_t PageSize()
{
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t RoundToPages(ULONG cb)
{
    const std::size_t page = PageSize();
    return (static_cast<std::size_t>(cb) + page - 1) / page * page;
}

int Protection(ULONG flag)
{
    if (!(flag & PAG_COMMIT))
        return PROT_NONE;
    int prot = 0;
    if (flag & PAG_READ)
        prot |= PROT_READ;
    if (flag & PAG_WRITE)
        prot |= PROT_READ | PROT_WRITE;
    if (flag & PAG_EXECUTE)
        prot |= PROT_READ | PROT_EXEC;
    return prot;
}

bool TakeInjectedFailure()
{
    ULONG left = g_failAllocations.load();
    while (left != 0)
        if (g_failAllocations.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}

APIRET MapPages(void** base, std::size_t length, ULONG flag)
{
    void* p = ::mmap(nullptr, length, Protection(flag), MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return ERROR_NOT_ENOUGH_MEMORY;
    *base = p;
    return NO_ERROR;
}

// The private objects: an open-addressing table (base -> length) whose storage comes from mmap,
// so that the heap can allocate and release pools while it is itself inside an allocation.
class PrivateObjects
{
public:
    struct Entry
    {
        std::uintptr_t base;
        std::size_t length;
    };

    bool Insert(std::uintptr_t base, std::size_t length)
    {
        std::lock_guard lock(m_mutex);
        if ((m_used + 1) * 2 > m_capacity && !Grow())
            return false;
        Place(base, length);
        ++m_count;
        return true;
    }

    // A spare mapping of the given length (base 0: none); with `larger`, else the smallest spare
    // kept accessible of up to twice the length (its length word tells how long it is). Spares
    // are kept for objects of up to 256 KB: the tools heap's pools and its blocks of their own
    // come and go in bursts, and mapping, unmapping and faulting the pages in again was half the
    // time of such a burst. Its blocks of their own seldom come back at the same size.
    Entry TakeSpare(std::size_t length, bool larger)
    {
        if (length > kSpareLimit)
            return {0, 0};
        std::lock_guard lock(m_mutex);
        std::size_t best = kSpares;
        for (std::size_t i = m_spareCount; i-- > 0;)
        {
            const std::size_t spare = LengthOf(m_spares[i]);
            if (spare == length)
            {
                best = i;
                break;
            }
            if (larger && (m_spares[i].length & kUnguarded) && spare > length && spare <= 2 * length &&
                (best == kSpares || spare < LengthOf(m_spares[best])))
                best = i;
        }
        if (best == kSpares)
            return {0, 0};
        const Entry spare = m_spares[best];
        std::copy(m_spares + best + 1, m_spares + m_spareCount, m_spares + best);
        --m_spareCount;
        return spare;
    }

    // Keeps a released mapping as a spare when it is small enough; with all places taken the
    // longest-kept spare makes room. Returns the mapping to unmap, if any (base 0: none).
    Entry KeepSpare(Entry object)
    {
        if (LengthOf(object) > kSpareLimit)
            return object;
        std::lock_guard lock(m_mutex);
        Entry evicted{0, 0};
        if (m_spareCount == kSpares)
        {
            evicted = m_spares[0];
            std::copy(m_spares + 1, m_spares + m_spareCount, m_spares);
            --m_spareCount;
        }
        m_spares[m_spareCount++] = object;
        return evicted;
    }

    // The length word of an entry holds the length (whole pages) and, in bit 0, kUnguarded: an
    // object asked for with PAG_EXT_UNGUARDED, or a spare that was left accessible; in bit 1,
    // kInArena: an object that is a slot of an arena (below).
    static constexpr std::size_t kUnguarded = 1;
    static constexpr std::size_t kInArena = 2;
    static std::size_t LengthOf(Entry e) { return e.length & ~(kUnguarded | kInArena); }

    // The object at base (its length word as inserted), removed from the table; length 0 when
    // unknown.
    Entry Remove(std::uintptr_t base)
    {
        std::lock_guard lock(m_mutex);
        if (m_capacity == 0)
            return {base, 0};
        for (std::size_t i = Hash(base);; i = (i + 1) & (m_capacity - 1))
        {
            Entry& e = m_entries[i];
            if (e.base == kEmpty)
                return {base, 0};
            if (e.base == base)
            {
                e.base = kDeleted;
                --m_count;
                return {base, e.length};
            }
        }
    }

private:
    static constexpr std::uintptr_t kEmpty = 0;
    static constexpr std::uintptr_t kDeleted = 1; // never a page address

    std::size_t Hash(std::uintptr_t base) const
    {
        return static_cast<std::size_t>((base >> 12) * 0x9E3779B97F4A7C15ull >> 20) & (m_capacity - 1);
    }

    void Place(std::uintptr_t base, std::size_t length)
    {
        std::size_t i = Hash(base);
        while (m_entries[i].base != kEmpty && m_entries[i].base != kDeleted)
            i = (i + 1) & (m_capacity - 1);
        if (m_entries[i].base == kEmpty)
            ++m_used;
        m_entries[i] = {base, length};
    }

    // Rehashes into a table sized for twice the live entries (at least 1024), dropping the
    // deleted marks.
    bool Grow()
    {
        std::size_t capacity = 1024;
        while (capacity < (m_count + 1) * 4)
            capacity *= 2;
        void* p = ::mmap(nullptr, capacity * sizeof(Entry), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return false;
        Entry* old = m_entries;
        const std::size_t oldCapacity = m_capacity;
        m_entries = static_cast<Entry*>(p);
        m_capacity = capacity;
        m_used = 0;
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (old[i].base != kEmpty && old[i].base != kDeleted)
                Place(old[i].base, old[i].length);
        if (old)
            ::munmap(old, oldCapacity * sizeof(Entry));
        return true;
    }

    static constexpr std::size_t kSpares = 16;
    static constexpr std::size_t kSpareLimit = 256 * 1024;

    std::mutex m_mutex;
    Entry m_spares[kSpares] = {};
    std::size_t m_spareCount = 0;
    Entry* m_entries = nullptr;
    std::size_t m_capacity = 0; // a power of two
    std::size_t m_used = 0;     // live and deleted entries
    std::size_t m_count = 0;    // live entries
};

PrivateObjects& Private()
{
    static PrivateObjects objects;
    return objects;
}

// Objects of the tools heap's pool size that nothing touches once released are slots of 2 MB
// arenas, which the host may back with huge pages: a heap growing by thousands of pools (a large
// script's model) otherwise spent a quarter of its time in one page fault per 4 KB, and a
// mapping call per pool. A released slot stays in its arena for the next such object; an arena
// whose slots are all released is unmapped, except one kept for the next burst.
class PoolArenas
{
public:
    static constexpr std::size_t kSlot = 32768;

    // A slot, or null when no arena can be had; `fresh`: never used, so it reads as zero.
    void* Take(bool& fresh)
    {
        std::lock_guard lock(m_mutex);
        std::size_t i = m_firstFree;
        while (i < m_count && m_arenas[i].used == kFull)
            ++i;
        if (i == m_count && !Add())
            return nullptr;
        m_firstFree = i;
        Arena& a = m_arenas[i];
        const int slot = __builtin_ctzll(~a.used);
        const std::uint64_t bit = std::uint64_t(1) << slot;
        if (a.used == 0)
            --m_empty;
        a.used |= bit;
        fresh = (a.dirty & bit) == 0;
        a.dirty |= bit;
        return reinterpret_cast<void*>(a.base + slot * kSlot);
    }

    // Takes back a slot that Take gave.
    void Give(void* p)
    {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        std::lock_guard lock(m_mutex);
        std::size_t i = 0;
        while (m_arenas[i].base != (at & ~(kArena - 1)))
            ++i;
        Arena& a = m_arenas[i];
        a.used &= ~(std::uint64_t(1) << ((at - a.base) / kSlot));
        if (a.used == 0 && ++m_empty > 1)
        {
            ::munmap(reinterpret_cast<void*>(a.base), kArena);
            a = m_arenas[--m_count];
            --m_empty;
        }
        m_firstFree = std::min(m_firstFree, i);
    }

private:
    static constexpr std::size_t kArena = std::size_t(2) << 20;
    static constexpr std::uint64_t kFull = ~std::uint64_t(0);
    static_assert(kArena / kSlot == 64, "one bit a slot");
    static constexpr std::size_t kMaxArenas = 2048;

    struct Arena
    {
        std::uintptr_t base;
        std::uint64_t used;  // slots given out
        std::uint64_t dirty; // slots ever given out
    };

    // A new empty arena at the end; false when none can be had.
    bool Add()
    {
        if (m_count == kMaxArenas)
            return false;
        // Twice the size, so that an aligned arena lies inside; the rest goes back at once.
        void* p = ::mmap(nullptr, 2 * kArena, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return false;
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t base = (start + kArena - 1) & ~(kArena - 1);
        if (base > start)
            ::munmap(p, base - start);
        if (const std::uintptr_t end = start + 2 * kArena; end > base + kArena)
            ::munmap(reinterpret_cast<void*>(base + kArena), end - base - kArena);
        ::madvise(reinterpret_cast<void*>(base), kArena, MADV_HUGEPAGE); // a hint only
        m_arenas[m_count++] = {base, 0, 0};
        ++m_empty;
        return true;
    }

    std::mutex m_mutex;
    Arena m_arenas[kMaxArenas] = {};
    std::size_t m_count = 0;
    std::size_t m_firstFree = 0; // no arena before it has a free slot
    std::size_t m_empty = 0;     // arenas with no slot given out
};

PoolArenas& Arenas()
{
    static PoolArenas arenas;
    return arenas;
}

struct SharedObject
{
    std::uintptr_t base;
    std::size_t length;
    std::string name; // upper case; empty for an unnamed object
    ULONG flag;
    ULONG uses;
    ULONG requested; // bytes asked for; what DosQueryMem reports of a giveable object
};

std::mutex& SharedMutex()
{
    static std::mutex m;
    return m;
}

std::vector<SharedObject>& Shared()
{
    static std::vector<SharedObject> objects;
    return objects;
}

std::string UpperName(PCSZ name)
{
    std::string s(name);
    for (char& c : s)
    {
        if (c == '/')
            c = '\\';
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

bool IsSharedMemName(const std::string& upper)
{
    static const char prefix[] = "\\SHAREMEM\\";
    return upper.size() > sizeof prefix - 1 && upper.size() < 260 &&
           upper.compare(0, sizeof prefix - 1, prefix) == 0;
}

bool CheckAccess(ULONG flag)
{
    return (flag & fPERM) != 0;
}

// A spare mapping made ready as a new object of at least length bytes (its whole length in
// `length` on return): unless it was kept unguarded it was inaccessible while spare (so a
// released object faults on every access, as an unmapped one would), and it reads as zero like
// fresh pages unless the caller asked for it uncleared. Only an unguarded object may get a longer
// spare: it is wholly accessible, and its caller touches nothing past what it asked for.
void* ReuseSpare(std::size_t& length, ULONG flag, bool unguarded)
{
    const auto spare = Private().TakeSpare(length, unguarded);
    if (!spare.base)
        return nullptr;
    void* p = reinterpret_cast<void*>(spare.base);
    const int prot = Protection(flag);
    const bool accessible = (spare.length & PrivateObjects::kUnguarded) != 0;
    const std::size_t asked = length;
    length = PrivateObjects::LengthOf(spare);
    if (!accessible && ::mprotect(p, length, PROT_READ | PROT_WRITE) != 0)
    {
        ::munmap(p, length);
        return nullptr;
    }
    if (!(flag & PAG_EXT_UNCLEARED))
        std::memset(p, 0, asked);
    if (prot != (PROT_READ | PROT_WRITE) && ::mprotect(p, length, prot) != 0)
    {
        ::munmap(p, length);
        return nullptr;
    }
    return p;
}
} // namespace

APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag)
{
    if (!ppb || cb == 0 || (flag & ~(kAllocFlags | PAG_EXT_UNCLEARED | PAG_EXT_UNGUARDED)) ||
        !CheckAccess(flag))
        return ERROR_INVALID_PARAMETER;
    if (TakeInjectedFailure())
        return ERROR_NOT_ENOUGH_MEMORY;
    std::size_t length = RoundToPages(cb);
    // Only a readable and writable object may be kept accessible as a spare or a slot: the next
    // user of it then needs no protection change.
    const bool unguarded = (flag & PAG_EXT_UNGUARDED) && Protection(flag) == (PROT_READ | PROT_WRITE);
    bool fresh = true;
    void* base = unguarded && length == PoolArenas::kSlot ? Arenas().Take(fresh) : nullptr;
    const bool inArena = base != nullptr;
    if (inArena && !fresh && !(flag & PAG_EXT_UNCLEARED))
        std::memset(base, 0, length);
    if (!base && !(base = ReuseSpare(length, flag, unguarded)))
        if (APIRET rc = MapPages(&base, length, flag))
            return rc;
    const std::size_t marks =
        (unguarded ? PrivateObjects::kUnguarded : 0) | (inArena ? PrivateObjects::kInArena : 0);
    if (!Private().Insert(reinterpret_cast<std::uintptr_t>(base), length | marks))
    {
        if (inArena)
            Arenas().Give(base);
        else
            ::munmap(base, length);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    *ppb = base;
    return NO_ERROR;
}

APIRET DosFreeMem(PVOID pb)
{
    const auto base = reinterpret_cast<std::uintptr_t>(pb);
    if (base == 0 || base % PageSize() != 0)
        return ERROR_INVALID_ADDRESS;
    if (const auto object = Private().Remove(base); object.length != 0)
    {
        const std::size_t length = PrivateObjects::LengthOf(object);
        if (object.length & PrivateObjects::kInArena)
            Arenas().Give(pb);
        else if (!(object.length & PrivateObjects::kUnguarded) && ::mprotect(pb, length, PROT_NONE) != 0)
            ::munmap(pb, length);
        else if (const auto evicted = Private().KeepSpare(object); evicted.base)
            ::munmap(reinterpret_cast<void*>(evicted.base), PrivateObjects::LengthOf(evicted));
        return NO_ERROR;
    }
    std::lock_guard lock(SharedMutex());
    auto& objects = Shared();
    auto it =
        std::find_if(objects.begin(), objects.end(), [&](const SharedObject& o) { return o.base == base; });
    if (it == objects.end())
        return ERROR_INVALID_ADDRESS;
    if (--it->uses == 0)
    {
        ::munmap(pb, it->length);
        objects.erase(it);
    }
    return NO_ERROR;
}

APIRET DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag)
{
    if (!ppb || cb == 0 || (flag & ~kSharedFlags) || !CheckAccess(flag))
        return ERROR_INVALID_PARAMETER;
    std::string name;
    if (pszName)
    {
        name = UpperName(pszName);
        if (!IsSharedMemName(name))
            return ERROR_INVALID_NAME;
    }
    else if (!(flag & fSHARE))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(SharedMutex());
    auto& objects = Shared();
    if (!name.empty() &&
        std::any_of(objects.begin(), objects.end(), [&](const SharedObject& o) { return o.name == name; }))
        return ERROR_ALREADY_EXISTS;
    if (TakeInjectedFailure())
        return ERROR_NOT_ENOUGH_MEMORY;
    const std::size_t length = RoundToPages(cb);
    void* base = nullptr;
    if (APIRET rc = MapPages(&base, length, flag))
        return rc;
    objects.push_back({reinterpret_cast<std::uintptr_t>(base), length, name, flag, 1, cb});
    *ppb = base;
    return NO_ERROR;
}

APIRET DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag)
{
    if (!ppb || !pszName || (flag & ~fPERM) || !CheckAccess(flag))
        return ERROR_INVALID_PARAMETER;
    const std::string name = UpperName(pszName);
    if (!IsSharedMemName(name))
        return ERROR_INVALID_NAME;
    std::lock_guard lock(SharedMutex());
    for (SharedObject& o : Shared())
        if (o.name == name)
        {
            if (o.uses == 0xFFFF)
                return ERROR_TOO_MANY_OPENS;
            ++o.uses;
            *ppb = reinterpret_cast<void*>(o.base);
            return NO_ERROR;
        }
    return ERROR_FILE_NOT_FOUND;
}

APIRET DosGetSharedMem(PVOID pb, ULONG flag)
{
    if ((flag & ~fPERM) || !CheckAccess(flag))
        return ERROR_INVALID_PARAMETER;
    const auto base = reinterpret_cast<std::uintptr_t>(pb);
    std::lock_guard lock(SharedMutex());
    for (SharedObject& o : Shared())
        if (o.base == base)
        {
            if (!(o.flag & OBJ_GETTABLE))
                return ERROR_ACCESS_DENIED;
            if (o.uses == 0xFFFF)
                return ERROR_TOO_MANY_OPENS;
            ++o.uses;
            return NO_ERROR;
        }
    return ERROR_INVALID_ADDRESS;
}

APIRET DosGiveSharedMem(PVOID pb, PID pid, ULONG flag)
{
    if ((flag & ~fPERM) || !CheckAccess(flag))
        return ERROR_INVALID_PARAMETER;
    if (pid != static_cast<PID>(::getpid()))
        return ERROR_INVALID_PROCID;
    const auto base = reinterpret_cast<std::uintptr_t>(pb);
    std::lock_guard lock(SharedMutex());
    for (SharedObject& o : Shared())
        if (o.base == base)
        {
            if (!(o.flag & OBJ_GIVEABLE))
                return ERROR_ACCESS_DENIED;
            if (o.uses == 0xFFFF)
                return ERROR_TOO_MANY_OPENS;
            ++o.uses;
            return NO_ERROR;
        }
    return ERROR_INVALID_ADDRESS;
}

APIRET DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag)
{
    if (!pcb || !pFlag)
        return ERROR_INVALID_PARAMETER;
    const auto at = reinterpret_cast<std::uintptr_t>(pb);
    std::lock_guard lock(SharedMutex());
    for (const SharedObject& o : Shared())
        if (at >= o.base && at - o.base < o.length)
        {
            // A giveable object carries its exact size to the receiver (clipboard and drag data
            // is read back at that length); the others report their whole pages.
            const std::size_t end = (o.flag & OBJ_GIVEABLE) ? o.requested : o.length;
            *pcb = at - o.base < end ? static_cast<ULONG>(end - (at - o.base)) : 0;
            *pFlag = (o.flag & fPERM) | PAG_COMMIT | PAG_SHARED | (at == o.base ? PAG_BASE : 0);
            return NO_ERROR;
        }
    return ERROR_INVALID_ADDRESS;
}

namespace os2
{
void FailNextAllocations(ULONG count)
{
    g_failAllocations.store(count);
}
} // namespace os2
