// OS/2 metafiles carried by GDIMetaFiles: page units and bounds, playback into a rectangle
// (pixel probes), export then import, nested plays on recording devices and in streams, and
// the raw bytes in streams.
#include "gui/base/SysMetaFile.h"

#include "gui/base/FontInfo.h"
#include "gui/base/System.h"
#include "gui/base/VirtualDevice.h"
#include "gui/base/tests/MetFixture.h"
#include "os2/gpi/GpiMeta.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <functional>

using namespace metfix;

namespace
{
// A GDIMetaFile carrying the metafile of these bytes, its bounds queried.
bool Carry(const Bytes& bytes, GDIMetaFile& mtf)
{
    // The const_cast only satisfies the stream's constructor; the stream is opened with
    // StreamRead, so the bytes are not written to.
    LuMemoryStream in(reinterpret_cast<char*>(const_cast<BYTE*>(bytes.data())),
                      static_cast<ULONG>(bytes.size()), StreamRead);
    return ReadSysMetaFile(mtf, in, 0);
}

// A filled red box (0, 0) - (20, 10) in a window 0..99 x 0..49.
Bytes RedBox()
{
    // Built anew at each call, with the same parts. The tests rely on that when they compare a
    // streamed picture with a second RedBox().
    Parts p;
    p.descriptor = Descriptor(0, 99, 0, 49);
    p.graphics = {{0x14, 6, 1, 4, 0, 0, 0, 0xFF, 0xC0, 14, 0x40, 0, 0, 0, 0, 0, 20, 0, 10, 0, 0, 0, 0, 0}};
    return Document(p);
}

// Takes everything up to the end of data, not up to the current position, so it gives the same
// bytes before and after a Seek.
Bytes StreamBytes(LuMemoryStream& s)
{
    const auto* d = reinterpret_cast<const BYTE*>(s.GetData());
    return Bytes(d, d + s.GetEndOfData());
}
} // namespace

TEST(SysMetaFileExport, PageUnitsAndBounds)
{
    struct Case
    {
        BYTE base;
        LONG perBase;
        ULONG unit;
    };
    // The rows fit a base of ten inches for 0 and ten centimetres for 1: 14400 / 10 is 1440 per
    // inch, a twip, and 10000 / 100 mm is 100 per mm. 960 gives 96 per inch, which matches none of
    // the other units listed, and falls to MAP_PIXEL.
    for (const Case& c : {Case{0, 14400, MAP_TWIP}, Case{0, 1000, MAP_100TH_INCH}, Case{1, 1000, MAP_10TH_MM},
                          Case{1, 10000, MAP_100TH_MM}, Case{0, 960, MAP_PIXEL}})
    {
        Parts p;
        p.descriptor = Descriptor(0, 99, 0, 49, false, false, c.base, c.perBase);
        p.graphics = {{0xC1, 8, 10, 0, 20, 0, 60, 0, 40, 0}};
        GDIMetaFile mtf;
        ASSERT_TRUE(Carry(Document(p), mtf)) << c.perBase;
        const SysMetaFileData* data = mtf.ImplGetSysMetaFile();
        EXPECT_EQ(data->mapUnit, c.unit) << c.perBase;
        EXPECT_EQ(data->bounds, Rectangle(10, 20, 60, 40)) << c.perBase;
        EXPECT_EQ(mtf.GetPrefMapMode().GetMapUnit(), c.unit);
        // Both edges of the bounds count: 60 - 10 + 1 = 51 and 40 - 20 + 1 = 21.
        EXPECT_EQ(mtf.GetPrefSize(), Size(51, 21));
    }
    // A picture that draws nothing has no bounds, and plays nothing.
    Parts empty;
    GDIMetaFile mtf;
    ASSERT_TRUE(Carry(Document(empty), mtf));
    // RECT_EMPTY in right and bottom marks a rectangle without extent. It is not a coordinate, and
    // the preferred size must come out as 0 x 0.
    EXPECT_EQ(mtf.ImplGetSysMetaFile()->bounds, Rectangle(0, 0, RECT_EMPTY, RECT_EMPTY));
    EXPECT_EQ(mtf.GetPrefSize(), Size(0, 0));
    VirtualDevice device;
    ASSERT_TRUE(device.SetOutputSizePixel(Size(20, 20)));
    EXPECT_FALSE(PlaySysMetaFile(mtf, &device, Point(0, 0), Size(10, 10)));

    // A horizontal line has bounds of no height: nothing to scale by, nothing drawn.
    Parts flat;
    flat.graphics = {{0x14, 6, 1, 1, 0, 0, 0, 0xFF, 0xC1, 8, 0, 0, 20, 0, 10, 0, 20, 0}};
    GDIMetaFile line;
    ASSERT_TRUE(Carry(Document(flat), line));
    EXPECT_EQ(line.ImplGetSysMetaFile()->bounds, Rectangle(0, 20, 10, 20));
    EXPECT_FALSE(PlaySysMetaFile(line, &device, Point(0, 0), Size(10, 10)));
    // The centre of the target is probed as well as the result, so a play that returned FALSE
    // after drawing something would be caught.
    EXPECT_NE(device.GetPixel(Point(5, 5)), Color(0xFFFF, 0, 0));
}

