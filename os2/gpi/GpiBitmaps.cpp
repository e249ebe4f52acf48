// Bitmaps and blits: creation in their own formats, bits in and out, bitmap records, GpiBitBlt,
// GpiWCBitBlt, WinDrawBitmap and GpiDrawBits.
#include "os2/gpi/Gpi.h"

#include "os2/ModuleState.h"
#include "os2/gpi/GpiMetaHooks.h"
#include "os2/gpi/GpiState.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace os2::gpi
{
namespace
{
// A blit source: a surface of RGB pixels, or a bitmap (indexed ones give their indexes).
struct Source
{
    const Surface* surface = nullptr;
    Bitmap* bitmap = nullptr;
    bool foreBack = false; // 1-bit pixels take the image colours whatever the table (WinDrawBitmap)
};

Source SourceOfBitmap(Bitmap* b)
{
    Source src;
    src.bitmap = b;
    src.surface = Indexed(*b) ? &IndexOf(*b) : &b->surface;
    return src;
}

Source SourceOfPs(Ps& ps)
{
    if (Bitmap* b = SelectedBitmap(ps))
        return SourceOfBitmap(b);
    Source src;
    src.surface = SurfaceOf(ps);
    return src;
}

bool UsesPattern(ULONG rop)
{
    return ((rop >> 4) & 0x0F) != (rop & 0x0F);
}

bool UsesSource(ULONG rop)
{
    return ((rop >> 2) & 0x33) != (rop & 0x33);
}

// The target AND NOT the source: what cuts a mask's shape out of an image.
constexpr LONG kAndNotSource = 0x22;

bool SameFormat(const Bitmap& a, const Bitmap& b)
{
    return a.bitCount == b.bitCount && a.table == b.table;
}

// The source pixel under the centre of target pixel v when tgtLen target pixels show srcLen
// source pixels: floor((2v + 1) * srcLen / (2 * tgtLen)), exact for any 32-bit corners.
long long SourceAt(long long v, long long srcLen, long long tgtLen)
{
    constexpr long long LIMIT = 1LL << 31;
    if (v < LIMIT && srcLen < LIMIT)
        return (2 * v + 1) * srcLen / (2 * tgtLen);
    return static_cast<long long>(static_cast<__int128>(2 * v + 1) * srcLen /
                                  (2 * static_cast<__int128>(tgtLen)));
}

// row[x] = op(value(in[x + shift]), row[x]) & mask for x in [lo, hi).
template <class Op, class Value>
void CombineRow(ULONG* row, const ULONG* in, long long shift, LONG lo, LONG hi, ULONG mask, Op op,
                const Value& value)
{
    for (LONG x = lo; x < hi; ++x)
        row[x] = op(value(in[x + shift]), row[x]) & mask;
}

// The blit core: target pixels tx0..tx1, ty0..ty1 (inclusive, surface coordinates) from the
// source rectangle [sx0, sx1) x [sy0, sy1), mirrored where asked. Corners may lie anywhere in the
// 32-bit plane, so extents and offsets are 64-bit, and only the part the surface shows is visited.
// On an indexed target the raster operation works on indexes: a source of the same format gives
// its own, colours their nearest. A 1-bit source shows its table; one without a table (or with
// `foreBack`) takes the image foreground colour for 0 and the background colour for 1.
// `halftone` keeps every other pixel.
void Blit(Ps& t, long long tx0, long long ty0, long long tx1, long long ty1, bool mx, bool my,
          const Source& src, long long sx0, long long sy0, long long sx1, long long sy1, ULONG rop,
          bool halftone = false)
{
    Bitmap* tb = SelectedBitmap(t);
    const bool tIndexed = tb && Indexed(*tb);
    Surface* s = tIndexed ? &IndexOf(*tb) : SurfaceOf(t);
    if (!s)
        return;
    Clip clip(t, *s);
    const long long tw = tx1 - tx0 + 1, th = ty1 - ty0 + 1;
    const long long sw = sx1 - sx0, sh = sy1 - sy0;
    const bool needS = UsesSource(rop);
    if (tw <= 0 || th <= 0 || (needS && (!src.surface || sw <= 0 || sh <= 0)))
        return;
    LONG cx0, cy0, cx1, cy1;
    clip.Box(cx0, cy0, cx1, cy1);
    // Cut in 64 bits: only a part on the box is sure to fit LONG.
    const long long xa64 = std::max<long long>(tx0, cx0), xb64 = std::min<long long>(tx1 + 1, cx1);
    const long long ya64 = std::max<long long>(ty0, cy0), yb64 = std::min<long long>(ty1 + 1, cy1);
    if (xa64 >= xb64 || ya64 >= yb64)
        return;
    const LONG xa = static_cast<LONG>(xa64), xb = static_cast<LONG>(xb64);
    const LONG ya = static_cast<LONG>(ya64), yb = static_cast<LONG>(yb64);
    const AreaPaint pat = AreaOf(t);
    const bool needP = UsesPattern(rop);
    const ULONG imgFg = Resolve(t.a, t.a.image.lColor, false);
    const ULONG imgBg = Resolve(t.a, t.a.image.lBackColor, true);
    const Bitmap* sb = needS ? src.bitmap : nullptr;
    const bool sIndexed = sb && Indexed(*sb);
    const bool rawIndex = tIndexed && sIndexed && !src.foreBack && SameFormat(*sb, *tb);
    const bool sForeBack = sIndexed && sb->bitCount == 1 && (src.foreBack || !sb->hasTable);
    const ULONG indexMask = tIndexed ? (1u << tb->bitCount) - 1 : RGB_MASK;
    // A copy of the source when it is the target surface, so that overlaps read the old pixels.
    Surface copy;
    const Surface* from = src.surface;
    if (needS && from == s)
    {
        copy = *s;
        from = &copy;
    }
    // Colours already mapped onto the target's indexes, a few kept by a hash of the colour.
    struct Mapped
    {
        ULONG rgb = 0xFFFFFFFF, index = 0;
    };
    std::array<Mapped, 64> mapped{};
    const auto toTarget = [&](ULONG rgb) -> ULONG
    {
        if (!tIndexed)
            return rgb;
        Mapped& m = mapped[(rgb * 0x9E3779B1u) >> 26];
        if (m.rgb != rgb)
        {
            m.rgb = rgb;
            m.index = NearestIndex(*tb, rgb);
        }
        return m.index;
    };
    const auto sourceValue = [&](ULONG v) -> ULONG
    {
        if (rawIndex)
            return v;
        if (sIndexed)
            v = sForeBack ? (v == 0 ? imgFg : imgBg) : sb->table[v];
        return toTarget(v);
    };
    const bool plainCopy = rop == ROP_SRCCOPY && !mx && !my && tw == sw && th == sh && !halftone &&
                           (rawIndex || (!tIndexed && !sIndexed));
    // Unscaled, the usual codes (a masked image's AND and OR, its mask's AND NOT, copies from
    // indexed sources, XOR, zeros and ones) choose their operation once, not for each pel.
    const ULONG code = rop & 0xFF;
    const bool unscaled = !mx && !my && tw == sw && th == sh && !halftone;
    const bool plainLogic = unscaled && (code == ROP_SRCCOPY || code == ROP_SRCAND || code == ROP_SRCPAINT ||
                                         code == ROP_SRCINVERT || code == kAndNotSource);
    const bool plainFill = !halftone && (code == ROP_ZERO || code == ROP_ONE);
    // For those codes the source's values as the target takes them: as they are (colours onto
    // colours, indexes onto the same format), or one colour per index of an indexed source onto
    // colours; onto other indexed targets each pel goes through sourceValue.
    const bool passThrough = rawIndex || (!sIndexed && !tIndexed);
    std::vector<ULONG> colourOf;
    if (plainLogic && needS && sIndexed && !tIndexed)
    {
        colourOf.resize(std::size_t{1} << sb->bitCount);
        for (std::size_t v = 0; v < colourOf.size(); ++v)
            colourOf[v] = sourceValue(static_cast<ULONG>(v));
    }
    const auto asIs = [](ULONG v) { return v; };
    const auto byColour = [&](ULONG v) { return colourOf[v]; };
    // The source column of each visible target column (-1: outside the source).
    std::vector<LONG> columns;
    if (needS && !plainCopy && !plainLogic)
    {
        columns.resize(static_cast<std::size_t>(xb - xa));
        for (LONG x = xa; x < xb; ++x)
        {
            const long long sxx = sx0 + SourceAt(mx ? tx1 - x : x - tx0, sw, tw);
            columns[static_cast<std::size_t>(x - xa)] =
                sxx >= 0 && sxx < from->cx ? static_cast<LONG>(sxx) : -1;
        }
    }
    for (LONG y = ya; y < yb; ++y)
    {
        LONG syy = 0;
        if (needS)
        {
            const long long at = sy0 + SourceAt(my ? ty1 - y : y - ty0, sh, th);
            if (at < 0 || at >= from->cy)
                continue;
            syy = static_cast<LONG>(at);
        }
        clip.ForSpan(*s, y, xa, xb,
                     [&](ULONG* row, LONG yy, LONG a, LONG b)
                     {
                         if (plainCopy)
                         {
                             const long long sa = sx0 + (a - tx0), sb2 = sa + (b - a);
                             const long long lo = std::max<long long>(0, sa),
                                             hi = std::min<long long>(from->cx, sb2);
                             if (lo < hi)
                                 std::memcpy(row + (a + (lo - sa)), from->Row(syy) + lo,
                                             static_cast<std::size_t>(hi - lo) * sizeof(ULONG));
                             return;
                         }
                         if (plainFill)
                         {
                             std::fill(row + a, row + b, (code == ROP_ONE ? RGB_MASK : 0) & indexMask);
                             return;
                         }
                         if (plainLogic)
                         {
                             // The target columns whose source column lies on the source; a source
                             // rectangle far off the source leaves none (the sums stay in long long).
                             const long long sa = sx0 + (a - tx0);
                             const LONG lo = static_cast<LONG>(std::clamp<long long>(a - sa, a, b));
                             const LONG hi =
                                 static_cast<LONG>(std::clamp<long long>(a + (from->cx - sa), lo, b));
                             const ULONG* in = from->Row(syy);
                             const long long shift = sa - a;
                             const auto each = [&](auto op)
                             {
                                 const ULONG m = RGB_MASK & indexMask;
                                 if (passThrough)
                                     CombineRow(row, in, shift, lo, hi, m, op, asIs);
                                 else if (!colourOf.empty())
                                     CombineRow(row, in, shift, lo, hi, m, op, byColour);
                                 else
                                     CombineRow(row, in, shift, lo, hi, m, op, sourceValue);
                             };
                             switch (code)
                             {
                             case ROP_SRCCOPY:
                                 each([](ULONG sv, ULONG) { return sv; });
                                 break;
                             case ROP_SRCAND:
                                 each([](ULONG sv, ULONG dv) { return sv & dv; });
                                 break;
                             case ROP_SRCPAINT:
                                 each([](ULONG sv, ULONG dv) { return sv | dv; });
                                 break;
                             case ROP_SRCINVERT:
                                 each([](ULONG sv, ULONG dv) { return sv ^ dv; });
                                 break;
                             default:
                                 each([](ULONG sv, ULONG dv) { return ~sv & dv; });
                                 break;
                             }
                             return;
                         }
                         for (LONG x = a; x < b; ++x)
                         {
                             if (halftone && ((x + yy) & 1))
                                 continue;
                             ULONG sv = 0;
                             if (needS)
                             {
                                 const LONG sxx = columns[static_cast<std::size_t>(x - xa)];
                                 if (sxx < 0)
                                     continue;
                                 sv = sourceValue(from->Row(syy)[sxx]);
                             }
                             ULONG pv = 0;
                             if (needP)
                             {
                                 if (pat.tile || !pat.bits)
                                 {
                                     ULONG tmp = tIndexed ? tb->table[row[x]] : row[x];
                                     AreaPaint solid = pat;
                                     solid.mix = FM_OVERPAINT;
                                     solid.backMix = BM_OVERPAINT;
                                     PaintAreaSpan(&tmp - x, yy, x, x + 1, solid);
                                     pv = tmp;
                                 }
                                 else
                                     pv = (pat.bits[7 - Mod(yy - pat.refY, 8)] & (1u << Mod(x - pat.refX, 8)))
                                              ? pat.fg
                                              : pat.bg;
                                 pv = toTarget(pv);
                             }
                             row[x] = ApplyRop3(rop, pv, sv, row[x]) & indexMask;
                         }
                     });
    }
    if (tIndexed)
        tb->rgbValid = false;
}

// The inclusive device rectangle of two world corners, with the mirroring they imply.
void TargetRect(Ps& ps, POINTL a, POINTL b, long long& x0, long long& y0, long long& x1, long long& y1,
                bool& mx, bool& my)
{
    // A window PS takes its origin afresh when the window's geometry changed (a PS just got
    // has none yet): before the origin is added.
    RefreshWindowClip(ps);
    const POINTL da = ToDevice(ps, a), db = ToDevice(ps, b);
    mx = da.x > db.x;
    my = da.y > db.y;
    x0 = static_cast<long long>(std::min(da.x, db.x)) + ps.orgX;
    x1 = static_cast<long long>(std::max(da.x, db.x)) + ps.orgX;
    y0 = static_cast<long long>(std::min(da.y, db.y)) + ps.orgY;
    y1 = static_cast<long long>(std::max(da.y, db.y)) + ps.orgY;
}

// The colours of indexed bitmaps without a table of their own: black is all zeros and white all
// ones in every format; 4 bits in VGA order; 8 bits the VGA colours at both ends around a colour
// cube and a grey ramp.
constexpr ULONG VGA_TABLE[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                 0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

std::vector<ULONG> DefaultBitmapTable(USHORT bits)
{
    if (bits == 1)
        return {0x000000, 0xFFFFFF};
    if (bits == 4)
        return std::vector<ULONG>(std::begin(VGA_TABLE), std::end(VGA_TABLE));
    std::vector<ULONG> t(256, 0);
    for (int i = 0; i < 8; ++i)
    {
        t[static_cast<std::size_t>(i)] = VGA_TABLE[i];
        t[static_cast<std::size_t>(248 + i)] = VGA_TABLE[8 + i];
    }
    constexpr ULONG levels[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
    std::size_t at = 8;
    for (ULONG r : levels)
        for (ULONG g : levels)
            for (ULONG b : levels)
                t[at++] = r << 16 | g << 8 | b;
    for (ULONG i = 0; at < 248; ++i)
    {
        const ULONG v = 8 + i * 10;
        t[at++] = v << 16 | v << 8 | v;
    }
    return t;
}

// The largest bitmap the stand-in makes (pixels), so that no header sizes a runaway allocation.
constexpr unsigned long long MAX_BITMAP_PIXELS = 1ull << 26;

// A new bitmap of the given format (1, 4, 8, 24; 16 and 32 stored as 24), cleared to index 0 or
// black unless the caller writes every pel next; null for a size or format it cannot hold.
std::unique_ptr<Bitmap> NewBitmap(ULONG cx, ULONG cy, USHORT bits, bool covered = false)
{
    if (cx == 0 || cy == 0 || cx > 32767 || cy > 32767 ||
        static_cast<unsigned long long>(cx) * cy > MAX_BITMAP_PIXELS)
        return nullptr;
    if (bits == 16 || bits == 32)
        bits = 24;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return nullptr;
    auto b = std::make_unique<Bitmap>();
    b->bitCount = bits;
    Surface& pels = bits <= 8 ? b->index : b->surface;
    if (covered)
        pels.ResizeUnset(static_cast<LONG>(cx), static_cast<LONG>(cy));
    else
        pels.Resize(static_cast<LONG>(cx), static_cast<LONG>(cy), 0);
    if (bits <= 8)
    {
        b->table = DefaultBitmapTable(bits);
        b->rgbValid = false;
    }
    return b;
}

// The colour table that follows an info header: its entries as RGB values (2^bits of them).
std::vector<ULONG> InfoTable(const BITMAPINFO2* info, USHORT bits)
{
    std::vector<ULONG> t(std::size_t{1} << bits, 0);
    const auto* e = reinterpret_cast<const RGB2*>(reinterpret_cast<const BYTE*>(info) + info->cbFix);
    std::size_t n = t.size();
    if (info->cbFix >= 40 && info->cclrUsed && info->cclrUsed < n)
        n = info->cclrUsed;
    for (std::size_t i = 0; i < n; ++i)
        t[i] = static_cast<ULONG>(e[i].bRed) << 16 | static_cast<ULONG>(e[i].bGreen) << 8 | e[i].bBlue;
    return t;
}

// The first pels of a row of 24-bit BGR data as words, four with one byte shuffle where the
// processor has one; returns how many were done (each load takes 16 bytes for 12 pel bytes, so
// the last pels of a row are left to the caller, which never reads past the row).
#if defined(__x86_64__)
__attribute__((target("ssse3"))) LONG SpreadPelsSsse3(const BYTE* row, ULONG* o, LONG cx)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    LONG x = 0;
    for (const BYTE* p = row; x + 6 <= cx; x += 4, p += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), spread));
    return x;
}

LONG SpreadPels(const BYTE* row, ULONG* o, LONG cx)
{
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    return shuffles ? SpreadPelsSsse3(row, o, cx) : 0;
}
#else
LONG SpreadPels(const BYTE*, ULONG*, LONG)
{
    return 0;
}
#endif

// Fills a bitmap from rows bottom up, 4-byte aligned, in the info's format (1, 4, 8, 16 as
// 5-5-5, 24 and 32 as BGRx); indexed data of the bitmap's own format keeps its indexes and
// table, anything else arrives by colour. FALSE for a format or compression it cannot read.
bool LoadBits(Bitmap& b, const BYTE* bits, const BITMAPINFO2* info)
{
    if (!bits || !info || info->cbFix < 16)
        return false;
    const ULONG from = info->cBitCount;
    if (from != 1 && from != 4 && from != 8 && from != 16 && from != 24 && from != 32)
        return false;
    if (info->cbFix >= 20 && info->ulCompression != 0)
        return false;
    const LONG cx = Indexed(b) ? b.index.cx : b.surface.cx;
    const LONG cy = Indexed(b) ? b.index.cy : b.surface.cy;
    const std::size_t stride = (static_cast<std::size_t>(cx) * from + 31) / 32 * 4;
    std::vector<ULONG> table;
    if (from <= 8)
        table = InfoTable(info, static_cast<USHORT>(from));
    const bool keepIndex = Indexed(b) && from == b.bitCount;
    if (keepIndex)
    {
        b.table = table;
        b.hasTable = true;
    }
    Surface& out = Indexed(b) ? b.index : b.surface;
    ULONG lastRgb = 0xFFFFFFFF, lastIndex = 0;
    for (LONG y = 0; y < cy; ++y)
    {
        const BYTE* row = bits + static_cast<std::size_t>(y) * stride;
        ULONG* o = out.Row(y);
        if (keepIndex && from == 8)
        {
            for (LONG x = 0; x < cx; ++x)
                o[x] = row[x];
            continue;
        }
        if (!Indexed(b) && (from == 24 || from == 32))
        {
            // A pel's bytes, blue first, are the low three of a little-endian word; with three
            // bytes a pel only the row's last one may not be followed by a fourth.
            const std::size_t step = from / 8;
            LONG x = from == 24 ? SpreadPels(row, o, cx) : 0;
            if constexpr (std::endian::native == std::endian::little)
                for (const LONG words = from == 32 ? cx : cx - 1; x < words; ++x)
                {
                    ULONG w;
                    std::memcpy(&w, row + static_cast<std::size_t>(x) * step, sizeof w);
                    o[x] = w & RGB_MASK;
                }
            for (const BYTE* p = row + static_cast<std::size_t>(x) * step; x < cx; ++x, p += step)
                o[x] = static_cast<ULONG>(p[2]) << 16 | static_cast<ULONG>(p[1]) << 8 | p[0];
            continue;
        }
        if (!Indexed(b) && from == 8)
        {
            for (LONG x = 0; x < cx; ++x)
                o[x] = table[row[x]];
            continue;
        }
        for (LONG x = 0; x < cx; ++x)
        {
            const std::size_t ux = static_cast<std::size_t>(x);
            ULONG index = 0, rgb = 0;
            if (from <= 8)
            {
                const std::size_t bitPos = ux * from;
                index = (row[bitPos / 8] >> (8 - from - bitPos % 8)) & ((1u << from) - 1);
                rgb = table[index];
            }
            else if (from == 16)
            {
                const ULONG v = static_cast<ULONG>(row[ux * 2]) | static_cast<ULONG>(row[ux * 2 + 1]) << 8;
                const auto five = [](ULONG c) { return (c << 3) | (c >> 2); };
                rgb = five((v >> 10) & 31) << 16 | five((v >> 5) & 31) << 8 | five(v & 31);
            }
            else
            {
                const BYTE* p = row + ux * (from / 8);
                rgb = static_cast<ULONG>(p[2]) << 16 | static_cast<ULONG>(p[1]) << 8 | p[0];
            }
            if (keepIndex)
                o[x] = index;
            else if (Indexed(b))
            {
                if (rgb != lastRgb)
                {
                    lastRgb = rgb;
                    lastIndex = NearestIndex(b, rgb);
                }
                o[x] = lastIndex;
            }
            else
                o[x] = rgb;
        }
    }
    b.rgbValid = !Indexed(b);
    return true;
}

HBITMAP AddBitmap(std::unique_ptr<Bitmap> b)
{
    const HBITMAP h = NewHandle(TAG_BMP);
    G().bitmaps[h] = std::move(b);
    return h;
}

// A bitmap from a bitmap file (a leading array header is passed over; the pel offset counts
// from the record's start); null for anything unsound. Nothing is read outside the bytes.
std::unique_ptr<Bitmap> BitmapFromFile(const std::vector<BYTE>& d)
{
    std::size_t at = 0;
    if (d.size() >= 2 && d[0] == 'B' && d[1] == 'A')
        at = 14;
    if (d.size() < at + 14 + 12 || d[at] != 'B' || d[at + 1] != 'M')
        return nullptr;
    const ULONG offBits = Le32(&d[at + 10]);
    const BYTE* h = &d[at + 14];
    const ULONG cbFix = Le32(h);
    // Room for a 64-byte header and 256 entries.
    std::vector<BYTE> infoBytes(64 + 256 * 4, 0);
    auto* info = reinterpret_cast<BITMAPINFO2*>(infoBytes.data());
    info->cbFix = 64;
    std::size_t tableAt = 0, entry = 0, entries = 0;
    if (cbFix == 12)
    {
        info->cx = Le16(h + 4);
        info->cy = Le16(h + 6);
        info->cBitCount = Le16(h + 10);
        tableAt = at + 14 + 12;
        entry = 3;
    }
    else
    {
        if (cbFix < 16 || cbFix > 64 || d.size() < at + 14 + cbFix)
            return nullptr;
        info->cx = Le32(h + 4);
        info->cy = Le32(h + 8);
        info->cBitCount = Le16(h + 14);
        if (cbFix >= 20 && Le32(h + 16) != 0)
            return nullptr; // compressed records are not loaded
        if (cbFix >= 36)
            entries = Le32(h + 32);
        tableAt = at + 14 + cbFix;
        entry = 4;
    }
    const ULONG bits = info->cBitCount;
    if (bits <= 8)
    {
        const std::size_t full = std::size_t{1} << bits;
        entries = entries == 0 || entries > full ? full : entries;
        if (d.size() < tableAt + entries * entry)
            return nullptr;
        for (std::size_t i = 0; i < entries; ++i)
            std::memcpy(&info->argbColor[i], &d[tableAt + i * entry], 3);
    }
    auto b = NewBitmap(info->cx, info->cy, static_cast<USHORT>(bits), true);
    if (!b)
        return nullptr;
    const unsigned long long stride = (static_cast<unsigned long long>(info->cx) * bits + 31) / 32 * 4;
    if (offBits > d.size() || stride * info->cy > d.size() - offBits ||
        !LoadBits(*b, d.data() + offBits, info))
        return nullptr;
    return b;
}

// A copy scaled to cx x cy by nearest pels.
std::unique_ptr<Bitmap> Scaled(Bitmap& from, ULONG cx, ULONG cy)
{
    auto b = NewBitmap(cx, cy, from.bitCount, true);
    if (!b)
        return nullptr;
    b->table = from.table;
    b->hasTable = from.hasTable;
    const Surface& src = Indexed(from) ? IndexOf(from) : from.surface;
    Surface& dst = Indexed(*b) ? b->index : b->surface;
    for (LONG y = 0; y < dst.cy; ++y)
        for (LONG x = 0; x < dst.cx; ++x)
            dst.Row(y)[x] = src.Row(
                static_cast<LONG>(static_cast<long long>(y) * src.cy /
                                  dst.cy))[static_cast<LONG>(static_cast<long long>(x) * src.cx / dst.cx)];
    b->rgbValid = !Indexed(*b);
    return b;
}
} // namespace
} // namespace os2::gpi

