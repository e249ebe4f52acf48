// Presentation spaces of windows: origin at the window's lower left on the screen, drawing cut
// to the window and its parents.
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

namespace
{
MRESULT PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(GpiWindows, WindowPSDrawsInsideTheWindow)
{
    os2::testing::Reset();
    os2::testing::ResetGraphics();
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 10);
    ASSERT_NE(hmq, 0u);
    ASSERT_TRUE(WinRegisterClass(hab, "PLAIN", &PlainProc, 0, 0));
    const HWND parent = WinCreateWindow(HWND_DESKTOP, "PLAIN", "", WS_VISIBLE, 100, 200, 50, 40, 0, HWND_TOP,
                                        1, nullptr, nullptr);
    const HWND child =
        WinCreateWindow(parent, "PLAIN", "", WS_VISIBLE, 30, 10, 40, 40, 0, HWND_TOP, 2, nullptr, nullptr);
    ASSERT_NE(child, 0u);
    const HPS ps = WinGetPS(child);
    ASSERT_NE(ps, 0u);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(ps, 0xFF0000);
    POINTL a{-10, -10}, b{100, 100};
    GpiMove(ps, &a);
    GpiBox(ps, DRO_FILL, &b, 0, 0);
    // The child covers x 130..169, y 210..249 on the screen; the parent stops at x 149, y 239.
    EXPECT_EQ(os2::testing::ProbeScreen(130, 210), 0xFF0000u);
    EXPECT_EQ(os2::testing::ProbeScreen(149, 239), 0xFF0000u);
    // Beyond them the desktop shows.
    const ULONG desktop = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0));
    EXPECT_EQ(os2::testing::ProbeScreen(150, 220), desktop);
    EXPECT_EQ(os2::testing::ProbeScreen(140, 240), desktop);
    EXPECT_EQ(os2::testing::ProbeScreen(129, 220), desktop);
    POINTL origin{0, 0};
    EXPECT_EQ(GpiQueryPel(ps, &origin), 0xFF0000);
    EXPECT_TRUE(WinReleasePS(ps));
    EXPECT_EQ(WinGetPS(0x12345), 0u);
    WinDestroyWindow(parent);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    os2::testing::ResetGraphics();
    os2::testing::Reset();
}
TEST(GpiWindows, TheFirstBlitOfAWindowPSLandsInTheWindow)
{
    os2::testing::Reset();
    os2::testing::ResetGraphics();
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 10);
    ASSERT_TRUE(WinRegisterClass(hab, "PLAIN", &PlainProc, 0, 0));
    const HWND window = WinCreateWindow(HWND_DESKTOP, "PLAIN", "", WS_VISIBLE, 100, 200, 50, 40, 0, HWND_TOP,
                                        1, nullptr, nullptr);
    // A red 10 x 10 memory source.
    const HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{0, 0};
    const HPS memory = GpiCreatePS(0, dc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 info{};
    info.cbFix = sizeof info;
    info.cx = 10;
    info.cy = 10;
    info.cPlanes = 1;
    info.cBitCount = 24;
    const HBITMAP bitmap = GpiCreateBitmap(memory, &info, 0, nullptr, nullptr);
    GpiSetBitmap(memory, bitmap);
    GpiCreateLogColorTable(memory, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(memory, 0xFF0000);
    POINTL a{0, 0}, b{9, 9};
    GpiMove(memory, &a);
    GpiBox(memory, DRO_FILL, &b, 0, 0);
    // The window PS's first call is the blit: it must take the window's origin first.
    const HPS ps = WinGetPS(window);
    POINTL pts[3] = {{5, 5}, {15, 15}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(ps, memory, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(os2::testing::ProbeScreen(105, 205), 0xFF0000u);
    EXPECT_EQ(os2::testing::ProbeScreen(5, 5),
              static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0)));
    WinReleasePS(ps);
    GpiSetBitmap(memory, 0);
    GpiDeleteBitmap(bitmap);
    GpiDestroyPS(memory);
    DevCloseDC(dc);
    WinDestroyWindow(window);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    os2::testing::ResetGraphics();
    os2::testing::Reset();
}
} // namespace
