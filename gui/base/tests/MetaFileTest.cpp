// GDI metafile actions (copy, sharing, Move, Scale) and the "LUGDI" stream form.
#include "gui/base/BmpData.h"
#include "gui/base/GDIMetaFile.h"
#include "os2/DosNls.h"
#include "tools/stream/LuMemoryStream.h"
#include "tools/text/CharSetTables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
using Bytes = std::vector<BYTE>;

// Returns the complete stream form, header included, so tests can compare whole files byte by
// byte. The checks inside are EXPECT and not ASSERT because gtest's fatal asserts need a function
// returning void; a failure here is reported while the calling test runs on.
Bytes Write(const GDIMetaFile& mf)
{
    LuMemoryStream out(1024, 1024);
    // The format is set to a known value first, so that the check after writing shows whether
    // operator<< put the caller's number format back.
    out.SetNumberFormatInt(0);
    out << mf;
    EXPECT_EQ(out.GetError(), 0u);
    EXPECT_EQ(out.GetNumberFormatInt(), 0u);
    const char* data = out.GetData();
    // The end comes from the stream's end of data, not from its buffer size, which starts at 1024
    // and would add bytes that were not written.
    return Bytes(data, data + out.GetEndOfData());
}

struct ReadResult
{
    ULONG error;
    ULONG pos;
};

// Feeds the bytes to operator>> and leaves judging the error code to the caller, since many tests
// expect a failure. The metafile is passed in, so a test can fill it beforehand and see what
// reading overwrites.
ReadResult Read(const Bytes& bytes, GDIMetaFile& mf)
{
    // The stream constructor takes a plain char pointer, hence the const_cast; the stream is
    // opened with StreamRead, and the bytes have to outlive it.
    LuMemoryStream in(reinterpret_cast<char*>(const_cast<BYTE*>(bytes.data())),
                      static_cast<ULONG>(bytes.size()), StreamRead);
    in.SetNumberFormatInt(0);
    in >> mf;
    EXPECT_EQ(in.GetNumberFormatInt(), 0u);
    return {in.GetError(), in.Tell()};
}

// Appends the low byte first, whatever the byte order of the host: 200 becomes C8 00.
void PutU16(Bytes& b, USHORT v)
{
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}

