// Text painted by runs of glyph rows against the plain painter it replaced: every glyph pixel the
// font's pixel-by-pixel path gives, cut to the limit box, half-toned, clipped and mixed one at a
// time over a surface whose every pixel differs.
#include "os2/fonts/FontText.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiControl.h"
#include "os2/gpi/Raster.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/TextPsGTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Every case is painted twice from the same patterned surface: once by the text call under test,
// and once into a copy of the pixels by a simple painter that handles one pixel at a time. Begin
// selects the font, lays the pattern, sets the clip region and hands back the copy. The test then
// repeats the call's steps on the copy, in the order of erased rectangle, cell background, glyphs
// and lines, and the two surfaces must be equal.
constexpr LONG CX = 160;
constexpr LONG CY = 40;
constexpr ULONG INK = 0x2050E0;
constexpr ULONG BACK = 0xC03010;

// The colour depends on the position, so a pixel painted in the wrong place, or mixed with the
// wrong destination, shows up. Pixel (2, 1) gets 0x02060E + 0x0B0503 = 0x0D0B11.
ULONG Pattern(LONG x, LONG y)
{
    return static_cast<ULONG>(x * 0x010307 + y * 0x0B0503) & 0xFFFFFF;
}

// The painter as it was: one pixel at a time.
struct Plain
{
    // A reference, so a copy of this struct with another colour or mix still paints into the same
    // pixels. The vector must outlive them all.
    std::vector<ULONG>& pixels;
    const std::vector<RECTL>* region; // null: the whole surface
    ULONG colour = 0;
    LONG mix = FM_OVERPAINT;
    bool halftone = false;
    const RECTL* limit = nullptr; // exclusive top right

    // A pixel has to pass the limit, the half tone, the surface bounds and the region before it is
    // mixed. The bounds test must come before the index is formed, since text and rectangles here
    // start left of column 0.
    void Plot(LONG x, LONG y) const
    {
        if (limit && (x < limit->xLeft || x >= limit->xRight || y < limit->yBottom || y >= limit->yTop))
            return;
        // Half tone keeps the pixels whose x + y is even, counted from the surface's corner and
        // not from the text: (4, 2) is painted, (3, 2) is not.
        if (halftone && ((x + y) & 1))
            return;
        if (x < 0 || x >= CX || y < 0 || y >= CY)
            return;
        // The rectangles only decide whether the pixel is visible; it is mixed once however many
        // of them hold it.
        bool visible = !region;
        if (region)
            for (const RECTL& r : *region)
                visible = visible || (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop);
        if (visible)
            pixels[static_cast<std::size_t>(y * CX + x)] =
                os2::gpi::ApplyMix(mix, colour, pixels[static_cast<std::size_t>(y * CX + x)]);
    }
    // Both corners are painted, so callers with an exclusive right or top edge subtract one. An
    // end below its start paints nothing.
    void Fill(LONG x0, LONG y0, LONG x1, LONG y1) const // inclusive
    {
        for (LONG y = y0; y <= y1; ++y)
            for (LONG x = x0; x <= x1; ++x)
                Plot(x, y);
    }
    // The font hands each glyph pixel to Plot through a plain callback, with this object as its
    // context; the cast only fits the context's type, and the callback makes it const again. The
    // clip box is the whole surface, which leaves the limit and the region to Plot. Callers use
    // the result as the x where the lines end.
    LONG Glyphs(const os2::fonts::FontInstance& font, const std::vector<BYTE>& text, LONG x, LONG y,
                bool hollow) const
    {
        return font.DrawString(
            text.data(), text.size(), nullptr, x, y, os2::fonts::ClipBox{0, 0, CX, CY},
            [](void* c, LONG px, LONG py) { static_cast<const Plain*>(c)->Plot(px, py); },
            const_cast<Plain*>(this), hollow);
    }
    // The underscore position names the bar's top row and the strikeout position the bar's bottom
    // row. With the baseline at 14, an underscore at position 2 of size 2 fills rows 11 and 12,
    // and a strikeout at 4 of size 2 fills rows 18 and 19. The end is exclusive, and an empty run
    // draws no line.
    void Lines(const os2::fonts::FontInstance& font, LONG x, LONG end, LONG y, bool underscore,
               bool strikeout) const
    {
        const FONTMETRICS& m = font.Metrics();
        if (end > x && underscore)
            Fill(x, y - m.lUnderscorePosition - m.lUnderscoreSize + 1, end - 1, y - m.lUnderscorePosition);
        if (end > x && strikeout)
            Fill(x, y + m.lStrikeoutPosition, end - 1, y + m.lStrikeoutPosition + m.lStrikeoutSize - 1);
    }
};

