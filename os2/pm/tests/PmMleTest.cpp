// The multi-line entry field's view: word wrap, the view following the cursor, its scroll bar
// and sideways scrolling, seen through its pixels, its cursor and the first character shown.
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinPresParams.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/tests/PmTestSupport.h"

#include <string>
#include <vector>

namespace
{
using pmtest::PmTest;
using pmtest::TakeSeen;

constexpr LONG kX = 10, kY = 10; // where the fields stand in their owner at the origin
constexpr LONG kRow = 16;        // the default face's line height

class PmMleTest : public PmTest
{
protected:
    void SetUp() override
    {
        PmTest::SetUp();
        m_owner = MakeOwner();
        ASSERT_NE(m_owner, 0u);
    }
    HWND Make(ULONG style, LONG cx, LONG cy, const std::string& text)
    {
        const HWND m = WinCreateWindow(m_owner, WC_MLE, "", style | WS_VISIBLE, kX, kY, cx, cy, m_owner,
                                       HWND_TOP, 6, nullptr, nullptr);
        WinSetWindowText(m, text.c_str());
        m_driver.Pump();
        return m;
    }
    // Pixels of a text in the default face, as the field measures it.
    LONG Width(const std::string& text)
    {
        const HPS ps = WinGetPS(m_owner);
        POINTL box[TXTBOX_CONCAT + 1]{};
        GpiQueryTextBox(ps, static_cast<LONG>(text.size()), text.c_str(), TXTBOX_CONCAT + 1, box);
        WinReleasePS(ps);
        return box[TXTBOX_CONCAT].x;
    }
    static ULONG Query(HWND m, ULONG msg, ULONG mp1 = 0)
    {
        return LONGFROMMR(WinSendMsg(m, msg, MPFROMLONG(mp1), nullptr));
    }
    static ULONG Cursor(HWND m) { return Query(m, MLM_QUERYSEL, MLFQS_CURSORSEL); }
    void Press(USHORT vk, USHORT kc = 0)
    {
        ASSERT_TRUE(m_driver.Key(vk, kc));
        m_driver.Pump();
    }
    // Where each row starts, read with the keys: the text's start, then Down until it stops.
    std::vector<ULONG> RowStarts(HWND m)
    {
        WinSetFocus(HWND_DESKTOP, m);
        Press(VK_HOME, KC_CTRL);
        std::vector<ULONG> starts{Cursor(m)};
        for (int i = 0; i < 100; ++i)
        {
            Press(VK_DOWN);
            if (Cursor(m) == starts.back())
                break;
            starts.push_back(Cursor(m));
        }
        return starts;
    }
    // Whether anything but the field's background shows in row `row` of the text area, between
    // x0 and x1 (window coordinates) of a field cy high.
    bool Ink(LONG cy, LONG row, LONG x0, LONG x1)
    {
        const ULONG back = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ENTRYFIELD, 0));
        const LONG top = cy - 2 - row * kRow;
        for (LONG y = top - kRow; y < top; ++y)
            for (LONG x = x0; x < x1; ++x)
                if (m_driver.Pixel(kX + x, kY + y) != back)
                    return true;
        return false;
    }
    bool ChangeHeard()
    {
        for (const auto& s : TakeSeen())
            if (s.hwnd == m_owner && s.msg == WM_CONTROL && SHORT2FROMMP(MPFROMLONG(s.mp1)) == MLN_CHANGE)
                return true;
        return false;
    }
    HWND m_owner = 0;
};

