// Text on an output device: bringing the realised font into the PS, drawing strings with their
// effects, decoration and rotation, and measuring them from the realised font's width table
// (1/18 pixel per character), which needs no call to PM per string.
#include "gui/base/DeviceMaps.h"
#include "gui/base/FontInfo.h"
#include "gui/base/GDIAction.h"
#include "gui/base/LuData.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/PSCache.h"
#include "gui/base/RealizedFont.h"
#include "os2/gpi/Gpi.h"
#include "tools/containers/Container.h"
#include "tools/containers/Fraction.h"
#include "tools/intl/International.h"
#include "tools/memory/Locks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Draws and measures strings through the one font held in m_realizedFont. A drawing call clamps
// its range, offers the call to the recorder, takes the PS, realises the font if m_fontState asks
// for it, works out character advances in pixels and hands them to DrawTextEffects. From there
// DrawCharString runs once, or three times for a shadow, and ends in PM's string call or in a
// rotated bitmap. Measuring passes through ReadyToMeasure, adds up table widths in pixels and
// converts to logic units last. The device font queries at the end keep caches of their own, which
// FreeDevFontCache drops.
struct OutputDevice::FontSizeList
{
    String name;
    std::vector<LONG> sizes; // decipoints, ascending
};

namespace
{
// The most characters one PM string call draws.
constexpr USHORT MAX_CHARS = 512;
// Leading characters whose end lies left of this are skipped on long strings.
constexpr LONG SKIP_LIMIT = -60;

// Limits a requested range to the characters the string has. With 10 characters, index 3 and
// length 0xFFFF give 7; an index at or past the end gives 0, which the callers treat as nothing to
// draw or measure.
USHORT ClampLength(const String& text, USHORT index, USHORT length)
{
    if (index >= text.Len())
        return 0;
    return static_cast<USHORT>(std::min<ULONG>(length, static_cast<ULONG>(text.Len() - index)));
}

// A plain char may be signed, so a character above 127 would be a negative table index. Table
// lookups go through this cast to stay within 0 to 255.
BYTE Code(char c)
{
    return static_cast<BYTE>(c);
}

// Rounds one width to the nearest pixel: a table value of 131 gives (131 + 9) / 18 = 7. Adding up
// such results would lose the fractions, so whole strings go through Sum18 and are rounded once:
// ten of these characters give 1319 / 18 = 73, not 70.
LONG PixelWidth(const RealizedFont& f, char c)
{
    return (f.widths[Code(c)] + 9) / 18;
}

// The sum of the width table over the characters, in 1/18 pixel.
LONG Sum18(const RealizedFont& f, const char* chars, USHORT count)
{
    // For a fixed pitch RealizeFont fills the whole table with one value, so the entry of any
    // character will do.
    if (f.fixedPitch)
        return f.widths[Code('A')] * count;
    LONG sum = 0;
    for (USHORT i = 0; i < count; ++i)
        sum += f.widths[Code(chars[i])];
    return sum;
}

// Keeps the list ascending and free of duplicates: into 80, 100 a 90 goes between the two, and a
// second 100 is dropped.
void InsertSortedSize(std::vector<LONG>& sizes, LONG size)
{
    auto it = std::lower_bound(sizes.begin(), sizes.end(), size);
    if (it == sizes.end() || *it != size)
        sizes.insert(it, size);
}

// The area and line attributes the decoration and the shadow strips change.
struct SavedFillAttrs
{
    HPS ps;
    AREABUNDLE area{};
    LINEBUNDLE line{};
    static constexpr ULONG AREA_MASK = ABB_COLOR | ABB_SYMBOL;
    static constexpr ULONG LINE_MASK = LBB_COLOR | LBB_TYPE | LBB_GEOM_WIDTH | LBB_END | LBB_JOIN;

    SavedFillAttrs(HPS hps, ULONG colour) : ps(hps)
    {
        GpiQueryAttrs(ps, PRIM_AREA, AREA_MASK, &area);
        GpiQueryAttrs(ps, PRIM_LINE, LINE_MASK, &line);
        AREABUNDLE ab{};
        ab.lColor = static_cast<LONG>(colour);
        ab.usSymbol = PATSYM_SOLID;
        GpiSetAttrs(ps, PRIM_AREA, AREA_MASK, 0, &ab);
        LINEBUNDLE lb{};
        lb.lColor = static_cast<LONG>(colour);
        lb.usType = static_cast<USHORT>(LINETYPE_SOLID);
        lb.lGeomWidth = 0;
        lb.usEnd = static_cast<USHORT>(LINEEND_FLAT);
        lb.usJoin = static_cast<USHORT>(LINEJOIN_BEVEL);
        GpiSetAttrs(ps, PRIM_LINE, LINE_MASK, 0, &lb);
    }
    ~SavedFillAttrs()
    {
        GpiSetAttrs(ps, PRIM_AREA, AREA_MASK, 0, &area);
        GpiSetAttrs(ps, PRIM_LINE, LINE_MASK, 0, &line);
    }
    SavedFillAttrs(const SavedFillAttrs&) = delete;
    SavedFillAttrs& operator=(const SavedFillAttrs&) = delete;

    // Both corners inclusive, PM coordinates.
    void Box(LONG x0, LONG y0, LONG x1, LONG y1, LONG control) const
    {
        const POINTL a{x0, y0}, b{x1, y1};
        GpiMove(ps, &a);
        GpiBox(ps, control, &b, 0, 0);
    }
};

// Turns 4-bit rows (bottom up) counter-clockwise by 90, 180 or 270 degrees; the size swaps for
// 90 and 270.
std::vector<BYTE> RotateTextBits(const std::vector<BYTE>& src, LONG w, LONG h, SHORT rotation, LONG& outW,
                                 LONG& outH)
{
    // Bitmap rows are padded to 32 bits. A width of 9 needs 36 bits, so (36 + 31) / 32 * 4 = 8
    // bytes.
    const auto stride = [](LONG width) { return static_cast<std::size_t>((width * 4 + 31) / 32 * 4); };
    const std::size_t srcStride = stride(w);
    const auto get = [&](LONG x, LONG y)
    {
        const BYTE b = src[static_cast<std::size_t>(y) * srcStride + static_cast<std::size_t>(x / 2)];
        // Two pixels share a byte, the even x in the high half. The write further down uses the
        // same order and keeps the neighbouring half.
        return (x & 1) ? b & 0x0F : b >> 4;
    };
    outW = (rotation == 90 || rotation == 270) ? h : w;
    outH = (rotation == 90 || rotation == 270) ? w : h;
    const std::size_t dstStride = stride(outW);
    std::vector<BYTE> dst(dstStride * static_cast<std::size_t>(outH), 0);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
        {
            LONG nx = x, ny = y;
            switch (rotation)
            {
            case 90:
                // Rows run bottom up, so the pixel at the bottom left (0, 0) moves to (h - 1, 0),
                // the bottom right, as a counter-clockwise quarter turn requires.
                nx = h - 1 - y, ny = x;
                break;
            case 180:
                nx = w - 1 - x, ny = h - 1 - y;
                break;
            case 270:
                nx = y, ny = w - 1 - x;
                break;
            default:
                break;
            }
            BYTE& b = dst[static_cast<std::size_t>(ny) * dstStride + static_cast<std::size_t>(nx / 2)];
            b = static_cast<BYTE>((nx & 1) ? (b & 0xF0) | get(x, y) : (b & 0x0F) | (get(x, y) << 4));
        }
    return dst;
}

// The colour table has to follow the header directly, because PM gets this struct cast to
// BITMAPINFO2 and finds the 16 entries of a 4-bit bitmap behind the header.
struct BitsHeader
{
    BITMAPINFOHEADER2 header;
    RGB2 colours[16];
};
} // namespace

