// Text on output devices: clamping and recording, long strings, shadow and stretch sizes, the
// rotated bitmap path, double underline rows, breaks and kerning on synthetic width and pair
// tables, and the system-font units from the measured "x".
#include "gui/base/DeviceMaps.h"
#include "gui/base/FontInfo.h"
#include "gui/base/GDIAction.h"
#include "gui/base/GDIMetaFile.h"
#include "gui/base/LuData.h"
#include "gui/base/MapRes.h"
#include "gui/base/PSCache.h"
#include "gui/base/RealizedFont.h"
#include "gui/base/VirtualDevice.h"
#include "os2/gpi/Gpi.h"
#include "os2/testing/GpiTesting.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Compared after a pixel is masked to its low 24 bits, so the top byte has no say in what counts
// as ink.
constexpr ULONG WHITE = 0xFFFFFF;

// Gives each test reset graphics, its own LUDATA and a 400 by 200 device. Tests draw on m_dev and
// then compare pixels, sizes or recorded actions, and the coordinates in them count on that device
// size.
class Text : public ::testing::Test
{
protected:
    Text()
    {
        os2::testing::ResetGraphics();
        m_data = std::make_unique<LUDATA>();
        m_data->psCache.reset(new PSCache);
        // The library data is installed before the device is made; the destructor takes both down
        // in the opposite order.
        SetLUData(m_data.get());
        m_dev = std::make_unique<VirtualDevice>();
        m_dev->SetOutputSizePixel(Size(400, 200));
    }
    ~Text() override
    {
        // The device goes while the library data is still installed, then the realized fonts and
        // the cache. The global pointer is cleared before m_data itself is freed, which happens
        // after this body when the members are destroyed.
        m_dev.reset();
        DeleteGlobalRealizedFontList();
        m_data->fonts.deviceFonts.reset();
        m_data->psCache.reset();
        SetLUData(nullptr);
        os2::testing::ResetGraphics();
    }

    // Sets baseline alignment, so the y of a draw call refers to the baseline and not to the top
    // of the text. The overload below takes a font as it is; a test that needs the baseline there
    // sets it itself.
    void Use(const char* name, LONG height)
    {
        Font f(String(name), Size(0, height));
        f.SetAlign(ALIGN_BASELINE);
        m_dev->SetFont(f);
    }
    void Use(const Font& f) { m_dev->SetFont(f); }
    RealizedFont& Realized()
    {
        // The size is dropped: the call is made to have the current font realized. The reference
        // belongs to the font set at that moment, so fetch it again after another Use.
        m_dev->GetTextSize(String("x"));
        return *m_dev->ImplGetRealizedFont();
    }
    // Non-white pixels in library coordinates (x right, y down).
    std::set<std::pair<LONG, LONG>> Ink()
    {
        LONG cx = 0, cy = 0;
        std::vector<ULONG> pixels;
        os2::gpi::ReadSurface(m_dev->GetPS(), cx, cy, pixels);
        std::set<std::pair<LONG, LONG>> ink;
        // The surface has its bottom row first, so y is turned over: on 200 rows, surface row 0
        // becomes library row 199.
        for (LONG y = 0; y < cy; ++y)
            for (LONG x = 0; x < cx; ++x)
                if ((pixels[static_cast<std::size_t>(y * cx + x)] & 0xFFFFFF) != WHITE)
                    ink.insert({x, cy - 1 - y});
        return ink;
    }

    std::unique_ptr<LUDATA> m_data;
    std::unique_ptr<VirtualDevice> m_dev;
};

// A start index at or past the end of the string (3 or 7 for "abc") must neither draw nor record.
// A length that runs past the end is cut instead: index 1 with length 200 is recorded as length 2.
TEST_F(Text, ClampedRangesRecordAndDraw)
{
    Use("Helvetica", 16);
    GDIMetaFile mf;
    mf.Record(m_dev.get());
    m_dev->DrawText(Point(10, 50), String("abc"), 3);
    m_dev->DrawStretchText(Point(10, 50), 40, String("abc"), 7, 2);
    m_dev->DrawTextArray(Point(10, 50), String("abc"), nullptr, 3, 1);
    EXPECT_EQ(mf.GetActionCount(), 0u);
    EXPECT_TRUE(Ink().empty());
    m_dev->DrawText(Point(10, 50), String("abc"), 1, 200);
    // The range from index 1 is "bc", two characters, and takes one distance: the first character
    // stands at the start point and needs none.
    const LONG distances[] = {9};
    m_dev->DrawTextArray(Point(10, 50), String("abc"), distances, 1);
    mf.Stop();
    ASSERT_EQ(mf.GetActionCount(), 2u);
    const auto* a = static_cast<const GDITextAct*>(mf.GetAction(0));
    EXPECT_EQ(a->GetType(), GDI_TEXT_ACTION);
    EXPECT_EQ(a->GetIndex(), 1);
    EXPECT_EQ(a->GetLength(), 2);
    const auto* b = static_cast<const GDITextArrayAct*>(mf.GetAction(1));
    EXPECT_EQ(b->GetType(), GDI_TEXTARRAY_ACTION);
    EXPECT_EQ(b->GetLength(), 2);
    ASSERT_NE(b->GetDistances(), nullptr);
    EXPECT_EQ(b->GetDistances()[0], 9);
    EXPECT_FALSE(Ink().empty());
}

