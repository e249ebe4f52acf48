/*
 * Keeps equal-sized images side by side in one wide bitmap, the strip, where slot n starts at x =
 * n * m_width. A second bitmap with the same layout, made once a slot needs it, is the mask: white
 * is transparent, black is opaque. The image is kept black wherever its mask is white, so that
 * drawing can AND the mask into the target and then OR the image over it. Adding an image finds a
 * free slot or grows the strip, writes the pels, and only then marks the slot used and counts it.
 * A third bitmap, derived from the other two, serves disabled drawing and is rebuilt when
 * m_disabledValid is 0.
 */
#include "gui/base/ImageStrip.h"

#include "gui/base/DeviceMaps.h"
#include "gui/base/Image.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/PSCache.h"
#include "gui/base/System.h"
#include "os2/gpi/Gpi.h"
#include "tools/memory/Heap.h"

#include "gui/base/BmpFile.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace
{
// Cache slots of the strip's operations.
constexpr USHORT kOtherSlot = 0;
// Strip, mask and one further bitmap have separate slots because some operations need all three
// selected at once, and GPI lets a bitmap be selected into only one presentation space at a time.
constexpr USHORT kStripSlot = 1;
constexpr USHORT kMaskSlot = 2;
// Retries after the first attempt, so a bitmap is tried at most nine times with eight handler
// calls between.
constexpr int kCreateTries = 8;

// Coordinates are GPI's, with the origin at the bottom left. There is no scaling: source and
// target areas are both w x h.
void Blit(HPS target, LONG tx, LONG ty, LONG w, LONG h, HPS source, LONG sx, LONG sy, LONG rop)
{
    // Only the two constant fills work without a source; any other call with a missing
    // presentation space is dropped, which lets callers pass the result of a failed selection
    // straight in.
    if (!target || (!source && rop != ROP_ONE && rop != ROP_ZERO))
        return;
    POINTL pts[3] = {{tx, ty}, {tx + w, ty + h}, {sx, sy}};
    // The third point is the source corner, so it is counted only when there is a source.
    GpiBitBlt(target, source, source ? 3 : 2, pts, rop, BBO_IGNORE);
}

// Copies the top left w x h of a bitmap into slot x of a strip (padded black).
void CopyBitmapIn(HPS strip, LONG x, LONG w, LONG h, const Bitmap& bitmap)
{
    const HBITMAP hbm = Sysdepen::GethBitmap(bitmap);
    // Blackened first, so that a bitmap that gives no presentation space still leaves defined
    // pels: a black image, or in the mask strip a fully opaque slot.
    Blit(strip, x, 0, w, h, 0, 0, 0, ROP_ZERO);
    gfx::BitmapSelection source(hbm, kOtherSlot);
    if (!source.GetPS())
        return;
    const LONG cy = bitmap.GetSizePixel().Height();
    // Rows count from the bottom, so the top h rows start at cy - h: of a bitmap 20 high, a slot
    // 16 high takes the rows from 4 up.
    Blit(strip, x, 0, w, h, source.GetPS(), 0, cy - h, ROP_SRCCOPY);
}

// Target AND NOT source: a white mask pel turns the image pel black, a black one leaves it alone.
constexpr LONG kAndNotSource = 0x22;
// Where the source is black the area pattern is painted; where it is white the target stays. In
// the code, 0xB8 gives the pattern for source bit 0 and the target for source bit 1.
constexpr LONG kPatternWhereBlack = 0xB8;
} // namespace

// The pels are not initialised, so whoever calls this must fill them. Returns 0 when creation
// fails for good; otherwise the caller owns the handle.
HBITMAP CreateStripBitmap(LONG width, LONG height, BOOL mask)
{
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    h.cx = static_cast<ULONG>(width);
    h.cy = static_cast<ULONG>(height);
    const HPS ps = WinGetScreenPS(HWND_DESKTOP);
    if (mask)
    {
        // Masks have a fixed 4-bit format whatever the display uses; LoadColorKeyed builds its
        // mask bits for exactly this format.
        h.cPlanes = 1;
        h.cBitCount = 4;
    }
    else
        gfx::DisplayFormat(ps, h.cPlanes, h.cBitCount);
    HBITMAP hbm = 0;
    for (int tries = 0;; ++tries)
    {
        hbm = GpiCreateBitmap(ps, &h, 0, nullptr, nullptr);
        // As with a failed new, the installed new handler gets a chance to release memory before
        // the next try. Without a handler a retry would have nothing to gain, so the loop ends.
        const LuNewHandler handler = get_new_handler();
        if (hbm || tries == kCreateTries || !handler)
            break;
        handler();
    }
    if (ps)
        WinReleasePS(ps);
    return hbm;
}