// A printer gets a list of its own, created on first use; other devices share the global one.
// RealizeFont has to release a font to the list it was matched from, so both steps use the result
// of this call.
RealizedFontList* OutputDevice::GetRealizedFontList()
{
    if (m_outDevType == OUTDEV_PRINTER)
    {
        if (!m_printerRealizedFonts)
            m_printerRealizedFonts = new RealizedFontList;
        return m_printerRealizedFonts;
    }
    return GetGlobalRealizedFontList();
}

// Nulling the pointers matters as much as the deletes: GetDevFontCount and GetDevFontSizeCount
// take a null pointer as the sign to build their cache again.
void OutputDevice::FreeDevFontCache()
{
    delete m_devFontCopy;
    m_devFontCopy = nullptr;
    delete m_fontSizes;
    m_fontSizes = nullptr;
}

// Brings the device's font up to date in two stages. Value 2 in m_fontState, a missing font or a
// changed list generation makes it match the font again; value 1 says the font must still be
// selected into the PS. With select FALSE an already measured font is left unselected, which is
// enough for table lookups. A font not yet measured is selected in either case, since PM reports
// metrics and widths for the selected font.
void OutputDevice::RealizeFont(BOOL select)
{
    RealizedFontList* list = GetRealizedFontList();
    LockLU(0);
    if ((m_fontState & 2) || !m_realizedFont || m_realizedFont->generation != list->GetGeneration())
    {
        RealizedFont* old = m_realizedFont;
        // The member is cleared before the old font is released, so it does not point at a
        // released font while the matcher works on this device.
        m_realizedFont = nullptr;
        list->Release(old);
        m_realizedFont = FontMatcher::Match(*list, *this);
        m_fontState &= static_cast<BYTE>(~2);
    }
    UnlockLU(0);
    RealizedFont* f = m_realizedFont;
    if (!m_ps || (!select && f->createdInPS))
        return;

    m_fontState &= static_cast<BYTE>(~1);
    // A font without an id of its own borrows id 1. That id can be taken over by another font, so
    // the test below creates the logical font again on each selection unless the font has its own
    // id and has been created before.
    const LONG lcid = f->lcid ? f->lcid : 1;
    if (!(f->createdInPS && f->lcid))
    {
        // The id may still name an earlier font of this PS.
        if (GpiQueryCharSet(m_ps) == lcid)
            GpiSetCharSet(m_ps, LCID_DEFAULT);
        GpiDeleteSetId(m_ps, lcid);
        GpiCreateLogFont(m_ps, nullptr, lcid, &f->attrs);
    }

    CHARBUNDLE cb{};
    cb.lColor = static_cast<LONG>(m_fontColor);
    cb.usSet = static_cast<USHORT>(lcid);
    cb.sizfxCell = {MAKEFIXED(f->deviceWidth, 0), MAKEFIXED(f->deviceHeight, 0)};
    cb.ptlAngle = {1, 0};
    ULONG mask = CBB_COLOR | CBB_BACK_MIX_MODE | CBB_SET;
    // Transparent text leaves the background alone and needs no back colour; otherwise the fill
    // colour is set along with the mix mode.
    if (m_font.IsTransparent())
        cb.usBackMixMode = static_cast<USHORT>(BM_LEAVEALONE);
    else
    {
        cb.usBackMixMode = static_cast<USHORT>(m_bgMix);
        cb.lBackColor = static_cast<LONG>(m_fontFillColor);
        mask |= CBB_BACK_COLOR;
    }

    if (f->createdInPS)
    {
        // Outline fonts take their size and direction from the character box and angle, so both
        // are set again on each selection. The angle replaces the {1, 0} that the first
        // measurement needs.
        if (f->deviceOutline)
        {
            mask |= CBB_BOX | CBB_ANGLE;
            cb.ptlAngle = {f->angleX, f->angleY};
        }
        GpiSetAttrs(m_ps, PRIM_CHAR, mask, 0, &cb);
    }
    else
    {
        if (f->attrs.fsFontUse & FATTR_FONTUSE_OUTLINE)
            mask |= CBB_BOX | CBB_ANGLE;
        GpiSetAttrs(m_ps, PRIM_CHAR, mask, 0, &cb);
        GpiQueryFontMetrics(m_ps, sizeof(FONTMETRICS), &f->metrics);
        // PM may answer a request for a raster font with an outline one. Its size then depends on
        // the character box, which was not set, so the box is applied and the metrics are read
        // again; the first reading would describe the wrong size.
        if (!(f->attrs.fsFontUse & FATTR_FONTUSE_OUTLINE) && (f->metrics.fsDefn & FM_DEFN_OUTLINE))
        {
            mask |= CBB_BOX | CBB_ANGLE;
            GpiSetAttrs(m_ps, PRIM_CHAR, mask, 0, &cb);
            GpiQueryFontMetrics(m_ps, sizeof(FONTMETRICS), &f->metrics);
        }
        f->deviceOutline = (f->metrics.fsDefn & FM_DEFN_OUTLINE) ? 1 : 0;
        f->lineHeight = f->metrics.lMaxBaselineExt;

        // The width table, in 1/18 pixel: runs of 18 measure the fraction PM rounds away.
        const POINTL origin{0, 0};
        // PM returns one position more than there are characters, the last being the end of the
        // string: 33 for the run of 32, with index 18 as the end of a run of 18.
        POINTL pos[33];
        if (f->metrics.fsType & FM_TYPE_FIXED)
        {
            f->fixedPitch = 1;
            const char run[18] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                  'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
            GpiQueryCharStringPosAt(m_ps, &origin, 0, 18, run, nullptr, pos);
            // The length of 18 equal characters in pixels is the width of one in 1/18 pixel. If 18
            // characters take 131 pixels, one is 131/18, about 7.3 pixels wide.
            std::fill(std::begin(f->widths), std::end(f->widths), pos[18].x - pos[0].x);
        }
        else
        {
            f->fixedPitch = 0;
            char low[32];
            for (int i = 0; i < 32; ++i)
                low[i] = static_cast<char>(i);
            GpiQueryCharStringPosAt(m_ps, &origin, 0, 32, low, nullptr, pos);
            // The control characters are measured in a single call, each one once, so their
            // whole-pixel widths are scaled by 18 to match the unit of the table.
            for (int i = 0; i < 32; ++i)
                f->widths[i] = (pos[i + 1].x - pos[i].x) * 18;
            char run[18];
            for (int c = 32; c < 256; ++c)
            {
                std::memset(run, c, sizeof run);
                GpiQueryCharStringPosAt(m_ps, &origin, 0, 18, run, nullptr, pos);
                f->widths[c] = pos[18].x - pos[0].x;
            }
        }

        f->bitmapRotation = 0;
        // Quarter turns of transparent raster text on a non-printer device are drawn upright and
        // turned as a bitmap. Negative orientations are wrapped first: -900 becomes 2700 and gives
        // 270. The result stays 0 for other angles.
        if (m_outDevType != OUTDEV_PRINTER && !f->deviceOutline && m_font.IsTransparent())
        {
            LONG o = f->orientation;
            if (o < 0)
                o += 3600;
            if (o == 900 || o == 1800 || o == 2700)
                f->bitmapRotation = static_cast<SHORT>(o / 10);
        }
        // The angle is set only after the widths are measured. The table is built from differences
        // in x, which are the full advance only while the baseline is horizontal; at 90 degrees
        // they would be 0.
        if (!f->bitmapRotation && (f->angleX != 1 || f->angleY != 0))
        {
            const GRADIENTL angle{f->angleX, f->angleY};
            GpiSetCharAngle(m_ps, &angle);
        }
        f->createdInPS = 1;
    }

    // The offsets lead from the caller's reference point to the baseline, in PM coordinates with y
    // growing upwards. They are 0 for baseline alignment, and also for bitmap rotation, where
    // DrawTextViaBitmap does the alignment itself; setting them here too would shift the text
    // twice.
    m_textOffsetX = m_textOffsetY = 0;
    const FontAlign align = m_font.GetAlign();
    if (align == ALIGN_BASELINE || f->bitmapRotation)
        return;
    const LONG asc = f->metrics.lMaxAscender, desc = f->metrics.lMaxDescender;
    if (f->orientation == 0)
        m_textOffsetY = align == ALIGN_TOP ? -asc : desc;
    else
    {
        // Orientation is in tenths of a degree. At 900 with top alignment the sine is 1, so the
        // offset is the ascender in x and 0 in y: the text runs upwards, its top faces left, and
        // the baseline lies to the right of the reference point.
        const double theta = static_cast<double>(f->orientation / 10) * 2 * 3.14159265358979323846 / 360;
        if (align == ALIGN_TOP)
        {
            m_textOffsetX = static_cast<LONG>(std::sin(theta) * asc);
            m_textOffsetY = static_cast<LONG>(std::cos(theta) * -asc);
        }
        else
        {
            m_textOffsetX = static_cast<LONG>(-std::sin(theta) * desc);
            m_textOffsetY = static_cast<LONG>(std::cos(theta) * desc);
        }
    }
}

