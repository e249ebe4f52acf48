/*
 * Keeps one process-wide list of service hooks sorted by rank. Registration inserts under the
 * lock; a run walks its own copy from the lowest rank up, at shutdown too, so a hook registered
 * during a run is first called by the next one.
 */
#include "os2/pm/PmServices.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace os2::pm
{
namespace
{
struct Registry
{
    std::mutex mutex;
    std::vector<ServiceHooks> hooks; // by rank
};

Registry& R()
{
    // Built on first use, because files register from static initialisers whose order is not
    // fixed, and never deleted.
    static Registry* r = new Registry;
    return *r;
}

// A copy, so that a hook may run window-manager calls that register nothing meanwhile.
std::vector<ServiceHooks> Hooks()
{
    std::lock_guard lock(R().mutex);
    return R().hooks;
}
} // namespace

bool RegisterService(const ServiceHooks& hooks)
{
    std::lock_guard lock(R().mutex);
    auto& list = R().hooks;
    // Equal ranks keep their registration order.
    list.insert(std::upper_bound(list.begin(), list.end(), hooks,
                                 [](const ServiceHooks& a, const ServiceHooks& b)
                                 { return a.rank < b.rank; }),
                hooks);
    return true;
}

void RunFirstAnchorHooks()
{
    for (const ServiceHooks& h : Hooks())
        if (h.firstAnchor)
            h.firstAnchor();
}

void RunLastAnchorHooks()
{
    for (const ServiceHooks& h : Hooks())
        if (h.lastAnchor)
            h.lastAnchor();
}

void RunWindowDestroyedHooks(HWND hwnd)
{
    for (const ServiceHooks& h : Hooks())
        if (h.windowDestroyed)
            h.windowDestroyed(hwnd);
}
} // namespace os2::pm