// Low byte first like PutU16. Signed values are cast to ULONG by the caller and so go out in two's
// complement: -20 becomes EC FF FF FF.
void PutU32(Bytes& b, ULONG v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The reverse of PutU32. The index is not checked, so at + 4 must not exceed the size; tests call
// it on records whose layout they know.
ULONG GetU32(const Bytes& b, std::size_t at)
{
    // Each byte is widened to ULONG before the shift. A BYTE would be promoted to int, and
    // shifting one of 0x80 or more by 24 would run into the sign bit.
    return static_cast<ULONG>(b[at]) | (static_cast<ULONG>(b[at + 1]) << 8) |
           (static_cast<ULONG>(b[at + 2]) << 16) | (static_cast<ULONG>(b[at + 3]) << 24);
}

// The bytes of the magic and a default header announcing `count` records.
Bytes Header(ULONG count)
{
    // The fields after the five magic bytes add up to 2 + 2 + 4 + 4 + 2 + 8 + 16 + 4 = 42 bytes,
    // which makes 47 with the magic. Records() and the tests that patch bytes rely on this length.
    Bytes b = {'L', 'U', 'G', 'D', 'I'};
    PutU16(b, 42);
    PutU16(b, 200);
    // Preferred size 1 x 1, at offsets 9 and 13.
    PutU32(b, 1);
    PutU32(b, 1);
    // The map mode begins here: the unit, which reads back as MAP_PIXEL, then the origin (0, 0).
    PutU16(b, 10);
    PutU32(b, 0);
    PutU32(b, 0);
    // The two scale fractions, 1/1 each, as numerator and denominator pairs.
    for (int i = 0; i < 4; ++i)
        PutU32(b, 1);
    // The count is the last field, at offset 43, and is written as given. Tests pass counts that
    // do not match the records that follow.
    PutU32(b, count);
    return b;
}

void PutLine(Bytes& b, LONG x1, LONG y1, LONG x2, LONG y2)
{
    PutU16(b, GDI_LINE_ACTION);
    // The size counts its own 4 bytes and the 16 bytes of coordinates but not the 2 bytes of the
    // type, so the whole record takes 22 bytes.
    PutU32(b, 20);
    PutU32(b, static_cast<ULONG>(x1));
    PutU32(b, static_cast<ULONG>(y1));
    PutU32(b, static_cast<ULONG>(x2));
    PutU32(b, static_cast<ULONG>(y2));
}

// The records after the header.
Bytes Records(const GDIMetaFile& mf)
{
    // Dropping the 47 header bytes puts the first record at offset 0: its type at 0, its size at 2
    // and its first data field at 6. The offsets in the tests count from there.
    Bytes all = Write(mf);
    return Bytes(all.begin() + 47, all.end());
}

// Builds a 3 x 2 bitmap of 24 bits per pixel directly from its data structures, with no device or
// file involved. Both objects made with new are handed on and not deleted here.
Bitmap TestBitmap()
{
    auto* dib = new BmpDataOS2;
    dib->pixelBlock = bmp::NewPixelBlock(3, 2, 24);
    BYTE* pixels = bmp::Pixels(dib->pixelBlock);
    // The loop runs over the whole byte size of the block, so no byte is left unset that could
    // make two writes of the same bitmap differ. Byte 5 becomes 5 * 7 = 35, which the round trip
    // test looks for.
    for (ULONG i = 0; i < bmp::ByteSize(dib->pixelBlock); ++i)
        pixels[i] = static_cast<BYTE>(i * 7);
    auto* data = new BitmapData;
    data->dib = dib;
    Bitmap bitmap;
    bitmap.ImplSetData(data);
    return bitmap;
}

// The base shifts the triangle to the right, so polygons made with different bases can be told
// apart. Triangle(3) has the corners (3, 0), (13, 5) and (3, 10).
Polygon Triangle(LONG base)
{
    const Point pts[] = {Point(base, 0), Point(base + 10, 5), Point(base, 10)};
    return Polygon(3, pts);
}

// One action of every type that has a stream record.
void AddEveryType(GDIMetaFile& mf)
{
    // The actions get the indexes 0 to 31 in the order they are added, and several tests fetch
    // them by number, such as 13 for the text array or 23 for the clip region. A new action
    // belongs at the end, or those numbers must change too.
    const Rectangle rect(1, 2, 30, 40);
    // Three distances for the four characters of "abcd": a text array has one distance fewer than
    // characters.
    const LONG distances[] = {5, 6, 7};
    Font font(String("Helv"), Size(7, 12));
    font.SetWeight(WEIGHT_BOLD);
    font.SetItalic(2);
    font.SetCharSet(CHARSET_DONTKNOW);
    font.SetUnderline(1);
    font.SetColor(Color(1, 2, 3));
    PolyPolygon polyPolygon;
    polyPolygon.Insert(Triangle(0));
    polyPolygon.Insert(Triangle(50));
    Region region(Triangle(3));
    // Intersecting a polygon region keeps its polygon and adds a limiting rectangle. The round
    // trip test checks that both parts survive.
    region.Intersect(Rectangle(0, 0, 8, 8));
    // Colour components are 16 bits wide, so 300 is a legal value and would be damaged by a reader
    // or writer that kept only one byte.
    Gradient gradient(GRADIENT_AXIAL, Color(100, 200, 300), Color(COL_RED));
    gradient.SetAngle(450);
    gradient.SetBorder(10);
    gradient.SetStartIntensity(80);

    mf.AddAction(new GDIPixelAct(Point(1, 2), Color(10, 20, 30)));
    mf.AddAction(new GDIPointAct(Point(-3, 4)));
    mf.AddAction(new GDILineAct(Point(0, 0), Point(100, -100)));
    mf.AddAction(new GDIRectAct(rect, 3, 4));
    mf.AddAction(new GDIEllipseAct(rect));
    mf.AddAction(new GDIArcAct(rect, Point(1, 1), Point(2, 2)));
    mf.AddAction(new GDIPieAct(rect, Point(3, 3), Point(4, 4)));
    mf.AddAction(new GDIInvertRectAct(rect));
    mf.AddAction(new GDIHighlightRectAct(rect));
    mf.AddAction(new GDIPolyLineAct(Triangle(1)));
    mf.AddAction(new GDIPolygonAct(Triangle(2)));
    mf.AddAction(new GDIPolyPolygonAct(polyPolygon));
    mf.AddAction(new GDITextAct(Point(5, 6), String("hello"), 1, 3));
    mf.AddAction(new GDITextArrayAct(Point(7, 8), String("abcd"), distances, 0, 4));
    mf.AddAction(new GDIStretchTextAct(Point(9, 10), String("wide"), 0, 4, 200));
    mf.AddAction(new GDIIconAct());
    mf.AddAction(new GDIBitmapAct(Point(11, 12), TestBitmap()));
    mf.AddAction(new GDIBitmapScaleAct(Point(13, 14), Size(30, 20), TestBitmap()));
    mf.AddAction(new GDIPenAct(Pen(Color(COL_BLUE), 3, PEN_DASH)));
    mf.AddAction(new GDIFontAct(font));
    mf.AddAction(new GDIBackBrushAct(Brush(Color(COL_LIGHTGRAY), Color(7, 8, 9), BRUSH_CROSS)));
    mf.AddAction(new GDIFillBrAct(Brush(Color(COL_GREEN))));
    mf.AddAction(new GDIMapModeAct(MapMode(MAP_MM, Point(5, -5), Fraction(1, 2), Fraction(3, 4))));
    mf.AddAction(new GDIClipRegionAct(region));
    mf.AddAction(new GDIRasterOpAct(4));
    mf.AddAction(new GDIPushAct());
    mf.AddAction(new GDIPopAct());
    mf.AddAction(new GDIMoveClipRegionAct(-7, 8));
    mf.AddAction(new GDIIntersectClipRegionAct(rect));
    mf.AddAction(new GDIBitmapScalePartAct(Point(1, 1), Size(9, 9), Point(0, 1), Size(2, 1), TestBitmap()));
    mf.AddAction(new GDIGradientAct(rect, gradient));
    // A second clip region action, this one without a region. It must read back with HasRegion()
    // false, unlike the one at index 23.
    mf.AddAction(new GDIClipRegionAct());
}

TEST(MetaFileStream, EmptyDefaultMetaFileIs47Bytes)
{
    GDIMetaFile mf;
    const Bytes expected = Header(0);
    // Guards the offset 47 that Records() and the font name test use as a literal.
    ASSERT_EQ(expected.size(), 47u);
    EXPECT_EQ(Write(mf), expected);

    GDIMetaFile back;
    // The target starts with other values than the stream holds, so the test fails if the reader
    // leaves the size or the map mode as it found them.
    back.SetPrefSize(Size(9, 9));
    back.SetPrefMapMode(MapMode(MAP_MM));
    EXPECT_EQ(Read(expected, back).error, 0u);
    EXPECT_EQ(back.GetActionCount(), 0u);
    EXPECT_EQ(back.GetPrefSize(), Size(1, 1));
    EXPECT_EQ(back.GetPrefMapMode().GetMapUnit(), MAP_PIXEL);
}

TEST(MetaFileStream, HeaderCarriesSizeAndMapMode)
{
    GDIMetaFile mf;
    // Negative values in the size, the origin and one fraction show that the sign survives the
    // unsigned 32-bit fields.
    mf.SetPrefSize(Size(2100, -2970));
    mf.SetPrefMapMode(MapMode(MAP_100TH_MM, Point(-4, 7), Fraction(3, 5), Fraction(-2, 9)));
    GDIMetaFile back;
    EXPECT_EQ(Read(Write(mf), back).error, 0u);
    EXPECT_EQ(back.GetPrefSize(), Size(2100, -2970));
    EXPECT_EQ(back.GetPrefMapMode(), mf.GetPrefMapMode());
}

TEST(MetaFileStream, GoldenRecords)
{
    {
        GDIMetaFile mf;
        mf.AddAction(new GDILineAct(Point(1, -2), Point(0x10000, 4)));
        // Written out by hand instead of with PutLine, so the helpers themselves are checked
        // against fixed bytes: type 3, size 0x14 = 20, then 1, -2 as FE FF FF FF, 0x10000 as 00 00
        // 01 00, and 4.
        const Bytes expected = {0x03, 0x00, 0x14, 0x00, 0x00, 0x00, 1,    0, 0, 0, 0xFE,
                                0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 4, 0, 0, 0};
        EXPECT_EQ(Records(mf), expected);
    }
    {
        // Characters 2-4 of "abcdef": stored from the index on, so the index is 0.
        GDIMetaFile mf;
        const LONG distances[] = {10, -20};
        mf.AddAction(new GDITextArrayAct(Point(3, 4), String("abcdef"), distances, 2, 3));
        Bytes expected;
        PutU16(expected, 14);
        // The 29 is the size field (4), six 32-bit fields (24) and the text's terminating zero
        // (1). Three characters and two distances of 4 bytes each bring it to 40.
        PutU32(expected, 29 + 3 + 8);
        PutU32(expected, 3);
        PutU32(expected, 4);
        PutU32(expected, 0);
        // The length appears twice, first as the action's length and then as the length of the
        // stored text. They agree because only the selected characters are stored.
        PutU32(expected, 3);
        PutU32(expected, 3);
        // Two distances for three characters.
        PutU32(expected, 2);
        for (char c : {'c', 'd', 'e', '\0'})
            expected.push_back(static_cast<BYTE>(c));
        PutU32(expected, 10);
        PutU32(expected, static_cast<ULONG>(-20));
        EXPECT_EQ(Records(mf), expected);
    }
    {
        // A length past the string is clipped to it; without distances d is 0.
        GDIMetaFile mf;
        // From index 1 "abc" has two characters left, so the requested 10 becomes 2.
        mf.AddAction(new GDITextArrayAct(Point(0, 0), String("abc"), nullptr, 1, 10));
        const Bytes rec = Records(mf);
        // Counted from the record's start, the size is at 2, x, y and index are at 6, 10 and 14,
        // the length is at 18, the text length at 22 and the distance count at 26.
        EXPECT_EQ(GetU32(rec, 2), 29u + 2u);
        EXPECT_EQ(GetU32(rec, 18), 2u);
        EXPECT_EQ(GetU32(rec, 26), 0u);
    }
}

TEST(MetaFileStream, LightGreyBrushesAreC000)
{
    GDIMetaFile mf;
    mf.AddAction(new GDIFillBrAct(Brush(Color(COL_LIGHTGRAY), Color(COL_LIGHTGRAY), BRUSH_SOLID)));
    mf.AddAction(new GDIBackBrushAct(Brush(Color(0xC000, 0xC000, 0xC000), Color(1, 2, 3), BRUSH_NULL)));
    const Bytes rec = Records(mf);
    // A brush record takes 22 bytes, so the first one fills offsets 0 to 21 and the loop below
    // stays within it.
    ASSERT_EQ(rec.size(), 2u * 22u);
    // Six 16-bit components, three for each of the brush's two colours, stand at offsets 6 to 17.
    // Both colours of the first brush are light grey, so every one must be C000.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rec[6 + 2 * i] | (rec[7 + 2 * i] << 8), 0xC000) << i;

    GDIMetaFile back;
    ASSERT_EQ(Read(Write(mf), back).error, 0u);
    ASSERT_EQ(back.GetActionCount(), 2u);
    const Brush& fill = static_cast<GDIBrushAct*>(back.GetAction(0))->GetBrush();
    EXPECT_EQ(fill.GetColor().GetColorName(), COL_LIGHTGRAY);
    EXPECT_EQ(fill.GetFillColor().GetColorName(), COL_LIGHTGRAY);
    // An explicit C000 grey reads back as the named colour too.
    const Brush& back2 = static_cast<GDIBrushAct*>(back.GetAction(1))->GetBrush();
    EXPECT_EQ(back2.GetColor().GetColorName(), COL_LIGHTGRAY);
    EXPECT_EQ(back2.GetFillColor().GetColorName(), COL_RGB);
    EXPECT_EQ(back2.GetStyle(), BRUSH_NULL);
}

TEST(MetaFileStream, FontWeightClasses)
{
    // Weights are stored as coarser classes, so reading back is lossy: 5 and 6 both become class 2
    // and return as 5, while 4, 7 and 11 become class 0 and return as 0.
    struct Case
    {
        FontWeight weight;
        USHORT weightClass;
        FontWeight readBack;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 3}, {3, 1, 3}, {4, 0, 0},  {5, 2, 5},
                          {6, 2, 5}, {7, 0, 0}, {8, 3, 8}, {10, 3, 8}, {11, 0, 0}};
    for (const Case& c : cases)
    {
        Font font(String("Courier"), Size(0, 10));
        font.SetWeight(c.weight);
        GDIMetaFile mf;
        mf.AddAction(new GDIFontAct(font));
        const Bytes rec = Records(mf);
        // The fixed length is asserted before the bytes of the weight class are indexed.
        ASSERT_EQ(rec.size(), 80u);
        // The offset 68 counts from behind the 2-byte type, so the class is the 16-bit value at 70
        // and 71 of the record.
        EXPECT_EQ(rec[2 + 68] | (rec[2 + 69] << 8), c.weightClass) << c.weight;
        GDIMetaFile back;
        ASSERT_EQ(Read(Write(mf), back).error, 0u);
        EXPECT_EQ(static_cast<GDIFontAct*>(back.GetAction(0))->GetFont().GetWeight(), c.readBack) << c.weight;
    }
}

