// Output devices: attribute state and its stack, presentation-space life (windows through the
// cache, printers, virtual devices), and the drawing operations probed pixel by pixel.
#include "gui/base/OutputDevice.h"
#include "gui/base/BitmapEx.h"
#include "gui/base/BmpData.h"
#include "gui/base/LuData.h"
#include "gui/base/PSCache.h"
#include "gui/base/System.h"
#include "gui/base/VirtualDevice.h"
#include "os2/gpi/Gpi.h"
#include "os2/testing/GpiTesting.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Components have 16 bits, so full intensity is 0xFFFF. Pixels read from a surface as numbers have
// 8 bits each, and red is 0xFF0000 there.
const Color RED(0xFFFF, 0, 0);
const Color WHITE(0xFFFF, 0xFFFF, 0xFFFF);
const Color BLACK(0, 0, 0);

bool Is(const Color& c, const Color& want)
{
    return c.IsRGBEqual(want);
}

// The library's global record with a presentation-space cache, for the life of a test.
class LibraryRecord
{
public:
    // Graphics are reset first, so nothing from an earlier test is left, and the record is
    // published once its cache exists. Tests declare this object before their devices, so that it
    // is destroyed after them.
    LibraryRecord()
    {
        os2::testing::ResetGraphics();
        m_data = std::make_unique<LUDATA>();
        m_data->psCache.reset(new PSCache);
        SetLUData(m_data.get());
    }
    ~LibraryRecord()
    {
        // The cache goes while the record is still published, so code it runs can still find the
        // library data. The record itself is freed last, with the member.
        m_data->psCache.reset();
        SetLUData(nullptr);
        os2::testing::ResetGraphics();
    }

private:
    std::unique_ptr<LUDATA> m_data;
};

// A window device on the desktop (the window system derives the real ones).
class DesktopWindow : public OutputDevice
{
public:
    DesktopWindow()
    {
        m_outDevType = OUTDEV_WINDOW;
        m_width = 1024;
        m_height = 768;
    }
    // Released here and not left to the base class: once this destructor has finished, a virtual
    // call no longer reaches the ImplGetWindowHandle override below.
    ~DesktopWindow() override { ReleasePS(); }

protected:
    HWND ImplGetWindowHandle() const override { return HWND_DESKTOP; }
};

// Supplies the answers a device asks of its printer. The public fields let a test change them
// between two printers, and each printer opens its context with the values of that moment.
class FakePrinterData : public PrinterDeviceData
{
public:
    String GetQueueName() const override { return String("LASERQ"); }
    String GetDriverName() const override { return String("PSCRIPT"); }
    BOOL IsPrintingToFile() const override { return toFile; }
    String GetPrintFileName() const override { return String("C:\\OUT.PRN"); }
    USHORT GetCopyCount() const override { return copies; }
    BOOL IsPrinting() const override { return printing; }
    ULONG GetPageQueueSize() const override { return queueSize; }
    BOOL IsPlayingQueuedPages() const override { return FALSE; }
    const void* GetDriverData() const override { return nullptr; }
    BOOL GetApplicationTitle(String& t) const override
    {
        t = title;
        return TRUE;
    }
    BOOL toFile = FALSE;
    USHORT copies = 1;
    BOOL printing = TRUE;
    ULONG queueSize = 0;
    String title = String("My Job: draft");
};

class TestPrinter : public OutputDevice
{
public:
    explicit TestPrinter(const PrinterDeviceData& data)
    {
        m_outDevType = OUTDEV_PRINTER;
        // Keeps the address and not a copy, so the data must outlive the printer.
        m_printer = &data;
        m_width = 794;
        m_height = 1123;
    }
    ~TestPrinter() override { ReleasePS(); }
    // Lets tests look up the recorded DevOpen call by its device context.
    HDC Dc() const { return m_hdc; }
};

