// What the frame and the standard controls look like, probed pixel by pixel: the title-bar
// buttons with their symbols, the list box's scroll bar, the entry field's flashing cursor, the
// mnemonic underline of a static text and the system proportional face of title bars and menus.
#include "os2/gpi/Gpi.h"
#include "os2/gpi/SystemIcons.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/tests/PmTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace pmtest;

namespace
{
ULONG Sys(LONG colour)
{
    return static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, colour, 0));
}

class PmLookTest : public PmTest
{
protected:
    HWND MakeFrame(ULONG fcf, HWND& client)
    {
        const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "REC", "Look", 0, 0, 0, &client);
        WinSetWindowPos(frame, HWND_TOP, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        m_driver.Pump();
        return frame;
    }
    ULONG At(HWND hwnd, LONG x, LONG y) const
    {
        POINTL p{x, y};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return m_driver.Pixel(p.x, p.y);
    }
    LONG Count(HWND hwnd, const RECTL& r, ULONG rgb) const
    {
        LONG n = 0;
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            for (LONG x = r.xLeft; x < r.xRight; ++x)
                n += At(hwnd, x, y) == rgb ? 1 : 0;
        return n;
    }
};
} // namespace

// Each title-bar button is raised in 3D and shows its symbol in the text colour: the system
// menu a bar across its middle, minimize a small square low down, maximize a large outline.
TEST_F(PmLookTest, TitleBarButtonsShowTheirSymbols)
{
    HWND client = 0;
    const HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER, client);
    const HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    const HWND minmax = WinWindowFromID(frame, FID_MINMAX);
    const ULONG text = Sys(SYSCLR_WINDOWTEXT), light = Sys(SYSCLR_BUTTONLIGHT), dark = Sys(SYSCLR_BUTTONDARK);
    const ULONG face = Sys(SYSCLR_BUTTONMIDDLE);
    struct Probe
    {
        const char* what;
        HWND hwnd;
        LONG x, y;
        ULONG expected;
    };
    // Both windows are 20 high; the min/max window holds two buttons of 20.
    const Probe probes[] = {
        {"system menu: left edge light", sys, 0, 10, light},
        {"system menu: bottom edge dark", sys, 10, 0, dark},
        {"system menu: the bar", sys, 10, 10, text},
        {"system menu: above the bar", sys, 10, 15, face},
        {"minimize: the small square", minmax, 10, 6, text},
        {"minimize: above it", minmax, 10, 12, face},
        {"maximize: the outline's left side", minmax, 25, 8, text},
        {"maximize: inside the outline", minmax, 30, 9, face},
        {"maximize: right edge dark", minmax, 39, 10, dark},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(At(p.hwnd, p.x, p.y), p.expected) << p.what;
}

// More items than it shows: a scroll bar at the right with arrows at both ends and a thumb
// sized to the part shown; a press on the lower arrow scrolls by one, on the trough by a page.
TEST_F(PmLookTest, AListBoxThatNeedsOneHasAScrollBar)
{
    HWND client = 0;
    const HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER, client);
    (void)frame;
    const HWND few = WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE, 10, 10, 150, 100, client, HWND_TOP,
                                     1, nullptr, nullptr);
    const HWND many = WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE, 200, 10, 150, 100, client, HWND_TOP,
                                      2, nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
        WinSendMsg(few, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(("item " + std::to_string(i)).c_str()));
    for (int i = 0; i < 30; ++i)
        WinSendMsg(many, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(("item " + std::to_string(i)).c_str()));
    m_driver.Pump();
    const LONG bar = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    const RECTL strip{150 - 1 - bar, 1, 149, 99};
    // The bar's buttons and thumb have dark lower edges; a plain field has none there.
    EXPECT_EQ(Count(few, strip, Sys(SYSCLR_BUTTONDARK)), 0) << "three items fit: no bar";
    EXPECT_GT(Count(many, strip, Sys(SYSCLR_BUTTONDARK)), 3 * bar / 2);
    const LONG mid = 150 - 1 - bar / 2;
    EXPECT_EQ(At(many, mid, 99 - bar / 2 + 1), Sys(SYSCLR_WINDOWTEXT)) << "the up arrow";
    EXPECT_EQ(At(many, mid, 1 + bar / 2 - 1), Sys(SYSCLR_WINDOWTEXT)) << "the down arrow";
    EXPECT_EQ(At(many, mid, 99 - bar - 1), Sys(SYSCLR_BUTTONLIGHT)) << "the thumb's top edge, at the top";

    auto top = [&] { return SHORT1FROMMR(WinSendMsg(many, LM_QUERYTOPINDEX, nullptr, nullptr)); };
    ASSERT_TRUE(m_driver.Click(many, mid, 1 + bar / 2));
    m_driver.Pump();
    EXPECT_EQ(top(), 1);
    ASSERT_TRUE(m_driver.Click(many, mid, 1 + bar + 2));
    m_driver.Pump();
    EXPECT_GT(top(), 2) << "a page down";
    EXPECT_NE(At(many, mid, 99 - bar - 1), Sys(SYSCLR_BUTTONLIGHT)) << "the thumb moved down";
}

