// Devices recording into metafiles, metafiles played back on devices, and gradients drawn on
// devices, checked by the recorded actions and by reading the pixels back.
#include "gui/base/DeviceMaps.h"
#include "gui/base/GDIMetaFile.h"
#include "gui/base/Gradient.h"
#include "gui/base/LuData.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/PSCache.h"
#include "gui/base/RealizedFont.h"
#include "gui/base/VirtualDevice.h"
#include "os2/testing/GpiTesting.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Colour channels are 16 bits wide here, so full intensity is 0xFFFF and not 0xFF.
const Color RED(0xFFFF, 0, 0);
const Color WHITE(0xFFFF, 0xFFFF, 0xFFFF);

// The library's global record with a presentation-space cache, for the life of a test.
class LibraryRecord
{
public:
    // The graphics state is reset before the record is installed, so a test does not start with
    // fonts or settings left by an earlier one.
    LibraryRecord()
    {
        os2::testing::ResetGraphics();
        m_data = std::make_unique<LUDATA>();
        m_data->psCache.reset(new PSCache);
        SetLUData(m_data.get());
    }
    // Devices used under this record have to be gone before it is, so tests declare it ahead of
    // them. The global pointer is cleared before m_data frees the record.
    ~LibraryRecord()
    {
        DeleteGlobalRealizedFontList();
        m_data->fonts.deviceFonts.reset();
        m_data->psCache.reset();
        SetLUData(nullptr);
        os2::testing::ResetGraphics();
    }

private:
    std::unique_ptr<LUDATA> m_data;
};

// Gives the kinds of action in recorded order. Comparing the whole vector catches a missing, extra
// or misplaced action, but says nothing of the arguments.
std::vector<USHORT> Types(const GDIMetaFile& mf)
{
    std::vector<USHORT> types;
    for (ULONG i = 0; i < mf.GetActionCount(); ++i)
        types.push_back(mf.GetAction(i)->GetType());
    return types;
}

// Pixels of a device that differ from white.
LONG Painted(const OutputDevice& dev)
{
    // GetPixel takes logical points, so this loop visits each pixel once only under the default
    // map mode; a mapped device has to be set back before it is counted.
    LONG n = 0;
    const Size size = dev.GetOutputSizePixel();
    for (LONG y = 0; y < size.Height(); ++y)
        for (LONG x = 0; x < size.Width(); ++x)
            n += dev.GetPixel(Point(x, y)).IsRGBEqual(WHITE) ? 0 : 1;
    return n;
}

// Pixels where two devices of the same size differ.
LONG Differing(const OutputDevice& a, const OutputDevice& b)
{
    // The size comes from the first device alone, so the second must be as large. Two blank
    // devices also give 0, which is why callers check separately that something was painted.
    LONG n = 0;
    const Size size = a.GetOutputSizePixel();
    for (LONG y = 0; y < size.Height(); ++y)
        for (LONG x = 0; x < size.Width(); ++x)
            n += a.GetPixel(Point(x, y)).IsRGBEqual(b.GetPixel(Point(x, y))) ? 0 : 1;
    return n;
}

bool IsRed(const OutputDevice& dev, LONG x, LONG y)
{
    return dev.GetPixel(Point(x, y)).IsRGBEqual(RED);
}

class Recording : public ::testing::Test
{
protected:
    // The size is asserted here and not in a constructor because a fatal gtest assertion returns
    // from the function it stands in, which a constructor does not allow.
    void SetUp() override
    {
        ASSERT_TRUE(m_dev.SetOutputSizePixel(Size(40, 30)));
        m_dev.SetPen(Pen(RED, 0));
        m_dev.SetFillInBrush(Brush(RED));
    }

    // Members are destroyed in reverse order, so m_lib has to stand before m_dev: the device then
    // goes while the global record is still installed.
    LibraryRecord m_lib;
    VirtualDevice m_dev;
};

// Pairs a call on a device with the type of the single action it must append to a recorder.
struct Operation
{
    USHORT type;
    std::function<void(OutputDevice&)> run;
};