// Checks identity and not just equality. If Pop skipped setting a pen that equals the current one,
// the device would keep the second pen's data and the pointers would differ.
TEST(OutputDeviceState, PopSetsAnEqualUnsharedPenAgain)
{
    LibraryRecord lib;
    VirtualDevice dev;
    const Pen first(RED, 1);
    dev.SetPen(first);
    dev.Push();
    dev.SetPen(Pen(RED, 1)); // equal, but its own data
    dev.Pop();
    EXPECT_EQ(dev.GetPen().ImplGetData(), first.ImplGetData());
    // Unbalanced pushes are freed with the device (checked by the sanitizer build).
    dev.Push();
    dev.Push();
}

TEST(OutputDeviceState, ClipRegionOfABareDevice)
{
    // Works without a LibraryRecord, as none of these calls needs a presentation space.
    OutputDevice dev;
    const Region r = dev.GetClipRegion();
    ASSERT_EQ(r.GetType(), REGION_NULL); // a 0 x 0 device: the empty rectangle
    EXPECT_FALSE(dev.IsClipRegion());
    dev.MoveClipRegion(5, 5); // nothing to move
    EXPECT_FALSE(dev.IsClipRegion());
}

TEST(OutputDeviceState, PenWidthsGiveEndsJoinsAndGeometricWidth)
{
    // Widths 0 and 1 give the same thin line with flat ends. Width 3 switches to round ends and
    // joins, with a geometric width of 2.
    LibraryRecord lib;
    VirtualDevice dev;
    ASSERT_TRUE(dev.SetOutputSizePixel(Size(16, 16)));
    struct Case
    {
        ULONG width;
        LONG geom;
        USHORT end, join;
    };
    for (const Case c : {Case{0, 0, LINEEND_FLAT, LINEJOIN_BEVEL}, Case{1, 0, LINEEND_FLAT, LINEJOIN_BEVEL},
                         Case{3, 2, LINEEND_ROUND, LINEJOIN_ROUND}})
    {
        dev.SetPen(Pen(BLACK, c.width));
        LINEBUNDLE lb{};
        // The mask names the three fields to fill in. The query goes to the presentation space
        // itself and so shows what SetPen had set there, not what the device remembers.
        GpiQueryAttrs(dev.GetPS(), PRIM_LINE, LBB_GEOM_WIDTH | LBB_END | LBB_JOIN, &lb);
        EXPECT_EQ(lb.lGeomWidth, c.geom) << c.width;
        EXPECT_EQ(lb.usEnd, c.end) << c.width;
        EXPECT_EQ(lb.usJoin, c.join) << c.width;
    }
}

TEST(OutputDeviceState, ClippingByRegions)
{
    LibraryRecord lib;
    VirtualDevice dev;
    ASSERT_TRUE(dev.SetOutputSizePixel(Size(20, 20)));
    // Without a pen the fill alone colours pixels, so no outline blurs where the clipping ends.
    dev.SetPen(Pen(PEN_NULL));
    dev.SetFillInBrush(Brush(RED));
    // Both corners belong to the region: columns 2 to 5 and rows 3 to 6 are drawn, while (6, 6)
    // and (5, 7) lie one pixel outside.
    dev.SetClipRegion(Region(Rectangle(2, 3, 5, 6)));
    dev.DrawRect(Rectangle(0, 0, 19, 19));
    EXPECT_TRUE(Is(dev.GetPixel(Point(2, 3)), RED));
    EXPECT_TRUE(Is(dev.GetPixel(Point(5, 6)), RED));
    EXPECT_TRUE(Is(dev.GetPixel(Point(6, 6)), WHITE));
    EXPECT_TRUE(Is(dev.GetPixel(Point(5, 7)), WHITE));
    EXPECT_TRUE(Is(dev.GetPixel(Point(1, 3)), WHITE));
    // A polygon region limited by an empty rectangle clips everything away.
    dev.Erase();
    Polygon tri(3);
    tri[0] = Point(0, 0);
    tri[1] = Point(19, 0);
    tri[2] = Point(0, 19);
    Region limited(tri);
    // The region still has its polygon, so clipping by the polygon alone would wrongly let (1, 1)
    // be drawn.
    limited.Intersect(Rectangle(0, 0, RECT_EMPTY, RECT_EMPTY));
    dev.SetClipRegion(limited);
    dev.DrawRect(Rectangle(0, 0, 19, 19));
    EXPECT_TRUE(Is(dev.GetPixel(Point(1, 1)), WHITE));
    // Without the limit the triangle clips.
    dev.SetClipRegion(Region(tri));
    // The long side runs from (19, 0) to (0, 19): (2, 2) lies inside it, (17, 17) beyond it.
    dev.DrawRect(Rectangle(0, 0, 19, 19));
    EXPECT_TRUE(Is(dev.GetPixel(Point(2, 2)), RED));
    EXPECT_TRUE(Is(dev.GetPixel(Point(17, 17)), WHITE));
    // With no argument the clipping is taken off, and the same pixel (17, 17) can now be drawn.
    dev.SetClipRegion();
    dev.DrawRect(Rectangle(0, 0, 19, 19));
    EXPECT_TRUE(Is(dev.GetPixel(Point(17, 17)), RED));
}

