/*
 * Splits tab-separated text into one text item per column and places those columns at stops the
 * caller sets. Stop 0 belongs to the tree's own text column, and each further stop adds a tab in
 * SetTabs and an item in InitEntry, so item and tab numbers stay in step. InsertRow passes the
 * text after the first tab to InitEntry through m_pendingText, which is filled only for the length
 * of that one insertion. Stops are stored in pixels, and a change to them takes effect when the
 * tabs are next recalculated.
 */
#include "setup/ui/treelist/TabTreeLboxControl.h"

#include "setup/ui/treelist/LboxItems.h"

namespace
{
constexpr USHORT kStopFlags = LBOXTAB_ADJUST_LEFT | LBOXTAB_INV_ALWAYS;
// Together these are the bits of LBOXTAB_ADJUST_FLAGS. They are cleared before stop 0's flags are
// merged in, so that the text column never carries two alignments.
constexpr USHORT kTextColumnCleared =
    LBOXTAB_ADJUST_RIGHT | LBOXTAB_ADJUST_LEFT | LBOXTAB_ADJUST_CENTER | LBOXTAB_ADJUST_NUMERIC;
} // namespace

TabTreeLboxControl::TabTreeLboxControl(Window* parent, WinBits style) : TreeLboxControl(parent, style)
{
    SetHighlightRange(0, 0xFFFF);
}

TabTreeLboxControl::TabTreeLboxControl(Window* parent, const ResId& id) : TreeLboxControl(parent, id)
{
    SetHighlightRange(0, 0xFFFF);
    Resize();
}

TabTreeLboxControl::~TabTreeLboxControl() = default;

LONG TabTreeLboxControl::ToPixel(LONG pos, MapUnit unit) const
{
    return LogicToPixel(Size(pos, 0), MapMode(unit)).Width();
}

void TabTreeLboxControl::Changed()
{
    // The tab tree's own stops: the next paint takes them (SetTabs runs then).
    RecalcTabsLater();
    // With updating switched off only the recalculation is requested; no repaint is asked for
    // here.
    if (GetUpdateMode())
        Invalidate();
}

// Replaces all stops and sets their alignment back to left. The array must hold stops[0] + 1
// values: {3, 0, 50, 120} gives stops at 0, 50 and 120, and a count of 0 leaves none. Entries
// already inserted keep the number of items they were given, so set the stops before inserting.
void TabTreeLboxControl::SetTabStops(const LONG* stops, MapUnit unit)
{
    if (!stops)
        return;
    m_userTabs.clear();
    for (LONG i = 0; i < stops[0]; ++i)
    {
        LboxTab tab;
        tab.m_pos = ToPixel(stops[i + 1], unit);
        tab.m_flags = kStopFlags;
        m_userTabs.push_back(tab);
    }
    Changed();
}

void TabTreeLboxControl::SetTabPos(USHORT index, LONG pos, MapUnit unit)
{
    if (index >= m_userTabs.size())
        return;
    m_userTabs[index].m_pos = ToPixel(pos, unit);
    Changed();
}

void TabTreeLboxControl::SetTabAlign(USHORT index, USHORT flags)
{
    if (index >= m_userTabs.size())
        return;
    LboxTab& tab = m_userTabs[index];
    // Only the alignment bits change: 0x0404 with LBOXTAB_ADJUST_RIGHT becomes 0x0402. If flags
    // holds no alignment bit, none remains, and AlignOffset then returns 0 as for left.
    tab.m_flags = static_cast<USHORT>((tab.m_flags & ~LBOXTAB_ADJUST_FLAGS) | (flags & LBOXTAB_ADJUST_FLAGS));
    Changed();
}

USHORT TabTreeLboxControl::GetTabAlign(USHORT index) const
{
    return index < m_userTabs.size() ? (m_userTabs[index].m_flags & LBOXTAB_ADJUST_FLAGS)
                                     : LBOXTAB_ADJUST_LEFT;
}

USHORT TabTreeLboxControl::SetTabs()
{
    // The base class sets up its tabs first; the last of them is taken as the text column below,
    // and the further stops are appended behind it.
    TreeLboxControl::SetTabs();
    if (m_userTabs.empty())
        return 0;
    // The text column stands at stop 0 with its alignment, still indented and highlighted.
    LboxTab& text = MutableTab(static_cast<USHORT>(GetTabCount() - 1));
    text.m_pos = m_userTabs[0].m_pos;
    // For a text column of 0x0005 (dynamic, left) and a stop 0 of 0x0402, the result is 0x0403:
    // the indent bit survives and the alignment is the stop's.
    text.m_flags = static_cast<USHORT>((text.m_flags & ~kTextColumnCleared) | m_userTabs[0].m_flags);
    for (std::size_t i = 1; i < m_userTabs.size(); ++i)
        AddTab(m_userTabs[i].m_pos, m_userTabs[i].m_flags);
    return static_cast<USHORT>(m_userTabs.size());
}

