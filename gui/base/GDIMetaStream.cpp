// The "LUGDI" stream form of a GDIMetaFile: magic, a 42-byte header and one record per action,
// all little-endian. The reader trusts no count: each is checked against the bytes the stream
// still holds and the limits of the value it fills before anything is allocated.
#include "gui/base/BmpFile.h"
#include "gui/base/GDIActionAccess.h"
#include "gui/base/GDIMetaFile.h"
#include "gui/base/SysMetaFile.h"
#include "gui/base/System.h"
#include "gui/base/VirtualDevice.h"
#include "tools/error/ErrCode.h"
#include "tools/stream/LuStream.h"
#include "tools/text/CharSet.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

using A = GDIActionAccess;

namespace
{
// Five separate characters with no zero byte after them, so sizeof kMagic is 5 both when the magic
// is written and when it is compared.
constexpr char kMagic[5] = {'L', 'U', 'G', 'D', 'I'};
constexpr ULONG kBadFormat = 525;
// Stands for COL_LIGHTGRAY in the three colour words of a brush. RecordOut::BrushRgb writes it and
// RecordIn::BrushRgb turns it back, so both must change together.
constexpr USHORT kLightGreyWord = 0xC000;
constexpr ULONG kFaceNameBytes = 32;
// The smallest record: its type word and size field.
constexpr ULONG kMinRecord = 6;

// Keeps an error that is already set, so the caller sees the first cause and not the format error
// that follows from it.
void SetFormatError(LuStream& stream)
{
    if (!stream.GetError())
        stream.SetError(kBadFormat);
}

// Little-endian record builder; one Write per record.
class RecordOut
{
public:
    // Starts a record by dropping the bytes of the one before, so one RecordOut can serve a whole
    // run of records. The size is written as 0 for now because it is known only in End.
    void Begin(USHORT type)
    {
        m_bytes.clear();
        U16(type);
        // Always 2 here, since the type word is the only thing in the buffer.
        m_sizeAt = m_bytes.size();
        U32(0);
    }
    void U16(USHORT v)
    {
        m_bytes.push_back(static_cast<BYTE>(v));
        m_bytes.push_back(static_cast<BYTE>(v >> 8));
    }
    void U32(ULONG v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    // The cast keeps the bit pattern, so -1 travels as FF FF FF FF and RecordIn::I32 gets it back
    // with the opposite cast.
    void I32(LONG v) { U32(static_cast<ULONG>(v)); }
    void Byte(BYTE v) { m_bytes.push_back(v); }
    void Bytes(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const BYTE*>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
    }
    void Pt(const Point& p)
    {
        I32(p.X());
        I32(p.Y());
    }
    void Sz(const Size& s)
    {
        I32(s.Width());
        I32(s.Height());
    }
    // The corner values are stored as they are, not as position and size, so the empty markers in
    // right and bottom survive the trip.
    void Rect(const Rectangle& r)
    {
        I32(r.Left());
        I32(r.Top());
        I32(r.Right());
        I32(r.Bottom());
    }
    void Rgb(const Color& c)
    {
        U16(c.GetRed());
        U16(c.GetGreen());
        U16(c.GetBlue());
    }
    // The test is on the colour name, not on the channel values: a brush colour that has the name
    // COL_LIGHTGRAY is stored as three marker words, any other as its own red, green and blue.
    void BrushRgb(const Color& c)
    {
        if (c.GetColorName() == COL_LIGHTGRAY)
        {
            U16(kLightGreyWord);
            U16(kLightGreyWord);
            U16(kLightGreyWord);
        }
        else
            Rgb(c);
    }
    // Takes 4 + 8 * n bytes: the count as 32 bits, then x and y of each point. RecordIn::Poly
    // relies on the 8 bytes per point when it checks the count.
    void Poly(const Polygon& polygon)
    {
        U32(polygon.GetSize());
        for (USHORT i = 0; i < polygon.GetSize(); ++i)
            Pt(polygon.GetPoint(i));
    }
    void PolyPoly(const PolyPolygon& polyPolygon)
    {
        U32(polyPolygon.Count());
        for (USHORT i = 0; i < polyPolygon.Count(); ++i)
            Poly(polyPolygon.GetObject(i));
    }
    // Bytes without a record frame.
    void Reset() { m_bytes.clear(); }
    void Flush(LuStream& stream) { stream.Write(m_bytes.data(), static_cast<ULONG>(m_bytes.size())); }
    // Fills in the size field (the fixed part from the size field on) and writes the record.
    void End(LuStream& stream)
    {
        // The size counts its own four bytes but not the type word. A point record has 2 + 4 + 8 =
        // 14 bytes and stores 12. A reader that skips a record must therefore subtract the 4 bytes
        // it has read already.
        const ULONG size = static_cast<ULONG>(m_bytes.size() - m_sizeAt);
        for (int i = 0; i < 4; ++i)
            m_bytes[m_sizeAt + i] = static_cast<BYTE>(size >> (8 * i));
        stream.Write(m_bytes.data(), static_cast<ULONG>(m_bytes.size()));
    }

private:
    std::vector<BYTE> m_bytes;
    std::size_t m_sizeAt = 0;
};

// Little-endian reader over the stream with the bytes still available; each read fails once the
// stream holds too few.
class RecordIn
{
public:
    // `end` is an absolute stream position, not a length; the reader below passes the end of the
    // whole stream.
    RecordIn(LuStream& stream, ULONG end) : m_stream(stream), m_end(end) {}

