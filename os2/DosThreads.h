// Threads of the process. Thread 1 is the process's first thread; threads started with
// DosCreateThread get the following numbers, never reused.
#pragma once

#include "os2/Os2Types.h"

// The argument is pointer-sized so that it can carry a pointer.
using PFNTHREAD = void (*)(std::uintptr_t);

inline constexpr ULONG CREATE_READY = 0;
inline constexpr ULONG CREATE_SUSPENDED = 1;
inline constexpr ULONG STACK_SPARSE = 0;
inline constexpr ULONG STACK_COMMITTED = 2;

inline constexpr ULONG DCWW_WAIT = 0;
inline constexpr ULONG DCWW_NOWAIT = 1;

// Starts pfn(param) on a new thread with at least cbStack bytes of stack. CREATE_SUSPENDED is
// not offered (ERROR_INVALID_PARAMETER).
APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, std::uintptr_t param, ULONG flag, ULONG cbStack);

// Waits for the end of thread *ptid, or of any thread started by DosCreateThread when *ptid is 0
// (then *ptid receives its number). A thread that has ended counts until it has been waited
// for once; ERROR_INVALID_THREADID for any other number, ERROR_THREAD_NOT_TERMINATED with
// DCWW_NOWAIT while it runs.
APIRET DosWaitThread(PTID ptid, ULONG option);

namespace os2
{
// Number of the calling thread (1 for the process's first thread).
TID CurrentThreadId();
PID CurrentProcessId();
} // namespace os2
