// Resource forms of the graphic values, the library's pointers, and damaged records: each read
// from a record of exactly its size, so that reading past it is caught.
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Font.h"
#include "gui/base/MapMode.h"
#include "gui/base/Pen.h"
#include "gui/base/ResMgr.h"
#include "gui/base/ResReaders.h"
#include "gui/base/tests/ResourceTestSupport.h"
#include "os2/DosModules.h"
#include "os2/WinPointers.h"

#include <gtest/gtest.h>

using restest::Reports;
using restest::ResRoot;

namespace
{
// The length comes from Len, not from a terminating NUL, so a string that took in extra bytes
// compares unequal instead of looking right.
std::string Text(const String& s)
{
    return std::string(s.GetStr(), s.Len());
}

// Low byte first, and bits above 16 are dropped: 272 (0x0110) becomes 0x10, 0x01.
void PutWord(std::vector<BYTE>& b, unsigned v)
{
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}

// A record: header words, then the given bytes.
std::vector<BYTE> Rec(unsigned id, unsigned type, unsigned total, unsigned own, std::vector<BYTE> rest = {})
{
    // The sizes are written as given and not checked against the bytes, which is how the damaged
    // records are made. A sound record counts its eight header bytes in: Rec(9, 273, 10, 10, {'Z',
    // 0}) is exactly ten bytes.
    std::vector<BYTE> b;
    PutWord(b, id), PutWord(b, type), PutWord(b, total), PutWord(b, own);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

std::vector<BYTE> Cat(std::vector<BYTE> a, const std::vector<BYTE>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the program's own bundle from hand-made records (type, id, bytes).
void HandMade(const ResRoot& r, const std::vector<os2::testing::BundleRecord>& records)
{
    // Each call overwrites the same bundle file, so a test that calls this in a loop has to drop
    // the manager's data between turns, or the earlier bundle could still be in use.
    os2::testing::WriteHostFile(r.Host("prog/APP.RES"), os2::testing::MakeBundle(records));
    os2::testing::SetProgramPath(r.Host("prog/app"));
}
} // namespace

TEST(ResourceForms, GraphicValuesReadBackFromToolRecords)
{
    ResRoot r;
    r.Program(R"(
        Color 1 { red 0x1234 green 0xFF00 blue 0 }
        Color 2 { name 4 }
        Pen 1 { width 3 style 2 color { name 1 } }
        Pen 2 { width 1 }
        Brush 1 { style 1 transparent 1 color { name 2 } fillColor { red 1 green 2 blue 3 } }
        Font 1 { name "Helv" styleName "Bold" height 12 width 5 weight 7 italic 2 kerning 1 outline 1
                 color { name 14 } }
        MapMode 1 { unit 0 origin 10 -20 scaleX 2 4 scaleY 3 1 }
    )");
    const Color explicitColor{ResId(1)};
    EXPECT_FALSE(explicitColor.IsNamed());
    // A channel uses all 16 bits: 0x1234 would lose a byte if cut to eight, and 0xFF00 would turn
    // negative if read as signed.
    EXPECT_EQ(explicitColor.GetRed(), 0x1234);
    EXPECT_EQ(explicitColor.GetGreen(), 0xFF00);
    // The number after "name" is the colour's own value: 4 must equal COL_RED, as 1, 2 and 14
    // below must equal blue, green and yellow.
    EXPECT_EQ(Color(ResId(2)), Color(COL_RED));

    const Pen pen{ResId(1)};
    EXPECT_EQ(pen.GetWidth(), 3u);
    EXPECT_EQ(pen.GetStyle(), 2);
    EXPECT_EQ(pen.GetColor(), Color(COL_BLUE));
    EXPECT_EQ(Pen(ResId(2)).GetColor(), Pen().GetColor()) << "no colour given: the default stays";

    const Brush brush{ResId(1)};
    EXPECT_EQ(brush.GetColor(), Color(COL_GREEN));
    // Both colours of the brush are nested values of different kinds, one named and one by
    // channels, so reading them in the wrong order would show.
    EXPECT_EQ(brush.GetFillColor(), Color(1, 2, 3));
    EXPECT_EQ(brush.GetStyle(), 1);

    const Font font{ResId(1)};
    EXPECT_EQ(Text(font.GetName()), "Helv");
    EXPECT_EQ(Text(font.GetStyleName()), "Bold");
    EXPECT_EQ(font.GetSize().Height(), 12);
    EXPECT_EQ(font.GetSize().Width(), 5);
    EXPECT_EQ(font.GetItalic(), 2);
    EXPECT_TRUE(font.IsKerning());
    // The source gives no transparent field for this font, so this is the value a font has without
    // one.
    EXPECT_FALSE(font.IsTransparent());
    EXPECT_EQ(font.GetColor(), Color(COL_YELLOW));

    const MapMode map{ResId(1)};
    EXPECT_EQ(map.GetOrigin().X(), 10);
    EXPECT_EQ(map.GetOrigin().Y(), -20);
    // 2/4 has to compare equal to 1/2, so fractions are equal by value and not by the pair written
    // in the source.
    EXPECT_TRUE(map.GetScaleX() == Fraction(1, 2));
    // Depth 0 shows that every reader above closed its record. Both checks stand before the
    // missing pen, which adds reports of its own.
    EXPECT_EQ(Resource::GetResManager()->GetDepth(), 0);
    EXPECT_TRUE(Reports().empty());

    // Missing: reported by the manager and once more by the class, the default kept.
    const Pen missing{ResId(9)};
    EXPECT_EQ(missing.GetWidth(), Pen().GetWidth());
    EXPECT_EQ(Reports(), (std::vector<SHORT>{256, 256}));
}

TEST(ResourceForms, LibraryPointersCarryTheirHotSpots)
{
    struct Row
    {
        USHORT first, last;
        SHORT x, y;
    } rows[] = {
        {10000, 10000, 1, 29},  {10001, 10005, 16, 16}, {10006, 10006, 15, 16}, {10007, 10007, 16, 16},
        {10008, 10008, 14, 25}, {10009, 10009, 3, 4},   {10010, 10010, 12, 18}, {10011, 10011, 10, 9},
        {10012, 10014, 16, 16}, {10015, 10015, 14, 19}, {10016, 10016, 15, 17}, {10017, 10017, 9, 22},
        {10018, 10019, 0, 31},  {10020, 10020, 19, 9},  {10021, 10032, 8, 23},
    };
    // The first id no row has covered yet. A row must start exactly there, so a gap or an overlap
    // in the table stops the test: after 10001 to 10005, the next row has to begin at 10006.
    USHORT next = 10000;
    for (const Row& row : rows)
    {
        ASSERT_EQ(row.first, next) << "the table covers every id once";
        for (USHORT id = row.first; id <= row.last; ++id)
        {
            const HPOINTER pointer = LoadLibPointer(id);
            ASSERT_NE(pointer, 0u) << id;
            os2::PointerShape shape;
            ASSERT_TRUE(os2::testing::QueryPointer(pointer, shape));
            EXPECT_EQ(shape.hotX, row.x) << id;
            EXPECT_EQ(shape.hotY, row.y) << id;
            EXPECT_EQ(shape.width, 32) << id;
            EXPECT_EQ(shape.height, 32) << id;
            // The handle belongs to the caller, so each one is destroyed before the next is
            // loaded.
            WinDestroyPointer(pointer);
        }
        next = static_cast<USHORT>(row.last + 1);
    }
    EXPECT_EQ(next, 10033);
    // The first id past the last row, 10032, yields a null handle.
    EXPECT_EQ(LoadLibPointer(10033), 0u);
}

TEST(ResourceForms, ModulePointersComeFromTheirModule)
{
    ResRoot r;
    // The string has the same id as the pointer, so the lookup must go by type as well as by id.
    r.Module("Pointer 5 { hotspot 3 7 }\nString 5 \"not a pointer\"", "prog/PTRS.DLL");
    // Declared after the root, so the manager is destroyed before the files and data it relies on.
    ResMgr mgr("PTRS");
    const HPOINTER pointer = LoadResourcePointer(mgr.GetModule(), 5);
    os2::PointerShape shape;
    ASSERT_TRUE(os2::testing::QueryPointer(pointer, shape));
    EXPECT_EQ(shape.hotX, 3);
    EXPECT_EQ(shape.hotY, 7);
    WinDestroyPointer(pointer);
    EXPECT_EQ(LoadResourcePointer(mgr.GetModule(), 6), 0u);
}

TEST(ResourceFaults, ChildWalkStopsAtChildrenThatCannotBeThere)
{
    ResRoot r;
    // The fallback: a sound record of 8 + 4 bytes with the type and id that the damaged children
    // claim. Reading "mod" therefore proves that the child was passed over and the search went on
    // to the module.
    const std::vector<BYTE> fromModule = Rec(5, 273, 12, 12, {'m', 'o', 'd', 0});
    struct Case
    {
        const char* what;
        std::vector<BYTE> child; // the parent's nested part
    } cases[] = {
        {"child of size 0 (would loop forever)", Rec(5, 273, 0, 8)},
        {"child under 8 bytes", Rec(5, 273, 6, 6)},
        {"child past its parent", Rec(5, 273, 40, 12, {'c', 'h', 0, 0})},
        {"child's first-child offset past its total", Rec(5, 273, 12, 14, {'c', 'h', 0, 0})},
        {"child's first-child offset under 8", Rec(5, 273, 12, 4, {'c', 'h', 0, 0})},
        {"a few stray bytes", {5, 0}},
    };
    for (const Case& c : cases)
    {
        // The parent itself is sound: an own part of ten bytes (header and one word), and a total
        // that just covers the child. The child that claims 40 bytes makes a parent of 10 + 12 =
        // 22, so it would end at offset 50.
        const std::vector<BYTE> parent =
            Cat(Rec(1, 272, static_cast<unsigned>(10 + c.child.size()), 10, {9, 0}), c.child);
        HandMade(r, {{272, 1, parent}, {273, 5, fromModule}});
        ResMgr* mgr = Resource::GetResManager();
        // The keep flag holds the parent open, so that its children are searched when string 5 is
        // asked for.
        ResId id(1 | RSC_KEEP);
        id.SetClassType(RSC_RESOURCE);
        ASSERT_TRUE(mgr->GetResource(id)) << c.what;
        EXPECT_EQ(Text(ResString(ResId(5))), "mod") << c.what;
        // The kept parent has to be popped by hand, and before the data it was opened from is
        // destroyed.
        mgr->PopContext();
        DestroyResMgrData(GetResMgrData()); // the next bundle is read afresh
        r.luData.roots = CreateResMgrData();
    }
    EXPECT_TRUE(Reports().empty());
}

TEST(ResourceFaults, DamagedRecordsAreMissingAndFieldsStayInsideTheirRecord)
{
    ResRoot r;
    struct Case
    {
        const char* what;
        USHORT type;
        std::vector<BYTE> record;
    } missing[] = {
        {"total under 8", 273, Rec(1, 273, 6, 6)},
        {"total past the block", 273, Rec(1, 273, 40, 40, {'a', 0})},
        {"first child past the total", 273, Rec(1, 273, 10, 12, {'a', 0})},
        {"first child under 8", 273, Rec(1, 273, 10, 6, {'a', 0})},
        {"block shorter than a header", 273, {1, 0, 0x11, 1}},
    };
    for (const Case& c : missing)
    {
        // These headers are wrong themselves, so the record counts as missing. In the last case
        // type and id are right (0x0111 is 273), but the block ends before the two sizes.
        HandMade(r, {{c.type, 1, c.record}});
        // Cleared on each turn, so that exactly one report is expected per case.
        Reports().clear();
        EXPECT_EQ(Text(ResString(ResId(1))), "") << c.what;
        EXPECT_EQ(Reports(), std::vector<SHORT>{256}) << c.what;
        EXPECT_EQ(Resource::GetResManager()->GetDepth(), 0) << c.what;
        DestroyResMgrData(GetResMgrData());
        r.luData.roots = CreateResMgrData();
    }
    EXPECT_EQ(os2::testing::OpenResourceCount(), 0u);

    // Sound headers with fields that claim more than the own part holds; a child follows in
    // the nested part so that reading past the own part would find bytes.
    const std::vector<BYTE> tail = Rec(9, 273, 10, 10, {'Z', 0});
    // Traced: the time flags four fields but owns one word, 7; reading on would take the tail's
    // id, 9, as the minute. The string array claims five entries and holds "one" with 7, then "x"
    // without a value, so one entry counts. The colour has two of its four words.
    HandMade(r, {
                    {273, 1, Cat(Rec(1, 273, 14, 12, {'a', 'b', 'c', 'd'}), {'Z', 0})}, // no NUL
                    {288, 1, Cat(Rec(1, 288, 22, 12, {0x0F, 0, 7, 0}), tail)},          // 4 flagged, 1 given
                    {289, 1, Rec(1, 289, 8, 8)},                                        // no flag word
                    {290, 1, Rec(1, 290, 12, 12, {0x01, 0x01, 0x07, 0x04})},            // no 2nd flag word
                    {290, 2, Rec(2, 290, 14, 14, {0x00, 0x01, 'x', 'y', 'z', 'w'})},    // text without NUL
                    {374, 1, Rec(1, 374, 20, 20, {5, 0, 'o', 'n', 'e', 0, 0, 0, 7, 0, 'x', 0})},
                    {374, 2, Rec(2, 374, 8, 8)},
                    {278, 1, Rec(1, 278, 12, 12, {1, 0, 2, 0})},
                    {280, 1, Rec(1, 280, 14, 14, {1, 0, 3, 0, 0, 0})}, // colour flagged, none there
                });
    // Drops the report left by the last missing case, as the fields below must cause none.
    Reports().clear();
    EXPECT_EQ(Text(ResString(ResId(1))), "");
    DATETIME now{};
    now.hours = 8, now.minutes = 15, now.seconds = 45, now.day = 3, now.month = 7, now.year = 2001;
    // Fields absent from a record keep the current time or date, so the clock is fixed first to
    // make them predictable.
    os2::testing::SetClock(now);
    const Time time = ResTime(ResId(1));
    // Only the hour was in the record; minute and second are the clock's.
    EXPECT_EQ(time.GetHour(), 7);
    EXPECT_EQ(time.GetMin(), 15);
    EXPECT_EQ(time.GetSec(), 45);
    // Both sides are read under the fixed clock, so the day cannot change between them.
    EXPECT_EQ(ResDate(ResId(1)).GetDate(), Date().GetDate());
    os2::testing::UseRealClock();
    // 0x0407, the last word in the record, is still taken although nothing follows it.
    EXPECT_EQ(ResInternational(ResId(1)).GetLanguage(), 1031);
    EXPECT_EQ(ResInternational(ResId(2)).GetLongDateDayOfWeekSep().Len(),
              International().GetLongDateDayOfWeekSep().Len());
    ResStringArray array(ResId(1));
    ASSERT_EQ(array.Count(), 1);
    EXPECT_EQ(Text(array.GetString(0)), "one");
    EXPECT_EQ(array.GetValue(0), 7);
    EXPECT_EQ(ResStringArray(ResId(2)).Count(), 0);
    EXPECT_EQ(Color(ResId(1)), Color()) << "a colour record needs its four words";
    EXPECT_EQ(Pen(ResId(1)).GetWidth(), Pen().GetWidth());
    // Unlike a damaged header, a field cut short is not reported: the reader quietly keeps the
    // default.
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Resource::GetResManager()->GetDepth(), 0);
    EXPECT_EQ(os2::testing::OpenResourceCount(), 0u);
}