TEST_F(PmMleTest, WordWrapBreaksAfterTheLastBlankThatFitsAndLeavesTheTextAlone)
{
    const struct
    {
        const char* name;
        std::string text;
        std::string fits; // as wide as the text area
        std::vector<ULONG> starts;
    } cases[] = {
        {"at a blank", "aaa bbb ccc", "aaa bbb cc", {0, 8}},
        {"a word that just fits before a blank", "aaa bbb ccc", "aaa bbb", {0, 8}},
        {"the last of several blanks", "aa bb cc dd", "aa bb c", {0, 6}},
        {"a word wider than the area", "xxxxxxxxxx", "xxxx", {0, 4, 8}},
        {"exactly the width", "xxxx xxxx", "xxxx xxxx", {0}},
        {"empty lines", "aa\n\nxxxxxxxx", "xxxx", {0, 3, 4, 8}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LONG cx = Width(c.fits) + 4, cy = 5 * kRow + 4;
        const HWND m = Make(MLS_BORDER | MLS_WORDWRAP, cx, cy, c.text);
        TakeSeen();
        // Drawn: a row wherever a row has text, nothing below the last.
        for (LONG row = 0; row < 5; ++row)
        {
            const std::size_t r = static_cast<std::size_t>(row);
            const bool text =
                r < c.starts.size() && c.text.find_first_not_of(" \n", c.starts[r]) <
                                           (r + 1 < c.starts.size() ? c.starts[r + 1] : c.text.size());
            EXPECT_EQ(Ink(cy, row, 2, cx - 2), text) << "row " << row;
        }
        EXPECT_EQ(RowStarts(m), c.starts);
        std::string exported = c.text;
        for (std::size_t at = exported.find('\n'); at != std::string::npos; at = exported.find('\n', at + 2))
            exported.replace(at, 1, "\r\n");
        char buf[64];
        EXPECT_EQ(std::string(buf, static_cast<std::size_t>(WinQueryWindowText(m, sizeof buf, buf))),
                  exported);
        EXPECT_FALSE(ChangeHeard());
        WinDestroyWindow(m);
    }
}

// "line 00" .. "line 39", each line starting 8 after the one before.
std::string FortyLines()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::string(i ? "\n" : "") + "line " + static_cast<char>('0' + i / 10) +
                static_cast<char>('0' + i % 10);
    return text;
}

// Forty lines in a read-only field of five rows: the keys move the cursor (but do not edit) and
// the view scrolls the least that shows it.
TEST_F(PmMleTest, TheViewFollowsTheCursorByRowsAndPages)
{
    const std::string text = FortyLines();
    const HWND m = Make(MLS_BORDER | MLS_WORDWRAP | MLS_READONLY, 200, 5 * kRow + 4, text);
    WinSetFocus(HWND_DESKTOP, m);
    m_driver.Pump();
    const struct
    {
        USHORT vk, kc;
        ULONG cursor;
        ULONG first; // the first line shown
    } steps[] = {
        {VK_END, KC_CTRL, 39 * 8 + 7, 35}, {VK_HOME, 0, 39 * 8, 35},   {VK_PAGEUP, 0, 34 * 8, 34},
        {VK_PAGEUP, 0, 29 * 8, 29},        {VK_DOWN, 0, 30 * 8, 29},   {VK_PAGEDOWN, 0, 35 * 8, 31},
        {VK_HOME, KC_CTRL, 0, 0},          {VK_PAGEDOWN, 0, 5 * 8, 1}, {VK_UP, 0, 4 * 8, 1},
        {VK_END, 0, 4 * 8 + 7, 1},
    };
    for (const auto& s : steps)
    {
        Press(s.vk, s.kc);
        EXPECT_EQ(Cursor(m), s.cursor) << s.vk;
        EXPECT_EQ(Query(m, MLM_QUERYFIRSTCHAR), s.first * 8) << s.vk;
    }
    ASSERT_TRUE(m_driver.Char('z'));
    m_driver.Pump();
    EXPECT_EQ(Query(m, MLM_QUERYTEXTLENGTH), text.size()) << "read-only";
    // A new text shows from its start, with the cursor there.
    Press(VK_END, KC_CTRL);
    WinSetWindowText(m, text.c_str());
    EXPECT_EQ(Query(m, MLM_QUERYFIRSTCHAR), 0u);
    EXPECT_EQ(Cursor(m), 0u);
    EXPECT_TRUE(WinSendMsg(m, MLM_SETFIRSTCHAR, MPFROMLONG(8 * 12 + 3), nullptr));
    EXPECT_EQ(Query(m, MLM_QUERYFIRSTCHAR), 8u * 12);
}

