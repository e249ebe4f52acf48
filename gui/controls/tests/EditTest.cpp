#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/controls/Edit.h"

#include <string>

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
        edit.SetMaxTextLen(c.limit);
        EXPECT_STREQ(edit.GetText().GetStr(), c.kept) << c.text << " " << c.limit;
        EXPECT_EQ(edit.GetMaxTextLen(), c.limit);
        edit.GrabFocus();
        Pump();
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
    edit.SetMaxTextLen(3);
    edit.SetMaxTextLen(EDIT_NOLIMIT);
    EXPECT_EQ(edit.GetMaxTextLen(), EDIT_NOLIMIT);
    edit.SetText(String(std::string(1022, 'a').c_str()));
    edit.GrabFocus();
    Pump();
    edit.SetSelection(1022, 1022);
    driver.Type("xyz");
    Pump();
    EXPECT_EQ(edit.GetText().Len(), 1024);
}