// Comparing the second write with the first covers the fields of every type without naming them. A
// field dropped by reader and writer alike would still pass, which is why some values are checked
// directly as well.
TEST(MetaFileStream, EveryTypeWritesReadsAndWritesTheSameBytes)
{
    GDIMetaFile mf;
    AddEveryType(mf);
    const Bytes first = Write(mf);
    GDIMetaFile back;
    ASSERT_EQ(Read(first, back).error, 0u);
    // Fatal, because the loop and the checks below index the actions read back and cast them by
    // position.
    ASSERT_EQ(back.GetActionCount(), mf.GetActionCount());
    for (ULONG i = 0; i < mf.GetActionCount(); ++i)
        EXPECT_EQ(back.GetAction(i)->GetType(), mf.GetAction(i)->GetType()) << i;
    EXPECT_EQ(Write(back), first);

    // Spot checks of values the bytes alone would not show as equal.
    auto* font = static_cast<GDIFontAct*>(back.GetAction(19));
    EXPECT_EQ(font->GetFont().GetName(), String("Helv"));
    EXPECT_EQ(font->GetFont().GetItalic(), 2u);
    auto* array = static_cast<GDITextArrayAct*>(back.GetAction(13));
    // Asserted first, since the next line reads the element at index 2.
    ASSERT_EQ(array->GetDistanceCount(), 3);
    EXPECT_EQ(array->GetDistances()[2], 7);
    auto* clip = static_cast<GDIClipRegionAct*>(back.GetAction(23));
    EXPECT_TRUE(clip->HasRegion());
    EXPECT_EQ(clip->GetRegion().GetType(), REGION_POLYGON);
    ASSERT_NE(clip->GetRegion().GetClipRect(), nullptr);
    EXPECT_EQ(*clip->GetRegion().GetClipRect(), Rectangle(0, 0, 8, 8));
    EXPECT_FALSE(static_cast<GDIClipRegionAct*>(back.GetAction(31))->HasRegion());
    auto* bitmap = static_cast<GDIBitmapAct*>(back.GetAction(16));
    // The pixel data is reached through the bitmap's internal data, as the test's own bitmap was
    // built, and the pointer is tested before use.
    const auto* dib = static_cast<const BmpDataOS2*>(bitmap->GetBitmap().ImplGetData()->dib);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(bmp::Width(dib->pixelBlock), 3u);
    EXPECT_EQ(bmp::Pixels(dib->pixelBlock)[5], 35);
    auto* gradient = static_cast<GDIGradientAct*>(back.GetAction(30));
    EXPECT_EQ(gradient->GetGradient().GetStartIntensity(), 80);
    EXPECT_EQ(gradient->GetGradient().GetEndColor().GetRed(), Color(COL_RED).GetRed());
}

