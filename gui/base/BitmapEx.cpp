/*
 * Pairs a bitmap with a kind that tells which further member counts: the colour, the mask or
 * neither. Drawing branches on that kind and on the device type. A masked bitmap is composed in a
 * virtual device: the background is copied in, the mask cuts a hole with AND, the bitmap fills it
 * with OR, and the result goes back in one transfer. Comparison and streaming follow the same
 * kind.
 */
#include "gui/base/BitmapEx.h"

#include "gui/base/Brush.h"
#include "gui/base/Image.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/VirtualDevice.h"
#include "tools/stream/LuStream.h"

#include <cstdlib>

namespace
{
constexpr ULONG kMark1 = 0x25091962;
constexpr ULONG kMark2 = 0xACB20201;

// The work device for a transparent draw: white, sized in pixels; FALSE when it cannot be sized.
BOOL PrepareWork(VirtualDevice& work, const Size& pixels)
{
    work.SetBackgroundBrush(Brush(Color(0xFFFF, 0xFFFF, 0xFFFF)));
    return work.SetOutputSizePixel(pixels, TRUE);
}

// Negative extents: the rectangle lies before the point (as the device's own mirrored drawing
// puts it) and the bitmap is drawn mirrored into it from the work area's far edge.
void Mirror(LONG& at, LONG& extent, LONG& origin)
{
    origin = 0;
    if (extent < 0)
    {
        // The position and the origin need the extent while it is still negative, so its sign is
        // flipped last. At 100 with extent -30 becomes at 70, origin 30, extent 30; drawing from
        // 30 with width -30 then fills the work area back to 0.
        at += extent;
        origin = -extent;
        extent = -extent;
    }
}
} // namespace

BitmapEx::BitmapEx() : m_transparentColor(0, 0, 0) {}

BitmapEx::BitmapEx(const Bitmap& bitmap)
    : m_size(bitmap.GetSizePixel()), m_bitmap(bitmap), m_transparentColor(0, 0, 0)
{
}

BitmapEx::BitmapEx(const Bitmap& bitmap, const Bitmap& mask)
    : m_size(bitmap.GetSizePixel()), m_bitmap(bitmap), m_mask(mask), m_transparentColor(0, 0, 0),
      m_kind(!mask ? TRANSPARENT_NONE : TRANSPARENT_BITMAP)
{
}

BitmapEx::BitmapEx(const Bitmap& bitmap, const Color& transparentColor)
    : m_size(bitmap.GetSizePixel()), m_bitmap(bitmap), m_transparentColor(transparentColor),
      m_kind(TRANSPARENT_COLOR)
{
}

BitmapEx& BitmapEx::operator=(const BitmapEx& other)
{
    if (this == &other)
        return *this;
    m_size = other.m_size;
    m_bitmap = other.m_bitmap;
    m_mask = other.m_mask;
    m_transparentColor = other.m_transparentColor;
    m_kind = other.m_kind;
    return *this;
}

void BitmapEx::Clear()
{
    // The colour keeps its old value: with kind 0, drawing, comparison and streaming do not look
    // at it.
    m_bitmap = Bitmap();
    m_size = Size();
    m_kind = TRANSPARENT_NONE;
    m_mask = Bitmap();
}

bool BitmapEx::operator==(const BitmapEx& other) const
{
    if (m_kind != other.m_kind || m_bitmap != other.m_bitmap || m_size != other.m_size)
        return false;
    // Just the member the kind selects is compared, so a leftover mask or colour does not make two
    // bitmaps differ.
    if (m_kind == TRANSPARENT_COLOR)
        return m_transparentColor == other.m_transparentColor;
    if (m_kind == TRANSPARENT_BITMAP)
        return m_mask == other.m_mask;
    return true;
}

