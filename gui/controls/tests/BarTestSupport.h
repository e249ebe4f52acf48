// The fixture of the bar and split tests: distinct system colours so that a pixel says which pen
// drew it, and mouse input at a window's output pixels.
#pragma once

#include "gui/controls/tests/ControlTestSupport.h"

#include "os2/gpi/Gpi.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"

#include <vector>

namespace bartest
{
inline constexpr ULONG kLight = 0xF0F0F0;
inline constexpr ULONG kDark = 0x404040;
inline constexpr ULONG kWindow = 0xFFFFE0;
inline constexpr ULONG kBlack = 0x000000;
inline constexpr ULONG kHighlight = 0x0000C0;

class BarTest : public ctltest::ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        const std::pair<LONG, LONG> sys[] = {
            {SYSCLR_BUTTONMIDDLE, 0x808080},
            {SYSCLR_BUTTONLIGHT, static_cast<LONG>(kLight)},
            {SYSCLR_BUTTONDARK, static_cast<LONG>(kDark)},
            {SYSCLR_SHADOW, 0x101010},
            {SYSCLR_WINDOW, static_cast<LONG>(kWindow)},
            {SYSCLR_HILITEBACKGROUND, static_cast<LONG>(kHighlight)},
            {SYSCLR_WINDOWTEXT, 0x200000},
        };
        for (const auto& [which, rgb] : sys)
            WinSetSysColors(HWND_DESKTOP, 0, LCOLF_CONSECRGB, which, 1, &rgb);
    }
    static ULONG Pixel(const Window& w, LONG x, LONG y) { return w.GetPixel(Point(x, y)).GetPackedRGB(); }
    // A mouse message at output pixel (x, y) of the window, then the queue pumped.
    void Mouse(const Window& w, LONG x, LONG y, ULONG msg, USHORT kc = 0)
    {
        const Point s = w.OutputToScreenPixel(Point(x, y));
        driver.InjectMouse(s.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.Y() - 1, msg, kc);
        Pump();
    }
    // Two presses within the double-click time; the second reaches the window with 2 clicks.
    void DoubleClick(const Window& w, LONG x, LONG y)
    {
        Mouse(w, x, y, WM_BUTTON1DOWN);
        Mouse(w, x, y, WM_BUTTON1UP);
        driver.Advance(10);
        Mouse(w, x, y, WM_BUTTON1DOWN);
        Mouse(w, x, y, WM_BUTTON1UP);
        driver.Advance(static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME)) + 1);
    }
    void Key(USHORT vk)
    {
        driver.Key(vk);
        Pump();
    }
};

// A pixel a scene expects at a point of one of its windows.
struct ScreenProbe
{
    const Window* window;
    Point at;
    ULONG expected;
};

// The probes' screen points (PM orientation).
inline std::vector<POINTL> ProbeScreenPoints(const std::vector<ScreenProbe>& probes)
{
    std::vector<POINTL> points;
    const LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    for (const ScreenProbe& p : probes)
    {
        const Point s = p.window->OutputToScreenPixel(p.at);
        points.push_back(POINTL{s.X(), h - s.Y() - 1});
    }
    return points;
}

// What the framebuffer holds at the probes' points.
inline std::vector<ULONG> ProbeColours(const std::vector<ScreenProbe>& probes)
{
    std::vector<ULONG> got;
    for (const POINTL& p : ProbeScreenPoints(probes))
        got.push_back(os2::testing::ProbeScreen(p.x, p.y));
    return got;
}

inline std::vector<ULONG> ExpectedColours(const std::vector<ScreenProbe>& probes)
{
    std::vector<ULONG> expected;
    for (const ScreenProbe& p : probes)
        expected.push_back(p.expected);
    return expected;
}
} // namespace bartest