TEST(MetaFileStream, ForeignCharSetConvertsTextsUntilTheNextFont)
{
    // The system character set is looked up from the process code page and remembered, so the
    // remembered value has to be dropped after the code page changes. Otherwise the reader would
    // go on converting to the earlier one.
    os2::SetProcessCodePage(850);
    tools::detail::ForgetSystemCharSet();
    ASSERT_EQ(GetSystemCharSet(), CHARSET_IBMPC_850);

    const char text437[] = {'\x84', 'x', 0}; // a-umlaut in 437 and in 850 alike
    const char text437b[] = {'\x9b', 0};     // cent sign in 437, o-slash in 850
    Font foreign(String("Courier"), Size(0, 10));
    foreign.SetCharSet(CHARSET_IBMPC_437);
    Font native(String("Courier"), Size(0, 10));
    native.SetCharSet(CHARSET_IBMPC_850);
    GDIMetaFile mf;
    // Stands before any font record, so its character must come back unconverted.
    mf.AddAction(new GDITextAct(Point(), String(text437b), 0, 1));
    mf.AddAction(new GDIFontAct(foreign));
    mf.AddAction(new GDITextAct(Point(), String(text437b), 0, 1));
    mf.AddAction(new GDIStretchTextAct(Point(), String(text437), 0, 2, 9));
    // A font in the system's own character set ends the conversion; the text after it keeps its
    // byte 9B.
    mf.AddAction(new GDIFontAct(native));
    mf.AddAction(new GDITextAct(Point(), String(text437b), 0, 1));

    GDIMetaFile back;
    const ReadResult r = Read(Write(mf), back);
    // The code page is put back before the result is asserted, because a failed ASSERT leaves the
    // function and later tests would then run with code page 850.
    os2::ResetProcessCodePage();
    tools::detail::ForgetSystemCharSet();
    ASSERT_EQ(r.error, 0u);
    ASSERT_EQ(back.GetActionCount(), 6u);
    String converted(text437b);
    converted.Convert(CHARSET_IBMPC_437, CHARSET_IBMPC_850);
    // Makes sure the conversion changes this character at all. If it did not, the comparisons
    // below could not tell converted text from unconverted text.
    ASSERT_NE(converted, String(text437b));
    EXPECT_EQ(static_cast<GDITextAct*>(back.GetAction(0))->GetText(), String(text437b));
    // The font takes on the system character set, in line with the texts after it, which have
    // already been converted to it.
    EXPECT_EQ(static_cast<GDIFontAct*>(back.GetAction(1))->GetFont().GetCharSet(), ULONG(CHARSET_IBMPC_850));
    EXPECT_EQ(static_cast<GDITextAct*>(back.GetAction(2))->GetText(), converted);
    EXPECT_EQ(static_cast<GDIStretchTextAct*>(back.GetAction(3))->GetText().Len(), 2);
    EXPECT_EQ(static_cast<GDITextAct*>(back.GetAction(5))->GetText(), String(text437b));
}

