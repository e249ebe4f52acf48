// The readme's text as read from its file, the welcome dialog's place and texts, and the keys
// that close a page.
#include "setup/ui/InfoDialogs.h"
#include "setup/ui/tests/SetupFlowSupport.h"

#include "gui/app/KeyEvent.h"

using namespace setuptest;

namespace
{
class InfoDialogsTest : public SetupFlowTest
{
};
} // namespace

TEST_F(InfoDialogsTest, TheReadmeIsReadUpToAZeroWithoutFormFeedsAndAtMostAStringsLength)
{
    const struct
    {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"empty", "", ""},
        {"form feeds only", "\f\f\f", ""},
        {"form feeds inside", "one\ftwo\f\nthree", "onetwo\nthree"},
        {"a zero byte", std::string("before\0after", 12), "before"},
        {"longer than a String", std::string(70000, 'x'), std::string(65530, 'x')},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Write("DOC/readme.txt", c.bytes);
        String text("stale");
        ASSERT_TRUE(ReadReadmeText(String("C:\\DOC\\readme.txt"), text));
        EXPECT_EQ(std::string(text.GetStr(), text.Len()), c.text);
    }
    String text;
    EXPECT_FALSE(ReadReadmeText(String("C:\\DOC\\missing.txt"), text));
}

// Without a readme the dialog says so, naming the file alone.
TEST_F(InfoDialogsTest, AMissingReadmeShowsTheMessageWithTheFileName)
{
    ReadmeDialog dialog(nullptr, String("Pkg "), String("C:\\NOWHERE"));
    EXPECT_EQ(std::string(dialog.m_text.GetText().GetStr()), "The file readme.txt could not be opened.");
    EXPECT_EQ(std::string(dialog.GetText().GetStr()), "Pkg Installation");
}

// A readme longer and wider than its field, which is read-only with a scroll bar: each line
// wraps at a blank into rows shown whole, and Ctrl+End brings the last line into view.
TEST_F(InfoDialogsTest, TheReadmeWrapsItsLongLinesAndCtrlEndShowsTheLast)
{
    const std::string words = "the quick brown fox jumps over the lazy dog, ";
    std::string readme;
    std::vector<ULONG> starts; // the field's offsets, a line break one character
    ULONG at = 0;
    for (int i = 0; i < 60; ++i)
    {
        const std::string line = "Line " + std::to_string(i) + ": " + words + words + words;
        starts.push_back(at);
        readme += line + "\r\n";
        at += ULONG(line.size()) + 1;
    }
    Write("DOC/readme.txt", readme);
    ReadmeDialog dialog(nullptr, String("Pkg "), String("C:\\DOC"));
    dialog.Show();
    const HWND field = dialog.m_text.Impl().GetClientHandle();
    EXPECT_EQ(WinQueryWindowULong(field, QWL_STYLE) & (MLS_VSCROLL | MLS_READONLY | MLS_WORDWRAP),
              MLS_VSCROLL | MLS_READONLY | MLS_WORDWRAP);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, field));
    auto query = [field](ULONG msg, ULONG mp1)
    { return ULONG(LONGFROMMR(WinSendMsg(field, msg, MPFROMLONG(mp1), nullptr))); };
    ASSERT_TRUE(driver.Key(VK_END));
    driver.Pump();
    const ULONG rowEnd = query(MLM_QUERYSEL, MLFQS_CURSORSEL);
    EXPECT_LT(rowEnd, starts[1] - 1) << "the first line wraps";
    EXPECT_EQ(readme[rowEnd], ' ') << "at a blank";
    ASSERT_TRUE(driver.Key(VK_END, KC_CTRL));
    driver.Pump();
    EXPECT_EQ(query(MLM_QUERYSEL, MLFQS_CURSORSEL), at);
    const ULONG first = query(MLM_QUERYFIRSTCHAR, 0);
    EXPECT_GT(first, starts[40]);
    EXPECT_LE(first, starts[59]) << "the last line shows";
}

// Centred on the main window's width (negative left of a narrow one), at the page origin's
// height whatever its size; the title in its text and once in text 14, even holding "%s".
TEST_F(InfoDialogsTest, TheWelcomeDialogSitsCentredAtThePageOrigin)
{
    const struct
    {
        Point mainPos;
        Size mainSize;
    } cases[] = {{Point(0, 0), Size(1024, 768)}, {Point(10, 20), Size(300, 400)}};
    for (const auto& c : cases)
    {
        WelcomeDialog dialog(nullptr, String("100%s "), Point(20, 120), c.mainPos, c.mainSize);
        const LONG width = dialog.GetOutputSizePixel().Width();
        EXPECT_EQ(dialog.GetPosPixel(),
                  Point(c.mainPos.X() + (c.mainSize.Width() - width) / 2, c.mainPos.Y() + 120));
        EXPECT_EQ(std::string(dialog.m_title.GetText().GetStr()), "100%s ");
        EXPECT_EQ(std::string(dialog.m_text14.GetText().GetStr()), "It installs 100%s on your computer.");
        EXPECT_EQ(std::string(dialog.GetText().GetStr()), "100%s Installation");
        EXPECT_FALSE(dialog.m_hidden.IsVisible());
    }
}

TEST_F(InfoDialogsTest, EscapeAndCtrlPeriodCloseAPageShiftEscapeDoesNot)
{
    const struct
    {
        USHORT code;
        bool closes;
    } cases[] = {
        {1281, true},
        {USHORT(1281 | KEY_SHIFT), false},
        {USHORT(1281 | KEY_MOD1), false},
        {USHORT(1291 | KEY_MOD1), true},
        {USHORT(1291 | KEY_MOD1 | KEY_SHIFT), true},
        {1291, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPageCloseKey(KeyEvent(0, KeyCode(c.code))) != FALSE, c.closes) << c.code;
}
