// The drawing orders on a record-only device, each built byte by byte: what actions they
// become, and orders that run past their data or their run.
#include "gui/base/GocaInterpreter.h"

#include "gui/base/VirtualDevice.h"
#include "gui/base/tests/MetFixture.h"

#include <gtest/gtest.h>

using namespace metfix;

namespace
{
class Goca : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_device.SetRecordOnly(TRUE);
        m_mtf.Record(&m_device);
        // Window 0..100 upwards: y' = 100 - y.
        m_goca.SetWindow(0, 0, 100, 0, FALSE);
    }
    void TearDown() override { m_mtf.Stop(); }

    ULONG Run(const Bytes& orders)
    {
        return m_goca.ExecuteRun(orders.data(), static_cast<ULONG>(orders.size()));
    }
    const Polygon& Poly(USHORT type, int nth = 0)
    {
        const auto* a = Find<GDIPolyAct>(m_mtf, type, nth);
        static const Polygon none;
        EXPECT_NE(a, nullptr);
        return a ? a->GetPolygon() : none;
    }

    VirtualDevice m_device;
    GDIMetaFile m_mtf;
    GocaInterpreter m_goca{m_device};
};
} // namespace

TEST_F(Goca, LineAtCurrentPositionDrawsFromThere)
{
    // Set current position (10, 90), then a line at it with 12 data bytes: three points.
    EXPECT_EQ(Run({0x21, 4, 10, 0, 90, 0, 0x81, 12, 20, 0, 80, 0, 30, 0, 70, 0, 40, 0, 60, 0}), 20u);
    const Polygon& p = Poly(GDI_POLYLINE_ACTION);
    ASSERT_EQ(p.GetSize(), 4);
    EXPECT_EQ(p.GetPoint(0), Point(10, 10));
    EXPECT_EQ(p.GetPoint(3), Point(40, 40));
    EXPECT_EQ(m_goca.GetCurrentPosition(), Point(40, 40));
    const auto* pen = Find<GDIPenAct>(m_mtf, GDI_PEN_ACTION);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->GetPen().GetStyle(), PEN_SOLID);
}

TEST_F(Goca, AreaOfTwoLinesIsOnePolygonAndNestedAreasDrawOnce)
{
    // Begin area with boundary; two lines at given positions; end area.
    Run({0x68, 0x40, 0xC1, 8, 0, 0, 100, 0, 10, 0, 100, 0, 0xC1, 8, 10, 0, 90, 0, 0, 0, 90, 0, 0x60, 0});
    ASSERT_EQ(Types(m_mtf), (std::vector<USHORT>{GDI_PEN_ACTION, GDI_FILLBRUSH_ACTION, GDI_POLYGON_ACTION}));
    const Polygon& p = Poly(GDI_POLYGON_ACTION);
    ASSERT_EQ(p.GetSize(), 4);
    EXPECT_EQ(p.GetPoint(0), Point(0, 0));
    EXPECT_EQ(p.GetPoint(2), Point(10, 10));
    EXPECT_EQ(Find<GDIPenAct>(m_mtf, GDI_PEN_ACTION)->GetPen().GetStyle(), PEN_SOLID);
    EXPECT_EQ(Find<GDIFillBrAct>(m_mtf, GDI_FILLBRUSH_ACTION)->GetBrush().GetStyle(), BRUSH_SOLID);

    GDIMetaFile nested;
    m_mtf.Stop();
    nested.Record(&m_device);
    Run({0x68, 0x00, 0x68, 0x00, 0xC1, 8, 0, 0, 0, 0, 10, 0, 10, 0, 0x60, 0, 0x60, 0});
    nested.Stop();
    std::vector<USHORT> t = Types(nested);
    EXPECT_EQ(std::count(t.begin(), t.end(), GDI_POLYGON_ACTION), 1);
}

TEST_F(Goca, BoxRoundingIsHalvedAndColoursComeFromTheTable)
{
    // Box at given position, fill and outline, rounding 10 x 6.
    Run({0xC0, 14, 0x60, 0, 0, 0, 100, 0, 20, 0, 80, 0, 10, 0, 6, 0});
    const auto* box = Find<GDIRectAct>(m_mtf, GDI_RECT_ACTION);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetRoundX(), 5u);
    EXPECT_EQ(box->GetRoundY(), 3u);
    EXPECT_EQ(box->GetRect(), Rectangle(Point(0, 0), Point(20, 20)));

    m_goca.SetTableColor(3, Color(0x1100, 0x2200, 0x3300));
    struct Case
    {
        Bytes order;
        Color expected;
    };
    const Case cases[] = {
        {{0x26, 2, 0x03, 0xFF}, Color(0x1100, 0x2200, 0x3300)},
        {{0x26, 2, 0x03, 0x00}, Color(0, 0, 0)},
        {{0x26, 2, 0x07, 0x00}, Color(COL_WHITE)},
        {{0x0A, 3}, Color(0x1100, 0x2200, 0x3300)},
        {{0x0A, 9}, Color(0, 0, 0)},
        {{0x14, 6, 1, 1, 0, 0x10, 0x20, 0x30}, Color(0x3030, 0x2020, 0x1010)},
        {{0xA6, 4, 0x00, 0x03, 0x00, 0x00}, Color(0x1100, 0x2200, 0x3300)},
    };
    for (const Case& c : cases)
    {
        GDIMetaFile out;
        m_mtf.Stop();
        out.Record(&m_device);
        Bytes orders = c.order;
        orders.insert(orders.end(), {0xC1, 8, 0, 0, 0, 0, 5, 0, 5, 0});
        Run(orders);
        out.Stop();
        const auto* pen = Find<GDIPenAct>(out, GDI_PEN_ACTION);
        const Color got = pen ? pen->GetPen().GetColor() : m_device.GetPen().GetColor();
        EXPECT_EQ(got.GetRed(), c.expected.GetRed()) << int(c.order[0]);
        EXPECT_EQ(got.GetGreen(), c.expected.GetGreen()) << int(c.order[0]);
        EXPECT_EQ(got.GetBlue(), c.expected.GetBlue()) << int(c.order[0]);
    }
}