TEST(MetaFileStream, IconRecordBetweenLinesLeavesBothIntact)
{
    Bytes b = Header(3);
    PutLine(b, 1, 2, 3, 4);
    PutU16(b, GDI_ICON_ACTION);
    // Size 12 is the size field plus 8 bytes of data. The reader has to pass over those bytes
    // without using them: the icon's point stays the default, and the next line still starts at
    // (5, 6).
    PutU32(b, 12);
    PutU32(b, 0xDEADBEEF);
    PutU32(b, 0xDEADBEEF);
    PutLine(b, 5, 6, 7, 8);
    GDIMetaFile back;
    ASSERT_EQ(Read(b, back).error, 0u);
    ASSERT_EQ(back.GetActionCount(), 3u);
    EXPECT_EQ(static_cast<GDILineAct*>(back.GetAction(0))->GetEnd(), Point(3, 4));
    EXPECT_EQ(static_cast<GDIIconAct*>(back.GetAction(1))->GetPoint(), Point());
    EXPECT_EQ(static_cast<GDILineAct*>(back.GetAction(2))->GetStart(), Point(5, 6));
}

TEST(MetaFileStream, NotAMetaFileGives525WithThePositionBack)
{
    Bytes bmpStart = {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0};
    Bytes wrongVersion = Header(0);
    // Byte 7 is the low byte of the second 16-bit field, 200 in Header(). Everything else in the
    // header stays valid, so this field alone must cause the rejection.
    wrongVersion[7] = 199;
    Bytes shortMagic = {'L', 'U', 'G'};
    for (Bytes* bytes : {&bmpStart, &wrongVersion, &shortMagic})
    {
        // Three bytes in front make the start position 3. With a start at 0, a reader that simply
        // rewound the stream to its beginning would pass as well.
        Bytes withPrefix = {9, 9, 9};
        withPrefix.insert(withPrefix.end(), bytes->begin(), bytes->end());
        LuMemoryStream in(reinterpret_cast<char*>(withPrefix.data()), static_cast<ULONG>(withPrefix.size()),
                          StreamRead);
        in.Seek(3);
        in.SetNumberFormatInt(0);
        GDIMetaFile mf;
        // A rejected stream must leave the target as it was, so the size is set to something that
        // could not come from the header.
        mf.SetPrefSize(Size(5, 6));
        in >> mf;
        EXPECT_EQ(in.GetError(), 525u);
        EXPECT_EQ(in.Tell(), 3u);
        EXPECT_EQ(mf.GetPrefSize(), Size(5, 6));
        EXPECT_EQ(in.GetNumberFormatInt(), 0u);
    }
}

TEST(MetaFileStream, SkippedRecords)
{
    // Four records are announced and two actions are kept: records that are passed over use up the
    // count but add nothing.
    Bytes b = Header(4);
    PutLine(b, 1, 1, 2, 2);
    PutU16(b, 31);
    // Size 8 leaves 8 - 4 = 4 bytes to skip. The record of type 99 has size 4 and so nothing to
    // skip, and the line behind it must still be found.
    PutU32(b, 8);
    PutU32(b, 0x12345678);
    PutU16(b, 99);
    PutU32(b, 4);
    PutLine(b, 3, 3, 4, 4);
    GDIMetaFile back;
    ASSERT_EQ(Read(b, back).error, 0u);
    ASSERT_EQ(back.GetActionCount(), 2u);
    EXPECT_EQ(static_cast<GDILineAct*>(back.GetAction(1))->GetEnd(), Point(4, 4));

    // A type the writer does not know is written as its size field alone.
    GDIMetaFile unknown;
    unknown.AddAction(new MetaAction(31));
    EXPECT_EQ(Records(unknown), (Bytes{31, 0, 4, 0, 0, 0}));
}

