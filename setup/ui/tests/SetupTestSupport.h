// The installer's windows in the test's own process: the GUI library started under the
// installer's application object, with its resource module (built beside the test program)
// as the current one, and the window manager's driver on the virtual clock.
#pragma once

#include "gui/app/LibInit.h"
#include "gui/app/main/AppMain.h"
#include "gui/base/LuData.h"
#include "gui/base/ResMgr.h"
#include "gui/base/System.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/PmDriver.h"
#include "os2/testing/PmGTest.h"
#include "setup/ui/SetupApp.h"
#include "tools/memory/Locks.h"

#include <gtest/gtest.h>

namespace setuptest
{
class SetupTest : public ::testing::Test
{
public:
    ~SetupTest() override
    {
        if (m_multiThread)
            EnableMultiThread(FALSE);
    }
    void SetUp() override
    {
        EnableMultiThread(TRUE);
        m_multiThread = true;
        os2::testing::Reset();
        ASSERT_TRUE(InitPresentation());
        // As the program's Main sets them.
        Application::EnableLULook();
        Application::SetAppFont(System::GetStandardFont(1));
        m_mgr = ResMgr::CreateResMgr(String("set342"), 1033);
        ASSERT_NE(m_mgr, nullptr) << "SET34201.DLL beside the test program";
        Resource::SetResManager(m_mgr);
    }
    void TearDown() override
    {
        Resource::SetResManager(nullptr);
        delete m_mgr;
        LUDATA* d = GetLUData();
        d->appWindow = nullptr;
        DeInitLU();
        WinDestroyMsgQueue(d->hmq);
        WinTerminate(d->hab);
        os2::testing::Reset();
    }

    SetupApp app;
    os2::testing::PmDriver driver{os2::testing::FailTestWhenStuck()};

private:
    ResMgr* m_mgr = nullptr;
    bool m_multiThread = false;
};
} // namespace setuptest
