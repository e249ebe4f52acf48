// Fonts and text: the public font table, character boxes and angles, logical fonts, strings
// drawn and measured, WinDrawText.
#include "os2/gpi/Gpi.h"

#include "os2/fonts/FontText.h"
#include "os2/gpi/GpiMetaHooks.h"
#include "os2/gpi/GpiState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace os2::gpi
{
namespace
{
// The installed fonts as GpiQueryFonts lists them.
const std::vector<FONTMETRICS>& InstalledFonts()
{
    // Built once, on the first call, and kept for the life of the program, so pointers into it
    // stay valid. Catalogue entries added later do not show up here.
    static const std::vector<FONTMETRICS> fonts = []
    {
        std::vector<FONTMETRICS> out;
        auto& catalog = os2::fonts::FontCatalog::Instance();
        for (std::size_t i = 0; i < catalog.Entries().size(); ++i)
        {
            FONTMETRICS m{};
            if (catalog.ListedMetrics(i, m))
                out.push_back(m);
        }
        return out;
    }();
    return fonts;
}
} // namespace
} // namespace os2::gpi

using namespace os2::gpi;

// The count at plReqFonts is both input and output: it gives the room in the caller's array and
// comes back as the number copied. The return value is how many matches were left out. With 5
// matches and room for 2, it copies 2, stores 2 and returns 3; asking with 0 copies nothing and
// returns the full count.
LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                   FONTMETRICS* afmMetrics)
{
    GPI_PS(GPI_ALTERROR);
    // A null buffer is accepted when nothing can be copied, that is, when the count or the record
    // length is 0.
    if (!plReqFonts || *plReqFonts < 0 || lMetricsLength < 0 ||
        (*plReqFonts > 0 && lMetricsLength > 0 && !afmMetrics))
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ALTERROR);
    std::vector<const FONTMETRICS*> match;
    // A non-empty list in G() replaces the installed fonts altogether; the two are not merged. The
    // match list holds pointers into whichever table is picked, so that table must not change
    // before the copy loop ends.
    const std::vector<FONTMETRICS>& table = G().fonts.empty() ? InstalledFonts() : G().fonts;
    if (flOptions & QF_PUBLIC)
        for (const auto& f : table)
            if (!pszFacename || std::strcmp(f.szFacename, pszFacename) == 0)
                match.push_back(&f);
    const LONG total = static_cast<LONG>(match.size());
    const LONG n = std::min(*plReqFonts, total);
    // Records are placed lMetricsLength bytes apart, but at most one FONTMETRICS is copied into
    // each. A shorter record gets just the leading fields, and a longer one keeps its tail bytes
    // untouched.
    const std::size_t len =
        std::min<std::size_t>(static_cast<std::size_t>(lMetricsLength), sizeof(FONTMETRICS));
    for (LONG i = 0; i < n && len > 0; ++i)
        std::memcpy(reinterpret_cast<BYTE*>(afmMetrics) +
                        static_cast<std::size_t>(i) * static_cast<std::size_t>(lMetricsLength),
                    match[static_cast<std::size_t>(i)], len);
    *plReqFonts = n;
    return total - n;
}

// The answer is the same 8 by 16 for each PS; neither the character set nor the current box
// affects it.
BOOL GpiQueryDefCharBox(HPS hps, PSIZEL psizlSize)
{
    GPI_PS(FALSE);
    if (!psizlSize)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    *psizlSize = {8, 16};
    return TRUE;
}

BOOL GpiSetCharBox(HPS hps, const SIZEF* psizfxBox)
{
    GPI_PS(FALSE);
    if (!psizfxBox)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    // Both copies of the box must change together. CurrentFont reads charBox and compares it in
    // whole pixels, so a new size takes effect at the next use of the font without the cached face
    // being dropped here.
    ps->a.charBox = ps->a.chr.sizfxCell = *psizfxBox;
    return TRUE;
}

BOOL GpiQueryCharBox(HPS hps, SIZEF* psizfxSize)
{
    GPI_PS(FALSE);
    if (!psizfxSize)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    *psizfxSize = ps->a.charBox;
    return TRUE;
}

BOOL GpiSetCharAngle(HPS hps, const GRADIENTL* pgradlAngle)
{
    GPI_PS(FALSE);
    // A zero vector has no direction. The length of any other vector does not matter, since TurnOf
    // scales it to a unit: (1, 1) and (5, 5) give the same angle.
    if (!pgradlAngle || (pgradlAngle->x == 0 && pgradlAngle->y == 0))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->a.chr.ptlAngle = {pgradlAngle->x, pgradlAngle->y};
    return TRUE;
}

BOOL GpiQueryCharAngle(HPS hps, GRADIENTL* pgradlAngle)
{
    GPI_PS(FALSE);
    if (!pgradlAngle)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    *pgradlAngle = {ps->a.chr.ptlAngle.x, ps->a.chr.ptlAngle.y};
    return TRUE;
}