    ULONG Remaining() const
    {
        // The position is asked of the stream each time instead of being counted here. That keeps
        // the result right after bitmap data, which is read from the stream directly and not
        // through this class.
        const ULONG pos = m_stream.Tell();
        return pos < m_end ? m_end - pos : 0;
    }
    bool Bytes(void* data, ULONG n)
    {
        // Refused before anything is read, so a request that is too long leaves the stream
        // position where it was.
        if (n > Remaining())
            return false;
        return m_stream.Read(data, n) == n && !m_stream.GetError();
    }
    bool U16(USHORT& v)
    {
        BYTE b[2];
        if (!Bytes(b, 2))
            return false;
        v = static_cast<USHORT>(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(ULONG& v)
    {
        BYTE b[4];
        if (!Bytes(b, 4))
            return false;
        v = static_cast<ULONG>(b[0]) | (static_cast<ULONG>(b[1]) << 8) | (static_cast<ULONG>(b[2]) << 16) |
            (static_cast<ULONG>(b[3]) << 24);
        return true;
    }
    bool I32(LONG& v)
    {
        ULONG u;
        if (!U32(u))
            return false;
        v = static_cast<LONG>(u);
        return true;
    }
    bool I16(SHORT& v)
    {
        USHORT u;
        if (!U16(u))
            return false;
        v = static_cast<SHORT>(u);
        return true;
    }
    bool Byte(BYTE& v) { return Bytes(&v, 1); }
    // Reads straight into the coordinates, in the order the writer put them. A failure after x
    // leaves the point half filled, which does no harm as long as the caller drops the whole
    // action.
    bool Pt(Point& p) { return I32(p.X()) && I32(p.Y()); }
    bool Sz(Size& s) { return I32(s.Width()) && I32(s.Height()); }
    bool Rect(Rectangle& r) { return I32(r.Left()) && I32(r.Top()) && I32(r.Right()) && I32(r.Bottom()); }
    bool Rgb(Color& c)
    {
        USHORT r, g, b;
        if (!U16(r) || !U16(g) || !U16(b))
            return false;
        c = Color(r, g, b);
        return true;
    }
    bool BrushRgb(Color& c)
    {
        if (!Rgb(c))
            return false;
        // All three words must match, since an ordinary colour may have the marker value in one or
        // two channels. Comparing after Rgb works because Color is built from the same three
        // words.
        if (c.GetRed() == kLightGreyWord && c.GetGreen() == kLightGreyWord && c.GetBlue() == kLightGreyWord)
            c = Color(COL_LIGHTGRAY);
        return true;
    }
    // A point count that fits a Polygon and the bytes left.
    bool Count16(ULONG& n, ULONG bytesEach)
    {
        // The count is consumed first, so Remaining() covers just the data after it. With 8 bytes
        // each, a count of 3 needs 24 more bytes. The limit 0xFFFF is there because the callers
        // cast the count to USHORT.
        return U32(n) && n <= 0xFFFF && static_cast<std::uint64_t>(n) * bytesEach <= Remaining();
    }
    bool Poly(Polygon& polygon)
    {
        ULONG n;
        if (!Count16(n, 8))
            return false;
        // One read for all points: polygons are most of a picture's bytes.
        m_points.resize(static_cast<std::size_t>(n) * 8);
        // An empty polygon is valid and has no bytes to fetch, so the read is left out for n = 0,
        // where the buffer may have no memory at all.
        if (n && !Bytes(m_points.data(), n * 8))
            return false;
        std::vector<Point> points(n);
        // The coordinates are put together byte by byte, as the stream is little-endian whatever
        // the byte order of the machine.
        const BYTE* b = m_points.data();
        for (ULONG i = 0; i < n; ++i, b += 8)
            points[i] = Point(static_cast<LONG>(LoadU32(b)), static_cast<LONG>(LoadU32(b + 4)));
        polygon = Polygon(static_cast<USHORT>(n), points.data());
        return true;
    }
    bool PolyPoly(PolyPolygon& polyPolygon)
    {
        ULONG k;
        // Each polygon has at least its own 4-byte count, so k polygons need 4 * k bytes. This
        // bounds k before the container is made; Poly then checks the points of each polygon on
        // its own.
        if (!U32(k) || k > POLYPOLY_MAXCOUNT || static_cast<std::uint64_t>(k) * 4 > Remaining())
            return false;
        // The container is built with a size of at least 1 even when k is 0. Polygons go into a
        // local result, so the caller's object changes only when every one of them could be read.
        PolyPolygon result(static_cast<USHORT>(k ? k : 1), 16);
        for (ULONG i = 0; i < k; ++i)
        {
            Polygon polygon;
            if (!Poly(polygon))
                return false;
            result.Insert(polygon);
        }
        polyPolygon = result;
        return true;
    }
    // `n` characters and the zero byte after them.
    bool Text(String& text, ULONG n)
    {
        // The length limit must be tested first: it keeps n + 1 from wrapping to 0 for n =
        // 0xFFFFFFFF, and it makes the cast to USHORT below lossless.
        if (n > STRING_MAXLEN || n + 1 > Remaining())
            return false;
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[n + 1]);
        if (!buffer || !Bytes(buffer.get(), n + 1))
            return false;
        // Built with the explicit length, so the text gets its extent from the record's count and
        // not from a search for a zero byte.
        text = String(buffer.get(), static_cast<USHORT>(n));
        return true;
    }
    bool Skip(ULONG n)
    {
        // Checked against the bytes left so that a skip cannot move past the end of the stream,
        // where the next type word would be looked for.
        if (n > Remaining())
            return false;
        m_stream.SeekRel(static_cast<LONG>(n));
        return !m_stream.GetError();
    }

private:
    static ULONG LoadU32(const BYTE* b)
    {
        return static_cast<ULONG>(b[0]) | (static_cast<ULONG>(b[1]) << 8) | (static_cast<ULONG>(b[2]) << 16) |
               (static_cast<ULONG>(b[3]) << 24);
    }

    LuStream& m_stream;
    ULONG m_end;
    // Raw bytes of the polygon being read. Kept as a member so that its memory is used again for
    // the next polygon instead of being allocated each time.
    std::vector<BYTE> m_points;
};

// The bitmaps of records 17, 18 and 32 travel as BMP files of their device-independent form.
// Until bitmaps read and write themselves, this is the one place that does it: a bitmap written
// needs that form, and one read keeps it as its only content.
void ImplWriteMetaBitmap(LuStream& stream, const Bitmap& bitmap)
{
    // Stands in for a bitmap that has no device-independent form, so that the call below has an
    // object to refer to instead of a null pointer.
    static const BmpDataOS2 kNone;
    const BitmapData* data = bitmap.ImplGetData();
    const auto* dib = data && data->dib ? static_cast<const BmpDataOS2*>(data->dib) : &kNone;
    bmp::WriteFile(stream, *dib, BmpFileInfo(), FALSE);
}

// Reads one BMP file from the present stream position and hands its form to `bitmap`. On FALSE the
// bitmap is left as it was and what was read has been released.
BOOL ImplReadMetaBitmap(LuStream& stream, Bitmap& bitmap)
{
    BmpDataOS2 dib;
    BmpFileInfo info;
    if (!bmp::ReadFile(stream, dib, info))
        return FALSE;
    // A BMP without pixels is no picture to draw and could not be written back.
    if (!dib.pixelBlock)
    {
        bmp::FreeBmpData(dib);
        return FALSE;
    }
    auto* form = new (std::nothrow) BmpDataOS2(dib);
    // Made only when `form` exists, so the one test of `data` covers both allocations.
    auto* data = form ? new (std::nothrow) BitmapData : nullptr;
    if (!data)
    {
        // Deletes the copied structure; the blocks behind it are released once, through `dib`.
        // After the success path below, `dib` must not be freed, as the bitmap now holds what it
        // points to.
        delete form;
        bmp::FreeBmpData(dib);
        return FALSE;
    }
    data->dib = form;
    bitmap.ImplSetData(data);
    return TRUE;
}

// Folds the font weights into the few classes the stream knows: 1 to 3, 5 to 6 and 8 to 10 become
// 1, 2 and 3, and every other value becomes 0. The step loses detail: weight 9 is stored as class
// 3 and comes back as WEIGHT_BOLD.
USHORT WeightClass(FontWeight weight)
{
    if (weight >= 1 && weight <= 3)
        return 1;
    if (weight >= 5 && weight <= 6)
        return 2;
    if (weight >= 8 && weight <= 10)
        return 3;
    return 0;
}

// Gives one weight for each class that WeightClass writes. Each result lies in the range of its
// own class or is the unknown weight, so a picture read and written again keeps its classes.
FontWeight WeightOfClass(USHORT weightClass)
{
    switch (weightClass)
    {
    case 1:
        return 3;
    case 2:
        return WEIGHT_NORMAL;
    case 3:
        return WEIGHT_BOLD;
    default:
        return WEIGHT_DONTKNOW;
    }
}

// Writes one action as one record. `out` is a scratch buffer whose old content is dropped. Cases
// that break have their record finished by End at the bottom; the bitmap cases call End themselves
// and return. The field order of each case must match the same case in ReadRecord. Play actions
// are not handled here, since WriteActionsOn replaces them with the records of their metafile.
void WriteRecord(LuStream& stream, RecordOut& out, MetaAction* action)
{
    const USHORT type = action->GetType();
    out.Begin(type);
    switch (type)
    {
    case GDI_PIXEL_ACTION:
    {
        auto& a = *static_cast<GDIPixelAct*>(action);
        out.Pt(a.GetPoint());
        out.Rgb(a.GetColor());
        break;
    }
    case GDI_POINT_ACTION:
        out.Pt(static_cast<GDIPointAct*>(action)->GetPoint());
        break;
    case GDI_LINE_ACTION:
    {
        auto& a = *static_cast<GDILineAct*>(action);
        out.Pt(a.GetStart());
        out.Pt(a.GetEnd());
        break;
    }
    case GDI_RECT_ACTION:
    {
        auto& a = *static_cast<GDIRectAct*>(action);
        out.Rect(a.GetRect());
        out.U32(a.GetRoundX());
        out.U32(a.GetRoundY());
        break;
    }
    // These four types differ only in the type word; their data is the rectangle of the common
    // base class.
    case GDI_ELLIPSE_ACTION:
    case GDI_INVERTRECT_ACTION:
    case GDI_HIGHLIGHTRECT_ACTION:
    case GDI_INTERSECTCLIPREG_ACTION:
        out.Rect(static_cast<GDIRectangleAct*>(action)->GetRect());
        break;
    case GDI_ARC_ACTION:
    case GDI_PIE_ACTION:
    {
        auto& a = *static_cast<GDIArcPieAct*>(action);
        out.Rect(a.GetRect());
        out.Pt(a.GetStart());
        out.Pt(a.GetEnd());
        break;
    }
    case GDI_POLYLINE_ACTION:
    case GDI_POLYGON_ACTION:
        out.Poly(static_cast<GDIPolyAct*>(action)->GetPolygon());
        break;
    case GDI_POLYPOLYGON_ACTION:
        out.PolyPoly(static_cast<GDIPolyPolygonAct*>(action)->GetPolyPolygon());
        break;
    case GDI_TEXT_ACTION:
    {
        auto& a = *static_cast<GDITextAct*>(action);
        out.Pt(a.GetPoint());
        out.U32(a.GetIndex());
        out.U32(a.GetLength());
        // The length does not count the zero byte written after the characters: "Hello" has length
        // 5 and takes 6 bytes. The whole text is stored, so index and length keep their meaning.
        out.U32(a.GetText().Len());
        out.Bytes(a.GetText().GetStr(), a.GetText().Len());
        out.Byte(0);
        break;
    }
    case GDI_TEXTARRAY_ACTION:
    {
        auto& a = *static_cast<GDITextArrayAct*>(action);
        const ULONG len = a.GetText().Len();
        const ULONG index = a.GetIndex();
        ULONG c = a.GetLength();
        // Cuts the length to the characters that exist. With a text of 10, index 4 and length 8, c
        // becomes 6; an index past the end gives 0.
        if (index > len)
            c = 0;
        else if (index + c > len)
            c = len - index;
        // One distance fewer than characters, the rule ReadRecord checks: c = 6 gives d = 5.
        // Without a distance array, or with no characters left, d is 0. If the action holds fewer
        // than d distances, the loop below writes zeros for the rest, so that the count stays
        // true.
        const ULONG d = a.GetDistances() && c > 0 ? c - 1 : 0;
        out.Pt(a.GetPoint());
        // The index is 0 because the text stored below starts at the first character drawn. Length
        // and text length are then the same number.
        out.U32(0);
        out.U32(c);
        out.U32(c);
        out.U32(d);
        // With c = 0 the index may lie beyond the text, so the pointer then stays at its start.
        out.Bytes(a.GetText().GetStr() + (c ? index : 0), c);
        out.Byte(0);
        // The distances of the characters kept: the action holds length - 1 of them.
        for (ULONG i = 0; i < d; ++i)
            out.I32(i < a.GetDistanceCount() ? a.GetDistances()[i] : 0);
        break;
    }
    case GDI_STRETCHTEXT_ACTION:
    {
        auto& a = *static_cast<GDIStretchTextAct*>(action);
        out.Pt(a.GetPoint());
        out.U32(a.GetIndex());
        out.U32(a.GetLength());
        out.U32(a.GetWidth());
        out.U32(a.GetText().Len());
        out.Bytes(a.GetText().GetStr(), a.GetText().Len());
        out.Byte(0);
        break;
    }
    case GDI_ICON_ACTION:
        // Eight zero bytes as a placeholder: the icon itself is not stored. ReadRecord reads them,
        // drops them and makes an empty icon action.
        out.U32(0);
        out.U32(0);
        break;
    case GDI_BITMAP_ACTION:
    {
        auto& a = *static_cast<GDIBitmapAct*>(action);
        out.Pt(a.GetPoint());
        // The record must be closed and written before the bitmap, which goes to the stream
        // directly. Its size therefore covers only the fixed part, here 4 + 8 = 12 bytes, and does
        // not tell how long the BMP data after it is.
        out.End(stream);
        ImplWriteMetaBitmap(stream, a.GetBitmap());
        return;
    }
    case GDI_BITMAPSCALE_ACTION:
    {
        auto& a = *static_cast<GDIBitmapScaleAct*>(action);
        out.Pt(a.GetPoint());
        out.Sz(a.GetSize());
        out.End(stream);
        ImplWriteMetaBitmap(stream, a.GetBitmap());
        return;
    }
    case GDI_BITMAPSCALEPART_ACTION:
    {
        auto& a = *static_cast<GDIBitmapScalePartAct*>(action);
        out.Pt(a.GetDestPoint());
        out.Sz(a.GetDestSize());
        out.Pt(a.GetSrcPoint());
        out.Sz(a.GetSrcSize());
        out.End(stream);
        ImplWriteMetaBitmap(stream, a.GetBitmap());
        return;
    }
    case GDI_PEN_ACTION:
    {
        const Pen& pen = static_cast<GDIPenAct*>(action)->GetPen();
        out.Rgb(pen.GetColor());
        out.U32(pen.GetWidth());
        out.U16(static_cast<USHORT>(pen.GetStyle()));
        break;
    }
    case GDI_FONT_ACTION:
    {
        const Font& font = static_cast<GDIFontAct*>(action)->GetFont();
        out.Rgb(font.GetColor());
        out.Rgb(font.GetFillColor());
        // A field of fixed width, filled with zeros. At most 31 bytes of the name are copied, so a
        // name of 40 characters is cut and the last byte stays zero.
        char face[kFaceNameBytes] = {};
        std::memcpy(face, font.GetName().GetStr(), std::min<ULONG>(font.GetName().Len(), kFaceNameBytes - 1));
        out.Bytes(face, kFaceNameBytes);
        out.I32(font.GetSize().Width());
        out.I32(font.GetSize().Height());
        out.U16(static_cast<USHORT>(font.GetCharOrientation()));
        out.U16(static_cast<USHORT>(font.GetLineOrientation()));
        out.U16(static_cast<USHORT>(font.GetCharSet()));
        out.U16(static_cast<USHORT>(font.GetFamily()));
        out.U16(static_cast<USHORT>(font.GetPitch()));
        out.U16(static_cast<USHORT>(font.GetAlign()));
        out.U16(WeightClass(font.GetWeight()));
        out.U16(static_cast<USHORT>(font.GetUnderline()));
        out.U16(static_cast<USHORT>(font.GetStrikeout()));
        // Reduced to a yes or no: the kind of italic is not kept, and the reader sets the value 2
        // for yes.
        out.Byte(font.GetItalic() ? 1 : 0);
        out.Byte(font.IsOutline());
        out.Byte(font.IsShadow());
        out.Byte(font.IsTransparent());
        break;
    }
    case GDI_BACKBRUSH_ACTION:
    case GDI_FILLBRUSH_ACTION:
    {
        const Brush& brush = static_cast<GDIBrushAct*>(action)->GetBrush();
        out.BrushRgb(brush.GetColor());
        out.BrushRgb(brush.GetFillColor());
        out.U16(static_cast<USHORT>(brush.GetStyle()));
        out.U16(brush.IsTransparent() ? 1 : 0);
        break;
    }
    case GDI_MAPMODE_ACTION:
    {
        const MapMode& mapMode = static_cast<GDIMapModeAct*>(action)->GetMapMode();
        out.U16(static_cast<USHORT>(mapMode.GetMapUnit()));
        out.Pt(mapMode.GetOrigin());
        // The scales travel as numerator and denominator, so no precision is lost as it would be
        // with a rounded factor.
        out.I32(mapMode.GetScaleX().GetNumerator());
        out.I32(mapMode.GetScaleX().GetDenominator());
        out.I32(mapMode.GetScaleY().GetNumerator());
        out.I32(mapMode.GetScaleY().GetDenominator());
        break;
    }
    case GDI_CLIPREG_ACTION:
    {
        const Region& region = static_cast<GDIClipRegionAct*>(action)->GetRegion();
        out.U16(static_cast<USHORT>(region.GetType()));
        const Rectangle* clip = region.GetClipRect();
        // The flag tells whether the four values after it are a real clip rectangle. They are
        // written in either case, so the shape of the region starts at the same offset in every
        // record.
        out.U16(clip ? 1 : 0);
        if (clip)
            out.Rect(*clip);
        else if (region.IsEmpty())
            out.Rect(Rectangle(0, 0, 0, 0));
        else
            out.Rect(Rectangle());
        // Only these three types have data after the clip rectangle; for the others the record
        // ends here. The type word written above tells the reader which shape to expect.
        switch (region.GetType())
        {
        case REGION_RECTANGLE:
            out.Rect(*region.GetRectangle());
            break;
        case REGION_POLYGON:
            out.Poly(*region.GetPolygon());
            break;
        case REGION_POLYPOLYGON:
            out.PolyPoly(*region.GetPolyPolygon());
            break;
        default:
            break;
        }
        break;
    }
    case GDI_RASTEROP_ACTION:
        out.U16(static_cast<USHORT>(static_cast<GDIRasterOpAct*>(action)->GetRasterOp()));
        break;
    // No data: the record is the type word and a size of 4, six bytes in all, which is the minimum
    // kMinRecord counts on.
    case GDI_PUSH_ACTION:
    case GDI_POP_ACTION:
        break;
    case GDI_MOVECLIPREG_ACTION:
    {
        auto& a = *static_cast<GDIMoveClipRegionAct*>(action);
        out.I32(a.GetDx());
        out.I32(a.GetDy());
        break;
    }
    case GDI_GRADIENT_ACTION:
    {
        auto& a = *static_cast<GDIGradientAct*>(action);
        const Gradient& g = a.GetGradient();
        out.Rect(a.GetRect());
        out.U16(static_cast<USHORT>(g.GetStyle()));
        out.Rgb(g.GetStartColor());
        out.Rgb(g.GetEndColor());
        out.U16(g.GetAngle());
        out.U16(g.GetBorder());
        out.U16(g.GetOfsX());
        out.U16(g.GetOfsY());
        out.U16(g.GetStartIntensity());
        out.U16(g.GetEndIntensity());
        break;
    }
    default:
        break; // 31 and unknown types: the size field alone
    }
    out.End(stream);
}

// Character-set state of one read: texts after a font of a foreign set are converted.
struct ReadState
{
    // Character set of the texts that follow, taken from the last font of a foreign set. It has a
    // meaning only while `convert` is true.
    CharSet source = CHARSET_DONTKNOW;
    CharSet system = CHARSET_DONTKNOW;
    bool convert = false;

