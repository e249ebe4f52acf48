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
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/PmDriver.h"
#include "os2/testing/PmGTest.h"
#include "setup/ui/SetupApp.h"
#include "tools/memory/Locks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setuptest
{
// The screen's pixel at a window's output point.
inline ULONG ProbeWindow(const Window& window, LONG x, LONG y)
{
    const Point s = window.OutputToScreenPixel(Point(x, y));
    return os2::testing::ProbeScreen(s.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.Y() - 1);
}

// Every pixel of the window's output area, row by row.
inline std::vector<ULONG> Shot(const Window& window)
{
    const Size out = window.GetOutputSizePixel();
    std::vector<ULONG> pixels;
    pixels.reserve(std::size_t(out.Width() * out.Height()));
    for (LONG y = 0; y < out.Height(); ++y)
        for (LONG x = 0; x < out.Width(); ++x)
            pixels.push_back(ProbeWindow(window, x, y));
    return pixels;
}

// How many pixels differ, and where the first is.
inline std::string Differences(const Window& window, const std::vector<ULONG>& a, const std::vector<ULONG>& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    const LONG width = window.GetOutputSizePixel().Width();
    std::size_t count = 0, first = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && count++ == 0)
            first = i;
    if (count == 0)
        return "";
    return std::to_string(count) + " pixels, first at " + std::to_string(LONG(first) % width) + "," +
           std::to_string(LONG(first) / width);
}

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
