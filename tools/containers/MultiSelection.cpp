/*
 * Keeps a set of selected indices as a sorted list of heap-allocated Range objects, edits that
 * list as indices are selected, inserted or removed, and walks it. Edits find their place by
 * binary search and adjust m_selectedCount along with the list, so the number of selected indices
 * never has to be summed up again. The walk cursor is a sub-range position plus an index. Some
 * edits carry it along and others invalidate it, after which a walk has to begin again with
 * FirstSelected or LastSelected.
 */
#include "tools/containers/MultiSelection.h"

#include "tools/text/String.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{

ULONG Span(LONG min, LONG max)
{
    // Computed in 64 bits because 0..2147483647 spans 2147483648 indices, one more than a LONG can
    // hold.
    return static_cast<ULONG>(std::int64_t(max) - min + 1);
}

} // namespace

MultiSelection::MultiSelection() : m_ranges(1024, 16, 16) {}

MultiSelection::MultiSelection(const Range& totalRange) : m_ranges(1024, 16, 16), m_totalRange(totalRange) {}

MultiSelection::MultiSelection(const String& text, char rangeChar, char separator)
    : m_ranges(1024, 16, 16), m_totalRange(0, 2147483647)
{
    // Normalise into digits, "-" and ";".
    std::string normal;
    // A separator is held back until the next digit, so leading, trailing and repeated ones add
    // nothing, and the blank in "5 -7" does not split the item. The text "1-3, 7, 10-" becomes
    // "1-3;7;10-".
    bool separatorPending = false;
    bool afterRangeMark = false;
    for (USHORT i = 0; i < text.Len(); ++i)
    {
        char c = text.GetStr()[i];
        // A character passed as separator loses its meaning as a range mark, so with '/' as
        // separator "1/3" is two items.
        bool isRangeMark = (c == '-' || c == '/' || c == ':' || c == rangeChar) && c != separator;
        if (c >= '0' && c <= '9')
        {
            if (separatorPending && !normal.empty())
                normal += ';';
            normal += c;
            separatorPending = false;
            afterRangeMark = false;
        }
        else if (isRangeMark)
        {
            if (!afterRangeMark)
                normal += '-';
            separatorPending = false;
            afterRangeMark = true;
        }
        else if (c == ' ' && afterRangeMark)
            continue;
        else
        {
            separatorPending = true;
            afterRangeMark = false;
        }
    }
    // Read the items; the last one is always taken, so an empty text selects index 0.
    std::size_t pos = 0;
    do
    {
        std::size_t end = normal.find(';', pos);
        if (end == std::string::npos)
            end = normal.size();
        std::string item = normal.substr(pos, end - pos);
        auto number = [](const std::string& digits, LONG empty)
        {
            if (digits.empty())
                return empty;
            std::int64_t v = 0;
            for (char d : digits)
            {
                // For "1-2-3" the upper end arrives as "2-3"; reading stops at the second mark and
                // gives 2.
                if (d < '0' || d > '9')
                    break;
                // Clamping after each digit keeps the product inside 64 bits however many digits
                // follow.
                v = std::min<std::int64_t>(v * 10 + (d - '0'), 2147483647);
            }
            return LONG(v);
        };
        std::size_t dash = item.find('-');
        if (dash == std::string::npos)
            Select(number(item, 0));
        else
        {
            // A missing lower end counts as 0 and a missing upper end as 2147483647, so "-5" gives
            // 0..5. Reversed ends such as "7-3" are swapped, because Select expects min not above
            // max.
            Range r(number(item.substr(0, dash), 0), number(item.substr(dash + 1), 2147483647));
            r.Justify();
            Select(r);
        }
        pos = end + 1;
    } while (pos <= normal.size());
}

MultiSelection::MultiSelection(const MultiSelection& other)
    : m_ranges(1024, 16, 16), m_totalRange(other.m_totalRange), m_selectedCount(other.m_selectedCount),
      m_curRange(other.m_curRange), m_curIndex(other.m_curIndex), m_curValid(other.m_curValid)
{
    CopyRanges(other);
}

