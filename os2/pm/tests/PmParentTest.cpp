// Reparenting: the window and its children change parent without any message to them; a
// redraw repaints the moved window in its new parent.
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/pm/tests/PmTestSupport.h"

namespace
{
using pmtest::PmTest;
using pmtest::TakeSeen;

class PmParentTest : public PmTest
{
protected:
    // Each window is made visible and without an owner, so parentage alone ties it to the others,
    // and the final redraw has something to paint.
    HWND Shown(HWND parent, ULONG id, LONG x, LONG y)
    {
        return WinCreateWindow(parent, "REC", "", WS_VISIBLE, x, y, 50, 40, 0, HWND_TOP, id, nullptr,
                               nullptr);
    }
    // Empties the whole record, not just the part for hwnd: messages of other windows seen up to
    // then are lost, so query one window per step.
    std::vector<ULONG> MessagesOf(HWND hwnd)
    {
        std::vector<ULONG> out;
        for (const auto& s : TakeSeen())
            if (s.hwnd == hwnd)
                out.push_back(s.msg);
        return out;
    }
};

TEST_F(PmParentTest, AWindowMovesUnderItsNewParentWithItsChildren)
{
    const HWND a = Shown(HWND_DESKTOP, 1, 0, 0);
    const HWND b = Shown(HWND_DESKTOP, 2, 100, 0);
    const HWND child = Shown(a, 7, 5, 5);
    const HWND grandchild = Shown(child, 8, 1, 1);
    // Creation and first paint are flushed out here; otherwise the empty check below would trip
    // over messages that came before the move.
    m_driver.Pump();
    TakeSeen();

    ASSERT_TRUE(WinSetParent(child, b, FALSE));
    EXPECT_TRUE(MessagesOf(child).empty()) << "no message reaches the moved window";
    EXPECT_EQ(WinQueryWindow(child, QW_PARENT), b);
    EXPECT_EQ(WinWindowFromID(b, 7), child);
    EXPECT_EQ(WinWindowFromID(a, 7), 0u);
    EXPECT_EQ(WinQueryWindow(grandchild, QW_PARENT), child);
    SWP swp{};
    ASSERT_TRUE(WinQueryWindowPos(child, &swp));
    // The position is kept relative to the parent: 5,5 under a at 0 becomes 5,5 under b at 100, so
    // on the desktop the window shifts from x 5 to x 105.
    EXPECT_EQ(swp.x, 5);
    EXPECT_EQ(swp.y, 5);

    EXPECT_FALSE(WinSetParent(child, grandchild, FALSE)) << "not into its own child";
    EXPECT_FALSE(WinSetParent(child, child, FALSE));
    EXPECT_FALSE(WinSetParent(child, 0x7777, FALSE));
    EXPECT_TRUE(WinSetParent(child, b, FALSE)) << "the same parent";
    EXPECT_EQ(WinQueryWindow(child, QW_PARENT), b);

    // Destroying the old parent leaves the moved window alone.
    ASSERT_TRUE(WinDestroyWindow(a));
    // Destroying a window takes its descendants with it, so this would fail if a still held a link
    // to the child.
    EXPECT_TRUE(WinIsWindow(m_hab, child));
    TakeSeen();
    ASSERT_TRUE(WinSetParent(child, HWND_DESKTOP, TRUE));
    m_driver.Pump();
    EXPECT_EQ(MessagesOf(child), (std::vector<ULONG>{WM_PAINT})) << "a redraw paints it once";
    ASSERT_TRUE(WinDestroyWindow(b));
    EXPECT_TRUE(WinIsWindow(m_hab, child));
}
} // namespace