// The bar (16 wide inside the border) has arrows of 16 at its ends; the thumb of a page of 5
// in 40 rows lies at the trough's top.
TEST_F(PmMleTest, TheScrollBarMovesTheViewAloneAndNarrowsTheText)
{
    const std::string text = FortyLines();
    const LONG cx = 200, cy = 5 * kRow + 4, bar = cx - 1 - 8;
    const HWND m = Make(MLS_BORDER | MLS_WORDWRAP | MLS_VSCROLL, cx, cy, text);
    WinSetFocus(HWND_DESKTOP, m);
    Press(VK_DOWN);
    ASSERT_EQ(Cursor(m), 8u);
    const struct
    {
        LONG y;
        ULONG first;
    } clicks[] = {{4, 1}, {4, 2} /* a double click */, {20, 7}, {cy - 5, 6}, {cy - 20, 1}, {cy - 5, 0}};
    for (const auto& c : clicks)
    {
        ASSERT_TRUE(m_driver.Click(m, bar, c.y));
        m_driver.Pump();
        EXPECT_EQ(Query(m, MLM_QUERYFIRSTCHAR), c.first * 8) << c.y;
        EXPECT_EQ(Cursor(m), 8u) << "the bar leaves the cursor";
    }
    // Typing brings the view back to the cursor; a click puts the cursor in the row clicked.
    ASSERT_TRUE(m_driver.Click(m, bar, 20));
    m_driver.Pump();
    ASSERT_EQ(Query(m, MLM_QUERYFIRSTCHAR), 5u * 8);
    ASSERT_TRUE(m_driver.Char('z'));
    m_driver.Pump();
    EXPECT_EQ(Cursor(m), 9u);
    EXPECT_EQ(Query(m, MLM_QUERYFIRSTCHAR), 8u);
    ASSERT_TRUE(m_driver.Click(m, 3, cy - 2 - 2 * kRow - kRow / 2));
    m_driver.Pump();
    EXPECT_EQ(Cursor(m), 3u * 8 + 1) << "the third row shown starts line 3";
    // A text that fits beside no bar wraps beside one; the thumb then fills the trough.
    const ULONG thumb = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    const std::string line = "xxxx xxxx";
    const HWND narrow = Make(MLS_BORDER | MLS_WORDWRAP | MLS_VSCROLL, Width(line) + 4, cy, line);
    EXPECT_EQ(RowStarts(narrow), (std::vector<ULONG>{0, 5}));
    const HWND wide = Make(MLS_BORDER | MLS_WORDWRAP | MLS_VSCROLL,
                           Width(line) + 4 + WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL) + 1, cy, line);
    EXPECT_EQ(RowStarts(wide), (std::vector<ULONG>{0}));
    const LONG wideCx = Width(line) + 4 + WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL) + 1;
    EXPECT_EQ(m_driver.Pixel(kX + wideCx - 1 - 8, kY + cy / 2), thumb);
}

TEST_F(PmMleTest, WithoutWordWrapALongLineStaysWholeAndScrollsSidewaysToTheCursor)
{
    const std::string text = std::string(60, 'x') + "\nshort";
    const LONG area = Width("xxxxxxxxxx"), cx = area + 4, cy = 3 * kRow + 4;
    const HWND m = Make(MLS_BORDER | MLS_HSCROLL, cx, cy, text);
    EXPECT_EQ(RowStarts(m), (std::vector<ULONG>{0, 61}));
    Press(VK_HOME, KC_CTRL);
    Press(VK_END);
    EXPECT_EQ(Cursor(m), 60u);
    // The view moved the least that shows the cursor at the area's right.
    const LONG offset = Width(std::string(60, 'x')) - area + 1;
    ULONG first = 0;
    while (Width(std::string(first, 'x')) < offset)
        ++first;
    EXPECT_EQ(Query(m, MLM_QUERYFIRSTCHAR), first);
    EXPECT_TRUE(Ink(cy, 0, 2, cx - 2));
    EXPECT_FALSE(Ink(cy, 1, 2, cx - 2)) << "\"short\" lies left of the view";
    EXPECT_FALSE(Ink(cy, 0, 1, 2)) << "the text keeps to its area";
    Press(VK_HOME);
    EXPECT_EQ(Query(m, MLM_QUERYFIRSTCHAR), 0u);
    EXPECT_TRUE(Ink(cy, 1, 2, cx - 2));
}
} // namespace

