/*
 * Follows the slots, free slots and count of a PtrArray through inserts, replacements, removals
 * and resizes. The elements are made-up addresses from P that are compared but not dereferenced;
 * Held turns them back into small numbers, so a failure prints readable contents. The other tests
 * cover a step of zero, the 16-bit limit on the count, bulk against single inserts, ranges of
 * ForEach, and ownership of adopted strings.
 */
#include "setup/services/PtrArray.h"

#include "tools/text/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Multiples of 16 look like aligned pointers, and numbers from 1 up give non-null ones. Held
// divides by the same 16, so the two must change together.
void* P(std::uintptr_t n)
{
    return reinterpret_cast<void*>(n * 16);
}

std::vector<std::uintptr_t> Held(const PtrArray& a)
{
    std::vector<std::uintptr_t> v;
    for (USHORT i = 0; i < a.Count(); ++i)
        v.push_back(reinterpret_cast<std::uintptr_t>(a[i]) / 16);
    return v;
}

// Slots is the sum of free and count in each expected shape; a wrong sum in a new row is a mistake
// in the table.
struct Shape
{
    ULONG slots;
    int free;
    int count;
};

void ExpectShape(const PtrArray& a, Shape s, const char* what)
{
    EXPECT_EQ(a.Slots(), s.slots) << what;
    EXPECT_EQ(a.Free(), s.free) << what;
    EXPECT_EQ(a.Count(), s.count) << what;
}
} // namespace