TEST(OutputDeviceState, PrinterContextFromItsPrinter)
{
    LibraryRecord lib;
    FakePrinterData data;
    {
        // Each printer lives in its own block, so its context is closed before the data changes
        // for the next one.
        TestPrinter printer(data);
        ASSERT_TRUE(printer.AcquirePS());
        os2::testing::DevOpenRecord rec;
        ASSERT_TRUE(os2::testing::QueryDevOpenRecord(printer.Dc(), rec));
        EXPECT_EQ(rec.type, OD_QUEUED);
        EXPECT_EQ(rec.count, 7);
        EXPECT_EQ(rec.logAddress, "LASERQ");
        EXPECT_EQ(rec.driverName, "PSCRIPT");
        EXPECT_EQ(rec.dataType, "PM_Q_RAW");
        // The title "My Job: draft" reaches the comment field as its first word alone.
        EXPECT_EQ(rec.comment, "My");
        EXPECT_EQ(rec.queueProcParams, "COP=1");
        EXPECT_TRUE(!printer.GetBitmap(Point(0, 0), Size(10, 10))); // printers give no bitmap
        printer.ReleasePS();
        EXPECT_EQ(printer.GetPS(), 0u);
    }
    // Printing to a file opens the device directly, and the file name takes the place of the queue
    // name as the address.
    data.toFile = TRUE;
    data.copies = 3;
    {
        TestPrinter printer(data);
        ASSERT_TRUE(printer.AcquirePS());
        os2::testing::DevOpenRecord rec;
        ASSERT_TRUE(os2::testing::QueryDevOpenRecord(printer.Dc(), rec));
        EXPECT_EQ(rec.type, OD_DIRECT);
        EXPECT_EQ(rec.logAddress, "C:\\OUT.PRN");
        EXPECT_EQ(rec.queueProcParams, "COP=3");
    }
    // Not printing, or queueing pages without playing them: an information context.
    data.printing = FALSE;
    {
        TestPrinter printer(data);
        ASSERT_TRUE(printer.AcquirePS());
        os2::testing::DevOpenRecord rec;
        ASSERT_TRUE(os2::testing::QueryDevOpenRecord(printer.Dc(), rec));
        EXPECT_EQ(rec.type, OD_INFO);
        EXPECT_EQ(rec.count, 4);
    }
}