// A new font lays the rows out again: a line that fits in the default face wraps in a wider one.
TEST_F(PmMleTest, ANewFontWrapsTheRowsAnew)
{
    const HWND m = Make(MLS_BORDER | MLS_WORDWRAP, Width("aaa bbb") + 4, 5 * kRow + 4, "aaa bbb");
    EXPECT_EQ(RowStarts(m), (std::vector<ULONG>{0}));
    char font[] = "14.Courier";
    ASSERT_TRUE(WinSetPresParam(m, PP_FONTNAMESIZE, sizeof font, font));
    m_driver.Pump();
    EXPECT_EQ(RowStarts(m), (std::vector<ULONG>{0, 4}));
}

// Many rows in a tall field: at the text's end the thumb reaches the bottom of the trough.
TEST_F(PmMleTest, TheThumbOfAVeryLongTextReachesTheTroughsEnd)
{
    const LONG cx = 100, cy = 30000, bar = cx - 1 - 8;
    const HWND m = Make(MLS_BORDER | MLS_WORDWRAP | MLS_VSCROLL, cx, cy, std::string(80000, '\n'));
    WinSetFocus(HWND_DESKTOP, m);
    Press(VK_END, KC_CTRL);
    const ULONG thumb = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    // Above the down arrow (16 high, inside the one-pixel edge).
    EXPECT_EQ(m_driver.Pixel(kX + bar, kY + 1 + 16 + 2), thumb);
}

// A CR alone is no line break of the field's: the text after it in its row shows too.
TEST_F(PmMleTest, TextAfterALoneCarriageReturnShowsInItsRow)
{
    const LONG cy = 3 * kRow + 4;
    const HWND m = Make(MLS_BORDER | MLS_WORDWRAP, 200, cy, "ab\rcd\nef");
    EXPECT_TRUE(Ink(cy, 0, 2 + Width("ab\r"), 2 + Width("ab\rcd")));
    EXPECT_EQ(RowStarts(m), (std::vector<ULONG>{0, 6}));
}

// The text cursor after a row as wide as the text area shows at the area's edge.
TEST_F(PmMleTest, TheCursorAtTheEndOfAFullRowShows)
{
    const LONG area = Width("aaa bbb"), cy = 3 * kRow + 4;
    const HWND m = Make(MLS_BORDER | MLS_WORDWRAP, area + 4, cy, "aaa bbb ccc");
    WinSetFocus(HWND_DESKTOP, m);
    Press(VK_END);
    ASSERT_EQ(Cursor(m), 7u);
    EXPECT_TRUE(Ink(cy, 0, 2 + area, 2 + area + 1));
    EXPECT_FALSE(Ink(cy, 1, 2 + area, 2 + area + 1));
}

// The same text set again while the view is scrolled shows from its start, as a new one does.
TEST_F(PmMleTest, TheSameTextSetAgainShowsFromItsStart)
{
    const std::string text = "x" + std::string(10, '\n');
    const LONG cy = 5 * kRow + 4;
    const HWND m = Make(MLS_BORDER | MLS_WORDWRAP, 100, cy, text);
    WinSetFocus(HWND_DESKTOP, m);
    Press(VK_END, KC_CTRL);
    WinSetFocus(HWND_DESKTOP, m_owner);
    m_driver.Pump();
    ASSERT_FALSE(Ink(cy, 0, 2, 98)) << "scrolled to the empty lines";
    WinSetWindowText(m, text.c_str());
    m_driver.Pump();
    EXPECT_EQ(Query(m, MLM_QUERYFIRSTCHAR), 0u);
    EXPECT_TRUE(Ink(cy, 0, 2, 98));
}
