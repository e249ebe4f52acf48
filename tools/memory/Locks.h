// The two process-wide recursive locks (0: the heap, font realisation and the printer's page
// queue; 1: the GUI library's lock) and the switch of thread safety. Each lock keeps a
// process-wide count of LockLU calls not yet undone, always; only while thread safety is on is
// it also a mutex semaphore, so a program with one thread pays nothing but the count.
#pragma once

#include "os2/DosSemaphores.h"
#include "tools/Types.h"

#include <atomic>

// Counted: switched on as often as off again. Switching on makes the switching thread the owner
// of every lock already taken (as often as its count says).
void EnableMultiThread(int enable);
BOOL IsMultiThreadEnabled();

// Lock numbers other than 0 and 1 are ignored.
void LockLU(int lock);
void UnlockLU(int lock);

// The state of the locks, read by the heap's inline lock steps below.
struct ImplLockState
{
    std::atomic<int> enableCount;
    HMTX semaphores[2];
    int counts[2];
};
[[gnu::visibility("hidden")]] extern constinit ImplLockState g_lockState;

// Whether thread safety is off, so that the heap may skip its lock steps altogether: with one
// thread nothing can look at the count between the heap's lock and unlock.
inline bool ImplHeapRunsUnlocked()
{
    return g_lockState.enableCount.load(std::memory_order_relaxed) == 0;
}

// LockLU(0) and UnlockLU(0) as the heap takes them, inline and straight to the semaphore: in a
// program with one thread they only count.
inline void ImplLockHeap()
{
    if (g_lockState.enableCount.load() != 0 && g_lockState.semaphores[0])
        DosRequestMutexSem(g_lockState.semaphores[0], SEM_INDEFINITE_WAIT);
    ++g_lockState.counts[0];
}

inline void ImplUnlockHeap()
{
    --g_lockState.counts[0];
    if (g_lockState.enableCount.load() != 0 && g_lockState.semaphores[0])
        DosReleaseMutexSem(g_lockState.semaphores[0]);
}

// Second half of DeInitTools: thread safety off, the semaphores released and closed.
void DeInitLocks();

// For tests: the count and the semaphore (0 while none) of a lock.
int ImplGetLockCount(int lock);
HMTX ImplGetLockSemaphore(int lock);