TEST(SysMetaFileExport, PlayingIntoATwiceAsWideRectangleDoublesXAboutTheCentre)
{
    GDIMetaFile mtf;
    ASSERT_TRUE(Carry(RedBox(), mtf));
    VirtualDevice device;
    ASSERT_TRUE(device.SetOutputSizePixel(Size(80, 40)));
    // Bounds 20 x 10 into 40 x 10 at (5, 8): x doubles, y stays, centres meet.
    ASSERT_TRUE(PlaySysMetaFile(mtf, &device, Point(5, 8), Size(40, 10)));
    const Color red(0xFFFF, 0, 0);
    auto isRed = [&](LONG x, LONG y) { return device.GetPixel(Point(x, y)) == red; };
    // The target covers columns 5 to 5 + 40 - 1 = 44 and rows 8 to 8 + 10 - 1 = 17, so these
    // probes hit both lower corners and the middle. The misses lie outside on each of the four
    // sides.
    EXPECT_TRUE(isRed(5, 17));
    EXPECT_TRUE(isRed(44, 17));
    EXPECT_TRUE(isRed(25, 12));
    EXPECT_FALSE(isRed(4, 12));
    EXPECT_FALSE(isRed(46, 12));
    EXPECT_FALSE(isRed(25, 6));
    EXPECT_FALSE(isRed(25, 19));
}

