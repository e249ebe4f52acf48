// Coordinate mapping of output devices: factors, rounding, thresholds, map mode changes.
#include "gui/base/OutputDevice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Makes the resolution settable and counts the two virtual hooks, so a test can tell a map mode
// that was merely recorded from one that changed the mapping.
class Device : public OutputDevice
{
public:
    explicit Device(LONG ppi = 96)
    {
        DeviceResolution r;
        r.x = r.y = r.fontX = r.fontY = ppi;
        ImplSetResolution(r);
    }
    int recorded = 0;
    int changed = 0;

protected:
    void ImplRecordMapMode(const MapMode&) override { ++recorded; }
    void ImplMapModeChanged() override { ++changed; }
};

// The font cells the generated cases assume.
struct FontUnits
{
    FontUnits(LONG sysW = 7, LONG sysH = 15, LONG appW = 6, LONG appH = 14)
    {
        // The whole set of globals is copied before the first overwrite, since the destructor
        // writes that copy back. Tests in one process share these globals, so a fixture object
        // must live as long as its font cells are needed.
        gfx::MapGlobals& g = gfx::GetMapGlobals();
        saved = g;
        g.sysFontWidth = sysW;
        g.sysFontHeight = sysH;
        g.appFontWidth = appW;
        g.appFontHeight = appH;
        g.resCacheUnit = MAP_PIXEL;
    }
    ~FontUnits() { gfx::GetMapGlobals() = saved; }
    gfx::MapGlobals saved;
};
} // namespace

TEST(Mapping, DefaultPixelModeReturnsEveryInput)
{
    // 300 pixels per inch shows that the resolution plays no part in pixel mode. Setting pixel
    // mode explicitly with a zero origin and 1/1 scales must leave mapping disabled too.
    Device d(300);
    EXPECT_FALSE(d.IsMapModeEnabled());
    EXPECT_EQ(d.LogicToPixel(Point(123, -7)), Point(123, -7));
    EXPECT_EQ(d.PixelToLogic(Size(5, 6)), Size(5, 6));
    d.SetMapMode(MapMode(MAP_PIXEL, Point(0, 0), Fraction(1, 1), Fraction(1, 1)));
    EXPECT_FALSE(d.IsMapModeEnabled());
    EXPECT_EQ(d.LogicToPixel(Rectangle(1, 2, 3, 4)), Rectangle(1, 2, 3, 4));
}

TEST(Mapping, HundredthMillimetreOnA96PixelScreen)
{
    Device d;
    d.SetMapMode(MapMode(MAP_100TH_MM));
    EXPECT_EQ(d.ImplGetMapRes().numX, 1);
    EXPECT_EQ(d.ImplGetMapRes().denomX, 2540);
    // Pixels are logic * 96 / 2540, rounded to nearest: 1 gives 0.04 and so 0, 14 gives 0.53 and
    // so 1, -127 gives -4.8 and so -5.
    const struct
    {
        LONG logic, pixel;
    } cases[] = {{2540, 96}, {1, 0}, {14, 1}, {-127, -5}};
    for (const auto& c : cases)
        EXPECT_EQ(d.LogicToPixel(Point(c.logic, c.logic)), Point(c.pixel, c.pixel)) << c.logic;
    EXPECT_EQ(d.PixelToLogic(Point(96, -96)), Point(2540, -2540));
    // Empty rectangles come back as they are.
    const Rectangle empty(10, 10, RECT_EMPTY, 20);
    EXPECT_EQ(d.LogicToPixel(empty), empty);
    EXPECT_EQ(d.PixelToLogic(empty), empty);
}

TEST(Mapping, ExactHalvesRoundUpForPointsAndAwayFromZeroForVertices)
{
    // One pixel per inch and a scale of 1/2 turn odd inputs into exact halves. -5 becomes -2.5,
    // which a single point rounds up to -2 but a polygon vertex rounds to -3; 5 becomes 3 on both
    // paths.
    Device d(1);
    d.SetMapMode(MapMode(MAP_PIXEL, Point(0, 0), Fraction(1, 2), Fraction(1, 2)));
    EXPECT_EQ(d.LogicToPixel(Point(-5, 5)), Point(-2, 3));
    const Point pts[] = {Point(-5, 5)};
    const Polygon mapped = d.LogicToPixel(Polygon(1, pts));
    EXPECT_EQ(mapped.GetPoint(0), Point(-3, 3));
}

