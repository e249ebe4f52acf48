/*
 * Sets overrides for environment variables, processor type and system values through the os2
 * functions. Of these only ScopedEnv remembers the earlier state and puts it back; the others stay
 * until something else changes them.
 */
#include "os2/testing/MachineTesting.h"

#include "os2/DosSystem.h"
#include "os2/ExtSystem.h"

namespace os2::testing
{
void SetEnvironment(const char* name, const char* value)
{
    // A null value becomes an empty string here, because nullptr would make the name absent.
    os2::SetEnvironmentOverride(name, value ? value : "");
}

void UnsetEnvironment(const char* name)
{
    os2::SetEnvironmentOverride(name, nullptr);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name)
{
    PCSZ previous = nullptr;
    // Three earlier states must stay distinct: no override, an override with a value, and an
    // override that makes the name absent (null).
    m_hadOverride = os2::EnvironmentOverride(name, &previous);
    m_hadValue = previous != nullptr;
    if (previous)
        m_previous = previous;
    os2::SetEnvironmentOverride(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (!m_hadOverride)
        os2::ClearEnvironmentOverride(m_name.c_str());
    else
        os2::SetEnvironmentOverride(m_name.c_str(), m_hadValue ? m_previous.c_str() : nullptr);
}

void SetProcessorType(ULONG type)
{
    os2::SetProcessorType(type);
}

void SetVersion(ULONG major, ULONG minor)
{
    os2::SetSysValueOverride(QSV_VERSION_MAJOR, major);
    os2::SetSysValueOverride(QSV_VERSION_MINOR, minor);
}

void SetTotalMemory(ULONG bytes)
{
    os2::SetSysValueOverride(QSV_TOTPHYSMEM, bytes);
}
} // namespace os2::testing