namespace
{
using os2::fonts::FontInstance;
using os2::fonts::LogicalFont;

// The most characters one string call takes.
constexpr LONG MAX_STRING = 512;

// Rounds the magnitude of a 16.16 value to the nearest whole number, halves going up, and drops
// the sign: 8.5 and -8.5 both give 9. The sum is made in 64 bits so that negating the least FIXED
// cannot overflow.
LONG FixedToPixels(FIXED v)
{
    const long long a = v < 0 ? -static_cast<long long>(v) : v;
    return static_cast<LONG>((a + 0x8000) >> 16);
}

// Finds the font by the PS's current character set. Set 0, or an id with no entry, gets the
// default font. The result refers either to the static fallback or into ps.logFonts, so it lasts
// only as long as that entry does.
const LogicalFont& CurrentLogicalFont(const Ps& ps)
{
    static const LogicalFont fallback = os2::fonts::DefaultLogicalFont();
    auto it = ps.logFonts.find(ps.a.chr.usSet);
    return it == ps.logFonts.end() ? fallback : it->second;
}

// The face the PS draws with: its character set at its character box. Opening a face looks it up
// in the catalogue under a lock, so the last one stays with the PS.
const std::shared_ptr<const FontInstance>& CurrentFont(Ps& ps)
{
    const LONG set = ps.a.chr.usSet, boxX = FixedToPixels(ps.a.charBox.cx),
               boxY = FixedToPixels(ps.a.charBox.cy);
    // The cached face is keyed by set id and box in whole pixels, so a box change of less than a
    // pixel may reuse it. The key does not include the logical font's contents; whoever changes
    // what an id stands for must reset ps.font. A failed open leaves a null pointer, which is
    // tried again at the next call.
    if (!ps.font || ps.fontSet != set || ps.fontBoxX != boxX || ps.fontBoxY != boxY)
    {
        ps.font = os2::fonts::OpenLogicalFont(CurrentLogicalFont(ps), boxX, boxY);
        ps.fontSet = set;
        ps.fontBoxX = boxX;
        ps.fontBoxY = boxY;
    }
    return ps.font;
}

// What PaintString and PlotTurned need to know to put pixels down. Copies are cheap and are made
// to change colour, mix or collecting for one step, but they share the same surface, clip and
// collect vector through their pointers.
struct TextPaint
{
    Surface* s;
    const Clip* clip;
    ULONG colour;
    LONG mix;
    bool halftone;
    bool limited;
    LONG x0, y0, x1, y1; // extra limit (surface coordinates, exclusive)
    // While turned text is laid out upright, its pixels are collected here instead.
    std::vector<POINTL>* collect = nullptr;
    // The upright columns collected: only they can land on the surface once turned.
    LONG collectX0 = INT32_MIN, collectX1 = INT32_MAX;