// Draws 600 characters that start far outside the device, and checks that the visible part reaches
// the left edge and that the last character has not drifted.
TEST_F(Text, LongStringFarLeftDrawsTheCharactersThatReachTheDevice)
{
    Use("Helvetica", 14);
    const LONG w = Realized().widths[static_cast<BYTE>('M')];
    const String text(std::string(600, 'M').c_str());
    // Widths are held in 1/18 pixel. The sum is rounded once, by adding 9 before the division, so
    // no error builds up per character: a width of 135 is 7.5 pixels and gives 8 alone, but 15 for
    // two.
    const LONG total = (w * 600 + 9) / 18;
    // The string ends at x = 300: the first 88 characters lie far left of -60.
    const LONG start = 300 - total;
    m_dev->DrawText(Point(start, 100), text);
    const auto ink = Ink();
    ASSERT_FALSE(ink.empty());
    LONG minX = 1 << 20, maxX = -1;
    for (const auto& [x, y] : ink)
        minX = std::min(minX, x), maxX = std::max(maxX, x);
    // Ink must begin at the device's left edge, which shows that cutting off the unseen characters
    // did not cut a visible one, and must run into the cell of the last "M".
    EXPECT_LE(minX, 2);
    EXPECT_GT(maxX, 300 - (w / 18) - 2);
    EXPECT_LT(maxX, 300);
    // Drawn alone, the last character lands on the same pixels.
    VirtualDevice last;
    last.SetOutputSizePixel(Size(400, 200));
    last.SetFont(m_dev->GetFont());
    // The last character starts after 599 advances, rounded in the same way as the total; rounding
    // each advance by itself would put it elsewhere.
    const LONG lastX = start + (w * 599 + 9) / 18;
    last.DrawText(Point(lastX, 100), String("M"));
    // Components are 16 bits wide, so the high byte of red tells text from white. The rows 80 to
    // 109 enclose a 14 pixel font around the baseline at 100.
    for (LONG x = lastX; x < 300; ++x)
        for (LONG y = 80; y < 110; ++y)
            EXPECT_EQ(ink.count({x, y}) == 1, (last.GetPixel(Point(x, y)).GetRed() >> 8) != 0xFF)
                << x << "," << y;
}

TEST_F(Text, ShadowAddsTwoPixelsAndStretchSpreadsTheDifference)
{
    Font shadow(String("Helvetica"), Size(0, 16));
    shadow.SetShadow(1);
    Use(shadow);
    const LONG line = Realized().lineHeight;
    // An empty string still has the line's height, and the shadow adds its two pixels there too,
    // but nothing to the width of 0. A start index past the end measures the same.
    EXPECT_EQ(m_dev->GetTextSize(String()), Size(0, line + 2));
    EXPECT_EQ(m_dev->GetTextSize(String("abc"), 9), Size(0, line + 2));
    Use("Helvetica", 16);
    const Size natural = m_dev->GetTextSize(String("ab"));
    Use(shadow);
    EXPECT_EQ(m_dev->GetTextSize(String("ab")), Size(natural.Width() + 2, line + 2));

    Use("Helvetica", 16);
    const RealizedFont& f = Realized();
    // Each width is rounded to whole pixels on its own here, since the expected sizes below are
    // put together from single characters.
    const LONG a = (f.widths[static_cast<BYTE>('a')] + 9) / 18,
               b = (f.widths[static_cast<BYTE>('b')] + 9) / 18,
               c = (f.widths[static_cast<BYTE>('c')] + 9) / 18;
    const String abc("abc");
    // Stretched widths (first, second) for a difference; the last keeps its natural width.
    const struct
    {
        LONG difference, first, second;
    } cases[] = {{1, a, b + 1}, {3, a + 1, b + 2}, {-1, a, b - 1}, {0, a, b}};
    // The difference goes to the characters before the last, as a running share cut towards zero.
    // With 3 over two characters the shares are 1 and then 3, so "a" grows by 1 and "b" by 2; with
    // -1 they are 0 and -1, so just "b" shrinks.
    for (const auto& k : cases)
    {
        const ULONG width = static_cast<ULONG>(a + b + c + k.difference);
        // The last character of the measured range counts with its natural width, even if it is
        // stretched within the whole string: the range "ab" is the stretched "a" plus the plain
        // "b". The full range adds up to the asked width.
        EXPECT_EQ(m_dev->GetStretchTextSize(abc, width, 0, 1).Width(), a) << k.difference;
        EXPECT_EQ(m_dev->GetStretchTextSize(abc, width, 0, 2).Width(), k.first + b) << k.difference;
        EXPECT_EQ(m_dev->GetStretchTextSize(abc, width, 1, 2).Width(), k.second + c) << k.difference;
        EXPECT_EQ(m_dev->GetStretchTextSize(abc, width, 0, 3).Width(), k.first + k.second + c)
            << k.difference;
    }
    EXPECT_EQ(m_dev->GetStretchTextSize(abc, 50, 2, 2, 1, 1).Width(), 0);
}

