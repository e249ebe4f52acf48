// Tool box painting as pixel tables: a button's face in each state (normal, hover highlight,
// pressed, checked, checked and pressed, undetermined, disabled), the faces copied from the
// shared pre-drawn device, separators, the border and the drop-down mark.
#include "gui/controls/tests/ToolBoxTestSupport.h"

#include "gui/base/VirtualDevice.h"
#include "gui/controls/ToolBoxFaces.h"

using namespace tbtest;
using namespace bartest;

namespace
{
constexpr ULONG kFace = 0x808080;
constexpr ULONG kShadow = 0x101010;
// Table entries that only need to differ from the face and from the image.
constexpr ULONG kOther = 0xFFFFFFFF;

class ToolBoxPaintTest : public ToolBoxTest
{
protected:
    LogBox& MakeShown(Point pos = Point(10, 10))
    {
        LogBox& box = Make(WB_BORDER, pos);
        // Images with a mask colour, so that a disabled one is drawn greyed.
        for (USHORT id = 1; id <= 3; ++id)
            box.InsertItem(id, Image(ctltest::SolidBitmap(16, 16, COL_RED), Color(COL_WHITE)));
        box.SetSizePixel(box.CalcWindowSizePixel());
        box.Show();
        Settle();
        return box;
    }
    ULONG Red() const { return Color(COL_RED).GetPackedRGB(); }
};
} // namespace

TEST_F(ToolBoxPaintTest, ButtonFacesInEachState)
{
    // Probes from the button's top-left: the bevel's top line, its right line, the face beside
    // the image, and the image's corner one pixel in from where a normal face puts it.
    struct Case
    {
        const char* what;
        TriState state;
        bool enabled;
        USHORT highlight; // 1 pressed
        ULONG top, right, face, image;
    } cases[] = {
        {"normal", STATE_NOCHECK, true, 0, kLight, kDark, kFace, 0},
        {"pressed", STATE_NOCHECK, true, 1, kDark, kLight, kFace, kFace},
        {"checked", STATE_CHECK, true, 0, kDark, kLight, kOther, 0},
        {"checked and pressed", STATE_CHECK, true, 1, kDark, kLight, kOther, kOther},
        {"undetermined", STATE_DONTKNOW, true, 0, kLight, kDark, kOther, kOther},
        {"disabled", STATE_NOCHECK, false, 0, kLight, kDark, kFace, kOther},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogBox& box = MakeShown();
        box.SetItemState(2, c.state);
        box.EnableItem(2, c.enabled);
        Settle();
        if (c.highlight)
        {
            driver.Advance(1000);
            const Rectangle r = box.GetItemRect(2);
            Mouse(box, r.Left() + 10, r.Top() + 10, WM_BUTTON1DOWN);
        }
        const Rectangle r = box.GetItemRect(2);
        const LONG x = r.Left(), y = r.Top();
        EXPECT_EQ(Pixel(box, x, y), kWindow) << "the corner stays the background";
        EXPECT_EQ(Pixel(box, x + 1, y), kShadow);
        EXPECT_EQ(Pixel(box, x + 5, y + 1), c.top);
        EXPECT_EQ(Pixel(box, r.Right() - 1, y + 10), c.right);
        const ULONG face = Pixel(box, x + 2, y + 20);
        const ULONG image = Pixel(box, x + 4, y + 4);
        const ULONG wantImage = c.image ? c.image : Red();
        if (c.face == kOther)
        {
            EXPECT_NE(face, kFace);
            EXPECT_NE(face, Red());
        }
        else
            EXPECT_EQ(face, c.face);
        if (wantImage == kOther)
        {
            EXPECT_NE(image, Red());
        }
        else
            EXPECT_EQ(image, wantImage);
        if (c.highlight)
            Mouse(box, r.Left() + 10, r.Top() + 10, WM_BUTTON1UP);
        boxes.clear();
    }
}

TEST_F(ToolBoxPaintTest, UniformButtonsAreCopiesOfTheSharedFaces)
{
    LogBox& one = MakeShown();
    LogBox& two = MakeShown(Point(10, 100));
    EXPECT_EQ(one.GetButtonDevice(), two.GetButtonDevice()) << "same size and flags: one device";
    EXPECT_EQ(ToolBoxFaces::Count(), 1);
    VirtualDevice* faces = one.GetButtonDevice();
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->GetOutputSizePixel(), Size(23, 6 * 23));
    // Face k at y = k * 23: normal and undetermined light at the top, the others dark.
    const ULONG tops[] = {kLight, kDark, kDark, kDark, kLight, kDark};
    for (LONG k = 0; k < 6; ++k)
        EXPECT_EQ(faces->GetPixel(Point(5, k * 23 + 1)).GetPackedRGB(), tops[k]) << k;
    // A checked and pressed button shows face 3 where no image covers it.
    one.SetItemState(1, STATE_CHECK);
    one.SetOutStyle(0);
    Settle();
    const Rectangle r = one.GetItemRect(1);
    one.StartSelection();
    Mouse(one, r.Left() + 10, r.Top() + 10, WM_MOUSEMOVE);
    for (const Point& p : {Point(2, 20), Point(20, 2), Point(1, 10)})
        EXPECT_EQ(Pixel(one, r.Left() + p.X(), r.Top() + p.Y()),
                  faces->GetPixel(Point(p.X(), 3 * 23 + p.Y())).GetPackedRGB());
    one.EndSelection();
    // Other sizes take entries of their own; the last box gives its entry back.
    one.InsertItem(9, Img(30, 16));
    Settle();
    EXPECT_EQ(ToolBoxFaces::Count(), 2);
    boxes.clear();
    EXPECT_EQ(ToolBoxFaces::Count(), 0);
}

