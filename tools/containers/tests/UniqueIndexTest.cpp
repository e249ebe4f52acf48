/*
 * Checks the index container, which hands out numbers from a start value and grows its slots in
 * steps, and the identifier container with its reference-counted handles. The index tests follow
 * slot reuse, refused arguments and walks over gaps. The identifier tests read the reference count
 * after each operation: a stored identifier has one reference from the container and one from each
 * handle, so a count of 1 means a single owner is left.
 */
#include "tools/containers/UniqueIndex.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

void* P(std::uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

TEST(UniqueIndexTest, HandsOutIndicesFromTheStartAndGrowsBySteps)
{
    UniqueIndex index(64000, 16, 16);
    EXPECT_EQ(index.Insert(P(1)), 64000u);
    for (std::uintptr_t i = 2; i <= 16; ++i)
        index.Insert(P(i));
    EXPECT_EQ(index.GetSlotCount(), 16u);
    // The 17th object finds the 16 slots full; one step of 16 makes 32 and it lands in slot 16.
    EXPECT_EQ(index.Insert(P(17)), 64016u);
    EXPECT_EQ(index.GetSlotCount(), 32u);
    // The free slot is found from the hint onward, wrapping to the start.
    EXPECT_EQ(index.Remove(64003), P(4));
    for (std::uintptr_t i = 18; i <= 32; ++i)
        EXPECT_EQ(index.Insert(P(i)), 64000u + i - 1);
    // Indices 64017 to 64031 went to objects 18 to 32, so the one gap left is 64003. Filling it
    // brings the count to 32 without growth.
    EXPECT_EQ(index.Insert(P(33)), 64003u);
    EXPECT_EQ(index.Count(), 32u);
    EXPECT_EQ(index.Insert(nullptr), UNIQUEINDEX_ENTRY_NOTFOUND);
}

TEST(UniqueIndexTest, InsertAtAnIndexRefusesUsedSlotsAndRemoveOfAFreeSlotKeepsTheCount)
{
    // Indices start at 10 with no slots at first, so the first insertion already has to grow them.
    UniqueIndex index(10, 0, 4);
    struct Case
    {
        ULONG index;
        std::uintptr_t object;
        ULONG result;
    } cases[] = {
        {12, 1, 12},
        {12, 2, UNIQUEINDEX_ENTRY_NOTFOUND}, // used
        {9, 3, UNIQUEINDEX_ENTRY_NOTFOUND},  // below the start
        {13, 0, UNIQUEINDEX_ENTRY_NOTFOUND}, // null
        {30, 4, 30},
    };
    // The cases build on each other: the second is refused because the first took index 12.
    for (const Case& c : cases)
        EXPECT_EQ(index.Insert(c.index, P(c.object)), c.result) << c.index;
    EXPECT_EQ(index.Get(12), P(1));
    EXPECT_EQ(index.Count(), 2u);
    EXPECT_EQ(index.GetSlotCount(), 24u); // index 30 grew the slots to slot 20 + step 4
    // A free slot, an index below the start and one beyond the slots all give null and leave the
    // count at 2.
    EXPECT_EQ(index.Remove(13), nullptr);
    EXPECT_EQ(index.Remove(9), nullptr);
    EXPECT_EQ(index.Remove(1000), nullptr);
    EXPECT_EQ(index.Count(), 2u);
    EXPECT_EQ(index.Replace(13, P(5)), nullptr);
    // A null replacement is refused and changes nothing, as the next line still gets P(1) back.
    EXPECT_EQ(index.Replace(12, nullptr), nullptr);
    EXPECT_EQ(index.Replace(12, P(6)), P(1));
}

TEST(UniqueIndexTest, WalksSkipFreeSlots)
{
    UniqueIndex index(100, 8, 8);
    for (std::uintptr_t i = 1; i <= 8; ++i)
        index.Insert(P(i));
    // Frees both ends and two neighbouring slots in the middle, so First, Last and the steps
    // between them must all skip gaps. Objects 2, 3, 6 and 7 remain at 101, 102, 105 and 106.
    index.Remove(100);
    index.Remove(103);
    index.Remove(104);
    index.Remove(107);
    std::vector<ULONG> seen;
    for (void* p = index.First(); p; p = index.Next())
        seen.push_back(index.GetCurIndex());
    EXPECT_EQ(seen, (std::vector<ULONG>{101, 102, 105, 106}));
    // The Next that returned null left the position on the last used index.
    EXPECT_EQ(index.GetCurIndex(), 106u);
    EXPECT_EQ(index.Last(), P(7));
    EXPECT_EQ(index.Prev(), P(6));
    EXPECT_EQ(index.Prev(), P(3));
    // Seeking a free slot fails and leaves the position at 102, where the last Prev put it.
    EXPECT_EQ(index.Seek(104), nullptr);
    EXPECT_EQ(index.GetCurIndex(), 102u);
    EXPECT_EQ(index.Seek(P(2)), P(2));
    EXPECT_EQ(index.GetIndex(P(2)), 101u);
    // Null is not found even though free slots exist.
    EXPECT_EQ(index.GetIndex(nullptr), UNIQUEINDEX_ENTRY_NOTFOUND);

    UniqueIndex copy(index);
    EXPECT_TRUE(copy == index);
    // Removing from the copy must not reach the original, or the two would still compare equal.
    copy.Remove(101);
    EXPECT_FALSE(copy == index);
}

TEST(UniqueIdContainerTest, CreateIdCleansUpAfterFiftyOneCreations)
{
    UniqueIdContainer ids(64000, 16, 16);
    std::vector<UniqueIdRef> kept;
    for (int i = 1; i <= 51; ++i)
    {
        UniqueIdRef ref = ids.CreateId();
        EXPECT_EQ(ref.GetId(), 64000u + i - 1);
        // One reference is the container's and one is ref's. When ref goes out of scope the count
        // falls to 1, unless kept holds a copy.
        EXPECT_EQ(ref.GetRefCount(), 2);
        if (i <= 3)
            kept.push_back(ref);
    }
    EXPECT_EQ(ids.Count(), 51u);
    // The 52nd first releases the 48 identifiers that only the container holds.
    UniqueIdRef next = ids.CreateId();
    // 51 - 48 leaves the three kept identifiers, and the new one makes four.
    EXPECT_EQ(ids.Count(), 4u);
    // Numbering goes on after 64050; the indices just released are not reused yet.
    EXPECT_EQ(next.GetId(), 64051u);
    EXPECT_EQ(kept[0].GetRefCount(), 2);
    EXPECT_TRUE(ids.IsIndexValid(64002));
    EXPECT_FALSE(ids.IsIndexValid(64003));
    // The container gives up its references, but identifiers with a handle outside live on with a
    // count of 1.
    ids.Clear(TRUE);
    EXPECT_EQ(ids.Count(), 0u);
    EXPECT_EQ(kept[0].GetRefCount(), 1);
    EXPECT_EQ(next.GetRefCount(), 1);
}

TEST(UniqueIdContainerTest, CreateIdProtStaysBounded)
{
    UniqueIdContainer ids(64000, 16, 16);
    UniqueIdRef first = ids.CreateId();
    UniqueIdRef same = ids.CreateIdProt(64000);
    // The identifier exists already, so the call adds a handle to it: the container, first and
    // same.
    EXPECT_EQ(same.GetRefCount(), 3);

    // Within reach: the entries on the way belong to the container.
    UniqueIdRef ahead = ids.CreateIdProt(64005);
    // Identifiers 64001 to 64005 are created on the way; with 64000 that makes the six counted
    // below.
    EXPECT_EQ(ahead.GetId(), 64005u);
    EXPECT_EQ(ahead.GetRefCount(), 2);
    EXPECT_EQ(ids.Count(), 6u);
    EXPECT_TRUE(ids.IsIndexValid(64003));

    // Below the start or far beyond the slots: a handle of its own, nothing stored.
    for (ULONG id : {ULONG(7), ULONG(0xFFFFFFF0), ULONG(64000 + 16 + 0x10000)})
    {
        UniqueIdRef ref = ids.CreateIdProt(id);
        EXPECT_EQ(ref.GetId(), id);
        // The handle is the sole owner, so the identifier goes away with it.
        EXPECT_EQ(ref.GetRefCount(), 1);
        EXPECT_EQ(ids.Count(), 6u);
    }
    UniqueIdRef free = UniqueIdContainer::CreateFreeId(3);
    EXPECT_EQ(free.GetId(), 3u);
    EXPECT_EQ(free.GetRefCount(), 1);
}

TEST(UniqueIdContainerTest, CopiesShareEntriesWithOneMoreReference)
{
    UniqueIdContainer ids(1, 4, 4);
    UniqueIdRef a = ids.CreateId();
    {
        UniqueIdContainer copy(ids);
        // The copy shares the identifier instead of duplicating it: ids, copy and a hold one
        // reference each.
        EXPECT_EQ(a.GetRefCount(), 3);
        UniqueIdContainer assigned(500);
        assigned.CreateId();
        // Assignment replaces the entries and the start index 500, so index 1 becomes valid in
        // assigned.
        assigned = ids;
        EXPECT_EQ(a.GetRefCount(), 4);
        EXPECT_TRUE(assigned.IsIndexValid(1));
    }
    // Both containers of the inner block are gone and have returned their references.
    EXPECT_EQ(a.GetRefCount(), 2);
    UniqueIdRef b;
    EXPECT_FALSE(b.IsValid());
    b = a;
    EXPECT_EQ(a.GetRefCount(), 3);
    EXPECT_TRUE(b == a);
}

} // namespace