TEST_F(Text, MinusNinetyOnATransparentBitmapFontTurnsThroughABitmap)
{
    Font upright(String("Helv"), Size(0, 16));
    upright.SetTransparent(1);
    upright.SetColor(Color(0xFFFF, 0, 0));
    Use(upright);
    m_dev->DrawText(Point(50, 50), String("Tg"));
    const auto flat = Ink();
    ASSERT_FALSE(flat.empty());
    m_dev->Erase();
    Font turned = upright;
    // The angle is in tenths of a degree, and -900 comes out below as a bitmapRotation of 270.
    turned.SetLineOrientation(-900);
    Use(turned);
    m_dev->DrawText(Point(200, 20), String("Tg"));
    EXPECT_EQ(m_dev->ImplGetRealizedFont()->bitmapRotation, 270);
    const auto ink = Ink();
    // Equal counts together with the pixel by pixel test below prove that the two shapes are the
    // same; either check alone would let extra or missing pixels pass.
    ASSERT_EQ(ink.size(), flat.size());
    // Upright (u, v) turned a quarter clockwise: (-v, u) about the bounding boxes' corners.
    const auto [fx0, fy0] = *flat.begin();
    LONG fminY = fy0, fmaxY = fy0, fminX = fx0;
    for (const auto& [x, y] : flat)
        fminY = std::min(fminY, y), fmaxY = std::max(fmaxY, y), fminX = std::min(fminX, x);
    LONG minX = 1 << 20, minY = 1 << 20;
    for (const auto& [x, y] : ink)
        minX = std::min(minX, x), minY = std::min(minY, y);
    // The bottom row becomes the left column and x runs downwards: the corner (fminX, fmaxY) lands
    // on (minX, minY), and a pixel 3 rows higher lands 3 columns further right.
    for (const auto& [x, y] : flat)
        EXPECT_EQ(ink.count({minX + (fmaxY - y), minY + (x - fminX)}), 1u) << x << "," << y;
    // Text pixels take the font colour; the rest stays untouched.
    EXPECT_TRUE(
        m_dev->GetPixel(Point(minX + (fmaxY - fy0), minY + (fx0 - fminX))).IsRGBEqual(Color(0xFFFF, 0, 0)));
    EXPECT_TRUE(m_dev->GetPixel(Point(5, 5)).IsRGBEqual(Color(0xFFFF, 0xFFFF, 0xFFFF)));
}

TEST_F(Text, DoubleUnderlineAtDescenderSix)
{
    // The size whose descender is 6, asked of PM directly (no width tables).
    LONG height = 0;
    const HPS ps = m_dev->GetPS();
    // The font is made under set id 200 straight on the device's presentation space, so that the
    // search does not leave a realized font in the library for each size tried.
    FATTRS attrs{};
    attrs.usRecordLength = sizeof attrs;
    std::strcpy(attrs.szFacename, "Helvetica");
    attrs.fsFontUse = FATTR_FONTUSE_OUTLINE;
    ASSERT_NE(GpiCreateLogFont(ps, nullptr, 200, &attrs), GPI_ERROR);
    const LONG savedSet = GpiQueryCharSet(ps);
    GpiSetCharSet(ps, 200);
    // Stops at the first height whose descender is 6; a height of 0 after the loop means that none
    // from 8 to 59 had it.
    for (LONG h = 8; h < 60 && !height; ++h)
    {
        const SIZEF box{MAKEFIXED(h, 0), MAKEFIXED(h, 0)};
        GpiSetCharBox(ps, &box);
        FONTMETRICS fm{};
        GpiQueryFontMetrics(ps, sizeof fm, &fm);
        if (fm.lMaxDescender == 6)
            height = h;
    }
    // The earlier set is selected again before id 200 is deleted, because a set must not be
    // deleted while it is the current one.
    GpiSetCharSet(ps, savedSet);
    GpiDeleteSetId(ps, 200);
    ASSERT_NE(height, 0) << "no Helvetica size with a descender of 6";
    Font f(String("Helvetica"), Size(0, height));
    f.SetAlign(ALIGN_BASELINE);
    f.SetUnderline(UNDERLINE_DOUBLE);
    Use(f);
    const LONG y = 100;
    m_dev->DrawText(Point(20, y), String("xx"));
    // The library draws it, not PM.
    EXPECT_TRUE(m_dev->ImplGetRealizedFont()->decoration);
    EXPECT_FALSE(m_dev->ImplGetRealizedFont()->underline);
    // Two pixels into the text, inside the width that the underline covers.
    const LONG x = 22;
    // t = 2, h = 1: rows y and y + 1, a gap, rows y + 3 and y + 4 (the baseline row is y - 1).
    const bool want[] = {true, true, false, true, true, false};
    for (LONG r = 0; r < 6; ++r)
        EXPECT_EQ(!m_dev->GetPixel(Point(x, y + r)).IsRGBEqual(Color(0xFFFF, 0xFFFF, 0xFFFF)), want[r]) << r;
}