// Streams that lie: each read stops with 525 at the bad record and keeps what came before.
TEST(MetaFileStream, ReaderTrustsNoCount)
{
    struct Case
    {
        const char* what;
        // With 2, one good line precedes the bad record, so the test can see that earlier actions
        // are kept. The value 0xFFFFFFFF marks the case with no records at all.
        ULONG announced;
        Bytes tail;
    };
    // Builds a record from its type and 32-bit words. The first word is the record's own size
    // field, which several cases set wrongly on purpose.
    auto rec = [](USHORT type, std::initializer_list<ULONG> words)
    {
        Bytes b;
        PutU16(b, type);
        for (ULONG w : words)
            PutU32(b, w);
        return b;
    };
    // The large counts are backed by few or no bytes, so the reader has to check a count against
    // its limits or the data left before allocating or looping by it. Sizes 0 and 3 are smaller
    // than the size field itself and would give a negative skip.
    std::vector<Case> cases = {
        {"skip size 0", 2, rec(31, {0})},
        {"skip size 3", 2, rec(99, {3})},
        {"skip past the end", 2, rec(31, {1000})},
        {"polygon of four billion points", 2, rec(GDI_POLYGON_ACTION, {8, 0xFFFFFFFF})},
        {"polygon of 70000 points", 2, rec(GDI_POLYLINE_ACTION, {8, 70000})},
        {"polygon longer than the stream", 2, rec(GDI_POLYGON_ACTION, {8, 100, 1, 2})},
        {"polypolygon of four billion", 2, rec(GDI_POLYPOLYGON_ACTION, {8, 0xFFFFFFFF})},
        {"text of four billion", 2, rec(GDI_TEXT_ACTION, {25, 0, 0, 0, 0xFFFFFFFF})},
        {"text over the string limit", 2, rec(GDI_TEXT_ACTION, {25, 0, 0, 0, 65531})},
        {"text longer than the stream", 2, rec(GDI_TEXT_ACTION, {25, 0, 0, 0, 10, 0x41414141})},
        {"stretch text of four billion", 2, rec(GDI_STRETCHTEXT_ACTION, {29, 0, 0, 0, 0, 0, 0xFFFFFFFF})},
        {"text array distances not c - 1", 2, rec(GDI_TEXTARRAY_ACTION, {40, 0, 0, 0, 2, 2, 5, 0x00004141})},
        {"text array of four billion distances", 2,
         rec(GDI_TEXTARRAY_ACTION, {40, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE})},
        {"clip region of a fifth type", 2, rec(GDI_CLIPREG_ACTION, {24, 4, 0, 0, 0, 0})},
        {"clip polygon of four billion", 2, rec(GDI_CLIPREG_ACTION, {28, 2, 0, 0, 0, 0, 0xFFFFFFFF})},
        {"truncated line", 2, rec(GDI_LINE_ACTION, {20, 1, 2})},
        {"bitmap that is no BMP", 2, rec(GDI_BITMAP_ACTION, {12, 1, 2, 0x0D0C0B0A})},
        {"four billion records", 0xFFFFFFFF, {}},
    };
    // A BMP the BMP reader takes but that holds no pixels.
    Bytes emptyBmp = rec(GDI_BITMAP_ACTION, {12, 7, 8});
    const BYTE bmpBytes[] = {0x42, 0x4d, 0x3e, 0, 0, 0, 0, 0, 0, 0, 0x35, 0, 0, 0, 0, 0, 0, 0, 0,
                             0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 0, 1, 0, 0,
                             0,    0,    0,    0, 0, 3, 0, 0, 0, 0, 0,    0, 0, 3, 0, 1, 0, 1, 0,
                             1,    0,    0,    0, 2, 0, 0, 0, 3, 0, 0x0d, 0, 0, 4, 0, 0, 0};
    // The BMP follows the point directly. The size word 12 covers itself and the two coordinates,
    // not the bitmap data.
    emptyBmp.insert(emptyBmp.end(), std::begin(bmpBytes), std::end(bmpBytes));
    cases.push_back({"BMP without pixels", 2, emptyBmp});
    for (const Case& c : cases)
    {
        Bytes b = Header(c.announced);
        // The case of four billion records gets no line either, so the reader has to stop at the
        // first one with nothing kept.
        if (c.announced != 0xFFFFFFFF)
            PutLine(b, 1, 2, 3, 4);
        b.insert(b.end(), c.tail.begin(), c.tail.end());
        GDIMetaFile back;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Read(b, back).error, 525u) << c.what;
        // The time limit catches a reader that reports the right error but first works through a
        // count of billions.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.what;
        EXPECT_EQ(back.GetActionCount(), c.announced == 0xFFFFFFFF ? 0u : 1u) << c.what;
    }
}

TEST(MetaFileStream, FontFaceNameStaysWithinItsField)
{
    GDIMetaFile mf;
    mf.AddAction(new GDIFontAct(Font(String("X"), Size(1, 1))));
    Bytes b = Write(mf);
    // The name field starts 16 bytes behind the record's type, at 47 + 2 + 16 = 65, and is 32
    // bytes long. With no zero in it, the reader has to stop at the field's end and not run on
    // into the next bytes.
    std::memset(&b[47 + 2 + 16], 'N', 32); // all 32 bytes set, no terminator
    GDIMetaFile back;
    ASSERT_EQ(Read(b, back).error, 0u);
    const Font& font = static_cast<GDIFontAct*>(back.GetAction(0))->GetFont();
    EXPECT_EQ(font.GetName().Len(), 32);
    EXPECT_EQ(font.GetSize(), Size(1, 1));

    // A longer name is written with its first 31 characters.
    GDIMetaFile longName;
    // Forty characters. The writer keeps 31, which leaves one byte of the 32-byte field for the
    // terminator.
    longName.AddAction(new GDIFontAct(Font(String("0123456789012345678901234567890123456789"), Size(1, 1))));
    GDIMetaFile back2;
    ASSERT_EQ(Read(Write(longName), back2).error, 0u);
    EXPECT_EQ(static_cast<GDIFontAct*>(back2.GetAction(0))->GetFont().GetName(),
              String("0123456789012345678901234567890"));
}

TEST(MetaFileStream, CountIsKeptForActionsWithoutRecords)
{
    // A nested play of a metafile without content writes nothing and lowers the count.
    GDIMetaFile nested;
    GDIMetaFile mf;
    mf.AddAction(new GDIPointAct(Point(1, 1)));
    mf.AddAction(new GDIPlayAct(nested, Point(0, 0), Size(0, 0)));
    mf.AddAction(new GDIPointAct(Point(2, 2)));
    const Bytes b = Write(mf);
    // The count stands at 5 + 38 = 43, the last 4 bytes of the header. Three actions were added
    // but two records were written, and a count of 3 would send the reader past the end.
    EXPECT_EQ(GetU32(b, 5 + 38), 2u);
    GDIMetaFile back;
    ASSERT_EQ(Read(b, back).error, 0u);
    EXPECT_EQ(back.GetActionCount(), 2u);
}