struct Face
{
    const char* name;
    // Goes both to the character box and to the opened instance, so the two painters work at the
    // same size.
    LONG em;
    USHORT selection;
};

// A face with bold synthesised, an outline face with its own italic, a bitmap face, the outline
// effect and the lines.
const Face FACES[] = {{"Helvetica", 13, 0},
                      {"Helv", 0, FATTR_SEL_BOLD},
                      {"Courier Italic", 20, 0},
                      {"Times New Roman", 17, FATTR_SEL_OUTLINE},
                      {"Tms Rmn", 0, FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT}};

// Two boxes with a gap between them and a notch: rows of more than one span, cut inside glyphs.
const std::vector<RECTL> REGION{{0, 0, 41, CY}, {47, 0, CX, 17}, {47, 19, 120, CY}};

// Held as bytes so that 0x81 stays above 0x7F instead of turning negative where char is signed.
const std::vector<BYTE> TEXT{'W', 'g', 'j', '@', 0x81, '|', 'i', 'A', 'V', ' ', 'm', 'Q', '%'};

class GpiTextRuns : public os2::testing::TextPsTest
{
protected:
    GpiTextRuns() : TextPsTest(CX, CY) {}

    // Sets the face on the PS and answers the instance it draws with.
    std::shared_ptr<const os2::fonts::FontInstance> Use(const Face& face, os2::fonts::LogicalFont& lf)
    {
        FATTRS a{};
        a.usRecordLength = sizeof(FATTRS);
        a.fsSelection = face.selection;
        std::strncpy(a.szFacename, face.name, sizeof a.szFacename - 1);
        a.usCodePage = 850;
        // A set in use cannot be deleted, so the default is selected before id 1 is freed for the
        // next face. The result of the delete is not checked, as the first call finds nothing to
        // delete.
        EXPECT_TRUE(GpiSetCharSet(m_ps, LCID_DEFAULT));
        GpiDeleteSetId(m_ps, 1);
        EXPECT_EQ(GpiCreateLogFont(m_ps, nullptr, 1, &a), FONT_MATCH) << face.name;
        EXPECT_TRUE(GpiSetCharSet(m_ps, 1));
        SIZEF box{MAKEFIXED(face.em, 0), MAKEFIXED(face.em, 0)};
        EXPECT_TRUE(GpiSetCharBox(m_ps, &box));
        // The same attributes are resolved again apart from the PS; the resulting flags tell the
        // reference painter whether to draw hollow glyphs or lines.
        EXPECT_EQ(os2::fonts::ResolveLogicalFont(a, lf), FONT_MATCH);
        return os2::fonts::OpenLogicalFont(lf, face.em, face.em);
    }
    std::vector<ULONG> Start(bool region)
    {
        for (LONG y = 0; y < CY; ++y)
            for (LONG x = 0; x < CX; ++x)
                os2::gpi::SetBitmapPixel(m_bmp, x, y, Pattern(x, y));
        HRGN old = 0;
        // Takes the last case's region off the PS first, so that the handle given back can be
        // destroyed. A case without a region then runs unclipped.
        EXPECT_NE(GpiSetClipRegion(m_ps, 0, &old), RGN_ERROR);
        if (old)
            GpiDestroyRegion(m_ps, old);
        if (region)
        {
            const HRGN rgn = GpiCreateRegion(m_ps, static_cast<LONG>(REGION.size()), REGION.data());
            EXPECT_NE(GpiSetClipRegion(m_ps, rgn, &old), RGN_ERROR);
        }
        return Surface();
    }
    // The face set and the surface started, with its pixels as the plain painter's start.
    struct Drawing
    {
        // The tests unpack this struct by position, so the order of the members must stay as it
        // is.
        os2::fonts::LogicalFont lf;
        std::shared_ptr<const os2::fonts::FontInstance> font;
        std::vector<ULONG> expected;
    };
    Drawing Begin(const Face& face, bool region)
    {
        Drawing d;
        d.font = Use(face, d.lf);
        d.expected = Start(region);
        return d;
    }
    std::vector<ULONG> Surface()
    {
        LONG cx = 0, cy = 0;
        std::vector<ULONG> pixels;
        EXPECT_TRUE(os2::gpi::ReadSurface(m_ps, cx, cy, pixels));
        return pixels;
    }
};