using namespace os2::gpi;

HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions, const BYTE* pbInitData,
                        const BITMAPINFO2* pbmiInfoTable)
{
    GPI_LOCK;
    (void)hps;
    if (!pbmpNew || pbmpNew->cbFix < 16)
        return GpiFail(PMERR_INVALID_PARAMETERS, 0);
    // Initial bits are loaded whole or the bitmap is given up.
    auto b = NewBitmap(pbmpNew->cx, pbmpNew->cy, pbmpNew->cBitCount, (flOptions & CBM_INIT) != 0);
    if (!b)
        return GpiFail(PMERR_INVALID_PARAMETERS, 0);
    if ((flOptions & CBM_INIT) && !LoadBits(*b, pbInitData, pbmiInfoTable))
        return GpiFail(PMERR_INVALID_PARAMETERS, 0);
    return AddBitmap(std::move(b));
}

LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, BITMAPINFO2* pbmiInfoTable)
{
    GPI_PS(GPI_ALTERROR);
    Bitmap* b = SelectedBitmap(*ps);
    if (!b)
        return GpiFail(PMERR_INV_HBITMAP, GPI_ALTERROR);
    if (!pbBuffer || !pbmiInfoTable || pbmiInfoTable->cbFix < 16 || lScanStart < 0 || lScans < 0)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ALTERROR);
    const ULONG want = pbmiInfoTable->cBitCount;
    if (want != b->bitCount && want != 24)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ALTERROR);
    const Surface& src = Indexed(*b) ? IndexOf(*b) : b->surface;
    if (lScanStart > src.cy)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ALTERROR);
    const LONG n = std::min<LONG>(lScans, src.cy - lScanStart);
    const std::size_t stride = (static_cast<std::size_t>(src.cx) * want + 31) / 32 * 4;
    if (want <= 8)
    {
        auto* e = reinterpret_cast<RGB2*>(reinterpret_cast<BYTE*>(pbmiInfoTable) + pbmiInfoTable->cbFix);
        for (std::size_t i = 0; i < b->table.size(); ++i)
            e[i] = {static_cast<BYTE>(b->table[i]), static_cast<BYTE>(b->table[i] >> 8),
                    static_cast<BYTE>(b->table[i] >> 16), 0};
    }
    for (LONG y = 0; y < n; ++y)
    {
        BYTE* row = pbBuffer + static_cast<std::size_t>(y) * stride;
        std::memset(row, 0, stride);
        const ULONG* in = src.Row(lScanStart + y);
        for (LONG x = 0; x < src.cx; ++x)
        {
            const std::size_t ux = static_cast<std::size_t>(x);
            if (want == 24)
            {
                const ULONG rgb = Indexed(*b) ? b->table[in[x]] : in[x];
                row[ux * 3] = static_cast<BYTE>(rgb);
                row[ux * 3 + 1] = static_cast<BYTE>(rgb >> 8);
                row[ux * 3 + 2] = static_cast<BYTE>(rgb >> 16);
            }
            else
            {
                const std::size_t bitPos = ux * want;
                row[bitPos / 8] |= static_cast<BYTE>(in[x] << (8 - want - bitPos % 8));
            }
        }
    }
    return n;
}