MultiSelection& MultiSelection::operator=(const MultiSelection& other)
{
    // Self-assignment must be left out, since ClearRanges would delete the very sub-ranges about
    // to be copied.
    if (this != &other)
    {
        ClearRanges();
        CopyRanges(other);
        m_totalRange = other.m_totalRange;
        m_selectedCount = other.m_selectedCount;
        m_curRange = other.m_curRange;
        m_curIndex = other.m_curIndex;
        m_curValid = other.m_curValid;
    }
    return *this;
}

MultiSelection::~MultiSelection()
{
    ClearRanges();
}

void MultiSelection::CopyRanges(const MultiSelection& other)
{
    for (ULONG i = 0; i < other.m_ranges.Count(); ++i)
        m_ranges.Insert(new Range(*other.RangeAt(i)), CONTAINER_ENTRY_NOTFOUND);
}

void MultiSelection::ClearRanges()
{
    // The container holds plain pointers, so the Range objects have to be deleted before Clear
    // drops the list.
    for (void* p = m_ranges.First(); p; p = m_ranges.Next())
        delete static_cast<Range*>(p);
    m_ranges.Clear();
}

// Sub-ranges are ascending and never touch, so equal selections have equal lists and comparing
// position by position is enough. The walk cursor and the select-new flag take no part.
bool MultiSelection::operator==(const MultiSelection& other) const
{
    if (!(m_totalRange == other.m_totalRange) || m_selectedCount != other.m_selectedCount ||
        m_ranges.Count() != other.m_ranges.Count())
        return false;
    for (ULONG i = 0; i < m_ranges.Count(); ++i)
    {
        if (!(*RangeAt(i) == *other.RangeAt(i)))
            return false;
    }
    return true;
}