TEST_F(ToolBoxPaintTest, HoverHighlightSeparatorsBorderAndDropDown)
{
    LogBox& box = Make(WB_BORDER, Point(10, 10));
    box.SetOutStyle(TOOLBOX_STYLE_HIGHLIGHT);
    box.InsertSeparator(); // first: not drawn
    Buttons(box, 2);
    box.InsertSeparator();
    box.InsertItem(3, Img(16, 16), TIB_DROPDOWN);
    box.InsertSeparator(); // last: not drawn
    box.SetSizePixel(box.CalcWindowSizePixel());
    box.Show();
    Settle();
    const Size out = box.GetOutputSizePixel();
    // The border: light top and left, dark bottom and right.
    EXPECT_EQ(Pixel(box, 10, 0), kLight);
    EXPECT_EQ(Pixel(box, 0, 10), kLight);
    EXPECT_EQ(Pixel(box, 10, out.Height() - 1), kDark);
    EXPECT_EQ(Pixel(box, out.Width() - 1, 10), kDark);
    // A separator between buttons: a dark and a light line at its middle.
    const Rectangle sep = box.ImplGetItem(3)->rect;
    const LONG mid = sep.Left() + sep.GetWidth() / 2;
    EXPECT_EQ(Pixel(box, mid - 1, sep.Top() + 5), kDark);
    EXPECT_EQ(Pixel(box, mid, sep.Top() + 5), kLight);
    const Rectangle first = box.ImplGetItem(0)->rect, last = box.ImplGetItem(5)->rect;
    EXPECT_EQ(Pixel(box, first.Left() + first.GetWidth() / 2 - 1, first.Top() + 5), kWindow);
    EXPECT_EQ(Pixel(box, last.Left() + last.GetWidth() / 2 - 1, last.Top() + 5), kWindow);

    // Hovered: a light top and left edge, a dark bottom and right, the background inside.
    const Rectangle r = box.GetItemRect(1);
    EXPECT_EQ(Pixel(box, r.Left(), r.Top() + 5), kWindow);
    Mouse(box, r.Left() + 10, r.Top() + 10, WM_MOUSEMOVE);
    EXPECT_EQ(Pixel(box, r.Left(), r.Top() + 5), kLight);
    EXPECT_EQ(Pixel(box, r.Left() + 5, r.Bottom()), kDark);
    EXPECT_EQ(Pixel(box, r.Left() + 1, r.Top() + 1), kWindow);

    // The drop-down mark at the content's top right, pointing down in a top box: a row of 5
    // over a row of 3 over 1, in the menu text colour on the face colour.
    const Rectangle d = box.GetItemRect(3);
    const LONG px = d.Left() + 3 + (d.GetWidth() - 7) - 5, py = d.Top() + 3;
    const ULONG mark = Pixel(box, px, py);
    EXPECT_NE(mark, kWindow);
    EXPECT_EQ(Pixel(box, px + 4, py), mark);
    EXPECT_EQ(Pixel(box, px + 3, py + 1), mark);
    EXPECT_NE(Pixel(box, px + 4, py + 1), mark);
    EXPECT_EQ(Pixel(box, px + 2, py + 2), mark);
    EXPECT_NE(Pixel(box, px + 1, py + 2), mark);
}

TEST_F(ToolBoxPaintTest, ATextButtonShowsItsWholeCaption)
{
    // The caption's ink, cut to its bounding box, is the ink of the same text drawn in a plain
    // window: no glyph of it lost at the text's measured end.
    const String text("Text");
    LogBox& box = Make(WB_BORDER, Point(10, 10));
    box.InsertItem(1, Img(16, 16));
    box.InsertItem(2, text);
    box.InsertItem(3, Img(16, 16));
    box.SetSizePixel(box.CalcWindowSizePixel());
    box.Show();
    Settle();
    Window& plain = Child(m_appWindow.get(), Size(60, 30));
    plain.SetPosPixel(Point(10, 100));
    plain.SetBackgroundBrush(Brush(Color(COL_WHITE), BRUSH_SOLID));
    plain.Show();
    Settle();
    Font font = plain.GetFont();
    font.SetTransparent(TRUE);
    plain.SetFont(font);
    plain.DrawText(Point(4, 4), text);
    // Rows of the ink (pixels other than `back`) inside the rectangle, cut to their bounding box.
    const auto ink = [](const Window& w, const Rectangle& r, ULONG back)
    {
        std::vector<std::string> rows;
        LONG left = r.GetWidth(), right = -1;
        for (LONG y = r.Top(); y <= r.Bottom(); ++y)
        {
            std::string row;
            for (LONG x = r.Left(); x <= r.Right(); ++x)
            {
                const bool on = Pixel(w, x, y) != back;
                row += on ? '#' : '.';
                if (on)
                {
                    left = std::min(left, x - r.Left());
                    right = std::max(right, x - r.Left());
                }
            }
            if (row.find('#') != std::string::npos)
                rows.push_back(row);
        }
        for (std::string& row : rows)
            row = row.substr(static_cast<std::size_t>(left), static_cast<std::size_t>(right - left + 1));
        return rows;
    };
    const Rectangle item = box.GetItemRect(2);
    // Inside the bevel: the face and the caption only.
    const Rectangle face(item.Left() + 3, item.Top() + 3, item.Right() - 4, item.Bottom() - 4);
    const auto want = ink(plain, Rectangle(0, 0, 59, 29), Color(COL_WHITE).GetPackedRGB());
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(ink(box, face, Pixel(box, face.Left(), face.Top())), want);
}