// The focused field's cursor shows and hides every SV_CURSORRATE milliseconds of the clock.
TEST_F(PmLookTest, TheEntryFieldsCursorFlashesOnTheClock)
{
    HWND client = 0;
    MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER, client);
    const HWND entry = WinCreateWindow(client, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 10, 10, 200, 24,
                                       client, HWND_TOP, 1, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, entry);
    m_driver.Pump();
    // The cursor stands at the start of the empty text, inside the margin.
    const RECTL at{3, 6, 5, 18};
    const ULONG ink = Sys(SYSCLR_WINDOWTEXT);
    const LONG rate = WinQuerySysValue(HWND_DESKTOP, SV_CURSORRATE);
    std::vector<bool> shown;
    for (int i = 0; i < 4; ++i)
    {
        shown.push_back(Count(entry, at, ink) > 0);
        m_driver.Advance(static_cast<ULONG>(rate));
        m_driver.Pump();
    }
    const bool first = shown.front();
    EXPECT_EQ(shown, (std::vector<bool>{first, !first, first, !first}));
    // Without the focus it is gone.
    WinSetFocus(HWND_DESKTOP, client);
    for (int i = 0; i < 2; ++i)
    {
        m_driver.Pump();
        EXPECT_EQ(Count(entry, at, ink), 0);
        m_driver.Advance(static_cast<ULONG>(rate));
    }
}

// A static text with DT_MNEMONIC underlines its marked character, one without does not.
TEST_F(PmLookTest, AStaticTextUnderlinesItsMnemonic)
{
    HWND client = 0;
    MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER, client);
    const HWND marked = WinCreateWindow(client, WC_STATIC, "~Name", WS_VISIBLE | SS_TEXT | DT_MNEMONIC, 10,
                                        10, 100, 20, client, HWND_TOP, 1, nullptr, nullptr);
    const HWND plain = WinCreateWindow(client, WC_STATIC, "~Name", WS_VISIBLE | SS_TEXT, 10, 40, 100, 20,
                                       client, HWND_TOP, 2, nullptr, nullptr);
    m_driver.Pump();
    // A run of the text colour along one row below the letters' bottom, under the first letter only.
    auto longestRun = [&](HWND h, LONG& row)
    {
        LONG best = 0;
        for (LONG y = 0; y < 20; ++y)
        {
            LONG run = 0;
            for (LONG x = 0; x < 100; ++x)
            {
                run = At(h, x, y) == Sys(SYSCLR_WINDOWSTATICTEXT) ? run + 1 : 0;
                if (run > best)
                {
                    best = run;
                    row = y;
                }
            }
        }
        return best;
    };
    LONG row = 0, plainRow = 0;
    const LONG underline = longestRun(marked, row);
    EXPECT_GE(underline, 5) << "as wide as the N";
    EXPECT_LT(longestRun(plain, plainRow), underline);
    EXPECT_EQ(Count(marked, RECTL{40, row, 100, row + 1}, Sys(SYSCLR_WINDOWSTATICTEXT)), 0)
        << "nothing under the other letters";
}

// A static text with DT_WORDBREAK goes on over the lines its box holds, broken between words
// and at line ends; one without keeps to its first line.
TEST_F(PmLookTest, AWordBreakingStaticTextWrapsInsideItsBox)
{
    HWND client = 0;
    MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER, client);
    FONTMETRICS fm{};
    const HPS hps = WinGetPS(client);
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    WinReleasePS(hps);
    const LONG line = fm.lMaxBaselineExt, cx = 90, cy = 4 * line + line / 2;
    struct Case
    {
        const char* text;
        ULONG style;
        int lines; // lines with ink, from the top
    };
    const Case cases[] = {
        {"one two three four five six seven eight nine ten eleven", DT_WORDBREAK, 4}, // the box holds four
        {"one two three four five six seven eight nine ten eleven", 0, 1},
        {"one\ntwo", DT_WORDBREAK, 2},
        {"one\ntwo", 0, 1},
        {"one two", DT_WORDBREAK | DT_CENTER, 1},
    };
    const ULONG ink = Sys(SYSCLR_WINDOWSTATICTEXT);
    for (const Case& c : cases)
    {
        const HWND text = WinCreateWindow(client, WC_STATIC, c.text, WS_VISIBLE | SS_TEXT | c.style, 10, 10,
                                          cx, cy, client, HWND_TOP, 1, nullptr, nullptr);
        m_driver.Pump();
        int lines = 0;
        for (LONG top = cy; top - line >= 0; top -= line)
            if (Count(text, RECTL{0, top - line, cx, top}, ink) > 0)
                ++lines;
        EXPECT_EQ(lines, c.lines) << c.text << " style " << c.style;
        if (c.style & DT_CENTER)
        {
            EXPECT_EQ(Count(text, RECTL{0, 0, 10, cy}, ink), 0) << "the line stands in the middle";
        }
        WinDestroyWindow(text);
    }
}