TEST_F(Text, BreaksAndKerningOnSyntheticTables)
{
    Use("Helvetica", 16);
    // The reference is writable on purpose: the widths are changed in the realized font itself,
    // and measuring uses them as long as that font stays the current one. Another Use could bring
    // back real widths.
    RealizedFont& f = Realized();
    // 'a' 5 px, 'b' 7.5 px, '-' 3 px; kerning off for now.
    f.widths[static_cast<BYTE>('a')] = 90;
    f.widths[static_cast<BYTE>('b')] = 135;
    f.widths[static_cast<BYTE>('-')] = 54;
    const String text("aabab");
    // Ends (rounded from 1/18): 5, 10, 18, 23, 30.
    const struct
    {
        LONG width;
        USHORT breakAt, hyphenAt;
    } cases[] = {{4, 0, 0}, {10, 2, 1}, {17, 2, 2}, {18, 3, 2}, {31, 0xFFFF, 4}, {40, 0xFFFF, 0xFFFF}};
    // A character fits if its rounded end is not beyond the width; 0xFFFF means that the whole
    // string fits. For the hyphen position 3 pixels more must fit: at width 18 three characters
    // end at 18, but 18 + 3 is too much and 10 + 3 is not, so the break is 3 and the hyphen goes
    // at 2. At 31 the string fits whole, yet with a hyphen just four characters do.
    for (const auto& c : cases)
    {
        EXPECT_EQ(m_dev->GetTextBreak(text, c.width), c.breakAt) << c.width;
        // A value that is no valid answer here, so a call that leaves the hyphen position unset is
        // noticed.
        USHORT hyphen = 1234;
        EXPECT_EQ(m_dev->GetTextBreak(text, c.width, '-', hyphen), c.breakAt) << c.width;
        EXPECT_EQ(hyphen, c.hyphenAt) << c.width;
    }
    // Extra spacing of 1 pixel per character and a start index.
    EXPECT_EQ(m_dev->GetTextBreak(text, 11, 0, 0xFFFF, 1), 2);
    // The result is an index into the whole string, so if not even the character at the start
    // index fits, it is that index, 3. A start past the end gives 0.
    EXPECT_EQ(m_dev->GetTextBreak(text, 4, 3), 3);
    EXPECT_EQ(m_dev->GetTextBreak(text, 40, 9), 0);
}

TEST_F(Text, KerningFromAPairTable)
{
    Font kerned(String("Helvetica"), Size(0, 16));
    kerned.SetKerning(1);
    Use(kerned);
    RealizedFont& f = Realized();
    f.widths[static_cast<BYTE>('a')] = 90;
    f.widths[static_cast<BYTE>('b')] = 135;
    // The old table is deleted before it is replaced, and the new one with its pairs is left to
    // the realized font; the test does not free it.
    delete f.kerning;
    auto* table = new KerningTable;
    // For a character without pairs first lies above last, so its range in the pair table is
    // empty.
    std::fill(std::begin(table->first), std::end(table->first), USHORT(0xFFFF));
    std::fill(std::begin(table->last), std::end(table->last), USHORT(0));
    table->pairs = new KERNINGPAIRS[2]{{'a', 'b', -2}, {'b', 'a', 1}};
    table->count = 2;
    // first and last are the range of pairs that begin with the character: "a" has pair 0, "b" has
    // pair 1. The pairs therefore have to be grouped by their first character.
    table->first['a'] = table->last['a'] = 0;
    table->first['b'] = table->last['b'] = 1;
    f.kerning = table;
    // The count in the metrics is kept in step with the table.
    f.metrics.sKerningPairs = 2;
    // "abab": 25 px, pairs ab, ba, ab: -2 + 1 - 2.
    EXPECT_EQ(m_dev->GetTextSize(String("abab")).Width(), 25 - 3);
    LONG ends[4] = {};
    EXPECT_EQ(m_dev->GetTextArray(String("abab"), ends).Width(), 22);
    // Each pair's amount from its first character on.
    const LONG want[4] = {5 - 2, 13 - 1, 18 - 3, 25 - 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ends[i], want[i]) << i;
    // Breaking counts the kerned advances: ends 5, 11, 17, 22.
    EXPECT_EQ(m_dev->GetTextBreak(String("abab"), 16), 2);
    EXPECT_EQ(m_dev->GetTextBreak(String("abab"), 17), 3);
    EXPECT_EQ(m_dev->GetTextBreak(String("abab"), 22), 0xFFFF);
}

TEST_F(Text, CharWidthsMetricsAndNoPS)
{
    Use("Helvetica", 20);
    LONG widths[3] = {};
    EXPECT_TRUE(m_dev->GetCharWidth('a', 'c', widths));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(widths[i], m_dev->GetTextSize(String(static_cast<char>('a' + i))).Width()) << i;
    const FontMetric m = m_dev->GetFontMetric();
    EXPECT_EQ(m.GetType(), TYPE_SCALABLE);
    EXPECT_EQ(m.GetAscent() + m.GetDescent(), m_dev->GetTextSize(String()).Height());
    EXPECT_EQ(m.GetFont().GetName(), String("Helvetica"));
    Use("Helv", 16);
    EXPECT_EQ(m_dev->GetFontMetric().GetType(), TYPE_RASTER);

    // A plain OutputDevice has nothing to measure with. It must answer with FALSE, an empty size
    // and a break at 0, and not with 0xFFFF, which would say that the text fits.
    OutputDevice nowhere;
    EXPECT_FALSE(nowhere.GetCharWidth('a', 'c', widths));
    EXPECT_EQ(nowhere.GetTextSize(String("abc")), Size());
    EXPECT_EQ(nowhere.GetTextBreak(String("abc"), 1), 0);
}

