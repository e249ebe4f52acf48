// Extensions of the stand-in for the machine itself: what the libraries above would learn from the
// processor or the hardware, which the host cannot tell the way OS/2 did, and the values tests
// give the machine in place of the host's (environment, processor, version, memory).
#pragma once

#include "os2/Os2Types.h"

// The processor type that the system layer's instruction probe finds on OS/2: 2, 3 or 4. The
// stand-in's machine answers 4 unless a test set another.
APIRET ExtQueryProcessorType(PULONG type);

namespace os2
{
// Values set for the life of a test (os2/testing), consulted before the host's.
bool SysValueOverride(ULONG index, ULONG& value);
// Found: *value is the set value, or null when the variable is made absent.
bool EnvironmentOverride(PCSZ name, PCSZ* value);

void SetProcessorType(ULONG type);
void SetSysValueOverride(ULONG index, ULONG value);
void SetEnvironmentOverride(const char* name, const char* value);
void ResetSystemOverrides();
} // namespace os2
