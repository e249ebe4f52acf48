// Inside the stand-in: the values tests give the machine in place of the host's (environment,
// processor, version, memory), consulted by the system calls and by the extensions header.
#pragma once

#include "os2/Os2Extensions.h"
#include "os2/Os2Types.h"

namespace os2
{
// Values set for the life of a test (os2/testing), consulted before the machine's own (the
// host's for system values, CONFIG.SYS's for the environment).
bool SysValueOverride(ULONG index, ULONG& value);
// Found: *value is the set value, or null when the variable is made absent.
bool EnvironmentOverride(PCSZ name, PCSZ* value);

void SetProcessorType(ULONG type);
void SetSysValueOverride(ULONG index, ULONG value);
void SetEnvironmentOverride(const char* name, const char* value);
// The machine's own value of the variable counts again.
void ClearEnvironmentOverride(const char* name);
void ResetSystemOverrides();
} // namespace os2