TEST_F(Text, SystemFontUnitsFromTheMeasuredX)
{
    gfx::MapGlobals& g = gfx::GetMapGlobals();
    const gfx::MapGlobals saved = g;
    // Cleared so that the values checked below must come from the SetMapMode call. They are global
    // and outlive the test, so the saved copy is put back at the end.
    g.sysFontWidth = g.sysFontHeight = g.appFontWidth = g.appFontHeight = 0;
    // The desktop's font, measured here the way a program would.
    const HPS ps = WinGetScreenPS(HWND_DESKTOP);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(ps, sizeof fm, &fm);
    POINTL pos[2];
    const POINTL origin{0, 0};
    // One character gives two positions, its start and its end; their difference is the advance
    // width of "x".
    GpiQueryCharStringPosAt(ps, &origin, 0, 1, "x", nullptr, pos);
    WinReleasePS(ps);
    m_dev->SetMapMode(MapMode(MAP_SYSFONT));
    EXPECT_EQ(g.sysFontWidth, pos[1].x - pos[0].x);
    EXPECT_EQ(g.sysFontHeight, fm.lMaxAscender + fm.lMaxDescender);
    EXPECT_GT(g.sysFontWidth, 0);
    // Four units per character across, eight down.
    EXPECT_EQ(m_dev->LogicToPixel(Size(4, 8)), Size(g.sysFontWidth, g.sysFontHeight));
    g = saved;
}
} // namespace