// Builds the calls that are run one after the other on one device, so their order matters: the
// raster operation is set before Push and thus survives Pop, and Pop finds the state Push saved.
// Some setters pass the value already in force, as SetFont(d.GetFont()) does, and must be recorded
// all the same. Calls that need a bitmap are added by the test.
std::vector<Operation> EveryOperation()
{
    const Rectangle rect(2, 2, 12, 10);
    Polygon triangle(3);
    triangle.SetPoint(Point(1, 1), 0);
    triangle.SetPoint(Point(20, 1), 1);
    triangle.SetPoint(Point(1, 20), 2);
    PolyPolygon polys;
    polys.Insert(triangle);
    // The lambdas capture the shapes by value, since they run after this function has returned and
    // its locals are gone.
    return {
        {GDI_PIXEL_ACTION, [](OutputDevice& d) { d.DrawPixel(Point(3, 3), RED); }},
        {GDI_POINT_ACTION, [](OutputDevice& d) { d.DrawPoint(Point(4, 4)); }},
        {GDI_LINE_ACTION, [](OutputDevice& d) { d.DrawLine(Point(1, 1), Point(30, 1)); }},
        {GDI_RECT_ACTION, [rect](OutputDevice& d) { d.DrawRect(rect, 2, 2); }},
        {GDI_ELLIPSE_ACTION, [rect](OutputDevice& d) { d.DrawEllipse(rect); }},
        {GDI_ARC_ACTION, [rect](OutputDevice& d) { d.DrawArc(rect, Point(12, 6), Point(2, 6)); }},
        {GDI_PIE_ACTION, [rect](OutputDevice& d) { d.DrawPie(rect, Point(12, 6), Point(2, 6)); }},
        {GDI_INVERTRECT_ACTION, [rect](OutputDevice& d) { d.InvertRect(rect); }},
        {GDI_HIGHLIGHTRECT_ACTION, [rect](OutputDevice& d) { d.HighlightRect(rect); }},
        {GDI_POLYLINE_ACTION, [triangle](OutputDevice& d) { d.DrawPolyLine(triangle); }},
        {GDI_POLYGON_ACTION, [triangle](OutputDevice& d) { d.DrawPolygon(triangle); }},
        {GDI_POLYPOLYGON_ACTION, [polys](OutputDevice& d) { d.DrawPolyPolygon(polys); }},
        {GDI_TEXT_ACTION, [](OutputDevice& d) { d.DrawText(Point(2, 20), String("ab")); }},
        {GDI_TEXTARRAY_ACTION,
         [](OutputDevice& d)
         {
             // Two distances go with three characters; the last character has none.
             const LONG distances[] = {6, 12};
             d.DrawTextArray(Point(2, 20), String("abc"), distances);
         }},
        {GDI_STRETCHTEXT_ACTION, [](OutputDevice& d) { d.DrawStretchText(Point(2, 20), 30, String("abc")); }},
        {GDI_BITMAPSCALE_ACTION,
         [](OutputDevice& d) { d.DrawOutDev(Point(0, 0), Size(4, 4), Point(0, 0), Size(4, 4), d); }},
        {GDI_GRADIENT_ACTION,
         [rect](OutputDevice& d) { d.DrawGradient(rect, Gradient(GRADIENT_LINEAR, RED, Color(0, 0, 0))); }},
        {GDI_PEN_ACTION, [](OutputDevice& d) { d.SetPen(Pen(RED, 3)); }},
        {GDI_FONT_ACTION, [](OutputDevice& d) { d.SetFont(d.GetFont()); }},
        {GDI_BACKBRUSH_ACTION, [](OutputDevice& d) { d.SetBackgroundBrush(Brush(RED)); }},
        {GDI_FILLBRUSH_ACTION, [](OutputDevice& d) { d.SetFillInBrush(Brush(RED)); }},
        {GDI_MAPMODE_ACTION, [](OutputDevice& d) { d.SetMapMode(d.GetMapMode()); }},
        {GDI_CLIPREG_ACTION, [](OutputDevice& d) { d.SetClipRegion(); }},
        {GDI_CLIPREG_ACTION, [](OutputDevice& d) { d.SetClipRegion(Region(Rectangle(0, 0, 5, 5))); }},
        {GDI_RASTEROP_ACTION, [](OutputDevice& d) { d.SetRasterOp(ROP_XOR); }},
        {GDI_PUSH_ACTION, [](OutputDevice& d) { d.Push(); }},
        {GDI_POP_ACTION, [](OutputDevice& d) { d.Pop(); }},
        {GDI_MOVECLIPREG_ACTION, [](OutputDevice& d) { d.MoveClipRegion(1, 1); }},
        {GDI_INTERSECTCLIPREG_ACTION, [rect](OutputDevice& d) { d.IntersectClipRegion(rect); }},
    };
}

TEST_F(Recording, EveryOperationAppendsItsAction)
{
    for (BOOL recordOnly : {FALSE, TRUE})
    {
        // The bitmap is fetched before recording starts, so fetching it cannot show up among the
        // expected actions.
        Bitmap bitmap = m_dev.GetBitmap(Point(0, 0), Size(2, 2));
        std::vector<Operation> ops = EveryOperation();
        ops.push_back({GDI_BITMAP_ACTION, [bitmap](OutputDevice& d) { d.DrawBitmap(Point(5, 5), bitmap); }});
        ops.push_back({GDI_BITMAPSCALE_ACTION,
                       [bitmap](OutputDevice& d) { d.DrawBitmap(Point(5, 5), Size(4, 4), bitmap); }});
        ops.push_back({GDI_BITMAPSCALEPART_ACTION, [bitmap](OutputDevice& d)
                       { d.DrawBitmap(Point(5, 5), Size(4, 4), Point(0, 0), Size(1, 1), bitmap); }});
        // The first round leaves a red background brush behind. Without this line the second round
        // would erase to red, and Painted would count the whole device. The erase also has to come
        // before SetRecordOnly, which keeps drawing off the device.
        m_dev.SetBackgroundBrush(Brush(WHITE));
        m_dev.Erase();
        m_dev.SetRecordOnly(recordOnly);
        GDIMetaFile mf;
        mf.Record(&m_dev);
        std::vector<USHORT> expected;
        for (const Operation& op : ops)
        {
            op.run(m_dev);
            expected.push_back(op.type);
            // The whole list is compared after each call, so an action too many or too few is
            // reported at the call that caused it. Being fatal, the check stops before later calls
            // fail for the same reason.
            ASSERT_EQ(Types(mf), expected) << "type " << op.type << " record only " << recordOnly;
        }
        mf.Stop();
        m_dev.SetRecordOnly(FALSE);
        // A record-only device draws nothing; the state changes still happen.
        if (recordOnly)
            EXPECT_EQ(Painted(m_dev), 0);
        else
            EXPECT_GT(Painted(m_dev), 0);
        EXPECT_EQ(m_dev.GetRasterOp(), ROP_XOR);
        // The second round runs on the same device, so the XOR mode, the clip region and the wide
        // pen left by the calls are undone here.
        m_dev.SetRasterOp(ROP_OVERPAINT);
        m_dev.SetClipRegion();
        m_dev.SetPen(Pen(RED, 0));
    }
}

