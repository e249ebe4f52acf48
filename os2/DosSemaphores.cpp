#include "os2/DosSemaphores.h"

#include "os2/Clock.h"
#include "os2/DosThreads.h"
#include "os2/Os2Errors.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <linux/membarrier.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Semaphores live in a table of up to 4096 slots that never move or go away, so that requests
// and releases never allocate and a stale handle (slot number and generation) is recognised
// instead of reaching freed memory. The slots come in chunks mapped on first need (straight
// from the host, since the heap itself creates a semaphore), so start-up builds nothing.
constexpr std::size_t kMaxSemaphores = 4096;
constexpr std::size_t kChunk = 64;
constexpr std::size_t kMaxName = 260;
constexpr ULONG kMaxCount = 0xFFFF;

// The calling thread's number, kept here so that a request or release reads it without a call.
[[gnu::tls_model("initial-exec")]] thread_local TID t_self = 0;

// A thread's first request or release learns its number here and then starts over, so that the
// usual path calls nothing.
template <typename Call> [[gnu::noinline]] APIRET WithSelf(Call call)
{
    t_self = os2::CurrentThreadId();
    return call();
}

// A request that finds the semaphore free or owned by its own thread takes it with one atomic
// step and no mutex; only a thread that has to wait takes the mutex, and a release looks at the
// mutex only when someone waits. (The heap takes a semaphore at every allocation once threads
// run.) A waiter counts itself in `waiters` and then tries the owner word; a release clears the
// owner word and then reads `waiters`. Either the release sees the waiter or the waiter's try
// sees the semaphore free, as long as neither side's store and later load are reordered: the
// release, the path of every allocation, pays only a compiler barrier for that, and the waiter a
// process-wide barrier (membarrier) that makes every running thread's store visible before its
// later loads. Without membarrier both sides are sequentially consistent instead.
struct Semaphore
{
    std::mutex mutex; // held by waiting threads around their tries
    std::condition_variable freed;
    std::atomic<TID> owner{0};
    std::atomic<ULONG> count{0};   // changed only by the owner
    std::atomic<ULONG> waiters{0}; // threads blocked in a request; changed under the mutex
    std::atomic<HMTX> handle{0};   // the live handle; 0 while the slot is free
    // Guarded by the registry mutex.
    USHORT generation = 0;
    ULONG opens = 0;
    char name[kMaxName] = {}; // upper case; empty for an unnamed semaphore
};

std::mutex g_registry;
std::atomic<Semaphore*> g_chunks[kMaxSemaphores / kChunk];
std::size_t g_slots = 0;       // slots made so far; guarded by the registry mutex
bool g_barrierChecked = false; // guarded by the registry mutex
// Set before the first handle is handed out, read after a lookup of one.
std::atomic<bool> g_asymmetric{false};

// Under the registry mutex, once: whether waiters may use membarrier.
void SetUpBarrier()
{
    if (g_barrierChecked)
        return;
    g_barrierChecked = true;
    const long commands = ::syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
        ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0)
        g_asymmetric.store(true, std::memory_order_relaxed);
}