TEST(Mapping, GeneratedCasesAgainstExactIntegers)
{
    std::ifstream in(std::string(LU_TEST_DIR) + "/data/MappingCases.txt");
    ASSERT_TRUE(in) << "gui/base/tests/data/MappingCases.txt";
    // Cases in font units depend on the cell sizes, so these are fixed before the first line is
    // read.
    FontUnits fonts;
    std::string line;
    int count = 0, failures = 0;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        LONG unit, ppi, origin, sn, sd;
        std::string axis, kind;
        long long input, expected;
        // Each line holds unit, resolution, origin, scale numerator and denominator, axis,
        // direction, input and expected value, parted by white space. One scale serves both axes,
        // while origin and input go to the named axis and the other stays 0.
        fields >> unit >> ppi >> origin >> sn >> sd >> axis >> kind >> input >> expected;
        Device d(ppi);
        const Point o = axis == "x" ? Point(origin, 0) : Point(0, origin);
        d.SetMapMode(MapMode(unit, o, Fraction(sn, sd), Fraction(sn, sd)));
        const LONG v = static_cast<LONG>(input);
        const Point p = axis == "x" ? Point(v, 0) : Point(0, v);
        // "L" maps logic to pixel; a line with any other kind is run from pixel to logic.
        const Point got = kind == "L" ? d.LogicToPixel(p) : d.PixelToLogic(p);
        const LONG value = axis == "x" ? got.X() : got.Y();
        ++count;
        // The counter rises only on a mismatch, because && skips it otherwise. The first ten are
        // printed in full, later ones are just counted.
        if (value != expected && ++failures <= 10)
            ADD_FAILURE() << line << " gave " << value;
    }
    // Without this a file that is empty or cut short would pass with no failures.
    EXPECT_GT(count, 1000);
    EXPECT_EQ(failures, 0);
}

TEST(Mapping, StaticLogicToLogic)
{
    EXPECT_EQ(OutputDevice::LogicToLogic(1, MAP_INCH, MAP_POINT), 72);
    // With no device there is no resolution, so a pixel counts as a point and 72 make an inch.
    EXPECT_EQ(OutputDevice::LogicToLogic(72, MAP_PIXEL, MAP_INCH), 1);
    EXPECT_EQ(OutputDevice::LogicToLogic(1000, MAP_1000TH_INCH, MAP_100TH_MM), 2540);
    // A system font unit has no fixed size here, so the number comes back unconverted.
    EXPECT_EQ(OutputDevice::LogicToLogic(5, MAP_SYSFONT, MAP_INCH), 5);
    EXPECT_EQ(OutputDevice::LogicToLogic(Point(1, 2), MapMode(MAP_INCH), MapMode(MAP_POINT)), Point(72, 144));
    // Not both static defaults: the factors, with a pixel counting as a point.
    const MapMode scaled(MAP_INCH, Point(0, 0), Fraction(1, 2), Fraction(1, 2));
    // Half scale makes 2 logical inches one real inch, hence 72 points; 4 gives 144.
    EXPECT_EQ(OutputDevice::LogicToLogic(Point(2, 4), scaled, MapMode(MAP_POINT)), Point(72, 144));
    EXPECT_EQ(OutputDevice::LogicToLogic(Size(2, 4), scaled, MapMode(MAP_PIXEL)), Size(72, 144));
    EXPECT_EQ(OutputDevice::LogicToLogicCore(3, 0, 1, 1, 1), 0);
    // The first three arguments are multiplied and divided by the product of the last two: -3 * 1
    // * 1 / (2 * 1) is -1.5, rounded away from zero to -2.
    EXPECT_EQ(OutputDevice::LogicToLogicCore(-3, 1, 1, 2, 1), -2);
    // Both products far exceed 32 bits, yet the large factors cancel and leave 2.
    EXPECT_EQ(OutputDevice::LogicToLogicCore(0x7FFFFFFF, 0x7FFFFFFF, 2, 0x7FFFFFFF, 0x7FFFFFFF), 2);
    EXPECT_EQ(OutputDevice::ScaleRounded(5, 1, 2), 3);
}

TEST(Mapping, DeviceLogicToLogicUsesItsResolution)
{
    Device d(96);
    const MapMode mm(MAP_100TH_MM);
    // A null source mode stands for the device's current one: pixels here, hundredths of a
    // millimetre after the SetMapMode below. 96 pixels at 96 per inch are one inch, or 2540 units.
    EXPECT_EQ(d.LogicToLogic(Point(96, 0), nullptr, &mm), Point(2540, 0));
    d.SetMapMode(mm);
    const MapMode pixel;
    EXPECT_EQ(d.LogicToLogic(Point(2540, 0), nullptr, &pixel), Point(96, 0));
    // Rectangles convert all four values, the empty marker included.
    EXPECT_EQ(d.LogicToLogic(Rectangle(0, 0, RECT_EMPTY, 2540), nullptr, &pixel), Rectangle(0, 0, -1238, 96));
}