// Sharing, copy on write, Move and Scale.

TEST(GDIMetaFileActions, ChainedMetaFilesShareOneActionAndMoveUnsharesIt)
{
    GDIMetaFile first, second;
    first.ImplSetNext(&second);
    second.ImplSetPrev(&first);
    auto* line = new GDILineAct(Point(1, 1), Point(2, 2));
    // AddGDIAction also passes the action on to the next metafile in the chain. Both then hold the
    // same object, each with its own reference.
    first.AddGDIAction(line);
    ASSERT_EQ(second.GetAction(0), line);
    EXPECT_EQ(line->GetRefCount(), 2);

    second.Move(10, 0);
    // Fetched again, because moving a shared action puts a copy into second's slot. The old
    // pointer stays valid through the reference that first still holds.
    auto* moved = static_cast<GDILineAct*>(second.GetAction(0));
    EXPECT_NE(moved, line);
    EXPECT_EQ(moved->GetStart(), Point(11, 1));
    EXPECT_EQ(line->GetStart(), Point(1, 1));
    EXPECT_EQ(line->GetRefCount(), 1);
    EXPECT_EQ(moved->GetRefCount(), 1);
    // The local second is destroyed before first, so the links are cut by hand while both still
    // exist.
    first.ImplSetNext(nullptr);
    second.ImplSetPrev(nullptr);
}

TEST(GDIMetaFileActions, CopyGDIActionAlwaysGivesANewObject)
{
    GDIMetaFile mf;
    AddEveryType(mf);
    for (ULONG i = 0; i < mf.GetActionCount(); ++i)
    {
        MetaAction* stored = mf.GetAction(i);
        MetaAction* copy = mf.CopyGDIAction(i);
        EXPECT_NE(copy, stored) << i;
        EXPECT_EQ(copy->GetType(), stored->GetType());
        EXPECT_EQ(copy->GetRefCount(), 1);
        EXPECT_EQ(mf.GetAction(i), stored);
        // The copy writes the same record.
        GDIMetaFile a, b;
        // AddAction takes over a reference. The stored action still belongs to mf and needs one
        // more for a, whereas the copy arrives with a count of 1 that passes to b.
        stored->AddRef();
        a.AddAction(stored);
        b.AddAction(copy);
        EXPECT_EQ(Records(a), Records(b)) << i;
    }
    // Without a clone rule the stored action is returned.
    mf.AddAction(new MetaAction(31));
    EXPECT_EQ(mf.CopyGDIAction(mf.GetActionCount() - 1), mf.GetAction(mf.GetActionCount() - 1));
}

TEST(GDIMetaFileActions, TextArrayOfLengthOneHasNoDistances)
{
    // Two distances are offered, but a text of length 1 needs 1 - 1 = 0 of them, so none are kept.
    // Copying and scaling then have to cope with a null array.
    const LONG distances[] = {4, 5};
    GDIMetaFile mf;
    mf.AddAction(new GDITextArrayAct(Point(1, 1), String("ab"), distances, 0, 1));
    auto* stored = static_cast<GDITextArrayAct*>(mf.GetAction(0));
    EXPECT_EQ(stored->GetDistances(), nullptr);
    MetaAction* copy = mf.CopyGDIAction(0);
    EXPECT_EQ(static_cast<GDITextArrayAct*>(copy)->GetDistances(), nullptr);
    // The copy was not added to a metafile, so the test gives back its single reference itself.
    copy->Release();
    mf.Scale(Fraction(2, 1), Fraction(2, 1));
    stored = static_cast<GDITextArrayAct*>(mf.GetAction(0));
    EXPECT_EQ(stored->GetDistances(), nullptr);
    EXPECT_EQ(stored->GetPoint(), Point(2, 2));
}

TEST(GDIMetaFileActions, ScaleTruncatesTowardZeroAndSaturates)
{
    struct Case
    {
        LONG value;
        LONG num;
        LONG den;
        LONG expected;
    };
    const LONG max = std::numeric_limits<LONG>::max();
    const LONG min = std::numeric_limits<LONG>::min();
    // The product may exceed 32 bits even when the result fits: (1 << 30) * 3 is 3221225472, and
    // half of it, 1610612736, is still a LONG. Results that do not fit stop at the limit on their
    // side, and -3 / 2 gives -1, not -2.
    const Case cases[] = {
        {-3, 1, 2, -1},    {3, 1, 2, 1},     {1 << 30, 3, 2, 1610612736}, {max, 3, 2, max},
        {max, -3, 2, min}, {min, 2, 1, min}, {100000, 100000, 1, max},    {7, 0, 5, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GDIScaleValue(c.value, c.num, c.den), c.expected)
            << c.value << " * " << c.num << " / " << c.den;
        GDIMetaFile mf;
        mf.AddAction(new GDIPointAct(Point(c.value, 1)));
        mf.Scale(Fraction(c.num, c.den), Fraction(1, 1));
        // With a numerator of 0 the value is checked through GDIScaleValue above, and the metafile
        // is scaled without looking at the result.
        if (c.num != 0)
        {
            EXPECT_EQ(static_cast<GDIPointAct*>(mf.GetAction(0))->GetPoint().X(), c.expected);
        }
    }
}

