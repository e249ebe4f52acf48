// Painting: update regions handed to WinBeginPaint, clipping of window PSs, frames erasing their
// clients, WinScrollWindow, WinUpdateWindow and the update lock, checked on the screen's pixels.
#include "os2/pm/tests/PaintScene.h"
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiMetaHooks.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace pmtest;
using os2::testing::ProbeScreen;

namespace
{
constexpr ULONG kRed = 0xFF0000, kBlue = 0x0000FF, kGrey = 0x404040, kGreen = 0x00FF00;
constexpr ULONG kNone = 0xFFFFFFFF; // paints nothing

HPS Rgb(HPS hps)
{
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    return hps;
}

// "PAINT" windows fill what they are asked to repaint with the colour in window word 0 (unless
// kNone), answer WM_ERASEBACKGROUND with word 8 and keep
// the rectangle they were given in word 4 (a RECTL*, when set).
MRESULT PaintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    {
        std::lock_guard lock(g_seenMutex);
        g_seen.push_back({hwnd, msg, LONGFROMMP(mp1)});
    }
    if (msg == WM_PAINT)
    {
        RECTL rect{};
        const HPS hps = Rgb(WinBeginPaint(hwnd, 0, &rect));
        RECTL whole{};
        WinQueryWindowRect(hwnd, &whole);
        if (const ULONG colour = WinQueryWindowULong(hwnd, 0); colour != kNone)
            WinFillRect(hps, &whole, static_cast<LONG>(colour));
        WinEndPaint(hps);
        if (auto* out = static_cast<RECTL*>(WinQueryWindowPtr(hwnd, 4)))
            *out = rect;
        return nullptr;
    }
    if (msg == WM_ERASEBACKGROUND)
        return MRFROMLONG(WinQueryWindowULong(hwnd, 8));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Counts the screen pixels of a colour in a rectangle (screen coordinates).
LONG CountScreen(LONG x0, LONG y0, LONG x1, LONG y1, ULONG rgb)
{
    LONG n = 0;
    for (LONG y = y0; y < y1; ++y)
        for (LONG x = x0; x < x1; ++x)
            n += ProbeScreen(x, y) == rgb ? 1 : 0;
    return n;
}

std::vector<ULONG> Numbers(const std::vector<Seen>& seen, HWND only)
{
    std::vector<ULONG> out;
    for (const Seen& s : seen)
        if (s.hwnd == only)
            out.push_back(s.msg);
    return out;
}

class PmPaintTest : public PmTest
{
protected:
    void SetUp() override
    {
        PmTest::SetUp();
        os2::testing::ResetGraphics();
        os2::gpi::FillScreen(kGrey);
        ASSERT_TRUE(WinRegisterClass(m_hab, "PAINT", &PaintProc, 0, 12));
    }
    void TearDown() override
    {
        PmTest::TearDown();
        os2::testing::ResetGraphics();
    }
    HWND Paint(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG colour, ULONG style = WS_VISIBLE)
    {
        const HWND h =
            WinCreateWindow(parent, "PAINT", "", style, x, y, cx, cy, 0, HWND_TOP, 0, nullptr, nullptr);
        WinSetWindowULong(h, 0, colour);
        return h;
    }
};

// A shown "PAINT" frame with a sizing border and a title bar at 100,100, 200 x 150, whose client
// (in `client`) paints nothing.
HWND BorderedFrame(HWND& client)
{
    ULONG fcf = FCF_SIZEBORDER | FCF_TITLEBAR;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "PAINT", "T", 0, 0, 0, &client);
    WinSetWindowULong(client, 0, kNone);
    WinSetWindowPos(frame, 0, 100, 100, 200, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    return frame;
}
} // namespace