BOOL GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray)
{
    GPI_PS(FALSE);
    if (lCount < 0 || (lCount > 0 && !alArray))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    // The display's own format first.
    constexpr LONG formats[8] = {1, 24, 1, 1, 1, 4, 1, 8};
    std::copy(formats, formats + std::min<LONG>(lCount, 8), alArray);
    return TRUE;
}

BOOL GpiDeleteBitmap(HBITMAP hbm)
{
    GPI_LOCK;
    Bitmap* b = Find(G().bitmaps, hbm);
    if (!b)
        return GpiFail(PMERR_INV_HBITMAP, FALSE);
    if (b->selectedIn)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    for (auto& [h, ps] : G().pss)
        for (auto it = ps->sets.begin(); it != ps->sets.end();)
            it = it->second == hbm ? ps->sets.erase(it) : std::next(it);
    G().bitmaps.erase(hbm);
    return TRUE;
}

HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm)
{
    GPI_PS(HBM_ERROR);
    Dc* dc = Find(G().dcs, ps->hdc);
    if (!dc || dc->type != OD_MEMORY || dc->screen)
        return HBM_ERROR;
    Bitmap* b = nullptr;
    if (hbm)
    {
        b = Find(G().bitmaps, hbm);
        // A bitmap lives in one PS at a time.
        if (!b)
            return GpiFail(PMERR_INV_HBITMAP, HBM_ERROR);
        if (b->selectedIn && b->selectedIn != hps)
            return GpiFail(PMERR_INVALID_PARAMETERS, HBM_ERROR);
    }
    const HBITMAP old = ps->bitmap;
    if (Bitmap* ob = Find(G().bitmaps, old))
        ob->selectedIn = 0;
    ps->bitmap = hbm;
    if (b)
        b->selectedIn = hps;
    return old;
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, BITMAPINFOHEADER2* pbmpData)
{
    GPI_LOCK;
    Bitmap* b = Find(G().bitmaps, hbm);
    if (!b)
        return GpiFail(PMERR_INV_HBITMAP, FALSE);
    if (!pbmpData || pbmpData->cbFix < 16)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    const ULONG cb = std::min<ULONG>(pbmpData->cbFix, sizeof(BITMAPINFOHEADER2));
    const Surface& s = Indexed(*b) ? b->index : b->surface;
    BITMAPINFOHEADER2 h{};
    h.cbFix = cb;
    h.cx = static_cast<ULONG>(s.cx);
    h.cy = static_cast<ULONG>(s.cy);
    h.cPlanes = 1;
    h.cBitCount = b->bitCount;
    std::memcpy(pbmpData, &h, cb);
    return TRUE;
}

LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop, ULONG)
{
    GPI_LOCK;
    Ps* t = FindPs(hpsTarget);
    if (!t)
        return GpiFail(PMERR_INV_HPS, GPI_ERROR);
    if (!aptlPoints || lCount < 2 || lCount > 4 || lRop < 0 || lRop > 0xFF)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    const ULONG rop = static_cast<ULONG>(lRop);
    Source src;
    Ps* s = nullptr;
    if (UsesSource(rop))
    {
        s = FindPs(hpsSource);
        if (!s)
            return GpiFail(PMERR_INV_HPS, GPI_ERROR);
        if (lCount < 3)
            return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
        src = SourceOfPs(*s);
    }
    if (aptlPoints[1].x <= aptlPoints[0].x || aptlPoints[1].y <= aptlPoints[0].y)
        return GPI_OK;
    // The upper right target corner is exclusive.
    long long x0, y0, x1, y1;
    bool mx, my;
    TargetRect(*t, aptlPoints[0], {aptlPoints[1].x - 1, aptlPoints[1].y - 1}, x0, y0, x1, y1, mx, my);
    long long sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    if (s)
    {
        RefreshWindowClip(*s);
        sx0 = static_cast<long long>(aptlPoints[2].x) + s->orgX;
        sy0 = static_cast<long long>(aptlPoints[2].y) + s->orgY;
        if (lCount == 4)
        {
            sx1 = static_cast<long long>(aptlPoints[3].x) + s->orgX;
            sy1 = static_cast<long long>(aptlPoints[3].y) + s->orgY;
        }
        else
        {
            sx1 = sx0 + (static_cast<long long>(aptlPoints[1].x) - aptlPoints[0].x);
            sy1 = sy0 + (static_cast<long long>(aptlPoints[1].y) - aptlPoints[0].y);
        }
    }
    Blit(*t, x0, y0, x1, y1, mx, my, src, sx0, sy0, sx1, sy1, rop);
    return GPI_OK;
}

