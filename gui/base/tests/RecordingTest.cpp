// Devices recording into metafiles, metafiles played back on devices, and gradients drawn on
// devices, checked by the recorded actions and by reading the pixels back.
#include "gui/base/GDIMetaFile.h"
#include "gui/base/Gradient.h"
#include "gui/base/LuData.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/PSCache.h"
#include "gui/base/VirtualDevice.h"
#include "os2/testing/GpiTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
const Color RED(0xFFFF, 0, 0);
const Color WHITE(0xFFFF, 0xFFFF, 0xFFFF);

// The library's global record with a presentation-space cache, for the life of a test.
class LibraryRecord
{
public:
    LibraryRecord()
    {
        os2::testing::ResetGraphics();
        m_data = std::make_unique<LUDATA>();
        m_data->psCache = new PSCache;
        SetLUData(m_data.get());
    }
    ~LibraryRecord()
    {
        delete m_data->psCache;
        SetLUData(nullptr);
        os2::testing::ResetGraphics();
    }

private:
    std::unique_ptr<LUDATA> m_data;
};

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
    LONG n = 0;
    const Size size = dev.GetOutputSizePixel();
    for (LONG y = 0; y < size.Height(); ++y)
        for (LONG x = 0; x < size.Width(); ++x)
            n += dev.GetPixel(Point(x, y)).IsRGBEqual(WHITE) ? 0 : 1;
    return n;
}

class Recording : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dev.SetOutputSizePixel(Size(40, 30)));
        m_dev.SetPen(Pen(RED, 0));
        m_dev.SetFillInBrush(Brush(RED));
    }

    LibraryRecord m_lib;
    VirtualDevice m_dev;
};

struct Operation
{
    USHORT type;
    std::function<void(OutputDevice&)> run;
};

std::vector<Operation> EveryOperation()
{
    const Rectangle rect(2, 2, 12, 10);
    Polygon triangle(3);
    triangle.SetPoint(Point(1, 1), 0);
    triangle.SetPoint(Point(20, 1), 1);
    triangle.SetPoint(Point(1, 20), 2);
    PolyPolygon polys;
    polys.Insert(triangle);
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
        Bitmap bitmap = m_dev.GetBitmap(Point(0, 0), Size(2, 2));
        std::vector<Operation> ops = EveryOperation();
        ops.push_back({GDI_BITMAP_ACTION, [bitmap](OutputDevice& d) { d.DrawBitmap(Point(5, 5), bitmap); }});
        ops.push_back(
            {GDI_BITMAPSCALE_ACTION, [bitmap](OutputDevice& d) { d.DrawBitmap(Point(5, 5), Size(4, 4), bitmap); }});
        ops.push_back({GDI_BITMAPSCALEPART_ACTION, [bitmap](OutputDevice& d) {
                           d.DrawBitmap(Point(5, 5), Size(4, 4), Point(0, 0), Size(1, 1), bitmap);
                       }});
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
    m_dev.DrawBitmap(Point(7, 8), Size(9, 10), bitmap);
    m_dev.MoveClipRegion(5, -6);
    m_dev.SetClipRegion();
    m_dev.SetClipRegion(Region(Rectangle(1, 1, 4, 4)));
    mf.Stop();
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
    mf.Record(&m_dev);
    m_dev.Pop();
    mf.Stop();
    EXPECT_EQ(Types(mf), std::vector<USHORT>{GDI_POP_ACTION});
    EXPECT_EQ(m_dev.GetRasterOp(), ROP_OVERPAINT);
    EXPECT_FALSE(m_dev.IsClipRegion());
}
} // namespace