// Makes the width table usable. A PS is needed only when the font has to be matched or measured;
// after that, measuring works without one. Callers return an empty result on FALSE.
BOOL OutputDevice::ReadyToMeasure() const
{
    auto* self = const_cast<OutputDevice*>(this);
    if ((m_fontState & 2) || !m_realizedFont || !m_realizedFont->createdInPS)
    {
        if (!m_ps && !AcquirePS())
            return FALSE;
        self->RealizeFont(FALSE);
    }
    return m_realizedFont != nullptr;
}

// Advances passed in take precedence over the table, so stretched, kerned or array text gets
// decoration and bitmap sizes that fit what is drawn.
LONG OutputDevice::GetTextWidthPixel(const char* chars, USHORT count, const LONG* widths) const
{
    if (widths)
    {
        LONG sum = 0;
        for (USHORT i = 0; i < count; ++i)
            sum += widths[i];
        return sum;
    }
    return (Sum18(*m_realizedFont, chars, count) + 9) / 18;
}

// Reads the font's kerning pairs once and indexes them by first character. For a character c,
// first[c] and last[c] enclose its pairs; a first of 0xFFFF means it has none. The span may also
// hold pairs of other characters, so a reader has to compare the first character again.
void OutputDevice::BuildKerningTable()
{
    RealizedFont* f = m_realizedFont;
    if (!f || f->kerning || f->metrics.sKerningPairs <= 0 || !m_ps)
        return;
    // PM returns the pairs of the font selected in the PS, so a pending selection has to happen
    // before the query.
    if (m_fontState & 1)
        RealizeFont(TRUE);
    auto* table = new KerningTable;
    std::fill(std::begin(table->first), std::end(table->first), USHORT(0xFFFF));
    std::fill(std::begin(table->last), std::end(table->last), USHORT(0));
    table->pairs = new KERNINGPAIRS[static_cast<std::size_t>(f->metrics.sKerningPairs)];
    table->count = GpiQueryKerningPairs(m_ps, f->metrics.sKerningPairs, table->pairs);
    if (table->count <= 0)
    {
        delete table;
        // Kerning stays off for the font.
        f->metrics.sKerningPairs = 0;
        return;
    }
    for (LONG i = 0; i < table->count; ++i)
    {
        const BYTE c = static_cast<BYTE>(table->pairs[i].sFirstChar);
        table->first[c] = std::min<USHORT>(table->first[c], static_cast<USHORT>(i));
        table->last[c] = static_cast<USHORT>(i);
    }
    f->kerning = table;
}

// Adds up the kerning of neighbouring characters in pixels and, if given, corrects an array in
// place. Without cumulative the array holds advances and only the first character of a pair
// changes; with it the array holds end positions and all later ones move too. For a first pair of
// -2, advances 10, 10, 10 become 8, 10, 10, while ends 10, 20, 30 become 8, 18, 28.
LONG OutputDevice::GetKerningAmount(const char* chars, USHORT count, LONG* widths, BOOL cumulative) const
{
    const_cast<OutputDevice*>(this)->BuildKerningTable();
    const KerningTable* table = m_realizedFont ? m_realizedFont->kerning : nullptr;
    if (!table || count < 2)
        return 0;
    LONG total = 0;
    for (USHORT i = 0; i + 1 < count; ++i)
    {
        const BYTE c = Code(chars[i]);
        if (table->first[c] == 0xFFFF)
            continue;
        for (LONG k = table->first[c]; k <= table->last[c] && k < table->count; ++k)
        {
            const KERNINGPAIRS& p = table->pairs[k];
            if (static_cast<BYTE>(p.sFirstChar) != c ||
                static_cast<BYTE>(p.sSecondChar) != Code(chars[i + 1]))
                continue;
            total += p.lKerningAmount;
            if (widths)
            {
                widths[i] += p.lKerningAmount;
                if (cumulative)
                    for (USHORT j = static_cast<USHORT>(i + 1); j < count; ++j)
                        widths[j] += p.lKerningAmount;
            }
        }
    }
    return total;
}

// Spreads the difference between natural and wanted width over the gaps between characters; the
// last character keeps its own width. The remainder is dealt out evenly by an error counter. Four
// characters of 10 pixels stretched to 45 leave 5 for 3 gaps: 1 each, remainder 2, which gives 11,
// 12, 12, 10. A shorter target works the same way with negative amounts.
void OutputDevice::CalcStretchWidths(LONG* widths, const char* chars, USHORT count, USHORT target) const
{
    LONG sum = 0;
    for (USHORT i = 0; i < count; ++i)
        sum += widths[i] = PixelWidth(*m_realizedFont, chars[i]);
    // A single character has no gap to stretch and keeps its natural width; going on would divide
    // by zero.
    if (count < 2)
        return;
    const LONG spread = count - 1;
    const LONG d = static_cast<LONG>(target) - sum;
    const LONG each = d / spread, rest = d % spread;
    const LONG step = rest < 0 ? -rest : rest;
    LONG error = step;
    for (LONG i = 0; i < spread; ++i)
    {
        widths[i] += each;
        if (error >= spread)
        {
            error -= spread;
            widths[i] += rest < 0 ? -1 : 1;
        }
        error += step;
    }
}