// Binary search that relies on the maxima ascending. With 1..3 and 7..9, index 3 gives 0, index 5
// gives 1 and index 10 gives 2, the count, so callers check the result before using it as a
// position.
ULONG MultiSelection::FindRange(LONG index) const
{
    ULONG low = 0, high = m_ranges.Count();
    while (low < high)
    {
        ULONG mid = low + (high - low) / 2;
        if (RangeAt(mid)->Max() < index)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Leaves m_selectedCount to the caller. A valid cursor at or behind pos moves up by one to stay on
// its sub-range; Count() - 1 is the count before the insertion, so a cursor already past the end
// stays put.
void MultiSelection::InsertRange(ULONG pos, LONG min, LONG max)
{
    m_ranges.Insert(new Range(min, max), pos);
    if (m_curValid && m_curRange >= pos && m_curRange < m_ranges.Count() - 1)
        ++m_curRange;
}

// Leaves m_selectedCount to the caller. A cursor on pos itself keeps its number and so names the
// sub-range that followed.
void MultiSelection::RemoveRange(ULONG pos)
{
    delete static_cast<Range*>(m_ranges.Remove(pos));
    if (m_curValid && m_curRange > pos)
        --m_curRange;
}

// Both ends move together, so lengths and m_selectedCount stay as they are.
void MultiSelection::ShiftFrom(ULONG pos, LONG delta)
{
    for (ULONG i = pos; i < m_ranges.Count(); ++i)
    {
        Range* r = RangeAt(i);
        r->Min() += delta;
        r->Max() += delta;
    }
}

void MultiSelection::MergeAt(ULONG pos)
{
    if (pos == 0 || pos >= m_ranges.Count())
        return;
    Range* prev = RangeAt(pos - 1);
    Range* next = RangeAt(pos);
    // The 64-bit sum keeps a maximum of 2147483647 from overflowing when 1 is added.
    if (std::int64_t(prev->Max()) + 1 >= next->Min())
    {
        prev->Max() = std::max(prev->Max(), next->Max());
        RemoveRange(pos);
    }
}

void MultiSelection::SelectAll(BOOL select)
{
    ClearRanges();
    m_selectedCount = 0;
    m_curValid = false;
    if (select)
    {
        m_ranges.Insert(new Range(m_totalRange), CONTAINER_ENTRY_NOTFOUND);
        m_selectedCount = m_totalRange.Len();
    }
}

BOOL MultiSelection::IsSelected(LONG index) const
{
    // FindRange already ensures that the maximum is not below index, which leaves only the minimum
    // to test.
    ULONG pos = FindRange(index);
    return pos < m_ranges.Count() && RangeAt(pos)->Min() <= index;
}

BOOL MultiSelection::Select(LONG index, BOOL select)
{
    // Leaving when the state already matches lets the code below change the count by exactly one
    // and, when deselecting, rely on pos naming the sub-range that holds index.
    if (!m_totalRange.IsInside(index) || IsSelected(index) == (select != FALSE))
        return FALSE;
    ULONG pos = FindRange(index);
    ULONG count = m_ranges.Count();
    if (select)
    {
        Range* prev = pos > 0 ? RangeAt(pos - 1) : nullptr;
        Range* next = pos < count ? RangeAt(pos) : nullptr;
        if (prev && std::int64_t(prev->Max()) + 1 == index)
        {
            prev->Max() = index;
            // The index may have closed a gap of one: with 1..3 and 5..7, selecting 4 gives 1..4,
            // which then joins 5..7 as 1..7.
            MergeAt(pos);
        }
        else if (next && std::int64_t(next->Min()) - 1 == index)
            next->Min() = index;
        else
            InsertRange(pos, index, index);
        ++m_selectedCount;
    }
    else
    {
        Range* r = RangeAt(pos);
        if (r->Min() == r->Max())
            RemoveRange(pos);
        else if (r->Min() == index)
            ++r->Min();
        else if (r->Max() == index)
            --r->Max();
        else
        {
            // A hole in the middle splits the sub-range: deselecting 4 in 1..7 leaves 1..3 and
            // 5..7. The old maximum is saved before it is overwritten.
            LONG max = r->Max();
            r->Max() = index - 1;
            InsertRange(pos + 1, index + 1, max);
        }
        --m_selectedCount;
    }
    return TRUE;
}

// Selects or deselects every index of min..max inside the total range, as a run of single
// selections would, in one pass over the sub-ranges.
void MultiSelection::SelectSpan(LONG min, LONG max, bool select)
{
    min = std::max(min, m_totalRange.Min());
    max = std::min(max, m_totalRange.Max());
    if (min > max)
        return;
    ULONG pos = FindRange(min);
    if (select)
    {
        // Selecting 4..6 with 1..3 and 6..8 present steps back to 1..3, which touches 4, and
        // absorbs both. Only index 6 was selected before, so covered is 1, the merged 1..8 goes in
        // and the count grows by 3 - 1 = 2.
        std::int64_t newMin = min, newMax = max;
        ULONG covered = 0;
        // Absorb every sub-range that overlaps or touches min..max.
        if (pos > 0 && std::int64_t(RangeAt(pos - 1)->Max()) + 1 == min)
            --pos;
        while (pos < m_ranges.Count() && std::int64_t(RangeAt(pos)->Min()) <= std::int64_t(max) + 1)
        {
            Range* r = RangeAt(pos);
            std::int64_t lo = std::max<std::int64_t>(r->Min(), min),
                         hi = std::min<std::int64_t>(r->Max(), max);
            if (lo <= hi)
                covered += ULONG(hi - lo + 1);
            newMin = std::min<std::int64_t>(newMin, r->Min());
            newMax = std::max<std::int64_t>(newMax, r->Max());
            // The next sub-range slides into pos, so the loop does not advance it.
            RemoveRange(pos);
        }
        InsertRange(pos, LONG(newMin), LONG(newMax));
        m_selectedCount += Span(min, max) - covered;
        // Removing and inserting has renumbered the sub-ranges, so a walk over selected indices
        // looks up its position again.
        if (m_curValid && !m_inverseCur)
            m_curRange = FindRange(m_curIndex);
        return;
    }
    // Deselecting 4..7 from 1..5 and 7..9 trims the first to 1..3 and the second to 8..9, taking 2
    // and then 1 off the count. A sub-range reaching beyond max ends the loop, as later ones lie
    // higher still.
    while (pos < m_ranges.Count() && RangeAt(pos)->Min() <= max)
    {
        Range* r = RangeAt(pos);
        LONG lo = std::max(r->Min(), min), hi = std::min(r->Max(), max);
        m_selectedCount -= Span(lo, hi);
        if (r->Min() < lo && r->Max() > hi)
        {
            LONG oldMax = r->Max();
            r->Max() = lo - 1;
            InsertRange(pos + 1, hi + 1, oldMax);
            break;
        }
        if (r->Min() < lo)
        {
            r->Max() = lo - 1;
            ++pos;
        }
        else if (r->Max() > hi)
        {
            r->Min() = hi + 1;
            break;
        }
        else
            RemoveRange(pos);
    }
    // When nothing is selected from the cursor's index upward, FindRange returns the count; the
    // cursor then falls back to the last sub-range, or to 0 in an empty list.
    if (m_curValid && !m_inverseCur)
        m_curRange = std::min(FindRange(m_curIndex), m_ranges.Count() ? m_ranges.Count() - 1 : 0);
}

void MultiSelection::Select(const Range& range, BOOL select)
{
    LONG min = range.Min(), max = range.Max();
    ULONG count = m_ranges.Count();
    // With no sub-ranges both bounds are -1, so a range starting at 0 or above takes the append
    // branch, where the count test guards RangeAt.
    LONG first = count ? RangeAt(0)->Min() : SFX_ENDOFSELECTION;
    LONG last = count ? RangeAt(count - 1)->Max() : SFX_ENDOFSELECTION;
    if (min <= first && max >= last)
    {
        ClearRanges();
        m_selectedCount = 0;
        if (select)
        {
            m_ranges.Insert(new Range(min, max), CONTAINER_ENTRY_NOTFOUND);
            m_selectedCount = range.Len();
        }
        m_curValid = false;
    }
    else if (max < first)
    {
        if (select)
        {
            if (count && std::int64_t(max) + 1 == first)
                RangeAt(0)->Min() = min;
            else
                m_ranges.Insert(new Range(min, max), ULONG(0));
            // None of these indices was selected before, so the full length is added even when an
            // existing sub-range was merely extended.
            m_selectedCount += range.Len();
        }
        m_curValid = false;
    }
    else if (min > last)
    {
        if (select)
        {
            if (count && std::int64_t(last) + 1 == min)
                RangeAt(count - 1)->Max() = max;
            else
                m_ranges.Insert(new Range(min, max), CONTAINER_ENTRY_NOTFOUND);
            m_selectedCount += range.Len();
        }
        m_curValid = false;
    }
    else
        SelectSpan(min, max, select != FALSE);
}

void MultiSelection::Insert(LONG index, LONG count)
{
    ULONG pos = FindRange(index);
    ULONG shiftFrom = pos;
    Range* prev = pos > 0 ? RangeAt(pos - 1) : nullptr;
    Range* at = pos < m_ranges.Count() ? RangeAt(pos) : nullptr;
    if (!m_selectNew)
    {
        if (at && at->Min() < index)
        {
            // Inserting 2 unselected indices at 5 into 3..8 first gives 3..4 and 5..8, which touch
            // until ShiftFrom moves the upper part to 7..10.
            LONG max = at->Max();
            at->Max() = index - 1;
            InsertRange(pos + 1, index, max);
            shiftFrom = pos + 1;
        }
    }
    else
    {
        if (prev && std::int64_t(prev->Max()) + 1 == index)
            prev->Max() += count;
        else if (at && at->Min() <= index)
        {
            // This sub-range grows in place and must not be shifted too, so shifting starts behind
            // it.
            at->Max() += count;
            shiftFrom = pos + 1;
        }
        else
        {
            // New indices in a gap form a sub-range of their own, so that the count stays true.
            InsertRange(pos, index, LONG(std::int64_t(index) + count - 1));
            shiftFrom = pos + 1;
        }
        m_selectedCount += ULONG(count);
    }
    ShiftFrom(shiftFrom, count);
    m_curValid = false;
    m_totalRange.Max() += count;
}

void MultiSelection::Remove(LONG index)
{
    // An unselected index leaves the count alone: removing 6 between 3..5 and 7..9 shifts the
    // latter to 6..8, and MergeAt joins them as 3..8. The shift has to come first, or the gap
    // would still be there.
    ULONG pos = FindRange(index);
    if (pos < m_ranges.Count() && RangeAt(pos)->Min() <= index)
    {
        Range* r = RangeAt(pos);
        --m_selectedCount;
        if (r->Min() == r->Max())
            RemoveRange(pos);
        else
        {
            --r->Max();
            ++pos;
        }
    }
    ShiftFrom(pos, -1);
    // Closing the gap of an unselected index, or of a removed one-index sub-range, can make the
    // neighbours touch.
    MergeAt(pos);
    m_curValid = false;
    --m_totalRange.Max();
}

void MultiSelection::Append(LONG count)
{
    LONG first = m_totalRange.Max() + 1;
    m_totalRange.Max() += count;
    if (!m_selectNew || count <= 0)
        return;
    // The new indices go in as a sub-range of their own and are then joined if the old last index
    // was selected: with 8..9 at the end of 0..9, Append(2) gives 8..11.
    InsertRange(m_ranges.Count(), first, m_totalRange.Max());
    MergeAt(m_ranges.Count() - 1);
    m_selectedCount += ULONG(count);
}

// Moves m_curIndex out of any sub-range it has landed in, jumping over the whole sub-range at
// once. With 0..2 and 4..5 selected, a start at 0 gives 3, and a further step onto 4 gives 6.
// Going back, m_curRange - 1 is the nearest sub-range that may still hold the index.
LONG MultiSelection::StepUnselected(bool forward)
{
    ULONG count = m_ranges.Count();
    if (forward)
    {
        // m_curRange is the first sub-range that may still lie at or above the current index.
        while (m_curRange < count && RangeAt(m_curRange)->Min() <= m_curIndex)
        {
            m_curIndex = std::max<LONG>(m_curIndex, RangeAt(m_curRange)->Max() + 1);
            ++m_curRange;
        }
        if (m_curIndex > m_totalRange.Max())
            return SFX_ENDOFSELECTION;
        return m_curIndex;
    }
    while (m_curRange > 0 && RangeAt(m_curRange - 1)->Max() >= m_curIndex)
    {
        m_curIndex = std::min<LONG>(m_curIndex, RangeAt(m_curRange - 1)->Min() - 1);
        --m_curRange;
    }
    return m_curIndex < 0 ? SFX_ENDOFSELECTION : m_curIndex;
}

LONG MultiSelection::FirstSelected(BOOL inverse)
{
    m_inverseCur = inverse != FALSE;
    m_curRange = 0;
    if (m_inverseCur)
    {
        // An inverse walk needs at least one unselected index.
        m_curValid = m_selectedCount < m_totalRange.Len();
        if (!m_curValid)
            return SFX_ENDOFSELECTION;
        m_curIndex = 0;
        return StepUnselected(true);
    }
    m_curValid = m_ranges.Count() > 0;
    if (!m_curValid)
        return SFX_ENDOFSELECTION;
    return m_curIndex = RangeAt(0)->Min();
}

LONG MultiSelection::LastSelected(BOOL)
{
    m_inverseCur = false;
    m_curValid = m_ranges.Count() > 0;
    if (!m_curValid)
        return SFX_ENDOFSELECTION;
    m_curRange = m_ranges.Count() - 1;
    return m_curIndex = RangeAt(m_curRange)->Max();
}

// Counts upward inside a sub-range and then jumps to the minimum of the next. At the end the
// cursor stays on the last selected index, so PrevSelected can turn back from there.
LONG MultiSelection::NextSelected()
{
    if (!m_curValid)
        return SFX_ENDOFSELECTION;
    if (m_inverseCur)
    {
        if (m_curIndex == m_totalRange.Max())
            return SFX_ENDOFSELECTION;
        ++m_curIndex;
        return StepUnselected(true);
    }
    if (m_curRange >= m_ranges.Count())
        return SFX_ENDOFSELECTION;
    if (m_curIndex < RangeAt(m_curRange)->Max())
        return ++m_curIndex;
    if (m_curRange + 1 >= m_ranges.Count())
        return SFX_ENDOFSELECTION;
    return m_curIndex = RangeAt(++m_curRange)->Min();
}

// Mirrors NextSelected, jumping from a sub-range's minimum to the maximum of the one before.
LONG MultiSelection::PrevSelected()
{
    if (!m_curValid)
        return SFX_ENDOFSELECTION;
    if (m_inverseCur)
    {
        if (m_curIndex <= 0)
            return SFX_ENDOFSELECTION;
        --m_curIndex;
        return StepUnselected(false);
    }
    if (m_curRange >= m_ranges.Count())
        return SFX_ENDOFSELECTION;
    if (m_curIndex > RangeAt(m_curRange)->Min())
        return --m_curIndex;
    if (m_curRange == 0)
        return SFX_ENDOFSELECTION;
    return m_curIndex = RangeAt(--m_curRange)->Max();
}
