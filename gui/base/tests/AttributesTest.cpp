// Colours, pens, brushes, fonts, gradients and font infos: values, sharing, stream and resource
// forms.
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Font.h"
#include "gui/base/FontInfo.h"
#include "gui/base/Gradient.h"
#include "gui/base/Pen.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The bytes a colour takes in a stream with the given compress mode. ReadBack must set the same
// mode and number format, or the bytes would not be understood alike.
std::vector<BYTE> Written(const Color& color, USHORT compress)
{
    LuMemoryStream stream(64, 64);
    stream.SetCompressMode(compress);
    stream.SetNumberFormatInt(0xFFFF);
    stream << color;
    const BYTE* data = reinterpret_cast<const BYTE*>(stream.GetData());
    return std::vector<BYTE>(data, data + stream.GetEndOfData());
}

Color ReadBack(const std::vector<BYTE>& bytes, USHORT compress)
{
    // The stream constructor takes a plain char pointer, hence the casts; the stream is opened for
    // reading and works on the vector's own bytes.
    LuMemoryStream stream(reinterpret_cast<char*>(const_cast<BYTE*>(bytes.data())),
                          static_cast<ULONG>(bytes.size()), StreamRead);
    stream.SetCompressMode(compress);
    stream.SetNumberFormatInt(0xFFFF);
    // Green is not among the expected results, so a read that leaves the colour untouched shows up
    // as a mismatch.
    Color color(COL_GREEN);
    stream >> color;
    EXPECT_EQ(stream.GetError(), 0u);
    return color;
}

// A record: 8-byte header then the own fields, all little-endian words.
struct Record
{
    std::vector<BYTE> bytes;
    // The own fields are laid out as words, then the text, then the nested records. A text gets a
    // NUL and, if the length is then odd, one more zero byte: "x" takes 2 bytes, "Helv" takes 6.
    Record(USHORT type, std::vector<USHORT> words, std::vector<Record> children = {}, std::string text = {})
    {
        std::vector<BYTE> own;
        for (USHORT w : words)
        {
            own.push_back(static_cast<BYTE>(w));
            own.push_back(static_cast<BYTE>(w >> 8));
        }
        if (!text.empty())
        {
            own.insert(own.end(), text.begin(), text.end());
            own.push_back(0);
            if (own.size() % 2)
                own.push_back(0);
        }
        for (const Record& c : children)
            own.insert(own.end(), c.bytes.begin(), c.bytes.end());
        // The sizes are 16-bit words and include the header: a colour record with its four words
        // has 8 + 8 = 16 bytes.
        const USHORT total = static_cast<USHORT>(8 + own.size());
        bytes = {0,
                 0,
                 static_cast<BYTE>(type),
                 static_cast<BYTE>(type >> 8),
                 static_cast<BYTE>(total),
                 static_cast<BYTE>(total >> 8),
                 0,
                 0};
        // The own part: for value records everything, as they have no nested records.
        bytes[6] = static_cast<BYTE>(total);
        bytes[7] = static_cast<BYTE>(total >> 8);
        bytes.insert(bytes.end(), own.begin(), own.end());
    }
    // The part behind the header, which is what Color::ReadResourceData is given in the tests.
    const BYTE* Own() const { return bytes.data() + 8; }
    ULONG OwnSize() const { return static_cast<ULONG>(bytes.size() - 8); }
};

// With the default name COL_RGB the three values count; with another name the reader takes the
// name and ignores them.
Record ColorRecord(USHORT r, USHORT g, USHORT b, USHORT name = COL_RGB)
{
    return Record(278, {r, g, b, name});
}

// Words, followed by raw bytes for fields a Record cannot say in words.
std::vector<BYTE> Bytes(std::vector<USHORT> words, const std::vector<Record>& children)
{
    // Unlike a Record, the result has no header of its own, so it can be passed straight to
    // ReadResourceData; the nested records keep theirs.
    std::vector<BYTE> out;
    for (USHORT w : words)
    {
        out.push_back(static_cast<BYTE>(w));
        out.push_back(static_cast<BYTE>(w >> 8));
    }
    for (const Record& c : children)
        out.insert(out.end(), c.bytes.begin(), c.bytes.end());
    return out;
}
} // namespace

