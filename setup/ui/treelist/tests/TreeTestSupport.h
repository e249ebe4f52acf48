// The fixture of the tree control tests: distinct system colours so that a pixel says which
// brush drew it, solid node and button images, a tree built from a shape, and the input helpers.
#pragma once

#include "gui/controls/tests/BarTestSupport.h"

#include "gui/app/KeyEvent.h"
#include "os2/testing/GpiTesting.h"
#include "setup/ui/treelist/LboxButtonData.h"
#include "setup/ui/treelist/LboxItems.h"
#include "setup/ui/treelist/TabTreeLboxControl.h"
#include "setup/ui/treelist/TreeLboxControl.h"

#include <memory>
#include <string>
#include <vector>

namespace treetest
{
// Packed as 0xRRGGBB. SetUp installs these as system colours and the tests compare pixels with the
// same constants, so the two can't drift apart.
inline constexpr ULONG kEntryField = 0xFFFFF0;
inline constexpr ULONG kHilite = 0x0000C0;
inline constexpr ULONG kHiliteText = 0xFFFF00;
inline constexpr ULONG kButtonFace = 0x808080;
inline constexpr ULONG kText = 0x200000;

// The node images are 12 x 12: red collapsed, green expanded; the buttons 9 x 9: blue
// collapsed, magenta expanded; the check buttons 10 x 10, one colour per state.
class TreeTest : public bartest::BarTest
{
protected:
    // The base class goes first, then the system colours and the check button images, so both are
    // in place before a test makes its first tree.
    void SetUp() override
    {
        BarTest::SetUp();
        const std::pair<LONG, LONG> sys[] = {
            {SYSCLR_ENTRYFIELD, static_cast<LONG>(kEntryField)},
            {SYSCLR_HILITEBACKGROUND, static_cast<LONG>(kHilite)},
            {SYSCLR_HILITEFOREGROUND, static_cast<LONG>(kHiliteText)},
            {SYSCLR_BUTTONMIDDLE, static_cast<LONG>(kButtonFace)},
            {SYSCLR_WINDOWTEXT, static_cast<LONG>(kText)},
        };
        // One call per colour: each passes its own starting index and a count of 1, so the indices
        // in the table needn't be consecutive.
        for (const auto& [which, rgb] : sys)
            WinSetSysColors(HWND_DESKTOP, 0, LCOLF_CONSECRGB, which, 1, &rgb);
        // The position is the image index: 0 unchecked, 1 checked, 2 partly checked, and 5 partly
        // checked while pressed. Changing the order changes the colours the tests expect.
        const ColorName states[] = {COL_LIGHTCYAN, COL_BLACK, COL_GRAY, COL_LIGHTGRAY, COL_BROWN, COL_CYAN};
        for (USHORT i = 0; i < 6; ++i)
            m_buttons.SetImage(i, ctltest::SolidImage(10, 10, states[i]));
    }
    // The trees are children of m_appWindow, so they are destroyed before the base class tears
    // down its part.
    void TearDown() override
    {
        m_trees.clear();
        BarTest::TearDown();
    }

public:
    using ControlTest::MouseAt;
    using ControlTest::Pump;

    // The fixture keeps ownership in m_trees, and the pointer returned is valid until that is
    // cleared. The tree isn't shown yet; styles and entries go in before ShowTree.
    template <class Tree = TreeLboxControl> Tree* MakeTree(WinBits style, const Size& size = Size(220, 160))
    {
        auto tree = std::make_unique<Tree>(m_appWindow.get(), style);
        Tree* t = tree.get();
        // Places trees side by side by the number already made: the first at x = 10, the second at
        // 250. The step of 240 leaves a gap of 20 at the default width.
        t->SetPosSizePixel(Point(10 + 240 * static_cast<LONG>(m_trees.size()), 10), size);
        t->SetDefaultNodeImages(ctltest::SolidImage(12, 12, COL_RED), ctltest::SolidImage(12, 12, COL_GREEN));
        t->SetNodeButtonImages(ctltest::SolidImage(9, 9, COL_BLUE), ctltest::SolidImage(9, 9, COL_MAGENTA));
        m_trees.push_back(std::move(tree));
        return t;
    }
    // The first Pump carries out the first paint, which makes an entry current; the second handles
    // the change of focus, so that keys reach this tree.
    void ShowTree(TreeLboxControl* tree)
    {
        tree->Show();
        Pump();
        tree->GrabFocus();
        Pump();
    }

