/*
 * Compares the drawing of buttons, frames and symbols with expected pixels, mostly written as maps
 * of letters. The fixture gives the system colours distinct values and creates a small canvas;
 * Clear paints it with a background colour of its own, and Map turns its pixels back into letters.
 * Each test clears, draws and then reads, so whatever a drawing did not touch shows as '.'.
 * Symbols have no stored pictures: they are checked for staying in their box and for being mirror
 * images of one another.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/WindowImpl.h"
#include "gui/controls/Control.h"
#include "gui/controls/LookDraw.h"
#include "os2/gpi/Gpi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ctltest;

namespace
{
// Must differ from every other colour in the table, or drawn pixels could pass for untouched ones.
constexpr LONG kBack = 0x123456;

struct Legend
{
    char mark;
    LONG rgb;
};

// Distinct system colours so that every pixel says which colour it got.
const Legend kColours[] = {
    {'F', 0x808080}, // face
    {'L', 0xF0F0F0}, // light
    {'K', 0x404040}, // dark
    {'S', 0x101010}, // shadow
    {'D', 0x0000C0}, // default frame
    {'W', 0xFFFFE0}, // window
    {'T', 0x200000}, // window text
    {'B', 0x000000}, // black
    {'.', kBack},
};

class LookDrawTest : public ControlTest
{
protected:
    // The base class comes first, since it provides the parent window. The colours are set before
    // the canvas exists, so it is first painted with them.
    void SetUp() override
    {
        ControlTest::SetUp();
        const std::pair<LONG, LONG> sys[] = {
            {SYSCLR_BUTTONMIDDLE, 0x808080}, {SYSCLR_BUTTONLIGHT, 0xF0F0F0},   {SYSCLR_BUTTONDARK, 0x404040},
            {SYSCLR_SHADOW, 0x101010},       {SYSCLR_BUTTONDEFAULT, 0x0000C0}, {SYSCLR_WINDOW, 0xFFFFE0},
            {SYSCLR_WINDOWTEXT, 0x200000},
        };
        // Sets one colour per call: a single value, starting at the index which.
        for (const auto& [which, rgb] : sys)
            WinSetSysColors(HWND_DESKTOP, 0, LCOLF_CONSECRGB, which, 1, &rgb);
        m_canvas = std::make_unique<Control>(m_appWindow.get());
        m_canvas->SetPosSizePixel(Point(10, 10), Size(80, 60));
        m_canvas->Show();
        Pump();
    }
    void TearDown() override
    {
        // The canvas is a child of the application window and has to go before the base class
        // tears that down.
        m_canvas.reset();
        ControlTest::TearDown();
    }
    void Clear()
    {
        const HPS ps = WinGetPS(m_canvas->Impl().GetClientHandle());
        // Puts the presentation space into RGB mode, so that kBack is taken as a colour value and
        // not as an index.
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
        // Covers the canvas exactly; it has to follow the size given in SetUp.
        const RECTL all{0, 0, 80, 60};
        WinFillRect(ps, &all, kBack);
        WinReleasePS(ps);
    }
    // The pixels of columns 0..w-1 and rows 0..h-1 (top down), one letter per colour.
    std::vector<std::string> Map(LONG w, LONG h)
    {
        std::vector<std::string> rows;
        for (LONG y = 0; y < h; ++y)
        {
            std::string row;
            for (LONG x = 0; x < w; ++x)
            {
                const LONG rgb = static_cast<LONG>(m_canvas->GetPixel(Point(x, y)).GetPackedRGB());
                // A colour missing from the table stays '?', so an unexpected colour shows up in
                // the map instead of passing for a known one.
                char mark = '?';
                for (const Legend& l : kColours)
                    if (l.rgb == rgb)
                        mark = l.mark;
                row += mark;
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::unique_ptr<Control> m_canvas;
};

// Every row starts with a line break, so in a failure message the map stands below the text with
// its columns aligned.
std::string Dump(const std::vector<std::string>& rows)
{
    std::string s;
    for (const std::string& r : rows)
        s += "\n" + r;
    return s;
}

// Each style is drawn twice: the content rectangle is checked on a 40 x 20 button and the pixels
// on one of 8 x 6, small enough to write out.
struct ButtonCase
{
    USHORT style;
    Rectangle content;               // for (10, 20, 49, 39)
    std::vector<std::string> pixels; // of (0, 0, 7, 5)
};

// A released button keeps 2 pixels free at the left and top and 3 at the right and bottom: 10
// becomes 12 and 49 becomes 46. Pressed moves that rectangle by 2 both ways, checked by 1. The
// default frame takes one more pixel on each side, which leaves the small button no row of face.
// The '?' of the checked button is its lighter face, a colour outside the table.
const ButtonCase kButtons[] = {
    {0,
     Rectangle(12, 22, 46, 36),
     {".SSSSSS.", //
      "SLLLLLLS", //
      "SLFFFFKS", //
      "SLFFFFKS", //
      "SKKKKKKS", //
      ".SSSSSS."}},
    {BUTTON_DRAW_SQUARE,
     Rectangle(12, 22, 46, 36),
     {"SSSSSSSS", //
      "SLLLLLLS", //
      "SLFFFFKS", //
      "SLFFFFKS", //
      "SKKKKKKS", //
      "SSSSSSSS"}},
    {BUTTON_DRAW_DEFAULT,
     Rectangle(12, 22, 46, 36),
     {".DDDDDD.", //
      "DSSSSSSD", //
      "DSLLLLSD", //
      "DSKKKKSD", //
      "DSSSSSSD", //
      ".DDDDDD."}},
    {BUTTON_DRAW_PRESSED,
     Rectangle(14, 24, 48, 38),
     {".SSSSSS.", //
      "SKKKKKKS", //
      "SKFFFFLS", //
      "SKFFFFLS", //
      "SLLLLLLS", //
      ".SSSSSS."}},
    {BUTTON_DRAW_CHECKED,
     Rectangle(13, 23, 47, 37),
     {".SSSSSS.", //
      "SKKKKKKS", //
      "SK????LS", //
      "SK????LS", //
      "SLLLLLLS", //
      ".SSSSSS."}},
    // The second face variant and the look bit change nothing.
    {BUTTON_DRAW_VARIANT | BUTTON_DRAW_LULOOK,
     Rectangle(12, 22, 46, 36),
     {".SSSSSS.", //
      "SLLLLLLS", //
      "SLFFFFKS", //
      "SLFFFFKS", //
      "SKKKKKKS", //
      ".SSSSSS."}},
};
} // namespace

TEST_F(LookDrawTest, ButtonFacesAndContentRectangles)
{
    for (const ButtonCase& c : kButtons)
    {
        Clear();
        EXPECT_EQ(LuDrawButton(m_canvas.get(), Rectangle(10, 20, 49, 39), c.style), c.content) << c.style;
        Clear();
        LuDrawButton(m_canvas.get(), Rectangle(0, 0, 7, 5), c.style);
        // Maps one column and one row more than the button covers; the added dots require that
        // nothing is drawn past its right and bottom edges.
        EXPECT_EQ(Map(9, 7),
                  [&]
                  {
                      std::vector<std::string> framed;
                      for (const std::string& r : c.pixels)
                          framed.push_back(r + ".");
                      framed.push_back(".........");
                      return framed;
                  }())
            << "style " << c.style << Dump(Map(9, 7));
    }
}

TEST_F(LookDrawTest, CheckedFaceIsLighterAndNoDrawStylesDrawNothing)
{
    Clear();
    LuDrawButton(m_canvas.get(), Rectangle(0, 0, 9, 9), BUTTON_DRAW_LIGHT);
    // The face colour 0x808080 lightened by 0x20 in each component, read near the middle and so
    // away from the edges.
    EXPECT_EQ(m_canvas->GetPixel(Point(4, 4)).GetPackedRGB(), 0xA0A0A0u);
    for (USHORT style : {BUTTON_DRAW_NODRAW, BUTTON_DRAW_NODRAW2})
    {
        Clear();
        // With these styles the call returns an empty rectangle, and the map shows that no pixel
        // has changed.
        EXPECT_TRUE(LuDrawButton(m_canvas.get(), Rectangle(0, 0, 9, 9), style).IsEmpty());
        EXPECT_EQ(Map(11, 11), std::vector<std::string>(11, "..........."));
    }
}

namespace
{
struct FrameCase
{
    USHORT style;
    Rectangle inside; // of (0, 0, 7, 5)
    std::vector<std::string> pixels;
};

// With FRAME_DRAW_LOOK the edges use the light and dark button colours and a fill uses the face
// colour. Without it, in and group frames alike are a single line in the text colour, and a fill
// uses the window colour. The group frame with the look is two rectangles one pixel apart, hence
// its untouched corners at top right and bottom left and its inside 2 pixels in, not 1.
const FrameCase kFrames[] = {
    {FRAME_DRAW_LOOK | FRAME_DRAW_IN,
     Rectangle(1, 1, 6, 4),
     {"KKKKKKKL", "K......L", "K......L", "K......L", "K......L", "LLLLLLLL"}},
    {FRAME_DRAW_LOOK | FRAME_DRAW_OUT,
     Rectangle(1, 1, 6, 4),
     {"LLLLLLLK", "L......K", "L......K", "L......K", "L......K", "KKKKKKKK"}},
    {FRAME_DRAW_LOOK | FRAME_DRAW_DOUBLEIN,
     Rectangle(2, 2, 5, 3),
     {"KKKKKKKL", "KBBBBBBL", "KB....BL", "KB....BL", "KBBBBBBL", "LLLLLLLL"}},
    {FRAME_DRAW_LOOK | FRAME_DRAW_GROUP,
     Rectangle(2, 2, 5, 3),
     {"KKKKKKK.", "KLLLLLLL", "KL....KL", "KL....KL", "KLKKKKKL", ".LLLLLLL"}},
    {FRAME_DRAW_LOOK | FRAME_DRAW_NONE, Rectangle(0, 0, 7, 5), std::vector<std::string>(6, "........")},
    {FRAME_DRAW_LOOK | FRAME_DRAW_FILL | FRAME_DRAW_OUT,
     Rectangle(1, 1, 6, 4),
     {"LLLLLLLK", "LFFFFFFK", "LFFFFFFK", "LFFFFFFK", "LFFFFFFK", "KKKKKKKK"}},
    {FRAME_DRAW_LOOK | FRAME_DRAW_FILL | FRAME_DRAW_GROUP,
     Rectangle(2, 2, 5, 3),
     {"KKKKKKK.", "KLLLLLLL", "KLFFFFKL", "KLFFFFKL", "KLKKKKKL", ".LLLLLLL"}},
    {FRAME_DRAW_IN,
     Rectangle(1, 1, 6, 4),
     {"TTTTTTTT", "T......T", "T......T", "T......T", "T......T", "TTTTTTTT"}},
    {FRAME_DRAW_FILL | FRAME_DRAW_GROUP,
     Rectangle(1, 1, 6, 4),
     {"TTTTTTTT", "TWWWWWWT", "TWWWWWWT", "TWWWWWWT", "TWWWWWWT", "TTTTTTTT"}},
    {FRAME_DRAW_FILL | FRAME_DRAW_NONE, Rectangle(0, 0, 7, 5), std::vector<std::string>(6, "WWWWWWWW")},
};
} // namespace

TEST_F(LookDrawTest, FramesOfEveryStyle)
{
    for (const FrameCase& c : kFrames)
    {
        Clear();
        EXPECT_EQ(LuDrawFrame(m_canvas.get(), Rectangle(0, 0, 7, 5), c.style), c.inside) << c.style;
        // The style is shown in hexadecimal because it is a combination of flags.
        EXPECT_EQ(Map(8, 6), c.pixels) << "style " << std::hex << c.style << Dump(Map(8, 6));
    }
}

namespace
{
// Which pixels of a 30 x 30 area a symbol in the box at (3, 3) of size n drew.
using Shape = std::vector<std::string>;

// Passing the same shape twice tests its own symmetry. With c = 7, column 3 is compared with
// column 11. A place outside the grid counts as unmarked, so a mark whose mirror image falls
// outside makes the test fail.
bool Mirrors(const Shape& a, const Shape& b, bool vertical, LONG c)
{
    // b is a mirrored about column (vertical) or row c.
    for (LONG y = 0; y < 30; ++y)
        for (LONG x = 0; x < 30; ++x)
        {
            const LONG mx = vertical ? 2 * c - x : x, my = vertical ? y : 2 * c - y;
            const bool in = mx >= 0 && mx < 30 && my >= 0 && my < 30;
            if ((a[y][x] == '#') != (in && b[my][mx] == '#'))
                return false;
        }
    return true;
}
} // namespace

TEST_F(LookDrawTest, SymbolsStayInTheirBoxAndMirrorTheirPartners)
{
    // Left-right and up-down partners; the rest are their own mirror image.
    const std::pair<SymbolType, SymbolType> horizontalPairs[] = {{4, 5},   {8, 9},   {16, 17}, {10, 11},
                                                                 {12, 13}, {20, 21}, {22, 23}};
    const std::pair<SymbolType, SymbolType> verticalPairs[] = {{2, 3}, {14, 15}};
    auto draw = [&](SymbolType symbol, LONG n)
    {
        Clear();
        // The corners are inclusive, so a box of size n ends at 3 + n - 1.
        DrawSymbol(m_canvas.get(), Rectangle(3, 3, 3 + n - 1, 3 + n - 1), Brush(Color(COL_BLACK)), symbol);
        Shape shape;
        for (const std::string& row : Map(30, 30))
        {
            std::string marks;
            for (char c : row)
                marks += c == '.' ? '.' : '#';
            shape.push_back(marks);
        }
        return shape;
    };
    // The largest box ends at 3 + 23 = 26, inside the 30 x 30 area, so marks beyond the box are
    // still seen.
    for (LONG n = 9; n <= 24; ++n)
    {
        // Size 9 covers 3 to 11 with its middle at 7. Size 10 covers 3 to 12 but keeps the axis at
        // 7, so the mirror image of column 12 is column 2, one outside the box.
        const LONG cx = 3 + (n - 1) / 2;
        const bool odd = n & 1;
        // For an odd size the symbol's axes are the box's; for an even one they lie on column
        // (row) cx, and the shapes may reach one pixel beyond the left and top edges.
        const LONG low = odd ? 3 : 2, high = 3 + n - 1;
        std::vector<Shape> shapes(25);
        for (SymbolType symbol = 0; symbol <= 24; ++symbol)
        {
            shapes[symbol] = draw(symbol, n);
            int count = 0;
            for (LONG y = 0; y < 30; ++y)
                for (LONG x = 0; x < 30; ++x)
                    if (shapes[symbol][y][x] == '#')
                    {
                        ++count;
                        EXPECT_TRUE(x >= low && x <= high && y >= low && y <= high)
                            << "symbol " << symbol << " size " << n << " at " << x << "," << y;
                    }
            // Symbols 0, 1 and 24 draw nothing; all those from 2 to 23 must draw something at
            // every size.
            if (symbol < 2 || symbol > 23)
                EXPECT_EQ(count, 0) << symbol;
            else
                EXPECT_GT(count, 0) << symbol << " size " << n;
        }
        for (auto [a, b] : horizontalPairs)
        {
            EXPECT_TRUE(Mirrors(shapes[a], shapes[b], true, cx)) << a << "/" << b << " size " << n;
            // The partner needs no such check: as the mirror image of a symmetric shape it is
            // symmetric too. The box is square, so cx serves as the middle row as well.
            EXPECT_TRUE(Mirrors(shapes[a], shapes[a], false, cx)) << a << " size " << n;
        }
        for (auto [a, b] : verticalPairs)
        {
            EXPECT_TRUE(Mirrors(shapes[a], shapes[b], false, cx)) << a << "/" << b << " size " << n;
            EXPECT_TRUE(Mirrors(shapes[a], shapes[a], true, cx)) << a << " size " << n;
        }
        for (SymbolType symbol : {6, 7, 18, 19})
            EXPECT_TRUE(Mirrors(shapes[symbol], shapes[symbol], true, cx)) << symbol << " size " << n;
        if (std::getenv("LU_DUMP_SYMBOLS")) // the shapes as text, for a look by eye
            for (SymbolType symbol = 2; symbol <= 23; ++symbol)
                std::printf("symbol %d size %ld%s\n", symbol, static_cast<long>(n),
                            Dump(shapes[symbol]).c_str());
    }
}

TEST_F(LookDrawTest, SpinTrianglesGrowByRowPairsOrEveryRowWhenCompact)
{
    // Returns the number of drawn pixels in each row that has any, from the top down. Empty rows
    // are left out, so the triangle's vertical position is not tested.
    auto widths = [&](SymbolType symbol, USHORT flags)
    {
        Clear();
        DrawSymbol(m_canvas.get(), Rectangle(3, 3, 15, 15), Brush(Color(COL_BLACK)), symbol, flags);
        std::vector<int> w;
        for (const std::string& row : Map(20, 20))
        {
            const int n =
                static_cast<int>(std::count_if(row.begin(), row.end(), [](char c) { return c != '.'; }));
            if (n)
                w.push_back(n);
        }
        return w;
    };
    // In a box of 13 the widths grow by 2 after every second row and so need all 13 rows to reach
    // the full width; the compact form grows at every row and needs only 7.
    EXPECT_EQ(widths(SYMBOL_SPIN_UP, 0), (std::vector<int>{1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13}));
    EXPECT_EQ(widths(SYMBOL_SPIN_DOWN, 0), (std::vector<int>{13, 11, 11, 9, 9, 7, 7, 5, 5, 3, 3, 1, 1}));
    EXPECT_EQ(widths(SYMBOL_SPIN_DOWN, SYMBOL_FLAG_COMPACT), (std::vector<int>{13, 11, 9, 7, 5, 3, 1}));
}

TEST_F(LookDrawTest, DisabledLookSymbolIsEngravedWhenLargerThanTwelve)
{
    const ULONG light = Color(COL_SYS_BUTTONLIGHT).GetPackedRGB();
    const ULONG dark = Color(COL_SYS_BUTTONDARK).GetPackedRGB();
    ASSERT_NE(light, dark);
    // The sizes on either side of the limit: 12 is drawn plain, 13 engraved.
    for (LONG n : {12, 13})
    {
        Clear();
        DrawButtonSymbol(m_canvas.get(), Rectangle(3, 3, 3 + n - 1, 3 + n - 1), SYMBOL_STOP,
                         SYMBOL_DRAW_LOOK | SYMBOL_DRAW_DISABLED);
        int lightCount = 0, darkCount = 0;
        for (LONG y = 0; y < 20; ++y)
            for (LONG x = 0; x < 20; ++x)
            {
                const ULONG rgb = m_canvas->GetPixel(Point(x, y)).GetPackedRGB();
                lightCount += rgb == light;
                darkCount += rgb == dark;
            }
        // Both sizes give the same square: 12 and 13 become 12, then 12 / 2 / 2 * 2 + 1 = 7, so 49
        // dark pixels. The light copy, shifted by one each way, then shows 7 + 7 - 1 = 13 pixels
        // at size 13 and none at size 12.
        const LONG side = (n & ~1) / 2 / 2 * 2 + 1; // the stop square: h / 2 on each side
        EXPECT_EQ(darkCount, side * side) << n;
        // The light copy shows one column right and one row below the dark square.
        EXPECT_EQ(lightCount, n > 12 ? 2 * side - 1 : 0) << n;
    }
}