// The waiter's side: every other running thread's earlier stores become visible before its
// later loads.
void WaiterBarrier()
{
    if (!g_asymmetric.load(std::memory_order_relaxed) ||
        ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        std::atomic_thread_fence(std::memory_order_seq_cst);
}

Semaphore* SlotAt(std::size_t slot)
{
    Semaphore* chunk = g_chunks[slot / kChunk].load(std::memory_order_acquire);
    return chunk ? &chunk[slot % kChunk] : nullptr;
}

// Under the registry mutex: one more chunk of free slots, false when the table is full.
bool GrowLocked()
{
    if (g_slots == kMaxSemaphores)
        return false;
    void* memory = ::mmap(nullptr, sizeof(Semaphore) * kChunk, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    Semaphore* chunk = static_cast<Semaphore*>(memory);
    for (std::size_t i = 0; i < kChunk; ++i)
        new (&chunk[i]) Semaphore();
    g_chunks[g_slots / kChunk].store(chunk, std::memory_order_release);
    g_slots += kChunk;
    return true;
}

HMTX MakeHandle(std::size_t slot)
{
    return (static_cast<HMTX>(SlotAt(slot)->generation) << 16) | (slot + 1);
}

std::size_t SlotNumber(const Semaphore* s)
{
    for (std::size_t c = 0; c * kChunk < g_slots; ++c)
    {
        const Semaphore* chunk = g_chunks[c].load(std::memory_order_acquire);
        if (s >= chunk && s < chunk + kChunk)
            return c * kChunk + static_cast<std::size_t>(s - chunk);
    }
    return kMaxSemaphores;
}

Semaphore* Lookup(HMTX hmtx)
{
    const std::size_t slot = static_cast<std::size_t>(hmtx & 0xFFFF);
    if (hmtx == 0 || slot == 0 || slot > kMaxSemaphores)
        return nullptr;
    Semaphore* s = SlotAt(slot - 1);
    return s && s->handle.load(std::memory_order_acquire) == hmtx ? s : nullptr;
}

// Upper-cased name, with '/' taken as '\'; false when it is not a semaphore name.
bool NormaliseName(PCSZ name, char (&out)[kMaxName])
{
    const std::size_t length = std::strlen(name);
    static const char prefix[] = "\\SEM32\\";
    if (length <= sizeof prefix - 1 || length >= kMaxName)
        return false;
    for (std::size_t i = 0; i <= length; ++i)
    {
        char c = name[i];
        if (c == '/')
            c = '\\';
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out[i] = c;
    }
    return std::strncmp(out, prefix, sizeof prefix - 1) == 0;
}
} // namespace

APIRET DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL fState)
{
    if (!phmtx || (flAttr & ~DC_SEM_SHARED) != 0 || fState > TRUE)
        return ERROR_INVALID_PARAMETER;
    char name[kMaxName] = {};
    if (pszName && !NormaliseName(pszName, name))
        return ERROR_INVALID_NAME;
    std::lock_guard lock(g_registry);
    SetUpBarrier();
    std::size_t freeSlot = kMaxSemaphores;
    for (std::size_t i = 0; i < g_slots; ++i)
    {
        const Semaphore& s = *SlotAt(i);
        if (s.handle.load() == 0)
        {
            if (freeSlot == kMaxSemaphores)
                freeSlot = i;
        }
        else if (name[0] && std::strcmp(s.name, name) == 0)
            return ERROR_DUPLICATE_NAME;
    }
    if (freeSlot == kMaxSemaphores)
    {
        freeSlot = g_slots;
        if (!GrowLocked())
            return ERROR_TOO_MANY_SEMAPHORES;
    }
    Semaphore& s = *SlotAt(freeSlot);
    ++s.generation;
    s.opens = 1;
    std::memcpy(s.name, name, sizeof name);
    s.count.store(fState ? 1 : 0, std::memory_order_relaxed);
    s.owner.store(fState ? os2::CurrentThreadId() : 0);
    *phmtx = MakeHandle(freeSlot);
    s.handle.store(*phmtx, std::memory_order_release);
    return NO_ERROR;
}

APIRET DosOpenMutexSem(PCSZ pszName, PHMTX phmtx)
{
    if (!phmtx)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_registry);
    Semaphore* s = nullptr;
    if (*phmtx != 0)
    {
        if (!(s = Lookup(*phmtx)))
            return ERROR_INVALID_HANDLE;
    }
    else
    {
        char name[kMaxName];
        if (!pszName || !NormaliseName(pszName, name))
            return ERROR_INVALID_NAME;
        for (std::size_t i = 0; i < g_slots && !s; ++i)
            if (SlotAt(i)->handle.load() != 0 && std::strcmp(SlotAt(i)->name, name) == 0)
                s = SlotAt(i);
        if (!s)
            return ERROR_SEM_NOT_FOUND;
    }
    if (s->opens == kMaxCount)
        return ERROR_TOO_MANY_OPENS;
    ++s->opens;
    *phmtx = MakeHandle(SlotNumber(s));
    return NO_ERROR;
}