TEST(OutputDeviceState, PrintersDrawTheirOwnCopiesOfBitmaps)
{
    LibraryRecord lib;
    FakePrinterData data;
    TestPrinter printer(data);
    ASSERT_TRUE(printer.AcquirePS());
    // One bitmap with device-independent data, one with its system bitmap only.
    auto* dib = new BmpDataOS2;
    dib->pixelBlock = bmp::NewPixelBlock(2, 2, 24);
    // A row of two 24-bit pixels is 6 bytes, padded to 8. Red is the third byte of a pixel, so the
    // loop sets offsets 2, 5, 10 and 13.
    for (int i = 0; i < 4; ++i)
        bmp::Pixels(dib->pixelBlock)[(i / 2) * 8 + (i % 2) * 3 + 2] = 0xFF; // red
    Bitmap withData;
    Sysdepen::SetBmpDataOS2(withData, dib);
    Bitmap plain;
    // Duplicates the system bitmap handle, so that plain has a handle of its own and no
    // device-independent data to fall back on.
    Sysdepen::SethBitmap(plain, DuplicateSysBitmap(Sysdepen::GethBitmap(withData)), TRUE);
    printer.DrawBitmap(Point(0, 0), withData);
    printer.DrawBitmap(Point(10, 0), Size(4, 4), plain);
    // A bitmap transparent by a colour prints opaque.
    BitmapEx(withData, Color(0xFFFF, 0, 0)).Draw(&printer, Point(20, 0));
    BitmapEx(withData, Color(0xFFFF, 0, 0)).Draw(&printer, Point(30, 0), Size(2, 2));
    LONG cx = 0, cy = 0;
    std::vector<ULONG> page;
    ASSERT_TRUE(os2::gpi::ReadSurface(printer.GetPS(), cx, cy, page));
    // The surface is stored with the bottom row first, so y is turned round to count from the top
    // like the drawing calls.
    const auto at = [&](LONG x, LONG y) { return page[static_cast<std::size_t>(cy - 1 - y) * cx + x]; };
    EXPECT_EQ(at(1, 1), 0xFF0000u);
    EXPECT_EQ(at(13, 3), 0xFF0000u);
    // Stretched to 4 x 4 at x = 10, the bitmap covers columns 10 to 13, and 14 is the first one
    // outside.
    EXPECT_NE(at(14, 3), 0xFF0000u);
    EXPECT_EQ(at(21, 1), 0xFF0000u);
    EXPECT_EQ(at(31, 1), 0xFF0000u);
}

TEST(OutputDeviceState, AThirdWindowTakesTheFirstOnesPS)
{
    LibraryRecord lib;
    DesktopWindow a, b, c;
    ASSERT_TRUE(a.AcquirePS());
    ASSERT_TRUE(b.AcquirePS());
    // The cache holds two window presentation spaces. The third request is met by taking the one
    // handed out first, and its device falls back to 0.
    EXPECT_EQ(GetPSCache()->GetWindowPSCount(), 2);
    ASSERT_TRUE(c.AcquirePS());
    EXPECT_EQ(a.GetPS(), 0u);
    EXPECT_NE(b.GetPS(), 0u);
    EXPECT_NE(c.GetPS(), 0u);
    // A protected device keeps its PS: the next one takes b's.
    GetPSCache()->SetProtected(&c);
    ASSERT_TRUE(a.AcquirePS());
    EXPECT_EQ(b.GetPS(), 0u);
    EXPECT_NE(c.GetPS(), 0u);
    // Protection guards against being displaced by another window, not against this call: c loses
    // its PS as well.
    GetPSCache()->ReleaseWindowPSs();
    EXPECT_EQ(a.GetPS(), 0u);
    EXPECT_EQ(c.GetPS(), 0u);

    // While a drag runs a window gets a drag PS, and the cache knows which one to give back so.
    GetLUData()->drag.dragRunning = TRUE;
    ASSERT_TRUE(a.AcquirePS());
    GetLUData()->drag.dragRunning = FALSE;
    ASSERT_TRUE(b.AcquirePS());
    EXPECT_TRUE(GetPSCache()->Forget(&a));
    EXPECT_FALSE(GetPSCache()->Forget(&b));
    EXPECT_EQ(GetPSCache()->GetWindowPSCount(), 0);
    // The cache no longer counts these two, so the devices release them themselves.
    a.ReleasePS();
    b.ReleasePS();
}

