/*
 * Turns a byte stream of drawing orders into calls on an OutputDevice. ExecuteRun cuts the bytes
 * into orders with OrderFrame, and ExecuteOrder points the cursor (m_data, m_length, m_at) at one
 * order's data and dispatches on its code. Colours, font, cell, angle and current position persist
 * between orders and runs, so SetWindow and the colour table must be set before the orders that
 * depend on them. Lines gather in m_areaPolygon or m_path while an area or path is open; a closed
 * path is kept under its id until a later order draws it.
 */
#include "gui/base/GocaInterpreter.h"

#include "gui/base/FixMath.h"
#include "gui/base/OutputDevice.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Polygon counts are USHORT, so points beyond 65535 in total are dropped instead of wrapping the
// count: with 65530 points in the target and 10 in the source, 5 are appended.
void AppendPoints(Polygon& target, const Polygon& source)
{
    const USHORT old = target.GetSize();
    const USHORT n = static_cast<USHORT>(std::min<ULONG>(source.GetSize(), 0xFFFFu - old));
    if (n == 0)
        return;
    target.SetSize(static_cast<USHORT>(old + n));
    for (USHORT i = 0; i < n; ++i)
        target.SetPoint(source.GetPoint(i), static_cast<USHORT>(old + i));
}
} // namespace

GocaInterpreter::GocaInterpreter(OutputDevice& device) : m_device(device) {}

// Coordinates are shifted right by `shift` after the origin is applied; `coords32` selects 4-byte
// instead of 2-byte coordinates and so also changes how many points Lines finds in an order.
void GocaInterpreter::SetWindow(LONG left, LONG bottom, LONG height, int shift, BOOL coords32)
{
    m_left = left;
    m_bottom = bottom;
    m_height = height;
    m_shift = shift;
    m_coords32 = coords32;
}

void GocaInterpreter::SetTableColor(ULONG index, const Color& color)
{
    // Bounds the table at 0x20000 entries, as the resize below follows whatever index is passed.
    if (index > 0x1FFFF)
        return;
    // Entry 0 is white and other gaps are black. If index 3 is the first one set, the table
    // becomes white, black, black, `color`.
    if (m_table.empty() && index != 0)
        m_table.push_back(Color(0xFFFF, 0xFFFF, 0xFFFF));
    if (m_table.size() <= index)
        m_table.resize(index + 1, Color(0, 0, 0));
    m_table[index] = color;
}

Color GocaInterpreter::TableColor(ULONG index) const
{
    return index < m_table.size() ? m_table[index] : Color(0, 0, 0);
}

// The code byte alone decides where the length comes from. 0xFE (two-byte code) and 0xF3 carry a
// 16-bit length, high byte first, unlike the little-endian values in the data. 0x36 and 0x76 have
// two data bytes, codes below 0x80 with bit 0x08 set have one, 0x00 and 0xFF none, and the rest
// state it in the second byte: 21 04 gives header 2, length 4. Use the outputs only after TRUE.
BOOL GocaInterpreter::OrderFrame(const BYTE* run, ULONG size, ULONG& header, ULONG& length)
{
    if (size == 0)
        return FALSE;
    const BYTE code = run[0];
    header = 1;
    length = 0;
    if (code == 0xFE || code == 0xF3)
    {
        header = code == 0xFE ? 2 : 1;
        if (size < header + 2)
            return FALSE;
        length = static_cast<ULONG>(run[header]) << 8 | run[header + 1];
        header += 2;
    }
    else if (code == 0x36 || code == 0x76)
        length = 2;
    else if (!(code & 0x80) && (code & 0x08))
        length = 1;
    else if (code == 0x00 || code == 0xFF)
        length = 0;
    else
    {
        if (size < 2)
            return FALSE;
        length = run[1];
        header = 2;
    }
    // Added in 64 bits so that the sum cannot wrap and let an oversized length pass.
    return static_cast<std::uint64_t>(header) + length <= size;
}