TEST(Mapping, OriginOnlyChangeAndRecording)
{
    Device d;
    d.SetMapMode(MapMode(MAP_100TH_MM));
    EXPECT_EQ(d.changed, 1);
    const MapRes before = d.ImplGetMapRes();
    d.SetMapMode(MapMode(MAP_100TH_MM, Point(10, 20), Fraction(1, 1), Fraction(1, 1)));
    EXPECT_EQ(d.changed, 1); // pen, font and clipping stay
    EXPECT_EQ(d.ImplGetMapRes().originX, 10);
    EXPECT_EQ(d.ImplGetMapRes().denomX, before.denomX);
    // The origin is added before scaling: (2530 + 10) * 96 / 2540 is 96, and (0 + 20) * 96 / 2540
    // is 0.76, which rounds to 1.
    EXPECT_EQ(d.LogicToPixel(Point(2530, 0)), Point(96, 1));
    const int recorded = d.recorded;
    // Setting the mode already in force is still recorded on each call, but must not report a
    // change.
    d.SetMapMode(d.GetMapMode());
    d.SetMapMode(d.GetMapMode());
    EXPECT_EQ(d.recorded, recorded + 2);
    EXPECT_EQ(d.changed, 1);
}

TEST(Mapping, RelativeMapModes)
{
    Device d;
    d.SetMapMode(MapMode(MAP_100TH_MM));
    // A relative mode is folded into the current one, so the unit stays and only the scale
    // doubles: 1270 * 2 units are one inch, or 96 pixels.
    d.SetMapMode(MapMode(MAP_RELATIVE, Point(0, 0), Fraction(2, 1), Fraction(2, 1)));
    EXPECT_EQ(d.GetMapMode().GetMapUnit(), MAP_100TH_MM);
    EXPECT_EQ(d.GetMapMode().GetScaleX(), Fraction(2, 1));
    EXPECT_EQ(d.LogicToPixel(Point(1270, 0)), Point(96, 0));

    // From pixels to millimetres on top: the current mode becomes the target's.
    Device r(96);
    const MapMode mm(MAP_MM);
    r.SetRelativeMapMode(mm);
    EXPECT_EQ(r.GetMapMode(), mm);
    // 254 millimetres are ten inches, so 960 pixels.
    EXPECT_EQ(r.LogicToPixel(Point(254, 0)), Point(960, 0));
}

TEST(Mapping, ZeroFactorsCountAsOne)
{
    Device d;
    // A zero scale ends up as the factor 1/0x7FFFFFFF, the smallest these fields can express, so
    // ordinary coordinates collapse to 0 without a division by zero.
    d.SetMapMode(MapMode(MAP_POINT, Point(0, 0), Fraction(0, 1), Fraction(0, 1)));
    EXPECT_EQ(d.ImplGetMapRes().numX, 1);
    EXPECT_EQ(d.ImplGetMapRes().denomX, 0x7FFFFFFF);
    EXPECT_EQ(d.LogicToPixel(Point(100, 100)), Point(0, 0));
    // A zero resolution is a divisor of 1, not a crash.
    Device zero(0);
    zero.SetMapMode(MapMode(MAP_POINT));
    EXPECT_EQ(zero.LogicToPixel(Point(72, 0)), Point(1, 0));
}

TEST(Mapping, PolygonRangeCheck)
{
    Device d(96);
    d.SetMapMode(MapMode(MAP_INCH));
    gfx::MapGlobals& g = gfx::GetMapGlobals();
    g.polygonLimit = 32767;
    const Point inside[] = {Point(1, 1), Point(300, 0)};
    // The mapped polygon is ignored; the outcome is read from the global limit. 300 inches are
    // 28800 pixels, within 32767, so the limit stays. 400 inches are 38400, and the limit turns to
    // -1.
    d.LogicToPixel(Polygon(2, inside));
    EXPECT_EQ(g.polygonLimit, 32767);
    const Point outside[] = {Point(1, 1), Point(400, 0)};
    d.LogicToPixel(Polygon(2, outside));
    EXPECT_EQ(g.polygonLimit, -1);
    // The limit is shared by the whole process, so the -1 must not carry over into later tests.
    g.polygonLimit = 0;
}

TEST(Mapping, ResourceUnitsToScreenPixels)
{
    FontUnits fonts;
    EXPECT_EQ(MapResPosToPixel(Point(3, 4), MAP_PIXEL), Point(3, 4));
    // Application-font units: a quarter of the cell's width, an eighth of its height.
    EXPECT_EQ(MapResSizeToPixel(Size(8, 16), MAP_APPFONT), Size(12, 28));
    // The cell is 6 by 14, so 8 * 6 / 4 is 12 and 16 * 14 / 8 is 28.
    EXPECT_EQ(MapResPosToPixel(Point(8, 16), MAP_APPFONT), Point(12, 28));
    // The fixture set the cached unit to pixels, so this value shows that the conversions above
    // switched it.
    EXPECT_EQ(gfx::GetMapGlobals().resCacheUnit, MAP_APPFONT);
}