// For "a", two tabs and "b", successive calls return "a", an empty part and "b", leaving index at
// 2, 3 and 5; more turns false with "b". A tab at the very end still yields one last empty part.
// Past that, index is greater than the length and the result is empty.
String TabTreeLboxControl::NextPart(const String& text, USHORT& index, BOOL& more)
{
    const USHORT len = text.Len();
    if (index > len)
    {
        more = FALSE;
        return String();
    }
    USHORT end = index;
    while (end < len && text[end] != '\t')
        ++end;
    String part = text.Copy(index, static_cast<USHORT>(end - index));
    more = end < len;
    index = static_cast<USHORT>(end + 1);
    return part;
}

void TabTreeLboxControl::InitEntry(LboxEntry* entry, const String& text, const Image& collapsed,
                                   const Image& expanded)
{
    TreeLboxControl::InitEntry(entry, text, collapsed, expanded);
    USHORT index = 0;
    BOOL more = m_pendingText.Len() > 0;
    // One item is added per further stop even when the parts run out, so that later columns exist
    // and can be set. Parts beyond the last stop are dropped.
    for (std::size_t i = 1; i < m_userTabs.size(); ++i)
    {
        String part;
        if (more)
            part = NextPart(m_pendingText, index, more);
        entry->AddItem(new LboxStringItem(part));
    }
}

LboxEntry* TabTreeLboxControl::InsertRow(const String& text, ULONG pos, USHORT skip)
{
    String row;
    // The skipped columns become leading tabs. Skip 2 with "a", tab, "b" gives an empty first
    // part, and with four stops the columns read empty, empty, "a", "b".
    if (skip != 0xFFFF)
        row.Fill(skip, '\t');
    row += text;
    USHORT index = 0;
    BOOL more = FALSE;
    const String first = NextPart(row, index, more);
    m_pendingText = more ? row.Copy(index) : String();
    LboxEntry* entry = InsertEntry(first, nullptr, FALSE, pos);
    // Cleared so that an entry inserted by another route does not inherit this row's columns.
    m_pendingText = String();
    return entry;
}

void TabTreeLboxControl::SetColumnTexts(const String& text, LboxEntry* entry, USHORT column)
{
    // An empty text changes nothing, not even with LBOXCOLUMN_ALL.
    if (!entry || !text.Len())
        return;
    USHORT index = 0;
    BOOL more = TRUE;
    USHORT seen = 0;
    for (USHORT i = 0; i < entry->GetItemCount(); ++i)
    {
        LboxItem* item = entry->GetItemAt(i);
        // Columns are numbered over the text items alone; items of other types are passed over
        // without being counted.
        if (!item || item->GetType() != LBOXITEM_STRING)
            continue;
        // With column 1 and a text of two parts, text item 0 is skipped, items 1 and 2 are set,
        // and the loop stops at item 3.
        if (column != LBOXCOLUMN_ALL && seen++ < column)
            continue;
        if (!more)
        {
            // Columns past the last part: emptied when all are set, kept otherwise.
            if (column != LBOXCOLUMN_ALL)
                break;
            static_cast<LboxStringItem*>(item)->SetText(String());
            continue;
        }
        static_cast<LboxStringItem*>(item)->SetText(NextPart(text, index, more));
    }
    GetModel()->InvalidateEntry(entry);
}

void TabTreeLboxControl::SetColumnTexts(const String& text, ULONG row, USHORT column)
{
    LboxEntry* entry = First();
    // A row is counted among top-level entries here, whereas FindRow counts nested entries as
    // well. A row past the end gives a null entry, which the other overload ignores.
    for (ULONG i = 0; entry && i < row; ++i)
        entry = NextSibling(entry);
    SetColumnTexts(text, entry, column);
}

String TabTreeLboxControl::GetColumnText(const LboxEntry* entry, USHORT column) const
{
    String result;
    if (!entry)
        return result;
    USHORT seen = 0;
    for (USHORT i = 0; i < entry->GetItemCount(); ++i)
    {
        const LboxItem* item = entry->GetItemAt(i);
        if (!item || item->GetType() != LBOXITEM_STRING)
            continue;
        const String& text = static_cast<const LboxStringItem*>(item)->GetText();
        if (column == LBOXCOLUMN_ALL)
        {
            // Leading empty columns leave no trace: empty, "a", "b" becomes "a", tab, "b". An
            // empty column after a filled one does keep its tab.
            if (result.Len())
                result += '\t';
            result += text;
        }
        else if (seen++ == column)
            return text;
    }
    return result;
}

String TabTreeLboxControl::GetColumnText(ULONG row, USHORT column) const
{
    LboxEntry* entry = First();
    for (ULONG i = 0; entry && i < row; ++i)
        entry = NextSibling(entry);
    return GetColumnText(entry, column);
}

LONG TabTreeLboxControl::FindRow(const String& text, USHORT column) const
{
    LONG index = 0;
    // The whole text must match. An entry without that column reads as empty, so a search for an
    // empty text finds it too.
    for (LboxEntry* entry = First(); entry; entry = Next(entry), ++index)
        if (GetColumnText(entry, column) == text)
            return index;
    return LBOXROW_NOTFOUND;
}