TEST_F(Recording, RecordedActionsCarryTheArguments)
{
    GDIMetaFile mf;
    mf.Record(&m_dev);
    m_dev.DrawLine(Point(1, 2), Point(3, 4));
    const Bitmap bitmap = m_dev.GetBitmap(Point(0, 0), Size(3, 2));
    // A 3 x 2 bitmap is drawn at 9 x 10, so the action has to keep the target size apart from the
    // bitmap's own pixel size.
    m_dev.DrawBitmap(Point(7, 8), Size(9, 10), bitmap);
    m_dev.MoveClipRegion(5, -6);
    m_dev.SetClipRegion();
    m_dev.SetClipRegion(Region(Rectangle(1, 1, 4, 4)));
    mf.Stop();
    // The count is asserted first because the code below reads actions 0 to 4. The casts are
    // unchecked and rely on the order of the calls above.
    ASSERT_EQ(mf.GetActionCount(), 5u);
    auto* line = static_cast<GDILineAct*>(mf.GetAction(0));
    EXPECT_EQ(line->GetStart(), Point(1, 2));
    EXPECT_EQ(line->GetEnd(), Point(3, 4));
    auto* scaled = static_cast<GDIBitmapScaleAct*>(mf.GetAction(1));
    EXPECT_EQ(scaled->GetPoint(), Point(7, 8));
    EXPECT_EQ(scaled->GetSize(), Size(9, 10));
    EXPECT_EQ(scaled->GetBitmap().GetSizePixel(), Size(3, 2));
    auto* move = static_cast<GDIMoveClipRegionAct*>(mf.GetAction(2));
    EXPECT_EQ(move->GetDx(), 5);
    EXPECT_EQ(move->GetDy(), -6);
    // Action 3 comes from SetClipRegion() without a region. It is still an action, and playback
    // needs it to tell removing the clip from setting one.
    EXPECT_FALSE(static_cast<GDIClipRegionAct*>(mf.GetAction(3))->HasRegion());
    auto* clip = static_cast<GDIClipRegionAct*>(mf.GetAction(4));
    EXPECT_TRUE(clip->HasRegion());
    EXPECT_EQ(*clip->GetRegion().GetRectangle(), Rectangle(1, 1, 4, 4));
    // After Stop nothing more is recorded.
    m_dev.DrawPoint(Point(1, 1));
    EXPECT_EQ(mf.GetActionCount(), 5u);
}

TEST_F(Recording, PopAppendsOnlyThePop)
{
    m_dev.Push();
    m_dev.SetPen(Pen(WHITE, 4));
    m_dev.SetRasterOp(ROP_XOR);
    m_dev.SetClipRegion(Region(Rectangle(0, 0, 3, 3)));
    m_dev.SetMapMode(MapMode(MAP_POINT));
    GDIMetaFile mf;
    // Recording starts only after Push and the changes, so the metafile sees Pop alone. Restoring
    // four kinds of state must not leave actions for the pen, raster operation, clip region or map
    // mode, as Pop stands for them all.
    mf.Record(&m_dev);
    m_dev.Pop();
    mf.Stop();
    EXPECT_EQ(Types(mf), std::vector<USHORT>{GDI_POP_ACTION});
    EXPECT_EQ(m_dev.GetRasterOp(), ROP_OVERPAINT);
    EXPECT_FALSE(m_dev.IsClipRegion());
}
TEST_F(Recording, ChainedRecordersShareActionsAndStopIndependently)
{
    GDIMetaFile first, second, third;
    // Each Record links one more metafile to the device, and a drawing call then reaches all that
    // are linked.
    first.Record(&m_dev);
    second.Record(&m_dev);
    third.Record(&m_dev);
    m_dev.DrawLine(Point(1, 1), Point(5, 1));
    ASSERT_EQ(first.GetActionCount(), 1u);
    // The recorders hold the very same action object, not equal copies, and each holds one
    // reference: three recorders, count 3.
    MetaAction* line = first.GetAction(0);
    EXPECT_EQ(second.GetAction(0), line);
    EXPECT_EQ(third.GetAction(0), line);
    EXPECT_EQ(line->GetRefCount(), 3);

    // Stopping the middle one leaves the other two linked and recording.
    second.Stop();
    m_dev.DrawPoint(Point(2, 2));
    EXPECT_EQ(Types(first), (std::vector<USHORT>{GDI_LINE_ACTION, GDI_POINT_ACTION}));
    EXPECT_EQ(Types(second), std::vector<USHORT>{GDI_LINE_ACTION});
    EXPECT_EQ(Types(third), (std::vector<USHORT>{GDI_LINE_ACTION, GDI_POINT_ACTION}));
    // Only first and third took the point, so it has one reference fewer than the line.
    EXPECT_EQ(first.GetAction(1)->GetRefCount(), 2);

    // A paused recorder misses what is drawn meanwhile.
    third.Pause(TRUE);
    m_dev.DrawPoint(Point(3, 3));
    third.Pause(FALSE);
    m_dev.DrawPoint(Point(4, 4));
    // first has the line and the points at 2, 3 and 4, which makes four; third lacks the point at
    // 3 and has three.
    EXPECT_EQ(first.GetActionCount(), 4u);
    EXPECT_EQ(third.GetActionCount(), 3u);
    first.Stop();
    third.Stop();
    // With the last recorder stopped the device's chain is empty again.
    EXPECT_EQ(m_dev.ImplGetMetaFile(), nullptr);

    // Moving one of two sharers gives it a private copy.
    GDIMetaFile a, b;
    a.Record(&m_dev);
    b.Record(&m_dev);
    m_dev.DrawLine(Point(1, 1), Point(5, 1));
    a.Stop();
    b.Stop();
    auto* shared = static_cast<GDILineAct*>(a.GetAction(0));
    EXPECT_EQ(shared->GetRefCount(), 2);
    // Move changes coordinates inside the actions. As a still holds the line, b must first swap in
    // its own copy and move that from 1 to 11, giving up its reference to the shared one. Without
    // the copy a's line would move as well.
    b.Move(10, 0);
    EXPECT_NE(b.GetAction(0), shared);
    EXPECT_EQ(static_cast<GDILineAct*>(b.GetAction(0))->GetStart(), Point(11, 1));
    EXPECT_EQ(shared->GetStart(), Point(1, 1));
    EXPECT_EQ(shared->GetRefCount(), 1);
}

