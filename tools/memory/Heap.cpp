#include "tools/memory/Heap.h"

#include "os2/DosMemory.h"
#include "os2/Os2Extensions.h"
#include "tools/memory/HeapAlloc.h"
#include "tools/memory/HeapPools.h"
#include "tools/memory/Locks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#ifdef LU_SANITIZED
#include <malloc.h>
#endif

constinit HeapPools g_heapPools;

namespace
{
// A system block: 16 bytes of header, then the caller's bytes. The header's first u32 is the
// usable size (the object is whole 4 KB pages), its last word is 0xFFFF.
constexpr ULONG kSystemHeader = 16;
constexpr USHORT kSystemMarker = 0xFFFF;
constexpr std::uint64_t kSystemPage = 4096;

constinit std::atomic<LuNewHandler> g_newHandler{nullptr};

[[gnu::noinline]] void* AllocSystemBlock(ULONG n)
{
    if (n > 0xFFFFFFFFu - kSystemHeader)
        return nullptr;
    void* base = nullptr;
    if (DosAllocMem(&base, n + kSystemHeader,
                    PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_EXT_UNCLEARED | PAG_EXT_UNGUARDED) != 0)
        return nullptr;
    const std::uint64_t pages =
        (std::uint64_t(n) + kSystemHeader + kSystemPage - 1) / kSystemPage * kSystemPage;
    const ULONG usable = static_cast<ULONG>(std::min<std::uint64_t>(pages - kSystemHeader, 0xFFFFFFFFu));
    std::memcpy(base, &usable, sizeof usable);
    char* p = static_cast<char*>(base) + kSystemHeader;
    std::memcpy(p - sizeof kSystemMarker, &kSystemMarker, sizeof kSystemMarker);
    return p;
}

inline bool IsSystemBlock(const void* p)
{
    USHORT word;
    std::memcpy(&word, static_cast<const char*>(p) - sizeof word, sizeof word);
    return word == kSystemMarker;
}

[[gnu::noinline]] void* AllocLocked(ULONG blockSize)
{
    ImplLockHeap();
    void* p = g_heapPools.AllocDirect(blockSize);
    ImplUnlockHeap();
    return p;
}

[[gnu::noinline]] void FreeLocked(void* p) noexcept
{
    ImplLockHeap();
    g_heapPools.FreeDirect(p);
    ImplUnlockHeap();
}

// With thread safety off the pools are called without the lock steps, and nothing but the
// pools' own work lies on the way.
inline void* HeapAlloc(ULONG n)
{
    if (n >= HeapPools::kLargeRequest)
        return AllocSystemBlock(n);
    const ULONG blockSize = HeapPools::BlockSize(n);
    if (ImplHeapRunsUnlocked()) [[likely]]
        return g_heapPools.AllocDirect(blockSize);
    return AllocLocked(blockSize);
}

[[gnu::noinline]] void FreeSystemBlock(void* p) noexcept
{
    DosFreeMem(static_cast<char*>(p) - kSystemHeader);
}

// Each way out is a tail call, so that a release of a pool block needs no frame of its own.
inline void HeapFree(void* p) noexcept
{
    if (!p)
        return;
    if (IsSystemBlock(p))
        return FreeSystemBlock(p);
    if (ImplHeapRunsUnlocked()) [[likely]]
        g_heapPools.FreeDirect(p);
    else
        FreeLocked(p);
}

inline void* TryAlloc(ULONG n)
{
#ifdef LU_SANITIZED
    return ::operator new(n, std::nothrow);
#else
    return HeapAlloc(n);
#endif
}

// After a failed try: the new handler, as long as there is one, and again.
[[gnu::noinline]] void* AllocWithHandler(ULONG n, USHORT flags)
{
    for (;;)
    {
        if (flags & LU_MEM_NOHANDLER)
            return nullptr;
        const LuNewHandler handler = g_newHandler.load();
        if (!handler)
            return nullptr;
        handler();
        if (void* p = TryAlloc(n))
            return p;
    }
}
} // namespace

bool ImplIsSystemBlock(const void* p)
{
    return IsSystemBlock(p);
}

void* ImplHeapAlloc(ULONG n)
{
    return HeapAlloc(n);
}

void ImplHeapFree(void* p)
{
    HeapFree(p);
}

ULONG ImplHeapUsableSize(const void* p)
{
    if (IsSystemBlock(p))
    {
        ULONG usable;
        std::memcpy(&usable, static_cast<const char*>(p) - kSystemHeader, sizeof usable);
        return usable;
    }
    return HeapPools::BlockSizeOf(p) - HeapPools::kTagSize;
}

HeapPools& ImplGetHeapPools()
{
    return g_heapPools;
}

void* ImplMemAllocPastPools(ULONG n, USHORT flags, bool refused)
{
    if (!refused)
        if (void* p = TryAlloc(n))
            return p;
    return AllocWithHandler(n, flags);
}

void* ImplMemAlloc(ULONG n, USHORT flags)
{
    return ImplMemAllocInline(n, flags);
}

void ImplMemFree(void* p) noexcept
{
#ifdef LU_SANITIZED
    ::operator delete(p);
#else
    HeapFree(p);
#endif
}

void* LuMemAlloc(ULONG n, USHORT flags)
{
    return ImplMemAlloc(n, flags);
}

void LuMemFree(void* p)
{
    ImplMemFree(p);
}

ULONG LuMemUsableSize(const void* p)
{
    if (!p)
        return 0;
#ifdef LU_SANITIZED
    // The sanitizer's allocator answers with the bytes asked for.
    return static_cast<ULONG>(malloc_usable_size(const_cast<void*>(p)));
#else
    return ImplHeapUsableSize(p);
#endif
}

LuNewHandler set_new_handler(LuNewHandler handler)
{
    return g_newHandler.exchange(handler);
}

LuNewHandler get_new_handler()
{
    return g_newHandler.load();
}
