/*
 * Answers window system requests with empty results, asks the system itself for the processor and
 * version, and collects warning text ids in one list that a mutex guards.
 */
#include "setup/services/PendingServices.h"

#include "os2/DosSystem.h"
#include "os2/Os2Extensions.h"

#include <mutex>

namespace
{
std::mutex g_warningMutex;
std::vector<USHORT> g_warnings;
} // namespace

HAB PendingAnchorBlock()
{
    return 0;
}

HMQ PendingMessageQueue()
{
    return 0;
}

USHORT PendingCpuType()
{
    ULONG type = 0;
    if (ExtQueryProcessorType(&type) != 0)
        return 0;
    return static_cast<USHORT>(type);
}

USHORT PendingGuiVersion()
{
    ULONG version[2] = {0, 0};
    if (DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_MINOR, version, sizeof version) != 0)
        return 0;
    // OS/2 2.11 reports 20 and 11, which gives 211.
    return static_cast<USHORT>(version[0] * 10 + version[1]);
}

void PendingSystemWarning(Window*, USHORT textId)
{
    std::lock_guard lock(g_warningMutex);
    g_warnings.push_back(textId);
}

std::vector<USHORT> PendingSystemWarnings()
{
    std::lock_guard lock(g_warningMutex);
    // The copy is made under the lock, so the caller can walk it while other threads add warnings.
    return g_warnings;
}

void ClearPendingSystemWarnings()
{
    std::lock_guard lock(g_warningMutex);
    g_warnings.clear();
}

BOOL PendingLoadPointerResource(USHORT, std::vector<BYTE>& data)
{
    // Emptied so that old contents are not taken for a loaded resource.
    data.clear();
    return FALSE;
}

void PendingSetIconHandle(PendingIcon& icon, HPOINTER handle)
{
    icon.handle = handle;
}

String ApplicationProgramPath()
{
    return String();
}
