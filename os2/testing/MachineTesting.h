// Test controls for the machine the stand-in reports: environment variables, processor type,
// system version and physical memory. os2::testing::Reset puts the host's values back.
#pragma once

#include "os2/Os2Types.h"

#include <string>

namespace os2::testing
{
// DosScanEnv finds `value` for the name; UnsetEnvironment makes the name absent even when the
// machine's CONFIG.SYS sets it.
void SetEnvironment(const char* name, const char* value);
void UnsetEnvironment(const char* name);
void SetProcessorType(ULONG type);

// Sets (nullptr: removes) an environment variable for the guard's life, then puts back what was
// there before.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_hadOverride = false;
    bool m_hadValue = false;
    std::string m_previous;
};
// QSV_VERSION_MAJOR and QSV_VERSION_MINOR (20 and 45 stand for OS/2 4.5).
void SetVersion(ULONG major, ULONG minor);
// QSV_TOTPHYSMEM in bytes.
void SetTotalMemory(ULONG bytes);
} // namespace os2::testing
