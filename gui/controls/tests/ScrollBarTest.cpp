/*
 * Checks how a scroll bar maps its 32-bit range onto the positions of the platform's own control.
 * For each table row a fresh bar gets a range and a visible size, and two helpers query the
 * platform window for its last position and its thumb position. These are compared with the bar's
 * own values, both after a set position and after a simulated drag. A second test covers a range
 * whose maximum lies below its minimum.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/WindowImpl.h"
#include "gui/controls/ScrollBar.h"
#include "os2/pm/WinControls.h"

using namespace ctltest;

namespace
{
struct RangeCase
{
    LONG min;
    LONG max;
    ULONG visible;
    USHORT platformLast; // the platform range is 0..platformLast
};

// Spans that need a scale beyond 16 bits, and the full 32-bit range.
const RangeCase kRanges[] = {
    {0, 100, 0, 100},
    {0, 100000, 0, 16667},
    {0, 1073741824, 0, 16384},
    {0, 0x7FFFFFFF, 0, 16384},
    {1000, 0x7FFFFFFF, 0x10000000, 16385},
};

USHORT PlatformLast(const ScrollBar& bar)
{
    const MRESULT r = WinSendMsg(bar.Impl().GetClientHandle(), SBM_QUERYRANGE, nullptr, nullptr);
    // The reply packs the first position into the low 16 bits and the last into the high 16.
    return static_cast<USHORT>(LONGFROMMR(r) >> 16);
}

SHORT PlatformPos(const ScrollBar& bar)
{
    return static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(bar.Impl().GetClientHandle(), SBM_QUERYPOS, nullptr, nullptr)));
}
} // namespace

TEST_F(ControlTest, ScrollBarMapsEveryRangeOntoThePlatformPositions)
{
    for (const RangeCase& c : kRanges)
    {
        ScrollBar bar(m_appWindow.get());
        bar.SetRange(Range(c.min, c.max));
        bar.SetVisibleSize(c.visible);
        // The thumb stops short of the maximum by the visible size: 0x7FFFFFFF - 0x10000000 =
        // 0x6FFFFFFF in the last row.
        const LONG upper = c.max - static_cast<LONG>(c.visible);
        EXPECT_EQ(PlatformLast(bar), c.platformLast) << c.max;
        bar.SetThumbPos(c.max);
        EXPECT_EQ(bar.GetThumbPos(), upper) << c.max;
        EXPECT_GE(PlatformPos(bar), 0) << c.max;
        EXPECT_LE(PlatformPos(bar), c.platformLast) << c.max;
        bar.SetThumbPos(c.min);
        EXPECT_EQ(bar.GetThumbPos(), c.min) << c.max;
        EXPECT_EQ(PlatformPos(bar), 0) << c.max;

        // Dragging the thumb to the platform's last position reaches the end of the range.
        bar.EnableDrag();
        bar.ImplUserAction(SB_SLIDERTRACK, static_cast<SHORT>(c.platformLast));
        EXPECT_EQ(bar.GetThumbPos(), upper) << c.max;
    }
}

TEST_F(ControlTest, ScrollBarWithoutRoomFillsTheShaft)
{
    ScrollBar bar(m_appWindow.get());
    // The maximum 10 is raised to the minimum, which leaves 50 as the one position, so setting 70
    // ends at 50 too.
    bar.SetRange(Range(50, 10));
    EXPECT_EQ(bar.GetRange().Min(), 50);
    EXPECT_EQ(bar.GetRange().Max(), 50);
    EXPECT_EQ(PlatformPos(bar), 10);
    bar.SetThumbPos(70);
    EXPECT_EQ(bar.GetThumbPos(), 50);
}
