// A tree and a tab tree with expand buttons, tree lines, node images, check buttons and a
// selection, drawn the same headless and on an X server.
#pragma once

#include "setup/ui/treelist/tests/TreeTestSupport.h"

namespace treescene
{
struct Scene
{
    TreeLboxControl* tree = nullptr;
    TabTreeLboxControl* tabs = nullptr;
    std::vector<LboxEntry*> entries;

    template <class Fixture> void Build(Fixture* f)
    {
        tree = f->template MakeTree<TreeLboxControl>(WB_BORDER, Size(220, 200));
        tree->SetButtonData(&f->m_buttons);
        tree->SetStyle(LBOXSTYLE_HASBUTTONS | LBOXSTYLE_HASLINES | LBOXSTYLE_LINESATROOT |
                       LBOXSTYLE_BUTTONSATROOT);
        entries = f->Build(tree, "Base(Core Help(Index Search)) Tools(Editor) Extras");
        tree->Expand(entries[0]);
        tree->Expand(entries[2]);
        tree->SetButtonState(entries[1], LBOXBUTTONSTATE_CHECKED);
        tree->SetButtonState(entries[2], LBOXBUTTONSTATE_TRISTATE);
        f->ShowTree(tree);
        tree->Select(entries[3], TRUE);
        tabs = f->template MakeTree<TabTreeLboxControl>(WB_BORDER, Size(300, 200));
        const LONG stops[] = {2, 30, 250};
        tabs->SetTabStops(stops, MAP_PIXEL);
        tabs->SetTabAlign(1, LBOXTAB_ADJUST_RIGHT);
        tabs->SetStyle(LBOXSTYLE_HASBUTTONS | LBOXSTYLE_HASLINES);
        tabs->InsertRow(String("Program files\t1200 KB"));
        tabs->InsertRow(String("Help\t80 KB"));
        tabs->InsertRow(String("Samples\t5 KB"));
        f->ShowTree(tabs);
        tabs->Select(tabs->Next(tabs->First()), TRUE);
        f->Pump();
    }
};
} // namespace treescene
