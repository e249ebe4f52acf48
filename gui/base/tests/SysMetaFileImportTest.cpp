// Reading OS/2 metafiles built byte by byte: the structure checks and their errors, names,
// colour tables, fonts, window mapping, split orders, 32-bit coordinates and images.
#include "gui/base/SysMetaFile.h"

#include "gui/base/tests/MetFixture.h"

#include <gtest/gtest.h>

using namespace metfix;

namespace
{
// Passes the raw bytes to the importer and hands back its error code. An empty vector gives a
// length of 0 and possibly a null pointer, and the "nothing" case below expects a structure error
// for that.
USHORT Import(const Bytes& bytes, GDIMetaFile& mtf)
{
    return ConvertSysMetaFileBytesToGDI(bytes.data(), static_cast<ULONG>(bytes.size()), mtf);
}

// A ten-byte order: code 0xC1, operand length 8, then the points (10, 90) and (20, 80) as 16-bit
// values, low byte first. The metafile's y axis points up, so with a window top of 99 the drawn y
// values are 99 - 90 = 9 and 99 - 80 = 19.
const Bytes LINE = {0xC1, 8, 10, 0, 90, 0, 20, 0, 80, 0};
} // namespace

TEST(SysMetaFileImport, StructureErrors)
{
    Parts p;
    p.graphics = {LINE};
    const Bytes good = Document(p);
    GDIMetaFile ok;
    // The broken documents below are built from this one, so it has to import without an error
    // first. Otherwise their errors could come from the common part.
    EXPECT_EQ(Import(good, ok), MET_ERROR_NONE);
    EXPECT_EQ(Drawn(ok), (std::vector<USHORT>{GDI_PEN_ACTION, GDI_POLYLINE_ACTION}));

    struct Case
    {
        const char* what;
        Bytes bytes;
        USHORT error;
    };
    Bytes past = good;
    past[0] = 0x7F; // the begin document runs past the end
    Parts trailing = p;
    trailing.trailing = {0};
    Bytes zeroField = good;
    zeroField[16] = 0;
    zeroField[17] = 0; // begin resource group of length 0
    Parts zeroEntry = p;
    // Three head bytes, then an entry whose length byte is 0. A reader that steps forward by that
    // length would stay on the same entry for good.
    zeroEntry.colourTable = {0, 0, 0, 0, 1, 2};
    Parts zeroTriplet = p;
    zeroTriplet.fonts = {{0, 0, 0, 0x02}};
    Parts shortParameter = p;
    // A zero length after the parameter code 0xF6 gives the segment error, unlike the zero lengths
    // in the other cases, which give the structure error.
    shortParameter.descriptor = {0xF6, 0};
    // A self-defining field whose length passes its picture data field.
    Parts badPiece = p;
    Field(badPiece.images, 0xD3A8FB, {'0', '0', '0', '0', '0', '0', '0', '1'});
    Field(badPiece.images, 0xD3A6FB, {});
    // The length byte asks for 20 bytes, but 2 are left in the field.
    Field(badPiece.images, 0xD3EEFB, {0x94, 20, 0, 0});
    Field(badPiece.images, 0xD3A9FB, {});
    Parts huge = p;
    // A row of 65535 pixels takes 196605 bytes, 196608 when rounded up to a multiple of four, and
    // 65535 rows of that do not fit in 32 bits. The size must be judged from the announced width
    // and height, since only three bytes of data arrive.
    huge.images = Image({'0', '0', '0', '0', '0', '0', '0', '1'}, 65535, 65535, 24, {{1, 2, 3}});
    // Data received for a 2 x 2 picture, then the size given again as 10000 x 10000 (300 MB).
    Parts resized = p;
    Field(resized.images, 0xD3A8FB, {'0', '0', '0', '0', '0', '0', '0', '1'});
    Field(resized.images, 0xD3A6FB, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    Field(resized.images, 0xD3EEFB, {0x94, 9, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0x96, 1, 24});
    Field(resized.images, 0xD3EEFB, {0xFE, 0x92, 0, 3, 1, 2, 3});
    // Image fields store numbers high byte first, unlike the drawing orders: 0x27, 0x10 is 10000.
    // A limit checked only at the first size, 2 x 2, would let this one through.
    Field(resized.images, 0xD3EEFB, {0x94, 9, 0, 0, 0, 0, 0, 0x27, 0x10, 0x27, 0x10});
    Field(resized.images, 0xD3A9FB, {});
    const Case cases[] = {
        {"begin document past the end", past, MET_ERROR_STRUCTURE},
        {"trailing bytes", Document(trailing), MET_ERROR_STRUCTURE},
        {"a field of length 0", zeroField, MET_ERROR_STRUCTURE},
        {"a colour entry of length 0", Document(zeroEntry), MET_ERROR_STRUCTURE},
        {"a triplet of length 0", Document(zeroTriplet), MET_ERROR_STRUCTURE},
        {"a descriptor parameter of length 0", Document(shortParameter), MET_ERROR_SEGMENT},
        {"an image of 12 GiB", Document(huge), MET_ERROR_MEMORY},
        {"an image resized past the limit after its data", Document(resized), MET_ERROR_MEMORY},
        {"a picture field past its field", Document(badPiece), MET_ERROR_STRUCTURE},
        {"nothing", {}, MET_ERROR_STRUCTURE},
    };
    for (const Case& c : cases)
    {
        GDIMetaFile mtf;
        EXPECT_EQ(Import(c.bytes, mtf), c.error) << c.what;
    }
}

TEST(SysMetaFileImport, ImageNamesTablesAndBitCounts)
{
    // Name digits 0,0,0,0,0,0,1,2: the value 18 with its bytes reversed, 0x12000000.
    const Bytes draw = {0xD6, 20, 0, 0, 0, 0, 0, 0, 0, 0x12, 0, 0, 0, 0, 10, 0, 50, 0, 14, 0, 60, 0};
    struct Case
    {
        const char* what;
        BYTE bits;
        std::vector<Bytes> pieces;
        bool drawn;
    };
    // A 24-bit row of two pixels is 6 bytes, 8 when rounded up to a multiple of four, so 16 bytes
    // fill both rows. At 8 bits a row is 2 bytes rounded up to 4, so 8 bytes do. Missing data
    // still gives a drawn picture as long as some has arrived.
    const Case cases[] = {
        {"24 bits, all data", 24, {Bytes(16, 0x40)}, true},
        {"24 bits, half the data in two pieces", 24, {{1, 2, 3}, {4, 5}}, true},
        {"8 bits with its own table", 8, {Bytes(8, 1)}, true},
        {"16 bits", 16, {Bytes(16, 0)}, false},
        {"no data", 24, {}, false},
    };
    for (const Case& c : cases)
    {
        Parts p;
        // Only the 8-bit picture gets a table. It starts at index 0 with two colours, so the pixel
        // bytes of 1 pick the second.
        p.images = Image({'0', '0', '0', '0', '0', '0', '1', '2'}, 2, 2, c.bits, c.pieces,
                         c.bits == 8 ? Cat({{0, 0, 0}, ColourEntry(0, {0x000000, 0xFF0000})}) : Bytes{});
        p.graphics = {draw};
        GDIMetaFile mtf;
        // A picture that can't be drawn is left out without an error, so the bitmap action is what
        // tells the cases apart.
        EXPECT_EQ(Import(Document(p), mtf), MET_ERROR_NONE) << c.what;
        const auto* bmp = Find<GDIBitmapScaleAct>(mtf, GDI_BITMAPSCALE_ACTION);
        EXPECT_EQ(bmp != nullptr, c.drawn) << c.what;
        if (bmp)
        {
            // The order's corners are (10, 50) and (14, 60). The upper edge becomes 99 - 60 = 39,
            // and the size is the plain difference, 4 x 10, with no 1 added.
            EXPECT_EQ(bmp->GetPoint(), Point(10, 39)) << c.what;
            EXPECT_EQ(bmp->GetSize(), Size(4, 10)) << c.what;
            EXPECT_EQ(bmp->GetBitmap().GetSizePixel(), Size(2, 2)) << c.what;
        }
    }
}

TEST(SysMetaFileImport, ColourTableFontsAndWindow)
{
    // Colour 5 on an empty table: 0 white, 1 to 4 black.
    Parts p;
    p.colourTable = Cat({{0, 0, 0}, ColourEntry(5, {0x102030})});
    for (BYTE index : {0, 2, 5})
        p.graphics.push_back(Cat({{0x0A, index}, LINE}));
    GDIMetaFile mtf;
    ASSERT_EQ(Import(Document(p), mtf), MET_ERROR_NONE);
    // Each 8-bit part is widened to 16 bits by repeating its byte: 0x10 becomes 0x1010.
    const Color expected[] = {Color(0xFFFF, 0xFFFF, 0xFFFF), Color(0, 0, 0), Color(0x1010, 0x2020, 0x3030)};
    for (int i = 0; i < 3; ++i)
    {
        // Find counts matches from 1, hence i + 1.
        const auto* pen = Find<GDIPenAct>(mtf, GDI_PEN_ACTION, i + 1);
        ASSERT_NE(pen, nullptr) << i;
        EXPECT_EQ(pen->GetPen().GetColor().GetRed(), expected[i].GetRed()) << i;
        EXPECT_EQ(pen->GetPen().GetColor().GetBlue(), expected[i].GetBlue()) << i;
    }

    // "Helv" becomes "Helvetica".
    Parts f;
    f.fonts = {CodedFont("Helv", 7)};
    // The 7 after 0x38 must match the number given to CodedFont. The text order then has five
    // operand bytes: four for the position and one for the character.
    f.graphics = {{0x38, 7, 0xC3, 5, 0, 0, 0, 0, 'x'}};
    GDIMetaFile text;
    ASSERT_EQ(Import(Document(f), text), MET_ERROR_NONE);
    const auto* font = Find<GDIFontAct>(text, GDI_FONT_ACTION);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFont().GetName(), String("Helvetica"));

    // A window 100001 wide needs two halvings: both axes shift by 2.
    Parts w;
    w.descriptor = Descriptor(0, 100000, 0, 100, true, true);
    w.graphics = {{0xC1, 16, 0x40, 0x9C, 0, 0, 20, 0, 0, 0, 0x50, 0xC3, 0, 0, 100, 0, 0, 0}};
    GDIMetaFile wide;
    ASSERT_EQ(Import(Document(w), wide), MET_ERROR_NONE);
    const auto* line = Find<GDIPolyAct>(wide, GDI_POLYLINE_ACTION);
    ASSERT_NE(line, nullptr);
    // One halving of 100001 leaves 50000, still above 32767; the second gives 25000. The y value
    // is turned over against the top of 100, so 20 becomes 80, and after the shift the point is
    // (10000, 20).
    EXPECT_EQ(line->GetPolygon().GetPoint(0), Point(40000 >> 2, 80 >> 2));
    EXPECT_EQ(line->GetPolygon().GetPoint(1), Point(50000 >> 2, 0));
}

