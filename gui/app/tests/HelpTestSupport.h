// A library application with help files on drive C, a Help object that records what it is asked,
// and windows that record the help they are asked for.
#pragma once

#include "gui/app/Help.h"
#include "gui/app/HelpFilter.h"
#include "gui/app/HelpTipWindow.h"
#include "gui/app/tests/AppTestSupport.h"
#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/testing/HelpTesting.h"

#include <string>
#include <vector>

namespace helptest
{
// Records each call and hands numeric starts on to the real Help, so the requests still reach the
// Help Manager.
class TestHelp : public Help
{
public:
    using Help::Start;
    // This override alone would hide the String overload, hence the using declaration. Starts by
    // name are not recorded.
    BOOL Start(ULONG id) override
    {
        started.push_back(id);
        return Help::Start(id);
    }
    String GetHelpText(ULONG id) override
    {
        textAsked.push_back(id);
        // Any id but 77 has no text.
        return id == 77 ? String("Seventy-seven") : String();
    }
    std::vector<ULONG> started;
    std::vector<ULONG> textAsked;
};

struct Asked
{
    USHORT mode;
    Point pos;
    bool running; // the help request flag was set
};

class HelpWindow : public Window
{
public:
    using Window::Window;
    void RequestHelp(const HelpEvent& event) override
    {
        // Copied during the call, because the running flag is cleared by the time the caller can
        // look.
        asked.push_back(
            {event.GetMode(), event.GetMousePosPixel(), GetLUData()->helpState.helpRequestRunning != 0});
        if (passOn)
            Window::RequestHelp(event);
    }
    std::vector<Asked> asked;
    // While off, the request ends here; the tip tests switch it on to get real balloons.
    bool passOn = false;
};

inline void MakeHostFile(const char* name)
{
    HFILE h;
    ULONG action;
    // Replacing an existing file makes repeated calls harmless. A failed open is ignored, so the
    // directory must exist beforehand.
    if (DosOpen(name, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) == 0)
        DosClose(h);
}

class HelpTest : public apptest::AppTest
{
public:
    void SetUp() override
    {
        AppTest::SetUp();
        DosCreateDir("C:\\APP", nullptr);
        MakeHostFile("C:\\APP\\SETUP.HLP");
        help.SetHelpFile("C:\\APP\\SETUP.HLP");
        Application::SetHelp(&help);
        // Last, so that a test starts with an empty record.
        os2::testing::ClearHelpRequests();
    }
    void TearDown() override
    {
        SetHelpMenuRoutes({});
        SetMessBoxHelpHandler(nullptr);
        // Detached before the base teardown, while the member is still alive.
        Application::SetHelp(nullptr);
        AppTest::TearDown();
    }
    std::vector<ULONG> Kinds() const
    {
        std::vector<ULONG> out;
        for (const auto& r : os2::testing::HelpRequests())
            out.push_back(r.kind);
        return out;
    }

    // Declared before help, so it is constructed first and destroyed last.
    os2::testing::FreshRoot root;
    TestHelp help;
};
} // namespace helptest
