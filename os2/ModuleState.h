// What the stand-in's test support and pointer calls read of the resource modules.
#pragma once

#include "os2/Os2Types.h"

#include "os2/DosModules.h"

#include <map>
#include <string>
#include <vector>

namespace os2
{
// Where the program lives (its bundle of own resources and the first place for modules); empty:
// the running executable.
void SetProgramPath(const std::string& hostPath);
ULONG ModuleLoadCount(HMODULE hmod);
ULONG LoadedModuleCount(); // registered modules not counted
ULONG OpenResourceCount();
// The program's own resources (module handle 0) from bytes instead of its file; FALSE (and no
// resources) when they are no sound bundle. Until the next SetProgramPath.
BOOL SetProgramBundle(const BYTE* data, ULONG size);
// Whether the bytes are a sound bundle.
BOOL IsSoundBundle(const BYTE* data, ULONG size);
// A copy of one record, without handing out a block.
bool ResourceBytes(HMODULE hmod, USHORT type, USHORT name, std::vector<BYTE>& bytes);
// A module of code entries by name (the stand-in's system modules and the tests' fakes): found
// by DosLoadModule under its plain name and held until removed or reset. Replaces one of the
// same name. The handle.
HMODULE InstallCodeModule(const std::string& name, const std::map<std::string, PFN>& procs);
void RemoveCodeModule(const std::string& name);
void ResetCodeModules();
} // namespace os2