TEST_F(PmPaintTest, InvalidatingASquareRepaintsThatSquareOnly)
{
    const HWND w = Paint(HWND_DESKTOP, 10, 20, 100, 100, kRed);
    RECTL given{};
    WinSetWindowPtr(w, 4, &given);
    m_driver.Pump();
    EXPECT_EQ(CountScreen(10, 20, 110, 120, kRed), 100 * 100);
    EXPECT_EQ(given.xRight, 100);

    // The top left 10 x 10 pixels of the 100-high window.
    WinSetWindowULong(w, 0, kBlue);
    const RECTL square{0, 90, 10, 100};
    WinInvalidateRect(w, &square, FALSE);
    m_driver.Pump();
    EXPECT_EQ(given.xLeft, 0);
    EXPECT_EQ(given.yBottom, 90);
    EXPECT_EQ(given.xRight, 10);
    EXPECT_EQ(given.yTop, 100);
    EXPECT_EQ(CountScreen(10, 20, 110, 120, kBlue), 100);
    EXPECT_EQ(CountScreen(10, 110, 20, 120, kBlue), 100);
    EXPECT_EQ(ProbeScreen(20, 119), kRed);
    EXPECT_EQ(ProbeScreen(10, 109), kRed);
    EXPECT_EQ(ProbeScreen(9, 119), kGrey);
    // Validated: nothing more to paint.
    EXPECT_FALSE(WinQueryUpdateRect(w, nullptr));
    EXPECT_EQ(m_driver.Pump(), 0u);
}

TEST_F(PmPaintTest, WindowsOffTheScreenGoWithoutTouchingIt)
{
    // What they uncover lies off the screen: the desktop has nothing of it to fill.
    const std::pair<LONG, LONG> places[] = {{2000, 100}, {-500, 100}, {100, 5000}, {100, -400}};
    for (const auto& [x, y] : places)
    {
        const HWND w = Paint(HWND_DESKTOP, x, y, 100, 100, kRed);
        m_driver.Pump();
        EXPECT_TRUE(WinDestroyWindow(w));
        m_driver.Pump();
    }
    EXPECT_EQ(CountScreen(0, 0, 1024, 768, kRed), 0);
}

TEST_F(PmPaintTest, WindowPSsClipAsTheirStylesAndFlagsAsk)
{
    struct Case
    {
        ULONG parentStyle;
        ULONG lowerStyle;
        ULONG psf; // 0xFFFF: WinGetPS of the style
        bool drawsOverChild, drawsOverUpperSibling;
    };
    const Case cases[] = {
        {WS_VISIBLE, WS_VISIBLE, 0xFFFF, true, true},
        {WS_VISIBLE | WS_CLIPCHILDREN, WS_VISIBLE | WS_CLIPSIBLINGS, 0xFFFF, false, false},
        {WS_VISIBLE | WS_CLIPCHILDREN, WS_VISIBLE, 0, true, true},
        {WS_VISIBLE, WS_VISIBLE, PSF_CLIPCHILDREN | PSF_CLIPSIBLINGS, false, false},
    };
    for (const Case& c : cases)
    {
        os2::gpi::FillScreen(kGrey);
        // The parent holds a child at its left; in the parent, the lower sibling lies under an
        // upper one that covers its right half.
        const HWND parent = Paint(HWND_DESKTOP, 0, 0, 200, 100, kGrey, c.parentStyle);
        const HWND upper = Paint(parent, 150, 0, 50, 100, kGreen);
        ASSERT_NE(upper, 0u);
        const HWND lower = Paint(parent, 100, 0, 100, 100, kGrey, c.lowerStyle);
        const HWND child = Paint(parent, 0, 0, 50, 100, kGreen);
        ASSERT_NE(child, 0u);
        m_driver.Pump();
        // Siblings that do not clip paint over each other in paint order: the upper one again.
        WinInvalidateRect(upper, nullptr, FALSE);
        WinUpdateWindow(upper);
        ASSERT_EQ(ProbeScreen(10, 10), kGreen);
        ASSERT_EQ(ProbeScreen(160, 10), kGreen);
        const HPS viaParent = Rgb(c.psf == 0xFFFF ? WinGetPS(parent) : WinGetClipPS(parent, 0, c.psf));
        const HPS viaLower = Rgb(c.psf == 0xFFFF ? WinGetPS(lower) : WinGetClipPS(lower, 0, c.psf));
        const RECTL left{0, 0, 60, 100}, all{0, 0, 100, 100};
        WinFillRect(viaParent, &left, kRed);
        WinFillRect(viaLower, &all, kBlue);
        EXPECT_EQ(ProbeScreen(10, 10) == kRed, c.drawsOverChild) << c.parentStyle;
        EXPECT_EQ(ProbeScreen(55, 10), kRed);
        EXPECT_EQ(ProbeScreen(160, 10) == kBlue, c.drawsOverUpperSibling) << c.lowerStyle;
        EXPECT_EQ(ProbeScreen(110, 10), kBlue);
        WinReleasePS(viaParent);
        WinReleasePS(viaLower);
        WinDestroyWindow(parent);
    }
    const HWND w = Paint(HWND_DESKTOP, 0, 0, 10, 10, kGrey);
    EXPECT_EQ(WinGetClipPS(w, 0, PSF_CLIPUPWARDS), 0u);
    EXPECT_EQ(WinGetClipPS(0x1234, 0, PSF_CLIPSIBLINGS), 0u);
}