// One array (initial 2, step 3) taken through a sequence of operations; after each the buffer's
// slots, the free slots and the count.
TEST(PtrArray, OperationsGrowAndShrinkInWholeSteps)
{
    PtrArray a(2, 3);
    ExpectShape(a, {2, 2, 0}, "constructed");
    void* const many[] = {P(10), P(11), P(12), P(13), P(14)};
    struct Step
    {
        const char* what;
        // Plain function pointers, so the lambdas cannot capture; the source block for the bulk
        // operations comes in as the second parameter instead.
        void (*op)(PtrArray&, void* const*);
        Shape shape;
        std::vector<std::uintptr_t> held;
    };
    // Each step starts from the array the one before left behind, so a row added or moved changes
    // the expected values of all rows after it.
    const Step steps[] = {
        {"insert 1 at 0", [](PtrArray& x, void* const*) { x.Insert(P(1), 0); }, {2, 1, 1}, {1}},
        {"insert 2 at end", [](PtrArray& x, void* const*) { x.Insert(P(2), 0xFFFF); }, {2, 0, 2}, {1, 2}},
        // No slot free: (2 / 3 + 1) x 3 slots.
        {"insert 3 at 1", [](PtrArray& x, void* const*) { x.Insert(P(3), 1); }, {3, 0, 3}, {1, 3, 2}},
        {"insert 4 at 99", [](PtrArray& x, void* const*) { x.Insert(P(4), 99); }, {6, 2, 4}, {1, 3, 2, 4}},
        // Five needed, two free: ((5 + 4 - 1) / 3 + 1) x 3 = 9 slots.
        {"insert five at 2",
         [](PtrArray& x, void* const* m) { x.InsertMany(m, 5, 2); },
         {9, 0, 9},
         {1, 3, 10, 11, 12, 13, 14, 2, 4}},
        {"replace at 0",
         [](PtrArray& x, void* const*) { x.Replace(P(7), 0); },
         {9, 0, 9},
         {7, 3, 10, 11, 12, 13, 14, 2, 4}},
        {"replace past count",
         [](PtrArray& x, void* const*) { x.Replace(P(8), 9); },
         {9, 0, 9},
         {7, 3, 10, 11, 12, 13, 14, 2, 4}},
        // Two removed, two free <= one step: the buffer stays.
        {"remove 2 at 1",
         [](PtrArray& x, void* const*) { x.Remove(1, 2); },
         {9, 2, 7},
         {7, 11, 12, 13, 14, 2, 4}},
        // Free would become 6 > 3: (3 / 3 + 1) x 3 slots.
        {"remove 4 at 3", [](PtrArray& x, void* const*) { x.Remove(3, 4); }, {6, 3, 3}, {7, 11, 12}},
        {"remove 0", [](PtrArray& x, void* const*) { x.Remove(0, 0); }, {6, 3, 3}, {7, 11, 12}},
        // The run is clamped to the count.
        // One left, free would be 4 > 3: (2 / 3 + 1) x 3 slots; the run is clamped to the count.
        {"remove 50 at 2", [](PtrArray& x, void* const*) { x.Remove(2, 50); }, {3, 1, 2}, {7, 11}},
        {"remove at count", [](PtrArray& x, void* const*) { x.Remove(2, 1); }, {3, 1, 2}, {7, 11}},
        // Two overwritten, one into the free slot, two appended: ((2 + 3 - 1) / 3 + 1) x 3 = 6.
        {"replace five at 0",
         [](PtrArray& x, void* const* m) { x.ReplaceMany(m, 5, 0); },
         {6, 1, 5},
         {10, 11, 12, 13, 14}},
        // Two overwritten, one into the free slot, two appended: ((2 + 6 - 1) / 3 + 1) x 3 = 9.
        {"replace five at 3",
         [](PtrArray& x, void* const* m) { x.ReplaceMany(m, 5, 3); },
         {9, 1, 8},
         {10, 11, 12, 10, 11, 12, 13, 14}},
        {"replace many without source",
         [](PtrArray& x, void* const*) { x.ReplaceMany(nullptr, 2, 0); },
         {9, 1, 8},
         {10, 11, 12, 10, 11, 12, 13, 14}},
        {"replace many at count",
         [](PtrArray& x, void* const* m) { x.ReplaceMany(m, 2, 8); },
         {9, 1, 8},
         {10, 11, 12, 10, 11, 12, 13, 14}},
        {"resize to 8",
         [](PtrArray& x, void* const*) { EXPECT_TRUE(x.Resize(8)); },
         {8, 0, 8},
         {10, 11, 12, 10, 11, 12, 13, 14}},
        {"resize below count",
         [](PtrArray& x, void* const*) { EXPECT_FALSE(x.Resize(7)); },
         {8, 0, 8},
         {10, 11, 12, 10, 11, 12, 13, 14}},
        {"resize 256 beyond count",
         [](PtrArray& x, void* const*) { EXPECT_FALSE(x.Resize(8 + 256)); },
         {8, 0, 8},
         {10, 11, 12, 10, 11, 12, 13, 14}},
        // ((2 + 8 - 1) / 3 + 1) x 3 = 12; the opened slots keep what they held.
        {"insert two without source",
         [](PtrArray& x, void* const*) { x.InsertMany(nullptr, 2, 0); },
         {12, 2, 10},
         {10, 11, 10, 11, 12, 10, 11, 12, 13, 14}},
    };
    for (const Step& s : steps)
    {
        s.op(a, many);
        ExpectShape(a, s.shape, s.what);
        EXPECT_EQ(Held(a), s.held) << s.what;
    }
    // The value 12 is held twice, at 4 and at 7, and the first position is given. An element that
    // is not held gives 0xFFFF, the same number that means "at the end" for an insert.
    EXPECT_EQ(a.GetPos(P(12)), 4);
    EXPECT_EQ(a.GetPos(P(99)), 0xFFFF);
}

TEST(PtrArray, StepZeroGrowsByOneAndKeepsItsField)
{
    PtrArray a(0, 0);
    ExpectShape(a, {0, 0, 0}, "constructed");
    EXPECT_EQ(a.GrowStep(), 0);
    // A step of 0 acts as 1 when the buffer grows: the slots go from 0 to 1 to 2, while GrowStep
    // still reports 0.
    ASSERT_TRUE(a.Insert(P(1), 0));
    ASSERT_TRUE(a.Insert(P(2), 0));
    ExpectShape(a, {2, 0, 2}, "two inserted");
    EXPECT_EQ(a.GrowStep(), 0);
    EXPECT_EQ(Held(a), (std::vector<std::uintptr_t>{2, 1}));
    // Two free slots would exceed the step of one, so the buffer shrinks to (0 / 1 + 1) x 1 = 1
    // slot. An emptied array thus keeps one slot.
    a.Remove(0, 2);
    ExpectShape(a, {1, 1, 0}, "emptied");
    // A step taken from the initial size when none is given.
    PtrArray b(4, 0);
    EXPECT_EQ(b.GrowStep(), 4);
}