void BitmapEx::Draw(OutputDevice* device, const Point& point) const
{
    if (!device)
        return;
    const DeviceKind type = device->GetOutDevType();
    switch (m_kind)
    {
    case TRANSPARENT_NONE:
        device->DrawBitmap(point, m_bitmap);
        return;
    case TRANSPARENT_COLOR:
        // Printers take the bitmap opaque.
        if (type == OUTDEV_WINDOW || type == OUTDEV_VIRDEV)
            LuDrawImage(device, point, Image(m_bitmap, m_transparentColor), 0);
        else
            device->DrawBitmap(point, m_bitmap);
        return;
    default:
        break;
    }
    const Size pixels = m_bitmap.GetSizePixel();
    VirtualDevice work(*device);
    if (!PrepareWork(work, pixels))
        return;
    const Size logic = device->PixelToLogic(pixels);
    // A printer's surface is not read back; there the work area stays white, so the transparent
    // parts come out white.
    if (type != OUTDEV_PRINTER)
        work.DrawOutDev(Point(0, 0), pixels, point, logic, *device);
    // White mask pixels keep the background and black ones clear it; OR then adds the bitmap,
    // which is black where the mask is white. For one channel, background 0x5A under mask 0xFF
    // stays 0x5A; under mask 0 it becomes 0 and takes the bitmap's 0x30.
    work.SetRasterOp(ROP_AND);
    work.DrawBitmap(Point(0, 0), m_mask);
    work.SetRasterOp(ROP_OR);
    work.DrawBitmap(Point(0, 0), m_bitmap);
    work.SetRasterOp(ROP_OVERPAINT);
    device->DrawOutDev(point, logic, Point(0, 0), pixels, work);
}

void BitmapEx::Draw(OutputDevice* device, const Point& point, const Size& size) const
{
    if (!device)
        return;
    const DeviceKind type = device->GetOutDevType();
    // Printers take the bitmap opaque, without its mask or colour.
    if (m_kind == TRANSPARENT_NONE || (type != OUTDEV_WINDOW && type != OUTDEV_VIRDEV))
    {
        device->DrawBitmap(point, size, m_bitmap);
        return;
    }
    LONG x = point.X(), y = point.Y(), w = size.Width(), h = size.Height(), ox = 0, oy = 0;
    Mirror(x, w, ox);
    Mirror(y, h, oy);
    const Point at(x, y);
    const Size extent(w, h);
    VirtualDevice work(*device);
    MapMode mapMode = device->GetMapMode();
    // With the origin at zero, (0,0) is the work area's corner while the scale stays the device's,
    // so a logical extent covers as many pixels in both.
    mapMode.SetOrigin(Point(0, 0));
    work.SetMapMode(mapMode);
    const Size pixels = device->LogicToPixel(extent);
    if (!PrepareWork(work, Size(std::abs(pixels.Width()), std::abs(pixels.Height()))))
        return;
    if (m_kind == TRANSPARENT_COLOR)
    {
        // The image call below takes no size, so the bitmap is scaled and mirrored here first and
        // read back at its final extent.
        work.DrawBitmap(Point(ox, oy), size, m_bitmap);
        const Bitmap drawn = work.GetBitmap(Point(0, 0), extent);
        LuDrawImage(device, at, Image(drawn, m_transparentColor), 0);
        return;
    }
    work.DrawOutDev(Point(0, 0), extent, at, extent, *device);
    work.SetRasterOp(ROP_AND);
    work.DrawBitmap(Point(ox, oy), size, m_mask);
    work.SetRasterOp(ROP_OR);
    work.DrawBitmap(Point(ox, oy), size, m_bitmap);
    work.SetRasterOp(ROP_OVERPAINT);
    device->DrawOutDev(at, extent, Point(0, 0), extent, work);
}

LuStream& operator<<(LuStream& stream, const BitmapEx& bitmapEx)
{
    bitmapEx.GetBitmap().Write(stream, TRUE);
    stream << kMark1 << kMark2 << static_cast<BYTE>(bitmapEx.GetTransparentType());
    if (bitmapEx.GetTransparentType() == TRANSPARENT_BITMAP)
        bitmapEx.GetMask().Write(stream, TRUE);
    else if (bitmapEx.GetTransparentType() == TRANSPARENT_COLOR)
        stream << bitmapEx.GetTransparentColor();
    return stream;
}