APIRET DosCloseMutexSem(HMTX hmtx)
{
    std::lock_guard lock(g_registry);
    Semaphore* s = Lookup(hmtx);
    if (!s)
        return ERROR_INVALID_HANDLE;
    if (s->owner.load() != 0)
        return ERROR_SEM_BUSY;
    if (--s->opens == 0)
    {
        s->handle.store(0);
        s->name[0] = '\0';
    }
    return NO_ERROR;
}

namespace
{
// The rest of a request whose first try failed: again by the owner, or a wait.
[[gnu::noinline]] APIRET RequestTaken(Semaphore* s, TID self, TID word, ULONG ulTimeout)
{
    if (word == self)
    {
        const ULONG count = s->count.load(std::memory_order_relaxed);
        if (count == kMaxCount)
            return ERROR_TOO_MANY_SEM_REQUESTS;
        s->count.store(count + 1, std::memory_order_relaxed);
        return NO_ERROR;
    }
    if (ulTimeout == SEM_IMMEDIATE_RETURN)
        return ERROR_TIMEOUT;
    std::unique_lock lock(s->mutex);
    s->waiters.fetch_add(1);
    WaiterBarrier();
    auto take = [s, self]
    {
        TID expected = 0;
        return s->owner.compare_exchange_strong(expected, self);
    };
    bool got = true;
    if (ulTimeout == SEM_INDEFINITE_WAIT)
        s->freed.wait(lock, take);
    else
        got = os2::ClockWaitFor(s->freed, lock, ulTimeout, take);
    s->waiters.fetch_sub(1);
    if (!got)
        return ERROR_TIMEOUT;
    s->count.store(1, std::memory_order_relaxed);
    return NO_ERROR;
}

// Through the mutex, so that a waiter between its try and its wait is not missed.
[[gnu::noinline]] void WakeWaiter(Semaphore* s)
{
    {
        std::lock_guard lock(s->mutex);
    }
    s->freed.notify_one();
}
} // namespace

APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout)
{
    const TID self = t_self;
    if (self == 0) [[unlikely]]
        return WithSelf([=] { return DosRequestMutexSem(hmtx, ulTimeout); });
    Semaphore* s = Lookup(hmtx);
    if (!s) [[unlikely]]
        return ERROR_INVALID_HANDLE;
    TID word = 0;
    if (s->owner.compare_exchange_strong(word, self, std::memory_order_acquire, std::memory_order_relaxed))
        [[likely]]
    {
        s->count.store(1, std::memory_order_relaxed);
        return NO_ERROR;
    }
    return RequestTaken(s, self, word, ulTimeout);
}

APIRET DosReleaseMutexSem(HMTX hmtx)
{
    const TID self = t_self;
    if (self == 0) [[unlikely]]
        return WithSelf([=] { return DosReleaseMutexSem(hmtx); });
    Semaphore* s = Lookup(hmtx);
    if (!s) [[unlikely]]
        return ERROR_INVALID_HANDLE;
    if (s->owner.load(std::memory_order_relaxed) != self)
        return ERROR_NOT_OWNER;
    const ULONG count = s->count.load(std::memory_order_relaxed) - 1;
    s->count.store(count, std::memory_order_relaxed);
    if (count == 0)
    {
        if (g_asymmetric.load(std::memory_order_relaxed)) [[likely]]
        {
            s->owner.store(0, std::memory_order_release);
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
        else
            s->owner.store(0);
        if (s->waiters.load() != 0)
            WakeWaiter(s);
    }
    return NO_ERROR;
}

APIRET DosQueryMutexSem(HMTX hmtx, PID* ppid, PTID ptid, PULONG pulCount)
{
    if (!ppid || !ptid || !pulCount)
        return ERROR_INVALID_PARAMETER;
    Semaphore* s = Lookup(hmtx);
    if (!s)
        return ERROR_INVALID_HANDLE;
    const TID owner = s->owner.load();
    *ppid = owner ? os2::CurrentProcessId() : 0;
    *ptid = owner;
    *pulCount = owner ? s->count.load(std::memory_order_relaxed) : 0;
    return NO_ERROR;
}