TEST_F(PmPaintTest, WindowPSsFollowTheirWindowAndDrawNothingWhileHiddenOrCovered)
{
    const HWND below = Paint(HWND_DESKTOP, 0, 0, 100, 100, kGrey);
    const HPS ps = Rgb(WinGetPS(below));
    // A top-level window above always clips what is beneath it.
    const HWND above = Paint(HWND_DESKTOP, 50, 0, 100, 100, kGreen);
    WinSetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    m_driver.Pump();
    const RECTL all{0, 0, 100, 100};
    WinFillRect(ps, &all, kRed);
    EXPECT_EQ(ProbeScreen(10, 10), kRed);
    EXPECT_EQ(ProbeScreen(60, 10), kGreen);

    // Moved: the same PS draws at the new place.
    WinSetWindowPos(below, 0, 300, 300, 0, 0, SWP_MOVE);
    WinFillRect(ps, &all, kBlue);
    EXPECT_EQ(ProbeScreen(310, 310), kBlue);
    // What it uncovered the desktop painted in its background colour.
    EXPECT_EQ(ProbeScreen(10, 10), 0x008080u);
    EXPECT_EQ(ProbeScreen(60, 10), kGreen);
    POINTL origin{0, 0};
    EXPECT_EQ(GpiQueryPel(ps, &origin), static_cast<LONG>(kBlue));

    // Hidden: the desktop shows there, and the PS draws nothing.
    WinShowWindow(below, FALSE);
    EXPECT_EQ(ProbeScreen(310, 310), 0x008080u);
    WinFillRect(ps, &all, kRed);
    EXPECT_EQ(ProbeScreen(310, 310), 0x008080u);
    WinReleasePS(ps);
    WinDestroyWindow(above);
}

TEST_F(PmPaintTest, AFrameDrawsItsBorderAndErasesItsClientWhenAsked)
{
    for (const bool erase : {true, false})
    {
        os2::gpi::FillScreen(kGrey);
        ULONG fcf = FCF_SIZEBORDER | FCF_TITLEBAR;
        HWND client = 0;
        const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "PAINT", "T", 0, 0, 0, &client);
        ASSERT_NE(client, 0u);
        WinSetWindowULong(client, 0, kNone); // its own paint leaves the screen as it was
        WinSetWindowULong(client, 8, erase ? TRUE : FALSE);
        WinSetWindowPos(frame, 0, 100, 100, 200, 150, SWP_MOVE | SWP_SIZE);
        TakeSeen();
        m_driver.Spy(frame);
        WinShowWindow(frame, TRUE);
        m_driver.Pump();
        // The frame paints first and has the client erased, then the client paints.
        EXPECT_EQ(m_driver.MessageNumbers(frame), (std::vector<ULONG>{WM_SHOW, WM_PAINT}));
        EXPECT_EQ(Numbers(TakeSeen(), client), (std::vector<ULONG>{WM_ERASEBACKGROUND, WM_PAINT}));
        RECTL inner{};
        WinQueryWindowRect(client, &inner);
        POINTL corner{0, 0};
        WinMapWindowPoints(client, HWND_DESKTOP, &corner, 1);
        const LONG sb = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
        EXPECT_EQ(corner.x, 100 + sb);
        EXPECT_EQ(CountScreen(corner.x, corner.y, corner.x + inner.xRight, corner.y + inner.yTop, 0xFFFFFF),
                  erase ? inner.xRight * inner.yTop : 0);
        // The frame's outline and border, inactive.
        EXPECT_EQ(ProbeScreen(100, 100), 0x000000u);
        EXPECT_EQ(ProbeScreen(101, 101), 0xCCCCCCu);
        // The title bar in the inactive colour across the top.
        EXPECT_EQ(ProbeScreen(100 + sb + 1, 250 - sb - 1), 0xCCCCCCu);
        WinDestroyWindow(frame);
        m_driver.ClearSpy();
    }
}