TEST_F(Recording, CopyOfARecorderRecordsToo)
{
    GDIMetaFile original;
    original.Record(&m_dev);
    m_dev.DrawPoint(Point(1, 1));
    {
        // The copy starts with the one action recorded so far and is linked to the device too, so
        // the next point brings both to two.
        GDIMetaFile copy(original);
        EXPECT_TRUE(copy.IsRecord());
        m_dev.DrawPoint(Point(2, 2));
        EXPECT_EQ(copy.GetActionCount(), 2u);
        EXPECT_EQ(original.GetActionCount(), 2u);
    }
    // The copy unlinked itself when it went.
    m_dev.DrawPoint(Point(3, 3));
    EXPECT_EQ(original.GetActionCount(), 3u);
    // Assignment behaves like copying: assigned takes over three actions and, being linked as
    // well, receives the fourth together with original.
    GDIMetaFile assigned;
    assigned = original;
    m_dev.DrawPoint(Point(4, 4));
    EXPECT_EQ(assigned.GetActionCount(), 4u);
    EXPECT_EQ(original.GetActionCount(), 4u);
}

// Uses no fixture, because the device must die inside the test while the metafiles live on. The
// device has to unlink them itself, or they would keep a pointer to it.
TEST(RecordingDevice, ADeviceThatGoesAwayStopsItsRecorders)
{
    LibraryRecord lib;
    GDIMetaFile first, second;
    {
        VirtualDevice dev;
        first.Record(&dev);
        second.Record(&dev);
        dev.DrawPoint(Point(1, 1));
    }
    EXPECT_FALSE(first.IsRecord());
    EXPECT_FALSE(second.IsRecord());
    EXPECT_EQ(first.GetActionCount(), 1u);
    // Stop is called on a recorder whose device is gone and has already ended the recording, so
    // there is no device left to unlink from.
    first.Stop();
}

TEST_F(Recording, SaveStatusRecordsTheDeviceState)
{
    GDIMetaFile mf;
    // Without a device there is no state to take, and SaveStatus reports that by returning false.
    EXPECT_FALSE(mf.SaveStatus());
    m_dev.SetRasterOp(ROP_XOR);
    m_dev.SetClipRegion(Region(Rectangle(1, 1, 8, 8)));
    mf.Record(&m_dev);
    ASSERT_TRUE(mf.SaveStatus());
    // The state is written as seven actions in this fixed order, with the clip region last. The
    // indexes 5 and 6 used below depend on it.
    const std::vector<USHORT> state = {GDI_PEN_ACTION,       GDI_FONT_ACTION,    GDI_BACKBRUSH_ACTION,
                                       GDI_FILLBRUSH_ACTION, GDI_MAPMODE_ACTION, GDI_RASTEROP_ACTION,
                                       GDI_CLIPREG_ACTION};
    EXPECT_EQ(Types(mf), state);
    EXPECT_EQ(static_cast<GDIRasterOpAct*>(mf.GetAction(5))->GetRasterOp(), ROP_XOR);
    auto* clip = static_cast<GDIClipRegionAct*>(mf.GetAction(6));
    ASSERT_TRUE(clip->HasRegion());
    EXPECT_EQ(*clip->GetRegion().GetRectangle(), Rectangle(1, 1, 8, 8));

    // A paused recorder takes the state as well and stays paused.
    mf.Pause(TRUE);
    m_dev.SetClipRegion();
    ASSERT_TRUE(mf.SaveStatus());
    // The second call appends another seven actions, 7 + 7 = 14, so the newest clip action is at
    // index 13. It is written even though no region is set, so playback would clear an older one.
    EXPECT_EQ(mf.GetActionCount(), 14u);
    EXPECT_FALSE(static_cast<GDIClipRegionAct*>(mf.GetAction(13))->HasRegion());
    m_dev.DrawPoint(Point(1, 1));
    EXPECT_EQ(mf.GetActionCount(), 14u);
    // A paused recorder is not in the device's chain. mf was the only one, so the device sees no
    // metafile at all.
    EXPECT_EQ(m_dev.ImplGetMetaFile(), nullptr);
    mf.Stop();
}
TEST_F(Recording, PausedRecordingEndsWithItsDevice)
{
    // Declared outside the block so that both outlive the device and can be asked afterwards.
    GDIMetaFile active, paused;
    {
        VirtualDevice dev;
        ASSERT_TRUE(dev.SetOutputSizePixel(Size(10, 10)));
        active.Record(&dev);
        paused.Record(&dev);
        dev.DrawPoint(Point(1, 1));
        paused.Pause(TRUE);
        // Copying a paused recorder gives a paused one, which the device has to know of as well.
        // Declared after dev, it is destroyed before it.
        GDIMetaFile copy(paused);
        EXPECT_TRUE(copy.IsPause());
        // Recorders that paused and stopped, or paused and went, leave the device nothing to end.
        {
            // Both ways of ending while paused must also drop the device's knowledge of the
            // recorder; otherwise the device would reach for a metafile that is gone or no longer
            // its own when it is destroyed.
            GDIMetaFile stopped, gone;
            stopped.Record(&dev);
            stopped.Pause(TRUE);
            stopped.Stop();
            gone.Record(&dev);
            gone.Pause(TRUE);
        }
        // The copy is gone before its device; the other paused one goes with it.
    }
    EXPECT_FALSE(active.IsRecord());
    EXPECT_FALSE(paused.IsRecord());
    // Nothing resumes into the device that went (the sanitizer build watches) and its state is
    // not asked for.
    paused.Pause(FALSE);
    EXPECT_FALSE(paused.IsRecord());
    EXPECT_FALSE(paused.SaveStatus());
    // The one action is the point drawn before the pause; neither resuming nor SaveStatus has
    // added anything.
    EXPECT_EQ(paused.GetActionCount(), 1u);

    // A paused recorder resumed on a live device records again.
    paused.Record(&m_dev);
    paused.Pause(TRUE);
    m_dev.DrawPoint(Point(2, 2));
    paused.Pause(FALSE);
    m_dev.DrawPoint(Point(3, 3));
    EXPECT_EQ(paused.GetActionCount(), 2u);
    paused.Stop();
}

// Playback.

