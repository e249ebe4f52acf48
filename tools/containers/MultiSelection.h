// The selected indices of a total range, kept as ascending sub-ranges that never overlap or touch,
// so that selecting thousands of consecutive entries costs one record.
#pragma once

#include "tools/containers/Container.h"
#include "tools/containers/Pair.h"

class String;

inline constexpr LONG SFX_ENDOFSELECTION = -1;

class MultiSelection
{
public:
    MultiSelection();
    explicit MultiSelection(const Range& totalRange);
    // Total range 0..2147483647 and the indices of a page-list text such as "1-3, 7, 10-".
    MultiSelection(const String& text, char rangeChar = '-', char separator = ';');
    MultiSelection(const MultiSelection& other);
    MultiSelection& operator=(const MultiSelection& other);
    ~MultiSelection();

    bool operator==(const MultiSelection& other) const;
    bool operator!=(const MultiSelection& other) const { return !(*this == other); }

    void SelectAll(BOOL select = TRUE);
    BOOL Select(LONG index, BOOL select = TRUE);
    void Select(const Range& range, BOOL select = TRUE);
    BOOL IsSelected(LONG index) const;

    // Whether indices that Insert and Append add are selected.
    void SetSelectNew(BOOL selectNew) { m_selectNew = selectNew != FALSE; }
    BOOL IsSelectNew() const { return m_selectNew; }

    void Insert(LONG index, LONG count = 1);
    void Remove(LONG index);
    void Append(LONG count = 1);

    void SetTotalRange(const Range& totalRange) { m_totalRange = totalRange; }
    const Range& GetTotalRange() const { return m_totalRange; }
    ULONG GetSelectCount() const { return m_selectedCount; }
    ULONG GetRangeCount() const { return m_ranges.Count(); }
    const Range& GetRange(ULONG n) const { return *RangeAt(n); }

    // Walks: FALSE the selected indices upward, TRUE the unselected ones (from index 0);
    // SFX_ENDOFSELECTION when there is none.
    LONG FirstSelected(BOOL inverse = FALSE);
    LONG LastSelected(BOOL inverse = FALSE);
    LONG NextSelected();
    LONG PrevSelected();

private:
    Range* RangeAt(ULONG n) const { return static_cast<Range*>(m_ranges.GetObject(n)); }
    // Position of the first sub-range whose maximum is at least the index (the count when none).
    ULONG FindRange(LONG index) const;
    void InsertRange(ULONG pos, LONG min, LONG max);
    void RemoveRange(ULONG pos);
    void ShiftFrom(ULONG pos, LONG delta);
    // Joins the sub-ranges at pos - 1 and pos when they touch.
    void MergeAt(ULONG pos);
    void ClearRanges();
    void CopyRanges(const MultiSelection& other);
    void SelectSpan(LONG min, LONG max, bool select);
    LONG StepUnselected(bool forward);

    Container m_ranges;
    Range m_totalRange;
    ULONG m_selectedCount = 0;
    ULONG m_curRange = 0;
    LONG m_curIndex = 0;
    bool m_inverseCur = false;
    bool m_curValid = false;
    bool m_selectNew = false;
};
