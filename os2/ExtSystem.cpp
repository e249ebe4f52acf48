/*
 * Keeps process-wide replacements for the processor type, system values and environment variables,
 * all behind one mutex. Setters store a replacement, and the lookups return false when there is
 * none, which leaves the caller to use the machine's own value. Environment texts are handed out
 * as raw pointers that outlive the lock, so replaced or cleared ones are parked in a retired list.
 * Only ResetSystemOverrides frees them, and no pointer obtained earlier may be used after it.
 */
#include "os2/ExtSystem.h"

#include "os2/Os2Errors.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr ULONG kProcessorType = 4;

std::mutex g_mutex;
ULONG g_processorType = kProcessorType;
std::map<ULONG, ULONG> g_sysValues;
// Values are held by pointer so that a text handed out by DosScanEnv stays put when other
// variables are set; a replaced value is kept until the reset, like the environment block's.
std::map<std::string, std::shared_ptr<std::optional<std::string>>> g_environment;
std::vector<std::shared_ptr<std::optional<std::string>>> g_retired;
} // namespace

APIRET ExtQueryProcessorType(PULONG type)
{
    if (!type)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    *type = g_processorType;
    return NO_ERROR;
}

namespace os2
{
bool SysValueOverride(ULONG index, ULONG& value)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_sysValues.find(index);
    if (it == g_sysValues.end())
        return false;
    value = it->second;
    return true;
}

bool EnvironmentOverride(PCSZ name, PCSZ* value)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_environment.find(name);
    if (it == g_environment.end())
        return false;
    *value = *it->second ? (*it->second)->c_str() : nullptr;
    return true;
}

void SetProcessorType(ULONG type)
{
    std::lock_guard lock(g_mutex);
    g_processorType = type;
}

void SetSysValueOverride(ULONG index, ULONG value)
{
    std::lock_guard lock(g_mutex);
    g_sysValues[index] = value;
}

void SetEnvironmentOverride(const char* name, const char* value)
{
    std::lock_guard lock(g_mutex);
    auto& slot = g_environment[name];
    // A name not seen before gets an empty slot from operator[], so there is nothing to retire.
    if (slot)
        g_retired.push_back(slot);
    slot = std::make_shared<std::optional<std::string>>();
    // With a null value the optional stays empty: the entry exists and EnvironmentOverride reports
    // the variable as absent, unlike ClearEnvironmentOverride, which drops the entry.
    if (value)
        *slot = std::string(value);
}

void ClearEnvironmentOverride(const char* name)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_environment.find(name);
    if (it == g_environment.end())
        return;
    g_retired.push_back(it->second);
    g_environment.erase(it);
}

void ResetSystemOverrides()
{
    std::lock_guard lock(g_mutex);
    g_processorType = kProcessorType;
    g_sysValues.clear();
    g_environment.clear();
    g_retired.clear();
}
} // namespace os2
