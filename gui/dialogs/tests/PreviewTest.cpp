// The print preview driven by the test driver: pages requested on paint and by number, the page
// cache and what it keeps, the whole-page fit, and the grey of colours for two-colour printers.
#include "gui/dialogs/Preview.h"
#include "gui/dialogs/tests/PrinterTestSupport.h"
#include "os2/gpi/GpiControl.h"
#include "tools/containers/Container.h"

#include <vector>

namespace
{
using printtest::PrintTest;

TEST(PreviewGrey, EachProductIsDividedOnItsOwn)
{
    struct Case
    {
        Color in;
        USHORT grey;
    } cases[] = {
        {Color(65535, 0, 0), 19660},           {Color(0, 65535, 0), 38665}, {Color(0, 0, 65535), 7208},
        {Color(65535, 65535, 65535), 65533},   {Color(0, 0, 0), 0},         {Color(COL_WHITE), 65533},
        {Color(100, 200, 300), 30 + 118 + 33},
    };
    for (const Case& c : cases)
    {
        const Color g = ColorToGray(c.in);
        EXPECT_EQ(g.GetRed(), c.grey);
        EXPECT_EQ(g.GetGreen(), c.grey);
        EXPECT_EQ(g.GetBlue(), c.grey);
    }
}

class PreviewTest : public PrintTest
{
public:
    void SetUp() override
    {
        PrintTest::SetUp();
        MakeAppWindow();
        m_appWindow->SetPosSizePixel(Point(0, 0), Size(500, 500));
        m_appWindow->Show();
        Pump();
    }
    // Draws page n as a block whose colour tells the page: the top half of the paper.
    LONG Request(Preview* preview)
    {
        const USHORT n = preview->GetRequestedPage();
        requested.push_back(n);
        Printer& p = preview->GetPrinter();
        p.SetPen(Pen(PEN_NULL));
        p.SetFillInBrush(Brush(n == 1 ? Color(65535, 0, 0) : Color(0, 0, 65535)));
        const Size out = p.GetOutputSizePixel();
        p.DrawRect(Rectangle(Point(0, 0), Size(out.Width(), out.Height() / 2)));
        return 0;
    }
    ULONG ScreenAt(const Window& w, LONG x, LONG y)
    {
        const Point s = w.OutputToScreenPixel(Point(x, y));
        return driver.Pixel(s.X(), os2::gpi::SCREEN_HEIGHT - s.Y() - 1);
    }
    std::vector<USHORT> requested;
};

TEST_F(PreviewTest, PaintRequestsThePageAndShowsItFitted)
{
    Preview preview(m_appWindow.get());
    preview.SetRequestPageHdl(Link::Create<&PreviewTest::Request>(this));
    EXPECT_EQ(preview.GetCurPage(), 1);
    EXPECT_EQ(preview.GetPageQueueSize(), 1u);
    const Size fitted = preview.CalcWindowSizePixel(Size(400, 400));
    EXPECT_EQ(fitted, Size(794 * 400 / 1123, 400));
    preview.SetPosSizePixel(Point(10, 10), fitted);
    preview.Show();
    Pump(); // the first paint asks for page 1, the next one shows it
    Pump();
    EXPECT_EQ(requested, (std::vector<USHORT>{1}));
    ASSERT_NE(preview.GetShownPage(), nullptr);
    EXPECT_EQ(preview.GetShownPage()->page, 1);
    // The page's top half is red, the bottom white, the whole paper fitting the window.
    EXPECT_EQ(ScreenAt(preview, fitted.Width() / 2, fitted.Height() / 4), 0xFF0000u);
    EXPECT_EQ(ScreenAt(preview, fitted.Width() / 2, fitted.Height() * 3 / 4), 0xFFFFFFu);
    const std::string shot = os2::RootDir() + "/preview.png";
    EXPECT_TRUE(driver.Screenshot(shot));
    if (const char* keep = std::getenv("LU_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(shot, std::string(keep) + "/preview.png",
                                   std::filesystem::copy_options::overwrite_existing);

    // Repaints play the cached page without asking again.
    preview.Invalidate();
    Pump();
    EXPECT_EQ(requested.size(), 1u);

    // Another page replaces the one cached page.
    preview.SetCurPage(2);
    Pump();
    EXPECT_EQ(requested, (std::vector<USHORT>{1, 2}));
    EXPECT_EQ(PrintQueue::Count(preview.GetPageQueue()), 1u);
    EXPECT_EQ(preview.GetShownPage()->page, 2);
    EXPECT_EQ(ScreenAt(preview, fitted.Width() / 2, fitted.Height() / 4), 0x0000FFu);

    // The shown page is never the one evicted, though it is asked for again.
    preview.SetCurPage(2);
    EXPECT_EQ(requested.back(), 2);
    EXPECT_EQ(preview.GetShownPage()->page, 2);
    EXPECT_LE(PrintQueue::Count(preview.GetPageQueue()), 2u);

    preview.SetCurPage(0);
    EXPECT_EQ(requested.size(), 3u);
    EXPECT_EQ(preview.GetShownPage(), nullptr);
    preview.SetPageQueueSize(0);
    EXPECT_EQ(preview.GetPageQueueSize(), 1u);
    EXPECT_FALSE(preview.IsPrinting());
}

TEST_F(PreviewTest, ZoomAndPagesDrawnOutsideARequest)
{
    Preview preview(m_appWindow.get());
    preview.SetZoom(Fraction(1, 2));
    const Size half = preview.CalcWindowSizePixel(Size(2000, 2000));
    EXPECT_EQ(half, Size(397, 561));
    EXPECT_EQ(preview.CalcWindowSizePixel(Size(100, 100)), Size(100, 100));
    preview.SetPosSizePixel(Point(0, 0), Size(200, 100));
    const Size visible = preview.GetVisibleSize();
    EXPECT_NEAR(visible.Width(), 400, 2);
    EXPECT_NEAR(visible.Height(), 200, 2);

    // The application's own preview job: the page is numbered with the printer's counter.
    preview.SetPageQueueSize(4);
    Printer& p = preview.GetPrinter();
    ASSERT_TRUE(p.StartJob(String(PRINTER_PREVIEW_JOBNAME)));
    EXPECT_EQ(p.GetQueuePrinter(), nullptr);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(p.StartPage());
        p.DrawLine(Point(0, 0), Point(10, 10));
        ASSERT_TRUE(p.EndPage());
    }
    ASSERT_TRUE(p.EndJob());
    ASSERT_EQ(PrintQueue::Count(preview.GetPageQueue()), 2u);
    EXPECT_EQ(PrintQueue::GetPage(preview.GetPageQueue(), 0)->page, 1);
    EXPECT_EQ(PrintQueue::GetPage(preview.GetPageQueue(), 1)->page, 2);
    EXPECT_FALSE(p.IsPrinting());
}
} // namespace