LONG GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, const POINTL* aptlPoints, LONG lRop, ULONG)
{
    meta::RecBitmap(hpsTarget, hbmSource, lCount, aptlPoints);
    GPI_LOCK;
    Ps* t = FindPs(hpsTarget);
    Bitmap* b = Find(G().bitmaps, hbmSource);
    if (!t)
        return GpiFail(PMERR_INV_HPS, GPI_ERROR);
    if (!b)
        return GpiFail(PMERR_INV_HBITMAP, GPI_ERROR);
    if (!aptlPoints || lCount != 4 || lRop < 0 || lRop > 0xFF)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    long long x0, y0, x1, y1;
    bool mx, my;
    TargetRect(*t, aptlPoints[0], aptlPoints[1], x0, y0, x1, y1, mx, my);
    const Source src = SourceOfBitmap(b);
    Blit(*t, x0, y0, x1, y1, mx, my, src, aptlPoints[2].x, aptlPoints[2].y, aptlPoints[3].x, aptlPoints[3].y,
         static_cast<ULONG>(lRop));
    return GPI_OK;
}

BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst, LONG clrFore,
                   LONG clrBack, ULONG fl)
{
    GPI_LOCK;
    Ps* t = FindPs(hpsDst);
    Bitmap* b = Find(G().bitmaps, hbm);
    if (!t)
        return GpiFail(PMERR_INV_HPS, FALSE);
    if (!b)
        return GpiFail(PMERR_INV_HBITMAP, FALSE);
    if (!pptlDst)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    const Surface& bs = Indexed(*b) ? b->index : b->surface;
    RECTL src{0, 0, bs.cx, bs.cy};
    if (pwrcSrc)
        src = *pwrcSrc;
    long long x0 = pptlDst->x, y0 = pptlDst->y;
    long long x1 = x0 + (static_cast<long long>(src.xRight) - src.xLeft) - 1;
    long long y1 = y0 + (static_cast<long long>(src.yTop) - src.yBottom) - 1;
    if (fl & DBM_STRETCH)
    {
        const RECTL& dst = *reinterpret_cast<const RECTL*>(pptlDst);
        x0 = dst.xLeft;
        y0 = dst.yBottom;
        x1 = dst.xRight - 1;
        y1 = dst.yTop - 1;
    }
    if (x1 < x0 || y1 < y0)
        return TRUE;
    // 1 bits take the foreground colour, 0 bits the background colour (or the image attributes).
    const Attrs saved = t->a;
    Source from = SourceOfBitmap(b);
    if (b->bitCount == 1)
    {
        from.foreBack = true;
        if (!(fl & DBM_IMAGEATTRS))
        {
            t->a.image.lColor = clrBack;
            t->a.image.lBackColor = clrFore;
        }
        else
            std::swap(t->a.image.lColor, t->a.image.lBackColor);
    }
    Blit(*t, x0 + t->orgX, y0 + t->orgY, x1 + t->orgX, y1 + t->orgY, false, false, from, src.xLeft,
         src.yBottom, src.xRight, src.yTop, (fl & DBM_INVERT) ? ROP_NOTSRCCOPY : ROP_SRCCOPY,
         (fl & DBM_HALFTONE) != 0);
    t->a = saved;
    return TRUE;
}