namespace
{
TEST_F(Text, ShadowStripsFrameTheTextInPixelsUnderAMapMode)
{
    m_dev->SetMapMode(MapMode(MAP_POINT));
    Font f(String("Helvetica"), Size(0, 12));
    f.SetShadow(1);
    f.SetFillColor(Color(0, 0, 0xFFFF));
    Use(f);
    const Point at(30, 40);
    m_dev->DrawText(at, String("Hi"));
    const Point p = m_dev->LogicToPixel(at);
    // At 96 dpi a point is 96/72 pixel: 30 becomes 40, and 40 becomes 53.3, cut to 53.
    EXPECT_EQ(p, Point(40, 53));
    const RealizedFont& rf = *m_dev->ImplGetRealizedFont();
    // The widths are added in 1/18 pixel and rounded once, then the shadow's two pixels are added;
    // the height grows by the same two.
    const LONG w = (rf.widths[static_cast<BYTE>('H')] + rf.widths[static_cast<BYTE>('i')] + 9) / 18 + 2;
    const LONG h = rf.lineHeight + 2;
    const auto white = [&](LONG x, LONG y)
    { return m_dev->GetPixel(Point(x, y)).IsRGBEqual(Color(0xFFFF, 0xFFFF, 0xFFFF)); };
    // From here on coordinates are pixels. The lambda reads the map mode at the time it is called,
    // so this must come before its first use, while p had to be worked out under the old mode.
    m_dev->SetMapMode(MapMode());
    // Every pixel of the framed extent is painted, none around it.
    for (LONG y = p.Y(); y < p.Y() + h; ++y)
        for (LONG x = p.X(); x < p.X() + w; ++x)
            ASSERT_FALSE(white(x, y)) << x << "," << y;
    // Runs from one column left of the frame to one column right of it, so the four outer corners
    // are checked too.
    for (LONG x = p.X() - 1; x <= p.X() + w; ++x)
        EXPECT_TRUE(white(x, p.Y() - 1) && white(x, p.Y() + h)) << x;
    for (LONG y = p.Y(); y < p.Y() + h; ++y)
        EXPECT_TRUE(white(p.X() - 1, y) && white(p.X() + w, y)) << y;
    // The strips take the fill colour.
    EXPECT_TRUE(m_dev->GetPixel(Point(p.X(), p.Y())).IsRGBEqual(Color(0, 0, 0xFFFF)));
    EXPECT_TRUE(m_dev->GetPixel(Point(p.X() + 1, p.Y() + h - 1)).IsRGBEqual(Color(0, 0, 0xFFFF)));
}

TEST_F(Text, DistancesPlaceEachCharacter)
{
    Use("Helvetica", 16);
    // Distances are offsets from the start point and not advances: "V" stands at 10 + 30 = 40 and
    // "W" at 10 + 70 = 80. Read as advances, they would put "W" at 110.
    const LONG distances[] = {30, 70};
    m_dev->DrawTextArray(Point(10, 60), String("AVW"), distances);
    const auto spread = Ink();
    m_dev->Erase();
    m_dev->DrawText(Point(10, 60), String("A"));
    m_dev->DrawText(Point(40, 60), String("V"));
    m_dev->DrawText(Point(80, 60), String("W"));
    EXPECT_EQ(Ink(), spread);
}

TEST_F(Text, WordLineAndDottedUnderlines)
{
    Font f(String("Helvetica"), Size(0, 20));
    f.SetAlign(ALIGN_BASELINE);
    f.SetUnderline(UNDERLINE_SINGLE);
    f.SetWordLineMode(1);
    Use(f);
    const LONG y = 100;
    m_dev->DrawText(Point(20, y), String("ab  cd"));
    const RealizedFont& rf = *m_dev->ImplGetRealizedFont();
    // The thickness is a third of the descender, at least one pixel. With a descender of 6 it is
    // 2, and the line's top row is 99 + (6 - 2) / 2 = 101.
    const LONG t = std::max<LONG>(1, rf.metrics.lMaxDescender / 3);
    const LONG row =
        y - 1 + (rf.metrics.lMaxDescender - t) / 2; // the line's top row (the baseline row is y - 1)
    // ab is where the first word ends and gap where the second begins, both measured from the
    // text's start at x = 20; their mean is the middle of the two spaces.
    const LONG ab = m_dev->GetTextSize(String("ab")).Width();
    const LONG gap = m_dev->GetTextSize(String("ab  ")).Width();
    const auto white = [&](LONG x, LONG yy)
    { return m_dev->GetPixel(Point(x, yy)).IsRGBEqual(Color(0xFFFF, 0xFFFF, 0xFFFF)); };
    EXPECT_FALSE(white(20 + 1, row));
    EXPECT_FALSE(white(20 + ab - 1, row));
    // Under the spaces nothing; under the next word again.
    EXPECT_TRUE(white(20 + (ab + gap) / 2, row));
    EXPECT_FALSE(white(20 + gap + 2, row));

    m_dev->Erase();
    f.SetWordLineMode(0);
    f.SetUnderline(UNDERLINE_DOTTED);
    Use(f);
    m_dev->DrawText(Point(20, y), String("ab  cd"));
    // Dots t wide every 2t from the start.
    for (LONG k = 0; k < 4; ++k)
    {
        // With t = 2 the pixels at 20, 24, 28 and 32 are inked and those at 22, 26, 30 and 34 are
        // white. Spaces make no difference now that word line mode is off.
        EXPECT_FALSE(white(20 + 2 * t * k, row)) << k;
        EXPECT_TRUE(white(20 + 2 * t * k + t, row)) << k;
    }
}

TEST_F(Text, DeviceFontsAndSizesOfASyntheticList)
{
    using os2::testing::AddPublicFont;
    using os2::testing::MakeFontMetrics;
    // Four entries of one bitmap face, added out of order and with 140 twice, and one outline face
    // added last. The results below come out sorted and without doubles.
    AddPublicFont(MakeFontMetrics("Tms Rmn", "Tms Rmn", 16, 7, 5, 0, FM_DEFN_GENERIC, 120));
    AddPublicFont(MakeFontMetrics("Tms Rmn", "Tms Rmn", 13, 6, 5, 0, FM_DEFN_GENERIC, 100));
    AddPublicFont(MakeFontMetrics("Tms Rmn", "Tms Rmn", 20, 8, 5, 0, FM_DEFN_GENERIC, 140));
    AddPublicFont(MakeFontMetrics("Tms Rmn", "Tms Rmn", 21, 8, 5, 0, FM_DEFN_GENERIC, 140));
    AddPublicFont(
        MakeFontMetrics("Helvetica", "Helvetica Bold", 16, 7, 7, 0, FM_DEFN_OUTLINE | FM_DEFN_GENERIC));
    VirtualDevice dev;
    // Entries of one face, weight and slant count once.
    ASSERT_EQ(dev.GetDevFontCount(), 2);
    const FontInfo helvetica = dev.GetDevFont(0);
    EXPECT_EQ(helvetica.GetFont().GetName(), String("Helvetica"));
    EXPECT_EQ(helvetica.GetFont().GetStyleName(), String("Bold"));
    EXPECT_EQ(helvetica.GetFont().GetWeight(), WEIGHT_BOLD);
    EXPECT_EQ(helvetica.GetType(), TYPE_SCALABLE);
    EXPECT_EQ(dev.GetDevFont(1).GetType(), TYPE_RASTER);
    // An index past the end gives an entry with an empty name, so a caller can't tell it by an
    // error.
    EXPECT_EQ(dev.GetDevFont(2).GetFont().GetName(), String());

    const Font tms(String("Tms Rmn"), Size());
    // The two entries of 140 decipoints count as one size although their pixel heights, 20 and 21,
    // differ. The size list follows the point size: 140 gives 18.67 and so 18, not 20.
    ASSERT_EQ(dev.GetDevFontSizeCount(tms), 3);
    // Decipoints at 96 dpi in hundredths of pixels, rounded to tens and cut: 1333, 1600, 1867.
    const LONG want[3] = {13, 16, 18};
    for (USHORT i = 0; i < 3; ++i)
        EXPECT_EQ(dev.GetDevFontSize(tms, i), Size(0, want[i])) << i;
    EXPECT_EQ(dev.GetDevFontSize(tms, 3), Size(0, 0));
    EXPECT_EQ(dev.GetDevFontSizeCount(Font(String("Courier"), Size())), 0);
}
} // namespace

