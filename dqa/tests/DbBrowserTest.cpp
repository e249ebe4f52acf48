/*
 * Tests how a query document turns database columns into sets of numbered attributes, how it
 * carries stored formatting over to freshly built columns, and how it answers when it has no
 * cursor. The attribute tests draw their sets from the document's own pool and read them back
 * through two helpers that turn a missing item into 0xFFFF. A last test registers a resource
 * bundle built in memory and loads its records into a stream.
 */
#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaResMgr.h"
#include "dqa/tests/DqaTestSupport.h"
#include "os2/Os2Extensions.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A resource bundle of string records (os2/ResourceBundle.h), each given as its bytes.
std::vector<BYTE> Bundle(const std::vector<std::vector<BYTE>>& records)
{
    // The header takes 8 bytes and each directory entry 12, with the record bytes appended behind.
    // Two records therefore start at offset 32: in the last test the empty one has offset 32 and
    // size 0, the next also offset 32 but size 4.
    std::vector<BYTE> out(8 + 12 * records.size());
    // Writes the low byte first. It indexes into the vector instead of keeping a pointer, so it
    // still works after an insert has moved the storage.
    auto put16 = [&](std::size_t at, std::size_t v)
    {
        out[at] = static_cast<BYTE>(v);
        out[at + 1] = static_cast<BYTE>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::size_t v)
    {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    std::memcpy(out.data(), "LURB", 4);
    put16(4, 1);
    put16(6, records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        put16(8 + 12 * i, RSC_STRING);
        put16(8 + 12 * i + 2, i + 1);
        // The offset is the size before this record is appended, so this line must come before the
        // insert.
        put32(8 + 12 * i + 4, out.size());
        put32(8 + 12 * i + 8, records[i].size());
        out.insert(out.end(), records[i].begin(), records[i].end());
    }
    return out;
}

// Gives 0xFFFF when the item is absent or of another type, so a test can expect "not set" as a
// plain number. A stored 0xFFFF would look the same.
USHORT U16(const FwItemSet& set, USHORT which)
{
    const auto* item = dynamic_cast<const FwUInt16Item*>(set.GetItem(which, FALSE));
    return item ? item->GetValue() : 0xFFFF;
}

// The same for items that hold a choice; U16 would report these as missing because their type
// differs.
USHORT Choice(const FwItemSet& set, USHORT which)
{
    const auto* item = dynamic_cast<const FwEnumItem*>(set.GetItem(which, FALSE));
    return item ? item->GetValue() : 0xFFFF;
}
} // namespace

using DbBrowserTest = DqaTest;

TEST_F(DbBrowserTest, ColumnAttributesFollowTheDataType)
{
    DqaQueryDocSh document;
    constexpr USHORT none = 0xFFFF;
    // The expected attributes for each data type, where none means the item must be absent. Types
    // 6 and 21 take length 5 and decimals 2 from the column, while type 8 gets a fixed 3 and 0
    // whatever the column says.
    const struct
    {
        LONG type;
        USHORT kind, length, decimals, format, justify;
        bool numberFormat;
    } cases[] = {
        {3, 0, none, none, none, none, false},
        {4, 1, none, none, none, none, false},
        {6, 2, 5, 2, 3, 3, true},
        {8, 2, 3, 0, 0, 3, false},
        {12, 2, none, none, 4, 3, false},
        {14, 2, none, none, 3, 3, true},
        {16, 7, none, none, none, none, false},
        {18, 3, none, none, none, 3, false},
        {21, 4, 5, 2, none, 3, false},
    };
    for (const auto& c : cases)
    {
        DqdbColumn column;
        column.name = "c";
        column.type = c.type;
        column.size = 0x10005; // its low 16 bits serve as the length
        column.scale = 2;
        column.flags = 0x04;
        FwItemSet set(*document.GetAttributePool());
        document.FillColumnAttributes(column, set);
        EXPECT_EQ(Choice(set, 232), c.kind) << c.type;
        EXPECT_EQ(U16(set, 257), c.length) << c.type;
        EXPECT_EQ(U16(set, 258), c.decimals) << c.type;
        EXPECT_EQ(Choice(set, 256), c.format) << c.type;
        EXPECT_EQ(U16(set, 261), c.justify) << c.type;
        EXPECT_EQ(set.GetItem(246, FALSE) != nullptr, c.numberFormat) << c.type;
        EXPECT_TRUE(static_cast<const FwBoolItem*>(set.GetItem(250, FALSE))->GetValue()) << "an expression";
        EXPECT_TRUE(static_cast<const FwBoolItem*>(set.GetItem(248, FALSE))->GetValue()) << "not nullable";
        if (c.type == 4)
        {
            // Type 4 keeps the full 32-bit size, 65541, in item 255, and its item 257 stays unset.
            EXPECT_EQ(static_cast<const FwUInt32Item*>(set.GetItem(255, FALSE))->GetValue(), 0x10005u);
        }
    }
    // Checked before the unknown type is tried, so that the box expected below can come from type
    // 99 alone.
    EXPECT_TRUE(FwApp::Get().GetShownBoxes().empty());
    DqdbColumn odd;
    odd.type = 99;
    FwItemSet set(*document.GetAttributePool());
    document.FillColumnAttributes(odd, set);
    EXPECT_EQ(FwApp::Get().GetShownBoxes(),
              std::vector<std::string>{"DbBrowser: nicht unterstuetzer Datentyp: 99"});
    EXPECT_EQ(set.GetItem(232, FALSE), nullptr);
}