TEST_F(Goca, CharacterAngleAndMoveAlongIt)
{
    // Angle (0, 0) acts as (1, 0): horizontal text.
    Run({0x34, 4, 0, 0, 0, 0, 0xC3, 6, 10, 0, 90, 0, 'A', 'b'});
    const auto* font = Find<GDIFontAct>(m_mtf, GDI_FONT_ACTION);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFont().GetLineOrientation(), 0);
    const auto* text = Find<GDITextAct>(m_mtf, GDI_TEXT_ACTION);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), String("Ab"));
    EXPECT_EQ(text->GetPoint(), Point(10, 10));

    // With move the position advances by the text's width along the angle: at (1, 0) to the
    // right, at (0, 1) upwards (the device's y runs down).
    const LONG width = m_device.GetTextSize(String("WWW")).Width();
    ASSERT_GT(width, 0);
    struct Move
    {
        SHORT x, y;
        Point end;
    };
    for (const Move& c : {Move{1, 0, Point(10 + width, 50)}, Move{0, 1, Point(10, 50 - width)}})
    {
        Run({0x34, 4, static_cast<BYTE>(c.x), static_cast<BYTE>(c.x >> 8), static_cast<BYTE>(c.y),
             static_cast<BYTE>(c.y >> 8)});
        m_goca.DrawCharString(Point(10, 50), String("WWW"), TRUE);
        EXPECT_EQ(m_goca.GetCurrentPosition(), c.end) << c.x << ", " << c.y;
    }

    // On the y axis as the general rule turns: upward 900, downward 2700; a vector just beside the
    // upward axis comes out just below 900.
    struct Case
    {
        SHORT x, y;
        SHORT orientation;
    };
    for (const Case& c : {Case{0, 1, 900}, Case{0, -1, 2700}, Case{-1, 0, 1800}, Case{1, 1000, 899}})
    {
        Bytes angle = {0x34, 4};
        angle.insert(angle.end(), {static_cast<BYTE>(c.x), static_cast<BYTE>(c.x >> 8),
                                   static_cast<BYTE>(c.y), static_cast<BYTE>(c.y >> 8)});
        Run(angle);
        m_goca.DrawCharString(Point(0, 0), String("x"), FALSE);
        EXPECT_EQ(m_device.GetFont().GetLineOrientation(), c.orientation) << c.x << ", " << c.y;
    }

    // 32-bit components are scaled down together: (0x30000, 0x30000) turns as (1, 1).
    m_goca.SetWindow(0, 0, 100, 0, TRUE);
    Run({0x34, 8, 0, 0, 3, 0, 0, 0, 3, 0});
    m_goca.DrawCharString(Point(0, 0), String("x"), FALSE);
    const SHORT diagonal = m_device.GetFont().GetLineOrientation();
    EXPECT_NEAR(diagonal, 450, 1);
}

TEST_F(Goca, OrdersPastTheirDataOrRunStopThere)
{
    // The second order's length runs past the run: only the first is carried out.
    EXPECT_EQ(Run({0x21, 4, 1, 0, 1, 0, 0xC1, 40, 0, 0, 0, 0}), 6u);
    EXPECT_EQ(m_mtf.GetActionCount(), 0u);
    // A line whose data holds one point and a half: the half is not read.
    Run({0xC1, 10, 0, 0, 100, 0, 5, 0, 95, 0, 7, 0});
    EXPECT_EQ(Poly(GDI_POLYLINE_ACTION).GetSize(), 2);
    // An extended string claiming 200 characters holds 3.
    Run({0xFE, 0xF0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 'a', 'b', 'c'});
    const auto* text = Find<GDITextAct>(m_mtf, GDI_TEXT_ACTION);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), String("abc"));
    // A box with its second corner cut off draws nothing.
    const ULONG before = m_mtf.GetActionCount();
    Run({0xC0, 6, 0x40, 0, 0, 0, 10, 0});
    EXPECT_EQ(m_mtf.GetActionCount(), before);
}