class Drawing : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so the drawing tests can rely on
    // a 40 x 30 surface and a thin red pen.
    void SetUp() override
    {
        ASSERT_TRUE(m_dev.SetOutputSizePixel(Size(40, 30)));
        m_dev.SetPen(Pen(RED, 0));
    }
    bool At(LONG x, LONG y, const Color& c) { return Is(m_dev.GetPixel(Point(x, y)), c); }
    // Looks at all 40 * 30 pixels and so also finds red in places a test did not expect.
    LONG CountRed()
    {
        LONG n = 0;
        for (LONG y = 0; y < 30; ++y)
            for (LONG x = 0; x < 40; ++x)
                n += At(x, y, RED) ? 1 : 0;
        return n;
    }

    // Declared before the device, because members are destroyed in reverse order and the device
    // still needs the library record when it goes.
    LibraryRecord m_lib;
    VirtualDevice m_dev;
};

TEST_F(Drawing, EmptyRectanglesDrawNothing)
{
    // One RECT_EMPTY edge is enough to make the rectangle empty, though the bottom edge holds an
    // ordinary value.
    const Rectangle empty(2, 2, RECT_EMPTY, 10);
    m_dev.SetFillInBrush(Brush(RED));
    m_dev.DrawRect(empty);
    m_dev.DrawEllipse(empty);
    m_dev.DrawArc(empty, Point(0, 0), Point(5, 5));
    m_dev.DrawPie(empty, Point(0, 0), Point(5, 5));
    m_dev.InvertRect(empty);
    m_dev.HighlightRect(empty);
    EXPECT_EQ(CountRed(), 0);
    // Inverting and highlighting would not leave red pixels, so the corner is checked for white as
    // well.
    EXPECT_TRUE(At(2, 2, WHITE));
}

TEST_F(Drawing, LineEndsUnderOverpaintAndXor)
{
    m_dev.DrawLine(Point(2, 5), Point(10, 5));
    EXPECT_TRUE(At(2, 5, RED));
    EXPECT_TRUE(At(10, 5, RED));
    EXPECT_TRUE(At(11, 5, WHITE));
    // XOR touches every pixel once, the end included.
    m_dev.SetPen(Pen(WHITE, 0));
    m_dev.SetRasterOp(ROP_XOR);
    m_dev.DrawLine(Point(2, 8), Point(10, 8));
    EXPECT_TRUE(At(2, 8, BLACK));
    EXPECT_TRUE(At(10, 8, BLACK));
    EXPECT_TRUE(At(11, 8, WHITE));
}

TEST_F(Drawing, OnePointShapes)
{
    Polygon one(1);
    one[0] = Point(3, 3);
    m_dev.SetFillInBrush(Brush(RED));
    // A single point has no line to draw, and an empty polypolygon has no polygons, so not a pixel
    // changes. A rectangle with equal corners is different: it covers one pixel.
    m_dev.DrawPolyLine(one);
    m_dev.DrawPolygon(one);
    m_dev.DrawPolyPolygon(PolyPolygon());
    EXPECT_EQ(CountRed(), 0);
    m_dev.DrawPoint(Point(5, 5));
    EXPECT_EQ(CountRed(), 1);
    m_dev.DrawRect(Rectangle(8, 8, 8, 8));
    EXPECT_TRUE(At(8, 8, RED));
    // A wide point is a disc.
    m_dev.SetPen(Pen(RED, 5));
    m_dev.DrawPoint(Point(20, 20));
    // Width 5 gives a radius of 2 around (20, 20): rows 18 to 22 are reached, row 23 is not.
    EXPECT_TRUE(At(20, 18, RED));
    EXPECT_TRUE(At(22, 20, RED));
    EXPECT_TRUE(At(20, 23, WHITE));
}