TEST_F(PmPaintTest, ScrollWindowMovesThePixelsAndInvalidatesWhatTheyUncover)
{
    // Columns in 10 colours, 10 pixels each.
    const HWND w = Paint(HWND_DESKTOP, 0, 0, 100, 100, kGrey);
    m_driver.Pump();
    const HPS ps = Rgb(WinGetPS(w));
    for (LONG i = 0; i < 10; ++i)
    {
        const RECTL band{i * 10, 0, i * 10 + 10, 100};
        WinFillRect(ps, &band, static_cast<LONG>(0x100000 * static_cast<ULONG>(i + 1)));
    }
    RECTL update{};
    EXPECT_EQ(WinScrollWindow(w, 20, 0, nullptr, nullptr, 0, &update, SW_INVALIDATERGN), RGN_RECT);
    EXPECT_EQ(update.xLeft, 0);
    EXPECT_EQ(update.xRight, 20);
    EXPECT_EQ(update.yTop, 100);
    EXPECT_EQ(ProbeScreen(25, 50), 0x100000u);
    EXPECT_EQ(ProbeScreen(99, 50), 0x800000u);
    RECTL invalid{};
    ASSERT_TRUE(WinQueryUpdateRect(w, &invalid));
    EXPECT_EQ(invalid.xRight, 20);

    // Within a scroll rectangle down by 10: only its inside moves; without SW_INVALIDATERGN the
    // update region stays as it was.
    const RECTL box{40, 40, 60, 60};
    EXPECT_EQ(WinScrollWindow(w, 0, -10, &box, &box, 0, &update, 0), RGN_RECT);
    EXPECT_EQ(update.yBottom, 50);
    EXPECT_EQ(update.yTop, 60);
    EXPECT_EQ(ProbeScreen(45, 40), 0x300000u);
    EXPECT_EQ(ProbeScreen(45, 39), 0x300000u);
    ASSERT_TRUE(WinQueryUpdateRect(w, &invalid));
    EXPECT_EQ(invalid.xRight, 20);
    WinReleasePS(ps);
}

TEST_F(PmPaintTest, ScrollWindowRepaintsWhatWasHiddenAndMovesChildrenWhenAsked)
{
    const HWND w = Paint(HWND_DESKTOP, 0, 0, 100, 100, kRed);
    const HWND child = Paint(w, 0, 0, 10, 10, kBlue);
    m_driver.Pump();
    // A window above covers the top 20 rows: what scrolls down from there cannot come from the
    // screen and is repainted.
    const HWND cover = Paint(HWND_DESKTOP, 0, 80, 100, 20, kGreen);
    WinSetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    m_driver.Pump();
    RECTL update{};
    EXPECT_EQ(WinScrollWindow(w, 0, -30, nullptr, nullptr, 0, &update, SW_INVALIDATERGN | SW_SCROLLCHILDREN),
              RGN_RECT);
    EXPECT_EQ(update.yBottom, 50);
    EXPECT_EQ(update.yTop, 100);
    SWP swp{};
    WinQueryWindowPos(child, &swp);
    EXPECT_EQ(swp.y, -30);
    EXPECT_EQ(ProbeScreen(50, 40), kRed);
    EXPECT_EQ(ProbeScreen(50, 90), kGreen);
    WinDestroyWindow(cover);
    TakeSeen();
    m_driver.Pump();
    EXPECT_EQ(CountScreen(0, 0, 100, 100, kRed), 100 * 100);
}