TEST(PtrArray, RefusesToPassTheSixteenBitCount)
{
    PtrArray a(255, 255);
    std::vector<void*> block(255, P(5));
    // 257 x 255 = 65535, which fills the count to the last value that 16 bits can hold.
    for (int i = 0; i < 257; ++i)
        ASSERT_TRUE(a.InsertMany(block.data(), 255, 0xFFFF)) << i;
    ASSERT_EQ(a.Count(), 65535);
    const ULONG slots = a.Slots();
    EXPECT_FALSE(a.Insert(P(1), 0));
    EXPECT_FALSE(a.InsertMany(block.data(), 1, 0));
    // One element would overwrite the last slot and the other would be appended as number 65536.
    // The call is refused as a whole, and count and slots stay as they were.
    EXPECT_FALSE(a.ReplaceMany(block.data(), 2, 65534));
    EXPECT_EQ(a.Count(), 65535);
    EXPECT_EQ(a.Slots(), slots);
    EXPECT_EQ(a[0], P(5));
    // Replacing inside the count is no insertion.
    EXPECT_TRUE(a.ReplaceMany(block.data(), 1, 65534));
}

TEST(PtrArray, ManyAtOnceAndOneAtATimeAgree)
{
    // More than 255 at once: the free count never has to hold more than one step.
    PtrArray a(1, 7);
    std::vector<void*> src;
    for (int i = 0; i < 600; ++i)
        src.push_back(P(i + 1));
    ASSERT_TRUE(a.InsertMany(src.data(), 600, 0));
    // (599 / 7 + 1) x 7 = 602 slots, which leaves 2 free: less than one step, however many are
    // inserted at once.
    EXPECT_EQ(a.Slots(), ((600u + 0 - 1) / 7 + 1) * 7);
    EXPECT_EQ(a.Free(), a.Slots() - 600);
    PtrArray b(1, 7);
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(b.Insert(src[i], 0xFFFF));
    // Only contents are compared; how the two buffers grew is not part of the agreement.
    EXPECT_EQ(Held(a), Held(b));
}

TEST(PtrArray, ForEachStopsAtTheFirstFalseAndChecksItsRange)
{
    PtrArray a(4, 4);
    for (int i = 1; i <= 4; ++i)
        a.Insert(P(i), 0xFFFF);
    std::vector<std::uintptr_t> seen;
    // Returns false at the second element it sees, which must end the walk.
    auto visit = [](void** slot, void* user) -> BOOL
    {
        auto* v = static_cast<std::vector<std::uintptr_t>*>(user);
        v->push_back(reinterpret_cast<std::uintptr_t>(*slot) / 16);
        return v->size() < 2;
    };
    // The end is exclusive. The range covers 2, 3 and 4, but the visitor stops it after 3.
    a.ForEach(1, 4, visit, &seen);
    EXPECT_EQ(seen, (std::vector<std::uintptr_t>{2, 3}));
    seen.clear();
    // An end beyond the count of 4 makes the whole call do nothing; it is not clamped, unlike the
    // run given to Remove. An empty range visits nothing either.
    a.ForEach(2, 5, visit, &seen);
    a.ForEach(3, 3, visit, &seen);
    EXPECT_TRUE(seen.empty());
}

TEST(PtrArray, AdoptAndDeleteStrings)
{
    PtrArray a(1, 1);
    // This element is not a String, so Adopt must drop it without trying to delete it.
    a.Insert(P(1), 0);
    // Buffer and strings are made with new and not deleted here: the array takes over the buffer,
    // and DeleteStrings frees the strings.
    auto** buffer = new void* [3] { new String("a"), new String("b"), new String("c") };
    a.Adopt(buffer, 3);
    ExpectShape(a, {3, 0, 3}, "adopted");
    // The run of 10 is clamped to the two strings after the first. Two free slots exceed the step
    // of 1, so (1 / 1 + 1) x 1 = 2 slots remain.
    a.DeleteStrings(1, 10);
    ExpectShape(a, {2, 1, 1}, "two strings deleted");
    EXPECT_EQ(std::string(static_cast<String*>(a[0])->GetStr()), "a");
    // A run of zero deletes nothing, so the string at 0 is still there for the last call.
    a.DeleteStrings(0, 0);
    EXPECT_EQ(a.Count(), 1);
    a.DeleteStrings(0, 1);
    EXPECT_EQ(a.Count(), 0);
}