TEST(SysMetaFileExport, ExportThenImportKeepsTheDrawing)
{
    // One round trip per row: `add` puts the actions under test into the source, `types` lists
    // what must come back, and `check` looks at the geometry. `what` names the row in failure
    // messages. `check` returns void because the ASSERT macros need that; a failed ASSERT inside
    // it leaves the lambda, not the loop.
    struct Case
    {
        const char* what;
        std::function<void(GDIMetaFile&)> add;
        std::vector<USHORT> types; // after the three actions every import starts with
        std::function<void(const GDIMetaFile&)> check;
    };
    // Declared before the table because some lambdas capture both by reference; they have to live
    // until the loop has finished.
    const Point tri[3] = {Point(10, 10), Point(40, 10), Point(10, 30)};
    const Polygon triangle(3, tri);
    const Case cases[] = {
        {"line",
         [](GDIMetaFile& m) { m.AddAction(new GDILineAct(Point(3, 4), Point(30, 20))); },
         {GDI_PEN_ACTION, GDI_POLYLINE_ACTION},
         [](const GDIMetaFile& m)
         {
             // A line comes back as a polyline of two points, so it is looked up as a polygon
             // action and not as a line.
             const Polygon& p = Find<GDIPolyAct>(m, GDI_POLYLINE_ACTION)->GetPolygon();
             ASSERT_EQ(p.GetSize(), 2);
             EXPECT_EQ(p.GetPoint(0), Point(3, 4));
             EXPECT_EQ(p.GetPoint(1), Point(30, 20));
         }},
        {"rectangle",
         [](GDIMetaFile& m) { m.AddAction(new GDIRectAct(Rectangle(5, 6, 25, 16), 0, 0)); },
         {GDI_PEN_ACTION, GDI_FILLBRUSH_ACTION, GDI_RECT_ACTION},
         [](const GDIMetaFile& m)
         { EXPECT_EQ(Find<GDIRectAct>(m, GDI_RECT_ACTION)->GetRect(), Rectangle(5, 6, 25, 16)); }},
        {"poly-line",
         [&](GDIMetaFile& m) { m.AddAction(new GDIPolyLineAct(triangle)); },
         {GDI_PEN_ACTION, GDI_POLYLINE_ACTION},
         [&](const GDIMetaFile& m)
         {
             const Polygon& p = Find<GDIPolyAct>(m, GDI_POLYLINE_ACTION)->GetPolygon();
             ASSERT_EQ(p.GetSize(), 3);
             for (USHORT i = 0; i < 3; ++i)
                 EXPECT_EQ(p.GetPoint(i), tri[i]);
         }},
        {"polygon: a filled path and its outline",
         [&](GDIMetaFile& m) { m.AddAction(new GDIPolygonAct(triangle)); },
         {GDI_PEN_ACTION, GDI_FILLBRUSH_ACTION, GDI_POLYPOLYGON_ACTION, GDI_PEN_ACTION, GDI_POLYLINE_ACTION},
         [&](const GDIMetaFile& m)
         {
             const Polygon& outline = Find<GDIPolyAct>(m, GDI_POLYLINE_ACTION)->GetPolygon();
             // The outline repeats its first point at the end: three corners give four points.
             ASSERT_EQ(outline.GetSize(), 4);
             for (USHORT i = 0; i < 3; ++i)
                 EXPECT_EQ(outline.GetPoint(i), tri[i]);
             EXPECT_EQ(outline.GetPoint(3), tri[0]);
         }},
        {"pixel: a one-point line in its colour",
         [](GDIMetaFile& m) { m.AddAction(new GDIPixelAct(Point(7, 8), Color(0xFFFF, 0, 0))); },
         {GDI_PEN_ACTION, GDI_POLYLINE_ACTION},
         [](const GDIMetaFile& m)
         {
             // The index 1 skips the pen that belongs to the import's opening actions. Red at full
             // and no blue shows that the pixel's own colour was used, since the source pen set
             // before it is blue.
             EXPECT_EQ(Find<GDIPenAct>(m, GDI_PEN_ACTION, 1)->GetPen().GetColor().GetRed(), 0xFFFF);
             EXPECT_EQ(Find<GDIPenAct>(m, GDI_PEN_ACTION, 1)->GetPen().GetColor().GetBlue(), 0);
             const Polygon& p = Find<GDIPolyAct>(m, GDI_POLYLINE_ACTION)->GetPolygon();
             ASSERT_EQ(p.GetSize(), 2);
             EXPECT_EQ(p.GetPoint(1), Point(7, 8));
         }},
        {"text, and text left of the origin at 0: on the baseline, with a font aligned to it",
         [](GDIMetaFile& m)
         {
             // The source points name the top of the text, while the imported points name its
             // baseline, so y has to move down by the ascent less one.
             m.AddAction(new GDITextAct(Point(12, 20), String("abc"), 0, 3));
             m.AddAction(new GDITextAct(Point(-5, 30), String("de"), 0, 2));
         },
         {GDI_FONT_ACTION, GDI_TEXT_ACTION, GDI_TEXT_ACTION},
         [](const GDIMetaFile& m)
         {
             // No row sets a font, so the ascent is that of a new device's default font. With an
             // ascent of 12, for example, the first text would land on y = 20 + 12 - 1 = 31.
             const LONG ascent = VirtualDevice().GetFontMetric().GetAscent();
             EXPECT_EQ(Find<GDIFontAct>(m, GDI_FONT_ACTION)->GetFont().GetAlign(), ALIGN_BASELINE);
             EXPECT_EQ(Find<GDITextAct>(m, GDI_TEXT_ACTION)->GetText(), String("abc"));
             // The baseline row lies ascent - 1 below the top.
             EXPECT_EQ(Find<GDITextAct>(m, GDI_TEXT_ACTION)->GetPoint(), Point(12, 20 + ascent - 1));
             EXPECT_EQ(Find<GDITextAct>(m, GDI_TEXT_ACTION, 1)->GetPoint(), Point(0, 30 + ascent - 1));
         }},
        {"text array and stretched text: their characters, not their spacing",
         [](GDIMetaFile& m)
         {
             const LONG distances[2] = {9, 20};
             m.AddAction(new GDITextArrayAct(Point(3, 5), String("abc"), distances, 0, 3));
             m.AddAction(new GDIStretchTextAct(Point(3, 25), String("xyz"), 0, 3, 40));
         },
         {GDI_FONT_ACTION, GDI_TEXT_ACTION, GDI_TEXT_ACTION},
         [](const GDIMetaFile& m)
         {
             // Both kinds come back as plain text actions, so only their order tells them apart:
             // index 0 is the array, index 1 the stretched text.
             EXPECT_EQ(Find<GDITextAct>(m, GDI_TEXT_ACTION)->GetText(), String("abc"));
             EXPECT_EQ(Find<GDITextAct>(m, GDI_TEXT_ACTION, 1)->GetText(), String("xyz"));
         }},
        {"point: a one-point line in the pen's colour",
         [](GDIMetaFile& m) { m.AddAction(new GDIPointAct(Point(7, 8))); },
         {GDI_PEN_ACTION, GDI_POLYLINE_ACTION},
         [](const GDIMetaFile& m)
         {
             const Polygon& p = Find<GDIPolyAct>(m, GDI_POLYLINE_ACTION)->GetPolygon();
             // A polyline needs two points, so the single point is stored as both ends.
             ASSERT_EQ(p.GetSize(), 2);
             EXPECT_EQ(p.GetPoint(0), Point(7, 8));
             EXPECT_EQ(p.GetPoint(1), Point(7, 8));
         }},
        {"ellipse: a box rounded by its whole size, read back halved",
         [](GDIMetaFile& m) { m.AddAction(new GDIEllipseAct(Rectangle(10, 10, 30, 20))); },
         {GDI_PEN_ACTION, GDI_FILLBRUSH_ACTION, GDI_RECT_ACTION},
         [](const GDIMetaFile& m)
         {
             const auto* box = Find<GDIRectAct>(m, GDI_RECT_ACTION);
             EXPECT_EQ(box->GetRect(), Rectangle(10, 10, 30, 20));
             // The box is 30 - 10 + 1 = 21 wide and 20 - 10 + 1 = 11 high; integer halves give
             // radii of 10 and 5.
             EXPECT_EQ(box->GetRoundX(), 21u / 2);
             EXPECT_EQ(box->GetRoundY(), 11u / 2);
         }},
        {"arc: lines from its start to its end",
         [](GDIMetaFile& m)
         { m.AddAction(new GDIArcAct(Rectangle(10, 10, 30, 20), Point(30, 15), Point(10, 15))); },
         {GDI_PEN_ACTION, GDI_POLYLINE_ACTION, GDI_POLYLINE_ACTION},
         [](const GDIMetaFile& m)
         {
             const Polygon& first = Find<GDIPolyAct>(m, GDI_POLYLINE_ACTION)->GetPolygon();
             const Polygon& rest = Find<GDIPolyAct>(m, GDI_POLYLINE_ACTION, 1)->GetPolygon();
             EXPECT_EQ(first.GetPoint(0), Point(30, 15));
             // The arc is split over two polylines, and the second must begin where the first
             // ended or the curve would show a gap. Only the outer ends are compared with the
             // given points.
             EXPECT_EQ(rest.GetPoint(0), first.GetPoint(static_cast<USHORT>(first.GetSize() - 1)));
             EXPECT_EQ(rest.GetPoint(static_cast<USHORT>(rest.GetSize() - 1)), Point(10, 15));
         }},
        {"pie: a filled path, then its outline as lines",
         [](GDIMetaFile& m)
         { m.AddAction(new GDIPieAct(Rectangle(10, 10, 30, 20), Point(30, 15), Point(10, 15))); },
         {GDI_PEN_ACTION, GDI_FILLBRUSH_ACTION, GDI_POLYPOLYGON_ACTION, GDI_PEN_ACTION, GDI_POLYLINE_ACTION,
          GDI_POLYLINE_ACTION, GDI_POLYLINE_ACTION},
         [](const GDIMetaFile& m)
         {
             const PolyPolygon& pp = Find<GDIPolyPolygonAct>(m, GDI_POLYPOLYGON_ACTION)->GetPolyPolygon();
             ASSERT_GE(pp.Count(), 1);
             // The filled path starts at the centre of the box: (10 + 30) / 2 = 20 and (10 + 20) /
             // 2 = 15.
             EXPECT_EQ(pp.GetObject(0).GetPoint(0), Point(20, 15));
         }},
        {"poly-polygon: one filled path of both; a thin outline is not drawn on a metafile PS",
         [&](GDIMetaFile& m)
         {
             PolyPolygon pp;
             pp.Insert(triangle);
             // Moves a copy, so that `triangle` keeps its place for the other rows. The first
             // corner goes from x = 10 to 10 + 20 = 30, which the check expects in the second
             // polygon.
             Polygon moved = triangle;
             moved.Move(20, 0);
             pp.Insert(moved);
             m.AddAction(new GDIPolyPolygonAct(pp));
         },
         {GDI_PEN_ACTION, GDI_FILLBRUSH_ACTION, GDI_POLYPOLYGON_ACTION},
         [&](const GDIMetaFile& m)
         {
             const PolyPolygon& pp = Find<GDIPolyPolygonAct>(m, GDI_POLYPOLYGON_ACTION)->GetPolyPolygon();
             ASSERT_EQ(pp.Count(), 2);
             EXPECT_EQ(pp.GetObject(0).GetPoint(0), tri[0]);
             EXPECT_EQ(pp.GetObject(1).GetPoint(0), Point(30, 10));
         }},
        {"map mode: the coordinates after it are in it, the picture stays in pixels",
         [](GDIMetaFile& m)
         {
             m.AddAction(new GDIMapModeAct(MapMode(MAP_100TH_MM)));
             m.AddAction(new GDILineAct(Point(0, 0), Point(1000, 500)));
         },
         {GDI_PEN_ACTION, GDI_POLYLINE_ACTION},
         [](const GDIMetaFile& m)
         {
             VirtualDevice pixels;
             // The expected end comes from the same unit conversion on a fresh device, so the row
             // does not depend on a fixed resolution. 1000 units of 1/100 mm are 10 mm.
             const Size end = pixels.LogicToPixel(Size(1000, 500), MapMode(MAP_100TH_MM));
             const Polygon& p = Find<GDIPolyAct>(m, GDI_POLYLINE_ACTION)->GetPolygon();
             ASSERT_EQ(p.GetSize(), 2);
             EXPECT_EQ(p.GetPoint(1), Point(end.Width(), end.Height()));
             // Guards the comparison above: if the conversion changed nothing, coordinates
             // exported without scaling would pass too.
             EXPECT_LT(end.Width(), 1000);
         }},
        {"push, pop, clip and raster op leave nothing",
         [](GDIMetaFile& m)
         {
             // The expected list is empty, so the type comparison in the loop is the whole test
             // and `check` has nothing to do. It also shows that the pen and brush the loop adds
             // leave no action when nothing is drawn with them.
             m.AddAction(new GDIPushAct());
             m.AddAction(new GDIRasterOpAct(ROP_XOR));
             m.AddAction(new GDIIntersectClipRegionAct(Rectangle(0, 0, 5, 5)));
             m.AddAction(new GDIPopAct());
         },
         {},
         [](const GDIMetaFile&) {}},
    };
    for (const Case& c : cases)
    {
        GDIMetaFile source;
        source.SetPrefSize(Size(60, 40));
        // A blue pen and a green brush go in ahead of the row's own actions, so they are in force
        // when those draw.
        source.AddAction(new GDIPenAct(Pen(Color(0, 0, 0xFFFF))));
        source.AddAction(new GDIFillBrAct(Brush(Color(0, 0xFFFF, 0))));
        c.add(source);
        const ULONG handle = ConvertGDIToSysMetaFile(source);
        // A handle of 0 means the export failed; the assertion stops the test before the handle is
        // used.
        ASSERT_NE(handle, 0u) << c.what;
        GDIMetaFile imported;
        EXPECT_TRUE(ConvertSysMetaFileToGDI(handle, imported)) << c.what;
        // Drawn is compared with the row's types, which leave out the import's three opening
        // actions.
        EXPECT_EQ(Drawn(imported), c.types) << c.what;
        c.check(imported);
        // The import does not take over the handle, so each round deletes it. A failed ASSERT
        // inside `check` returns here, and the metafile is still released.
        GpiDeleteMetaFile(handle);
    }
}