namespace
{
// The colours of a 4-bit bitmap made without a table (the VGA order): a mask strip's.
constexpr ULONG kMaskTable[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The pels a colour key makes transparent: the colour, its nearest on the device, and for light
// grey the grey 0xCCCCCC too.
struct ColorKey
{
    // The top byte is dropped from both values, so that they compare equal to colours put together
    // from three bytes.
    ColorKey(HPS hps, ULONG colour)
        : rgb(colour & 0xFFFFFF),
          nearest(static_cast<ULONG>(GpiQueryNearestColor(hps, 0, static_cast<LONG>(rgb))) & 0xFFFFFF)
    {
    }
    bool operator()(ULONG c) const { return c == rgb || c == nearest || (rgb == 0xC0C0C0 && c == 0xCCCCCC); }

    ULONG rgb;
    ULONG nearest;
};

// The bitmap's pels as rows bottom up in `bits` per pel (24 for anything deeper), with the info
// (and colour table) they came with; FALSE when they cannot be read.
BOOL QueryPels(HPS hps, const BITMAPINFOHEADER2& h, USHORT bits, std::vector<BYTE>& info,
               std::vector<BYTE>& pixels)
{
    // Up to 8 bits there is a colour table of 2^bits entries, 16 for 4 bits; deeper formats have
    // none, but room for one entry is kept.
    const ULONG n = bits <= 8 ? (1UL << bits) : 0;
    info.assign(sizeof(BITMAPINFOHEADER2) + 4 * std::max<ULONG>(n, 1), 0);
    auto* bi = reinterpret_cast<BITMAPINFO2*>(info.data());
    std::memcpy(bi, &h, sizeof h);
    bi->cBitCount = bits;
    bi->ulCompression = 0;
    // Computed in 64 bits so that large dimensions cannot wrap round and slip under the limit.
    const std::uint64_t size = bmp::BytesPerRow(h.cx, bits) * h.cy;
    if (size > BMP_MAX_BLOCK)
        return FALSE;
    pixels.resize(static_cast<std::size_t>(size));
    // The call returns the number of rows read, so a partial read counts as a failure. The bitmap
    // must be selected into hps.
    return GpiQueryBitmapBits(hps, 0, static_cast<LONG>(h.cy), pixels.data(), bi) == static_cast<LONG>(h.cy);
}
} // namespace

// Makes a bitmap of the source's size, white where the key matches and black elsewhere. The source
// must already be selected into hps, since the pels are read through it. Returns 0 on failure;
// otherwise the caller owns the result.
HBITMAP CreateMaskFromColor(HPS hps, HBITMAP source, ULONG rgb)
{
    BITMAPINFOHEADER2 h;
    if (!hps || !gfx::QueryHeader(source, h))
        return 0;
    const ColorKey transparent(hps, rgb);
    const USHORT bits = h.cBitCount <= 8 ? h.cBitCount : 24;
    const ULONG n = bits <= 8 ? (1UL << bits) : 0;
    std::vector<BYTE> info, pixels;
    if (!QueryPels(hps, h, bits, info, pixels))
        return 0;
    auto* bi = reinterpret_cast<BITMAPINFO2*>(info.data());
    if (n)
    {
        // With a colour table only the table is rewritten and the pel indexes stay as they are.
        // With key 0xFF0000, each red entry becomes white and the others black, and the new bitmap
        // takes its colours from that table.
        auto* table = reinterpret_cast<RGB2*>(info.data() + sizeof(BITMAPINFOHEADER2));
        for (ULONG i = 0; i < n; ++i)
        {
            const ULONG c = static_cast<ULONG>(table[i].bRed) << 16 |
                            static_cast<ULONG>(table[i].bGreen) << 8 | table[i].bBlue;
            const BYTE v = transparent(c) ? 0xFF : 0x00;
            table[i] = {v, v, v, 0};
        }
    }
    else
    {
        const std::size_t row = static_cast<std::size_t>(bmp::BytesPerRow(h.cx, 24));
        for (ULONG y = 0; y < h.cy; ++y)
            for (ULONG x = 0; x < h.cx; ++x)
            {
                // Three bytes per pel, in the order blue, green, red.
                BYTE* p = pixels.data() + y * row + x * 3;
                const BYTE v =
                    transparent(static_cast<ULONG>(p[2]) << 16 | static_cast<ULONG>(p[1]) << 8 | p[0]) ? 0xFF
                                                                                                       : 0x00;
                p[0] = p[1] = p[2] = v;
            }
    }
    BITMAPINFOHEADER2 made = h;
    // The bitmap is made in the depth the pels were read in, 24 for deeper sources, not in the
    // source's own.
    made.cBitCount = bits;
    return GpiCreateBitmap(hps, &made, CBM_INIT, pixels.data(), bi);
}

// At least one slot is allocated even for capacity 0. The strip bitmap may fail to be created,
// which is why the other methods test m_strip before they use it.
ImageStrip::ImageStrip(LONG width, LONG height, USHORT capacity, USHORT grow)
    : m_width(width), m_height(height), m_capacity(capacity ? capacity : 1), m_grow(grow)
{
    m_flags = new BYTE[m_capacity]();
    m_strip = CreateStripBitmap(m_width * m_capacity, m_height, FALSE);
}

// Fills n slots from one bitmap in a single step. The result is never null, but it has no strip
// bitmap if that could not be made. A given mask takes precedence over the colour.
ImageStrip* ImageStrip::Create(const Bitmap& bitmap, const Bitmap& mask, const Color& maskColor,
                               BOOL hasColor, LONG width, LONG height, USHORT n, USHORT grow)
{
    auto* strip = new ImageStrip(width, height, n, grow);
    // The mask flag is set before a mask exists, and making one may still fail. Drawing therefore
    // tests both the flag and m_mask, and such slots draw as opaque.
    const BYTE flags = static_cast<BYTE>(IMAGE_SLOT_USED | ((!!mask || hasColor) ? IMAGE_SLOT_MASK : 0));
    std::fill(strip->m_flags, strip->m_flags + strip->m_capacity, flags);
    strip->m_count = n;
    if (!strip->m_strip)
        return strip;
    // The quick way handles image and mask in one pass; when it declines, it has changed nothing
    // and the general way below starts from the fresh strip.
    if (n && !mask && hasColor && strip->LoadColorKeyed(bitmap, ColorToRGB(maskColor)))
        return strip;
    gfx::BitmapSelection target(strip->m_strip, kStripSlot);
    CopyBitmapIn(target.GetPS(), 0, width * n, height, bitmap);
    HBITMAP derived = 0;
    const HBITMAP hbm = Sysdepen::GethBitmap(bitmap);
    if (!mask && hasColor)
    {
        // The selection ends with this block, because CopyBitmapIn below needs the same cache slot
        // for the derived mask.
        gfx::BitmapSelection source(hbm, kOtherSlot);
        derived = CreateMaskFromColor(source.GetPS(), hbm, ColorToRGB(maskColor));
    }
    if ((!!mask || derived) && strip->EnsureMask())
    {
        gfx::BitmapSelection maskPs(strip->m_mask, kMaskSlot);
        if (derived)
        {
            // Wrapped in a Bitmap because CopyBitmapIn takes one.
            Bitmap owner;
            Sysdepen::SethBitmap(owner, derived, TRUE);
            CopyBitmapIn(maskPs.GetPS(), 0, width * n, height, owner);
        }
        else
            CopyBitmapIn(maskPs.GetPS(), 0, width * n, height, mask);
        // Cuts the transparent pels out of the image. Left in colour, they would be ORed into the
        // background on each draw.
        Blit(target.GetPS(), 0, 0, width * n, height, maskPs.GetPS(), 0, 0, kAndNotSource);
    }
    return strip;
}

// Replaces the still empty strip with a finished image and mask. Both are built completely before
// any member changes, so FALSE leaves the object as it was.
BOOL ImageStrip::LoadColorKeyed(const Bitmap& bitmap, ULONG rgb)
{
    const HBITMAP hbm = Sysdepen::GethBitmap(bitmap);
    BITMAPINFOHEADER2 h, own;
    // The bitmap must cover the whole strip exactly, for example 80 x 16 for five slots of 16 x
    // 16, because it becomes the strip without any cropping or padding. Strips of 8 bits or less
    // are left to the general way.
    if (m_mask || !gfx::QueryHeader(hbm, h) || !gfx::QueryHeader(m_strip, own) || own.cBitCount <= 8 ||
        h.cx != static_cast<ULONG>(m_width * m_capacity) || h.cy != static_cast<ULONG>(m_height))
        return FALSE;
    gfx::BitmapSelection source(hbm, kOtherSlot);
    std::vector<BYTE> info, pixels;
    if (!source.GetPS() || !QueryPels(source.GetPS(), h, 24, info, pixels))
        return FALSE;
    const ColorKey transparent(source.GetPS(), rgb);
    // The image black and its mask white wherever the key makes a pel transparent: what copying
    // both in and cutting the mask out of the image leaves, in one pass over the pels.
    const std::size_t row = static_cast<std::size_t>(bmp::BytesPerRow(h.cx, 24));
    const std::size_t maskRow = static_cast<std::size_t>(bmp::BytesPerRow(h.cx, 4));
    std::vector<BYTE> maskBits(maskRow * h.cy, 0);
    for (ULONG y = 0; y < h.cy; ++y)
    {
        BYTE* p = pixels.data() + y * row;
        BYTE* m = maskBits.data() + y * maskRow;
        for (ULONG x = 0; x < h.cx; ++x, p += 3)
            if (transparent(static_cast<ULONG>(p[2]) << 16 | static_cast<ULONG>(p[1]) << 8 | p[0]))
            {
                p[0] = p[1] = p[2] = 0;
                // Two pels share a byte, the left one in the high half: pel 4 sets 0xF0 in byte 2,
                // pel 5 sets 0x0F there. The value 15 is white in the table below.
                m[x / 2] |= static_cast<BYTE>(x % 2 ? 0x0F : 0xF0);
            }
    }
    std::vector<BYTE> maskInfo(sizeof(BITMAPINFOHEADER2) + 16 * sizeof(RGB2), 0);
    auto* mi = reinterpret_cast<BITMAPINFO2*>(maskInfo.data());
    std::memcpy(mi, info.data(), sizeof(BITMAPINFOHEADER2));
    mi->cPlanes = 1;
    mi->cBitCount = 4;
    // Zero means the full table of 16 entries, whatever count the copied header carried.
    mi->cclrUsed = 0;
    // The mask strip's own table, so that its pels arrive as they are: black 0, white 15.
    auto* table = reinterpret_cast<RGB2*>(maskInfo.data() + sizeof(BITMAPINFOHEADER2));
    for (std::size_t i = 0; i < 16; ++i)
    {
        const ULONG c = kMaskTable[i];
        // RGB2 starts with blue, so the low byte goes first: 0x800000 becomes blue 0, green 0, red
        // 0x80.
        table[i] = {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
    }
    const HPS ps = WinGetScreenPS(HWND_DESKTOP);
    BITMAPINFOHEADER2 image{}, maskHeader{};
    image.cbFix = maskHeader.cbFix = sizeof image;
    image.cx = maskHeader.cx = h.cx;
    image.cy = maskHeader.cy = h.cy;
    image.cPlanes = own.cPlanes;
    image.cBitCount = own.cBitCount;
    maskHeader.cPlanes = 1;
    maskHeader.cBitCount = 4;
    const HBITMAP loaded =
        GpiCreateBitmap(ps, &image, CBM_INIT, pixels.data(), reinterpret_cast<BITMAPINFO2*>(info.data()));
    // Not attempted when the image failed, so the single test below covers both failures.
    const HBITMAP maskLoaded = loaded ? GpiCreateBitmap(ps, &maskHeader, CBM_INIT, maskBits.data(), mi) : 0;
    if (ps)
        WinReleasePS(ps);
    if (!maskLoaded)
    {
        if (loaded)
            GpiDeleteBitmap(loaded);
        return FALSE;
    }
    // Create calls this before it selects the strip anywhere, so the old bitmap can be deleted
    // without deselecting it first.
    GpiDeleteBitmap(m_strip);
    m_strip = loaded;
    m_mask = maskLoaded;
    return TRUE;
}

ImageStrip::~ImageStrip()
{
    // GPI does not delete a bitmap that is still selected into a presentation space, so the cache
    // has to let go of each one first.
    if (PSCache* cache = GetPSCache())
    {
        cache->DeselectBitmap(m_strip, kStripSlot);
        cache->DeselectBitmap(m_mask, kMaskSlot);
        cache->DeselectBitmap(m_disabled, kOtherSlot);
    }
    for (HBITMAP hbm : {m_strip, m_mask, m_disabled})
        if (hbm)
            GpiDeleteBitmap(hbm);
    delete[] m_flags;
}

// Makes the mask strip on first need, so strips of plain images do without one. Call it before
// writing mask pels, and give up the operation on FALSE.
BOOL ImageStrip::EnsureMask()
{
    if (m_mask)
        return TRUE;
    m_mask = CreateStripBitmap(m_width * m_capacity, m_height, TRUE);
    if (!m_mask)
        return FALSE;
    // Every slot starts transparent-free: black is opaque.
    gfx::BitmapSelection maskPs(m_mask, kMaskSlot);
    Blit(maskPs.GetPS(), 0, 0, m_width * m_capacity, m_height, 0, 0, 0, ROP_ZERO);
    return TRUE;
}

// Enlarges the strip to the right. Existing slots keep their numbers and positions, so slot
// numbers held by callers stay valid. On FALSE nothing has changed.
BOOL ImageStrip::Grow()
{
    const USHORT capacity = GrownCapacity(m_capacity, m_grow);
    // An unchanged capacity means that the strip can grow no further.
    if (capacity == m_capacity || !m_strip)
        return FALSE;
    const HBITMAP strip = CreateStripBitmap(m_width * capacity, m_height, FALSE);
    const HBITMAP mask = m_mask ? CreateStripBitmap(m_width * capacity, m_height, TRUE) : 0;
    // Both new bitmaps must exist before the old ones are touched; otherwise image and mask could
    // end up with different widths.
    if (!strip || (m_mask && !mask))
    {
        if (strip)
            GpiDeleteBitmap(strip);
        if (mask)
            GpiDeleteBitmap(mask);
        return FALSE;
    }
    const LONG oldWidth = m_width * m_capacity;
    for (const auto& [from, to, slot] :
         {std::tuple{m_strip, strip, kStripSlot}, std::tuple{m_mask, mask, kMaskSlot}})
    {
        if (!from)
            continue;
        gfx::BitmapSelection source(from, slot);
        gfx::BitmapSelection target(to, kOtherSlot);
        Blit(target.GetPS(), 0, 0, m_width * capacity, m_height, 0, 0, 0, ROP_ZERO);
        // For slots 16 wide growing from 4 to 8, the old 64 columns go to x 0 to 63 and the
        // columns from 64 on stay black, which is opaque in the mask.
        Blit(target.GetPS(), 0, 0, oldWidth, m_height, source.GetPS(), 0, 0, ROP_SRCCOPY);
    }
    if (PSCache* cache = GetPSCache())
        cache->DeselectBitmap(m_disabled, kOtherSlot);
    for (HBITMAP old : {m_strip, m_mask, m_disabled})
        if (old)
            GpiDeleteBitmap(old);
    m_strip = strip;
    m_mask = mask;
    // The disabled mask has the old width, so it is dropped; the next disabled draw of a masked
    // slot builds it anew.
    m_disabled = 0;
    m_disabledValid = 0;
    // The new slots start with flags 0, that is, free.
    auto* flags = new BYTE[capacity]();
    std::memcpy(flags, m_flags, m_capacity);
    delete[] m_flags;
    m_flags = flags;
    m_capacity = capacity;
    return TRUE;
}

// Finds a slot but does not reserve it: the caller sets the flags and raises m_count once the pels
// are in place. A caller that fails in between therefore loses no slot.
USHORT ImageStrip::TakeSlot()
{
    if (m_count == m_capacity)
    {
        // The first slot gained by growing has the old capacity as its number: a full strip of 4
        // yields slot 4.
        const USHORT first = m_capacity;
        return Grow() ? first : IMAGE_NO_SLOT;
    }
    for (USHORT i = 0; i < m_capacity; ++i)
        if (!(m_flags[i] & IMAGE_SLOT_USED))
            return i;
    return IMAGE_NO_SLOT;
}

USHORT ImageStrip::AddBitmap(const Bitmap& bitmap)
{
    const USHORT slot = TakeSlot();
    if (slot == IMAGE_NO_SLOT || !m_strip)
        return IMAGE_NO_SLOT;
    {
        gfx::BitmapSelection target(m_strip, kStripSlot);
        CopyBitmapIn(target.GetPS(), slot * m_width, m_width, m_height, bitmap);
    }
    // Without the mask flag, mask pels left by an earlier user of the slot are ignored. The
    // disabled mask stays valid too, because DrawImage reads it for masked slots only.
    m_flags[slot] = IMAGE_SLOT_USED;
    ++m_count;
    return slot;
}

USHORT ImageStrip::AddBitmapWithMask(const Bitmap& bitmap, const Bitmap& mask)
{
    const USHORT slot = TakeSlot();
    // The mask strip has to exist before anything is written; on failure the slot has not been
    // marked and stays free.
    if (slot == IMAGE_NO_SLOT || !m_strip || !EnsureMask())
        return IMAGE_NO_SLOT;
    {
        gfx::BitmapSelection target(m_strip, kStripSlot);
        gfx::BitmapSelection maskPs(m_mask, kMaskSlot);
        CopyBitmapIn(target.GetPS(), slot * m_width, m_width, m_height, bitmap);
        CopyBitmapIn(maskPs.GetPS(), slot * m_width, m_width, m_height, mask);
        // The same cut as in Create, limited to this slot: transparent pels must be black in the
        // image.
        Blit(target.GetPS(), slot * m_width, 0, m_width, m_height, maskPs.GetPS(), slot * m_width, 0,
             kAndNotSource);
    }
    m_flags[slot] = IMAGE_SLOT_USED | IMAGE_SLOT_MASK;
    ++m_count;
    m_disabledValid = 0;
    return slot;
}

// Turns the colour into a mask and goes on as for a masked bitmap, so the colour itself is not
// kept. If no mask can be derived, an empty one is passed on.
USHORT ImageStrip::AddBitmapWithColor(const Bitmap& bitmap, const Color& color)
{
    const HBITMAP hbm = Sysdepen::GethBitmap(bitmap);
    HBITMAP derived = 0;
    {
        gfx::BitmapSelection source(hbm, kOtherSlot);
        derived = CreateMaskFromColor(source.GetPS(), hbm, ColorToRGB(color));
    }
    Bitmap mask;
    if (derived)
        Sysdepen::SethBitmap(mask, derived, TRUE);
    return AddBitmapWithMask(bitmap, mask);
}

// Copies an image from another strip, or within this one, into a new slot. The area copied has
// this strip's slot size, so both strips should have slots of the same size.
USHORT ImageStrip::CopySlotFrom(ImageStrip& source, USHORT from)
{
    if (from >= source.m_capacity || !source.m_strip)
        return IMAGE_NO_SLOT;
    // Read before TakeSlot, which may grow this strip and replace its flag array when source is
    // this same strip.
    const BYTE flags = source.m_flags[from];
    const USHORT slot = TakeSlot();
    if (slot == IMAGE_NO_SLOT || !m_strip)
        return IMAGE_NO_SLOT;
    const bool masked = (flags & IMAGE_SLOT_MASK) && source.m_mask;
    if (masked && !EnsureMask())
        return IMAGE_NO_SLOT;
    // Within one strip the same bitmap would have to be selected twice, so CopySlot does the work
    // through a single presentation space.
    if (&source == this)
    {
        CopySlot(slot, from);
        // CopySlot has copied the source's flags; the used bit is added in case the source slot
        // was free.
        m_flags[slot] = static_cast<BYTE>(flags | IMAGE_SLOT_USED);
        ++m_count;
        return slot;
    }
    {
        gfx::BitmapSelection target(m_strip, kStripSlot);
        gfx::BitmapSelection other(source.m_strip, kOtherSlot);
        Blit(target.GetPS(), slot * m_width, 0, m_width, m_height, other.GetPS(), from * source.m_width, 0,
             ROP_SRCCOPY);
    }
    if (masked)
    {
        gfx::BitmapSelection target(m_mask, kMaskSlot);
        gfx::BitmapSelection other(source.m_mask, kOtherSlot);
        Blit(target.GetPS(), slot * m_width, 0, m_width, m_height, other.GetPS(), from * source.m_width, 0,
             ROP_SRCCOPY);
    }
    m_flags[slot] = static_cast<BYTE>(IMAGE_SLOT_USED | (masked ? IMAGE_SLOT_MASK : 0));
    ++m_count;
    m_disabledValid = 0;
    return slot;
}

// Overwrites the target with pels and flags of the source. It leaves m_count alone, so a caller
// that copies into a free slot must count it, as CopySlotFrom does.
void ImageStrip::CopySlot(USHORT target, USHORT source)
{
    if (target >= m_capacity || source >= m_capacity || !m_strip)
        return;
    {
        gfx::BitmapSelection strip(m_strip, kStripSlot);
        Blit(strip.GetPS(), target * m_width, 0, m_width, m_height, strip.GetPS(), source * m_width, 0,
             ROP_SRCCOPY);
    }
    // An unmasked source needs no mask copy: the target loses its mask flag with the flags copied
    // below, and its old mask pels no longer matter.
    if ((m_flags[source] & IMAGE_SLOT_MASK) && m_mask)
    {
        gfx::BitmapSelection mask(m_mask, kMaskSlot);
        Blit(mask.GetPS(), target * m_width, 0, m_width, m_height, mask.GetPS(), source * m_width, 0,
             ROP_SRCCOPY);
    }
    m_flags[target] = m_flags[source];
    m_disabledValid = 0;
}

// Lays the source image over the target image within the strip, as if it were drawn on top. The
// target keeps its own flags when the source is masked.
void ImageStrip::MergeSlot(USHORT target, USHORT source)
{
    if (target >= m_capacity || source >= m_capacity || !m_strip)
        return;
    // An unmasked source covers the target completely, so merging is a plain copy and the result
    // is opaque.
    if (!(m_flags[source] & IMAGE_SLOT_MASK) || !m_mask)
    {
        CopySlot(target, source);
        m_flags[target] = static_cast<BYTE>(m_flags[target] & ~IMAGE_SLOT_MASK);
        return;
    }
    {
        gfx::BitmapSelection strip(m_strip, kStripSlot);
        gfx::BitmapSelection mask(m_mask, kMaskSlot);
        const LONG tx = target * m_width, sx = source * m_width;
        // Clears the target where the source is opaque; the OR that follows puts the source pels
        // there. Where the source is transparent, its mask keeps the target and its black image
        // adds nothing.
        Blit(strip.GetPS(), tx, 0, m_width, m_height, mask.GetPS(), sx, 0, ROP_SRCAND);
        Blit(strip.GetPS(), tx, 0, m_width, m_height, strip.GetPS(), sx, 0, ROP_SRCPAINT);
        // Transparent only where both were.
        if (m_flags[target] & IMAGE_SLOT_MASK)
            Blit(mask.GetPS(), tx, 0, m_width, m_height, mask.GetPS(), sx, 0, ROP_SRCAND);
    }
    m_disabledValid = 0;
}

// Only the flags go; the pels stay until the slot is reused, and the strip does not shrink.
// Freeing a slot twice is harmless to the count, since the second call finds the used bit clear.
void ImageStrip::FreeSlot(USHORT slot)
{
    if (slot >= m_capacity || !(m_flags[slot] & IMAGE_SLOT_USED))
        return;
    m_flags[slot] = 0;
    --m_count;
}

// Image i of the result comes from slots[i], so the caller decides the order. Transparent pels
// read back black, as they are stored. The result is empty if there is nothing to copy or no
// bitmap can be made.
Bitmap ImageStrip::GetStripBitmap(USHORT n, const USHORT* slots)
{
    Bitmap result;
    if (!n || !slots || !m_strip)
        return result;
    const HBITMAP hbm = CreateStripBitmap(m_width * n, m_height, FALSE);
    if (!hbm)
        return result;
    {
        gfx::BitmapSelection target(hbm, kOtherSlot);
        gfx::BitmapSelection strip(m_strip, kStripSlot);
        for (USHORT i = 0; i < n; ++i)
            if (slots[i] < m_capacity)
                Blit(target.GetPS(), i * m_width, 0, m_width, m_height, strip.GetPS(), slots[i] * m_width, 0,
                     ROP_SRCCOPY);
    }
    Sysdepen::SethBitmap(result, hbm, TRUE);
    return result;
}

// The mask counterpart of GetStripBitmap, in the same order; empty when the strip has never needed
// a mask.
Bitmap ImageStrip::GetMaskStripBitmap(USHORT n, const USHORT* slots)
{
    Bitmap result;
    if (!n || !slots || !m_mask)
        return result;
    const HBITMAP hbm = CreateStripBitmap(m_width * n, m_height, TRUE);
    if (!hbm)
        return result;
    {
        gfx::BitmapSelection target(hbm, kOtherSlot);
        gfx::BitmapSelection mask(m_mask, kMaskSlot);
        // Slots without a mask stay opaque (black) so that they read back as they draw.
        Blit(target.GetPS(), 0, 0, m_width * n, m_height, 0, 0, 0, ROP_ZERO);
        for (USHORT i = 0; i < n; ++i)
            if (slots[i] < m_capacity && (m_flags[slots[i]] & IMAGE_SLOT_MASK))
                Blit(target.GetPS(), i * m_width, 0, m_width, m_height, mask.GetPS(), slots[i] * m_width, 0,
                     ROP_SRCCOPY);
    }
    Sysdepen::SethBitmap(result, hbm, TRUE);
    return result;
}

// Builds a mask for the whole strip at once, black where a disabled image is to be painted and
// white where the background shows: at white and at transparent pels.
void ImageStrip::BuildDisabledMask()
{
    if (m_disabled)
    {
        if (PSCache* cache = GetPSCache())
            cache->DeselectBitmap(m_disabled, kOtherSlot);
        GpiDeleteBitmap(m_disabled);
        m_disabled = 0;
    }
    {
        gfx::BitmapSelection strip(m_strip, kStripSlot);
        m_disabled = CreateMaskFromColor(strip.GetPS(), m_strip, 0xFFFFFF);
    }
    if (m_disabled && m_mask)
    {
        gfx::BitmapSelection disabled(m_disabled, kOtherSlot);
        gfx::BitmapSelection mask(m_mask, kMaskSlot);
        // Transparent pels are black in the strip, so the colour test alone would have them
        // painted; ORing in the white of the mask takes them out.
        Blit(disabled.GetPS(), 0, 0, m_width * m_capacity, m_height, mask.GetPS(), 0, 0, ROP_SRCPAINT);
    }
    m_disabledValid = 1;
}

// Draws one slot with its bottom left corner at x, y in the coordinates of hps. The caller's image
// and area attributes are put back afterwards.
void ImageStrip::DrawImage(USHORT slot, HPS hps, LONG x, LONG y, USHORT style)
{
    if (!hps || slot >= m_capacity || !m_strip)
        return;
    const LONG sx = slot * m_width;
    const bool masked = (m_flags[slot] & IMAGE_SLOT_MASK) && m_mask;
    // An unmasked slot is simply copied; the disabled style has no effect on it.
    if (!masked)
    {
        gfx::BitmapSelection strip(m_strip, kStripSlot);
        Blit(hps, x, y, m_width, m_height, strip.GetPS(), sx, 0, ROP_SRCCOPY);
        return;
    }
    IMAGEBUNDLE savedImage{};
    GpiQueryAttrs(hps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, &savedImage);
    IMAGEBUNDLE bw{};
    bw.lColor = 0x000000;
    bw.lBackColor = 0xFFFFFF;
    // GpiBitBlt uses the image colours when one side is monochrome, so they are fixed to black and
    // white in case the caller had set others.
    GpiSetAttrs(hps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &bw);
    if (style & 1)
    {
        // Both are tested because BuildDisabledMask marks its work valid even when no bitmap could
        // be made; the next draw then tries again.
        if (!m_disabledValid || !m_disabled)
            BuildDisabledMask();
        const ULONG areaMask = ABB_COLOR | ABB_BACK_COLOR | ABB_MIX_MODE | ABB_BACK_MIX_MODE | ABB_SYMBOL;
        AREABUNDLE savedArea{};
        GpiQueryAttrs(hps, PRIM_AREA, areaMask, &savedArea);
        gfx::BitmapSelection disabled(m_disabled, kOtherSlot);
        // An embossed look in two passes: the light shape one pel to the right and one down, as y
        // grows upwards, then the dark shape at the exact position. The order matters, since the
        // dark pass must cover the light one where they overlap.
        for (const auto& [colour, dx, dy] :
             {std::tuple{SYSCLR_BUTTONLIGHT, 1L, -1L}, std::tuple{SYSCLR_BUTTONDARK, 0L, 0L}})
        {
            AREABUNDLE area{};
            area.lColor = area.lBackColor = WinQuerySysColor(HWND_DESKTOP, colour, 0);
            // The raster operation paints with the area pattern, so a solid symbol and overpaint
            // mixes are needed to get exactly the system colour.
            area.usMixMode = FM_OVERPAINT;
            area.usBackMixMode = BM_OVERPAINT;
            area.usSymbol = PATSYM_SOLID;
            GpiSetAttrs(hps, PRIM_AREA, areaMask, 0, &area);
            Blit(hps, x + dx, y + dy, m_width, m_height, disabled.GetPS(), sx, 0, kPatternWhereBlack);
        }
        GpiSetAttrs(hps, PRIM_AREA, areaMask, 0, &savedArea);
    }
    else
    {
        gfx::BitmapSelection mask(m_mask, kMaskSlot);
        // An opaque pel is first ANDed to 0 and then takes the image colour from the OR. A
        // transparent one, say 0x123456, survives AND 0xFFFFFF and OR 0 unchanged. Swapping the
        // two steps would erase the image.
        Blit(hps, x, y, m_width, m_height, mask.GetPS(), sx, 0, ROP_SRCAND);
        gfx::BitmapSelection strip(m_strip, kStripSlot);
        Blit(hps, x, y, m_width, m_height, strip.GetPS(), sx, 0, ROP_SRCPAINT);
    }
    GpiSetAttrs(hps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &savedImage);
}

// Takes y from the top of the device down and converts it to GPI's upward axis. Nothing is drawn
// if the device cannot supply a presentation space.
void ImageStrip::DrawOnDevice(USHORT slot, OutputDevice* device, LONG x, LONG y, USHORT style)
{
    if (!device || (!device->GetPS() && !device->AcquirePS()))
        return;
    // On a device 100 high, an image 16 high at y 10 gets its bottom edge at 100 - 16 - 10 = 74,
    // which leaves ten rows above it.
    DrawImage(slot, device->GetPS(), x, device->GetOutputSizePixel().Height() - m_height - y, style);
}

// Draws a whole plain bitmap without a strip. Here y is already the bottom edge, and the disabled
// style gives a halftone instead of the embossed look.
void DrawBitmapOnPS(HPS hps, LONG x, LONG y, const Bitmap& bitmap, USHORT style)
{
    if (!bitmap)
        return;
    const POINTL at{x, y};
    // The null rectangle selects the entire bitmap; the two colours matter for monochrome bitmaps
    // only.
    WinDrawBitmap(hps, Sysdepen::GethBitmap(bitmap), nullptr, &at, CLR_BLACK, CLR_WHITE,
                  (style & 1) ? DBM_HALFTONE : DBM_NORMAL);
}