ULONG GocaInterpreter::ExecuteRun(const BYTE* run, ULONG size)
{
    ULONG pos = 0, header = 0, length = 0;
    while (pos < size && OrderFrame(run + pos, size - pos, header, length))
    {
        ExecuteOrder(run + pos, header, length);
        // The header is at least one byte, so the loop moves forward even on orders without data.
        pos += header + length;
    }
    return pos;
}

// Past the end this gives 0 and leaves m_at alone; callers that must tell a missing value from a
// zero one ask Has first.
BYTE GocaInterpreter::Byte()
{
    return Has(1) ? m_data[m_at++] : 0;
}

ULONG GocaInterpreter::U16()
{
    // The low byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated.
    const ULONG lo = Byte();
    return lo | static_cast<ULONG>(Byte()) << 8;
}

ULONG GocaInterpreter::U32()
{
    const ULONG lo = U16();
    return lo | U16() << 16;
}

// On failure `v` keeps its value and nothing is consumed. The cast to SHORT extends the sign of
// the short form, so FF FF reads as -1.
BOOL GocaInterpreter::Coord(LONG& v)
{
    if (!Has(m_coords32 ? 4 : 2))
        return FALSE;
    v = m_coords32 ? static_cast<LONG>(U32()) : static_cast<SHORT>(U16());
    return TRUE;
}

// Maps from a y-up picture to the device's y-down one. With left 100, bottom 0, height 1000 and
// shift 1, the point (300, 200) becomes (100, 400). `p` is written only when both coordinates were
// there, so callers can preload a default.
BOOL GocaInterpreter::ReadPoint(Point& p)
{
    LONG x, y;
    if (!Coord(x) || !Coord(y))
        return FALSE;
    // 64-bit arithmetic keeps the differences from overflowing with 32-bit coordinates; the result
    // is then clamped back to LONG range.
    const std::int64_t mx = (static_cast<std::int64_t>(x) - m_left) >> m_shift;
    const std::int64_t my = (static_cast<std::int64_t>(m_bottom) + m_height - y) >> m_shift;
    p = Point(static_cast<LONG>(std::clamp<std::int64_t>(mx, INT32_MIN, INT32_MAX)),
              static_cast<LONG>(std::clamp<std::int64_t>(my, INT32_MIN, INT32_MAX)));
    return TRUE;
}

// Extents are only scaled: no origin is subtracted and y is not flipped, so a positive height
// still means upward.
BOOL GocaInterpreter::ReadSize(Size& s)
{
    LONG w, h;
    if (!Coord(w) || !Coord(h))
        return FALSE;
    s = Size(w >> m_shift, h >> m_shift);
    return TRUE;
}

// Changes the foreground colours only; background colours and mixes stay as they are.
void GocaInterpreter::SetAll(const Color& color)
{
    m_line.color = m_char.color = m_marker.color = m_area.color = m_image.color = color;
}

Color GocaInterpreter::Special(BYTE value) const
{
    return value == 2 || value == 4 ? Color(COL_WHITE) : Color(COL_BLACK);
}

void GocaInterpreter::ApplyPen(BOOL visible)
{
    const Pen pen = visible ? Pen(m_line.color, 0, PEN_SOLID) : Pen(PEN_NULL);
    // Setting the pen only when it differs keeps repeated pen changes out of the recording.
    if (pen != m_device.GetPen())
        m_device.SetPen(pen);
}

void GocaInterpreter::ApplyBrush(BOOL filled)
{
    const Brush brush = filled ? Brush(m_area.color, BRUSH_SOLID) : Brush(BRUSH_NULL);
    if (!(brush == m_device.GetFillInBrush()))
        m_device.SetFillInBrush(brush);
}