TEST_F(Drawing, RectanglesEllipsesAndRounding)
{
    m_dev.SetFillInBrush(Brush(RED));
    m_dev.DrawRect(Rectangle(2, 2, 11, 6));
    EXPECT_TRUE(At(2, 2, RED));
    EXPECT_TRUE(At(11, 6, RED));
    EXPECT_TRUE(At(12, 6, WHITE));
    // Both corners are included: columns 2 to 11 and rows 2 to 6 make 10 * 5 = 50 pixels, outline
    // and fill together.
    EXPECT_EQ(CountRed(), 10 * 5);
    m_dev.Erase();
    // The centre is (20, 15) and the radius 10, so the outline touches the box at (20, 5) and (10,
    // 15), while (11, 6) near the corner stays outside.
    m_dev.DrawEllipse(Rectangle(10, 5, 30, 25));
    EXPECT_TRUE(At(20, 15, RED));
    EXPECT_TRUE(At(20, 5, RED));
    EXPECT_TRUE(At(10, 15, RED));
    EXPECT_TRUE(At(11, 6, WHITE));
}

TEST_F(Drawing, NullPenPieFillsAndNullPenArcDrawsNothing)
{
    m_dev.SetPen(Pen(PEN_NULL));
    m_dev.SetFillInBrush(Brush(RED));
    // An arc has no area to fill, so without a pen the brush must not show. The two points give
    // the directions from the centre (15, 15) where it starts and ends.
    m_dev.DrawArc(Rectangle(5, 5, 25, 25), Point(25, 15), Point(15, 5));
    EXPECT_EQ(CountRed(), 0);
    // A quarter pie from 0 to 90 degrees (right, then up): the upper right quadrant.
    m_dev.DrawPie(Rectangle(5, 5, 25, 25), Point(25, 15), Point(15, 5));
    // One probe in the quadrant that is filled, then one each at the lower left and upper left,
    // which have to stay white.
    EXPECT_TRUE(At(19, 11, RED));
    EXPECT_TRUE(At(11, 19, WHITE));
    EXPECT_TRUE(At(11, 11, WHITE));
    // With a pen the arc shows.
    m_dev.Erase();
    m_dev.SetPen(Pen(RED, 0));
    m_dev.DrawArc(Rectangle(5, 5, 25, 25), Point(25, 15), Point(15, 5));
    EXPECT_TRUE(At(25, 15, RED));
    EXPECT_TRUE(At(15, 5, RED));
    EXPECT_TRUE(At(5, 15, WHITE));
}

TEST_F(Drawing, InvertAndPolygons)
{
    // The corners are swapped into (2, 2) to (12, 4). Both corner pixels are inverted, and x = 13
    // is just outside.
    m_dev.InvertRect(Rectangle(12, 4, 2, 2)); // mirrored: justified first
    EXPECT_TRUE(At(2, 2, BLACK));
    EXPECT_TRUE(At(12, 4, BLACK));
    EXPECT_TRUE(At(13, 4, WHITE));
    m_dev.Erase();
    Polygon sq(4);
    sq[0] = Point(5, 5);
    sq[1] = Point(15, 5);
    sq[2] = Point(15, 15);
    sq[3] = Point(5, 15);
    m_dev.SetFillInBrush(Brush(RED));
    m_dev.DrawPolygon(sq);
    EXPECT_TRUE(At(10, 10, RED));
    EXPECT_TRUE(At(15, 15, RED)); // the boundary is drawn
    EXPECT_TRUE(At(16, 10, WHITE));
    m_dev.Erase();
    // With a null brush the interior stays white, so (10, 10) shows that nothing was filled and
    // (10, 5) that the top edge was drawn.
    m_dev.SetFillInBrush(Brush(BRUSH_NULL));
    m_dev.DrawPolyLine(sq);
    EXPECT_TRUE(At(10, 5, RED));
    EXPECT_TRUE(At(10, 10, WHITE));
}

