// Memory objects: private page allocation and named or giveable shared memory.
// Every object is whole host pages; its base address is what DosFreeMem takes back.
#pragma once

#include "os2/Os2Types.h"

inline constexpr ULONG PAG_READ = 0x00000001;
inline constexpr ULONG PAG_WRITE = 0x00000002;
inline constexpr ULONG PAG_EXECUTE = 0x00000004;
inline constexpr ULONG PAG_GUARD = 0x00000008;
inline constexpr ULONG PAG_COMMIT = 0x00000010;
inline constexpr ULONG OBJ_TILE = 0x00000040;
inline constexpr ULONG OBJ_GETTABLE = 0x00000100;
inline constexpr ULONG OBJ_GIVEABLE = 0x00000200;
inline constexpr ULONG fPERM = PAG_READ | PAG_WRITE | PAG_EXECUTE;
inline constexpr ULONG fSHARE = OBJ_GETTABLE | OBJ_GIVEABLE;

// Allocates cb bytes (rounded up to pages). At least one of PAG_READ, PAG_WRITE, PAG_EXECUTE is
// required; without PAG_COMMIT the pages are only reserved and any access faults.
// Never allocates from the C++ heap: the tools heap calls it from inside an allocation.
APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);

// Releases a private object (its base address) or drops one use of a shared object; a shared
// object goes away with its last use. ERROR_INVALID_ADDRESS for any other address.
// Like DosAllocMem it never touches the C++ heap for private objects. A released private object
// faults on every access; a few of up to 256 KB are kept mapped (but inaccessible) for reuse
// by objects of the same size, and come back from DosAllocMem reading as zero like fresh pages.
// (A spare kept accessible, see PAG_EXT_UNGUARDED, may also serve such an object of half its
// size or more.)
APIRET DosFreeMem(PVOID pb);

// A named object ("\SHAREMEM\..."; ERROR_ALREADY_EXISTS when the name is taken) or, with a NULL
// name, an unnamed object that needs OBJ_GETTABLE or OBJ_GIVEABLE.
APIRET DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);
// Gives one more use of a named object (names compare case-insensitively);
// ERROR_FILE_NOT_FOUND when none exists.
APIRET DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag);
// Gives one more use of a gettable unnamed object by its base address.
APIRET DosGetSharedMem(PVOID pb, ULONG flag);
// Gives one more use of a giveable object to a process (in this stand-in only the own process
// exists: ERROR_INVALID_PROCID for any other); the receiver frees it with DosFreeMem.
APIRET DosGiveSharedMem(PVOID pb, PID pid, ULONG flag);
// Size from pb to the end of its shared object (a giveable one: of the bytes it was allocated
// with, not its whole pages) and the object's flags (PAG_COMMIT, PAG_SHARED,
// PAG_BASE at the base and the access bits); ERROR_INVALID_ADDRESS outside every shared object.
APIRET DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag);
inline constexpr ULONG PAG_SHARED = 0x00002000;
inline constexpr ULONG PAG_BASE = 0x00010000;

namespace os2
{
// For os2/testing: the next `count` allocations of new memory objects fail with
// ERROR_NOT_ENOUGH_MEMORY.
void FailNextAllocations(ULONG count);
} // namespace os2