namespace
{
// Pixels where two devices of the same size differ.
LONG Differing(const OutputDevice& a, const OutputDevice& b)
{
    LONG n = 0;
    // The first device sets the area that is compared, which is why both must have the same size.
    const Size size = a.GetOutputSizePixel();
    for (LONG y = 0; y < size.Height(); ++y)
        for (LONG x = 0; x < size.Width(); ++x)
            n += a.GetPixel(Point(x, y)).IsRGBEqual(b.GetPixel(Point(x, y))) ? 0 : 1;
    return n;
}

TEST_F(Text, RecordedTextReplaysToTheSamePixels)
{
    // Under a map mode the distances and the stretch width are converted on playback as they
    // were when drawn; the decorated, shadowed and turned fonts take the library's own paths.
    for (const MapMode& mapMode : {MapMode(), MapMode(MAP_POINT)})
    {
        // The picture is cleared before the recording starts, so the recorded device begins as
        // blank as the ones that it is played on.
        m_dev->Erase();
        GDIMetaFile mf;
        mf.Record(m_dev.get());
        m_dev->SetMapMode(mapMode);
        // Heights, points and widths are turned from pixels into the current map mode, so both
        // passes draw at about the same size and stay inside the device.
        Font plain(String("Helvetica"), m_dev->PixelToLogic(Size(0, 18)));
        plain.SetColor(Color(0, 0, 0x8000));
        plain.SetUnderline(UNDERLINE_DOUBLE);
        m_dev->SetFont(plain);
        m_dev->DrawText(m_dev->PixelToLogic(Point(10, 30)), String("Replayed text"), 2, 6);
        const LONG distances[] = {20, 45, 60};
        m_dev->DrawTextArray(m_dev->PixelToLogic(Point(10, 70)), String("ABCD"), distances);
        m_dev->DrawStretchText(m_dev->PixelToLogic(Point(10, 110)), m_dev->PixelToLogic(Size(150, 0)).Width(),
                               String("stretched"));
        Font shadow(String("Times New Roman"), m_dev->PixelToLogic(Size(0, 20)));
        shadow.SetShadow(1);
        shadow.SetWeight(WEIGHT_BOLD);
        m_dev->SetFont(shadow);
        m_dev->DrawText(m_dev->PixelToLogic(Point(200, 40)), String("Shadow"));
        Font turned(String("Helv"), Size(0, 16));
        turned.SetTransparent(1);
        turned.SetLineOrientation(900);
        m_dev->SetMapMode(MapMode());
        m_dev->SetFont(turned);
        m_dev->DrawText(Point(300, 180), String("Up"));
        mf.Stop();
        // The first and the later SetMapMode are recorded even when the mode does not change, so
        // the same list holds for both passes.
        const std::vector<USHORT> types = {GDI_MAPMODE_ACTION,   GDI_FONT_ACTION,        GDI_TEXT_ACTION,
                                           GDI_TEXTARRAY_ACTION, GDI_STRETCHTEXT_ACTION, GDI_FONT_ACTION,
                                           GDI_TEXT_ACTION,      GDI_MAPMODE_ACTION,     GDI_FONT_ACTION,
                                           GDI_TEXT_ACTION};
        ASSERT_EQ(mf.GetActionCount(), types.size());
        for (ULONG i = 0; i < mf.GetActionCount(); ++i)
            EXPECT_EQ(mf.GetAction(i)->GetType(), types[i]) << i;
        // Guards the comparison below: two empty devices would be equal as well.
        ASSERT_GT(Ink().size(), 300u);

        // Played back directly, and after a trip through the stream format.
        LuMemoryStream out(1024, 1024);
        out << mf;
        GDIMetaFile read;
        char* data = const_cast<char*>(out.GetData());
        LuMemoryStream in(data, out.GetEndOfData(), StreamRead);
        in >> read;
        ASSERT_EQ(in.GetError(), 0u);
        for (GDIMetaFile* played : {&mf, &read})
        {
            // A new device for each playback, so pixels left by the direct one can't hide a gap in
            // the one read back.
            VirtualDevice other;
            other.SetOutputSizePixel(Size(400, 200));
            played->WindStart();
            played->Play(&other);
            EXPECT_EQ(Differing(*m_dev, other), 0) << (played == &mf ? "played" : "read back");
        }
    }
}

TEST_F(Text, PlayedTextFollowsMoveAndScale)
{
    Use("Helvetica", 16);
    GDIMetaFile mf;
    // The font was set before the recording began and is not part of the metafile, so the playing
    // device has to be given the same font by hand.
    mf.Record(m_dev.get());
    m_dev->DrawText(Point(10, 30), String("moved"));
    const LONG distances[] = {15, 30};
    m_dev->DrawTextArray(Point(10, 60), String("xyz"), distances);
    m_dev->DrawStretchText(Point(10, 90), 80, String("wide"));
    mf.Stop();
    // Moved by (50, 40): the same as drawing 50 right and 40 down.
    m_dev->Erase();
    m_dev->DrawText(Point(60, 70), String("moved"));
    m_dev->DrawTextArray(Point(60, 100), String("xyz"), distances);
    m_dev->DrawStretchText(Point(60, 130), 80, String("wide"));
    // Works on a copy, since the untouched recording is needed again for the scaling.
    GDIMetaFile moved(mf);
    moved.Move(50, 40);
    VirtualDevice other;
    other.SetOutputSizePixel(Size(400, 200));
    other.SetFont(m_dev->GetFont());
    moved.WindStart();
    moved.Play(&other);
    EXPECT_EQ(Differing(*m_dev, other), 0);
    // Scaled by 2 across: distances and the stretch width double, the font stays.
    m_dev->Erase();
    m_dev->DrawText(Point(20, 30), String("moved"));
    // Doubled across like the x positions and the stretch width, while y stays. The glyphs keep
    // their size, so the plain text just moves from 10 to 20.
    const LONG doubled[] = {30, 60};
    m_dev->DrawTextArray(Point(20, 60), String("xyz"), doubled);
    m_dev->DrawStretchText(Point(20, 90), 160, String("wide"));
    GDIMetaFile scaled(mf);
    scaled.Scale(Fraction(2, 1), Fraction(1, 1));
    other.Erase();
    scaled.WindStart();
    scaled.Play(&other);
    EXPECT_EQ(Differing(*m_dev, other), 0);
}
} // namespace

