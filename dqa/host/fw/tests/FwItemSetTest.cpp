/*
 * Checks item sets and their pool: the stream form there and back, damaged streams, lookup through
 * parent and pool defaults, and the stamp that tells a changed set from an unchanged one. The
 * tests build a pool of their own from PoolFixture and make sets on it. Stream tests store into a
 * memory stream, copy out the bytes written and load them through a second, read-only stream.
 */
#include "dqa/host/fw/FwItemSet.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// A pool of which-ids 10..15 with one default of each kind.
struct PoolFixture
{
    FwStringItem text{10, String("none")};
    FwBoolItem flag{11, FALSE};
    FwUInt16Item small{12, 7};
    FwUInt32Item big{13, 70000};
    FwTwoNumberItem pair{14, 1, 2};
    FwVoidItem empty{15};
    // In the order of the which-ids, 10 first. The pool is given pointers to the fixture's own
    // members, so the fixture must outlive the sets made on it.
    FwItem* defaults[6] = {&text, &flag, &small, &big, &pair, &empty};
    FwItemPool pool{String("Test"), 10, 15, defaults, nullptr, 1};
};

std::vector<char> Bytes(LuMemoryStream& stream)
{
    const char* data = stream.GetData();
    // The position after writing is the number of bytes written; the stream's buffer, started at
    // 64, can be larger.
    return std::vector<char>(data, data + stream.Tell());
}
} // namespace

TEST(FwItemSetTest, EveryKindComesBackFromItsStreamForm)
{
    PoolFixture f;
    FwItemSet set(f.pool);
    // Built in a function because a vector of unique_ptr cannot be filled from an initializer
    // list, which would have to copy them. The values sit at the edges: a quote and a semicolon in
    // the text, and the largest 16-bit and 32-bit numbers.
    const std::vector<std::unique_ptr<FwItem>> items = []
    {
        std::vector<std::unique_ptr<FwItem>> v;
        v.push_back(std::make_unique<FwStringItem>(10, String("a;b\"c")));
        v.push_back(std::make_unique<FwBoolItem>(11, TRUE));
        v.push_back(std::make_unique<FwUInt16Item>(12, 65535));
        v.push_back(std::make_unique<FwUInt32Item>(13, 0xFFFFFFFF));
        v.push_back(std::make_unique<FwTwoNumberItem>(14, 236, 100));
        v.push_back(std::make_unique<FwVoidItem>(15));
        return v;
    }();
    for (const auto& item : items)
        ASSERT_TRUE(set.Put(*item));
    LuMemoryStream out(64, 64);
    set.Store(out);
    std::vector<char> bytes = Bytes(out);

    LuMemoryStream in(bytes.data(), static_cast<ULONG>(bytes.size()), StreamRead);
    FwItemSet back(f.pool);
    back.Load(in);
    ASSERT_EQ(in.GetError(), ERRCODE_NONE);
    ASSERT_EQ(back.Count(), items.size());
    for (const auto& item : items)
    {
        const FwItem* read = back.GetItem(item->Which());
        ASSERT_NE(read, nullptr) << item->Which();
        EXPECT_TRUE(read->IsEqual(*item)) << item->Which();
        EXPECT_EQ(read->Type(), item->Type());
    }
}

TEST(FwItemSetTest, DamagedStreamsAreRefusedWithTheItemsBeforeKept)
{
    PoolFixture f;
    FwItemSet good(f.pool);
    // Put in the order 12, 10, but stored by which-id, so the string comes first in the bytes.
    good.Put(FwUInt16Item(12, 5));
    good.Put(FwStringItem(10, String("abc")));
    LuMemoryStream out(64, 64);
    good.Store(out);
    const std::vector<char> bytes = Bytes(out);
    // Layout: count, then (which, version, length, bytes) per item in which order: 10 first.
    struct Case
    {
        const char* what;
        std::size_t at;
        std::vector<char> patch;
        bool error; // else: a short read
    };
    // The offsets follow the layout: count at 0, first which-id at 2, its version at 4, its length
    // at 6 in four bytes, low byte first. "abc" fits neither the length 9 nor the length 2. The
    // last case drops one byte, which ends in a short read and sets no error.
    const Case cases[] = {
        {"count beyond the range", 0, {50, 0}, true},
        {"which outside the range", 2, {99, 0}, true},
        {"length longer than the item", 6, {9, 0, 0, 0}, true},
        {"length shorter than the item", 6, {2, 0, 0, 0}, true},
        {"cut inside the second item", bytes.size() - 1, {}, false},
    };
    for (const Case& c : cases)
    {
        std::vector<char> data = bytes;
        if (c.patch.empty())
            data.resize(c.at);
        else
            std::copy(c.patch.begin(), c.patch.end(), data.begin() + static_cast<long>(c.at));
        LuMemoryStream in(data.data(), static_cast<ULONG>(data.size()), StreamRead);
        FwItemSet back(f.pool);
        back.Load(in);
        EXPECT_TRUE(in.GetError() != 0 || in.IsEof()) << c.what;
        EXPECT_EQ(in.GetError() != 0, c.error) << c.what;
        // Item 12 is stored second, so whatever the damage, it must not turn up half read.
        EXPECT_EQ(back.GetItem(12), nullptr) << c.what;
    }
}