// Mismatched pixels, with the first named.
::testing::AssertionResult SamePixels(const std::vector<ULONG>& expected, const std::vector<ULONG>& drawn)
{
    if (expected.size() != drawn.size())
        return ::testing::AssertionFailure() << "sizes differ";
    LONG wrong = 0;
    std::size_t first = 0;
    // The count goes up at each mismatch, but the index is kept only for the first.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != drawn[i] && wrong++ == 0)
            first = i;
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    // The index is turned back into column and row: 325 is reported as 5,2.
    return ::testing::AssertionFailure()
           << wrong << " pixels differ, the first at " << first % CX << "," << first / CX << ": " << std::hex
           << drawn[first] << " for " << expected[first];
}
} // namespace

// Runs each face through each mix, background mix, option and region setting below, starting every
// time from a fresh pattern.
TEST_F(GpiTextRuns, CharStringPaintsAsPixelByPixel)
{
    struct Case
    {
        LONG mix;
        LONG backMix;
        ULONG options;
        bool region;
    };
    const Case cases[] = {
        {FM_DEFAULT, BM_LEAVEALONE, 0, false},
        {FM_OVERPAINT, BM_LEAVEALONE, 0, true},
        {FM_XOR, BM_LEAVEALONE, 0, true},
        {FM_OR, BM_OVERPAINT, 0, false},
        {FM_NOTCOPYSRC, BM_XOR, CHS_CLIP, true},
        {FM_INVERT, BM_LEAVEALONE, CHS_OPAQUE, false},
        {FM_MASKSRCNOT, BM_OVERPAINT, CHS_OPAQUE | CHS_CLIP, true},
        {FM_OVERPAINT, BM_LEAVEALONE, CHS_CLIP, false},
        {FM_SUBTRACT, BM_OR, CHS_UNDERSCORE | CHS_STRIKEOUT | CHS_CLIP, false},
    };
    // Through glyphs at every side and off the surface's left edge.
    const RECTL rect{-3, 12, 58, 27};
    const POINTL start{-2, 14};
    for (const Face& face : FACES)
        for (const Case& c : cases)
        {
            // The pixels begin as the bare pattern and become the finished reference as the
            // painter writes through its reference to them.
            auto [lf, font, expected] = Begin(face, c.region);
            ASSERT_TRUE(font) << face.name;
            ASSERT_TRUE(GpiSetColor(m_ps, INK));
            ASSERT_TRUE(GpiSetBackColor(m_ps, BACK));
            ASSERT_TRUE(GpiSetMix(m_ps, c.mix));
            ASSERT_TRUE(GpiSetBackMix(m_ps, c.backMix));
            ASSERT_EQ(GpiCharStringPosAt(m_ps, &start, &rect, c.options, static_cast<LONG>(TEXT.size()),
                                         reinterpret_cast<const char*>(TEXT.data()), nullptr),
                      GPI_OK);

            // The default mix is expected to act as overpaint, so the reference painter is given
            // that mix by name.
            Plain paint{expected, c.region ? &REGION : nullptr, INK,
                        c.mix == FM_DEFAULT ? FM_OVERPAINT : c.mix};
            // The opaque rectangle is overpainted whatever the two mixes are, and before the limit
            // is set. Its top and right edges are exclusive, so columns -3 to 57 and rows 12 to 26
            // are asked for.
            if (c.options & CHS_OPAQUE)
            {
                Plain back = paint;
                back.colour = BACK;
                back.mix = FM_OVERPAINT;
                back.Fill(rect.xLeft, rect.yBottom, rect.xRight - 1, rect.yTop - 1);
            }
            // Set only now, so that the cell background, which copies this painter, is cut along
            // with the glyphs and lines.
            if (c.options & CHS_CLIP)
                paint.limit = &rect;
            const LONG width = font->MeasureString(TEXT.data(), TEXT.size(), false);
            const FONTMETRICS& m = font->Metrics();
            // The cells form one block as wide as the measured string, from the descender to the
            // ascender. With a descender of 3, an ascender of 12 and a width of 100 it covers rows
            // 11 to 25 and columns -2 to 97.
            if (c.backMix != BM_LEAVEALONE)
            {
                Plain back = paint;
                back.colour = BACK;
                back.mix = c.backMix;
                back.Fill(start.x, start.y - m.lMaxDescender, start.x + width - 1,
                          start.y + m.lMaxAscender - 1);
            }
            // The lines are a second pass over the glyphs, so a pixel shared by a stroke and a bar
            // takes the mix twice; under FM_XOR it gets its old colour back.
            const LONG end = paint.Glyphs(*font, TEXT, start.x, start.y, lf.outlineEffect);
            paint.Lines(*font, start.x, end, start.y, lf.underscore || (c.options & CHS_UNDERSCORE),
                        lf.strikeout || (c.options & CHS_STRIKEOUT));
            EXPECT_TRUE(SamePixels(expected, Surface()))
                << face.name << " mix " << c.mix << " back mix " << c.backMix << " options " << c.options
                << " region " << c.region;
        }
}