void OutputDevice::DrawText(const Point& point, const String& text, USHORT index, USHORT length)
{
    length = ClampLength(text, index, length);
    // The order counts: an empty range ends before anything is recorded, and a recorder that
    // reports the call as handled ends it before a PS is requested.
    if (!length || ImplRecord<GDITextAct>(point, text, index, length) || !AcquirePS())
        return;
    if ((m_fontState & 3) || !m_realizedFont)
        RealizeFont(TRUE);
    const char* chars = text.GetStr() + index;
    if (!m_font.IsKerning())
    {
        DrawTextEffects(point, chars, length, nullptr);
        return;
    }
    std::vector<LONG> w(length);
    for (USHORT i = 0; i < length; ++i)
        w[i] = PixelWidth(*m_realizedFont, chars[i]);
    // Non-cumulative, because the drawing calls expect the advance of each character, not its end
    // position.
    GetKerningAmount(chars, length, w.data(), FALSE);
    DrawTextEffects(point, chars, length, w.data());
}

void OutputDevice::DrawTextArray(const Point& point, const String& text, const LONG* distances, USHORT index,
                                 USHORT length)
{
    length = ClampLength(text, index, length);
    // The code below reads p[length - 2], so it needs at least two characters. A single one has no
    // distance that matters and is drawn as plain text.
    if (!distances || length <= 1)
    {
        DrawText(point, text, index, length);
        return;
    }
    if (ImplRecord<GDITextArrayAct>(point, text, distances, index, length) || !AcquirePS())
        return;
    if ((m_fontState & 3) || !m_realizedFont)
        RealizeFont(TRUE);
    const char* chars = text.GetStr() + index;
    std::vector<LONG> p(length);
    const LONG startX = LogicToPixel(point).X();
    // Each distance leads from the start of the string to the end of a character. With a mapping
    // the absolute position is converted and the start subtracted, so rounding errors do not add
    // up along the string. The last distance is not read, as the last character keeps its natural
    // width.
    for (USHORT i = 0; i + 1 < length; ++i)
        p[i] = m_mapping ? LogicToPixel(Point(point.X() + distances[i], 0)).X() - startX : distances[i];
    p[length - 1] = p[length - 2] + PixelWidth(*m_realizedFont, chars[length - 1]);
    // Turns end positions into advances. It runs backwards because each step needs its predecessor
    // still unchanged: 10, 25, 33 become 10, 15, 8.
    for (USHORT i = length - 1; i > 0; --i)
        p[i] -= p[i - 1];
    DrawTextEffects(point, chars, length, p.data());
}

void OutputDevice::DrawStretchText(const Point& point, ULONG width, const String& text, USHORT index,
                                   USHORT length)
{
    length = ClampLength(text, index, length);
    if (!length || ImplRecord<GDIStretchTextAct>(point, text, index, length, width) || !AcquirePS())
        return;
    if ((m_fontState & 3) || !m_realizedFont)
        RealizeFont(TRUE);
    const LONG target =
        m_mapping ? LogicToPixel(Size(static_cast<LONG>(width), 0)).Width() : static_cast<LONG>(width);
    std::vector<LONG> w(length);
    const char* chars = text.GetStr() + index;
    CalcStretchWidths(w.data(), chars, length, static_cast<USHORT>(target));
    DrawTextEffects(point, chars, length, w.data());
}

// Converts the reference point to PM coordinates, where y grows upwards, and draws the string
// once, or three times for a shadow: grey at 2 pixels, grey at 1 pixel, then the text itself on
// top. The alignment offsets come from RealizeFont, which therefore has to run first.
void OutputDevice::DrawTextEffects(const Point& point, const char* chars, USHORT count, const LONG* widths)
{
    const Point p = LogicToPixel(point);
    const POINTL pm{p.X() + m_textOffsetX, m_height + m_textOffsetY - p.Y()};
    LONG savedLineType = 0;
    if (m_font.IsOutline())
    {
        // Outline characters are drawn with the line type of the PS, so it is forced to solid here
        // and restored at the end.
        savedLineType = GpiQueryLineType(m_ps);
        GpiSetLineType(m_ps, LINETYPE_SOLID);
    }
    const BOOL opaque = !m_font.IsTransparent();
    // Rotated text with a filled background is drawn without its shadow; GetFontMetric reports the
    // font the same way, and the two have to stay in step.
    if (!m_font.IsShadow() || (opaque && (m_font.GetCharOrientation() || m_font.GetLineOrientation())))
        DrawCharString(pm, nullptr, CHS_LEAVEPOS, count, chars, widths);
    else
    {
        CHARBUNDLE cb{};
        cb.lColor = 0x808080;
        GpiSetAttrs(m_ps, PRIM_CHAR, CBB_COLOR, 0, &cb);
        if (opaque)
        {
            // The strips the offset shadows leave uncovered, framed in pixels whatever the mapping.
            const LONG w = GetTextWidthPixel(chars, count, widths) + 2;
            const LONG h = m_realizedFont->lineHeight + 2;
            const LONG top = PmY(m_font.GetAlign() == ALIGN_BOTTOM ? p.Y() - 2 : p.Y());
            const LONG x = p.X();
            // The inner block ends the life of this object, so the fill attributes are restored
            // before the first characters are drawn.
            SavedFillAttrs fill(m_ps, m_fontFillColor);
            fill.Box(x, top - 1, x + w - 1, top, DRO_FILL);
            fill.Box(x, top - h + 1, x + 1, top, DRO_FILL);
        }
        DrawCharString({pm.x + 2, pm.y - 2}, nullptr, CHS_LEAVEPOS, count, chars, widths);
        if (opaque)
        {
            // The first pass has painted the background. The next two must leave it alone, or
            // their background would wipe out the shadow drawn before them. RealizeFont's mix mode
            // is set again after the last pass, since the font counts as selected and is not set
            // up again.
            cb.usBackMixMode = static_cast<USHORT>(BM_LEAVEALONE);
            GpiSetAttrs(m_ps, PRIM_CHAR, CBB_BACK_MIX_MODE, 0, &cb);
        }
        DrawCharString({pm.x + 1, pm.y - 1}, nullptr, CHS_LEAVEPOS, count, chars, widths);
        cb.lColor = static_cast<LONG>(m_fontColor);
        GpiSetAttrs(m_ps, PRIM_CHAR, CBB_COLOR, 0, &cb);
        DrawCharString(pm, nullptr, CHS_LEAVEPOS, count, chars, widths);
        if (opaque)
        {
            cb.usBackMixMode = static_cast<USHORT>(m_bgMix);
            GpiSetAttrs(m_ps, PRIM_CHAR, CBB_BACK_MIX_MODE, 0, &cb);
        }
    }
    if (m_font.IsOutline())
        GpiSetLineType(m_ps, savedLineType);
}

