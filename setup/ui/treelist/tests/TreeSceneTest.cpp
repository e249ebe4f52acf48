// The tree and the tab tree drawn: a scene with buttons, lines, node images, check buttons and
// a selection probed by pixels and saved as a PNG (tree-scene.png in the working folder); the
// columns the tree computes, and a repaint of one column.
#include "setup/ui/treelist/tests/TreeScene.h"

using namespace treetest;

// Builds the scene, reads one pixel per probe and compares both lists in a single assertion, so
// one failure reports every probe.
TEST_F(TreeTest, TheSceneShowsLinesButtonsImagesAndTheSelection)
{
    treescene::Scene scene;
    scene.Build(this);
    const std::vector<treescene::Probe> probes = scene.Probes();
    std::vector<ULONG> got;
    for (const POINTL& p : treescene::Scene::ScreenPoints(probes))
        got.push_back(os2::testing::ProbeScreen(p.x, p.y));
    EXPECT_EQ(got, treescene::Scene::Expected(probes)) << treescene::Scene::Describe(probes, got);
    // The comparison above doesn't end the test when it fails, so the picture is saved in that
    // case too.
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("tree-scene.png"));
}

// Checks column positions against numbers worked out by hand. In "plain" the node column is at 2 +
// 6 = 8, the margin plus half an image, and the text at 8 + 6 + 5 = 19. Buttons at the root push
// both columns 18 to the right, to 26 and 37. A check button's centre is at 2 + 5 = 7; with
// buttons and root lines it moves by 24 to 31, and the other two columns move with it, from 21 to
// 45 and from 32 to 56.
TEST_F(TreeTest, TheColumnsFollowButtonsImagesAndStyle)
{
    struct Case
    {
        const char* name;
        BOOL checks;
        WinBits style;
        BOOL nodeImages;
        LONG check, node, text; // -1: no such column
    };
    // Buttons 9 wide, node images 12 (half 6), check buttons 10 (half 5), indent 20.
    const Case cases[] = {
        {"plain", FALSE, 0, TRUE, -1, 8, 19},
        {"buttons", FALSE, LBOXSTYLE_HASBUTTONS, TRUE, -1, 8, 19},
        {"buttons at the root", FALSE, LBOXSTYLE_HASBUTTONS | LBOXSTYLE_BUTTONSATROOT, TRUE, -1, 26, 37},
        {"check buttons", TRUE, 0, TRUE, 7, 21, 32},
        {"check buttons and root lines", TRUE, LBOXSTYLE_HASBUTTONS | LBOXSTYLE_LINESATROOT, TRUE, 31, 45,
         56},
        {"no node images: the text 5 closer", FALSE, 0, FALSE, -1, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_trees.clear();
        // Made without MakeTree, which would set node images in every case, the last one included.
        // The tree goes away at the end of each round.
        auto tree = std::make_unique<TreeLboxControl>(m_appWindow.get(), WB_BORDER);
        if (c.nodeImages)
            tree->SetDefaultNodeImages(ctltest::SolidImage(12, 12, COL_RED),
                                       ctltest::SolidImage(12, 12, COL_GREEN));
        tree->SetNodeButtonImages(ctltest::SolidImage(9, 9, COL_BLUE),
                                  ctltest::SolidImage(9, 9, COL_MAGENTA));
        if (c.checks)
            tree->SetButtonData(&m_buttons);
        tree->SetStyle(c.style);
        // Builds the columns directly, as the tree is never shown and has no entries.
        tree->SetTabs();
        // Index of the node column: 0, or 1 when the check buttons take the first place. The text
        // column follows it.
        USHORT i = 0;
        if (c.check >= 0)
        {
            ASSERT_EQ(tree->GetTabCount(), 3);
            EXPECT_EQ(tree->GetTab(0)->m_pos, c.check);
            // The whole flag value is compared, so a flag added or dropped anywhere in it fails
            // the test.
            EXPECT_EQ(tree->GetTab(0)->m_flags, 0x209);
            i = 1;
        }
        else
            ASSERT_EQ(tree->GetTabCount(), 2);
        EXPECT_EQ(tree->GetTab(i)->m_pos, c.node);
        EXPECT_EQ(tree->GetTab(i)->m_flags, 0x009);
        EXPECT_EQ(tree->GetTab(i + 1)->m_pos, c.text);
        EXPECT_EQ(tree->GetTab(i + 1)->m_flags, 0x145);
        EXPECT_EQ(tree->GetTextColumnPos(), c.text) << "computed without building the tabs";
    }
}

// Changes an entry's check state and its selection without a repaint, then paints one column and
// later the whole line, to see which pixels each call touches.
TEST_F(TreeTest, AMaskedRepaintDrawsOnlyTheCheckButtonColumn)
{
    TreeLboxControl* tree = MakeTree(WB_BORDER);
    tree->SetButtonData(&m_buttons);
    LboxEntry* entry = tree->InsertEntry(String("entry"));
    ShowTree(tree);
    // The first paint selected the only entry; the highlight counted below depends on it.
    ASSERT_TRUE(tree->IsSelected(entry));
    const LONG line = tree->GetImpl().GetEntryLine(entry);
    const Point check(tree->GetTabPos(entry, tree->GetTab(0)), line + tree->GetEntryHeight() / 2);
    const LONG textX = tree->GetTabPos(entry, tree->GetTab(2));
    // Counts highlight pixels in a block 20 wide and one line high at the text column. A count is
    // used because the letters cover some of the pixels in another colour.
    auto highlighted = [&]
    {
        int n = 0;
        for (LONG x = textX; x < textX + 20; ++x)
            for (LONG y = line; y < line + tree->GetEntryHeight(); ++y)
                n += Pixel(*tree, x, y) == kHilite ? 1 : 0;
        return n;
    };
    EXPECT_GT(highlighted(), 0);
    // Both changed behind the window's back: only the check column is drawn again.
    static_cast<LboxButtonItem*>(entry->GetItem(LBOXITEM_BUTTON))->SetButtonFlags(LBOXBUTTON_CHECKED);
    // Goes to the model and not the control, and the highlight still counted after the masked
    // paint shows that the text column wasn't redrawn by it.
    tree->GetModel()->Select(tree, entry, FALSE);
    tree->PaintEntry(entry, line, LBOXTAB_PUSHABLE);
    EXPECT_EQ(Pixel(*tree, check.X(), check.Y()), Color(COL_BLACK).GetPackedRGB());
    EXPECT_GT(highlighted(), 0) << "the text column is left as it was";
    // Without a mask every column is drawn, and the highlight of the entry, no longer selected,
    // disappears.
    tree->PaintEntry(entry, line);
    EXPECT_EQ(highlighted(), 0);
}
