// The desktop on a presentation's screen, probed the same way headless and under an X server:
// where it shows (corners, centre, a window's place once the window has gone) it has its colour.
#pragma once

#include "os2/gpi/Gpi.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/PmGTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace desktopscene
{
struct Point
{
    LONG x, y;
};

// The screen's corners and centre.
inline const std::vector<Point>& Corners()
{
    static const std::vector<Point> points = {{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 384}};
    return points;
}

// A window's place (see OpenWindow): its corners, centre, and the screen beyond it.
inline const std::vector<Point>& WindowPlace()
{
    static const std::vector<Point> points = {{300, 200}, {599, 200}, {300, 449}, {599, 449}, {450, 325},
                                              {299, 325}, {600, 325}, {0, 0},     {1023, 767}};
    return points;
}

inline LONG DesktopColour()
{
    return WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0);
}

inline MRESULT SolidProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PAINT)
    {
        RECTL r{};
        const HPS hps = WinBeginPaint(hwnd, 0, &r);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &r, 0xC00000);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A red 300 x 250 window at (300, 200), painted; 0 on failure.
inline HWND OpenWindow(HAB hab, os2::testing::PmDriver& driver)
{
    if (!WinRegisterClass(hab, "SOLID", &SolidProc, 0, 0))
        return 0;
    const HWND w = WinCreateWindow(HWND_DESKTOP, "SOLID", "", WS_VISIBLE, 300, 200, 300, 250, 0, HWND_TOP, 0,
                                   nullptr, nullptr);
    driver.Pump();
    return w;
}

// The colour each point shows through `probe` (a screen pixel reader), against one colour.
template <class Probe> std::vector<LONG> Seen(const std::vector<Point>& points, Probe probe)
{
    std::vector<LONG> out;
    for (const Point& p : points)
        out.push_back(static_cast<LONG>(probe(p.x, p.y)));
    return out;
}

// A presentation on this thread (an anchor block and a queue) from set-up to tear-down; a test
// may stop and start it again.
class Presentation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        os2::testing::Reset();
        os2::testing::SetMsCount(1000);
        Start();
    }
    void TearDown() override
    {
        Stop();
        os2::testing::Reset();
    }
    void Start()
    {
        m_hab = WinInitialize(0);
        ASSERT_NE(WinCreateMsgQueue(m_hab, 60), 0u);
    }
    void Stop()
    {
        if (m_hab)
            WinTerminate(m_hab);
        m_hab = 0;
    }

    os2::testing::PmDriver m_driver{os2::testing::FailTestWhenStuck()};
    HAB m_hab = 0;
};

inline std::vector<LONG> All(const std::vector<Point>& points, LONG colour)
{
    return std::vector<LONG>(points.size(), colour);
}
} // namespace desktopscene