// A group box repainted in part (a window over it went) keeps its frame beside that part.
TEST_F(PmLookTest, AGroupBoxRepaintedInPartKeepsItsFrame)
{
    HWND client = 0;
    MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER, client);
    const HWND box = WinCreateWindow(client, WC_STATIC, "", WS_VISIBLE | SS_GROUPBOX, 10, 10, 120, 80, client,
                                     HWND_TOP, 1, nullptr, nullptr);
    m_driver.Pump();
    const LONG dark = Count(box, RECTL{0, 0, 120, 80}, Sys(SYSCLR_BUTTONDARK));
    ASSERT_GT(dark, 100) << "the frame's lines";
    const RECTL part{0, 0, 40, 30};
    WinInvalidateRect(box, &part, FALSE);
    m_driver.Pump();
    EXPECT_EQ(Count(box, RECTL{0, 0, 120, 80}, Sys(SYSCLR_BUTTONDARK)), dark);
}

// An icon static draws the icon it holds centred on the dialog background (every other pel of
// it while disabled); one without an icon shows only the background.
TEST_F(PmLookTest, AnIconStaticDrawsItsIconCentred)
{
    HWND client = 0;
    MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER, client);
    const ULONG back = Sys(SYSCLR_DIALOGBACKGROUND), green = os2::gpi::kIconGreen;
    const struct
    {
        const char* what;
        ULONG style;
        LONG sptr;
        bool enabled;
        std::vector<ULONG> pair; // two neighbours in the query icon's disc, sorted
    } cases[] = {
        {"system icon", SS_SYSICON, SPTR_ICONQUESTION, true, {green, green}},
        {"icon", SS_ICON, SPTR_ICONQUESTION, true, {green, green}},
        {"disabled", SS_SYSICON, SPTR_ICONQUESTION, false, {std::min(green, back), std::max(green, back)}},
        {"none", SS_SYSICON, 0, true, {back, back}},
    };
    for (const auto& c : cases)
    {
        // 48 x 40: the icon spans (8, 4) to (39, 35).
        const HWND icon = WinCreateWindow(client, WC_STATIC, "", WS_VISIBLE | c.style, 10, 10, 48, 40, client,
                                          HWND_TOP, 1, nullptr, nullptr);
        if (c.sptr)
            WinSendMsg(icon, SM_SETHANDLE,
                       MPFROMLONG(static_cast<ULONG>(WinQuerySysPointer(HWND_DESKTOP, c.sptr, FALSE))),
                       nullptr);
        WinEnableWindow(icon, c.enabled);
        m_driver.Pump();
        // The icon's (6, 16) and (7, 16) from its top left.
        std::vector<ULONG> pair = {At(icon, 8 + 6, 35 - 16), At(icon, 8 + 7, 35 - 16)};
        std::sort(pair.begin(), pair.end());
        EXPECT_EQ(pair, c.pair) << c.what;
        for (const POINTL p : {POINTL{0, 0}, POINTL{47, 39}, POINTL{8, 35}, POINTL{39, 4}})
            EXPECT_EQ(At(icon, p.x, p.y), back) << c.what << " at " << p.x << ", " << p.y;
        WinDestroyWindow(icon);
    }
}

