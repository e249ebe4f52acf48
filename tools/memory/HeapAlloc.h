// ImplMemAlloc inline, for the library's own allocation functions: a pool block comes straight
// from the pools, with no frame of the heap's own between operator new and them; everything else
// goes out of line.
#pragma once

#include "tools/memory/Heap.h"
#include "tools/memory/HeapPools.h"
#include "tools/memory/Locks.h"

// The process's pools (what ImplGetHeapPools gives).
[[gnu::visibility("hidden")]] extern constinit HeapPools g_heapPools;

// ImplMemAlloc past the pools: after they refused a block (refused), only the new handler's
// loop; else the whole way (a block of its own, the locked heap, the sanitizer's allocator).
[[gnu::visibility("hidden")]] void* ImplMemAllocPastPools(ULONG n, USHORT flags, bool refused);

[[gnu::always_inline]] inline void* ImplMemAllocInline(ULONG n, USHORT flags)
{
#ifndef LU_SANITIZED
    if (n < HeapPools::kLargeRequest && ImplHeapRunsUnlocked()) [[likely]]
    {
        if (void* p = g_heapPools.AllocDirect(HeapPools::BlockSize(n))) [[likely]]
            return p;
        return ImplMemAllocPastPools(n, flags, true);
    }
#endif
    return ImplMemAllocPastPools(n, flags, false);
}
