/*
 * Tests MultiSelection, which keeps a set of selected indices inside a total range as sorted
 * sub-ranges. Selecting, inserting and removing indices must keep those sub-ranges apart by at
 * least one unselected index and the selection count in step. A walk keeps its position inside the
 * selection object, so it is begun with FirstSelected or LastSelected and then continued. A random
 * test compares the whole with a std::set, and the last one builds selections from text.
 */
#include "tools/containers/MultiSelection.h"
#include "tools/text/String.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace
{

std::vector<Range> Ranges(const MultiSelection& s)
{
    std::vector<Range> v;
    for (ULONG i = 0; i < s.GetRangeCount(); ++i)
        v.push_back(s.GetRange(i));
    return v;
}

// The selection is not const because the walk state lives in it. The inverse flag is given only at
// the start; NextSelected goes on in the same mode.
std::vector<LONG> Walk(MultiSelection& s, BOOL inverse)
{
    std::vector<LONG> v;
    for (LONG i = s.FirstSelected(inverse); i != SFX_ENDOFSELECTION; i = s.NextSelected())
        v.push_back(i);
    return v;
}

using R = std::vector<Range>;

TEST(MultiSelectionTest, SingleSelectionsMergeAndSplit)
{
    MultiSelection s(Range(0, 99));
    EXPECT_TRUE(s.Select(5));
    EXPECT_TRUE(s.Select(7));
    // Index 6 closes the gap between 5 and 7, so three selections end up as one range. Deselecting
    // it later splits the range again.
    EXPECT_TRUE(s.Select(6));
    EXPECT_EQ(Ranges(s), (R{Range(5, 7)}));
    EXPECT_EQ(s.GetSelectCount(), 3u);
    // Select reports whether anything changed, so repeated, out-of-range and pointless calls give
    // false.
    EXPECT_FALSE(s.Select(6));         // already selected
    EXPECT_FALSE(s.Select(100));       // outside the total range
    EXPECT_FALSE(s.Select(50, FALSE)); // not selected
    EXPECT_TRUE(s.Select(6, FALSE));
    EXPECT_EQ(Ranges(s), (R{Range(5, 5), Range(7, 7)}));
    EXPECT_TRUE(s.Select(4));
    EXPECT_TRUE(s.Select(7, FALSE));
    EXPECT_EQ(Ranges(s), (R{Range(4, 5)}));
    EXPECT_EQ(s.GetSelectCount(), 2u);
}

TEST(MultiSelectionTest, InsertShiftsAndSplitsUnlessNewIndicesAreSelected)
{
    // Each row inserts into the selection 5-7. Inserting two at 6 leaves 5 in place and moves 6
    // and 7 to 8 and 9; if new indices are selected, the gap is filled and 5-9 results. At 8,
    // right behind the range, only the new indices extend it.
    struct Case
    {
        bool selectNew;
        LONG index, count;
        R want;
        ULONG selected;
    } cases[] = {
        {false, 6, 2, {Range(5, 5), Range(8, 9)}, 3},
        {false, 5, 2, {Range(7, 9)}, 3},
        {false, 2, 1, {Range(6, 8)}, 3},
        {true, 8, 2, {Range(5, 9)}, 5},
        {true, 5, 2, {Range(5, 9)}, 5},
        {true, 6, 2, {Range(5, 9)}, 5},
        {true, 2, 1, {Range(2, 2), Range(6, 8)}, 4},
    };
    for (const Case& c : cases)
    {
        MultiSelection s(Range(0, 20));
        s.Select(Range(5, 7));
        s.SetSelectNew(c.selectNew);
        s.Insert(c.index, c.count);
        EXPECT_EQ(Ranges(s), c.want) << c.selectNew << " " << c.index;
        EXPECT_EQ(s.GetSelectCount(), c.selected) << c.selectNew << " " << c.index;
        // The total range grows by the inserted count whether or not the new indices are selected.
        EXPECT_EQ(s.GetTotalRange(), Range(0, 20 + c.count));
    }
}

TEST(MultiSelectionTest, RemoveShiftsDownAndMergesRangesThatComeToTouch)
{
    // Removing 4 from 1-3 and 5-7 moves the second range to 4-6, which now touches 3, so both
    // become 1-6. Removing the lone 5 drops its range, and 7-9 moves to 6-8, still apart from 1-3.
    struct Case
    {
        R before;
        LONG index;
        R after;
        ULONG selected;
    } cases[] = {
        {{Range(1, 3), Range(5, 7)}, 0, {Range(0, 2), Range(4, 6)}, 6},
        {{Range(1, 3), Range(5, 7)}, 4, {Range(1, 6)}, 6},
        {{Range(1, 3), Range(5, 5), Range(7, 9)}, 5, {Range(1, 3), Range(6, 8)}, 6},
        {{Range(1, 3), Range(5, 5), Range(7, 9)}, 4, {Range(1, 4), Range(6, 8)}, 7},
        {{Range(1, 3), Range(5, 7)}, 2, {Range(1, 2), Range(4, 6)}, 5},
    };
    for (const Case& c : cases)
    {
        MultiSelection s(Range(0, 20));
        for (const Range& r : c.before)
            s.Select(r);
        s.Remove(c.index);
        EXPECT_EQ(Ranges(s), c.after) << c.index;
        EXPECT_EQ(s.GetSelectCount(), c.selected) << c.index;
        EXPECT_EQ(s.GetTotalRange().Max(), 19);
    }
}

TEST(MultiSelectionTest, WalksSelectedAndUnselectedIndices)
{
    MultiSelection s(Range(0, 9));
    s.Select(Range(2, 4));
    EXPECT_EQ(Walk(s, TRUE), (std::vector<LONG>{0, 1, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Walk(s, FALSE), (std::vector<LONG>{2, 3, 4}));
    s.Select(8);
    std::vector<LONG> back;
    for (LONG i = s.LastSelected(); i != SFX_ENDOFSELECTION; i = s.PrevSelected())
        back.push_back(i);
    EXPECT_EQ(back, (std::vector<LONG>{8, 4, 3, 2}));
    // Starts at 0 in inverse mode. The second step jumps from 1 over the selected 2-4 to 5, and
    // going back has to make the same jump.
    s.FirstSelected(TRUE);
    s.NextSelected(); // 1
    s.NextSelected(); // 5
    EXPECT_EQ(s.PrevSelected(), 1);
    s.SelectAll();
    // With everything selected there is no unselected index to start from.
    EXPECT_EQ(s.FirstSelected(TRUE), SFX_ENDOFSELECTION);
    s.SelectAll(FALSE);
    EXPECT_EQ(s.FirstSelected(), SFX_ENDOFSELECTION);
    // Inserting invalidates a walk.
    s.Select(3);
    s.FirstSelected();
    s.Insert(0);
    EXPECT_EQ(s.NextSelected(), SFX_ENDOFSELECTION);
}

TEST(MultiSelectionTest, RangeSelectionAgreesWithSingleSelections)
{
    std::mt19937 rng(108);
    for (int round = 0; round < 200; ++round)
    {
        MultiSelection s(Range(0, 199));
        std::set<LONG> model;
        for (int step = 0; step < 30; ++step)
        {
            // Bounds up to 219 lie partly outside the total range of 0 to 199, which brings out
            // the clipping rules.
            LONG a = LONG(rng() % 220), b = LONG(rng() % 220);
            Range r(std::min(a, b), std::max(a, b));
            bool select = rng() % 3 != 0;
            s.Select(r, select);
            // At either end of the selection, or covering all of it, the range is taken unclipped;
            // otherwise every index inside the total range is selected on its own.
            LONG first = model.empty() ? -1 : *model.begin(), last = model.empty() ? -1 : *model.rbegin();
            // For example, with 10-20 selected, the range 15-210 is cut at 199, but 5-210 covers
            // the whole selection and is taken as it is. Deselecting a range that lies clear of
            // the selection changes nothing, so lo is set past hi to skip the loop. The -1 for an
            // empty model lies below any possible bound and so never counts as overlap.
            LONG lo = r.Min(), hi = r.Max();
            if (lo <= first && hi >= last)
                model.clear();
            else if (hi >= first && lo <= last)
                hi = std::min<LONG>(hi, 199);
            else if (!select)
                lo = hi + 1;
            for (LONG i = lo; i <= hi; ++i)
            {
                if (select)
                    model.insert(i);
                else
                    model.erase(i);
            }
            ASSERT_EQ(s.GetSelectCount(), model.size());
            std::vector<LONG> walked = Walk(s, FALSE);
            // Checked after each step, so the first edit that goes wrong is the one reported.
            ASSERT_EQ(walked, std::vector<LONG>(model.begin(), model.end()));
        }
        std::vector<Range> ranges = Ranges(s);
        // Two ranges such as 1-3 and 4-5 would select the right indices but break the rule that
        // neighbours are merged.
        for (size_t i = 1; i < ranges.size(); ++i)
            ASSERT_GT(ranges[i].Min(), ranges[i - 1].Max() + 1) << "sub-ranges touch";
    }
}

TEST(MultiSelectionTest, AppendAndCopies)
{
    MultiSelection s(Range(0, 4));
    s.Select(4);
    s.SetSelectNew(TRUE);
    // The total range was 0-4, so the new indices are 5 to 7, and they join the selected 4.
    s.Append(3);
    EXPECT_EQ(Ranges(s), (R{Range(4, 7)}));
    EXPECT_EQ(s.GetSelectCount(), 4u);
    MultiSelection copy(s);
    // The copy constructor does not take over the select-new setting, and equality ignores it, as
    // the next check shows.
    EXPECT_FALSE(copy.IsSelectNew());
    EXPECT_TRUE(copy == s);
    copy.Select(0);
    EXPECT_FALSE(copy == s);
    copy = s;
    EXPECT_TRUE(copy == s);
    s.SetSelectNew(FALSE);
    // The setting is off now, so the total range grows while the count stays at 4.
    s.Append(2);
    EXPECT_EQ(s.GetTotalRange(), Range(0, 9));
    EXPECT_EQ(s.GetSelectCount(), 4u);
}

} // namespace

namespace
{

TEST(MultiSelectionTest, BuildsFromPageListText)
{
    // Signs other than digits and the range character mostly just separate numbers, as in "7 and
    // 10". A missing start counts as 0 and a missing end as the largest LONG; reversed bounds are
    // swapped and numbers too large are capped. The slash joins 3 and 6 into a range unless it is
    // itself the separator. Empty text still gives the range 0-0.
    struct Case
    {
        const char* text;
        char rangeChar, separator;
        R want;
    } cases[] = {
        {"1-3, 7 and 10-", '-', ';', {Range(1, 3), Range(7, 7), Range(10, 2147483647)}},
        {"", '-', ';', {Range(0, 0)}},
        {"5-2", '-', ';', {Range(2, 5)}},
        {"-4", '-', ';', {Range(0, 4)}},
        {"3/6", '-', ';', {Range(3, 6)}},
        {"3/6", '-', '/', {Range(3, 3), Range(6, 6)}},
        {"1 - 3", '-', ';', {Range(1, 3)}},
        {"2--: 4", '-', ';', {Range(2, 4)}},
        {"12abc34", '-', ';', {Range(12, 12), Range(34, 34)}},
        {"4x6", 'x', ';', {Range(4, 6)}},
        {"99999999999", '-', ';', {Range(2147483647, 2147483647)}},
    };
    for (const Case& c : cases)
    {
        MultiSelection s(String(c.text), c.rangeChar, c.separator);
        EXPECT_EQ(Ranges(s), c.want) << c.text;
        EXPECT_EQ(s.GetTotalRange(), Range(0, 2147483647));
    }
}

} // namespace
