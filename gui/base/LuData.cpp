/*
 * Holds the process's single LUDATA pointer, null until SetLUData, and reads the system's
 * millisecond counter.
 */
#include "gui/base/LuData.h"

#include "os2/DosSystem.h"

namespace
{
LUDATA* g_data = nullptr;
}

void SetLUData(LUDATA* data)
{
    g_data = data;
}

LUDATA* GetLUData()
{
    return g_data;
}

ULONG GetSystemTicks()
{
    ULONG ms = 0;
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms);
    return ms;
}
