// The installer's side of a run for the engine's tests and benchmarks: an application object
// and the started GUI library, as the installer has them while its engine runs (the engine
// dispatches waiting messages between its steps and asks for disks in message boxes).
#pragma once

#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/main/AppMain.h"
#include "gui/base/LuData.h"
#include "os2/pm/WinQueue.h"
#include "setup/services/tests/ServicesGui.h"

#include <functional>
#include <vector>

namespace enginetest
{
class EngineApp : public Application
{
public:
    void Main(int, char**) override {}
    void UserEvent(ULONG id, void*) override
    {
        userEvents.push_back(id);
        if (onUserEvent)
            onUserEvent(id);
    }

    std::vector<ULONG> userEvents;
    std::function<void(ULONG)> onUserEvent;
};

// Start() after the drives are in place (the library reads the system profile); the library
// ends with the object.
using EngineGui = servicestest::GuiSession<EngineApp>;
} // namespace enginetest