// A drawing of most kinds of action, recorded from the device's present state on.
void RecordDrawing(OutputDevice& dev, GDIMetaFile& mf, bool withBitmap)
{
    // SaveStatus right after Record puts the device's pen, brush and other state at the front.
    // Without it a playback device would draw the first rectangle with its own pen and brush, as
    // the red ones were set before recording began.
    mf.Record(&dev);
    mf.SaveStatus();
    dev.DrawRect(Rectangle(2, 2, 12, 9));
    dev.SetPen(Pen(Color(0, 0, 0xFFFF), 3));
    dev.DrawLine(Point(1, 20), Point(35, 25));
    // The green brush and the clip region apply to the ellipse alone. The triangle after Pop is
    // filled with the earlier brush again, so a playback that mishandles Push or Pop shows in the
    // pixels.
    dev.Push();
    dev.SetFillInBrush(Brush(Color(0, 0x8000, 0)));
    dev.IntersectClipRegion(Rectangle(15, 0, 39, 12));
    dev.DrawEllipse(Rectangle(10, 1, 30, 14));
    dev.Pop();
    Polygon triangle(3);
    triangle.SetPoint(Point(25, 15), 0);
    triangle.SetPoint(Point(39, 29), 1);
    triangle.SetPoint(Point(20, 29), 2);
    dev.DrawPolygon(triangle);
    // XOR stays on to the end, so a device that has played the drawing is left in it. Callers that
    // go on to use such a device have to set the raster operation first.
    dev.SetRasterOp(ROP_XOR);
    dev.InvertRect(Rectangle(0, 0, 6, 6));
    if (withBitmap)
        dev.DrawBitmap(Point(30, 0), Size(8, 8), dev.GetBitmap(Point(2, 2), Size(4, 4)));
    dev.DrawGradient(Rectangle(0, 22, 15, 29), Gradient(GRADIENT_AXIAL, RED, Color(0, 0, 0)));
    mf.Stop();
}

TEST_F(Recording, PlayedDrawingEqualsTheOriginal)
{
    GDIMetaFile mf;
    RecordDrawing(m_dev, mf, true);
    // Guards the comparison below, which would also succeed if neither device had been drawn on.
    ASSERT_GT(Painted(m_dev), 100);
    VirtualDevice other;
    ASSERT_TRUE(other.SetOutputSizePixel(Size(40, 30)));
    mf.WindStart();
    mf.Play(&other);
    EXPECT_EQ(Differing(m_dev, other), 0);
    EXPECT_EQ(other.GetRasterOp(), ROP_XOR);
}

TEST_F(Recording, DrawingThroughTheStreamEqualsTheOriginal)
{
    // Bitmaps taken from a device have no stream form yet; everything else goes through.
    GDIMetaFile mf;
    RecordDrawing(m_dev, mf, false);
    // Declared outside the block, because it is played after both streams are gone.
    GDIMetaFile read;
    {
        LuMemoryStream out(1024, 1024);
        out << mf;
        ASSERT_EQ(out.GetError(), 0u);
        char* data = const_cast<char*>(out.GetData()); // flushes: before the size
        // The reader is set up on the writer's buffer, so out must stay alive until the actions
        // have been read. The constness is cast away only to fit the constructor.
        LuMemoryStream in(data, out.GetEndOfData(), StreamRead);
        in >> read;
        ASSERT_EQ(in.GetError(), 0u);
        ASSERT_EQ(read.GetActionCount(), mf.GetActionCount());
    }
    VirtualDevice third;
    ASSERT_TRUE(third.SetOutputSizePixel(Size(40, 30)));
    read.WindStart();
    read.Play(&third);
    EXPECT_EQ(Differing(m_dev, third), 0);
}

TEST_F(Recording, PlayIntoARectangleScalesThePreferredSize)
{
    GDIMetaFile mf;
    {
        // Recorded on a device of its own, so that m_dev shows only what playing puts there. The
        // null pen leaves just the filled area to be counted.
        VirtualDevice scratch;
        ASSERT_TRUE(scratch.SetOutputSizePixel(Size(10, 10)));
        mf.Record(&scratch);
        scratch.SetPen(Pen(PEN_NULL));
        scratch.SetFillInBrush(Brush(RED));
        scratch.DrawRect(Rectangle(0, 0, 4, 4));
        mf.Stop();
    }
    // The device's own brush is white, so red pixels can come only from the brush recorded in the
    // metafile.
    m_dev.SetFillInBrush(Brush(WHITE));
    struct Case
    {
        Size pref;
        Point at;
        Size size;
        Rectangle red; // where the rectangle lands, in pixels
    };
    // Logic 0 .. 4 of the metafile, scaled: the last pixel of an edge is its scaled corner.
    const Case cases[] = {
        {Size(10, 10), Point(10, 6), Size(20, 20), Rectangle(10, 6, 18, 14)}, // twice as large
        {Size(10, 10), Point(10, 6), Size(5, 10), Rectangle(10, 6, 12, 10)},  // half as wide
        {Size(0, 0), Point(10, 6), Size(20, 20),
         Rectangle(10, 6, 14, 10)},                              // no preferred size: as the target
        {Size(10, 10), Point(10, 10), Size(0, 50), Rectangle()}, // an empty target draws nothing
    };
    for (const Case& c : cases)
    {
        m_dev.Erase();
        mf.SetPrefSize(c.pref);
        // The same metafile is played once per case, so it is wound back each time.
        mf.WindStart();
        GDIMetaFile outer;
        // Recording the device while mf plays on it captures what the play itself does, including
        // the framing it adds.
        outer.Record(&m_dev);
        mf.Play(&m_dev, c.at, c.size);
        outer.Stop();
        if (c.red.IsEmpty())
        {
            EXPECT_EQ(Painted(m_dev), 0);
            // Nothing is recorded either, not even an empty pair of Push and Pop.
            EXPECT_EQ(outer.GetActionCount(), 0u);
            continue;
        }
        // The count together with the two red corners pins the rectangle down; the first case has
        // 9 x 9 = 81 pixels.
        EXPECT_EQ(Painted(m_dev), c.red.GetWidth() * c.red.GetHeight()) << c.red.Right();
        EXPECT_TRUE(IsRed(m_dev, c.red.Left(), c.red.Top()));
        EXPECT_TRUE(IsRed(m_dev, c.red.Right(), c.red.Bottom())) << c.red.Right();
        // The device's own state comes back, and the play is recorded framed by Push and Pop.
        EXPECT_TRUE(m_dev.GetMapMode().IsDefaultPixel());
        EXPECT_FALSE(m_dev.IsClipRegion());
        // The pen, the brush and the rectangle in the middle are the metafile's own three actions.
        // The clip region and the scaling are set between Push and them, so Pop can take both
        // back.
        const std::vector<USHORT> framed = {GDI_PUSH_ACTION, GDI_CLIPREG_ACTION,   GDI_MAPMODE_ACTION,
                                            GDI_PEN_ACTION,  GDI_FILLBRUSH_ACTION, GDI_RECT_ACTION,
                                            GDI_POP_ACTION};
        EXPECT_EQ(Types(outer), framed);
        // A recording device other than a printer takes the scaling on top of its own mapping.
        EXPECT_EQ(static_cast<GDIMapModeAct*>(outer.GetAction(2))->GetMapMode().GetMapUnit(), MAP_RELATIVE);
        // Played again, the recording draws the same.
        VirtualDevice again;
        ASSERT_TRUE(again.SetOutputSizePixel(Size(40, 30)));
        outer.WindStart();
        // No target is given this time: position and scale are already in the recorded map mode.
        outer.Play(&again);
        EXPECT_EQ(Differing(m_dev, again), 0) << c.red.Right();
    }
}