TEST_F(PmPaintTest, UpdateWindowPaintsAtOnceParentFirstAndTheLockHoldsPaintBack)
{
    // The child takes the slot a destroyed window left, below its parent's.
    const HWND gone = Paint(HWND_DESKTOP, 0, 0, 1, 1, kGrey);
    const HWND parent = Paint(HWND_DESKTOP, 0, 0, 100, 100, kRed);
    WinDestroyWindow(gone);
    const HWND child = Paint(parent, 10, 10, 20, 20, kBlue);
    ASSERT_LT(child & 0xFFFF, parent & 0xFFFF);
    TakeSeen();
    m_driver.Pump();
    std::vector<HWND> queued;
    for (const Seen& s : TakeSeen())
        if (s.msg == WM_PAINT)
            queued.push_back(s.hwnd);
    EXPECT_EQ(queued, (std::vector<HWND>{parent, child}));
    EXPECT_EQ(ProbeScreen(15, 15), kBlue);
    WinInvalidateRect(parent, nullptr, TRUE);
    ASSERT_TRUE(WinUpdateWindow(parent));
    std::vector<HWND> painted;
    for (const Seen& s : TakeSeen())
        if (s.msg == WM_PAINT)
            painted.push_back(s.hwnd);
    EXPECT_EQ(painted, (std::vector<HWND>{parent, child}));
    EXPECT_EQ(m_driver.Pump(), 0u);

    // Locked: no WM_PAINT, and drawing shows only through a PS that asks to pass the lock.
    ASSERT_TRUE(WinLockWindowUpdate(HWND_DESKTOP, parent));
    WinSetWindowULong(parent, 0, kGreen);
    WinInvalidateRect(parent, nullptr, FALSE);
    EXPECT_TRUE(WinUpdateWindow(parent));
    m_driver.Pump();
    EXPECT_TRUE(Numbers(TakeSeen(), parent).empty());
    const HPS plain = Rgb(WinGetPS(parent));
    const HPS passing = Rgb(WinGetClipPS(parent, 0, PSF_LOCKWINDOWUPDATE));
    const RECTL a{50, 50, 60, 60}, b{60, 60, 70, 70};
    WinFillRect(plain, &a, kGreen);
    WinFillRect(passing, &b, kGreen);
    EXPECT_EQ(ProbeScreen(55, 55), kRed);
    EXPECT_EQ(ProbeScreen(65, 65), kGreen);
    WinReleasePS(plain);
    WinReleasePS(passing);
    ASSERT_TRUE(WinLockWindowUpdate(HWND_DESKTOP, 0));
    m_driver.Pump();
    EXPECT_EQ(ProbeScreen(55, 55), kGreen);
    EXPECT_EQ(ProbeScreen(15, 15), kBlue);
}

// Screen tracking: the whole desktop locked, its windows wait and draw nothing, the screen PS
// draws over them; unlocking repaints every window.
TEST_F(PmPaintTest, TheLockedDesktopHoldsEveryWindowButNotTheScreenPS)
{
    const HWND a = Paint(HWND_DESKTOP, 0, 0, 100, 100, kRed);
    const HWND b = Paint(HWND_DESKTOP, 200, 0, 100, 100, kBlue);
    m_driver.Pump();
    ASSERT_TRUE(WinLockWindowUpdate(HWND_DESKTOP, HWND_DESKTOP));
    EXPECT_FALSE(WinLockWindowUpdate(HWND_DESKTOP, a)) << "one at a time";
    WinSetWindowULong(a, 0, kGreen);
    WinInvalidateRect(a, nullptr, FALSE);
    TakeSeen();
    m_driver.Pump();
    EXPECT_TRUE(Numbers(TakeSeen(), a).empty());
    const HPS window = Rgb(WinGetPS(b));
    const RECTL r{10, 10, 20, 20};
    WinFillRect(window, &r, kGreen);
    WinReleasePS(window);
    EXPECT_EQ(ProbeScreen(215, 15), kBlue);
    const HPS screen = Rgb(WinGetScreenPS(HWND_DESKTOP));
    const RECTL over{50, 50, 60, 60};
    WinFillRect(screen, &over, kGrey);
    WinReleasePS(screen);
    EXPECT_EQ(ProbeScreen(55, 55), kGrey);
    ASSERT_TRUE(WinLockWindowUpdate(HWND_DESKTOP, 0));
    m_driver.Pump();
    EXPECT_EQ(ProbeScreen(55, 55), kGreen);
    EXPECT_EQ(ProbeScreen(215, 15), kBlue);
    EXPECT_FALSE(Numbers(TakeSeen(), b).empty()) << "unlocking repaints the other windows too";
}