TEST_F(DbBrowserTest, RestoredColumnsTakeTheStoredFormattingByName)
{
    DqaQueryDocSh document;
    FwItemPool& pool = *document.GetAttributePool();
    Container stored(16, 16, 16);
    Container columns(16, 16, 16);
    Container restored(16, 16, 16);
    // The stored set differs from the new column in item 238, 8 against 5, so the result shows
    // which side won. Item 259 is there to show what restoring leaves out.
    auto* keep = new FwItemSet(pool);
    keep->Put(FwStringItem(231, String("name")));
    keep->Put(FwUInt16Item(238, 8));
    keep->Put(FwBoolItem(259, TRUE));
    stored.Insert(keep, ULONG(0xFFFFFFFF));
    for (const char* name : {"name", "other"})
    {
        auto* set = new FwItemSet(pool);
        set->Put(FwStringItem(231, String(name)));
        set->Put(FwUInt16Item(238, 5));
        columns.Insert(set, ULONG(0xFFFFFFFF));
    }
    // The result holds one set per entry of columns, in their order: "name" gets the stored 8,
    // "other" finds no match and keeps its 5.
    document.RestoreColumnAttributes(stored, columns, restored);
    ASSERT_EQ(restored.Count(), 2u);
    const auto* first = static_cast<FwItemSet*>(restored.GetObject(0));
    const auto* second = static_cast<FwItemSet*>(restored.GetObject(1));
    EXPECT_EQ(U16(*first, 238), 8);
    EXPECT_EQ(first->GetItem(259, FALSE), nullptr) << "259 is not restored";
    EXPECT_EQ(U16(*second, 238), 5) << "no stored set: an unchanged copy";
    FwItemSet copied(pool);
    document.CopyAttributes(copied, *keep);
    EXPECT_NE(copied.GetItem(259, FALSE), nullptr) << "CopyAttributes takes 259";
    EXPECT_EQ(document.FindColumnAttributes(stored, String("NAME")), nullptr) << "names compare exactly";
    // The sets were made with new, so the lists are cleared at the end; keep is also used after
    // its insertion and must live until here.
    for (Container* list : {&stored, &columns, &restored})
        document.ClearAttributeList(*list);
}

TEST_F(DbBrowserTest, WithoutACursorMovesGiveNothing)
{
    DqaQueryDocSh document;
    // Starts at 5 so that the 0 expected below proves the call wrote it.
    LONG moved = 5;
    EXPECT_EQ(document.MoveRelative(3, moved, FALSE), nullptr);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(document.MoveTo(0, FALSE), nullptr);
    EXPECT_EQ(document.GetRowCount(), 0u);
    // Without rows the document counts as before the first and after the last at the same time.
    EXPECT_TRUE(document.IsOffData());
    EXPECT_TRUE(document.IsBeforeFirst());
    EXPECT_TRUE(document.IsAfterLast());
    EXPECT_EQ(document.GetRowHeight(), 16) << "the pool's default";
    Container none(16, 16, 16);
    document.BuildColumnAttributeSets(none);
    EXPECT_EQ(none.Count(), 0u);
}

TEST_F(DbBrowserTest, AResourceOfSizeZeroCopiesNothing)
{
    // A module with a record of no bytes and one of four ("abc" and its 0).
    const std::vector<BYTE> bytes = Bundle({{}, {'a', 'b', 'c', 0}});
    ASSERT_EQ(ExtRegisterModule("DQAZERO", bytes.data(), static_cast<ULONG>(bytes.size())), 0u);
    ResMgr mgr("DQAZERO");
    LuMemoryStream out(16, 16);
    // The ids are the 1-based positions in the bundle. Loading the empty record must not move the
    // stream, or "abc" would not be its whole content afterwards. The four-byte record counts as
    // 3, as its closing 0 is not copied.
    EXPECT_EQ(LoadResourceIntoStream(ResId(1, &mgr), out).GetCopied(), 0u);
    EXPECT_EQ(LoadResourceIntoStream(ResId(2, &mgr), out).GetCopied(), 3u);
    EXPECT_EQ(std::string(out.GetData(), out.Tell()), "abc");
}