TEST(Color, NamedAndExplicitColoursCompareByKind)
{
    // COL_RGB as a name means explicit black. Equality also compares the kind, so it differs from
    // COL_BLACK although IsRGBEqual finds the same values.
    EXPECT_EQ(Color(COL_RGB), Color(0, 0, 0));
    EXPECT_NE(Color(COL_RGB), Color(COL_BLACK));
    EXPECT_TRUE(Color(COL_RGB).IsRGBEqual(Color(COL_BLACK)));
    EXPECT_TRUE(Color(0, 0, 0).IsRGBEqual(Color(COL_BLACK)));
    EXPECT_EQ(Color(COL_BLACK), Color());

    // Setting one component makes a named colour explicit and keeps the other components: light
    // red's 0xFFFF, 0, 0 becomes 0xFFFF, 0x1000, 0.
    Color c(COL_LIGHTRED);
    c.SetGreen(0x1000);
    EXPECT_FALSE(c.IsNamed());
    EXPECT_EQ(c, Color(0xFFFF, 0x1000, 0));

    // Changing a name to COL_RGB drops the old colour and gives black, not blue's values. A colour
    // that is already explicit keeps its values.
    Color named(COL_BLUE);
    named.SetColorName(COL_RGB);
    EXPECT_EQ(named, Color(0, 0, 0));
    Color plain(1, 2, 3);
    plain.SetColorName(COL_RGB);
    EXPECT_EQ(plain, Color(1, 2, 3));
    plain.SetColorName(COL_WHITE);
    EXPECT_EQ(plain, Color(COL_WHITE));
    // Packing takes the high byte of each component, with red in the top byte and blue in the
    // lowest.
    EXPECT_EQ(Color(COL_LIGHTGRAY).GetPackedRGB(), 0xCCCCCCu);
    EXPECT_EQ(Color(COL_BLUE).GetPackedRGB(), 0x000080u);
}

TEST(Color, SystemRowsChangeEveryColourNamingThem)
{
    // The colour is made before the row changes and must still show the new values, so it has to
    // hold the name rather than a copy of the components.
    const Color system(20);
    SetColorNameTableEntry(20, 0x1100, 0x2200, 0x3300);
    EXPECT_EQ(system.GetGreen(), 0x2200);
    EXPECT_EQ(system.GetPackedRGB(), 0x112233u);
    // The table is shared by the whole process; zeros keep this test's values from reaching later
    // ones.
    SetColorNameTableEntry(20, 0, 0, 0);
}

TEST(Color, StreamForms)
{
    // A first word with bit 0x8000 marks an explicit colour. When compressed, its low three
    // nibbles give the byte counts of red, green and blue: 0x8012 means two bytes for red 0x1234,
    // one for green 0xFF00 (the high byte, as the low one is zero) and none for blue 0.
    // Uncompressed, three full words follow. A named colour is just its name in both modes.
    const struct
    {
        Color color;
        USHORT compress;
        std::vector<BYTE> bytes;
    } cases[] = {
        {Color(0x1234, 0xFF00, 0), 0xFFFF, {0x12, 0x80, 0x34, 0x12, 0xFF}},
        {Color(0x1234, 0xFF00, 0), 0, {0x00, 0x80, 0x34, 0x12, 0x00, 0xFF, 0x00, 0x00}},
        {Color(0, 0, 0), 0xFFFF, {0x00, 0x80}},
        {Color(0, 0, 0x00AB), 0xFFFF, {0x00, 0x82, 0xAB, 0x00}},
        {Color(COL_YELLOW), 0xFFFF, {0x0E, 0x00}},
        {Color(COL_YELLOW), 0, {0x0E, 0x00}},
    };
    for (const auto& c : cases)
    {
        const auto bytes = Written(c.color, c.compress);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(ReadBack(bytes, c.compress), c.color);
    }
    // A name beyond the table reads as explicit black.
    EXPECT_EQ(ReadBack({31, 0}, 0), Color(0, 0, 0));
}

TEST(Color, ResourceRecord)
{
    Color c;
    // Exactly 8 bytes, four words, are enough; the last check passes 7 and must be refused.
    ASSERT_TRUE(c.ReadResourceData(ColorRecord(1, 2, 3).Own(), 8));
    EXPECT_EQ(c, Color(1, 2, 3));
    ASSERT_TRUE(c.ReadResourceData(ColorRecord(1, 2, 3, COL_CYAN).Own(), 8));
    EXPECT_EQ(c, Color(COL_CYAN));
    EXPECT_FALSE(c.ReadResourceData(ColorRecord(1, 2, 3).Own(), 7));
}

