// The GUI library started under an application object, as the installer has it while the
// services run: its anchor block and queue, message boxes, and the program's own resources.
#pragma once

#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/main/AppMain.h"
#include "gui/base/LuData.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/ModuleTesting.h"

#include <string>
#include <vector>

namespace servicestest
{
class ServicesApp : public Application
{
public:
    void Main(int, char**) override {}
    void Exception(short code) override { exceptions.push_back(code); }
    std::vector<short> exceptions;
};

// A string record of the program's resources: header, then the text padded to a word.
inline os2::testing::BundleRecord StringRecord(USHORT id, const std::string& text)
{
    const USHORT size = static_cast<USHORT>(8 + ((text.size() + 2) & ~size_t{1}));
    std::vector<BYTE> bytes = {BYTE(id),   BYTE(id >> 8),   0x11,       0x01,
                               BYTE(size), BYTE(size >> 8), BYTE(size), BYTE(size >> 8)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.resize(size, 0);
    return {273, id, bytes};
}

// The library started under an application object of class App. Start() after the machine
// values and drives are in place (the library reads them at its start); starting again first
// ends the running library, and the library ends with the object.
template <class App> class GuiSession
{
public:
    GuiSession() = default;
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;
    ~GuiSession() { Stop(); }

    bool Start()
    {
        Stop();
        m_started = InitPresentation() != FALSE;
        return m_started;
    }
    void Stop()
    {
        if (!m_started)
            return;
        m_started = false;
        LUDATA* d = GetLUData();
        DeInitLU();
        WinDestroyMsgQueue(d->hmq);
        WinTerminate(d->hab);
        d->hmq = 0;
        d->hab = 0;
    }
    HAB Hab() const { return GetLUData()->hab; }
    HMQ Hmq() const { return GetLUData()->hmq; }

    App app;

private:
    bool m_started = false;
};
using ServicesGui = GuiSession<ServicesApp>;
} // namespace servicestest
