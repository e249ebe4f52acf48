// The gradient algorithms, painted into a small even-odd rasterizer that counts how often each
// pixel is filled and keeps the colour that filled it last.
#include "gui/base/GradientDraw.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Runs the gradient painters against a small software raster and checks the result by pixel counts
// and colours instead of exact polygons. The painters set a colour and then hand over polygons;
// the raster fills them at once with the current colour, so later fills cover earlier ones as on a
// real surface. The two call counters tell the tests which way of painting was taken: stacked
// shapes arrive as polygons, rings as polypolygons. Window supplies the plain target that tests
// use or adjust.
class Raster : public GradientPainter
{
public:
    Raster(LONG width, LONG height)
        : m_width(width), m_height(height), m_count(width * height), m_colour(width * height)
    {
    }

    void SetFillColor(const Color& color) override { m_current = color; }
    void FillPolygon(const Polygon& polygon) override
    {
        ++polygons;
        Fill({&polygon});
    }
    void FillPolyPolygon(const PolyPolygon& polyPolygon) override
    {
        ++polyPolygons;
        std::vector<const Polygon*> all;
        for (USHORT i = 0; i < polyPolygon.Count(); ++i)
            all.push_back(&polyPolygon.GetObject(i));
        // The parts go into one fill, so that a point inside two of them counts as outside. That
        // is what gives a ring its hole; filled one by one, the inner part would be painted too.
        Fill(all);
    }

    // Pixels are stored row by row. There is no range check, so x and y have to lie inside the
    // raster.
    int Count(LONG x, LONG y) const { return m_count[y * m_width + x]; }
    const Color& ColourAt(LONG x, LONG y) const { return m_colour[y * m_width + x]; }

    int polygons = 0;
    int polyPolygons = 0;

private:
    // Even-odd over all polygons at the pixel's centre.
    void Fill(const std::vector<const Polygon*>& polys)
    {
        for (LONG y = 0; y < m_height; ++y)
            for (LONG x = 0; x < m_width; ++x)
            {
                const double px = x + 0.5, py = y + 0.5;
                bool inside = false;
                for (const Polygon* p : polys)
                {
                    const USHORT n = p->GetSize();
                    // j starts at the last point, so the closing edge from last to first is tested
                    // as well. An empty polygon has n = 0 and skips the loop.
                    for (USHORT i = 0, j = n ? n - 1 : 0; i < n; j = i++)
                    {
                        const double xi = p->GetPoint(i).X(), yi = p->GetPoint(i).Y();
                        const double xj = p->GetPoint(j).X(), yj = p->GetPoint(j).Y();
                        // An edge counts if its ends lie on different sides of the row's centre
                        // and the crossing is right of the pixel. A horizontal edge fails the
                        // first test, so the division never sees yj - yi = 0.
                        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                            inside = !inside;
                    }
                }
                if (inside)
                {
                    ++m_count[y * m_width + x];
                    m_colour[y * m_width + x] = m_current;
                }
            }
    }

    LONG m_width;
    LONG m_height;
    std::vector<int> m_count;
    std::vector<Color> m_colour;
    Color m_current;
};

GradientTarget Window()
{
    GradientTarget t;
    t.kind = OUTDEV_WINDOW;
    t.outputSize = Size(1000, 1000);
    return t;
}