    void Plot(LONG x, LONG y) const { Span(y, x, x + 1); }
    // Pixels [ax, bx) of row y, from the left.
    void Span(LONG y, LONG ax, LONG bx) const
    {
        // Collecting comes before both the extra limit and the clip, because those apply to where
        // a pixel ends up, not to where it lies upright. They take effect when PlotTurned sends
        // the pixels through a TextPaint whose collect is null.
        if (collect)
        {
            for (LONG x = std::max(ax, collectX0), end = std::min(bx, collectX1); x < end; ++x)
                collect->push_back({x, y});
            return;
        }
        if (limited)
        {
            if (y < y0 || y >= y1)
                return;
            ax = std::max(ax, x0);
            bx = std::min(bx, x1);
        }
        if (ax >= bx)
            return;
        // The clip may break the span into pieces; each piece arrives as a row pointer indexed by
        // x, its row number and a range [a, b).
        clip->ForSpan(*s, y, ax, bx,
                      [this](ULONG* row, LONG py, LONG a, LONG b)
                      {
                          LONG step = 1;
                          if (halftone)
                          {
                              // Halftone paints the pixels whose x + y is even. With a = 3 and py
                              // = 4 the sum is odd, so painting starts at 4 and goes on to 6, 8
                              // and so on. Taking the phase from the coordinates, not from the
                              // start of the piece, keeps the pattern aligned between clipped
                              // pieces.
                              a += (a + py) & 1;
                              step = 2;
                          }
                          // Overpaint does not depend on the old pixel, so it skips ApplyMix; the
                          // other mixes combine the colour with what the row already holds.
                          if (mix == FM_OVERPAINT)
                              for (LONG x = a; x < b; x += step)
                                  row[x] = colour & RGB_MASK;
                          else
                              for (LONG x = a; x < b; x += step)
                                  row[x] = ApplyMix(mix, colour, row[x]);
                      });
    }
    // Both ends are painted, so callers holding an exclusive box pass x1 - 1 and y1 - 1. Nothing
    // is painted when an end lies before its start.
    void Fill(LONG ax, LONG ay, LONG bx, LONG by) const // inclusive
    {
        for (LONG y = ay; y <= by; ++y)
            Span(y, ax, bx + 1);
    }
};

// A coordinate in 64 bits cut to LONG, as ToDevice cuts what it maps.
LONG ClampLong(long long v)
{
    return static_cast<LONG>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A world rectangle (exclusive top right) as a surface box, cut to the surface: only what is on
// it can be painted, and the sums stay in range for a rectangle near the ends of LONG.
void SurfaceBox(const Ps& ps, const Surface& s, const RECTL& r, LONG& x0, LONG& y0, LONG& x1, LONG& y1)
{
    const POINTL a = ToDevice(ps, {r.xLeft, r.yBottom});
    // The last pixel inside the rectangle is mapped, not the exclusive edge, and 1 is added back
    // after mapping. Under an unscaled mapping, xLeft 10 and xRight 20 map 10 and 19, giving the
    // box [10, 20).
    const POINTL b = ToDevice(ps, {ClampLong(r.xRight - 1LL), ClampLong(r.yTop - 1LL)});
    auto cut = [](long long v, LONG size) { return static_cast<LONG>(std::clamp<long long>(v, 0, size)); };
    // The mapping may swap left with right or bottom with top, so the corners are sorted first. A
    // rectangle wholly off one side collapses to an empty range: columns 700 to 719 on a surface
    // 640 wide give x0 = x1 = 640.
    x0 = cut(static_cast<long long>(std::min(a.x, b.x)) + ps.orgX, s.cx);
    x1 = cut(static_cast<long long>(std::max(a.x, b.x)) + ps.orgX + 1, s.cx);
    y0 = cut(static_cast<long long>(std::min(a.y, b.y)) + ps.orgY, s.cy);
    y1 = cut(static_cast<long long>(std::max(a.y, b.y)) + ps.orgY + 1, s.cy);
}

// Draws a string with its baseline starting at the surface point; underscore and strikeout as
// the font's lines. Returns the pen advance.
LONG PaintString(const FontInstance& font, const BYTE* chars, std::size_t n, const LONG* inc, LONG sx,
                 LONG sy, const TextPaint& paint, bool underscore, bool strikeout, bool hollow)
{
    // Collected pixels may land anywhere once turned.
    os2::fonts::ClipBox box{sx - 0x8000, sy - 0x8000, sx + 0x8000, sy + 0x8000};
    if (!paint.collect)
    {
        // The runs come cut to every box.
        paint.clip->Box(box.x0, box.y0, box.x1, box.y1);
        // Narrowing the box to the extra limit matters most for the direct path below, which does
        // not go through Span and so gets the limit from this box alone.
        if (paint.limited)
            box = {std::max(box.x0, paint.x0), std::max(box.y0, paint.y0), std::min(box.x1, paint.x1),
                   std::min(box.y1, paint.y1)};
    }
    LONG end = 0;
    // DrawString takes a single box and a plain colour, so a clip of several boxes, a halftone,
    // another mix, a hollow face or collected pixels must go through DrawRuns, which hands every
    // run to Span. Both return the pen's end position, which the lines below rely on.
    if (!paint.collect && paint.clip->IsBox() && !paint.halftone && paint.mix == FM_OVERPAINT && !hollow)
    {
        // A plain overpaint inside one box needs no more.
        os2::fonts::TextSurface surface{paint.s->pixels.data(), paint.s->cx, paint.s->cy, paint.s->cx};
        end = font.DrawString(chars, n, inc, sx, sy, surface, paint.colour, &box);
    }
    else
        end = font.DrawRuns(
            chars, n, inc, sx, sy, box,
            [](void* c, LONG y, LONG x0, LONG x1) { static_cast<const TextPaint*>(c)->Span(y, x0, x1); },
            const_cast<TextPaint*>(&paint), hollow);
    const FONTMETRICS& m = font.Metrics();
    // An empty string, or one whose steps run backwards in total, gets no lines. The lines go
    // through Fill, so they are clipped, mixed, halftoned or collected just like the glyph runs.
    if (end > sx && underscore)
    {
        // Surface rows grow upwards, so a positive underscore position lies below the baseline and
        // the thickness extends further down. With sy 100, position 2 and size 2, rows 97 and 98
        // are painted.
        const LONG top = sy - m.lUnderscorePosition;
        paint.Fill(sx, top - m.lUnderscoreSize + 1, end - 1, top);
    }
    if (end > sx && strikeout)
    {
        // The strikeout grows upwards from its position: sy 100, position 6 and size 2 paint rows
        // 106 and 107.
        const LONG bottom = sy + m.lStrikeoutPosition;
        paint.Fill(sx, bottom, end - 1, bottom + m.lStrikeoutSize - 1);
    }
    return end - sx;
}

// The character angle as a unit direction; upright is (1, 0).
struct Turn
{
    // The defaults describe upright text, so Turn{} can be used where the character angle is to be
    // ignored. The fields must agree: upright goes with quarter 0, and TurnOf keeps it so.
    double c = 1, s = 0;
    bool upright = true;
    // Whole quarter turns map pixels exactly.
    int quarter = 0; // 0..3, or -1 for another angle
};

Turn TurnOf(const Ps& ps)
{
    Turn t;
    const POINTL a = ps.a.chr.ptlAngle;
    // A zero vector counts as upright, which also keeps the division by the length below from
    // dividing by zero.
    if ((a.x > 0 && a.y == 0) || (a.x == 0 && a.y == 0))
        return t;
    const double len = std::hypot(static_cast<double>(a.x), static_cast<double>(a.y));
    t.c = a.x / len;
    t.s = a.y / len;
    t.upright = false;
    // Quarters are counted anticlockwise, with y upwards: (0, 5) gives 1, (-3, 0) gives 2 and (0,
    // -2) gives 3. A vector such as (1, 1) gives -1 and relies on c and s, both about 0.707.
    t.quarter = a.y == 0 ? 2 : a.x == 0 ? (a.y > 0 ? 1 : 3) : -1;
    return t;
}

// a + b wrapping as the positions given back do near the ends of LONG.
LONG Wrapped(LONG a, LONG b)
{
    return static_cast<LONG>(static_cast<ULONG>(a) + static_cast<ULONG>(b));
}

// -v, wrapping for LONG's least as a LONG sum does.
LONG Negated(LONG v)
{
    return static_cast<LONG>(-static_cast<long long>(v));
}

// An offset (dx, dy) from the start turned by the angle, rounded.
POINTL Turned(const Turn& t, LONG dx, LONG dy)
{
    // The exact cases use integers alone, so long offsets lose nothing to rounding. An offset (10,
    // 0) becomes (0, 10) at quarter 1; at 45 degrees it goes through the doubles and becomes (7,
    // 7).
    switch (t.quarter)
    {
    case 0:
        return {dx, dy};
    case 1:
        return {Negated(dy), dx};
    case 2:
        return {Negated(dx), Negated(dy)};
    case 3:
        return {dy, Negated(dx)};
    default:
        break;
    }
    return {static_cast<LONG>(std::lround(dx * t.c - dy * t.s)),
            static_cast<LONG>(std::lround(dx * t.s + dy * t.c))};
}

// The upright columns [x0, x1) of text turned about (sx, sy) whose pels, `height` about the
// baseline, can land on the surface: its corners projected on the direction, widened by the
// height and a pel of rounding. A long cell or line far off collects no more than this.
void CollectColumns(const Turn& t, const Surface& s, LONG sx, LONG sy, LONG height, LONG& x0, LONG& x1)
{
    double lo = 0, hi = 0;
    bool first = true;
    for (const POINTL corner : {POINTL{0, 0}, POINTL{s.cx, 0}, POINTL{0, s.cy}, POINTL{s.cx, s.cy}})
    {
        // This is the distance along the text direction from the start to the corner. For text
        // running straight up from (100, 50) on a 640 by 480 surface, it ranges from -50 to 430;
        // with height 20 the columns kept are [28, 552).
        const double u =
            (static_cast<double>(corner.x) - sx) * t.c + (static_cast<double>(corner.y) - sy) * t.s;
        lo = first ? u : std::min(lo, u), hi = first ? u : std::max(hi, u);
        first = false;
    }
    x0 = ClampLong(static_cast<long long>(sx) + std::llround(std::floor(lo)) - height - 2);
    x1 = ClampLong(static_cast<long long>(sx) + std::llround(std::ceil(hi)) + height + 2);
}

// Paints pixels laid out upright around (sx, sy) turned by the angle. Quarter turns move each
// pixel; other angles sample the upright pixels for each target pixel (nearest), so the glyphs
// keep no holes.
void PlotTurned(const Turn& t, const std::vector<POINTL>& pixels, LONG sx, LONG sy, const TextPaint& paint)
{
    if (pixels.empty())
        return;
    // Each pixel's offset from the start is turned and plotted. This is one to one for quarter
    // turns, so no target pixel is missed.
    if (t.quarter >= 0)
    {
        for (const POINTL& p : pixels)
        {
            const POINTL d = Turned(t, p.x - sx, p.y - sy);
            paint.Plot(sx + d.x, sy + d.y);
        }
        return;
    }
    // The bounds of the upright pixels size the mask, one byte a pixel. The column limits applied
    // while collecting keep its width in check even for very wide cells.
    LONG minX = pixels[0].x, maxX = minX, minY = pixels[0].y, maxY = minY;
    for (const POINTL& p : pixels)
    {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const LONG w = maxX - minX + 1, h = maxY - minY + 1;
    std::vector<BYTE> mask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // A pixel collected more than once is marked just once, so on this path each target pixel is
    // painted at most one time.
    for (const POINTL& p : pixels)
        mask[static_cast<std::size_t>(p.y - minY) * static_cast<std::size_t>(w) +
             static_cast<std::size_t>(p.x - minX)] = 1;
    LONG bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;
    bool first = true;
    for (const POINTL corner :
         {POINTL{minX, minY}, POINTL{maxX, minY}, POINTL{minX, maxY}, POINTL{maxX, maxY}})
    {
        // The turned corners bound the target area, held as offsets from (sx, sy). They are
        // rounded, which is why the scan below goes one pixel beyond them on each side.
        const POINTL d = Turned(t, corner.x - sx, corner.y - sy);
        bx0 = first ? d.x : std::min(bx0, d.x), bx1 = first ? d.x : std::max(bx1, d.x);
        by0 = first ? d.y : std::min(by0, d.y), by1 = first ? d.y : std::max(by1, d.y);
        first = false;
    }
    for (LONG y = by0 - 1; y <= by1 + 1; ++y)
        for (LONG x = bx0 - 1; x <= bx1 + 1; ++x)
        {
            // Back to the upright layout: turn by the opposite angle.
            const LONG ux = sx + static_cast<LONG>(std::lround(x * t.c + y * t.s));
            const LONG uy = sy + static_cast<LONG>(std::lround(-x * t.s + y * t.c));
            // The scanned area is larger than the turned text, so many points fall outside the
            // upright bounds; they must be dropped before the mask is indexed.
            if (ux < minX || ux > maxX || uy < minY || uy > maxY)
                continue;
            if (mask[static_cast<std::size_t>(uy - minY) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(ux - minX)])
                paint.Plot(sx + x, sy + y);
        }
}

// Paints a string starting at the surface point (sx, sy) through paintAt(first, count, steps, x,
// y), which sums in LONG; no steps are the font's advances. Decided once per string: when every pen stays
// near the origin, the whole string at once; else each glyph whose pen is near alone, its step cut to
// PEN_NEAR (the others lie off every surface, and their sums would leave LONG).
template <class PaintAt>
void PaintAtNearPens(const Turn& turn, const FontInstance& font, const BYTE* chars, const LONG* steps,
                     std::size_t n, long long sx, long long sy, PaintAt&& paintAt)
{
    using os2::fonts::PEN_NEAR;
    auto stepOf = [&](std::size_t i) { return steps ? steps[i] : font.Advance(chars[i]); };
    long long pen = 0, reach = 0;
    // Steps may be negative, so the furthest pen can lie in the middle of the string and not at
    // its end. The sums are in 64 bits, as the steps can be as large as a LONG.
    for (std::size_t i = 0; i < n; ++i)
    {
        pen += stepOf(i);
        reach = std::max(reach, pen < 0 ? -pen : pen);
    }
    // The larger start coordinate plus the furthest reach bounds the pen at whatever angle, so one
    // test covers the whole string. The steps are passed on as they came, so paintAt gets a null
    // pointer here when the caller gave none.
    if (std::max(sx < 0 ? -sx : sx, sy < 0 ? -sy : sy) + reach <= PEN_NEAR)
    {
        paintAt(std::size_t{0}, n, steps, static_cast<LONG>(sx), static_cast<LONG>(sy));
        return;
    }
    pen = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double along = static_cast<double>(pen);
        // Each pen is worked out from the total advance so far, not from the last rounded pen, so
        // rounding errors do not add up along the string.
        const long long px = sx + std::llround(along * turn.c), py = sy + std::llround(along * turn.s);
        // The pen must move on before the glyph can be skipped; later glyphs may come back near
        // the surface and still need their right place.
        pen += stepOf(i);
        if (px < -PEN_NEAR || px > PEN_NEAR || py < -PEN_NEAR || py > PEN_NEAR)
            continue;
        // paintAt gets the address of this local, so it must not keep the pointer after it
        // returns. In these calls the steps are given even when the string uses the font's own
        // advances.
        const LONG step = static_cast<LONG>(std::clamp<long long>(stepOf(i), -PEN_NEAR, PEN_NEAR));
        paintAt(i, std::size_t{1}, &step, static_cast<LONG>(px), static_cast<LONG>(py));
    }
}
} // namespace

LONG GpiCreateLogFont(HPS hps, PCSZ, LONG lLcid, const FATTRS* pfat)
{
    GPI_PS(GPI_ERROR);
    // Ids run from 1 to 254 and are shared with ps->sets, so an id used by either map is refused
    // and an existing logical font is not overwritten. Id 0 stays free for the default font.
    if (!pfat || lLcid < 1 || lLcid > 254 || ps->logFonts.count(lLcid) || ps->sets.count(lLcid))
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    LogicalFont font;
    // Resolved into a local first, so a failure leaves the PS as it was.
    const LONG answer = os2::fonts::ResolveLogicalFont(*pfat, font);
    if (answer == GPI_ERROR)
        return GPI_ERROR;
    ps->logFonts[lLcid] = font;
    // The cache in CurrentFont compares the id but not the font behind it, so it is dropped when a
    // definition is added.
    ps->font.reset();
    return answer;
}

BOOL GpiSetCharSet(HPS hps, LONG llcid)
{
    GPI_PS(FALSE);
    // Id 0 goes back to the default font and needs no entry. The face is not opened here;
    // CurrentFont notices the new id at its next call.
    if (llcid != 0 && !ps->logFonts.count(llcid))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->a.chr.usSet = static_cast<USHORT>(llcid);
    return TRUE;
}

LONG GpiQueryCharSet(HPS hps)
{
    GPI_PS(GPI_ERROR);
    return ps->a.chr.usSet;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, FONTMETRICS* pfmMetrics)
{
    GPI_PS(FALSE);
    if (lMetricsLength < 0 || (lMetricsLength > 0 && !pfmMetrics))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    auto font = CurrentFont(*ps);
    if (!font)
        return FALSE;
    // The metrics are those of the face at the current character box, so they change with
    // GpiSetCharBox. A short buffer gets the leading fields only.
    std::memcpy(pfmMetrics, &font->Metrics(),
                std::min<std::size_t>(static_cast<std::size_t>(lMetricsLength), sizeof(FONTMETRICS)));
    return TRUE;
}

// Lays the string out once, then paints the opaque rectangle, the cell background and the glyphs
// in that order, and last sets the current position. Painting uses surface coordinates, while the
// end of the string is worked out in world coordinates from the same offsets.
LONG GpiCharStringPosAt(HPS hps, const POINTL* pptlStart, const RECTL* prclRect, ULONG flOptions, LONG lCount,
                        PCSZ pchString, const LONG* alAdx)
{
    meta::RecCharString(hps, pptlStart, lCount, pchString);
    GPI_PS(GPI_ERROR);
    // An empty string is valid, even with a null pointer: the rectangle is still filled and the
    // position still set. The rectangle is needed only with CHS_OPAQUE or CHS_CLIP.
    if (!pptlStart || lCount < 0 || lCount > MAX_STRING || (lCount > 0 && !pchString) ||
        ((flOptions & CHS_VECTOR) && lCount > 0 && !alAdx) ||
        ((flOptions & (CHS_OPAQUE | CHS_CLIP)) && !prclRect))
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    auto font = CurrentFont(*ps);
    if (!font)
        return GPI_ERROR;
    const auto* chars = reinterpret_cast<const BYTE*>(pchString);
    const std::size_t n = static_cast<std::size_t>(lCount);
    const LogicalFont& lf = CurrentLogicalFont(*ps);
    const LONG* inc = (flOptions & CHS_VECTOR) ? alAdx : nullptr;
    // Holds one more entry than there are characters, the last being the total advance.
    const auto offsets = os2::fonts::CharPositions(*font, chars, n, inc, lf.kerning);
    std::vector<LONG> steps(n);
    // Turning the positions back into steps makes the drawn glyphs follow the kerning and any
    // caller increments. Offsets 0, 8, 15 give steps 8 and 7. The unsigned subtraction wraps
    // instead of overflowing.
    for (std::size_t i = 0; i < n; ++i)
        steps[i] = static_cast<LONG>(static_cast<ULONG>(offsets[i + 1]) - static_cast<ULONG>(offsets[i]));

    // Without a surface the painting is skipped, but the current position below is still updated.
    if (Surface* s = SurfaceOf(*ps))
    {
        Clip clip(*ps, *s);
        const POINTL d = ToDevice(*ps, *pptlStart);
        TextPaint paint{
            s, &clip, Resolve(ps->a, ps->a.chr.lColor, false), ps->a.chr.usMixMode, false, false, 0, 0, 0, 0};
        if (paint.mix == FM_DEFAULT)
            paint.mix = FM_OVERPAINT;
        if (prclRect && (flOptions & (CHS_OPAQUE | CHS_CLIP)))
        {
            LONG x0, y0, x1, y1;
            SurfaceBox(*ps, *s, *prclRect, x0, y0, x1, y1);
            if (flOptions & CHS_OPAQUE)
            {
                // This copy is made before the clip limit is set, and it overpaints whatever mix
                // the text uses. The rectangle is not turned by the character angle.
                TextPaint back = paint;
                back.colour = Resolve(ps->a, ps->a.chr.lBackColor, true);
                back.mix = FM_OVERPAINT;
                back.Fill(x0, y0, x1 - 1, y1 - 1);
            }
            if (flOptions & CHS_CLIP)
            {
                // paintAt copies paint for both the background and the ink, so the limit holds for
                // the character cells as well as for the glyphs.
                paint.limited = true;
                paint.x0 = x0, paint.y0 = y0, paint.x1 = x1, paint.y1 = y1;
            }
        }
        const Turn turn = TurnOf(*ps);
        std::vector<POINTL> collected;
        const LONG backMix = ps->a.chr.usBackMixMode;
        // Runs once for the whole string or once for each near glyph, so everything here is
        // measured from the pen it is given. The collected vector is shared by all runs and must
        // be empty again at the end of each.
        auto paintAt = [&](std::size_t first, std::size_t count, const LONG* at, LONG sx, LONG sy)
        {
            const FONTMETRICS& m = font->Metrics();
            // The column limits depend on the pen, so they are set anew in each run, before back
            // and ink are copied from paint.
            if (!turn.upright)
                CollectColumns(turn, *s, sx, sy,
                               m.lMaxBaselineExt + m.lUnderscoreSize + std::abs(m.lUnderscorePosition),
                               paint.collectX0, paint.collectX1);
            LONG width = 0;
            for (std::size_t i = 0; i < count; ++i)
                width += at[i];
            // Needs a background mix that paints and a positive total width.
            if (backMix != BM_LEAVEALONE && backMix != BM_DEFAULT && width > 0)
            {
                // The character cells take the background first.
                TextPaint back = paint;
                back.colour = Resolve(ps->a, ps->a.chr.lBackColor, true);
                back.mix = backMix;
                if (!turn.upright)
                    back.collect = &collected;
                // The cell runs from the descender to the ascender: with sy 100, descender 3 and
                // ascender 13, it covers rows 97 to 112, 16 in all.
                back.Fill(sx, sy - m.lMaxDescender, sx + width - 1, sy + m.lMaxAscender - 1);
                if (!turn.upright)
                {
                    // Collecting must be off before the replay. Otherwise Span would append to the
                    // very vector that PlotTurned is walking, and nothing would reach the surface.
                    back.collect = nullptr;
                    PlotTurned(turn, collected, sx, sy, back);
                    collected.clear();
                }
            }
            TextPaint ink = paint;
            if (!turn.upright)
                ink.collect = &collected;
            PaintString(*font, chars + first, count, at, sx, sy, ink,
                        lf.underscore || (flOptions & CHS_UNDERSCORE),
                        lf.strikeout || (flOptions & CHS_STRIKEOUT), lf.outlineEffect);
            if (!turn.upright)
            {
                // Replayed through paint, not ink: ink still collects, while paint has the same
                // colour, mix and limit with collect null.
                PlotTurned(turn, collected, sx, sy, paint);
                collected.clear();
            }
        };
        PaintAtNearPens(turn, *font, chars, steps.data(), n, static_cast<long long>(d.x) + ps->orgX,
                        static_cast<long long>(d.y) + ps->orgY, paintAt);
    }
    // Without CHS_LEAVEPOS the current position stays at the start.
    const POINTL along = Turned(TurnOf(*ps), offsets.back(), 0);
    const POINTL endWorld{Wrapped(pptlStart->x, along.x), Wrapped(pptlStart->y, along.y)};
    ps->cp = ToDevice(*ps, (flOptions & CHS_LEAVEPOS) ? endWorld : *pptlStart);
    ps->cpDrawn = false;
    return GPI_OK;
}

// Writes lCount + 1 points: the start of each character and then the end of the string. Three
// characters 8, 8 and 7 wide give x, x + 8, x + 16 and x + 23 when upright, so the caller's array
// needs room for four.
BOOL GpiQueryCharStringPosAt(HPS hps, const POINTL* pptlStart, ULONG flOptions, LONG lCount, PCSZ pchString,
                             const LONG* alXincrements, PPOINTL aptlPositions)
{
    GPI_PS(FALSE);
    // The output array is required even for an empty string, as the start point is still written.
    // The limit on lCount also keeps the local offsets array from overrunning.
    if (!pptlStart || lCount < 0 || lCount > MAX_STRING || (lCount > 0 && !pchString) || !aptlPositions ||
        ((flOptions & CHS_VECTOR) && lCount > 0 && !alXincrements))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    const auto& font = CurrentFont(*ps);
    if (!font)
        return FALSE;
    // Fonts are measured often, a string at a time: no allocation.
    LONG offsets[MAX_STRING + 1];
    os2::fonts::CharPositions(
        *font, reinterpret_cast<const BYTE*>(pchString), static_cast<std::size_t>(lCount),
        (flOptions & CHS_VECTOR) ? alXincrements : nullptr, CurrentLogicalFont(*ps).kerning, offsets);
    const Turn turn = TurnOf(*ps);
    for (LONG i = 0; i <= lCount; ++i)
    {
        const POINTL d = turn.upright ? POINTL{offsets[i], 0} : Turned(turn, offsets[i], 0);
        aptlPositions[i] = {Wrapped(pptlStart->x, d.x), Wrapped(pptlStart->y, d.y)};
    }
    return TRUE;
}

// The box is relative to the start of the string, so no start point is added, and it follows the
// character angle. Callers may ask for fewer points than TXTBOX_COUNT; places beyond that count
// are left untouched.
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pchString, LONG lCount2, PPOINTL aptlPoints)
{
    GPI_PS(FALSE);
    if (lCount1 < 0 || lCount1 > MAX_STRING || (lCount1 > 0 && !pchString) || lCount2 < 0 ||
        (lCount2 > 0 && !aptlPoints))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    const auto& font = CurrentFont(*ps);
    if (!font)
        return FALSE;
    POINTL box[TXTBOX_COUNT];
    os2::fonts::TextBox(*font, reinterpret_cast<const BYTE*>(pchString), static_cast<std::size_t>(lCount1),
                        CurrentLogicalFont(*ps).kerning, box);
    const Turn turn = TurnOf(*ps);
    if (turn.quarter != 0)
        for (POINTL& p : box)
            p = Turned(turn, p.x, p.y);
    std::copy(box, box + std::min<LONG>(lCount2, TXTBOX_COUNT), aptlPoints);
    return TRUE;
}