// The same scene under an X server: os2/pm/tests/X11PresenterTest.cpp.
TEST_F(PmPaintTest, SceneHeadless)
{
    ASSERT_NE(paintscene::Draw(m_hab, m_driver), 0u);
    EXPECT_EQ(paintscene::ProbeScreen(), paintscene::ExpectedColours());
    // Kept in the test's working directory (the build tree) to be looked at.
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("paint-scene-headless.png"));
}

TEST_F(PmPaintTest, TheDriverFindsWindowsReadsThemTypesAndTakesScreenshots)
{
    ULONG fcf = FCF_TITLEBAR | FCF_BORDER;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "PAINT", "Driven", 0, 0, 0, &client);
    WinSetWindowULong(client, 0, kBlue);
    WinSetWindowPos(frame, 0, 50, 60, 200, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    WinSetFocus(HWND_DESKTOP, client);
    m_driver.Pump();
    EXPECT_EQ(m_driver.FindByText("Driven"), frame);
    EXPECT_EQ(m_driver.FindByClass("#9"), WinWindowFromID(frame, FID_TITLEBAR));
    EXPECT_EQ(m_driver.FindByClass("PAINT", FID_CLIENT), client);
    EXPECT_EQ(m_driver.FindByClass("PAINT", 7), 0u);
    os2::testing::WindowState state;
    ASSERT_TRUE(m_driver.ReadState(client, state));
    EXPECT_EQ(state.className, "PAINT");
    EXPECT_EQ(state.screen.xLeft, 51); // inside the thin border
    EXPECT_EQ(state.screen.yBottom, 61);
    EXPECT_TRUE(state.visible && state.enabled && state.focus);
    EXPECT_EQ(m_driver.Pixel(state.screen.xLeft, state.screen.yBottom), kBlue);

    TakeSeen();
    ASSERT_TRUE(m_driver.Type("ok"));
    ASSERT_TRUE(m_driver.Key(VK_TAB, KC_SHIFT));
    m_driver.Pump();
    std::vector<ULONG> chars;
    for (const Seen& s : TakeSeen())
        if (s.hwnd == client && s.msg == WM_CHAR)
            chars.push_back(s.mp1 & (KC_CHAR | KC_VIRTUALKEY | KC_SHIFT | KC_KEYUP));
    EXPECT_EQ(chars, (std::vector<ULONG>{KC_CHAR, KC_CHAR | KC_KEYUP, KC_CHAR, KC_CHAR | KC_KEYUP,
                                         KC_CHAR | KC_VIRTUALKEY | KC_SHIFT,
                                         KC_CHAR | KC_VIRTUALKEY | KC_SHIFT | KC_KEYUP}));
    EXPECT_TRUE(m_driver.Screenshot("paint-driven.png"));
    EXPECT_FALSE(m_driver.Screenshot("/nonexistent-dir/x.png"));
}

TEST_F(PmPaintTest, APressOnACoveredWindowBringsItsPixelsUp)
{
    const HWND below = Paint(HWND_DESKTOP, 0, 0, 100, 100, kRed);
    const HWND above = Paint(HWND_DESKTOP, 50, 0, 100, 100, kGreen);
    WinSetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    WinSetFocus(HWND_DESKTOP, above);
    m_driver.Pump();
    ASSERT_EQ(ProbeScreen(60, 10), kGreen);

    ASSERT_TRUE(m_driver.InjectMouse(20, 50, WM_BUTTON1DOWN));
    QMSG q;
    ASSERT_TRUE(WinGetMsg(m_hab, &q, 0, 0, 0));
    EXPECT_EQ(q.hwnd, below);
    WinDispatchMsg(m_hab, &q);
    m_driver.Pump();
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), below);
    EXPECT_EQ(CountScreen(0, 0, 100, 100, kRed), 100 * 100);
    EXPECT_EQ(CountScreen(100, 0, 150, 100, kGreen), 50 * 100);
}

