/*
 * Posts one message to each of the desktop's children from a copy of their list, so the window
 * manager's lock is free again during posting.
 */
#include "os2/pm/WinSysNotify.h"

#include "os2/pm/PmState.h"
#include "os2/pm/WinQueue.h"

#include <mutex>
#include <vector>

namespace os2::pm
{
void PostToTopLevelWindows(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    std::vector<HWND> targets;
    {
        std::lock_guard lock(Pm().mutex);
        if (const std::vector<HWND>* children = ChildListLocked(HWND_DESKTOP))
            targets = *children;
    }
    for (HWND h : targets)
        WinPostMsg(h, msg, mp1, mp2);
}
} // namespace os2::pm