TEST_F(Drawing, BitmapsPlainAndMirrored)
{
    // A 4 x 1 bitmap from the device itself: red, white, white, black.
    m_dev.DrawPixel(Point(0, 0), RED);
    m_dev.DrawPixel(Point(3, 0), BLACK);
    const Bitmap bmp = m_dev.GetBitmap(Point(0, 0), Size(4, 1));
    ASSERT_FALSE(!bmp);
    EXPECT_EQ(bmp.GetSizePixel().Width(), 4);
    m_dev.DrawBitmap(Point(10, 10), bmp);
    EXPECT_TRUE(At(10, 10, RED));
    EXPECT_TRUE(At(13, 10, BLACK));
    // Stretched to 8 x 2.
    m_dev.DrawBitmap(Point(10, 14), Size(8, 2), bmp);
    // Every source pixel becomes 2 x 2: red covers columns 10 and 11, black 16 and 17, in rows 14
    // and 15.
    EXPECT_TRUE(At(10, 15, RED));
    EXPECT_TRUE(At(11, 15, RED));
    EXPECT_TRUE(At(17, 14, BLACK));
    // A negative width mirrors it left to right, ending just before x.
    m_dev.DrawBitmap(Point(30, 20), Size(-4, 1), bmp);
    EXPECT_TRUE(At(29, 20, RED));
    EXPECT_TRUE(At(26, 20, BLACK));
    EXPECT_TRUE(At(30, 20, WHITE));
    EXPECT_TRUE(At(25, 20, WHITE));
}

TEST_F(Drawing, DrawOutDevCopiesAndStretches)
{
    VirtualDevice src;
    ASSERT_TRUE(src.SetOutputSizePixel(Size(2, 2)));
    src.DrawPixel(Point(0, 0), RED);
    src.DrawPixel(Point(1, 1), BLACK);
    m_dev.DrawOutDev(Point(4, 4), Size(2, 2), Point(0, 0), Size(2, 2), src);
    EXPECT_TRUE(At(4, 4, RED));
    EXPECT_TRUE(At(5, 5, BLACK));
    EXPECT_TRUE(At(5, 4, WHITE));
    // Each source pixel becomes a 3 x 3 block, so red ends at (12, 12) and black begins at (13,
    // 13).
    m_dev.DrawOutDev(Point(10, 10), Size(6, 6), Point(0, 0), Size(2, 2), src);
    EXPECT_TRUE(At(10, 10, RED));
    EXPECT_TRUE(At(12, 12, RED));
    EXPECT_TRUE(At(13, 13, BLACK));
    EXPECT_TRUE(At(15, 15, BLACK));
    EXPECT_TRUE(At(13, 10, WHITE));
}

TEST(OutputDeviceWindow, PolygonPastTheCoordinateLimitIsClipped)
{
    LibraryRecord lib;
    DesktopWindow win;
    // 1 logic unit = 1 inch: the polygon lands far beyond 32767 pixels and is cut to the screen.
    win.SetMapMode(MapMode(MAP_INCH));
    win.SetPen(Pen(PEN_NULL));
    win.SetFillInBrush(Brush(RED));
    Polygon big(3);
    big[0] = Point(-1000, -1000);
    big[1] = Point(1000, -1000);
    big[2] = Point(0, 1000);
    win.DrawPolygon(big);
    // The triangle surrounds the origin by hundreds of inches and so covers the whole screen. The
    // probe is the middle of 1024 x 768, read from the screen and not through the device.
    EXPECT_EQ(os2::testing::ProbeScreen(512, 384), 0xFF0000u);
}

