// Mutex semaphores: owned by one thread at a time, requested again by the owner any number of
// times (each request counted, each release undoing one). Named semaphores ("\SEM32\...",
// compared case-insensitively) are found again with DosOpenMutexSem; a semaphore goes away with
// its last close.
#pragma once

#include "os2/Os2Types.h"

inline constexpr ULONG SEM_INDEFINITE_WAIT = 0xFFFFFFFF;
inline constexpr ULONG SEM_IMMEDIATE_RETURN = 0;
inline constexpr ULONG DC_SEM_SHARED = 0x01;

// ERROR_INVALID_NAME for a name without the "\SEM32\" prefix, ERROR_DUPLICATE_NAME when the name
// is taken. fState TRUE: the creating thread owns it with a count of 1.
APIRET DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL fState);
// Opens by handle when *phmtx is not 0, else by name; ERROR_SEM_NOT_FOUND when none exists.
APIRET DosOpenMutexSem(PCSZ pszName, PHMTX phmtx);
// ERROR_SEM_BUSY while a thread owns it.
APIRET DosCloseMutexSem(HMTX hmtx);
// Waits at most ulTimeout milliseconds on the stand-in's clock (ERROR_TIMEOUT); under the virtual
// clock a wait that cannot be met moves the clock by its time-out at once. Never allocates: the tools
// heap requests its lock from inside an allocation.
APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
// ERROR_NOT_OWNER when the calling thread does not own it. Never allocates.
APIRET DosReleaseMutexSem(HMTX hmtx);
// Owner (0 and 0 while free) and request count.
APIRET DosQueryMutexSem(HMTX hmtx, PID* ppid, PTID ptid, PULONG pulCount);