TEST(FwItemSetTest, RangeParentAndDefaults)
{
    PoolFixture f;
    FwItemSet parent(f.pool);
    parent.Put(FwUInt16Item(12, 99));
    // Narrower than the pool's 10 to 15, so the string item 10 is refused though the pool knows
    // it.
    FwItemSet child(f.pool, 11, 12);
    child.SetParent(&parent);
    EXPECT_FALSE(child.Put(FwStringItem(10, String("x")))) << "outside the set's range";
    EXPECT_EQ(child.GetItem(12, FALSE), nullptr);
    ASSERT_NE(child.GetItem(12, TRUE), nullptr);
    EXPECT_EQ(static_cast<const FwUInt16Item*>(child.GetItem(12, TRUE))->GetValue(), 99);
    // Compares addresses: the set returns the pool's default object itself, not a copy.
    EXPECT_EQ(child.Get(11), &f.flag) << "the pool's default when no set has one";
    // The item is built with which-id 0; the id given to Put is the one that counts.
    child.Put(FwUInt16Item(0, 3), 12);
    EXPECT_EQ(child.GetItem(12, FALSE)->Which(), 12) << "a put item takes the which-id it is put under";
}

TEST(FwItemSetTest, PoolDataRefusesAnotherPool)
{
    PoolFixture f;
    // Same range and same defaults as the fixture's pool; the name is what differs, and that is
    // enough for Load to refuse the data.
    FwItemPool other(String("Other"), 10, 15, f.defaults, nullptr, 1);
    LuMemoryStream out(64, 64);
    other.Store(out);
    std::vector<char> bytes = Bytes(out);
    LuMemoryStream in(bytes.data(), static_cast<ULONG>(bytes.size()), StreamRead);
    f.pool.Load(in);
    EXPECT_EQ(in.GetError(), ERRCODE_BAD_FORMAT);
}

// Every change of a set's items, its own or its parent's, gives a new stamp; reading keeps it.
TEST(FwItemSetTest, EveryChangeOfTheItemsGivesANewStamp)
{
    PoolFixture f;
    FwItemSet parent(f.pool);
    FwItemSet other(f.pool);
    FwItemSet set(f.pool);
    // Two empty sets already have different stamps, so a stamp also tells sets apart.
    EXPECT_NE(set.GetStamp(), other.GetStamp());
    LuMemoryStream stored(64, 64);
    // The steps run in this order on the same sets and build on each other: the parent's put
    // reaches the set only because the step before made it the parent.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"put", [&] { set.Put(FwUInt16Item(12, 1)); }},
        {"put the same value again", [&] { set.Put(FwUInt16Item(12, 1)); }},
        {"put another set's items",
         [&]
         {
             other.Put(FwBoolItem(11, TRUE));
             set.Put(other);
         }},
        {"clear an item", [&] { set.ClearItem(12); }},
        {"clear all", [&] { set.ClearAll(); }},
        {"take a parent", [&] { set.SetParent(&parent); }},
        {"the parent's put", [&] { parent.Put(FwUInt32Item(13, 5)); }},
        {"load",
         [&]
         {
             // The other set still holds item 11 from the earlier step, so two items are stored
             // and loaded.
             other.Put(FwUInt16Item(12, 9));
             other.Store(stored);
             std::vector<char> bytes = Bytes(stored);
             LuMemoryStream in(bytes.data(), static_cast<ULONG>(bytes.size()), StreamRead);
             set.Load(in);
         }},
        {"drop the parent", [&] { set.SetParent(nullptr); }},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        const uint64_t before = set.GetStamp();
        // Reads an item and checks that the stamp stays, before the step changes it.
        set.Get(12);
        set.GetItem(13);
        EXPECT_EQ(set.GetStamp(), before);
        step.change();
        EXPECT_NE(set.GetStamp(), before);
    }
    // A copy is a set of its own.
    const FwItemSet copy(set);
    EXPECT_NE(copy.GetStamp(), set.GetStamp());
}