TEST_F(Recording, NestedPlayActionPlaysItsOwnCopy)
{
    GDIMetaFile mf;
    RecordDrawing(m_dev, mf, false);
    // Equal to the device size, so playing into 20 x 15 halves the drawing.
    mf.SetPrefSize(Size(40, 30));
    mf.WindStart();
    GDIPlayAct whole(mf);
    GDIPlayAct scaled(mf, Point(10, 6), Size(20, 15));
    // A play action built without a metafile has nothing to play and must leave the device white.
    GDIPlayAct empty;
    VirtualDevice played, direct;
    ASSERT_TRUE(played.SetOutputSizePixel(Size(40, 30)));
    ASSERT_TRUE(direct.SetOutputSizePixel(Size(40, 30)));
    empty.Execute(&played);
    EXPECT_EQ(Painted(played), 0);
    // Without a size the whole metafile plays as it is; with one, into that rectangle.
    whole.Execute(&played);
    EXPECT_EQ(Differing(played, m_dev), 0);
    // The drawing has left the device in XOR. It is set back to overpainting before the erase, so
    // that the scaled play starts from plain white as it does on the untouched device.
    played.SetRasterOp(ROP_OVERPAINT);
    played.Erase();
    scaled.Execute(&played);
    mf.WindStart();
    mf.Play(&direct, Point(10, 6), Size(20, 15));
    // Again makes sure that the equality below does not compare two blank devices.
    EXPECT_GT(Painted(played), 50);
    EXPECT_EQ(Differing(played, direct), 0);
}

TEST_F(Recording, GradientFollowsTheMapMode)
{
    const Gradient gradient(GRADIENT_RECT, Color(0, 0, 0), Color(0, 0, 0xFFFF));
    m_dev.DrawGradient(Rectangle(10, 6, 18, 14), gradient);
    VirtualDevice mapped;
    ASSERT_TRUE(mapped.SetOutputSizePixel(Size(40, 30)));
    // The origin is added before scaling: logic 0 becomes (0 + 5) * 2 = 10 across and (0 + 3) * 2
    // = 6 down, and logic 4 becomes 18 and 14. This is the pixel rectangle drawn on m_dev above.
    mapped.SetMapMode(MapMode(MAP_PIXEL, Point(5, 3), Fraction(2, 1), Fraction(2, 1)));
    mapped.SetPen(Pen(RED, 2));
    mapped.DrawGradient(Rectangle(0, 0, 4, 4), gradient);
    // The pen comes back converted under the device's mapping again.
    EXPECT_EQ(mapped.GetPenWidthPixel(), 4);
    mapped.SetMapMode(MapMode()); // read back in pixels
    // The rectangle covers 9 x 9 pixels, both edges included.
    EXPECT_EQ(Painted(mapped), 81);
    EXPECT_EQ(Differing(mapped, m_dev), 0);
}

TEST_F(Recording, ARecordingMetaFileDoesNotPlay)
{
    GDIMetaFile mf;
    mf.Record(&m_dev);
    m_dev.DrawRect(Rectangle(0, 0, 5, 5));
    VirtualDevice other;
    ASSERT_TRUE(other.SetOutputSizePixel(Size(40, 30)));
    // While mf is still recording, Play returns without drawing. After Stop the same call works.
    mf.Play(&other);
    EXPECT_EQ(Painted(other), 0);
    mf.Stop();
    mf.WindStart();
    mf.Play(&other);
    EXPECT_GT(Painted(other), 0);
}
// Gradients on devices.

// The runs of equal colour down column x from row `from` to `to`: each run's first row.
std::vector<LONG> ColourRuns(const OutputDevice& dev, LONG x, LONG from, LONG to)
{
    // The first row starts a run whatever last holds, because the list is still empty.
    // Neighbouring steps of the same colour merge into one run, so the result counts steps only if
    // their colours differ.
    std::vector<LONG> starts;
    Color last;
    for (LONG y = from; y <= to; ++y)
    {
        const Color c = dev.GetPixel(Point(x, y));
        if (starts.empty() || !c.IsRGBEqual(last))
            starts.push_back(y);
        last = c;
    }
    return starts;
}