// Draws one run with the realised font, by PM or by bitmap, and adds the decoration PM does not
// draw. With widths given, the vector option makes PM use them as advances.
void OutputDevice::DrawCharString(POINTL point, const RECTL* rect, ULONG options, USHORT count,
                                  const char* chars, const LONG* widths)
{
    const RealizedFont& f = *m_realizedFont;
    if (widths)
        options |= CHS_VECTOR;
    if (count > MAX_CHARS)
    {
        // Far left of the device only the characters that can still show are drawn.
        USHORT skip = 0;
        LONG skipped = 0, skipped18 = 0;
        // Stops at the first character whose end reaches the limit, or when exactly MAX_CHARS
        // remain, so the count set below never runs past the string. The table branch keeps its
        // sum in 1/18 pixel and rounds afresh each time, so the start point does not drift.
        while (count - skip > MAX_CHARS)
        {
            if (widths)
            {
                if (point.x + skipped + widths[skip] >= SKIP_LIMIT)
                    break;
                skipped += widths[skip];
            }
            else
            {
                const LONG next = f.widths[Code(chars[skip])];
                if (point.x + (skipped18 + next + 9) / 18 >= SKIP_LIMIT)
                    break;
                skipped18 += next;
                skipped = (skipped18 + 9) / 18;
            }
            ++skip;
        }
        point.x += skipped;
        chars += skip;
        if (widths)
            widths += skip;
        count = MAX_CHARS;
    }
    if (f.bitmapRotation)
    {
        DrawTextViaBitmap(point, chars, count, widths, GetTextWidthPixel(chars, count, widths), f.lineHeight);
        return;
    }
    GpiCharStringPosAt(m_ps, &point, rect, options, count, chars, widths);
    if (f.decoration)
        DrawTextDecoration(point, chars, count, widths);
}

// Draws the underlines and strikeouts that are made of boxes: word-wise single lines, double lines
// and dotted underlines. It first collects the horizontal runs to cover, one for the whole string
// or one per word, then draws both kinds of line over them. A single line outside word mode
// produces no box here.
void OutputDevice::DrawTextDecoration(const POINTL& point, const char* chars, USHORT count,
                                      const LONG* widths)
{
    const FontUnderline underline = m_font.GetUnderline();
    const FontStrikeout strikeout = m_font.GetStrikeout();
    const BOOL wordLine = m_font.IsWordLineMode();
    struct Run
    {
        LONG start, end;
    };
    std::vector<Run> runs;
    if (wordLine)
    {
        const LUDATA* d = GetLUData();
        const International fallback;
        const International& intl = d && d->appInternational ? *d->appInternational : fallback;
        USHORT i = 0;
        // At most 98 words get a line; runs beyond that are not collected.
        while (i < count && runs.size() < 98)
        {
            const auto alnum = [&](USHORT k)
            { return intl.IsAlphaNumeric(String(chars + k, 1), CHARSET_SYSTEM); };
            while (i < count && !alnum(i))
                ++i;
            if (i == count)
                break;
            const USHORT first = i;
            while (i < count && alnum(i))
                ++i;
            // Both ends are measured from the start of the string, so they carry the same rounding
            // as the text rather than the sum of rounded word widths.
            runs.push_back({point.x + GetTextWidthPixel(chars, first, widths),
                            point.x + GetTextWidthPixel(chars, i, widths)});
        }
    }
    else
        runs.push_back({point.x, point.x + GetTextWidthPixel(chars, count, widths)});

    CHARBUNDLE cb{};
    // The colour is read from the PS, not taken from m_fontColor, because DrawTextEffects changes
    // it between passes: the lines under a shadow have to be grey like the shadow.
    GpiQueryAttrs(m_ps, PRIM_CHAR, CBB_COLOR, &cb);
    const SavedFillAttrs fill(m_ps, static_cast<ULONG>(cb.lColor));
    const FONTMETRICS& m = m_realizedFont->metrics;
    // The thickness t is a third of the descender and h half of t, both at least 1. A descender of
    // 9 gives t = 3 and h = 1. A hollow box needs more than 2 pixels to show an inside, so thinner
    // lines are filled even for outline fonts.
    const LONG t = std::max<LONG>(1, m.lMaxDescender / 3);
    const LONG h = std::max<LONG>(1, t / 2);
    const LONG control = m_font.IsOutline() && t > 2 ? DRO_OUTLINE : DRO_FILL;
    const auto lines = [&](ULONG kind, LONG y, BOOL dotted)
    {
        for (const Run& r : runs)
        {
            if (kind == 1 && wordLine)
                fill.Box(r.start, y - t + 1, r.end + 1, y, control);
            else if (kind == 2)
            {
                // Two bars of height t with h rows between them. With t = 3 and h = 1 the upper
                // one covers y to y + 2 and the lower one y - 4 to y - 2.
                fill.Box(r.start, y - h + 1, r.end + 1, y + t - h, control);
                fill.Box(r.start, y - t - 2 * h + 1, r.end + 1, y - 2 * h, control);
            }
            else if (kind == 3 && dotted)
                for (LONG x = r.start; x < r.end; x += 2 * t)
                    fill.Box(x, y - t + 1, x + t - 1, y, control);
        }
    };
    // Centres the line in the descender: for 9 and t = 3 it covers the rows 5 to 3 below the
    // baseline. The strikeout is centred in the ascender without its internal leading. Dots are
    // passed as allowed for the underline only.
    lines(underline, point.y - (m.lMaxDescender - t) / 2, TRUE);
    lines(strikeout, point.y + (m.lMaxAscender - m.lInternalLeading - t) / 2, FALSE);
}

