/*
 * Checks the single-line and multi-line edit through real key presses and direct calls: text
 * limits, the delayed update call, and selections. Typed keys reach the control as messages, so
 * each test that types takes the focus, pumps, types and pumps again before it reads the text.
 * Positions count characters from 0, and the end of a range is not part of it.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/controls/Edit.h"

#include <memory>
#include <string>
#include <vector>

using namespace ctltest;

TEST_F(ControlTest, EditMaxTextLenCutsTheTextAndLimitsTyping)
{
    struct Case
    {
        const char* text;
        USHORT limit;
        const char* kept;
    } const cases[] = {
        {"abcdefgh", 5, "abcde"},
        {"abc", 5, "abc"},
        {"abcde", 5, "abcde"},
        {"abcdefgh", 0, ""},
    };
    for (const Case& c : cases)
    {
        Edit edit(m_appWindow.get());
        edit.Show();
        edit.SetText(c.text);
        // The limit is set after the text, so it has to cut what is already there. A limit of 0
        // leaves nothing and lets nothing be typed.
        edit.SetMaxTextLen(c.limit);
        EXPECT_STREQ(edit.GetText().GetStr(), c.kept) << c.text << " " << c.limit;
        EXPECT_EQ(edit.GetMaxTextLen(), c.limit);
        edit.GrabFocus();
        Pump();
        // The caret goes to the end so that the typed letters are appended: "abc" with limit 5
        // takes both and becomes "abcxy", while "abcde" is full and takes none.
        edit.SetSelection(edit.GetText().Len(), edit.GetText().Len());
        driver.Type("xy");
        Pump();
        const std::string typed = std::string(c.kept) + "xy";
        EXPECT_EQ(std::string(edit.GetText().GetStr()), typed.substr(0, c.limit)) << c.text << " " << c.limit;
    }
}

TEST_F(ControlTest, EditDefaultMaxTextLenIsTheFieldsThousandCharacters)
{
    Edit edit(m_appWindow.get());
    edit.Show();
    EXPECT_EQ(edit.GetMaxTextLen(), EDIT_NOLIMIT);
    // A small limit followed by EDIT_NOLIMIT must leave no trace, or the long text below would be
    // cut to 3.
    edit.SetMaxTextLen(3);
    edit.SetMaxTextLen(EDIT_NOLIMIT);
    EXPECT_EQ(edit.GetMaxTextLen(), EDIT_NOLIMIT);
    edit.SetText(String(std::string(1022, 'a').c_str()));
    edit.GrabFocus();
    Pump();
    edit.SetSelection(1022, 1022);
    driver.Type("xyz");
    Pump();
    // Of the three letters typed after 1022 only two fit, as the field stops at 1024.
    EXPECT_EQ(edit.GetText().Len(), 1024);
}

TEST_F(ControlTest, EditUpdateDataRunsOnceAfterTheLastKeystrokeOfABurst)
{
    Edit edit(m_appWindow.get());
    edit.Show();
    edit.EnableUpdateData(500);
    // Keeps its own clock, moved on by one with every millisecond advanced, and notes the time of
    // each call to the handler.
    struct Rec
    {
        ULONG now = 0;
        std::vector<ULONG> at;
        LONG Hit(void*)
        {
            at.push_back(now);
            return 0;
        }
    } rec;
    edit.SetUpdateDataHdl(Link::Create<&Rec::Hit>(&rec));
    edit.GrabFocus();
    Pump();
    auto advance = [&](ULONG ms) { AdvanceEachMs(ms, [&] { ++rec.now; }); };
    // Keys come at 0, 100, 200, 300 and 400 ms. Each gap is shorter than the 500 ms delay, so each
    // key starts the wait afresh and the single call comes at 400 + 500 = 900.
    for (char c : std::string("abcde"))
    {
        driver.Char(c);
        Pump();
        advance(100);
    }
    advance(1000);
    // The last key came at 400 ms.
    EXPECT_EQ(rec.at, std::vector<ULONG>{900});
    // A delay of 0 turns the call off: the next key still changes the text, but no second time is
    // noted.
    edit.EnableUpdateData(0);
    driver.Char('f');
    Pump();
    advance(1000);
    EXPECT_EQ(rec.at.size(), 1u) << "switched off";
    EXPECT_TRUE(edit.IsModified());
}

TEST_F(ControlTest, EditSelectionIsOrderedAndClamped)
{
    Edit edit(m_appWindow.get());
    edit.Show();
    edit.SetText("0123456789");
    struct Case
    {
        // The ends may come in either order and beyond the text: 7,2 reads back as 2,7, a negative
        // start becomes 0, and 50 becomes 10, the length of the text.
        LONG a, b, min, max;
    } const cases[] = {{7, 2, 2, 7}, {-3, 4, 0, 4}, {3, 50, 3, 10}, {5, 5, 5, 5}};
    for (const Case& c : cases)
    {
        edit.SetSelection(Selection(c.a, c.b));
        const Selection s = edit.GetSelection();
        EXPECT_EQ(s.Min(), c.min) << c.a << "," << c.b;
        EXPECT_EQ(s.Max(), c.max) << c.a << "," << c.b;
    }
    EXPECT_FALSE(edit.IsReadOnly());
    edit.SetReadOnly();
    EXPECT_TRUE(edit.IsReadOnly());
}

TEST_F(ControlTest, EditReplacesDeletesAndReadsTheSelection)
{
    // Both kinds of edit go through the same steps by way of a pointer to the base class, so they
    // must agree on positions and results.
    for (bool multiLine : {false, true})
    {
        std::unique_ptr<Edit> edit = multiLine ? std::make_unique<MultiLineEdit>(m_appWindow.get())
                                               : std::make_unique<Edit>(m_appWindow.get());
        edit->Show();
        edit->SetText("install here");
        edit->SetSelection(Selection(8, 12));
        EXPECT_STREQ(edit->GetSelected().GetStr(), "here") << multiLine;
        edit->ReplaceSelected("there");
        EXPECT_STREQ(edit->GetText().GetStr(), "install there") << multiLine;
        // The range 0 to 8 takes in the blank after "install", so "there" is left without a
        // leading space.
        edit->SetSelection(Selection(0, 8));
        edit->DeleteSelected();
        EXPECT_STREQ(edit->GetText().GetStr(), "there") << multiLine;
    }
}

TEST_F(ControlTest, MultiLinePositionsCountALineBreakAsTwo)
{
    // The text reads with CR LF; positions into it select what they say across line breaks.
    MultiLineEdit edit(m_appWindow.get());
    edit.Show();
    edit.SetText("one\r\ntwo\r\nthree");
    EXPECT_STREQ(edit.GetText().GetStr(), "one\r\ntwo\r\nthree");
    struct Row
    {
        LONG a, b;
        const char* selected;
    };
    // In this text "one" covers 0 to 3, its line break 3 to 5, "two" 5 to 8 and "three" 10 to 15.
    // The range 3 to 10 therefore holds "two" with the breaks on both sides.
    for (const Row& r : {Row{5, 8, "two"}, Row{10, 15, "three"}, Row{0, 3, "one"}, Row{3, 10, "\r\ntwo\r\n"}})
    {
        edit.SetSelection(Selection(r.a, r.b));
        const Selection s = edit.GetSelection();
        EXPECT_EQ(s.Min(), r.a) << r.selected;
        EXPECT_EQ(s.Max(), r.b) << r.selected;
        EXPECT_STREQ(edit.GetSelected().GetStr(), r.selected);
    }
    edit.SetSelection(Selection(10, 15));
    // The replacement brings its own line break, which must read back as CR LF like the others.
    edit.ReplaceSelected("3\r\n4");
    EXPECT_STREQ(edit.GetText().GetStr(), "one\r\ntwo\r\n3\r\n4");
}