TEST_F(Recording, GradientStepsOnAVirtualDevice)
{
    struct Case
    {
        GradientStyle style;
        USHORT steps;
        size_t runs;
    };
    // 30 rows: automatically 15 steps; 1 and 2 are raised to 3; 4 axial steps become 5.
    const Case cases[] = {{GRADIENT_LINEAR, 0, 15},
                          {GRADIENT_LINEAR, 1, 3},
                          {GRADIENT_LINEAR, 2, 3},
                          {GRADIENT_LINEAR, 7, 7},
                          {GRADIENT_AXIAL, 4, 5}};
    for (const Case& c : cases)
    {
        m_dev.Erase();
        Gradient gradient(c.style, Color(0, 0, 0), Color(0xFFFF, 0xFFFF, 0xFFFF));
        gradient.SetSteps(c.steps);
        m_dev.DrawGradient(Rectangle(0, 0, 9, 29), gradient);
        const std::vector<LONG> runs = ColourRuns(m_dev, 5, 0, 29);
        ASSERT_EQ(runs.size(), c.runs) << "style " << c.style << " steps " << c.steps;
        // Equal bands from the start colour to the end colour down the rectangle.
        const LONG first = m_dev.GetPixel(Point(5, 0)).GetRed(), last = m_dev.GetPixel(Point(5, 29)).GetRed();
        if (c.style == GRADIENT_LINEAR)
        {
            EXPECT_LT(first, 0x6000);
            EXPECT_EQ(last, 0xFFFF);
            // Only the first two band heights are compared. Seven steps over 30 rows give no whole
            // number, so later bands may differ by a row.
            EXPECT_EQ(runs[1] - runs[0], runs[2] - runs[1]);
            continue;
        }
        // Axial: from near the end colour through the start colour back to near the end colour.
        EXPECT_EQ(m_dev.GetPixel(Point(5, 15)).GetRed(), 0);
        EXPECT_GT(first, 0x8000);
        EXPECT_GT(last, 0x8000);
        // The middle band holds row 15 and starts at or above it, so runs up to there must get
        // darker and those after it lighter.
        for (size_t i = 1; i < runs.size(); ++i)
        {
            const LONG before = m_dev.GetPixel(Point(5, runs[i - 1])).GetRed();
            const LONG now = m_dev.GetPixel(Point(5, runs[i])).GetRed();
            EXPECT_EQ(now < before, runs[i] <= 15) << runs[i];
        }
    }
}

// Fixed answers for a plain print job: one copy, not to a file, no queued pages.
class GradientPrinterData : public PrinterDeviceData
{
public:
    String GetQueueName() const override { return String("LASERQ"); }
    String GetDriverName() const override { return String("PSCRIPT"); }
    BOOL IsPrintingToFile() const override { return FALSE; }
    String GetPrintFileName() const override { return String(); }
    USHORT GetCopyCount() const override { return 1; }
    BOOL IsPrinting() const override { return TRUE; }
    ULONG GetPageQueueSize() const override { return 0; }
    BOOL IsPlayingQueuedPages() const override { return FALSE; }
    const void* GetDriverData() const override { return nullptr; }
    BOOL GetApplicationTitle(String&) const override { return FALSE; }
};

// A printer device with a page of 794 x 1123 pixels. It keeps a pointer to the data it is given,
// so the data has to outlive it; the tests declare it first.
class PagePrinter : public OutputDevice
{
public:
    explicit PagePrinter(const PrinterDeviceData& data)
    {
        m_outDevType = OUTDEV_PRINTER;
        m_printer = &data;
        m_width = 794;
        m_height = 1123;
    }
    // The presentation space is given back here, before the base class part of the device is torn
    // down.
    ~PagePrinter() override { ReleasePS(); }
};

TEST(GradientPrinter, AutomaticStepsOnAPrinter)
{
    LibraryRecord lib;
    GradientPrinterData data;
    PagePrinter printer(data);
    // 2000 rows (2002 with the frame) on a printer: 2001 / 32 = 62 steps of 32.27 rows; the page
    // shows the first 35 of them.
    printer.DrawGradient(Rectangle(0, 0, 9, 1999),
                         Gradient(GRADIENT_LINEAR, Color(0, 0, 0), Color(0xFFFF, 0, 0)));
    const std::vector<LONG> runs = ColourRuns(printer, 5, 0, 1122);
    // The last visible row, 1122, falls into the 35th band, as 1124 / 32.27 is 34.8. The count
    // alone cannot tell 62 steps from 61, which also show 35 bands.
    ASSERT_EQ(runs.size(), 35u);
    // Thirty steps of 32.27 rows make 968, less the one frame row above the rectangle.
    EXPECT_NEAR(runs[30], 967, 1); // 61 steps would put it at 983, 63 at 952
}