// Draws the string black on white into a 4-bit memory bitmap, turns the bits if the font asks for
// it, and copies them to the device so that ink takes the font colour and the rest leaves the
// background untouched. With control flags the text is laid out by WinDrawText and not turned.
void OutputDevice::DrawTextViaBitmap(const POINTL& point, const char* chars, USHORT count, const LONG* widths,
                                     LONG width, LONG height, ULONG controlFlags)
{
    const RealizedFont* f = m_realizedFont;
    PSCache* cache = GetPSCache();
    // Both sizes are rounded up to a multiple of 8, for example 21 to 24. The alignment below has
    // to work with these padded sizes, since the turned bitmap includes the padding.
    const LONG w = (width + 7) / 8 * 8, h = (height + 7) / 8 * 8;
    if (!f || !cache || w <= 0 || h <= 0)
        return;
    BitsHeader info{};
    info.header.cbFix = sizeof(BITMAPINFOHEADER2);
    info.header.cx = static_cast<ULONG>(w);
    info.header.cy = static_cast<ULONG>(h);
    info.header.cPlanes = 1;
    info.header.cBitCount = 4;
    const HBITMAP hbm = GpiCreateBitmap(m_ps, &info.header, 0, nullptr, nullptr);
    const HPS mps = hbm ? cache->SelectBitmap(hbm, 0) : 0;
    if (!mps)
    {
        if (hbm)
            GpiDeleteBitmap(hbm);
        return;
    }
    const POINTL all[2] = {{0, 0}, {w, h}};
    // Raster operation 0xFF sets every bit, which makes the new bitmap white; its contents are
    // undefined until then.
    GpiBitBlt(mps, 0, 2, all, 0xFF, BBO_IGNORE);
    GpiCreateLogColorTable(mps, 0, LCOLF_RGB, 0, 0, nullptr);
    if (GpiQueryCharSet(mps) == 1)
        GpiSetCharSet(mps, LCID_DEFAULT);
    GpiDeleteSetId(mps, 1);
    GpiCreateLogFont(mps, nullptr, 1, &f->attrs);
    CHARBUNDLE cb{};
    // Mode and box come from the device's PS, so the characters get the same size as in direct
    // drawing. The angle stays horizontal because the turn is done on the bits.
    GpiQueryAttrs(m_ps, PRIM_CHAR, CBB_MIX_MODE | CBB_MODE | CBB_BOX, &cb);
    cb.lColor = 0x000000;
    cb.lBackColor = 0xFFFFFF;
    cb.usBackMixMode = static_cast<USHORT>(BM_LEAVEALONE);
    cb.usSet = 1;
    cb.ptlAngle = {1, 0};
    GpiSetAttrs(mps, PRIM_CHAR,
                CBB_COLOR | CBB_BACK_COLOR | CBB_MIX_MODE | CBB_BACK_MIX_MODE | CBB_SET | CBB_MODE | CBB_BOX |
                    CBB_ANGLE,
                0, &cb);
    if (controlFlags)
    {
        RECTL r{0, 0, w, h};
        WinDrawText(mps, count, chars, &r, 0x000000, 0xFFFFFF, controlFlags);
    }
    else
    {
        // The baseline is raised by the descender, or the lower parts of the characters would fall
        // below the bitmap. The default case of the placement takes the same amount off again.
        const POINTL at{0, f->metrics.lMaxDescender};
        GpiCharStringPosAt(mps, &at, nullptr, widths ? CHS_VECTOR : 0, count, chars, widths);
    }
    const std::size_t stride = static_cast<std::size_t>((w * 4 + 31) / 32 * 4);
    std::vector<BYTE> bits(stride * static_cast<std::size_t>(h));
    GpiQueryBitmapBits(mps, 0, h, bits.data(), reinterpret_cast<BITMAPINFO2*>(&info));
    // Ink as index 0, the rest as 15 (white): PM's colour table of the read may hold more.
    for (BYTE& b : bits)
    {
        // Each half byte is an index into the colour table PM returned. Only pure white becomes
        // 15; other colours count as ink and become 0.
        const BYTE hi = b >> 4, lo = b & 0x0F;
        const auto white = [&](BYTE i) {
            return info.colours[i].bRed == 0xFF && info.colours[i].bGreen == 0xFF &&
                   info.colours[i].bBlue == 0xFF;
        };
        b = static_cast<BYTE>((white(hi) ? 0xF0 : 0) | (white(lo) ? 0x0F : 0));
    }
    LONG ow = w, oh = h;
    if (f->bitmapRotation && !controlFlags)
        bits = RotateTextBits(bits, w, h, f->bitmapRotation, ow, oh);
    // The table is rebuilt to match the normalised bits, black at 0 and white at 15, so the raster
    // operation sees plain zeros and ones.
    for (int i = 0; i < 16; ++i)
        info.colours[i] = {0, 0, 0, 0};
    info.colours[15] = {0xFF, 0xFF, 0xFF, 0};
    info.header.cx = static_cast<ULONG>(ow);
    info.header.cy = static_cast<ULONG>(oh);

    LONG x = point.x, y = point.y;
    const FontAlign a = m_font.GetAlign();
    const LONG asc = f->metrics.lMaxAscender, desc = f->metrics.lMaxDescender;
    // Places the turned bitmap so that the alignment line meets the point. For 90 degrees the
    // baseline, desc rows up in the upright bitmap, ends up desc columns from the right edge,
    // hence x + desc - h.
    switch (controlFlags ? 0 : f->bitmapRotation)
    {
    case 90:
        x = a == ALIGN_TOP ? x + asc + desc - h : a == ALIGN_BASELINE ? x + desc - h : x;
        break;
    case 180:
        x = x - w;
        y = a == ALIGN_TOP ? y + asc + desc - h : a == ALIGN_BASELINE ? y + desc - h : y - h;
        break;
    case 270:
        y = y - w;
        x = a == ALIGN_TOP ? x - asc - desc : a == ALIGN_BASELINE ? x - desc : x;
        break;
    default:
        y = y - desc;
        break;
    }
    AREABUNDLE savedArea{};
    GpiQueryAttrs(m_ps, PRIM_AREA, ABB_COLOR | ABB_BACK_COLOR, &savedArea);
    AREABUNDLE ab{};
    // Foreground and background get the same colour, so the pattern is the font colour whatever
    // fill symbol is set.
    ab.lColor = ab.lBackColor = static_cast<LONG>(m_fontColor);
    GpiSetAttrs(m_ps, PRIM_AREA, ABB_COLOR | ABB_BACK_COLOR, 0, &ab);
    IMAGEBUNDLE savedImage{};
    GpiQueryAttrs(m_ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, &savedImage);
    IMAGEBUNDLE ib{};
    ib.lColor = 0x000000;
    ib.lBackColor = 0xFFFFFF;
    GpiSetAttrs(m_ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &ib);
    // The target corners are inclusive and the source corners exclusive, hence the - 1 in the
    // first pair only. Operation 0xB8 takes the pattern where the source is 0 and keeps the
    // destination where it is 1.
    const POINTL pts[4] = {{x, y}, {x + ow - 1, y + oh - 1}, {0, 0}, {ow, oh}};
    GpiDrawBits(m_ps, bits.data(), reinterpret_cast<const BITMAPINFO2*>(&info), 4, pts, 0xB8, BBO_IGNORE);
    GpiSetAttrs(m_ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &savedImage);
    GpiSetAttrs(m_ps, PRIM_AREA, ABB_COLOR | ABB_BACK_COLOR, 0, &savedArea);
    // The font is deselected before its id is deleted, and the bitmap before it is destroyed,
    // because PM refuses to delete either while it is in use.
    GpiSetCharSet(mps, LCID_DEFAULT);
    GpiDeleteSetId(mps, 1);
    cache->DeselectBitmap(hbm, 0);
    GpiDeleteBitmap(hbm);
}

Size OutputDevice::GetTextSize(const String& text, USHORT index, USHORT length) const
{
    length = ClampLength(text, index, length);
    if (!ReadyToMeasure())
        return Size();
    const RealizedFont& f = *m_realizedFont;
    // An index beyond the end is held at the terminator; the clamped length is then 0, and the
    // result is a width of 0 with the normal line height.
    const char* chars = text.GetStr() + std::min<USHORT>(index, text.Len());
    LONG w = (Sum18(f, chars, length) + 9) / 18;
    if (m_font.IsKerning())
        w += GetKerningAmount(chars, length, nullptr, FALSE);
    LONG h = f.lineHeight;
    if (m_font.IsShadow())
    {
        // The farthest shadow reaches 2 pixels to the right and down. Empty text gets the extra
        // height but no width.
        h += 2;
        if (w)
            w += 2;
    }
    return m_mapping ? PixelToLogic(Size(w, h)) : Size(w, h);
}