TEST(VirtualDeviceTest, SizesAndErasing)
{
    LibraryRecord lib;
    VirtualDevice dev;
    EXPECT_EQ(dev.GetOutputSizePixel().Width(), 1);
    EXPECT_EQ(dev.GetOutputSizePixel().Height(), 1);
    EXPECT_TRUE(Is(dev.GetPixel(Point(0, 0)), WHITE)); // erased with the default background
    // A size of zero is raised to 1 x 1, so there is always a bitmap to draw on.
    ASSERT_TRUE(dev.SetOutputSizePixel(Size(0, 0)));
    EXPECT_EQ(dev.GetOutputSizePixel().Width(), 1);
    // Growing keeps the image at the top left; the rest is background.
    ASSERT_TRUE(dev.SetOutputSizePixel(Size(4, 3)));
    dev.DrawPixel(Point(0, 0), RED);
    dev.DrawPixel(Point(3, 2), BLACK);
    dev.SetBackgroundBrush(Brush(Color(0, 0, 0xFFFF)));
    // FALSE keeps the old image. The new blue background appears at (7, 5) in the added area,
    // while (1, 0) from the old area stays white.
    ASSERT_TRUE(dev.SetOutputSizePixel(Size(8, 6), FALSE));
    EXPECT_TRUE(Is(dev.GetPixel(Point(0, 0)), RED));
    EXPECT_TRUE(Is(dev.GetPixel(Point(3, 2)), BLACK));
    EXPECT_TRUE(Is(dev.GetPixel(Point(7, 5)), Color(0, 0, 0xFFFF)));
    EXPECT_TRUE(Is(dev.GetPixel(Point(1, 0)), WHITE));
    // Shrinking keeps the top left too.
    ASSERT_TRUE(dev.SetOutputSizePixel(Size(2, 2), FALSE));
    EXPECT_TRUE(Is(dev.GetPixel(Point(0, 0)), RED));
    // The same size with erase erases; a style-0 brush erases nothing.
    ASSERT_TRUE(dev.SetOutputSizePixel(Size(2, 2), TRUE));
    EXPECT_TRUE(Is(dev.GetPixel(Point(0, 0)), Color(0, 0, 0xFFFF)));
    dev.DrawPixel(Point(1, 1), RED);
    dev.SetBackgroundBrush(Brush(BRUSH_NULL));
    dev.Erase();
    EXPECT_TRUE(Is(dev.GetPixel(Point(1, 1)), RED));
}
} // namespace

namespace
{
// Builds one resource record: an 8-byte head of two zero bytes, the type and the total length
// written twice, then the words, all low byte first. Three words give a length of 8 + 2 * 3 = 14.
std::vector<BYTE> Rec(USHORT type, std::vector<USHORT> words)
{
    const USHORT total = static_cast<USHORT>(8 + 2 * words.size());
    std::vector<BYTE> out{0,
                          0,
                          static_cast<BYTE>(type),
                          static_cast<BYTE>(type >> 8),
                          static_cast<BYTE>(total),
                          static_cast<BYTE>(total >> 8),
                          static_cast<BYTE>(total),
                          static_cast<BYTE>(total >> 8)};
    for (USHORT w : words)
    {
        out.push_back(static_cast<BYTE>(w));
        out.push_back(static_cast<BYTE>(w >> 8));
    }
    return out;
}

TEST(OutputDeviceResource, FlagsSelectTheEmbeddedRecords)
{
    // The data starts with a 16-bit word that has two bits set, for the two records behind it. The
    // pen record comes first, then the map mode.
    std::vector<BYTE> data{0x11, 0x00};
    const auto pen = Rec(270, {0, 3, PEN_DOT});
    const auto map = Rec(280, {MAP_MM, 0, 0, 1, 1, 1, 1});
    data.insert(data.end(), pen.begin(), pen.end());
    data.insert(data.end(), map.begin(), map.end());
    OutputDevice dev;
    ASSERT_TRUE(dev.ReadResourceData(data.data(), static_cast<ULONG>(data.size())));
    EXPECT_EQ(dev.GetPen().GetWidth(), 3u);
    EXPECT_EQ(dev.GetPen().GetStyle(), PEN_DOT);
    EXPECT_EQ(dev.GetMapMode().GetMapUnit(), MAP_MM);
    // A cut record applies nothing.
    OutputDevice other;
    // The last 3 bytes fall in the map mode record, and the pen record of 14 bytes is still
    // complete. The pen must stay at its default all the same, so everything has to be read before
    // anything is applied.
    EXPECT_FALSE(other.ReadResourceData(data.data(), static_cast<ULONG>(data.size() - 3)));
    EXPECT_EQ(other.GetPen().GetWidth(), 0u);
    EXPECT_EQ(other.GetMapMode().GetMapUnit(), MAP_PIXEL);
}
} // namespace