TEST(SysMetaFileExport, CarriedMetafilesOnRecordingDevicesAndInStreams)
{
    GDIMetaFile carried;
    ASSERT_TRUE(Carry(RedBox(), carried));
    const Bytes raw = RedBox();

    // On a record-only device: one nested-play action, nothing drawn.
    VirtualDevice device;
    device.SetRecordOnly(TRUE);
    GDIMetaFile recording;
    // Record has to come before Play and Stop after it, since the recording collects what reaches
    // the device in between.
    recording.Record(&device);
    carried.Play(&device, Point(0, 0), Size(10, 10));
    recording.Stop();
    EXPECT_EQ(Types(recording), std::vector<USHORT>{GDI_PLAY_ACTION});

    // A carried metafile is written raw and read back as one.
    LuMemoryStream out(1024, 1024);
    out << carried;
    // The stream holds the document and nothing else, with no header around it, so reading has to
    // recognise a metafile from its own first bytes.
    EXPECT_EQ(StreamBytes(out), raw);
    out.Seek(0);
    GDIMetaFile back;
    out >> back;
    EXPECT_FALSE(out.GetError());
    ASSERT_TRUE(back.IsSysMetaFile());
    // The streamed bytes equal the input, so these bounds were worked out again from the picture
    // while reading.
    EXPECT_EQ(back.ImplGetSysMetaFile()->bounds, Rectangle(0, 0, 20, 10));

    // A nested play in another map mode: push, map mode, the converted records, pop.
    struct Case
    {
        Size size;
        std::vector<USHORT> types;
    };
    // A play with an area is written out as ten actions in total, with push and pop around the
    // nested ones so that their map mode, pen and brush do not reach later actions. A play of size
    // 0 x 0 is dropped, and only the line remains.
    const Case cases[] = {
        {Size(40, 20),
         {GDI_LINE_ACTION, GDI_PUSH_ACTION, GDI_MAPMODE_ACTION, GDI_PEN_ACTION, GDI_FILLBRUSH_ACTION,
          GDI_RASTEROP_ACTION, GDI_PEN_ACTION, GDI_FILLBRUSH_ACTION, GDI_RECT_ACTION, GDI_POP_ACTION}},
        {Size(0, 0), {GDI_LINE_ACTION}},
    };
    for (const Case& c : cases)
    {
        GDIMetaFile outer;
        outer.AddAction(new GDILineAct(Point(0, 0), Point(1, 1)));
        outer.AddAction(new GDIPlayAct(carried, Point(4, 4), c.size));
        LuMemoryStream s(1024, 1024);
        s << outer;
        s.Seek(0);
        GDIMetaFile read;
        s >> read;
        EXPECT_FALSE(s.GetError());
        EXPECT_EQ(Types(read), c.types);
        const Bytes bytes = StreamBytes(s);
        // Makes sure that the two count bytes read below exist.
        ASSERT_GT(bytes.size(), 5u + 42u);
        // The 16-bit action count lies at offsets 43 and 44, low byte first. It must give the
        // records actually written: in the first row 10, although `outer` holds two actions.
        const ULONG count = bytes[5 + 38] | bytes[5 + 39] << 8;
        EXPECT_EQ(count, c.types.size());
    }
}

TEST(SysMetaFileExport, RawBytesFromTheMiddleOfAStream)
{
    // Three bytes that belong to no metafile stand ahead of the document, so reading works only if
    // it starts from the stream's position and not from its beginning.
    Bytes bytes = {'x', 'y', 'z'};
    const Bytes doc = RedBox();
    bytes.insert(bytes.end(), doc.begin(), doc.end());
    LuMemoryStream in(reinterpret_cast<char*>(bytes.data()), static_cast<ULONG>(bytes.size()), StreamRead);
    in.Seek(3);
    GDIMetaFile mtf;
    ASSERT_TRUE(ReadSysMetaFile(mtf, in, 0));
    // The reader stops right after the document, which here is the end of the stream.
    EXPECT_EQ(in.Tell(), bytes.size());
    EXPECT_EQ(mtf.ImplGetSysMetaFile()->bounds, Rectangle(0, 0, 20, 10));

    // Foreign bytes: FALSE, the position back where it was.
    in.Seek(0);
    GDIMetaFile none;
    EXPECT_FALSE(ReadSysMetaFile(none, in, 10));
    EXPECT_EQ(in.Tell(), 0u);
    EXPECT_FALSE(none.IsSysMetaFile());
}