namespace
{
TEST_F(Text, ControlTextThroughABitmapMarksTheMnemonicAndGreysDisabledText)
{
    Font f(String("Helv"), Size(0, 16));
    f.SetColor(Color(0xFFFF, 0, 0));
    Use(f);
    const LONG h = Realized().lineHeight;
    const LONG w = m_dev->GetTextSize(String("Ab")).Width() + 4;
    // Draws on an erased device and returns the ink, after checking that each inked pixel has
    // exactly the font's colour. That holds for the greyed text too: it is thinned out and not
    // drawn in another shade.
    const auto draw = [&](const char* text, ULONG flags)
    {
        m_dev->Erase();
        // The point is in PM coordinates with y upwards, so 100 is row 199 - 100 = 99 in the
        // library coordinates that Ink returns.
        m_dev->DrawTextViaBitmap(POINTL{20, 100}, text, static_cast<USHORT>(std::strlen(text)), nullptr, w, h,
                                 flags);
        const auto ink = Ink();
        for (const auto& [x, y] : ink)
            EXPECT_TRUE(m_dev->GetPixel(Point(x, y)).IsRGBEqual(Color(0xFFFF, 0, 0))) << x << "," << y;
        return ink;
    };
    const auto plain = draw("Ab", DT_MNEMONIC | DT_BOTTOM);
    const auto marked = draw("~Ab", DT_MNEMONIC | DT_BOTTOM);
    const auto grey = draw("~Ab", DT_MNEMONIC | DT_BOTTOM | DT_HALFTONE);
    ASSERT_FALSE(plain.empty());
    // The mark is no character: the text is the same, with a line under the "A" alone.
    std::set<std::pair<LONG, LONG>> extra;
    for (const auto& p : marked)
        if (!plain.count(p))
            extra.insert(p);
    for (const auto& p : plain)
        EXPECT_EQ(marked.count(p), 1u) << p.first << "," << p.second;
    ASSERT_FALSE(extra.empty());
    LONG minX = 1 << 20, maxX = -1, plainMaxY = -1;
    for (const auto& [x, y] : extra)
        minX = std::min(minX, x), maxX = std::max(maxX, x);
    for (const auto& [x, y] : plain)
        plainMaxY = std::max(plainMaxY, y);
    for (const auto& [x, y] : extra)
        EXPECT_GE(y, plainMaxY - 2) << "the mark lies under the text";
    // The mark must stay within the advance of the "A", which starts at x = 20; one pixel more is
    // allowed at the right.
    EXPECT_GE(minX, 20);
    EXPECT_LT(maxX, 20 + m_dev->GetTextSize(String("A")).Width() + 1);
    // The bitmap's upper-left lies a line height above the baseline less the descender.
    const LONG desc = Realized().metrics.lMaxDescender;
    // The bitmap's sides are taken as rounded up to multiples of 8, so a width of 21 allows ink in
    // 24 columns. Its lowest row is 99 + desc, which for a descender of 4 is row 103.
    for (const auto& [x, y] : marked)
        EXPECT_TRUE(x >= 20 && x < 20 + (w + 7) / 8 * 8 && y <= 200 - 1 - (100 - desc) &&
                    y > 200 - 1 - (100 - desc) - (h + 7) / 8 * 8)
            << x << "," << y;
    // Disabled text keeps part of the same pixels.
    EXPECT_FALSE(grey.empty());
    // Fewer pixels, each of them also in the undisabled text: greying may take ink away but not
    // add or move any.
    EXPECT_LT(grey.size(), marked.size());
    for (const auto& p : grey)
        EXPECT_EQ(marked.count(p), 1u) << p.first << "," << p.second;
}
} // namespace