// The data is a list of points, preceded by the start point if `given`; otherwise the line starts
// at the current position. An open area takes the points before an open path does, and only with
// neither open is the line drawn at once.
void GocaInterpreter::Lines(BOOL given)
{
    Point start = m_position;
    if (given && !ReadPoint(start))
        return;
    // Only whole points count. With 16-bit coordinates and 12 data bytes, a given start takes 4
    // and leaves n = 2, so the polygon has 3 points. This count is also why ReadPoint needs no
    // check in the loop.
    const ULONG n = (m_length - m_at) / (m_coords32 ? 8 : 4);
    Polygon polygon(static_cast<USHORT>(std::min<ULONG>(n + 1, 0xFFFF)));
    polygon.SetPoint(start, 0);
    for (USHORT i = 1; i < polygon.GetSize(); ++i)
    {
        Point p;
        ReadPoint(p);
        polygon.SetPoint(p, i);
    }
    const Point last = polygon.GetPoint(static_cast<USHORT>(polygon.GetSize() - 1));
    if (m_areaDepth > 0)
        AppendPoints(m_areaPolygon, polygon);
    else if (m_pathDepth > 0)
    {
        const USHORT count = m_path.Count();
        const Polygon* tail = count ? &m_path[static_cast<USHORT>(count - 1)] : nullptr;
        // A line that starts where the path's last polygon ended continues that polygon; otherwise
        // it opens a new one.
        if (!tail || tail->GetSize() == 0 ||
            tail->GetPoint(static_cast<USHORT>(tail->GetSize() - 1)) != start)
            m_path.Insert(polygon);
        else
        {
            Polygon joined = *tail;
            // The shared point is left out: a tail ending at (5,5) followed by (5,5), (9,5) gains
            // only (9,5).
            Polygon rest(static_cast<USHORT>(polygon.GetSize() - 1));
            for (USHORT i = 1; i < polygon.GetSize(); ++i)
                rest.SetPoint(polygon.GetPoint(i), static_cast<USHORT>(i - 1));
            AppendPoints(joined, rest);
            m_path.Replace(joined, static_cast<USHORT>(count - 1));
        }
    }
    else
    {
        ApplyPen(TRUE);
        m_device.DrawPolyLine(polygon);
    }
    m_position = last;
}

// `a` and `b` are opposite corners, and the current position ends at `b`. In an open path only the
// four corners are added, without the rounding or the flags.
void GocaInterpreter::Box(BOOL given)
{
    const BYTE flags = Byte();
    Byte();
    Point a = m_position, b;
    LONG h = 0, v = 0;
    if ((given && !ReadPoint(a)) || !ReadPoint(b))
        return;
    // The two corner axes may be missing; h and v then stay 0 and the corners are square.
    Coord(h);
    Coord(v);
    if (m_pathDepth > 0)
    {
        const Point corners[4] = {a, Point(b.X(), a.Y()), b, Point(a.X(), b.Y())};
        m_path.Insert(Polygon(4, corners));
    }
    else
    {
        ApplyPen((flags & 0x20) != 0);
        ApplyBrush((flags & 0x40) != 0);
        // The data holds full axes while DrawRect is given halves.
        m_device.DrawRect(Rectangle(a, b), static_cast<ULONG>(h / 2), static_cast<ULONG>(v / 2));
    }
    m_position = b;
}

void GocaInterpreter::PathDraw(BOOL fill)
{
    // Skips are capped at m_length: remaining bytes are computed as the unsigned m_length - m_at,
    // which would wrap to a huge count if m_at ran past the end.
    m_at = std::min(m_length, m_at + 2);
    const PolyPolygon* path = m_paths.Find(U32());
    if (!path)
        return;
    // Filling uses no pen and stroking uses no brush, so one stored path can serve both.
    ApplyPen(!fill);
    ApplyBrush(fill);
    m_device.DrawPolyPolygon(*path);
}

// All data after the optional point is the text. Without `move` the current position stays put,
// even when a point was given.
void GocaInterpreter::Text(BOOL given, BOOL move)
{
    Point at = m_position;
    if (given && !ReadPoint(at))
        return;
    const ULONG n = std::min<ULONG>(m_length - m_at, 0xFFFF);
    const String text(reinterpret_cast<const char*>(m_data + m_at), static_cast<USHORT>(n));
    m_at += n;
    DrawCharString(at, text, move);
}