// Title bars and menus draw in the system proportional face: an "i" is far narrower than an
// "m" there, where the fixed-pitch default gives both one cell.
TEST_F(PmLookTest, TitleBarsAndMenusUseTheProportionalFace)
{
    HWND client = 0;
    const HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER, client);
    const HWND bar = WinWindowFromID(frame, FID_TITLEBAR);
    auto inkWidth = [&](HWND h, const char* text, ULONG ink)
    {
        WinSetWindowText(h, text);
        m_driver.Pump();
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        LONG left = swp.cx, right = 0;
        for (LONG y = 0; y < swp.cy; ++y)
            for (LONG x = 0; x < swp.cx; ++x)
                if (At(h, x, y) == ink)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left;
    };
    EXPECT_LT(inkWidth(bar, "iiii", Sys(SYSCLR_ACTIVETITLETEXT)) * 2,
              inkWidth(bar, "mmmm", Sys(SYSCLR_ACTIVETITLETEXT)));
    // A menu bar item's width follows the same face.
    const HWND menu = WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU,
                                      nullptr, nullptr);
    for (const char* text : {"iiii", "mmmm"})
    {
        MENUITEM mi{MIT_END, MIS_TEXT, 0, static_cast<USHORT>(text[0]), 0, 0};
        WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
    }
    WinSendMsg(frame, WM_UPDATEFRAME, nullptr, nullptr);
    m_driver.Pump();
    RECTL narrow{}, wide{};
    WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT('i', FALSE), MPFROMP(&narrow));
    WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT('m', FALSE), MPFROMP(&wide));
    EXPECT_LT((narrow.xRight - narrow.xLeft) + 8, wide.xRight - wide.xLeft);
}

// The controls draw only what can show: a repaint of a part puts back that part's pixels and
// leaves the rest, a hidden control draws nothing, and shown again it looks as before.
TEST_F(PmLookTest, ControlsRepaintWhatIsInvalidAndNothingWhileHidden)
{
    const HWND owner = MakeOwner();
    struct Case
    {
        const char* what;
        HWND (*make)(HWND owner);
    };
    const Case cases[] = {
        {"static text",
         [](HWND o)
         {
             return WinCreateWindow(o, WC_STATIC, "~Static text", WS_VISIBLE | SS_TEXT | DT_MNEMONIC, 20, 20,
                                    160, 60, o, HWND_TOP, 5, nullptr, nullptr);
         }},
        {"push button",
         [](HWND o)
         {
             return WinCreateWindow(o, WC_BUTTON, "~Next", WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 160, 60, o,
                                    HWND_TOP, 5, nullptr, nullptr);
         }},
        {"popup menu",
         [](HWND o)
         {
             BYTE tmpl[12] = {12, 0, 0, 0};
             const HWND m = WinCreateMenu(HWND_DESKTOP, tmpl);
             for (const auto& [id, text] :
                  {std::pair<USHORT, const char*>{1, "~Restore\tAlt+F5"}, {2, "~Move"}})
             {
                 MENUITEM mi{MIT_END, MIS_TEXT, 0, id, 0, 0};
                 WinSendMsg(m, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
             }
             WinSetOwner(m, o);
             WinSetWindowPos(m, HWND_TOP, 20, 20, 160, 60, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
             return m;
         }},
    };
    const RECTL area{20, 20, 180, 80}; // screen
    auto snapshot = [&](const RECTL& r)
    {
        std::vector<ULONG> pels;
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            for (LONG x = r.xLeft; x < r.xRight; ++x)
                pels.push_back(m_driver.Pixel(x, y));
        return pels;
    };
    auto cover = [&](ULONG rgb)
    {
        const HPS screen = WinGetScreenPS(HWND_DESKTOP);
        GpiCreateLogColorTable(screen, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(screen, &area, static_cast<LONG>(rgb));
        WinReleasePS(screen);
    };
    const ULONG kCover = 0x123456;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const HWND h = c.make(owner);
        ASSERT_NE(h, 0u);
        m_driver.Pump();
        const RECTL left{area.xLeft, area.yBottom, area.xLeft + 80, area.yTop};
        const RECTL right{area.xLeft + 80, area.yBottom, area.xRight, area.yTop};
        const std::vector<ULONG> shownLeft = snapshot(left), shownRight = snapshot(right);
        ASSERT_NE(std::count(shownLeft.begin(), shownLeft.end(), m_driver.Pixel(5, 5)),
                  static_cast<long>(shownLeft.size()))
            << "the control drew";
        cover(kCover);
        const RECTL leftHalf{0, 0, 80, 60};
        WinInvalidateRect(h, &leftHalf, FALSE);
        m_driver.Pump();
        EXPECT_EQ(snapshot(left), shownLeft);
        EXPECT_EQ(snapshot(right), std::vector<ULONG>(shownRight.size(), kCover));
        WinShowWindow(h, FALSE);
        m_driver.Pump();
        cover(kCover);
        WinInvalidateRect(h, nullptr, FALSE);
        m_driver.Pump();
        EXPECT_EQ(snapshot(area), std::vector<ULONG>(shownLeft.size() * 2, kCover)) << "hidden";
        WinShowWindow(h, TRUE);
        m_driver.Pump();
        EXPECT_EQ(snapshot(left), shownLeft);
        EXPECT_EQ(snapshot(right), shownRight);
        WinDestroyWindow(h);
        m_driver.Pump();
    }
}