TEST(GradientDraw, StepCounts)
{
    struct Case
    {
        LONG size;
        USHORT steps;
        BOOL printer;
        USHORT expected;
    };
    // The window rows fit one step per 2 pixels at 31 and 49 (15 and 24) but one per 4 at 50 (12).
    // No result here is below 3, not even for sizes 0 and -5 or for 1 or 2 requested steps, while
    // a request for 4 is kept.
    const Case cases[] = {{31, 0, FALSE, 15}, {49, 0, FALSE, 24}, {50, 0, FALSE, 12}, {2001, 0, TRUE, 62},
                          {100, 0, TRUE, 12}, {5, 0, FALSE, 3},   {0, 0, FALSE, 3},   {100, 1, FALSE, 3},
                          {100, 2, FALSE, 3}, {100, 4, FALSE, 4}, {-5, 0, TRUE, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(GradientStepCount(c.size, c.steps, c.printer), c.expected) << c.size << " " << c.steps;
}

TEST(GradientDraw, IntensityIsComputedIn64Bits)
{
    LONG rgb[3];
    // 0xFFFF * 65535 is 4294836225, too large for a signed 32-bit product. Divided by 100 it is
    // still far above the range, so the expected component is the limit 0xFFFF.
    GradientIntensityColor(Color(0xFFFF, 0x8000, 0), 65535, rgb);
    EXPECT_EQ(rgb[0], 0xFFFF);
    EXPECT_EQ(rgb[1], 0xFFFF);
    EXPECT_EQ(rgb[2], 0);
    GradientIntensityColor(Color(0xFFFF, 0x8000, 100), 50, rgb);
    // Half of 65535 is 32767.5, and the fraction is dropped.
    EXPECT_EQ(rgb[0], 0x7FFF);
    EXPECT_EQ(rgb[1], 0x4000);
    EXPECT_EQ(rgb[2], 50);
    GradientIntensityColor(Color(COL_WHITE), 0, rgb);
    EXPECT_EQ(rgb[0], 0);
}

TEST(GradientDraw, LinearBandsAtHeight30)
{
    // 30 rows grow to 32 with the frame pixel on each side: 31 / 2 = 15 steps, 16 bands.
    Raster raster(10, 30);
    Gradient gradient(GRADIENT_LINEAR, Color(0, 0, 0), Color(0xF000, 0xF000, 0xF000));
    PaintLinearGradient(Rectangle(0, 0, 9, 29), gradient, Window(), raster);
    EXPECT_EQ(raster.polygons, 16);
    EXPECT_EQ(raster.polyPolygons, 0);
    // The border band is empty: the first row has the first step's colour.
    EXPECT_LE(raster.ColourAt(5, 0).GetRed(), 0x1000);
    EXPECT_GT(raster.ColourAt(5, 29).GetRed(), 0xD000);
    // Going down, the colour may stay the same within a band but must not fall back.
    for (LONG y = 1; y < 30; ++y)
        EXPECT_GE(raster.ColourAt(5, y).GetRed(), raster.ColourAt(5, y - 1).GetRed()) << y;
}

TEST(GradientDraw, AxialRunsEndStartEnd)
{
    Raster raster(20, 40);
    Gradient gradient(GRADIENT_AXIAL, Color(0, 0, 0), Color(0xF000, 0, 0));
    gradient.SetSteps(4); // even: 5 are used, in 7 bands
    PaintLinearGradient(Rectangle(0, 0, 19, 39), gradient, Window(), raster);
    EXPECT_EQ(raster.polygons, 7);
    const USHORT top = raster.ColourAt(10, 0).GetRed();
    const USHORT middle = raster.ColourAt(10, 20).GetRed();
    const USHORT bottom = raster.ColourAt(10, 39).GetRed();
    // The end colour lies at both edges and the start colour in the middle. The bounds are loose
    // because the bands do not fall on exact pixel rows.
    EXPECT_GT(top, 0x8000);
    EXPECT_GT(bottom, 0xA000);
    EXPECT_LT(middle, 0x2000);
    for (LONG y = 0; y < 40; ++y)
        EXPECT_GE(raster.Count(10, y), 1) << y;
}

TEST(GradientDraw, RadialBorderOfAllDrawsOnlyTheFirstShape)
{
    Raster raster(20, 20);
    Gradient gradient(GRADIENT_RADIAL, Color(COL_BLACK), Color(COL_WHITE));
    // A border of 100 percent leaves no room for steps, so one polygon is all that gets painted.
    gradient.SetBorder(100);
    PaintRadialGradient(Rectangle(0, 0, 19, 19), gradient, Window(), raster);
    EXPECT_EQ(raster.polygons, 1);
    EXPECT_EQ(raster.polyPolygons, 0);
}

TEST(GradientDraw, RingModePaintsEveryPixelOnce)
{
    const GradientStyle styles[] = {GRADIENT_RADIAL, GRADIENT_ELLIPTICAL, GRADIENT_SQUARE, GRADIENT_RECT};
    for (GradientStyle style : styles)
        for (USHORT angle : {USHORT(0), USHORT(300), USHORT(450), USHORT(1234)})
        {
            Raster raster(40, 24);
            Gradient gradient(style, Color(COL_BLACK), Color(COL_WHITE));
            gradient.SetAngle(angle);
            GradientTarget xorTarget = Window();
            // With an operation that combines with what is already there, a pixel filled twice
            // gets a wrong result. The painters therefore have to use rings that do not overlap,
            // which the count of exactly 1 checks.
            xorTarget.rasterOp = 4;
            // The polygon's corners at 0 and 39, 0 and 23 enclose the centres 0.5 to 38.5 and 0.5
            // to 22.5: 39 columns and 23 rows. The last column and row of the raster stay out of
            // the check.
            const Rectangle rect(0, 0, 39, 23);
            // Relies on the enumeration placing the radial and elliptical styles before the square
            // and rectangular ones.
            if (style <= GRADIENT_ELLIPTICAL)
                PaintRadialGradient(rect, gradient, xorTarget, raster);
            else
                PaintRectGradient(rect, gradient, xorTarget, raster);
            EXPECT_GT(raster.polyPolygons, 2);
            // Pixel centres inside the rectangle's polygon (its corners are pixel corners).
            int wrong = 0;
            for (LONG y = 0; y < 23; ++y)
                for (LONG x = 0; x < 39; ++x)
                    wrong += raster.Count(x, y) != 1;
            EXPECT_EQ(wrong, 0) << "style " << style << " angle " << angle;
        }
}

TEST(GradientDraw, SimpleModePaintsOverAndDarkensTowardTheCentre)
{
    Raster raster(30, 30);
    Gradient gradient(GRADIENT_RADIAL, Color(0xF000, 0xF000, 0xF000), Color(0, 0, 0));
    PaintRadialGradient(Rectangle(0, 0, 29, 29), gradient, Window(), raster);
    EXPECT_EQ(raster.polyPolygons, 0);
    // Shapes are laid on top of each other from the outside in, so the centre is filled several
    // times and keeps the colour of the last.
    EXPECT_GT(raster.Count(15, 15), 1);
    EXPECT_LT(raster.ColourAt(15, 15).GetRed(), raster.ColourAt(0, 0).GetRed());
}
} // namespace
