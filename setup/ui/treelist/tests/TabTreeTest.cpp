// The tab tree: columns at user tab stops, rows split at tab characters, column texts read and
// written whole or from a column on, and rows found by a column's text.
#include "setup/ui/treelist/tests/TreeTestSupport.h"

using namespace treetest;

namespace
{
std::string Columns(TabTreeLboxControl* tree, const LboxEntry* entry)
{
    std::string out;
    for (USHORT i = 0; i < entry->GetItemCount(); ++i)
        if (const LboxItem* item = entry->GetItemAt(i); item->GetType() == LBOXITEM_STRING)
            out += std::string("[") + static_cast<const LboxStringItem*>(item)->GetText().GetStr() + "]";
    return out;
}
} // namespace

TEST_F(TreeTest, WithoutStopsATabTreeIsAPlainTree)
{
    auto* tabs = MakeTree<TabTreeLboxControl>(WB_BORDER);
    auto* plain = MakeTree<TreeLboxControl>(WB_BORDER);
    EXPECT_EQ(tabs->SetTabs(), 0);
    plain->SetTabs();
    ASSERT_EQ(tabs->GetTabCount(), plain->GetTabCount());
    for (USHORT i = 0; i < tabs->GetTabCount(); ++i)
    {
        EXPECT_EQ(tabs->GetTab(i)->m_pos, plain->GetTab(i)->m_pos);
        // The tab tree draws every column selected.
        EXPECT_EQ(tabs->GetTab(i)->m_flags | LBOXTAB_SHOW_SELECTION, tabs->GetTab(i)->m_flags);
    }
}

TEST_F(TreeTest, StopsInApplicationFontUnitsAndARightAlignedColumn)
{
    auto* tabs = MakeTree<TabTreeLboxControl>(WB_BORDER, Size(400, 120));
    const LONG stops[] = {2, 25, 180};
    tabs->SetTabStops(stops, MAP_APPFONT);
    tabs->SetTabAlign(1, LBOXTAB_ADJUST_RIGHT);
    EXPECT_EQ(tabs->GetTabAlign(1), LBOXTAB_ADJUST_RIGHT);
    EXPECT_EQ(tabs->GetTabAlign(7), LBOXTAB_ADJUST_LEFT) << "beyond the stops";
    const LONG first = tabs->LogicToPixel(Size(25, 0), MapMode(MAP_APPFONT)).Width();
    const LONG second = tabs->LogicToPixel(Size(180, 0), MapMode(MAP_APPFONT)).Width();
    ASSERT_GT(second, first);
    EXPECT_EQ(tabs->SetTabs(), 2);
    ASSERT_EQ(tabs->GetTabCount(), 3);
    EXPECT_EQ(tabs->GetTab(1)->m_pos, first);
    EXPECT_EQ(tabs->GetTab(1)->m_flags & (LBOXTAB_DYNAMIC | LBOXTAB_SHOW_SELECTION | LBOXTAB_ADJUST_FLAGS),
              LBOXTAB_DYNAMIC | LBOXTAB_SHOW_SELECTION | LBOXTAB_ADJUST_LEFT)
        << "the text column stays indented and highlighted";
    EXPECT_EQ(tabs->GetTab(2)->m_pos, second);
    LboxEntry* big = tabs->InsertRow(String("Program\t1200 KB"));
    LboxEntry* small = tabs->InsertRow(String("Help\t5 KB"));
    ShowTree(tabs);
    // Each size ends at the stop: its item covers the pixel before it and not the stop itself.
    for (LboxEntry* e : {big, small})
    {
        const LboxItemSize* size = tabs->GetEntryState(e)->GetSize(2);
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(tabs->GetItemAt(e, second - 1), e->GetItemAt(2));
        EXPECT_EQ(tabs->GetItemAt(e, second - size->m_width), e->GetItemAt(2));
        EXPECT_EQ(tabs->GetItemAt(e, second), nullptr);
        EXPECT_EQ(tabs->GetItemAt(e, second - size->m_width - 1), nullptr);
    }
}

TEST_F(TreeTest, RowsAndColumnTexts)
{
    auto* tabs = MakeTree<TabTreeLboxControl>(WB_BORDER, Size(400, 120));
    const LONG stops[] = {3, 30, 150, 250};
    tabs->SetTabStops(stops, MAP_PIXEL);
    struct Row
    {
        const char* text;
        USHORT skip;
        const char* columns;
        const char* all; // GetColumnText (-1), tabs shown as |
    };
    const Row rows[] = {
        {"a\tb\tc", 0xFFFF, "[a][b][c]", "a|b|c"},
        {"a\t\tc", 0xFFFF, "[a][][c]", "a||c"},
        {"b\tc", 1, "[][b][c]", "b|c"},               // an empty first column leaves no tab
        {"only", 0xFFFF, "[only][][]", "only||"},     // trailing empty columns keep their tabs
        {"a\tb\tc\td", 0xFFFF, "[a][b][c]", "a|b|c"}, // more parts than columns
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.text);
        LboxEntry* e = tabs->InsertRow(String(r.text), LBOX_APPEND, r.skip);
        EXPECT_EQ(Columns(tabs, e), r.columns);
        std::string all = tabs->GetColumnText(e, LBOXCOLUMN_ALL).GetStr();
        for (char& ch : all)
            ch = ch == '\t' ? '|' : ch;
        EXPECT_EQ(all, r.all);
        EXPECT_EQ(tabs->GetColumnText(e, 7), String("")) << "no such column";
    }
    EXPECT_EQ(tabs->GetColumnText(1, 2), String("c"));
    EXPECT_EQ(tabs->FindRow(String("only"), 0), 3);
    EXPECT_EQ(tabs->FindRow(String("b"), 1), 0);
    EXPECT_EQ(tabs->FindRow(String("zz"), 0), LBOXROW_NOTFOUND);

    struct Set
    {
        const char* text;
        USHORT column;
        const char* before;
        const char* after;
    };
    const Set sets[] = {
        {"X", 1, "a\tb\tc", "[a][X][c]"}, // one part from column 1 changes only that one
        {"X\tY", 0, "a\tb\tc", "[X][Y][c]"},
        {"X", LBOXCOLUMN_ALL, "a\tb\tc", "[X][][]"},  // all columns: the rest emptied
        {"", LBOXCOLUMN_ALL, "a\tb\tc", "[a][b][c]"}, // an empty text changes nothing
        {"X\tY\tZ\tW", 1, "a\tb\tc", "[a][X][Y]"},
    };
    for (const Set& s : sets)
    {
        SCOPED_TRACE(std::string(s.text) + " at " + std::to_string(s.column));
        LboxEntry* e = tabs->InsertRow(String(s.before));
        tabs->SetColumnTexts(String(s.text), e, s.column);
        EXPECT_EQ(Columns(tabs, e), s.after);
    }
    tabs->SetColumnTexts(String("x"), static_cast<LboxEntry*>(nullptr), 0);
}
