// Resource modules: DosLoadModule, DosFreeModule, DosQueryModuleHandle, DosGetResource and
// DosFreeResource over the stand-in's bundle files (os2/ResourceBundle.h).
// A module name without a path is the file NAME.DLL, looked for beside the program and then in
// each directory of LIBPATH (CONFIG.SYS of the root; "." is the current directory); a name with a
// drive or a backslash is that file. Module handle 0 is the program's own resources: the bundle
// beside the program named after it with the extension ".RES" (none: no resources).
#pragma once

#include "os2/Os2Types.h"

// An entry point of a module, cast by the caller to its type.
using PFN = void (*)();

// Resource types of pointers and bitmaps.
inline constexpr ULONG RT_POINTER = 1;
inline constexpr ULONG RT_BITMAP = 2;

// ERROR_MOD_NOT_FOUND when no file is found, ERROR_BAD_FORMAT when it is no sound bundle. Loading
// a module that is loaded already (a plain name by its name, a name with a path by its file)
// counts one more load. The failure buffer receives the name
// that failed (cut to its length).
APIRET DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, PHMODULE phmod);
// One load less; the module goes at its last. ERROR_INVALID_HANDLE for an unknown handle.
APIRET DosFreeModule(HMODULE hmod);
// The handle of a loaded or registered module by its name (no extension, no path), without
// loading: ERROR_MOD_NOT_FOUND when there is none.
APIRET DosQueryModuleHandle(PCSZ pszModName, PHMODULE phmod);
// A copy of the record, valid until DosFreeResource (also after the module went).
// ERROR_INVALID_HANDLE for an unknown module, ERROR_INVALID_PARAMETER for a missing record.
APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb);
APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pcb);
// ERROR_INVALID_PARAMETER for a pointer DosGetResource did not give.
APIRET DosFreeResource(PVOID pb);
// The entry of a module by its name (ordinal 0). ERROR_INVALID_HANDLE for an unknown module,
// ERROR_PROC_NOT_FOUND for a name it does not export (and for every ordinal).
APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn);