namespace
{
std::map<HWND, PFNWP> g_ownProcs;

// Records the messages of windows of the system's classes, then lets their own procedures act.
MRESULT RecordSystemWindow(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    {
        std::lock_guard lock(g_seenMutex);
        g_seen.push_back({hwnd, msg, LONGFROMMP(mp1)});
    }
    return g_ownProcs.at(hwnd)(hwnd, msg, mp1, mp2);
}
} // namespace

// The system's classes draw a new text anew; given the text they show, they hear of it but
// are left as they are.
TEST_F(PmPaintTest, ASystemWindowDrawsANewTextAndKeepsTheSameOne)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "Title", 0, 0, 0, nullptr);
    WinSetWindowPos(frame, HWND_TOP, 20, 20, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    const HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    const HWND text = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "Text", WS_VISIBLE | SS_TEXT, 20, 240, 200, 20,
                                      0, HWND_TOP, 0, nullptr, nullptr);
    const HWND button = WinCreateWindow(HWND_DESKTOP, WC_BUTTON, "~Button", WS_VISIBLE | BS_PUSHBUTTON, 20,
                                        280, 200, 30, 0, HWND_TOP, 0, nullptr, nullptr);
    struct Case
    {
        const char* what;
        HWND set;   // given the text
        HWND shows; // draws it
    };
    const Case cases[] = {
        {"frame's title", frame, title}, {"static text", text, text}, {"button", button, button}};
    m_driver.Pump();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const HWND h : {c.set, c.shows})
            if (!g_ownProcs.count(h))
                g_ownProcs[h] = WinSubclassWindow(h, &RecordSystemWindow);
        SWP swp{};
        WinQueryWindowPos(c.shows, &swp);
        POINTL at{0, 0};
        WinMapWindowPoints(c.shows, HWND_DESKTOP, &at, 1);
        auto pels = [&]
        {
            std::vector<ULONG> out;
            for (LONG y = at.y; y < at.y + swp.cy; ++y)
                for (LONG x = at.x; x < at.x + swp.cx; ++x)
                    out.push_back(ProbeScreen(x, y));
            return out;
        };
        char was[64] = {};
        WinQueryWindowText(c.set, sizeof was, was);
        const std::vector<ULONG> before = pels();
        TakeSeen();
        EXPECT_TRUE(WinSetWindowText(c.set, was));
        m_driver.Pump();
        std::vector<Seen> seen = TakeSeen();
        EXPECT_EQ(Numbers(seen, c.set), std::vector<ULONG>{WM_SETWINDOWPARAMS});
        EXPECT_EQ(Numbers(seen, c.shows).size(), c.set == c.shows ? 1u : 0u) << "no WM_PAINT";
        EXPECT_EQ(pels(), before);
        EXPECT_TRUE(WinSetWindowText(c.set, "Other text"));
        m_driver.Pump();
        seen = TakeSeen();
        EXPECT_EQ(Numbers(seen, c.set).front(), static_cast<ULONG>(WM_SETWINDOWPARAMS));
        EXPECT_EQ(Numbers(seen, c.shows).back(), static_cast<ULONG>(WM_PAINT));
        EXPECT_NE(pels(), before);
        EXPECT_TRUE(WinSetWindowText(c.set, was));
        m_driver.Pump();
        EXPECT_EQ(pels(), before);
    }
    for (const auto& [h, proc] : g_ownProcs)
        WinSubclassWindow(h, proc);
    g_ownProcs.clear();
}