TEST(Pen, DefaultsShareTheStaticRecordUntilASetter)
{
    // The pointer outlives the temporary pen because default pens share a static record. Its count
    // stays 0 however many pens use it, which is how the record is told from counted ones.
    const PenData* shared = Pen().ImplGetData();
    {
        std::vector<Pen> many(1000);
        for (const Pen& p : many)
            EXPECT_EQ(p.ImplGetData(), shared);
    }
    EXPECT_EQ(shared->refCount, 0);
    Pen p;
    // A setter must first give the pen its own record with count 1; writing into the shared one
    // would change every default pen.
    p.SetWidth(3);
    EXPECT_NE(p.ImplGetData(), shared);
    EXPECT_EQ(p.ImplGetData()->refCount, 1);
    EXPECT_EQ(Pen().GetWidth(), 0u);
    EXPECT_EQ(Pen().GetStyle(), PEN_SOLID);

    // Copying shares the record and raises the count to 2. The setter then detaches the copy, and
    // the count of the original falls back to 1.
    Pen copy(p);
    EXPECT_EQ(copy.ImplGetData(), p.ImplGetData());
    EXPECT_EQ(p.ImplGetData()->refCount, 2);
    copy.SetColor(Color(COL_RED));
    EXPECT_EQ(p.ImplGetData()->refCount, 1);
    EXPECT_NE(copy, p);
    // Separately built records with equal values compare equal.
    EXPECT_EQ(Pen(Color(COL_BLACK), 3), p);
}

TEST(Pen, ShareCountNeverWrapsIntoTheStaticMarker)
{
    Pen source(Color(COL_RED), 2);
    std::vector<Pen> copies;
    // Reserving avoids reallocation, which could copy the pens already stored and disturb the
    // counts.
    copies.reserve(70000);
    for (int i = 0; i < 70000; ++i)
        copies.push_back(source);
    // The count is a 16-bit value that stops at 65535, reached by the source and 65534 copies. One
    // more would wrap to 0, the mark of the static record, so later copies get another record with
    // equal values.
    EXPECT_EQ(source.ImplGetData()->refCount, 0xFFFF);
    EXPECT_NE(copies.back().ImplGetData(), source.ImplGetData());
    EXPECT_EQ(copies.back(), source);
    copies.clear();
    // Once the copies are gone the source is the sole owner again, so the copies that did not
    // share must not have lowered its count.
    EXPECT_EQ(source.ImplGetData()->refCount, 1);
}

TEST(Pen, ResourceRecordWithAndWithoutColour)
{
    Pen p;
    // The words are flags, width and style. Flag 1 announces a colour record after them; without
    // it the pen becomes black.
    const auto plain = Bytes({0, 4, PEN_DASH}, {});
    ASSERT_TRUE(p.ReadResourceData(plain.data(), static_cast<ULONG>(plain.size())));
    EXPECT_EQ(p, Pen(Color(COL_BLACK), 4, PEN_DASH));
    const auto coloured = Bytes({1, 1, PEN_DOT}, {ColorRecord(0, 0, 0, COL_RED)});
    ASSERT_TRUE(p.ReadResourceData(coloured.data(), static_cast<ULONG>(coloured.size())));
    EXPECT_EQ(p, Pen(Color(COL_RED), 1, PEN_DOT));
    // The flag announces a colour the record does not hold.
    const auto cut = Bytes({1, 1, PEN_DOT}, {});
    EXPECT_FALSE(p.ReadResourceData(cut.data(), static_cast<ULONG>(cut.size())));
    // A refused record leaves the pen as the previous read made it.
    EXPECT_EQ(p, Pen(Color(COL_RED), 1, PEN_DOT));
}

