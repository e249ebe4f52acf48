/*
 * Switches two locks between plain counting and real mutual exclusion. LockLU and UnlockLU move a
 * lock's count; the first EnableMultiThread switch-on creates the semaphores and requests each as
 * often as its count says, so ownership matches the unlocks still to come. The last switch-off
 * releases them but keeps them for reuse, and DeInitLocks closes them.
 */
#include "tools/memory/Locks.h"

#include "os2/DosSemaphores.h"
#include "os2/DosSystem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

// Plain statics: they are zero before any static constructor runs, and the heap takes lock 0
// from the first allocation on.
constinit ImplLockState g_lockState{};

namespace
{
constexpr int kLocks = 2;

auto& g_enableCount = g_lockState.enableCount;
auto& g_semaphores = g_lockState.semaphores;
auto& g_counts = g_lockState.counts;
static_assert(sizeof g_lockState.counts / sizeof g_lockState.counts[0] == kLocks);

bool IsLock(int lock)
{
    return lock >= 0 && lock < kLocks;
}

// "\SEM32\LumoraSems\" and the decimal digits of value, least significant first.
void MakeName(char (&name)[40], ULONG value)
{
    static const char prefix[] = "\\SEM32\\LumoraSems\\";
    std::size_t i = 0;
    for (char c : prefix)
        if (c)
            name[i++] = c;
    // Runs at least once, so 0 still gives a digit; 120 gives "021". With 18 prefix characters and
    // at most 20 digits even for a 64-bit value, the name and its terminator fit in 40.
    do
    {
        name[i++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    name[i] = '\0';
}

void CreateSemaphore(int lock, ULONG msCount)
{
    char name[40];
    // Adding the lock number gives the two locks different names from the same millisecond count.
    MakeName(name, msCount + static_cast<ULONG>(lock));
    HMTX h = 0;
    // A name already taken would leave the lock without a semaphore and the heap unguarded
    // while threads run: take a private semaphore then.
    if (DosCreateMutexSem(name, &h, 0, FALSE) != 0 && DosCreateMutexSem(nullptr, &h, 0, FALSE) != 0)
        h = 0;
    g_semaphores[lock] = h;
}
} // namespace

void EnableMultiThread(int enable)
{
    if (!enable)
    {
        if (g_enableCount == 0)
            return;
        // Once the switch is at zero, Unlock no longer touches the semaphore, so a lock held three
        // times needs its three releases here. Its count stays for the unlocks to come.
        if (--g_enableCount == 0)
            for (int lock = 0; lock < kLocks; ++lock)
                if (g_semaphores[lock])
                    for (int i = 0; i < g_counts[lock]; ++i)
                        DosReleaseMutexSem(g_semaphores[lock]);
        return;
    }
    if (g_enableCount == 0)
    {
        ULONG msCount = 0;
        DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &msCount, sizeof msCount);
        for (int lock = 0; lock < kLocks; ++lock)
        {
            if (!g_semaphores[lock])
                CreateSemaphore(lock, msCount);
            if (g_semaphores[lock])
                for (int i = 0; i < g_counts[lock]; ++i)
                    DosRequestMutexSem(g_semaphores[lock], SEM_INDEFINITE_WAIT);
        }
    }
    ++g_enableCount;
}

BOOL IsMultiThreadEnabled()
{
    return g_enableCount != 0 ? TRUE : FALSE;
}

namespace
{
// The count rises only after the semaphore is obtained, and Unlock lowers it before releasing, so
// with thread safety on and a semaphore present only the owner writes it.
inline void Lock(int lock)
{
    if (g_enableCount != 0 && g_semaphores[lock])
        DosRequestMutexSem(g_semaphores[lock], SEM_INDEFINITE_WAIT);
    ++g_counts[lock];
}

inline void Unlock(int lock)
{
    --g_counts[lock];
    if (g_enableCount != 0 && g_semaphores[lock])
        DosReleaseMutexSem(g_semaphores[lock]);
}
} // namespace

void LockLU(int lock)
{
    if (IsLock(lock))
        Lock(lock);
}

void UnlockLU(int lock)
{
    if (IsLock(lock))
        Unlock(lock);
}

void DeInitLocks()
{
    g_enableCount = 0;
    for (int lock = 0; lock < kLocks; ++lock)
    {
        // Without a semaphore there is nothing to release for the holder, so a lock still counted
        // ends the process.
        if (!g_semaphores[lock])
        {
            if (g_counts[lock] != 0)
            {
                std::fprintf(stderr, "lutools: lock %d is still held at shutdown (count %d)\n", lock,
                             g_counts[lock]);
                std::abort();
            }
            continue;
        }
        for (int i = 0; i < g_counts[lock]; ++i)
            DosReleaseMutexSem(g_semaphores[lock]);
        DosCloseMutexSem(g_semaphores[lock]);
        g_semaphores[lock] = 0;
    }
}

int ImplGetLockCount(int lock)
{
    return IsLock(lock) ? g_counts[lock] : 0;
}

HMTX ImplGetLockSemaphore(int lock)
{
    return IsLock(lock) ? g_semaphores[lock] : 0;
}