    // "a(b c(d)) e": entries with their children in brackets; returns them in depth-first order.
    static std::vector<LboxEntry*> Build(TreeLboxControl* tree, const std::string& shape)
    {
        std::vector<LboxEntry*> made;
        // A stack of open parents. The null at the bottom stands for the top level and must
        // remain, so the brackets in a shape have to balance.
        std::vector<LboxEntry*> parents{nullptr};
        std::string word;
        // Inserts the collected word under the innermost open parent. An empty word is skipped, so
        // a space after a bracket or at the end adds nothing.
        auto flush = [&]
        {
            if (!word.empty())
                made.push_back(tree->InsertEntry(String(word.c_str()), parents.back()));
            word.clear();
        };
        for (char c : shape)
        {
            if (c == '(')
            {
                flush();
                // The entry just inserted becomes the parent, so a "(" needs a word somewhere
                // before it.
                parents.push_back(made.back());
            }
            else if (c == ')')
            {
                // The last child must be inserted before its parent is taken off the stack: in
                // "a(b c) d", c is still pending when ")" arrives and would otherwise land beside
                // a.
                flush();
                parents.pop_back();
            }
            else if (c == ' ')
                flush();
            else
                word += c;
        }
        // A last word with no space or bracket after it is still pending here.
        flush();
        return made;
    }
    // The texts of the visible entries, "*" after a selected one, "<" after the cursor.
    static std::string Shown(TreeLboxControl* tree)
    {
        std::string out;
        // NextVisible passes over the children of collapsed entries, so the text also shows what
        // is expanded.
        for (LboxEntry* e = tree->First(); e; e = tree->NextVisible(e))
        {
            if (!out.empty())
                out += ' ';
            out += tree->GetEntryText(e).GetStr();
            if (tree->IsSelected(e))
                out += '*';
            if (e == tree->GetCurEntry())
                out += '<';
        }
        return out;
    }
    static std::string Selected(TreeLboxControl* tree)
    {
        std::string out;
        for (LboxEntry* e = tree->FirstSelected(); e; e = tree->NextSelected(e))
            out += (out.empty() ? "" : " ") + std::string(tree->GetEntryText(e).GetStr());
        return out;
    }
    // Searches collapsed subtrees as well and returns the first match in tree order, or null if
    // there is none. Its callers pass the result on without a check, so the text must exist.
    static LboxEntry* Find(TreeLboxControl* tree, const char* text)
    {
        for (LboxEntry* e = tree->First(); e; e = tree->Next(e))
            if (tree->GetEntryText(e) == String(text))
                return e;
        return nullptr;
    }
    // A click on the middle of the entry's text.
    void ClickEntry(TreeLboxControl* tree, LboxEntry* entry, USHORT kc = 0)
    {
        const Point at = TextPoint(tree, entry);
        MouseAt(*tree, at.X(), at.Y(), WM_BUTTON1DOWN, kc);
        MouseAt(*tree, at.X(), at.Y(), WM_BUTTON1UP, kc);
        // Without this wait a second click soon afterwards on the same spot could count as a
        // double click.
        driver.Advance(static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME)) + 1);
    }
    void DoubleClickEntry(TreeLboxControl* tree, LboxEntry* entry)
    {
        const Point at = TextPoint(tree, entry);
        DoubleClick(*tree, at.X(), at.Y());
    }
    // The text is in the last column, whether the tree has two columns or three. The point is 3
    // pixels into it, and the map mode's origin turns the tab position into an output position.
    static Point TextPoint(TreeLboxControl* tree, LboxEntry* entry)
    {
        const LONG y = tree->GetImpl().GetEntryLine(entry) + tree->GetEntryHeight() / 2;
        const LONG x = tree->GetTabPos(entry, tree->GetTab(static_cast<USHORT>(tree->GetTabCount() - 1))) +
                       3 + tree->GetMapMode().GetOrigin().X();
        return Point(x, y);
    }
    void Press(USHORT vk, USHORT kc = 0)
    {
        driver.Key(vk, kc);
        Pump();
    }

    LboxButtonData m_buttons;
    // Declared after m_buttons, whose address trees are given, so that it is destroyed before it.
    std::vector<std::unique_ptr<TreeLboxControl>> m_trees;
};
} // namespace treetest