    // Called for each text right after it is read. Texts before the first font record stay as they
    // are, because `convert` starts as false.
    void Convert(String& text) const
    {
        if (convert)
            text.Convert(source, system);
    }
};

// Reads the record of `type` after its type word; null when a check or the stream fails.
MetaAction* ReadRecord(LuStream& stream, RecordIn& in, USHORT type, ReadState& state)
{
    ULONG size = 0;
    // Read to get past it. For the types below, the fields themselves decide how far the stream
    // moves, so each case must consume exactly what WriteRecord put there or the next type word is
    // read from the wrong place.
    if (!in.U32(size))
        return nullptr;
    switch (type)
    {
    case GDI_PIXEL_ACTION:
    {
        // The unique_ptr holds the action while its fields are filled, so each early return frees
        // it. release() hands it to the caller, who then owns it. The other cases work in the same
        // way.
        auto action = std::make_unique<GDIPixelAct>();
        if (!in.Pt(A::PixelPoint(*action)) || !in.Rgb(A::PixelColor(*action)))
            return nullptr;
        return action.release();
    }
    case GDI_POINT_ACTION:
    {
        auto action = std::make_unique<GDIPointAct>();
        return in.Pt(A::PointPoint(*action)) ? action.release() : nullptr;
    }
    case GDI_LINE_ACTION:
    {
        auto action = std::make_unique<GDILineAct>();
        return in.Pt(A::LineStart(*action)) && in.Pt(A::LineEnd(*action)) ? action.release() : nullptr;
    }
    case GDI_RECT_ACTION:
    {
        auto action = std::make_unique<GDIRectAct>();
        return in.Rect(A::RectRect(*action)) && in.U32(A::RectRoundX(*action)) &&
                       in.U32(A::RectRoundY(*action))
                   ? action.release()
                   : nullptr;
    }
    case GDI_ELLIPSE_ACTION:
    case GDI_INVERTRECT_ACTION:
    case GDI_HIGHLIGHTRECT_ACTION:
    case GDI_INTERSECTCLIPREG_ACTION:
    {
        // The four types share their layout, so only the class created differs. The type in the
        // stream must pick the class, as it is the class that decides what playing does.
        std::unique_ptr<GDIRectangleAct> action;
        if (type == GDI_ELLIPSE_ACTION)
            action = std::make_unique<GDIEllipseAct>();
        else if (type == GDI_INVERTRECT_ACTION)
            action = std::make_unique<GDIInvertRectAct>();
        else if (type == GDI_HIGHLIGHTRECT_ACTION)
            action = std::make_unique<GDIHighlightRectAct>();
        else
            action = std::make_unique<GDIIntersectClipRegionAct>();
        return in.Rect(A::Rect(*action)) ? action.release() : nullptr;
    }
    case GDI_ARC_ACTION:
    case GDI_PIE_ACTION:
    {
        std::unique_ptr<GDIArcPieAct> action;
        if (type == GDI_ARC_ACTION)
            action = std::make_unique<GDIArcAct>();
        else
            action = std::make_unique<GDIPieAct>();
        return in.Rect(A::ArcRect(*action)) && in.Pt(A::ArcStart(*action)) && in.Pt(A::ArcEnd(*action))
                   ? action.release()
                   : nullptr;
    }
    case GDI_POLYLINE_ACTION:
    case GDI_POLYGON_ACTION:
    {
        std::unique_ptr<GDIPolyAct> action;
        if (type == GDI_POLYLINE_ACTION)
            action = std::make_unique<GDIPolyLineAct>();
        else
            action = std::make_unique<GDIPolygonAct>();
        return in.Poly(A::Poly(*action)) ? action.release() : nullptr;
    }
    case GDI_POLYPOLYGON_ACTION:
    {
        auto action = std::make_unique<GDIPolyPolygonAct>();
        return in.PolyPoly(A::PolyPoly(*action)) ? action.release() : nullptr;
    }
    case GDI_TEXT_ACTION:
    {
        auto action = std::make_unique<GDITextAct>();
        ULONG index, length, len;
        // Index and length are tested against 0xFFFF before the casts below, which would otherwise
        // turn 0x10001 into 1. The text comes last in the chain, so it is not allocated for a
        // record that has already failed.
        if (!in.Pt(A::TextPoint(*action)) || !in.U32(index) || !in.U32(length) || !in.U32(len) ||
            index > 0xFFFF || length > 0xFFFF || !in.Text(A::TextText(*action), len))
            return nullptr;
        A::TextIndex(*action) = static_cast<USHORT>(index);
        A::TextLength(*action) = static_cast<USHORT>(length);
        state.Convert(A::TextText(*action));
        return action.release();
    }
    case GDI_TEXTARRAY_ACTION:
    {
        auto action = std::make_unique<GDITextArrayAct>();
        ULONG index, length, c, d;
        if (!in.Pt(A::ArrayPoint(*action)) || !in.U32(index) || !in.U32(length) || !in.U32(c) || !in.U32(d))
            return nullptr;
        // The distances must be exactly those the length asks for, or the drawing would read
        // past them.
        if (index > 0xFFFF || c > STRING_MAXLEN || (d != 0 && d + 1 != c) ||
            !in.Text(A::ArrayText(*action), c))
            return nullptr;
        // Done in 64 bits so that the product cannot wrap. It also refuses d = 0xFFFFFFFF with c =
        // 0, a pair for which d + 1 wraps to 0 and so passes the test above.
        if (static_cast<std::uint64_t>(d) * 4 > in.Remaining())
            return nullptr;
        A::ArrayIndex(*action) = static_cast<USHORT>(index);
        // Takes c, the number of characters present and the one d was checked against, and not the
        // separate length field. WriteRecord stores the same number in both.
        A::ArrayLength(*action) = static_cast<USHORT>(c);
        if (d)
        {
            LONG* distances = new (std::nothrow) LONG[d];
            if (!distances)
                return nullptr;
            // Handed to the action before it is filled, so that a read that fails in the loop
            // leaves the array with its owner and not with a local pointer.
            A::ArrayDistances(*action) = distances;
            for (ULONG i = 0; i < d; ++i)
                if (!in.I32(distances[i]))
                    return nullptr;
        }
        state.Convert(A::ArrayText(*action));
        return action.release();
    }
    case GDI_STRETCHTEXT_ACTION:
    {
        auto action = std::make_unique<GDIStretchTextAct>();
        ULONG index, length, len;
        if (!in.Pt(A::StretchPoint(*action)) || !in.U32(index) || !in.U32(length) ||
            !in.U32(A::StretchWidth(*action)) || !in.U32(len) || index > 0xFFFF || length > 0xFFFF ||
            !in.Text(A::StretchText(*action), len))
            return nullptr;
        A::StretchIndex(*action) = static_cast<USHORT>(index);
        A::StretchLength(*action) = static_cast<USHORT>(length);
        state.Convert(A::StretchText(*action));
        return action.release();
    }
    case GDI_ICON_ACTION:
    {
        // The placeholder bytes of the icon record. They must be consumed although their content
        // is not used, or the next record would start eight bytes early.
        BYTE reserved[8];
        return in.Bytes(reserved, sizeof reserved) ? new (std::nothrow) GDIIconAct() : nullptr;
    }
    case GDI_BITMAP_ACTION:
    {
        auto action = std::make_unique<GDIBitmapAct>();
        // The order matters: the BMP data lies right behind the fixed fields, and the bitmap is
        // read from wherever `in` has left the stream.
        if (!in.Pt(A::BitmapPoint(*action)) || !ImplReadMetaBitmap(stream, A::BitmapBitmap(*action)))
            return nullptr;
        return action.release();
    }
    case GDI_BITMAPSCALE_ACTION:
    {
        auto action = std::make_unique<GDIBitmapScaleAct>();
        if (!in.Pt(A::ScalePoint(*action)) || !in.Sz(A::ScaleSize(*action)) ||
            !ImplReadMetaBitmap(stream, A::ScaleBitmap(*action)))
            return nullptr;
        return action.release();
    }
    case GDI_BITMAPSCALEPART_ACTION:
    {
        auto action = std::make_unique<GDIBitmapScalePartAct>();
        if (!in.Pt(A::PartDestPoint(*action)) || !in.Sz(A::PartDestSize(*action)) ||
            !in.Pt(A::PartSrcPoint(*action)) || !in.Sz(A::PartSrcSize(*action)) ||
            !ImplReadMetaBitmap(stream, A::PartBitmap(*action)))
            return nullptr;
        return action.release();
    }
    case GDI_PEN_ACTION:
    {
        auto action = std::make_unique<GDIPenAct>();
        Color color;
        ULONG width;
        USHORT style;
        if (!in.Rgb(color) || !in.U32(width) || !in.U16(style))
            return nullptr;
        Pen& pen = A::PenPen(*action);
        pen.SetColor(color);
        pen.SetWidth(width);
        pen.SetStyle(style);
        return action.release();
    }
    case GDI_FONT_ACTION:
    {
        auto action = std::make_unique<GDIFontAct>();
        Color color, fillColor;
        char face[kFaceNameBytes];
        Size size;
        SHORT charOrientation, lineOrientation;
        USHORT charSet, family, pitch, align, weightClass, underline, strikeout;
        BYTE italic, outline, shadow, transparent;
        // Everything is read into locals in the order WriteRecord uses, and the font is touched
        // only when the whole record is there.
        if (!in.Rgb(color) || !in.Rgb(fillColor) || !in.Bytes(face, kFaceNameBytes) || !in.Sz(size) ||
            !in.I16(charOrientation) || !in.I16(lineOrientation) || !in.U16(charSet) || !in.U16(family) ||
            !in.U16(pitch) || !in.U16(align) || !in.U16(weightClass) || !in.U16(underline) ||
            !in.U16(strikeout) || !in.Byte(italic) || !in.Byte(outline) || !in.Byte(shadow) ||
            !in.Byte(transparent))
            return nullptr;
        Font& font = A::FontFont(*action);
        font.SetColor(color);
        font.SetFillColor(fillColor);
        // Within the field even when its last byte is not zero.
        font.SetName(String(face, static_cast<USHORT>(strnlen(face, kFaceNameBytes))));
        font.SetSize(size);
        font.SetCharOrientation(charOrientation);
        font.SetLineOrientation(lineOrientation);
        font.SetFamily(family);
        font.SetPitch(pitch);
        font.SetAlign(align);
        font.SetWeight(WeightOfClass(weightClass));
        font.SetUnderline(underline);
        font.SetStrikeout(strikeout);
        font.SetItalic(italic ? 2 : ITALIC_NONE);
        font.SetOutline(outline);
        font.SetShadow(shadow);
        font.SetTransparent(transparent);
        // A font of a foreign set turns on conversion for the texts after it and is itself marked
        // with the system's set, since those texts will be in that set once converted. The three
        // special sets and the system's own need no conversion.
        if (charSet != CHARSET_DONTKNOW && charSet != CHARSET_SYSTEM && charSet != CHARSET_DONTCONVERT &&
            charSet != state.system)
        {
            state.source = static_cast<CharSet>(charSet);
            state.convert = true;
            font.SetCharSet(state.system);
        }
        else
        {
            // Must be switched off here, or texts after this font would still be converted from
            // the set of an earlier one.
            state.convert = false;
            font.SetCharSet(charSet);
        }
        return action.release();
    }
    case GDI_BACKBRUSH_ACTION:
    case GDI_FILLBRUSH_ACTION:
    {
        std::unique_ptr<GDIBrushAct> action;
        if (type == GDI_BACKBRUSH_ACTION)
            action = std::make_unique<GDIBackBrushAct>();
        else
            action = std::make_unique<GDIFillBrAct>();
        Color color, fillColor;
        USHORT style, transparent;
        if (!in.BrushRgb(color) || !in.BrushRgb(fillColor) || !in.U16(style) || !in.U16(transparent))
            return nullptr;
        Brush& brush = A::BrushBrush(*action);
        brush.SetColor(color);
        brush.SetFillColor(fillColor);
        brush.SetStyle(style);
        brush.SetTransparent(transparent ? 1 : 0);
        return action.release();
    }
    case GDI_MAPMODE_ACTION:
    {
        auto action = std::make_unique<GDIMapModeAct>();
        USHORT unit;
        Point origin;
        LONG xn, xd, yn, yd;
        if (!in.U16(unit) || !in.Pt(origin) || !in.I32(xn) || !in.I32(xd) || !in.I32(yn) || !in.I32(yd))
            return nullptr;
        // The unit, origin and both scales go in together, so the action never holds a map mode
        // that is only partly set.
        A::MapModeMapMode(*action) = MapMode(unit, origin, Fraction(xn, xd), Fraction(yn, yd));
        return action.release();
    }
    case GDI_CLIPREG_ACTION:
    {
        auto action = std::make_unique<GDIClipRegionAct>();
        USHORT regionType, clipFlag;
        Rectangle clip;
        // The clip rectangle is present whatever the flag says and must be read before the shape.
        if (!in.U16(regionType) || !in.U16(clipFlag) || !in.Rect(clip))
            return nullptr;
        Region& region = A::ClipRegion(*action);
        switch (regionType)
        {
        case REGION_NULL:
            break;
        case REGION_RECTANGLE:
        {
            Rectangle rect;
            if (!in.Rect(rect))
                return nullptr;
            region = Region(rect);
            break;
        }
        case REGION_POLYGON:
        {
            Polygon polygon;
            if (!in.Poly(polygon))
                return nullptr;
            region = Region(polygon);
            break;
        }
        case REGION_POLYPOLYGON:
        {
            PolyPolygon polyPolygon;
            if (!in.PolyPoly(polyPolygon))
                return nullptr;
            region = Region(polyPolygon);
            break;
        }
        default:
            // With an unknown region type the shape after it cannot be read. The null result makes
            // operator>> stop and set the format error.
            return nullptr;
        }
        // A null region leaves the action without a region, and its clip rectangle is ignored. For
        // the others the clip is applied again by intersecting, since the record stores the shape
        // and the clip apart.
        if (regionType != REGION_NULL)
        {
            A::ClipHasRegion(*action) = 1;
            if (clipFlag)
                region.Intersect(clip);
        }
        return action.release();
    }
    case GDI_RASTEROP_ACTION:
    {
        auto action = std::make_unique<GDIRasterOpAct>();
        USHORT op;
        if (!in.U16(op))
            return nullptr;
        A::RasterOpOp(*action) = op;
        return action.release();
    }
    case GDI_PUSH_ACTION:
        return new (std::nothrow) GDIPushAct();
    case GDI_POP_ACTION:
        return new (std::nothrow) GDIPopAct();
    case GDI_MOVECLIPREG_ACTION:
    {
        auto action = std::make_unique<GDIMoveClipRegionAct>();
        return in.I32(A::MoveClipDx(*action)) && in.I32(A::MoveClipDy(*action)) ? action.release() : nullptr;
    }
    case GDI_GRADIENT_ACTION:
    {
        auto action = std::make_unique<GDIGradientAct>();
        USHORT style, angle, border, ofsX, ofsY, startIntensity, endIntensity;
        Color start, end;
        if (!in.Rect(A::GradientRect(*action)) || !in.U16(style) || !in.Rgb(start) || !in.Rgb(end) ||
            !in.U16(angle) || !in.U16(border) || !in.U16(ofsX) || !in.U16(ofsY) || !in.U16(startIntensity) ||
            !in.U16(endIntensity))
            return nullptr;
        Gradient& g = A::GradientGradient(*action);
        g.SetStyle(style);
        g.SetStartColor(start);
        g.SetEndColor(end);
        g.SetAngle(angle);
        g.SetBorder(border);
        g.SetOfsX(ofsX);
        g.SetOfsY(ofsY);
        g.SetStartIntensity(startIntensity);
        g.SetEndIntensity(endIntensity);
        return action.release();
    }
    default:
        // operator>> skips unknown types by their size before it calls this function, so such a
        // type is not expected here and counts as a failure.
        return nullptr;
    }
}

// Declared ahead because the two functions call each other: a nested play writes the actions of
// its metafile, and these may contain plays again.
ULONG WriteActionsOn(LuStream& stream, const GDIMetaFile& metaFile, VirtualDevice& device);

// A nested play holds a metafile that carries an OS/2 metafile: its actions are written in
// place of the play, inside push, map mode and pop when they need another map mode.
ULONG WriteNestedPlay(LuStream& stream, const GDIPlayAct& action, VirtualDevice& device)
{
    // Writes nothing and reports 0 records, by which the caller lowers its count for the play
    // itself.
    if (!action.GetMetaFile())
        return 0;
    // Works on a copy, because the conversion and the changes below must not reach the metafile
    // the action holds.
    GDIMetaFile copy(*action.GetMetaFile());
    Sysdepen::ConvertToLUMetaFile(copy);
    MapMode m = copy.GetPrefMapMode();
    // Both sizes are brought to pixels so that they can be compared: the target size in the
    // device's present map mode, the preferred size in the metafile's own.
    const Size dst = device.LogicToPixel(action.GetSize());
    Size src = device.LogicToPixel(copy.GetPrefSize(), m);
    if (dst.Width() == 0 || dst.Height() == 0)
        return 0;
    // A preferred size that comes out as 0 pixels takes the target's size. The factor is then 1,
    // and the fraction below gets no zero denominator.
    if (src.Width() == 0)
        src.Width() = dst.Width();
    if (src.Height() == 0)
        src.Height() = dst.Height();
    // Multiplies the scale by target over source. A picture 100 pixels wide that is played 200
    // wide gets 200/100, so its own x scale is doubled.
    m.SetScaleX(Fraction(dst.Width(), src.Width()) * m.GetScaleX());
    m.SetScaleY(Fraction(dst.Height(), src.Height()) * m.GetScaleY());
    // The position is in the device's units, while an origin is in the units of m, hence the way
    // through pixels. The scales must be set first, because the conversion back uses them.
    m.SetOrigin(device.PixelToLogic(device.LogicToPixel(action.GetPosition()), m));
    const bool differ = !(m == device.GetMapMode());
    RecordOut out;
    if (differ)
    {
        // The device goes through the same steps as the records, so that it still shows the right
        // map mode for plays nested deeper.
        device.Push();
        device.SetRelativeMapMode(m);
        GDIPushAct push;
        WriteRecord(stream, out, &push);
        // Records the map mode the device ended up with after the relative change, and not m
        // itself, so a plain map mode record is enough when the picture is played.
        GDIMapModeAct mapMode(device.GetMapMode());
        WriteRecord(stream, out, &mapMode);
    }
    ULONG k = WriteActionsOn(stream, copy, device);
    if (differ)
    {
        GDIPopAct pop;
        WriteRecord(stream, out, &pop);
        // Takes back the map modes set inside the nested picture too, so the records after the
        // play are placed as if it had not been there.
        device.Pop();
        // Push, map mode and pop are records too: the count must match what follows.
        k += 3;
    }
    return k;
}

ULONG WriteActionsOn(LuStream& stream, const GDIMetaFile& metaFile, VirtualDevice& device)
{
    // Starts with the actions of the metafile itself and is corrected for each play, which gives
    // way to the records written for it. With 5 actions, one of them a play of 3 actions inside
    // push, map mode and pop, it is 5 - 1 + 6 = 10.
    ULONG result = metaFile.GetActionCount();
    RecordOut out;
    for (ULONG i = 0; i < metaFile.GetActionCount(); ++i)
    {
        MetaAction* action = metaFile.GetAction(i);
        if (action->GetType() == GDI_PLAY_ACTION)
        {
            result = result - 1 + WriteNestedPlay(stream, *static_cast<GDIPlayAct*>(action), device);
            continue;
        }
        // Keeps the device in step with the records, since WriteNestedPlay works out its scale and
        // origin from the device's map mode at that point.
        if (action->GetType() == GDI_MAPMODE_ACTION)
            device.SetMapMode(static_cast<GDIMapModeAct*>(action)->GetMapMode());
        WriteRecord(stream, out, action);
    }
    return result;
}
} // namespace

ULONG GDIMetaFile::WriteActions(LuStream& stream, const GDIMetaFile& metaFile)
{
    // The device follows the map mode the records imply, so that nested metafiles can be placed.
    VirtualDevice device;
    // The starting point is the preferred map mode, the one the header announces, as it holds
    // until the first map mode record.
    device.SetMapMode(metaFile.GetPrefMapMode());
    return WriteActionsOn(stream, metaFile, device);
}

LuStream& operator<<(LuStream& stream, const GDIMetaFile& metaFile)
{
    LuNumberFormatScope order(stream, 0xFFFF);
    // A metafile that carries an OS/2 metafile is written in that form, without magic and header.
    // That is why operator>> tries the OS/2 form when the magic does not match.
    if (Sysdepen::IsSysMetaFile(metaFile))
    {
        if (!WriteSysMetaFile(metaFile, stream))
            SetFormatError(stream);
        return stream;
    }
    stream.Write(kMagic, sizeof kMagic);
    // Taken after the magic, so the offsets in the header count from here, as they do in the
    // reader.
    const ULONG headerPos = stream.Tell();
    RecordOut out;
    out.Reset();
    const MapMode& mapMode = metaFile.GetPrefMapMode();
    // The fields must add up to this size: 2 + 2 for size and version, 8 for the preferred size, 2
    // + 8 + 16 for the map mode and 4 for the count make 42.
    out.U16(static_cast<USHORT>(GDI_METAFILE_HEADER_SIZE));
    out.U16(GDI_METAFILE_VERSION);
    out.Sz(metaFile.GetPrefSize());
    out.U16(static_cast<USHORT>(mapMode.GetMapUnit()));
    out.Pt(mapMode.GetOrigin());
    out.I32(mapMode.GetScaleX().GetNumerator());
    out.I32(mapMode.GetScaleX().GetDenominator());
    out.I32(mapMode.GetScaleY().GetNumerator());
    out.I32(mapMode.GetScaleY().GetDenominator());
    // Provisional: nested plays may turn into more or fewer records, and how many is known only
    // after they have gone to the stream.
    const ULONG announced = metaFile.GetActionCount();
    out.U32(announced);
    out.Flush(stream);
    const ULONG written = GDIMetaFile::WriteActions(stream, metaFile);
    if (written != announced)
    {
        // The count is the last field of the header, at 42 - 4 = 38, where the reader looks for
        // it. It alone is overwritten, and the stream then goes back to its end so that later
        // output does not land on the records.
        stream.Seek(headerPos + GDI_METAFILE_HEADER_SIZE - 4);
        out.Reset();
        out.U32(written);
        out.Flush(stream);
        stream.Seek(STREAM_SEEK_TO_END);
    }
    return stream;
}

LuStream& operator>>(LuStream& stream, GDIMetaFile& metaFile)
{
    LuNumberFormatScope order(stream, 0xFFFF);
    // The start is kept so that a stream that is not recognised can be given back at its old
    // position. The end, found by seeking there and back, is the limit for every check in
    // RecordIn.
    const ULONG start = stream.Tell();
    const ULONG end = stream.Seek(STREAM_SEEK_TO_END);
    stream.Seek(start);
    RecordIn in(stream, end);

    char magic[sizeof kMagic] = {};
    // A stream with fewer than five bytes left fails here as well and also gets its try as an OS/2
    // metafile.
    if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
    {
        // Not ours: the rest of the stream may be the raw bits of an OS/2 metafile.
        stream.Seek(start);
        if (ReadSysMetaFile(metaFile, stream, 0))
            return stream;
        SetFormatError(stream);
        stream.Seek(start);
        return stream;
    }
    BYTE header[GDI_METAFILE_HEADER_SIZE] = {};
    // The result needs no test of its own: with fewer than 42 bytes left nothing is read, the
    // header stays zero, and the version check below refuses it.
    in.Bytes(header, sizeof header);
    auto u16 = [&](int at) { return static_cast<USHORT>(header[at] | (header[at + 1] << 8)); };
    auto u32 = [&](int at)
    {
        return static_cast<ULONG>(header[at]) | (static_cast<ULONG>(header[at + 1]) << 8) |
               (static_cast<ULONG>(header[at + 2]) << 16) | (static_cast<ULONG>(header[at + 3]) << 24);
    };
    auto i32 = [&](int at) { return static_cast<LONG>(u32(at)); };
    if (u16(2) != GDI_METAFILE_VERSION)
    {
        SetFormatError(stream);
        stream.Seek(start);
        return stream;
    }
    // From here on metaFile is changed. Later failures set the error but restore neither these
    // values nor the stream position, and actions added before a failure stay in the metafile.
    metaFile.SetPrefSize(Size(i32(4), i32(8)));
    MapMode mapMode;
    mapMode.SetMapUnit(u16(12));
    mapMode.SetOrigin(Point(i32(14), i32(18)));
    mapMode.SetScaleX(Fraction(i32(22), i32(26)));
    mapMode.SetScaleY(Fraction(i32(30), i32(34)));
    metaFile.SetPrefMapMode(mapMode);

    const ULONG count = u32(38);
    // Each record takes at least 6 bytes, so a count of 1000 needs 6000 bytes after the header. A
    // count that cannot be true is refused before the loop starts; the 64-bit product keeps a huge
    // one from wrapping.
    if (static_cast<std::uint64_t>(count) * kMinRecord > in.Remaining())
    {
        SetFormatError(stream);
        return stream;
    }
    // One state for the whole run, because a font record affects the texts in the records after
    // it.
    ReadState state;
    state.system = GetSystemCharSet();
    for (ULONG i = 0; i < count; ++i)
    {
        USHORT type;
        if (!in.U16(type))
        {
            SetFormatError(stream);
            break;
        }
        // These types are passed over by their size field and still use up one of the `count`
        // records. That lets a picture with record types this reader does not know be read for the
        // rest.
        if (type == GDI_PLAY_ACTION || type == 31 || type > GDI_GRADIENT_ACTION || type == 0)
        {
            ULONG size;
            // The size includes its own 4 bytes, which are read already: a size of 12 skips 8
            // more. Less than 4 must be refused, since size - 4 would wrap to a huge number.
            if (!in.U32(size) || size < 4 || !in.Skip(size - 4))
            {
                SetFormatError(stream);
                break;
            }
            continue;
        }
        MetaAction* action = ReadRecord(stream, in, type, state);
        if (!action || stream.GetError())
        {
            // An action can come back although the stream has an error; it has not been added to
            // the metafile yet, so it is released here.
            if (action)
                action->Release();
            SetFormatError(stream);
            break;
        }
        metaFile.AddAction(action);
    }
    return stream;
}