TEST_F(GpiTextRuns, DrawTextPaintsAsPixelByPixel)
{
    struct Case
    {
        ULONG flags;
        bool region;
    };
    const Case cases[] = {{DT_BOTTOM, false},
                          {DT_VCENTER | DT_HALFTONE, true},
                          {DT_VCENTER | DT_ERASERECT, true},
                          {DT_VCENTER | DT_ERASERECT | DT_HALFTONE | DT_UNDERSCORE, false},
                          {DT_TOP | DT_RIGHT | DT_STRIKEOUT, true}};
    // Narrower and lower than the line: the limit cuts glyphs at every side.
    const RECTL rect{5, 11, 90, 24};
    for (const Face& face : FACES)
        for (const Case& c : cases)
        {
            auto [lf, font, expected] = Begin(face, c.region);
            ASSERT_TRUE(font) << face.name;
            // The call gets a copy, because it takes a pointer it may write through and the
            // reference still needs the rectangle as given.
            RECTL box = rect;
            ASSERT_EQ(WinDrawText(m_ps, static_cast<LONG>(TEXT.size()),
                                  reinterpret_cast<const char*>(TEXT.data()), &box, INK, BACK, c.flags),
                      static_cast<LONG>(TEXT.size()));

            // The placement comes from the shared layout function, so this test compares how the
            // line is painted and not where it is put.
            const os2::fonts::DrawTextLine line =
                os2::fonts::LayoutDrawText(*font, reinterpret_cast<const CHAR*>(TEXT.data()),
                                           static_cast<LONG>(TEXT.size()), rect, c.flags);
            // The rectangle limits the text in each case here, with no flag asking for it.
            Plain paint{expected,     c.region ? &REGION : nullptr, INK,
                        FM_OVERPAINT, (c.flags & DT_HALFTONE) != 0, &rect};
            // The erased background is solid even when the text is half-toned.
            if (c.flags & DT_ERASERECT)
            {
                Plain back = paint;
                back.colour = BACK;
                back.halftone = false;
                back.Fill(rect.xLeft, rect.yBottom, rect.xRight - 1, rect.yTop - 1);
            }
            const LONG end = paint.Glyphs(*font, line.chars, line.x, line.baseline, lf.outlineEffect);
            // Only the flags of the call ask for lines here; those selected in the logical font
            // are not expected, unlike in the character string test.
            paint.Lines(*font, line.x, end, line.baseline, c.flags & DT_UNDERSCORE, c.flags & DT_STRIKEOUT);
            EXPECT_TRUE(SamePixels(expected, Surface()))
                << face.name << " flags " << std::hex << c.flags << " region " << c.region;
        }
}
