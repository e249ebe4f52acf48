/*
 * Installs or removes the test driver's hooks in the shared window-manager state, both under its
 * mutex.
 */
#include "os2/pm/PmControl.h"

#include "os2/pm/PmState.h"

namespace os2::pm
{
void SetDriver(const DriverSettings& settings)
{
    std::lock_guard lock(Pm().mutex);
    DriverHooks& d = Pm().driver;
    d.active = true;
    d.runStep = settings.runStep;
    d.stuck = settings.stuck;
    d.spy = settings.spy;
    d.defaulted = settings.defaulted;
    d.graceMs = settings.graceMs;
    d.stepsOnly = settings.stepsOnly;
    // Threads already waiting must wake to see the new driver.
    WakeAllQueuesLocked();
}

void ClearDriver()
{
    std::lock_guard lock(Pm().mutex);
    Pm().driver = DriverHooks{};
}
} // namespace os2::pm