// Fills the array with the end position of each character and returns the size of the text. The
// running sum is rounded per entry, so errors do not build up: widths of 131 give 7, 15, 22.
// Without an array it is plain GetTextSize; if measuring is impossible the array stays untouched.
Size OutputDevice::GetTextArray(const String& text, LONG* array, USHORT index, USHORT length) const
{
    if (!array)
        return GetTextSize(text, index, length);
    length = ClampLength(text, index, length);
    if (!ReadyToMeasure())
        return Size();
    const RealizedFont& f = *m_realizedFont;
    const char* chars = text.GetStr() + std::min<USHORT>(index, text.Len());
    LONG sum = 0;
    for (USHORT j = 0; j < length; ++j)
    {
        sum += f.widths[Code(chars[j])];
        array[j] = (sum + 9) / 18;
    }
    if (m_font.IsKerning())
        GetKerningAmount(chars, length, array, TRUE);
    // Taken in pixels, before the array is converted below; read afterwards it would be converted
    // twice. The shadow's 2 pixels go into the size but not into the array.
    LONG w = length ? array[length - 1] : 0;
    LONG h = f.lineHeight;
    if (m_font.IsShadow())
    {
        h += 2;
        if (w)
            w += 2;
    }
    if (!m_mapping)
        return Size(w, h);
    for (USHORT j = 0; j < length; ++j)
        array[j] = PixelToLogic(Size(array[j], 0)).Width();
    return PixelToLogic(Size(w, h));
}

// Measures part of a string that is stretched to a width as a whole. The part index counts from
// the start of the text, not from index. A part starting before the range or longer than it gives
// a width of 0 with the line height.
Size OutputDevice::GetStretchTextSize(const String& text, ULONG width, USHORT partIndex, USHORT partLength,
                                      USHORT index, USHORT length) const
{
    length = ClampLength(text, index, length);
    if (!length || !partLength || partIndex < index || length < partLength)
        return GetTextSize(String());
    if (!ReadyToMeasure())
        return Size();
    const RealizedFont& f = *m_realizedFont;
    const char* chars = text.GetStr() + index;
    const LONG target =
        m_mapping ? LogicToPixel(Size(static_cast<LONG>(width), 0)).Width() : static_cast<LONG>(width);
    std::vector<LONG> w(length);
    CalcStretchWidths(w.data(), chars, length, static_cast<USHORT>(target));
    const USHORT first = static_cast<USHORT>(partIndex - index);
    const USHORT end = static_cast<USHORT>(std::min<ULONG>(static_cast<ULONG>(first) + partLength, length));
    LONG sum = 0;
    if (first < end)
    {
        // The last character of the part counts with its natural width, because the space added
        // after it belongs to the gap beyond the part. In the row 11, 12, 12, 10 made from
        // characters of 10, the first two measure 11 + 10 = 21.
        for (USHORT i = first; i + 1 < end; ++i)
            sum += w[i];
        sum += PixelWidth(f, chars[end - 1]);
    }
    LONG h = f.lineHeight;
    if (m_font.IsShadow())
    {
        h += 2;
        if (sum)
            sum += 2;
    }
    return m_mapping ? PixelToLogic(Size(sum, h)) : Size(sum, h);
}

USHORT OutputDevice::GetTextBreak(const String& text, LONG width, USHORT index, USHORT length,
                                  LONG extra) const
{
    USHORT unused = 0;
    return GetTextBreak(text, width, '\0', unused, index, length, extra);
}

// Returns the text index of the first character whose end passes the width, or 0xFFFF if all fit.
// With characters of 10 pixels and a width of 25 the ends are 10, 20 and 30, so the third one is
// returned. hyphenIndex receives the first character that no longer leaves room for the hyphen,
// and may be set even when the whole text fits.
USHORT OutputDevice::GetTextBreak(const String& text, LONG width, char hyphen, USHORT& hyphenIndex,
                                  USHORT index, USHORT length, LONG extra) const
{
    length = ClampLength(text, index, length);
    if (index >= text.Len() || !ReadyToMeasure())
        return 0;
    const RealizedFont& f = *m_realizedFont;
    // Ten times the extra spacing is converted and divided again, which keeps a fraction of a
    // pixel: if 10 units map to 13 pixels, the result is 23 eighteenths instead of a rounded 18.
    const LONG extra18 = m_mapping ? LogicToPixel(Size(extra * 10, 0)).Width() * 18 / 10 : extra * 18;
    const LONG widthPx = m_mapping ? LogicToPixel(Size(width, 0)).Width() : width;
    const LONG hyphenLimit = widthPx - PixelWidth(f, hyphen) - extra18 / 18;
    const char* chars = text.GetStr() + index;
    const BOOL kerning = m_font.IsKerning();
    hyphenIndex = 0xFFFF;
    // The shadow's 2 pixels in the unit of the table, 2 * 18.
    LONG sum = m_font.IsShadow() ? 36 : 0;
    for (USHORT i = 0; i < length; ++i)
    {
        sum += f.widths[Code(chars[i])];
        const LONG end = (sum + 9) / 18;
        if (hyphenIndex == 0xFFFF && end > hyphenLimit)
            hyphenIndex = static_cast<USHORT>(index + i);
        if (widthPx < end)
            return static_cast<USHORT>(index + i);
        // Kerning and extra spacing are added after the test, so they count only towards the
        // characters that follow.
        if (kerning && i + 1 < length)
            sum += GetKerningAmount(chars + i, 2, nullptr, FALSE) * 18;
        sum += extra18;
    }
    return 0xFFFF;
}

// The array needs room for last - first + 1 entries. The counter is an int because a byte would
// wrap at 255 and the loop would not end when last is the highest character.
BOOL OutputDevice::GetCharWidth(char first, char last, LONG* widths) const
{
    if (!widths || !ReadyToMeasure())
        return FALSE;
    for (int c = Code(first), k = 0; c <= Code(last); ++c, ++k)
    {
        const LONG w = (m_realizedFont->widths[c] + 9) / 18;
        widths[k] = m_mapping ? PixelToLogic(Size(w, 0)).Width() : w;
    }
    return TRUE;
}

