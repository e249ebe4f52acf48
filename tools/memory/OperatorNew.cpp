// The global allocation functions of every deliverable are the tools heap, except in sanitizer
// builds, where the sanitizer's own allocator must see every object.
#ifndef LU_SANITIZED

#include "tools/memory/Heap.h"
#include "tools/memory/HeapAlloc.h"
#include "tools/memory/HeapPools.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace
{
void* Allocate(std::size_t n) noexcept
{
    return n <= 0xFFFFFFFFu ? ImplMemAllocInline(static_cast<ULONG>(n), 0) : nullptr;
}

// The throwing forms must not return null (the compiler relies on it), so the heap's null
// becomes std::bad_alloc there; the nothrow forms give the null.
void* AllocateOrThrow(std::size_t n)
{
    if (void* p = Allocate(n))
        return p;
    throw std::bad_alloc();
}

// Stricter alignments than the heap's 16 bytes: the block's own address is kept just before
// the aligned address handed out.
void* AllocateAligned(std::size_t n, std::align_val_t alignment) noexcept
{
    const auto align = static_cast<std::size_t>(alignment);
    if (align <= HeapPools::kAlignment)
        return Allocate(n);
    if (n > SIZE_MAX - align - sizeof(void*))
        return nullptr;
    void* raw = Allocate(n + align + sizeof(void*));
    if (!raw)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    void* p = reinterpret_cast<void*>((start + align - 1) & ~(align - 1));
    static_cast<void**>(p)[-1] = raw;
    return p;
}

void FreeAligned(void* p, std::align_val_t alignment) noexcept
{
    if (!p)
        return;
    if (static_cast<std::size_t>(alignment) <= HeapPools::kAlignment)
        ImplMemFree(p);
    else
        ImplMemFree(static_cast<void**>(p)[-1]);
}
} // namespace

void* operator new(std::size_t n)
{
    return AllocateOrThrow(n);
}

void* operator new[](std::size_t n)
{
    return AllocateOrThrow(n);
}

void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}

void* operator new(std::size_t n, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(n, alignment))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t n, std::align_val_t alignment)
{
    return ::operator new(n, alignment);
}

void* operator new(std::size_t n, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(n, alignment);
}

void* operator new[](std::size_t n, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(n, alignment);
}

void operator delete(void* p) noexcept
{
    ImplMemFree(p);
}

void operator delete[](void* p) noexcept
{
    ImplMemFree(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    ImplMemFree(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    ImplMemFree(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    ImplMemFree(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    ImplMemFree(p);
}

void operator delete(void* p, std::align_val_t alignment) noexcept
{
    FreeAligned(p, alignment);
}

void operator delete[](void* p, std::align_val_t alignment) noexcept
{
    FreeAligned(p, alignment);
}

void operator delete(void* p, std::size_t, std::align_val_t alignment) noexcept
{
    FreeAligned(p, alignment);
}

void operator delete[](void* p, std::size_t, std::align_val_t alignment) noexcept
{
    FreeAligned(p, alignment);
}

void operator delete(void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    FreeAligned(p, alignment);
}

void operator delete[](void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    FreeAligned(p, alignment);
}
#endif