TEST(GDIMetaFileActions, MoveAndScaleByType)
{
    GDIMetaFile mf;
    AddEveryType(mf);
    mf.Move(100, 200);
    EXPECT_EQ(static_cast<GDIPixelAct*>(mf.GetAction(0))->GetPoint(), Point(101, 202));
    EXPECT_EQ(static_cast<GDIRectAct*>(mf.GetAction(3))->GetRect(), Rectangle(101, 202, 130, 240));
    EXPECT_EQ(static_cast<GDIArcAct*>(mf.GetAction(5))->GetEnd(), Point(102, 202));
    EXPECT_EQ(static_cast<GDIPolyAct*>(mf.GetAction(10))->GetPolygon().GetPoint(0), Point(102, 200));
    // Moving changes positions only: sizes, the offsets of a clip region move and the source point
    // inside a bitmap stay as they were.
    EXPECT_EQ(static_cast<GDIBitmapScaleAct*>(mf.GetAction(17))->GetSize(), Size(30, 20));
    EXPECT_EQ(static_cast<GDIMoveClipRegionAct*>(mf.GetAction(27))->GetDx(), -7);
    auto* part = static_cast<GDIBitmapScalePartAct*>(mf.GetAction(29));
    EXPECT_EQ(part->GetDestPoint(), Point(101, 201));
    EXPECT_EQ(part->GetSrcPoint(), Point(0, 1));
    EXPECT_EQ(static_cast<GDIGradientAct*>(mf.GetAction(30))->GetRect(), Rectangle(101, 202, 130, 240));

    // Works on the values already moved, with different factors for x and y so that a mix-up
    // shows. The pixel at (101, 202) goes to (50, 404), as 50.5 is cut to 50.
    mf.Scale(Fraction(1, 2), Fraction(2, 1));
    EXPECT_EQ(static_cast<GDIPixelAct*>(mf.GetAction(0))->GetPoint(), Point(50, 404));
    auto* rect = static_cast<GDIRectAct*>(mf.GetAction(3));
    EXPECT_EQ(rect->GetRect(), Rectangle(50, 404, 65, 480));
    EXPECT_EQ(rect->GetRoundX(), 1u);
    EXPECT_EQ(rect->GetRoundY(), 8u);
    EXPECT_EQ(static_cast<GDIBitmapScaleAct*>(mf.GetAction(17))->GetSize(), Size(15, 40));
    // A pen has one width, and it follows the horizontal factor: 3 * 1/2 gives 1, where the
    // vertical factor would give 6.
    EXPECT_EQ(static_cast<GDIPenAct*>(mf.GetAction(18))->GetPen().GetWidth(), 1u);
    EXPECT_EQ(static_cast<GDIFontAct*>(mf.GetAction(19))->GetFont().GetSize(), Size(3, 24));
    // The origin (5, -5) was not touched by the move, as (2, -10) follows from it by scaling
    // alone.
    EXPECT_EQ(static_cast<GDIMapModeAct*>(mf.GetAction(22))->GetMapMode().GetOrigin(), Point(2, -10));
    auto* array = static_cast<GDITextArrayAct*>(mf.GetAction(13));
    // Distances run along the text and use the horizontal factor: 5 becomes 2 and 7 becomes 3.
    EXPECT_EQ(array->GetDistances()[0], 2);
    EXPECT_EQ(array->GetDistances()[2], 3);
    EXPECT_EQ(static_cast<GDIStretchTextAct*>(mf.GetAction(14))->GetWidth(), 100u);
    EXPECT_EQ(static_cast<GDIMoveClipRegionAct*>(mf.GetAction(27))->GetDy(), 16);
    part = static_cast<GDIBitmapScalePartAct*>(mf.GetAction(29));
    EXPECT_EQ(part->GetDestSize(), Size(4, 18));
    // The source rectangle counts pixels of the bitmap and must not follow the scale of the
    // drawing.
    EXPECT_EQ(part->GetSrcSize(), Size(2, 1));
    auto* clip = static_cast<GDIClipRegionAct*>(mf.GetAction(23));
    // Corner (13, 5) of Triangle(3) moved to (113, 205) and then scaled to (56, 410).
    EXPECT_EQ(clip->GetRegion().GetPolygon()->GetPoint(1), Point(56, 410));
    // An empty rectangle stays empty.
    GDIMetaFile empty;
    // RECT_EMPTY is a marker and not a coordinate. Halving it like a number would turn the
    // rectangle into one with an area.
    empty.AddAction(new GDIEllipseAct(Rectangle(10, 10, RECT_EMPTY, RECT_EMPTY)));
    empty.Scale(Fraction(1, 2), Fraction(1, 2));
    EXPECT_TRUE(static_cast<GDIRectangleAct*>(empty.GetAction(0))->GetRect().IsEmpty());
}

TEST(GDIMetaFileActions, ScalingASharedRegionLeavesTheOtherUntouched)
{
    Region region(Rectangle(10, 10, 20, 20));
    GDIMetaFile mf;
    mf.AddAction(new GDIClipRegionAct(region));
    // Copying a metafile shares its actions, which the count of 2 shows. Scaling must therefore
    // separate both the action and the region data inside it, which the caller's own region may
    // share as well.
    GDIMetaFile copy(mf);
    EXPECT_EQ(mf.GetAction(0)->GetRefCount(), 2);
    mf.Scale(Fraction(2, 1), Fraction(2, 1));
    EXPECT_EQ(*static_cast<GDIClipRegionAct*>(mf.GetAction(0))->GetRegion().GetRectangle(),
              Rectangle(20, 20, 40, 40));
    EXPECT_EQ(*static_cast<GDIClipRegionAct*>(copy.GetAction(0))->GetRegion().GetRectangle(),
              Rectangle(10, 10, 20, 20));
    EXPECT_EQ(*region.GetRectangle(), Rectangle(10, 10, 20, 20));
}
} // namespace