LONG GpiQueryKerningPairs(HPS hps, LONG lCount, KERNINGPAIRS* akrnprData)
{
    GPI_PS(GPI_ALTERROR);
    if (lCount < 0 || (lCount > 0 && !akrnprData))
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ALTERROR);
    auto font = CurrentFont(*ps);
    if (!font)
        return GPI_ALTERROR;
    // A count of 0 answers 0 without asking the font for its pairs.
    if (lCount == 0)
        return 0;
    return os2::fonts::CopyKerningPairs(*font, lCount, akrnprData);
}

// Lays out one line in the rectangle and returns how much of the text it consumed, whether it
// measures, draws or has no surface to draw on. The current position and the character angle play
// no part.
LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd)
{
    GPI_PS(0);
    if (!lpchText || !prcl)
        return GpiFail(PMERR_INVALID_PARAMETERS, 0);
    auto font = CurrentFont(*ps);
    if (!font)
        return 0;
    const os2::fonts::DrawTextLine line = os2::fonts::LayoutDrawText(*font, lpchText, cchText, *prcl, flCmd);
    const FONTMETRICS& m = font->Metrics();
    // Measuring replaces the caller's rectangle and paints nothing. With baseline 20, descender 3
    // and ascender 13, it runs from 17 to 33, the top being exclusive.
    if (flCmd & DT_QUERYEXTENT)
    {
        // Wrapping as LONG sums do where the rectangle lies near the ends of LONG.
        *prcl = {static_cast<LONG>(line.x), static_cast<LONG>(line.baseline - m.lMaxDescender),
                 static_cast<LONG>(line.x + line.width), static_cast<LONG>(line.baseline + m.lMaxAscender)};
        return line.consumed;
    }
    Surface* s = SurfaceOf(*ps);
    if (!s)
        return line.consumed;
    Clip clip(*ps, *s);
    TextPaint paint{
        s, &clip, Resolve(ps->a, clrFore, false), FM_OVERPAINT, (flCmd & DT_HALFTONE) != 0, true, 0, 0, 0, 0};
    // paint is created with its limit on but set to zeros, so this must run before anything is
    // painted. It keeps the text and its lines inside the rectangle.
    SurfaceBox(*ps, *s, *prcl, paint.x0, paint.y0, paint.x1, paint.y1);
    if (flCmd & DT_ERASERECT)
    {
        TextPaint back = paint;
        back.colour = Resolve(ps->a, clrBack, true);
        // The erase must cover every pixel, even when the text itself is drawn in halftone.
        back.halftone = false;
        back.Fill(paint.x0, paint.y0, paint.x1 - 1, paint.y1 - 1);
    }
    const POINTL d = ToDevice(*ps, {ClampLong(line.x), ClampLong(line.baseline)});
    // The logical font's underscore and strikeout count only with DT_TEXTATTRS; its outline effect
    // is applied either way.
    const bool textAttrs = flCmd & DT_TEXTATTRS;
    const LogicalFont& lf = CurrentLogicalFont(*ps);
    const std::size_t n = line.chars.size();
    // With no mnemonic this becomes n, which lies past every range painted below, so no mnemonic
    // line is drawn.
    const std::size_t mnemonic = line.mnemonic >= 0 ? static_cast<std::size_t>(line.mnemonic) : n;
    // A default Turn keeps the text upright, and null steps select the font's own advances.
    PaintAtNearPens(Turn{}, *font, line.chars.data(), nullptr, n, static_cast<long long>(d.x) + ps->orgX,
                    static_cast<long long>(d.y) + ps->orgY,
                    [&](std::size_t first, std::size_t count, const LONG* at, LONG sx, LONG sy)
                    {
                        PaintString(*font, line.chars.data() + first, count, at, sx, sy, paint,
                                    (flCmd & DT_UNDERSCORE) || (textAttrs && lf.underscore),
                                    (flCmd & DT_STRIKEOUT) || (textAttrs && lf.strikeout), lf.outlineEffect);
                        // When glyphs are painted one at a time, only the run holding the mnemonic
                        // goes on to draw its line.
                        if (mnemonic < first || mnemonic >= first + count)
                            return;
                        // The steps handed in start at the run's first character, hence the shift
                        // by first; a null pointer means the font's advances.
                        auto stepOf = [&](std::size_t i)
                        { return at ? at[i - first] : font->Advance(line.chars[i]); };
                        LONG x = sx;
                        for (std::size_t i = first; i < mnemonic; ++i)
                            x += stepOf(i);
                        // Same rows as the underscore in PaintString, but one character wide. With
                        // 8-pixel characters and the mnemonic at index 2, it covers sx + 16 to sx
                        // + 23.
                        const LONG top = sy - m.lUnderscorePosition;
                        paint.Fill(x, top - m.lUnderscoreSize + 1, x + stepOf(mnemonic) - 1, top);
                    });
    return line.consumed;
}
