// The tab bar's tabs: side by side, each wide enough for its text in the bold face the current
// page is drawn in, together as wide as the bar must be.
#include "dqa/host/fw/FwTabBar.h"
#include "gui/base/Font.h"
#include "gui/controls/tests/ControlTestSupport.h"

#include <memory>

using ctltest::ControlTest;

namespace
{
class TabBar : public ControlTest
{
};

TEST_F(TabBar, EachTabHoldsItsTextInBoldAndTheTabsDoNotOverlap)
{
    FwTabBar bar(m_appWindow.get());
    bar.SetPosSizePixel(Point(10, 10), Size(400, 18));
    const char* texts[] = {"Browse view", "Design view", "W", "MMMMMMMMMMMM"};
    USHORT id = 120;
    for (const char* text : texts)
        bar.InsertPage(id++, String(text));
    bar.Show();
    Pump();
    Font bold = bar.GetFont();
    bold.SetWeight(WEIGHT_BOLD);
    LONG right = -1;
    for (USHORT pos = 0; pos < bar.GetPageCount(); ++pos)
    {
        SCOPED_TRACE(texts[pos]);
        // The current page is the one drawn bold: each in turn.
        bar.SetCurPageId(bar.GetPageId(pos));
        const Rectangle tab = bar.GetPageRect(pos);
        EXPECT_EQ(tab.Left(), right + 1) << "the tabs follow each other";
        const Font normal = bar.GetFont();
        bar.SetFont(bold);
        const LONG width = bar.GetTextSize(String(texts[pos])).Width();
        bar.SetFont(normal);
        // The text starts 8 pixels in and keeps clear of the tab's right edge.
        EXPECT_LT(tab.Left() + 8 + width, tab.Right()) << "bold text " << width << " in " << tab.GetWidth();
        right = tab.Right();
    }
    EXPECT_EQ(bar.GetTabsWidth(), right + 1);
    bar.Clear();
    EXPECT_EQ(bar.GetPageCount(), 0);
    EXPECT_EQ(bar.GetTabsWidth(), 0);
}
} // namespace
