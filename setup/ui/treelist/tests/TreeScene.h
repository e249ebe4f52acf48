// A tree and a tab tree with expand buttons, tree lines, node images, check buttons and a
// selection, probed the same headless and on an X server.
#pragma once

#include "setup/ui/treelist/tests/TreeTestSupport.h"

#include "os2/pm/WinSysValues.h"

namespace treescene
{
using namespace treetest;

// One pixel to check: a point in the output coordinates of `window`, and the packed RGB value
// expected there. The window is kept per probe because one list covers both trees.
struct Probe
{
    const char* what;
    const Window* window;
    Point at;
    ULONG expected;
};

// Build must run first, since Probes reads the trees and entries it creates. The trees belong to
// the fixture's m_trees; the pointers here are valid only until that is cleared.
struct Scene
{
    TreeLboxControl* tree = nullptr;
    TabTreeLboxControl* tabs = nullptr;
    // In depth-first order: 0 Base, 1 Core, 2 Help, 3 Index, 4 Search, 5 Tools, 6 Editor, 7
    // Extras. Probes relies on these indices.
    std::vector<LboxEntry*> e;

    // Takes the fixture as a template parameter and uses its public members, among them MakeTree,
    // Build, ShowTree, Pump and m_buttons.
    template <class Fixture> void Build(Fixture* f)
    {
        tree = f->template MakeTree<TreeLboxControl>(WB_BORDER, Size(220, 200));
        tree->SetButtonData(&f->m_buttons);
        tree->SetStyle(LBOXSTYLE_HASBUTTONS | LBOXSTYLE_HASLINES | LBOXSTYLE_LINESATROOT |
                       LBOXSTYLE_BUTTONSATROOT);
        e = f->Build(tree, "Base(Core Help(Index Search)) Tools(Editor) Extras");
        // Base and Help are opened and Tools stays closed, so both button images and both node
        // images are on screen.
        tree->Expand(e[0]);
        tree->Expand(e[2]);
        // Base keeps the unchecked state, so the first three lines show the three states.
        tree->SetButtonState(e[1], LBOXBUTTONSTATE_CHECKED);
        tree->SetButtonState(e[2], LBOXBUTTONSTATE_TRISTATE);
        f->ShowTree(tree);
        // Selected after the first paint, which makes the first entry current by itself.
        tree->Select(e[3], TRUE);
        tabs = f->template MakeTree<TabTreeLboxControl>(WB_BORDER, Size(300, 200));
        // The first number is the count of the stops that follow: two, at 30 and 250 pixels.
        const LONG stops[] = {2, 30, 250};
        tabs->SetTabStops(stops, MAP_PIXEL);
        // Text of the second column ends at the stop, which leaves the pixels to its right free
        // for the last probe.
        tabs->SetTabAlign(1, LBOXTAB_ADJUST_RIGHT);
        tabs->SetStyle(LBOXSTYLE_HASBUTTONS | LBOXSTYLE_HASLINES);
        tabs->InsertRow(String("Program files\t1200 KB"));
        LboxEntry* help = tabs->InsertRow(String("Help\t80 KB"));
        tabs->InsertRow(String("Samples\t5 KB"));
        f->ShowTree(tabs);
        tabs->Select(help, TRUE);
        // Lets the selection be drawn before pixels are read.
        f->Pump();
    }
    // The middle of an entry's line, at an x of the output.
    LONG Mid(TreeLboxControl* t, LboxEntry* entry) const
    {
        return t->GetImpl().GetEntryLine(entry) + t->GetEntryHeight() / 2;
    }
    // Works out each point from the trees' current layout, so it must run after Build and before
    // anything moves or scrolls. Expected, ScreenPoints and Describe go by position in this list.
    std::vector<Probe> Probes() const
    {
        std::vector<Probe> p;
        const LboxTab* node = tree->GetNodeTab();
        const LONG bx = tree->GetImpl().GetButtonOffset();
        // Four pixels in from the left edge is the middle of a 9 pixel wide button.
        auto button = [&](LboxEntry* entry)
        { return Point(tree->GetTabPos(entry, node) + bx + 4, Mid(tree, entry)); };
        p.push_back({"expanded button", tree, button(e[0]), Color(COL_MAGENTA).GetPackedRGB()});
        p.push_back({"collapsed button", tree, button(e[5]), Color(COL_BLUE).GetPackedRGB()});
        // Beside the root lines that run through the place of its button.
        p.push_back({"no button without children", tree, button(e[7]) + Point(-3, 3), kEntryField});
        // Check buttons sit in the first column, node images in the second.
        const LboxTab* check = tree->GetTab(0);
        const LboxTab* image = tree->GetTab(1);
        p.push_back({"unchecked", tree, Point(tree->GetTabPos(e[0], check), Mid(tree, e[0])),
                     Color(COL_LIGHTCYAN).GetPackedRGB()});
        p.push_back({"checked", tree, Point(tree->GetTabPos(e[1], check), Mid(tree, e[1])),
                     Color(COL_BLACK).GetPackedRGB()});
        p.push_back({"partly checked", tree, Point(tree->GetTabPos(e[2], check), Mid(tree, e[2])),
                     Color(COL_GRAY).GetPackedRGB()});
        p.push_back({"expanded node image", tree, Point(tree->GetTabPos(e[0], image), Mid(tree, e[0])),
                     Color(COL_GREEN).GetPackedRGB()});
        p.push_back({"collapsed node image", tree, Point(tree->GetTabPos(e[1], image), Mid(tree, e[1])),
                     Color(COL_RED).GetPackedRGB()});
        // The lines: a child's horizontal line half an indent to the left of its column, the
        // parent's vertical line at the parent's column between two children, and the root line.
        const LONG indent = tree->GetIndent();
        // The row within an entry where its horizontal line runs. An even height uses the upper of
        // the two middle rows: 16 gives 7, while 17 gives 8.
        const LONG m = tree->GetEntryHeight() / 2 - (tree->GetEntryHeight() % 2 == 0 ? 1 : 0);
        const LONG line1 = tree->GetImpl().GetEntryLine(e[1]);
        // Core's own connector, half an indent left of its node column.
        p.push_back({"horizontal line", tree, Point(tree->GetTabPos(e[1], node) - indent / 2, line1 + m),
                     kButtonFace});
        // Two pixels below Core's middle at Base's column: the line has to run on there to reach
        // Help, the next child.
        p.push_back({"vertical line", tree, Point(tree->GetTabPos(e[0], node), line1 + m + 2), kButtonFace});
        p.push_back({"root line", tree,
                     Point(tree->GetTabPos(e[0], node) - indent, tree->GetImpl().GetEntryLine(e[5]) + 2),
                     kButtonFace});
        // The same column as the root line, but three pixels below the middle of Extras. No
        // top-level entry follows, so the background must show.
        p.push_back({"no line after the last top-level entry", tree,
                     Point(tree->GetTabPos(e[0], node) - indent, tree->GetImpl().GetEntryLine(e[7]) + m + 3),
                     kEntryField});
        // The selection: the text column of the tree, every column of the tab tree.
        const Point text = TreeTest::TextPoint(tree, e[3]);
        // The top row of the line, with x moved back by the 3 pixels TextPoint adds, probes the
        // column's edge and not the text.
        const LONG top = tree->GetImpl().GetEntryLine(e[3]);
        p.push_back({"selected text column", tree, Point(text.X() - 3, top), kHilite});
        p.push_back(
            {"unselected entry", tree, Point(text.X() - 3, tree->GetImpl().GetEntryLine(e[4])), kEntryField});
        LboxEntry* help = tabs->Next(tabs->First());
        p.push_back({"tab tree row highlighted", tabs,
                     Point(tabs->GetTabPos(help, tabs->GetTab(2)) + 20, Mid(tabs, help)), kHilite});
        // One pixel right of the stop, x taken from Help but y from the first row, which isn't
        // selected: right-aligned text must not reach it.
        p.push_back({"right of a right-aligned column", tabs,
                     Point(tabs->GetTabPos(help, tabs->GetTab(2)) + 1, Mid(tabs, tabs->First())),
                     kEntryField});
        return p;
    }
    // Turns output points into screen points for the probe call. Toolkit rows count from the top
    // and Presentation Manager rows from the bottom: with a height of 768, row 0 becomes 767.
    static std::vector<POINTL> ScreenPoints(const std::vector<Probe>& probes)
    {
        std::vector<POINTL> points;
        const LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        for (const Probe& p : probes)
        {
            const Point s = p.window->OutputToScreenPixel(p.at);
            points.push_back(POINTL{s.X(), h - s.Y() - 1});
        }
        return points;
    }
    // One line per probe with the colour found, and " (wrong)" where it differs. `got` must have
    // at least as many values as `probes`, because both are read with the same index.
    static std::string Describe(const std::vector<Probe>& probes, const std::vector<ULONG>& got)
    {
        std::string out;
        for (std::size_t i = 0; i < probes.size(); ++i)
        {
            // snprintf cuts a longer line to fit, and the line break at its end would then be
            // lost.
            char line[96];
            std::snprintf(line, sizeof line, "%s: %06lX%s\n", probes[i].what,
                          static_cast<unsigned long>(got[i]), got[i] == probes[i].expected ? "" : " (wrong)");
            out += line;
        }
        return out;
    }
    static std::vector<ULONG> Expected(const std::vector<Probe>& probes)
    {
        std::vector<ULONG> v;
        for (const Probe& p : probes)
            v.push_back(p.expected);
        return v;
    }
};
} // namespace treescene