LONG GpiDrawBits(HPS hps, const void* pBits, const BITMAPINFO2* pbmiInfoTable, LONG lCount,
                 const POINTL* aptlPoints, LONG lRop, ULONG flOptions)
{
    GPI_PS(GPI_ERROR);
    (void)flOptions;
    if (!pBits || !pbmiInfoTable || pbmiInfoTable->cbFix < 16 || !aptlPoints || lCount != 4 || lRop < 0 ||
        lRop > 0xFF)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    auto b = NewBitmap(pbmiInfoTable->cx, pbmiInfoTable->cy, pbmiInfoTable->cBitCount, true);
    if (!b || !LoadBits(*b, static_cast<const BYTE*>(pBits), pbmiInfoTable))
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    long long x0, y0, x1, y1;
    bool mx, my;
    TargetRect(*ps, aptlPoints[0], aptlPoints[1], x0, y0, x1, y1, mx, my);
    Blit(*ps, x0, y0, x1, y1, mx, my, SourceOfBitmap(b.get()), aptlPoints[2].x, aptlPoints[2].y,
         aptlPoints[3].x, aptlPoints[3].y, static_cast<ULONG>(lRop));
    return GPI_OK;
}

HBITMAP GpiLoadBitmap(HPS hps, HMODULE hModule, ULONG ulId, LONG lWidth, LONG lHeight)
{
    GPI_PS(0);
    (void)ps;
    std::vector<BYTE> bytes;
    if (ulId > 0xFFFF || lWidth < 0 || lHeight < 0 ||
        !os2::ResourceBytes(hModule, RT_BITMAP, static_cast<USHORT>(ulId), bytes))
        return GpiFail(PMERR_INVALID_PARAMETERS, 0);
    auto b = BitmapFromFile(bytes);
    if (!b)
        return GpiFail(PMERR_INVALID_PARAMETERS, 0);
    const Surface& s = Indexed(*b) ? b->index : b->surface;
    if ((lWidth && lWidth != s.cx) || (lHeight && lHeight != s.cy))
    {
        b = Scaled(*b, static_cast<ULONG>(lWidth ? lWidth : s.cx),
                   static_cast<ULONG>(lHeight ? lHeight : s.cy));
        if (!b)
            return GpiFail(PMERR_INVALID_PARAMETERS, 0);
    }
    return AddBitmap(std::move(b));
}