void GocaInterpreter::ExtendedText(BOOL given)
{
    Point at = m_position, unused;
    if (given && !ReadPoint(at))
        return;
    m_at = std::min(m_length, m_at + 2);
    // The two points are read only to step over them; if either is missing, no text is drawn.
    if (!ReadPoint(unused) || !ReadPoint(unused) || !Has(2))
        return;
    // The stated length is cut to the data.
    const ULONG stated = U16();
    const ULONG n = std::min(stated, m_length - m_at);
    const String text(reinterpret_cast<const char*>(m_data + m_at),
                      static_cast<USHORT>(std::min<ULONG>(n, 0xFFFF)));
    DrawCharString(at, text, FALSE);
}

void GocaInterpreter::Image()
{
    m_at = std::min(m_length, m_at + 4);
    if (!Has(4))
        return;
    const ULONG name = U32();
    m_at = std::min(m_length, m_at + 4);
    Point p1, p2;
    if (!ReadPoint(p1) || !ReadPoint(p2))
        return;
    const Bitmap* bitmap = m_images.Find(name);
    // After the flip in ReadPoint p1 is the lower left and p2 the upper right corner. For p1 =
    // (10, 90) and p2 = (60, 40) the bitmap goes to (10, 40) with size 50 x 50.
    if (bitmap)
        m_device.DrawBitmap(Point(p1.X(), p2.Y()), Size(p2.X() - p1.X(), p1.Y() - p2.Y()), *bitmap);
}

// Sets one attribute of one primitive. Flag 0x80 takes the default and reads no value; an unknown
// primitive or a value cut short leaves the attributes unchanged.
void GocaInterpreter::IndividualAttribute()
{
    const BYTE attribute = Byte(), primitive = Byte(), flags = Byte();
    GocaAttributes* target = nullptr;
    switch (primitive)
    {
    case 1:
        target = &m_line;
        break;
    case 2:
        target = &m_char;
        break;
    case 3:
        target = &m_marker;
        break;
    case 4:
        target = &m_area;
        break;
    case 5:
        target = &m_image;
        break;
    default:
        return;
    }
    const GocaAttributes& def = m_default;
    switch (attribute)
    {
    case 1:
    case 2:
    {
        Color c = attribute == 1 ? def.color : def.backColor;
        if (!(flags & 0x80))
        {
            if (!Has((flags & 0x40) ? 1 : 3))
                return;
            if (flags & 0x40)
                c = Special(Byte());
            else
            {
                const BYTE b = Byte(), g = Byte(), r = Byte();
                // Multiplying by 257 spreads 8 bits over the full 16: 0xFF becomes 0xFFFF and 0x80
                // becomes 0x8080.
                c = Color(static_cast<USHORT>(r * 257), static_cast<USHORT>(g * 257),
                          static_cast<USHORT>(b * 257));
            }
        }
        (attribute == 1 ? target->color : target->backColor) = c;
        break;
    }
    case 3:
    case 4:
    {
        ULONG mix = attribute == 3 ? def.mix : def.backMix;
        if (!(flags & 0x80))
        {
            if (!Has(1))
                return;
            mix = Byte();
        }
        (attribute == 3 ? target->mix : target->backMix) = mix;
        break;
    }
    default:
        break;
    }
}