TEST(GradientPrinter, ARecordingPrinterPlaysWithAnAbsoluteMapMode)
{
    LibraryRecord lib;
    GradientPrinterData data;
    PagePrinter printer(data);
    GDIMetaFile mf;
    mf.SetPrefSize(Size(10, 10));
    mf.AddGDIAction(new GDIPointAct(Point(1, 1)));
    GDIMetaFile page;
    page.Record(&printer);
    mf.Play(&printer, Point(0, 0), Size(20, 20));
    page.Stop();
    // Push, clip region, map mode, the point and Pop make five, with the map mode at index 2.
    ASSERT_EQ(page.GetActionCount(), 5u);
    const MapMode& recorded = static_cast<GDIMapModeAct*>(page.GetAction(2))->GetMapMode();
    // Other recording devices get MAP_RELATIVE here. A printer gets the complete mapping instead,
    // with the scale 20 / 10 = 2 in it.
    EXPECT_EQ(recorded.GetMapUnit(), MAP_PIXEL);
    EXPECT_EQ(recorded.GetScaleX(), Fraction(2, 1));
}
TEST_F(Recording, GradientsStayInTheirRectangleAndLeaveTheStateAsItWas)
{
    const Rectangle rect(5, 4, 24, 19);
    const Pen pen = m_dev.GetPen();
    const Brush brush = m_dev.GetFillInBrush();
    for (GradientStyle style = GRADIENT_LINEAR; style <= GRADIENT_RECT; ++style)
    {
        m_dev.Erase();
        Gradient gradient(style, Color(0, 0, 0x8000), Color(0, 0x8000, 0));
        gradient.SetAngle(450);
        m_dev.DrawGradient(rect, gradient);
        // Neither colour nor a mix of them is white, so an exact count of 20 x 16 = 320 means that
        // no pixel inside was missed and none outside was touched.
        EXPECT_EQ(Painted(m_dev), rect.GetWidth() * rect.GetHeight()) << "style " << style;
        // Drawing needs a pen and a brush of its own, so the check is that the device has its
        // former ones back afterwards.
        EXPECT_EQ(m_dev.GetPen().ImplGetData(), pen.ImplGetData());
        EXPECT_EQ(m_dev.GetFillInBrush().ImplGetData(), brush.ImplGetData());
        EXPECT_FALSE(m_dev.IsClipRegion());
    }
    // A clip region set before is set back.
    m_dev.Erase();
    m_dev.SetClipRegion(Region(Rectangle(0, 0, 9, 9)));
    m_dev.DrawGradient(rect, Gradient(GRADIENT_LINEAR, Color(0, 0, 0), Color(0, 0, 0)));
    // Columns 5 to 9 and rows 4 to 9 are common to the clip region and the rectangle, which is 5 x
    // 6 pixels.
    EXPECT_EQ(Painted(m_dev), 5 * 6);
    ASSERT_TRUE(m_dev.IsClipRegion());
    EXPECT_EQ(*m_dev.GetClipRegion().GetRectangle(), Rectangle(0, 0, 9, 9));
    // Styles outside 0-5 draw nothing.
    m_dev.SetClipRegion();
    m_dev.Erase();
    m_dev.DrawGradient(rect, Gradient(6, Color(0, 0, 0), Color(0, 0, 0)));
    EXPECT_EQ(Painted(m_dev), 0);
}

TEST_F(Recording, RadialBorderOfAllDrawsOnlyTheFirstShape)
{
    // With a border of 100 the start colour fills the rectangle and no inner shape follows. A
    // border of 0 shows that the shapes do appear otherwise, leaving less than half in that
    // colour.
    for (USHORT border : {USHORT(100), USHORT(0)})
    {
        m_dev.Erase();
        Gradient gradient(GRADIENT_RADIAL, RED, Color(0, 0, 0xFFFF));
        gradient.SetBorder(border);
        m_dev.DrawGradient(Rectangle(0, 0, 39, 29), gradient);
        LONG startColoured = 0;
        for (LONG y = 0; y < 30; ++y)
            for (LONG x = 0; x < 40; ++x)
                startColoured += IsRed(m_dev, x, y) ? 1 : 0;
        if (border == 100)
            EXPECT_EQ(startColoured, 40 * 30);
        else
            EXPECT_LT(startColoured, 40 * 30 / 2);
    }
}

TEST_F(Recording, XorRingsPaintEveryPixelOnce)
{
    // XOR onto black shows a pixel's colour when it was painted once and a mix when twice; it
    // must show what overpainting shows, turned shapes and off-centre rectangles included.
    VirtualDevice xored;
    ASSERT_TRUE(xored.SetOutputSizePixel(Size(40, 30)));
    for (const Rectangle& rect : {Rectangle(0, 0, 39, 29), Rectangle(3, 2, 36, 20), Rectangle(5, 1, 22, 28)})
        for (GradientStyle style = GRADIENT_RADIAL; style <= GRADIENT_RECT; ++style)
            for (USHORT angle : {USHORT(0), USHORT(300), USHORT(450), USHORT(1234), USHORT(2700)})
            {
                Gradient gradient(style, Color(0x1200, 0x3400, 0x5600), Color(0xF000, 0x8000, 0x1000));
                gradient.SetAngle(angle);
                gradient.SetOfsX(30);
                m_dev.Erase();
                m_dev.DrawGradient(rect, gradient);
                xored.SetBackgroundBrush(Brush(Color(0, 0, 0)));
                // The device still has XOR from the previous round, so overpainting is set for the
                // erase and XOR only after it. XOR onto a background that is not black would not
                // show the plain colours.
                xored.SetRasterOp(ROP_OVERPAINT);
                xored.Erase();
                xored.SetRasterOp(ROP_XOR);
                xored.DrawGradient(rect, gradient);
                LONG wrong = 0;
                // Only the rectangle is compared, because outside it one device is white and the
                // other black.
                for (LONG y = rect.Top(); y <= rect.Bottom(); ++y)
                    for (LONG x = rect.Left(); x <= rect.Right(); ++x)
                        wrong += m_dev.GetPixel(Point(x, y)).IsRGBEqual(xored.GetPixel(Point(x, y))) ? 0 : 1;
                EXPECT_EQ(wrong, 0) << "style " << style << " angle " << angle << " width "
                                    << rect.GetWidth();
            }
}

TEST_F(Recording, ARecordedGradientIsOneAction)
{
    const Gradient gradient(GRADIENT_ELLIPTICAL, Color(0, 0, 0), Color(0xFFFF, 0, 0));
    const Rectangle rect(2, 3, 30, 25);
    GDIMetaFile mf;
    mf.Record(&m_dev);
    m_dev.DrawGradient(rect, gradient);
    mf.Stop();
    // The gradient is drawn from many shapes, but none of them may reach the metafile; otherwise
    // playback would draw it twice.
    ASSERT_EQ(Types(mf), std::vector<USHORT>{GDI_GRADIENT_ACTION});
    auto* act = static_cast<GDIGradientAct*>(mf.GetAction(0));
    EXPECT_EQ(act->GetRect(), rect);
    EXPECT_EQ(act->GetGradient().GetStyle(), GRADIENT_ELLIPTICAL);
    // The recording device drew it all the same, and playing the action draws the same.
    EXPECT_GT(Painted(m_dev), 400);
    VirtualDevice other;
    ASSERT_TRUE(other.SetOutputSizePixel(Size(40, 30)));
    mf.WindStart();
    mf.Play(&other);
    EXPECT_EQ(Differing(m_dev, other), 0);
}
} // namespace