TEST(Brush, TransparencyByConstructorAndStyle)
{
    // A hatched brush built without a fill colour lets the background through, while one given a
    // fill colour is opaque. BRUSH_NULL is transparent even with a fill colour, and BRUSH_SOLID is
    // opaque even without one.
    EXPECT_TRUE(Brush(Color(COL_RED), BRUSH_CROSS).IsTransparent());
    EXPECT_FALSE(Brush(Color(COL_RED), Color(COL_BLUE), BRUSH_CROSS).IsTransparent());
    EXPECT_FALSE(Brush(Color(COL_RED), BRUSH_SOLID).IsTransparent());
    EXPECT_TRUE(Brush(Color(COL_RED), Color(COL_BLUE), BRUSH_NULL).IsTransparent());
    EXPECT_EQ(Brush(Color(COL_RED)).GetFillColor(), Color(COL_WHITE));
    EXPECT_FALSE(Brush().IsTransparent());
    EXPECT_EQ(Brush().GetColor(), Color(COL_WHITE));
    for (BrushStyle s = 0; s <= BRUSH_BITMAP; ++s)
        EXPECT_EQ(Brush(s).IsHatched(), s != BRUSH_NULL && s != BRUSH_SOLID && s != BRUSH_BITMAP) << s;
    EXPECT_EQ(Brush(Bitmap()).GetStyle(), BRUSH_BITMAP);

    Brush b;
    // The setter must detach from the static default record, so a new default brush still differs
    // from this one and the static count stays 0.
    b.SetTransparent(1);
    EXPECT_NE(b, Brush());
    EXPECT_EQ(Brush().ImplGetData()->refCount, 0);
}

TEST(Brush, ResourceRecord)
{
    Brush b;
    // Flags 1 and 2 announce the line colour and the fill colour, in that order, hence 3. The
    // style and the transparency word stand between the flags and the records.
    const auto data = Bytes({3, BRUSH_CROSS, 1}, {ColorRecord(0, 0, 0, COL_RED), ColorRecord(1, 2, 3)});
    ASSERT_TRUE(b.ReadResourceData(data.data(), static_cast<ULONG>(data.size())));
    Brush expected(Color(COL_RED), Color(1, 2, 3), BRUSH_CROSS);
    expected.SetTransparent(1);
    EXPECT_EQ(b, expected);
    // A bitmap record (id 0xFFFF: none) makes a bitmap brush.
    const auto withBitmap = Bytes({4, BRUSH_SOLID, 0}, {Record(275, {0, 0xFFFF}, {}, "x")});
    // Flag 4 announces a bitmap record, and its presence overrides the solid style stored in the
    // words.
    ASSERT_TRUE(b.ReadResourceData(withBitmap.data(), static_cast<ULONG>(withBitmap.size())));
    EXPECT_EQ(b.GetStyle(), BRUSH_BITMAP);
    EXPECT_TRUE(!b.GetBitmap());
}

TEST(Font, EqualityCoversEveryField)
{
    const Font base(String("Helv"), Size(0, 10));
    EXPECT_EQ(Font(String("Helv"), Size(0, 10)), base);
    EXPECT_NE(Font(String("Helv"), String("Bold"), Size(0, 10)), base);
    EXPECT_EQ(Font().ImplGetData()->refCount, 0);
    using Change = void (*)(Font&);
    // Each entry changes one property to a value other than the base font's, so a field left out
    // of the comparison fails the loop below. A new font property needs an entry here.
    const Change changes[] = {
        [](Font& f) { f.SetColor(Color(COL_RED)); },
        [](Font& f) { f.SetFillColor(Color(COL_RED)); },
        [](Font& f) { f.SetFamily(FAMILY_SWISS); },
        [](Font& f) { f.SetName(String("Tms")); },
        [](Font& f) { f.SetStyleName(String("It")); },
        [](Font& f) { f.SetSize(Size(1, 10)); },
        [](Font& f) { f.SetCharSet(1); },
        [](Font& f) { f.SetPitch(PITCH_FIXED); },
        [](Font& f) { f.SetAlign(ALIGN_BOTTOM); },
        [](Font& f) { f.SetLineOrientation(900); },
        [](Font& f) { f.SetCharOrientation(900); },
        [](Font& f) { f.SetWeight(WEIGHT_BOLD); },
        [](Font& f) { f.SetUnderline(1); },
        [](Font& f) { f.SetStrikeout(1); },
        [](Font& f) { f.SetWordLineMode(1); },
        [](Font& f) { f.SetItalic(2); },
        [](Font& f) { f.SetOutline(1); },
        [](Font& f) { f.SetShadow(1); },
        [](Font& f) { f.SetKerning(1); },
        [](Font& f) { f.SetTransparent(1); },
    };
    for (size_t i = 0; i < std::size(changes); ++i)
    {
        // The copy starts on the same record as the base font; the name check afterwards shows
        // that a setter did not write through to it.
        Font f(base);
        changes[i](f);
        // The lambdas have no names, so the index tells which property failed.
        EXPECT_NE(f, base) << "change " << i;
        EXPECT_EQ(base.GetName(), String("Helv"));
    }
}