TEST(SysMetaFileImport, SplitOrders32BitCoordinatesAndSegmentHeaders)
{
    // One line order split over two graphics data fields, the first with a segment header.
    Parts split;
    Bytes head(16, 0);
    head[0] = 0x70;
    head[1] = 14;
    // The cut after five bytes falls between the two bytes of the first y value. The reader has to
    // join the fields before decoding, or it would take the rest of the line for new orders.
    split.graphics = {Cat({head, Bytes(LINE.begin(), LINE.begin() + 5)}),
                      Bytes(LINE.begin() + 5, LINE.end())};
    GDIMetaFile a;
    ASSERT_EQ(Import(Document(split), a), MET_ERROR_NONE);
    ASSERT_EQ(Drawn(a), (std::vector<USHORT>{GDI_PEN_ACTION, GDI_POLYLINE_ACTION}));
    EXPECT_EQ(Find<GDIPolyAct>(a, GDI_POLYLINE_ACTION)->GetPolygon().GetPoint(1), Point(20, 19));

    // 32-bit coordinates.
    Parts wide;
    wide.descriptor = Descriptor(0, 199, 0, 99, true);
    wide.graphics = {{0xC1, 16, 10, 0, 0, 0, 90, 0, 0, 0, 20, 0, 0, 0, 80, 0, 0, 0}};
    GDIMetaFile b;
    ASSERT_EQ(Import(Document(wide), b), MET_ERROR_NONE);
    EXPECT_EQ(Find<GDIPolyAct>(b, GDI_POLYLINE_ACTION)->GetPolygon().GetPoint(0), Point(10, 9));

    // A short field starting with 0x70 is an order, not a 16-byte header.
    Parts shortField;
    // The field is 12 bytes long, too short for a 16-byte header. 0x70 with length 0 is passed
    // over as an order of two bytes, and the line after it must still be drawn.
    shortField.graphics = {Cat({{0x70, 0}, LINE})};
    GDIMetaFile c;
    ASSERT_EQ(Import(Document(shortField), c), MET_ERROR_NONE);
    EXPECT_EQ(Drawn(c), (std::vector<USHORT>{GDI_PEN_ACTION, GDI_POLYLINE_ACTION}));
}