BOOL GocaInterpreter::ExecuteOrder(const BYTE* order, ULONG header, ULONG length)
{
    ULONG code = order[0];
    // Two-byte codes are folded into one value, so FE F0 is matched as 0xFEF0 below.
    if (code == 0xFE && header >= 2)
        code = 0xFE00 | order[1];
    m_data = order + header;
    m_length = length;
    m_at = 0;
    switch (code)
    {
    case 0x21:
    case 0x61:
        ReadPoint(m_position);
        break;
    case 0xC1:
        Lines(TRUE);
        break;
    case 0x81:
        Lines(FALSE);
        break;
    case 0xC0:
        Box(TRUE);
        break;
    case 0x80:
        Box(FALSE);
        break;
    case 0x0A:
    case 0x4A:
        if (Has(1))
            SetAll(TableColor(Byte()));
        if (code == 0x4A)
            ++m_stack;
        break;
    case 0x26:
    case 0x66:
    {
        if (!Has(2))
            break;
        // Little-endian like every value inside the data: 0xFF03 comes as 03 FF.
        const ULONG v = U16(), hi = v >> 8, lo = v & 0xFF;
        // 0xFF00 has to be caught before the general 0xFF test, which would otherwise look up
        // table entry 0 instead of taking the default.
        if (v == 0 || (hi == 0xFF && lo == 0))
            SetAll(m_default.color);
        else if (v == 7)
            SetAll(Color(COL_WHITE));
        else if (v == 8)
            SetAll(Color(COL_BLACK));
        else if (hi == 0xFF)
            SetAll(TableColor(lo));
        else
            SetAll(Color(0, 0, 0));
        if (code == 0x66)
            ++m_stack;
        break;
    }
    case 0xA6:
    case 0xE6:
    {
        if (!Has(1))
            break;
        const BYTE flags = Byte();
        if (flags & 0x80)
            SetAll(m_default.color);
        else if (Has(3))
        {
            const ULONG v = U16() | static_cast<ULONG>(Byte()) << 16;
            // Special values outside these four fall through to the colour table, as do values
            // without flag 0x40.
            if ((flags & 0x40) && (v == 1 || v == 5))
                SetAll(Color(COL_BLACK));
            else if ((flags & 0x40) && (v == 2 || v == 4))
                SetAll(Color(COL_WHITE));
            else
                SetAll(TableColor(v & 0xFFFF));
        }
        if (code == 0xE6)
            ++m_stack;
        break;
    }
    case 0x14:
    case 0x54:
        IndividualAttribute();
        if (code == 0x54)
            ++m_stack;
        break;
    case 0x68:
        // Areas nest by count: only the outermost begin clears the polygon and reads the flags,
        // and only its matching end closes the area.
        if (m_areaDepth == 0)
        {
            m_areaPolygon = Polygon();
            const BYTE flags = Byte();
            m_areaBoundary = (flags & 0x40) != 0;
            m_areaFillMode = (flags & 0x20) != 0;
        }
        ++m_areaDepth;
        break;
    case 0x60:
        // Testing the depth first keeps a stray end from driving it negative.
        if (m_areaDepth > 0 && --m_areaDepth == 0)
        {
            // An area closed inside an open path becomes part of that path and is not drawn here.
            if (m_pathDepth > 0)
                m_path.Insert(m_areaPolygon);
            else
            {
                ApplyPen(m_areaBoundary);
                ApplyBrush(TRUE);
                m_device.DrawPolygon(m_areaPolygon);
            }
            m_areaPolygon = Polygon();
        }
        break;
    case 0xD0:
        if (m_pathDepth == 0)
        {
            m_path = PolyPolygon();
            m_at = std::min(m_length, m_at + 2);
            m_pathId = Has(4) ? U32() : 0;
        }
        ++m_pathDepth;
        break;
    case 0x7F:
        if (m_pathDepth > 0 && --m_pathDepth == 0)
        {
            // Add puts the new entry in front, so a path defined again under the same id hides the
            // earlier one in later lookups.
            m_paths.Add(m_pathId, m_path);
            m_path = PolyPolygon();
            m_pathId = 0;
        }
        break;
    case 0xD7:
        PathDraw(TRUE);
        break;
    case 0xD4:
        PathDraw(FALSE);
        break;
    case 0xD6:
        Image();
        break;
    case 0xC3:
        Text(TRUE, FALSE);
        break;
    case 0x83:
        Text(FALSE, FALSE);
        break;
    case 0xF1:
        Text(TRUE, TRUE);
        break;
    case 0xB1:
        Text(FALSE, TRUE);
        break;
    case 0xFEF0:
        ExtendedText(TRUE);
        break;
    case 0xFEB0:
        ExtendedText(FALSE);
        break;
    case 0x33:
    case 0x03:
    {
        Size s;
        if (!ReadSize(s))
            break;
        // What follows the size is optional. With 2 or 3 bytes left they are read as the flags
        // straight away, with 4 or 5 there are no flags, and from 6 on the flags come after the
        // four skipped bytes.
        if (m_length - m_at >= 4)
            m_at += 4;
        const BOOL hasFlags = m_length - m_at >= 2;
        const ULONG flags = hasFlags ? U16() : 0;
        m_cell = hasFlags && !(flags & 0x8000) && s.Width() == 0 && s.Height() == 0 ? m_defaultCell : s;
        break;
    }
    case 0x34:
    case 0x74:
    {
        Size s;
        if (!ReadSize(s))
            break;
        // A zero vector has no direction and means horizontal text, so m_angle is never (0, 0).
        m_angle = s.Width() == 0 && s.Height() == 0 ? Point(1, 0) : Point(s.Width(), s.Height());
        break;
    }
    case 0x38:
    case 0x78:
    {
        if (!Has(1))
            break;
        const Font* font = m_fonts.Find(Byte());
        // An id without a font falls back to a default Font instead of keeping the previous one.
        m_font = font ? *font : Font();
        break;
    }
    case 0x09:
    case 0x23:
    case 0x48:
    case 0x4C:
    case 0x4D:
    case 0x51:
    case 0x55:
    case 0x58:
    case 0x59:
    case 0x5A:
    case 0x5B:
    case 0x62:
    case 0x64:
    case 0x65:
    case 0x67:
    case 0x69:
    case 0x77:
    case 0x7B:
    case 0x7C:
    case 0xE0:
        ++m_stack;
        break;
    // Other codes are passed over without harm to the rest of the run, since OrderFrame has
    // already measured them.
    default:
        break;
    }
    return TRUE;
}

