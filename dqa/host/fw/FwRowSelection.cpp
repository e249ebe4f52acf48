/*
 * Keeps a row selection as spans that are sorted, disjoint and never adjacent. SelectRange and
 * Shift rebuild the list and restore that form; the queries rely on it, as does operator==, which
 * compares the spans one by one.
 */
#include "dqa/host/fw/FwRowSelection.h"

#include <algorithm>

void FwRowSelection::SelectRange(int32_t first, int32_t last, bool select)
{
    if (first > last)
        std::swap(first, last);
    std::vector<Span> out;
    // Cutting a hole into one span adds one entry and the newly selected range another, hence the
    // 2.
    out.reserve(m_ranges.size() + 2);
    for (const Span& s : m_ranges)
    {
        if (s.last < first || s.first > last)
        {
            out.push_back(s);
            continue;
        }
        // Overlap: keep the parts outside [first, last].
        if (s.first < first)
            out.push_back({s.first, first - 1});
        if (s.last > last)
            out.push_back({last + 1, s.last});
    }
    if (select)
        out.push_back({first, last});
    std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
    // Adjacent spans become one.
    m_ranges.clear();
    for (const Span& s : out)
    {
        // Touching spans join too: 1..4 and 5..9 become 1..9. The 64-bit sum keeps a last row of
        // INT32_MAX from overflowing.
        if (!m_ranges.empty() && static_cast<int64_t>(m_ranges.back().last) + 1 >= s.first)
            m_ranges.back().last = std::max(m_ranges.back().last, s.last);
        else
            m_ranges.push_back(s);
    }
}

bool FwRowSelection::IsSelected(int32_t row) const
{
    // Finds the first span starting after row; only the one before it can contain row.
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), row,
                               [](int32_t r, const Span& s) { return r < s.first; });
    return it != m_ranges.begin() && std::prev(it)->last >= row;
}

int32_t FwRowSelection::Count() const
{
    int64_t n = 0;
    for (const Span& s : m_ranges)
        n += static_cast<int64_t>(s.last) - s.first + 1;
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

int32_t FwRowSelection::First() const
{
    return m_ranges.empty() ? -1 : m_ranges.front().first;
}

int32_t FwRowSelection::Next(int32_t after) const
{
    for (const Span& s : m_ranges)
    {
        if (s.last > after)
            return std::max(s.first, after + 1);
    }
    return -1;
}

// With 2..9 selected, Shift(5, -3) drops 5..7 and gives 2..6, while Shift(5, 3) gives 2..4 and
// 8..12, so inserted rows start unselected. Insertion needs no merging, because gaps can only
// grow.
void FwRowSelection::Shift(int32_t row, int32_t count)
{
    if (count == 0)
        return;
    if (count < 0)
    {
        // Rows row .. row - count - 1 go away.
        SelectRange(row, row - count - 1, false);
        for (Span& s : m_ranges)
        {
            if (s.first >= row)
            {
                s.first += count;
                s.last += count;
            }
        }
        // Spans on either side of the removed rows may now touch.
        std::vector<Span> merged;
        for (const Span& s : m_ranges)
        {
            if (!merged.empty() && static_cast<int64_t>(merged.back().last) + 1 >= s.first)
                merged.back().last = std::max(merged.back().last, s.last);
            else
                merged.push_back(s);
        }
        m_ranges = std::move(merged);
        return;
    }
    std::vector<Span> out;
    for (const Span& s : m_ranges)
    {
        if (s.last < row)
            out.push_back(s);
        else if (s.first >= row)
            out.push_back({s.first + count, s.last + count});
        else
        {
            out.push_back({s.first, row - 1});
            out.push_back({row + count, s.last + count});
        }
    }
    m_ranges = std::move(out);
}
