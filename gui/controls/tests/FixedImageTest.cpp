/*
 * Checks by reading pixels back that a fixed bitmap is centred or stretched in its window and that
 * a disabled image is drawn differently, and checks that a scroll bar box takes its background
 * from its parent window. The pixel tests place and show a control, pump so that it paints, then
 * compare colours at points in the control's own coordinates.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/controls/FixedImage.h"
#include "gui/controls/ScrollBar.h"

using namespace ctltest;

namespace
{
Bitmap Solid(LONG w, LONG h, ColorName colour)
{
    return SolidBitmap(w, h, colour);
}

ULONG At(Window& w, LONG x, LONG y)
{
    return w.GetPixel(Point(x, y)).GetPackedRGB();
}
} // namespace

TEST_F(ControlTest, FixedBitmapIsCentredOrStretched)
{
    const ULONG red = Color(COL_RED).GetPackedRGB();
    FixedBitmap centred(m_appWindow.get()), stretched(m_appWindow.get(), WB_SCALE);
    int i = 0;
    for (FixedBitmap* b : {&centred, &stretched})
    {
        // The windows start at x = 20 and x = 80 and are 40 wide, so neither covers pixels of the
        // other.
        b->SetPosSizePixel(Point(20 + 60 * i++, 20), Size(40, 30));
        b->SetBitmap(Solid(10, 10, COL_RED));
        b->Show();
    }
    Pump();
    EXPECT_EQ(At(centred, 20, 15), red);
    EXPECT_NE(At(centred, 2, 2), red);
    // (40 - 10) / 2 = 15 and (30 - 10) / 2 = 10 give the top left corner.
    EXPECT_EQ(At(centred, 15, 10), red) << "the 10 x 10 bitmap covers 15..24 x 10..19";
    EXPECT_NE(At(centred, 14, 10), red);
    EXPECT_EQ(At(stretched, 1, 1), red);
    EXPECT_EQ(At(stretched, 38, 28), red);
}

TEST_F(ControlTest, DisabledFixedImageShowsTheDisabledForm)
{
    FixedImage image(m_appWindow.get());
    image.SetPosSizePixel(Point(20, 20), Size(30, 30));
    image.SetImage(Image(Solid(12, 12, COL_BLUE), Color(COL_WHITE))); // masked: it has a disabled form
    image.Show();
    Pump();
    const ULONG enabled = At(image, 15, 15);
    EXPECT_EQ(enabled, Color(COL_BLUE).GetPackedRGB());
    image.Disable();
    image.Invalidate();
    Pump();
    EXPECT_NE(At(image, 15, 15), enabled);
}

TEST_F(ControlTest, ScrollBarBoxTakesTheFrameBackground)
{
    m_appWindow->SetBackgroundBrush(Brush(Color(COL_GREEN)));
    ScrollBarBox box(m_appWindow.get());
    EXPECT_EQ(box.GetBackgroundBrush().GetColor().GetPackedRGB(), Color(COL_GREEN).GetPackedRGB());
    EXPECT_EQ(ScrollBar::GetWindowOverlapPixel(), 1);
}