// Draws with the current font, cell, angle and character colour. The orientation is in tenths of a
// degree, counter-clockwise; the axis directions are set exactly and other angles are computed.
void GocaInterpreter::DrawCharString(const Point& position, const String& text, BOOL move)
{
    const LONG x = m_angle.X(), y = m_angle.Y();
    SHORT orientation;
    // On the y axis as the general rule turns: upward (y > 0 in the picture) 900, downward 2700.
    if (x == 0 && y > 0)
        orientation = 900;
    else if (x == 0 && y < 0)
        orientation = 2700;
    else if (y == 0 && x < 0)
        orientation = 1800;
    else if (y == 0)
        orientation = 0;
    else
    {
        // The angle wants 16-bit components: larger ones are scaled down together.
        LONG ax = x, ay = y;
        // Halving both components keeps their ratio nearly unchanged: (100000, 50000) goes through
        // (50000, 25000) to (25000, 12500).
        while (ax > 32767 || ax < -32768 || ay > 32767 || ay < -32768)
        {
            ax /= 2;
            ay /= 2;
        }
        const LONG a = FixAngle(static_cast<SHORT>(ax), static_cast<SHORT>(ay));
        // A full turn is 65536 units here, so 8192 becomes 450, or 45 degrees.
        orientation = static_cast<SHORT>(a * 3600 / 65536);
    }
    // Colour, orientation and size go on a copy, so m_font stays as the font order selected it.
    Font font = m_font;
    font.SetColor(m_char.color);
    font.SetLineOrientation(orientation);
    font.SetSize(m_cell);
    if (!(font == m_device.GetFont()))
        m_device.SetFont(font);
    m_device.DrawText(position, text, 0, 0xFFFF);
    if (!move)
        return;
    // Along the angle: dx = w * x / len, dy = -w * y / len (the device's y runs downwards).
    const Size size = m_device.GetTextSize(text, 0, 0xFFFF);
    LONG ax = x, ay = y;
    while (ax > 32767 || ax < -32768 || ay > 32767 || ay < -32768)
    {
        ax /= 2;
        ay /= 2;
    }
    // With both components in 16-bit range the sum of squares is at most 2^31, which still fits a
    // ULONG.
    const std::int64_t length = FixIntSqrt(
        static_cast<ULONG>(static_cast<std::int64_t>(ax) * ax + static_cast<std::int64_t>(ay) * ay));
    if (length == 0)
        return;
    const std::int64_t w = size.Width();
    // For angle (3, 4) and text width 100 the length is 5, so the position moves by 60 in x and by
    // -80 in y, which is up on the device.
    m_position = Point(static_cast<LONG>(position.X() + w * ax / length),
                       static_cast<LONG>(position.Y() - w * ay / length));
}