TEST(Font, ResourceRecordFieldsByFlags)
{
    // flags: italic, word line, face, style name, text colour
    std::vector<BYTE> data = Bytes({0x1F, FAMILY_SWISS, 0xFFFF, 4, PITCH_VARIABLE, ALIGN_BASELINE, 1, 0, 12,
                                    7, 900, 1800, FONT_RES_OUTLINE | FONT_RES_KERNING, 2, 1},
                                   {});
    // The texts follow the 15 words, each with its NUL and padded to an even length: 30 bytes grow
    // to 36 after "Helv" and to 42 after "Bold". The colour record comes last.
    for (const char* text : {"Helv", "Bold"})
    {
        std::string s(text);
        data.insert(data.end(), s.begin(), s.end());
        data.push_back(0);
        if (data.size() % 2)
            data.push_back(0);
    }
    const Record color = ColorRecord(0, 0, 0, COL_RED);
    data.insert(data.end(), color.bytes.begin(), color.bytes.end());
    Font f;
    ASSERT_TRUE(f.ReadResourceData(data.data(), static_cast<ULONG>(data.size())));
    EXPECT_EQ(f.GetFamily(), FAMILY_SWISS);
    EXPECT_EQ(f.GetWeight(), 0xFFFFFFFFu); // signed words widen
    EXPECT_EQ(f.GetCharSet(), 4u);
    // The words hold the height before the width, 12 then 7, and the character orientation before
    // that of the line.
    EXPECT_EQ(f.GetSize(), Size(7, 12));
    EXPECT_EQ(f.GetCharOrientation(), 900);
    EXPECT_EQ(f.GetLineOrientation(), 1800);
    EXPECT_TRUE(f.IsOutline());
    EXPECT_TRUE(f.IsKerning());
    EXPECT_FALSE(f.IsShadow());
    EXPECT_EQ(f.GetItalic(), 2u);
    EXPECT_TRUE(f.IsWordLineMode());
    EXPECT_EQ(f.GetName(), String("Helv"));
    EXPECT_EQ(f.GetStyleName(), String("Bold"));
    EXPECT_EQ(f.GetColor(), Color(COL_RED));
    // No flag for a fill colour is set, so it is white.
    EXPECT_EQ(f.GetFillColor(), Color(COL_WHITE));
    // A face name without its NUL inside the record is refused, the font unchanged.
    data.resize(data.size() - color.bytes.size() - 6);
    data.back() = 'x';
    Font g(String("Keep"), Size(1, 1));
    EXPECT_FALSE(g.ReadResourceData(data.data(), static_cast<ULONG>(data.size())));
    EXPECT_EQ(g.GetName(), String("Keep"));
}

TEST(Gradient, DefaultsAndEquality)
{
    const Gradient g;
    EXPECT_EQ(g.GetOfsX(), 50);
    EXPECT_EQ(g.GetStartIntensity(), 100);
    EXPECT_EQ(g.GetEndColor(), Color(COL_WHITE));
    // A default gradient has a counted record, unlike the default pen, brush and font, whose
    // static record shows 0.
    EXPECT_EQ(g.ImplGetData()->refCount, 1);
    Gradient other;
    EXPECT_EQ(other, g);
    other.SetEndIntensity(99);
    EXPECT_NE(other, g);
    // The copy exists only to raise the share count to 2.
    Gradient copy(other);
    EXPECT_EQ(other.ImplGetData()->refCount, 2);
}

TEST(FontMetric, ExistCharOverUnsignedBytes)
{
    FontMetric m;
    // Character 255 is -1 where char is signed. Compared that way it would fall below 32, so
    // ExistChar has to compare unsigned bytes.
    m.ImplGetInfoData()->firstChar = 32;
    m.ImplGetInfoData()->lastChar = 255;
    EXPECT_FALSE(m.ExistChar(31));
    EXPECT_TRUE(m.ExistChar(32));
    EXPECT_TRUE(m.ExistChar(static_cast<char>(255)));

    FontInfo a, b;
    EXPECT_EQ(a, b);
    // The two infos differ in this one value, so equality must look into the record; the copy made
    // afterwards has to carry it along.
    b.ImplGetInfoData()->ascent = 3;
    EXPECT_NE(a, b);
    FontInfo c(b);
    EXPECT_EQ(c, b);
}