FontMetric OutputDevice::GetFontMetric() const
{
    FontMetric metric;
    if (!ReadyToMeasure())
        return metric;
    auto* self = const_cast<OutputDevice*>(this);
    const RealizedFont& f = *m_realizedFont;
    const FONTMETRICS& m = f.metrics;
    const auto height = [&](LONG v) { return m_mapping ? PixelToLogic(Size(0, v)).Height() : v; };
    Font& font = metric.GetFont();
    // Starts from the requested font and overwrites what the realised one decides; attributes not
    // touched below are reported as requested.
    font = m_font;
    // One byte more than is copied, and zeroed, so the names are terminated even when they fill
    // all 32 bytes.
    char family[33] = {}, face[33] = {};
    std::memcpy(family, m.szFamilyname, 32);
    std::memcpy(face, m.szFacename, 32);
    font.SetName(String(family));
    font.SetStyleName(GetStyleName(String(family), String(face), 0));
    const Size size =
        f.deviceOutline ? Size(m.lEmInc, m.lEmHeight) : Size(m.lAveCharWidth, m.lMaxBaselineExt);
    font.SetSize(m_mapping ? PixelToLogic(size) : size);
    font.SetCharSet(CodePageToCharSet(f.attrs.usCodePage));
    font.SetFamily(PanoseToFamily(m));
    font.SetPitch(f.fixedPitch ? PITCH_FIXED : PITCH_VARIABLE);
    // If PM emboldens or slants a plain face, the metrics describe the plain face. The requested
    // weight and italic are therefore kept and are replaced only when the face supplies them
    // itself.
    if (!(f.attrs.fsSelection & FATTR_SEL_BOLD))
        font.SetWeight(WeightClassToWeight(m.usWeightClass));
    if (!(f.attrs.fsSelection & FATTR_SEL_ITALIC))
        font.SetItalic(SlopeToItalic(m.sCharSlope));
    if (m.sKerningPairs <= 0)
        font.SetKerning(0);
    FontInfoData* info = metric.ImplGetInfoData();
    info->type = f.deviceOutline ? TYPE_SCALABLE : TYPE_RASTER;
    info->deviceFont = (m.fsDefn & FM_DEFN_GENERIC) ? 0 : 1;
    if (m_font.GetLineOrientation() || m_font.GetCharOrientation())
    {
        if (!m_font.IsTransparent())
            font.SetShadow(0);
        font.SetWordLineMode(0);
        if (font.GetUnderline())
            font.SetUnderline(UNDERLINE_SINGLE);
        if (font.GetStrikeout())
            font.SetStrikeout(STRIKEOUT_SINGLE);
    }
    LONG descent = m.lMaxDescender;
    if (font.IsShadow())
    {
        info->deviceFont = 0;
        descent += 2;
    }
    info->ascent = height(m.lMaxAscender);
    info->descent = height(descent);
    info->leading = height(m.lInternalLeading >= 1 ? m.lInternalLeading : 0);
    info->slant = 0;
    if (m_font.GetItalic() && m_ps)
    {
        // The text box queries below measure the selected font, so a pending selection is done
        // first.
        if (m_fontState & 1)
            self->RealizeFont(TRUE);
        POINTL one[TXTBOX_COUNT], two[TXTBOX_COUNT];
        GpiQueryTextBox(m_ps, 1, "I", TXTBOX_COUNT, one);
        GpiQueryTextBox(m_ps, 2, "II", TXTBOX_COUNT, two);
        // Separates the overhang of the slant from the advance. With advance 5 and overhang 2, "I"
        // is 7 wide at the top and "II" 12, so 2 * 7 - 12 = 2.
        const LONG a = one[TXTBOX_TOPRIGHT].x - one[TXTBOX_TOPLEFT].x;
        const LONG b = two[TXTBOX_TOPRIGHT].x - two[TXTBOX_TOPLEFT].x;
        info->slant = height(2 * a - b);
    }
    info->firstChar = static_cast<BYTE>(m.sFirstChar);
    info->lastChar = static_cast<BYTE>(m.sLastChar);
    return metric;
}

// Measures with another font by setting it for a moment. The copy is needed because SetFont
// replaces m_font, and it has to be set again before returning.
FontMetric OutputDevice::GetFontMetric(const Font& font)
{
    const Font saved = m_font;
    SetFont(font);
    FontMetric metric = GetFontMetric();
    SetFont(saved);
    return metric;
}

// Builds the list of selectable fonts on the first call. An entry is compared with its direct
// predecessor only, so sizes of one face collapse into one entry only where the device list keeps
// them together. The container holds pointers to the list's entries, not copies, so it has to be
// dropped before those entries go away.
USHORT OutputDevice::GetDevFontCount() const
{
    auto* self = const_cast<OutputDevice*>(this);
    if (!m_devFontCopy)
    {
        DeviceFontList* list = self->GetDeviceFontList();
        if (!list)
            return 0;
        self->m_devFontCopy = new Container(1024, 16, 16);
        const DeviceFontEntry* before = nullptr;
        for (ULONG i = 0; i < list->Count(); ++i)
        {
            const DeviceFontEntry* e = list->Get(i);
            const BOOL skipSystem = m_outDevType == OUTDEV_PRINTER && e->familyName.Len() >= 7 &&
                                    std::strncmp(e->familyName.GetStr(), "System ", 7) == 0;
            const BOOL same = before && before->weight == e->weight && before->italic == e->italic &&
                              before->faceName == e->faceName;
            before = e;
            if (!skipSystem && !same)
                m_devFontCopy->Insert(const_cast<DeviceFontEntry*>(e), m_devFontCopy->Count());
        }
    }
    return static_cast<USHORT>(m_devFontCopy->Count());
}

FontInfo OutputDevice::GetDevFont(USHORT index) const
{
    FontInfo info;
    // The count call also builds the container, so it has to come before the access below.
    if (index >= GetDevFontCount())
        return info;
    const auto* e = static_cast<const DeviceFontEntry*>(m_devFontCopy->GetObject(index));
    Font& font = info.GetFont();
    font.SetName(e->familyName);
    font.SetStyleName(e->styleName);
    font.SetCharSet(CodePageToCharSet(static_cast<USHORT>(e->codePage)));
    font.SetFamily(e->family);
    font.SetPitch(e->pitch);
    font.SetWeight(e->weight);
    font.SetItalic(e->italic);
    FontInfoData* data = info.ImplGetInfoData();
    data->type = e->outline ? TYPE_SCALABLE : TYPE_RASTER;
    data->deviceFont = e->deviceFont;
    return info;
}

// Caches the sizes of one font name at a time; asking for another name replaces them. An unknown
// name leaves an empty list in the cache and gives 0.
USHORT OutputDevice::GetDevFontSizeCount(const Font& font) const
{
    auto* self = const_cast<OutputDevice*>(this);
    if (m_fontSizes && m_fontSizes->name == font.GetName())
        return static_cast<USHORT>(m_fontSizes->sizes.size());
    DeviceFontList* list = self->GetDeviceFontList();
    if (!list)
        return 0;
    if (!m_fontSizes)
        self->m_fontSizes = new FontSizeList;
    m_fontSizes->name = font.GetName();
    m_fontSizes->sizes.clear();
    LONG pos = list->FindByName(font.GetName());
    if (pos >= 0)
    {
        // The search may land on any entry of the name, so it steps back to the first. Both loops
        // rely on entries of one name lying next to each other.
        while (pos > 0 && list->Get(static_cast<ULONG>(pos - 1))->familyName == font.GetName())
            --pos;
        for (ULONG i = static_cast<ULONG>(pos);
             i < list->Count() && list->Get(i)->familyName == font.GetName(); ++i)
            InsertSortedSize(m_fontSizes->sizes, list->Get(i)->nominalSize);
    }
    return static_cast<USHORT>(m_fontSizes->sizes.size());
}

Size OutputDevice::GetDevFontSize(const Font& font, USHORT index) const
{
    // This call also loads m_fontSizes for the font, on which the access below depends.
    if (index >= GetDevFontSizeCount(font))
        return Size(0, 0);
    // A tenth of an inch scaled by 1/72 is 1/720 inch, the decipoint in which the sizes are
    // stored.
    const MapMode decipoints(MAP_10TH_INCH, Point(0, 0), Fraction(1, 72), Fraction(1, 72));
    // The size is carried through both conversions at 100 times its value, so that pixel rounding
    // costs little, and divided at the end. A result of 1196 is first rounded to 1200 and gives 12
    // rather than 11.
    const LONG pixels = LogicToPixel(Size(0, m_fontSizes->sizes[index] * 100), decipoints).Height();
    LONG v = PixelToLogic(Size(0, pixels)).Height();
    if (v % 10 > 4)
        v = v - v % 10 + 10;
    return Size(0, v / 100);
}