// The frame's border goes where its update region lies, outside its children and outside the
// windows above it: every other pixel keeps what was there, the children's and the window's
// above included.
TEST_F(PmPaintTest, AFrameRepaintsItsBorderOnlyWhereInvalidAndShowing)
{
    constexpr ULONG kCover = 0x123456;
    HWND client = 0;
    const HWND frame = BorderedFrame(client);
    // A window of the program's over the left border, and another program's over the right one.
    const HWND over = Paint(frame, 0, 40, 10, 20, kBlue);
    const HWND above = Paint(HWND_DESKTOP, 290, 160, 40, 30, kGreen);
    m_driver.Pump();
    WinSetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    m_driver.Pump();
    struct Case
    {
        const char* what;
        std::vector<RECTL> invalid; // frame coordinates
    };
    const Case cases[] = {
        {"the whole frame", {{0, 0, 200, 150}}},
        {"a lower left part", {{0, 0, 60, 80}}},
        {"strips on either side", {{0, 30, 3, 120}, {195, 0, 200, 150}}},
    };
    SWP c{}, t{};
    WinQueryWindowPos(client, &c);
    WinQueryWindowPos(WinWindowFromID(frame, FID_TITLEBAR), &t);
    const RECTL children[] = {
        {0, 40, 10, 60}, {c.x, c.y, c.x + c.cx, c.y + c.cy}, {t.x, t.y, t.x + t.cx, t.y + t.cy}};
    const RECTL aboveInFrame{190, 60, 230, 90};
    auto inside = [](const RECTL& r, LONG x, LONG y)
    { return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop; };
    const ULONG border =
        static_cast<ULONG>(WinQuerySysColor(
            HWND_DESKTOP,
            WinQueryActiveWindow(HWND_DESKTOP) == frame ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER, 0)) &
        0xFFFFFF;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const HPS screen = Rgb(WinGetScreenPS(HWND_DESKTOP));
        const RECTL all{100, 100, 330, 250};
        WinFillRect(screen, &all, static_cast<LONG>(kCover));
        WinReleasePS(screen);
        for (const RECTL& r : k.invalid)
            WinInvalidateRect(frame, &r, FALSE);
        m_driver.Pump();
        LONG wrong = 0;
        for (LONG y = 0; y < 150; ++y)
            for (LONG x = 0; x < 200; ++x)
            {
                bool drawn = std::any_of(k.invalid.begin(), k.invalid.end(),
                                         [&](const RECTL& r) { return inside(r, x, y); }) &&
                             !inside(aboveInFrame, x, y);
                for (const RECTL& r : children)
                    drawn = drawn && !inside(r, x, y);
                const bool edge = x == 0 || y == 0 || x == 199 || y == 149;
                const ULONG expected = !drawn ? kCover : edge ? 0x000000 : border;
                if (ProbeScreen(100 + x, 100 + y) != expected && wrong++ < 5)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex
                                  << ProbeScreen(100 + x, 100 + y) << " for " << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
    WinDestroyWindow(above);
    WinDestroyWindow(over);
    WinDestroyWindow(frame);
}

// Another thread's invalidation of the border while the frame paints is painted by that paint
// or left for the next one, never lost: here it comes while the paint waits for the graphics
// lock, after the frame's procedure has started.
TEST_F(PmPaintTest, AFrameLosesNoInvalidationMadeWhileItPaints)
{
    constexpr ULONG kCover = 0x123456;
    HWND client = 0;
    const HWND frame = BorderedFrame(client);
    m_driver.Pump();
    const HPS screen = Rgb(WinGetScreenPS(HWND_DESKTOP));
    const RECTL all{100, 100, 300, 250};
    WinFillRect(screen, &all, static_cast<LONG>(kCover));
    WinReleasePS(screen);
    const RECTL first{1, 1, 3, 20}, second{197, 1, 199, 20}; // bottoms of the side borders
    WinInvalidateRect(frame, &first, FALSE);
    std::atomic<int> stage{0};
    std::thread other(
        [&]
        {
            std::lock_guard graphics(os2::gpi::GraphicsMutex());
            stage = 1;
            stage.notify_all();
            stage.wait(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            WinInvalidateRect(frame, &second, FALSE);
        });
    stage.wait(0);
    stage = 2;
    stage.notify_all();
    WinSendMsg(frame, WM_PAINT, nullptr, nullptr);
    other.join();
    m_driver.Pump();
    for (const RECTL& r : {first, second})
        EXPECT_NE(ProbeScreen(100 + r.xLeft, 100 + r.yBottom + 5), kCover) << "at x " << r.xLeft;
    WinDestroyWindow(frame);
}
