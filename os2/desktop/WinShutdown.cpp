/*
 * Appends each shutdown request to a list under a mutex and reports success. Readers get a copy of
 * the list, so later requests or a reset leave theirs unchanged.
 */
#include "os2/desktop/WinShutdown.h"

#include <mutex>

namespace
{
std::mutex g_mutex;
std::vector<os2::ShutdownRecord> g_requests;
} // namespace

BOOL WinShutdownSystem(HAB hab, HMQ hmq)
{
    std::lock_guard lock(g_mutex);
    g_requests.push_back({hab, hmq});
    return TRUE;
}

namespace os2
{
std::vector<ShutdownRecord> ShutdownRequests()
{
    std::lock_guard lock(g_mutex);
    return g_requests;
}

void ResetShutdownRequests()
{
    std::lock_guard lock(g_mutex);
    g_requests.clear();
}
} // namespace os2
