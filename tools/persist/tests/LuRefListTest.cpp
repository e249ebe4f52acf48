/*
 * Checks that reference-counted objects live exactly as long as something holds them. The first
 * test follows the counts of a few objects as list entries are copied, assigned, replaced and
 * removed, with g_deleted counting destructor runs. The other two drop a last reference and look
 * at the result: a clean-up callback that runs, or the count that a destructor sees.
 */
#include "tools/persist/LuRefList.h"

#include <gtest/gtest.h>

namespace
{

int g_deleted = 0;

class Counted : public LuRefBase
{
public:
    ~Counted() override { ++g_deleted; }
};

TEST(LuRefListTest, EveryElementHoldsOneReference)
{
    g_deleted = 0;
    auto* a = new Counted;
    auto* b = new Counted;
    auto* c = new Counted;
    a->AddRef(); // held outside the lists too
    {
        LuRefBaseMemberList list;
        list.Insert(a);
        list.Insert(b);
        EXPECT_EQ(a->GetRefCount(), 2u);
        EXPECT_EQ(b->GetRefCount(), 1u);
        LuRefBaseMemberList copy(list);
        EXPECT_EQ(b->GetRefCount(), 2u);
        LuRefBaseMemberList other;
        other.Insert(c);
        other = list; // c loses its only reference
        EXPECT_EQ(g_deleted, 1);
        EXPECT_EQ(b->GetRefCount(), 3u);

        // The new object comes first, then the old one or its position; position 1 held b.
        EXPECT_EQ(copy.Replace(c = new Counted, 1u), b);
        EXPECT_EQ(b->GetRefCount(), 2u);
        EXPECT_EQ(copy.Replace(a, b), nullptr); // b is no longer in the copy
        EXPECT_EQ(copy.Replace(b, c), c);       // c is gone with its only reference
        EXPECT_EQ(g_deleted, 2);
        copy.Append(list);
        EXPECT_EQ(copy.Count(), 4u);
        // One count is held outside, one each by list and other, and two by copy, now a, b, a, b.
        EXPECT_EQ(a->GetRefCount(), 5u);
        EXPECT_EQ(copy.Remove(a), a);
        EXPECT_EQ(a->GetRefCount(), 4u);
        // The cast selects removal by position, and 10 lies past the three entries left.
        EXPECT_EQ(copy.Remove(ULONG(10)), nullptr);
        copy.Clear();
        EXPECT_EQ(copy.Count(), 0u);
        EXPECT_EQ(a->GetRefCount(), 3u);
    }
    EXPECT_EQ(g_deleted, 3); // b went with the last list
    EXPECT_EQ(a->GetRefCount(), 1u);
    a->ReleaseRef();
    EXPECT_EQ(g_deleted, 4);
}

int g_cleaned = 0;
void CleanUp(void* argument)
{
    g_cleaned += *static_cast<int*>(argument);
}

TEST(LuRefListTest, CompatObjectsCallTheirCleanUp)
{
    int amount = 5;
    auto* object = new LuCompatRefBase(&CleanUp, &amount);
    object->AddRef();
    object->ReleaseRef();
    EXPECT_EQ(g_cleaned, 5);
}

TEST(LuRefListTest, QueryDeleteKeepsTheCountAwayFromZero)
{
    struct SelfReferencing : LuRefBase
    {
        ~SelfReferencing() override
        {
            // References taken and dropped during destruction do not delete the object again.
            AddRef();
            ReleaseRef();
            seen = GetRefCount();
        }
        // Refers to a variable of the test, so the value outlives the object.
        ULONG& seen;
        explicit SelfReferencing(ULONG& s) : seen(s) {}
    };
    ULONG seen = 0;
    auto* object = new SelfReferencing(seen);
    object->AddRef();
    object->ReleaseRef();
    EXPECT_EQ(seen, LUREF_DELETING);
}

} // namespace
