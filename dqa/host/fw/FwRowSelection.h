// The selected rows of a browse box as sorted, disjoint ranges, so that selecting every one of
// 100,000 rows costs one entry.
#pragma once

#include "os2/pm/PmDefs.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class FwRowSelection
{
public:
    void Select(int32_t row, bool select = true) { SelectRange(row, row, select); }
    // Rows first to last, both included.
    void SelectRange(int32_t first, int32_t last, bool select = true);
    void Clear() { m_ranges.clear(); }
    bool IsSelected(int32_t row) const;
    int32_t Count() const;
    // -1 when there is none.
    int32_t First() const;
    int32_t Next(int32_t after) const;
    // Rows at and after `row` move by `count` (negative: rows removed, those inside dropped).
    void Shift(int32_t row, int32_t count);
    // The ranges in order, each first to last.
    size_t GetRangeCount() const { return m_ranges.size(); }
    std::pair<int32_t, int32_t> GetRange(size_t n) const { return {m_ranges[n].first, m_ranges[n].last}; }

    bool operator==(const FwRowSelection& other) const = default;

private:
    struct Span
    {
        int32_t first;
        int32_t last;
        bool operator==(const Span&) const = default;
    };
    std::vector<Span> m_ranges;
};
