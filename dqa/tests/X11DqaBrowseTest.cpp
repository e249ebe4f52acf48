// The record browse window on an X server: paged by keys as headless, and the X server shows
// the pixels the framebuffer holds. Needs an X server (scripts/test.sh starts Xvfb); skipped
// without DISPLAY.
#include "dqa/tests/DqaBrowseTestSupport.h"
#include "gui/app/tests/X11TestSupport.h"
#include "gui/controls/Edit.h"
#include "os2/pm/Display.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinSysValues.h"

namespace
{
class X11Browse : public apptest::X11Test<browsetest::BrowseTest>
{
protected:
    void ClearScene() override { DropView(); }
};

TEST_F(X11Browse, TheBrowseWindowPagesOnTheXServerAsHeadless)
{
    MakeItems(5000);
    OpenView("SELECT id, name, price FROM items");
    const int32_t visible = Win().GetVisibleRows();
    driver.Key(VK_PAGEDOWN);
    Pump();
    driver.Key(VK_PAGEDOWN);
    Pump();
    EXPECT_EQ(Win().GetCurRow(), 2 * visible);
    EXPECT_EQ(CurrentRow(), SqliteRow(2 * visible));
    driver.Key(VK_END);
    Pump();
    EXPECT_EQ(Win().GetCurRow(), 4999);
    EXPECT_STREQ(Win().GetRecordField().GetText().GetStr(), "5000");
    ASSERT_TRUE(os2::pm::PresentNow());
    // The grid's corners and middle on the X server as in the framebuffer.
    const Point origin = Win().OutputToScreenPixel(Point(0, 0));
    const Size size = Win().GetOutputSizePixel();
    const LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    for (const Point& p : {Point(2, 2), Point(size.Width() / 2, size.Height() / 2),
                           Point(size.Width() - 30, size.Height() - 30), Point(40, 60)})
    {
        const LONG x = origin.X() + p.X();
        const LONG y = screenHeight - 1 - (origin.Y() + p.Y());
        EXPECT_EQ(os2::pm::PresentedPixel(x, y), driver.Pixel(x, y)) << p.X() << "," << p.Y();
    }
    Screenshot("dqa-browse-x11.png");
}
} // namespace
