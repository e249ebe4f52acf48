// The heap of the whole system: the global operator new and delete of every deliverable (except
// in sanitizer builds, where the sanitizer's allocator serves them and LuMemAlloc/LuMemFree go
// there too, so that every object is watched and blocks stay interchangeable with new/delete).
// Requests below 12224 bytes come from 32 KB pools, larger ones get system memory of their own.
// Blocks are 16-byte aligned and never cleared. Lock 0 guards the pools.
#pragma once

#include "tools/Types.h"

// Flag bit 0 of LuMemAlloc: give up at once instead of calling the new handler.
inline constexpr USHORT LU_MEM_NOHANDLER = 0x0001;

// At least n bytes, or null: without LU_MEM_NOHANDLER the new handler (when one is set) is called
// and the request retried until it succeeds or no handler is left.
void* LuMemAlloc(ULONG n, USHORT flags);
// Same as operator delete: null does nothing.
void LuMemFree(void* p);
// How many bytes from p the caller may use: at least what was asked of LuMemAlloc (or operator
// new) for p, often more (the slack of the pool block, or the rest of the last page of a block of
// its own). A caller may keep a reserve there, e.g. to grow a buffer in place. 0 for null.
// In sanitizer builds it is exactly the bytes asked for, so that the sanitizer still sees every
// access beyond them.
ULONG LuMemUsableSize(const void* p);

using LuNewHandler = void (*)();

// The handler LuMemAlloc and operator new call when the heap has no memory; the global names of
// the tools library (std::set_new_handler is a different function and is not consulted).
LuNewHandler set_new_handler(LuNewHandler handler);
LuNewHandler get_new_handler();

class HeapPools;

// LuMemAlloc and LuMemFree for the allocation functions of the library itself: called directly,
// not through the library's symbol table. A release never throws, so that the noexcept forms of
// operator delete may hand over to it as their last step.
[[gnu::visibility("hidden")]] void* ImplMemAlloc(ULONG n, USHORT flags);
[[gnu::visibility("hidden")]] void ImplMemFree(void* p) noexcept;

// The heap itself, as LuMemAlloc uses it in every build (for tests and for operator new).
void* ImplHeapAlloc(ULONG n);
void ImplHeapFree(void* p);
// LuMemUsableSize of a block of ImplHeapAlloc (not null).
ULONG ImplHeapUsableSize(const void* p);
// The process's pools; inspect them only while holding lock 0.
HeapPools& ImplGetHeapPools();
// Whether p is the caller's bytes of a system block of the heap (the word before it is 0xFFFF).
bool ImplIsSystemBlock(const void* p);
