/*
 * Drives a splitter through drags, cancelled drags and double clicks and compares the recorded
 * sequence of its virtual calls with the expected one. A subclass logs the calls and can distort
 * the drag position, and the fixture places the bar at a fixed spot with a known drag rectangle so
 * that positions can be predicted. State carries over between the drags of a test: the split
 * position and the last position left by one are the start of the next.
 */
#include "gui/controls/tests/BarTestSupport.h"

#include "gui/controls/Splitter.h"

#include <memory>
#include <string>
#include <vector>

using namespace bartest;

namespace
{
// Records the virtual operations; snapAt, when set, makes Splitting move positions below it to
// an outside value that the clamping must take back.
class RecSplitter : public Splitter
{
public:
    using Splitter::Splitter;
    // The entry is written before the base class runs, so the log shows the order in which the
    // operations were called.
    long StartSplit() override
    {
        log.push_back("start");
        return Splitter::StartSplit();
    }
    long Split() override
    {
        // Logging the current position shows that it had already been set when Split was called.
        log.push_back("split " + std::to_string(GetSplitPosPixel()));
        return Splitter::Split();
    }
    void SetSplitPosPixel(long pos) override
    {
        log.push_back("set " + std::to_string(pos));
        Splitter::SetSplitPosPixel(pos);
    }
    void Splitting(Point& pos) override
    {
        // With snapAt at 0 the position is left alone. -500 lies below the drag rectangle used
        // here, so it can't survive if the result is clamped after this call.
        if (snapAt && pos.X() < snapAt)
            pos.X() = -500;
    }
    std::vector<std::string> log;
    long snapAt = 0;
};

class SplitterTest : public BarTest
{
protected:
    // The bar is 3 wide at parent x 100, so 101 is its middle, and the drag rectangle runs from 10
    // to 300. The log is cleared last because setting the position has already added an entry.
    void SetUp() override
    {
        BarTest::SetUp();
        split = std::make_unique<RecSplitter>(m_appWindow.get(), WB_HSPLITTER);
        split->SetPosSizePixel(Point(100, 0), Size(3, 200));
        split->SetDragRectPixel(Rectangle(10, 0, 300, 199));
        split->SetSplitPosPixel(101);
        split->Show();
        m_appWindow->GrabFocus();
        Pump();
        split->log.clear();
    }
    void TearDown() override
    {
        split.reset();
        BarTest::TearDown();
    }
    // Press on the bar, move to parent x, and end with the button or a key.
    void Drag(LONG toX, USHORT endKey = 0)
    {
        Mouse(*split, 1, 50, WM_BUTTON1DOWN);
        Mouse(*split, toX - 100, 50, WM_MOUSEMOVE, 0);
        if (endKey)
            Key(endKey);
        else
            Mouse(*split, toX - 100, 50, WM_BUTTON1UP);
        driver.Advance(1000);
    }
    // The screen pixel at parent output pixel (x, y).
    ULONG Screen(LONG x, LONG y)
    {
        const Point s = m_appWindow->OutputToScreenPixel(Point(x, y));
        // The screen's y axis starts at the bottom while s counts from the top, so y 0 becomes the
        // height less 1.
        return driver.Pixel(s.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.Y() - 1);
    }
    std::unique_ptr<RecSplitter> split;
};
} // namespace

TEST_F(SplitterTest, ItsSizePointerAndBackgroundFollowTheDirection)
{
    EXPECT_TRUE(split->IsHorizontal());
    EXPECT_EQ(split->GetPointer(), Pointer(PointerStyle(10)));
    RecSplitter vertical(m_appWindow.get());
    EXPECT_FALSE(vertical.IsHorizontal());
    EXPECT_EQ(vertical.GetSizePixel(), Size(WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL), 3));
    EXPECT_EQ(vertical.GetPointer(), Pointer(PointerStyle(11)));
    RecSplitter horizontal(m_appWindow.get(), WB_HSPLITTER);
    EXPECT_EQ(horizontal.GetSizePixel(), Size(3, WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL)));
    EXPECT_EQ(Pixel(*split, 1, 10), kBlack);
}

TEST_F(SplitterTest, DragsEndInTheirOwnWays)
{
    struct Case
    {
        const char* what;
        LONG toX;
        USHORT endKey;
        std::vector<std::string> log;
        long pos;
    };
    // The order matters, as each case starts from the position the previous one left. The result
    // follows the pointer and isn't added to the old position: from 150, a press at 101 and a move
    // to 180 gives 180, not 229. The upper limit is 299, one less than the rectangle's right edge,
    // and ending there again reports no split.
    const Case cases[] = {
        {"button up", 150, 0, {"start", "set 150", "split 150"}, 150},
        {"Return", 180, VK_NEWLINE, {"start", "set 180", "split 180"}, 180},
        {"Escape", 220, VK_ESC, {"start"}, 180},
        {"beyond the rectangle", 400, 0, {"start", "set 299", "split 299"}, 299},
        {"back at the split position", 299, 0, {"start"}, 299},
    };
    for (const Case& c : cases)
    {
        split->log.clear();
        Drag(c.toX, c.endKey);
        EXPECT_EQ(split->log, c.log) << c.what;
        EXPECT_EQ(split->GetSplitPosPixel(), c.pos) << c.what;
        EXPECT_FALSE(split->IsDragging()) << c.what;
        EXPECT_FALSE(split->IsMouseCaptured()) << c.what;
    }
    // A completed drag forgets the last position; Escape did not touch it.
    EXPECT_EQ(split->GetLastSplitPosPixel(), 0);
}

TEST_F(SplitterTest, ADragEndingWhereItStartedSplitsNothing)
{
    Mouse(*split, 1, 50, WM_BUTTON1DOWN);
    Mouse(*split, 60, 50, WM_MOUSEMOVE);
    // The pointer returns to where it was pressed, so the position equals the old one and neither
    // "set" nor "split" follows.
    Mouse(*split, 1, 50, WM_MOUSEMOVE);
    Mouse(*split, 1, 50, WM_BUTTON1UP);
    EXPECT_EQ(split->log, std::vector<std::string>{"start"});
    // A release without a drag does nothing.
    Mouse(*split, 1, 50, WM_BUTTON1UP);
    EXPECT_EQ(split->log, std::vector<std::string>{"start"});
}

TEST_F(SplitterTest, TheBandIsInvertedOnTheScreenAndRestored)
{
    const ULONG before = Screen(200, 50);
    Mouse(*split, 1, 50, WM_BUTTON1DOWN);
    Mouse(*split, 100, 50, WM_MOUSEMOVE);
    // The band covers x 199..200 over the drag rectangle's height, in a dense halftone.
    int changed = 0;
    // A halftone leaves some pixels unchanged, so 16 of them are compared with an area outside the
    // band and one difference is enough.
    for (LONG x = 199; x <= 200; ++x)
        for (LONG y = 40; y < 48; ++y)
            changed += Screen(x, y) != Screen(150, y);
    EXPECT_GT(changed, 0);
    EXPECT_EQ(Screen(202, 50), Screen(150, 50));
    Mouse(*split, 100, 50, WM_BUTTON1UP);
    EXPECT_EQ(Screen(200, 50), before);
    EXPECT_EQ(Screen(199, 51), Screen(150, 51));
}

TEST_F(SplitterTest, DoubleClicksToggleWithTheLastPosition)
{
    split->SetLastSplitPosPixel(40);
    // A double click swaps the two positions: 101 and 40 become 40 and 101, and a second one swaps
    // them back.
    DoubleClick(*split, 1, 50);
    EXPECT_EQ(split->GetSplitPosPixel(), 40);
    EXPECT_EQ(split->GetLastSplitPosPixel(), 101);
    DoubleClick(*split, 1, 50);
    EXPECT_EQ(split->GetSplitPosPixel(), 101);
    EXPECT_EQ(split->GetLastSplitPosPixel(), 40);
    // After a completed drag the last position is 0: the next double click goes to the
    // rectangle's lower bound + 1.
    Drag(150);
    DoubleClick(*split, 1, 50);
    EXPECT_EQ(split->GetSplitPosPixel(), 11);
    // Equal positions: not even StartSplit.
    split->SetLastSplitPosPixel(split->GetSplitPosPixel());
    split->log.clear();
    DoubleClick(*split, 1, 50);
    EXPECT_EQ(split->log, std::vector<std::string>{"start"}); // the first press's drag only
}

TEST_F(SplitterTest, SplittingIsClampedBackAndAnUnsetRectangleGivesOne)
{
    split->snapAt = 100;
    // Position 50 is below 100, so Splitting turns it into -500, and clamping brings it to 11, the
    // rectangle's left edge 10 plus 1.
    Drag(50);
    EXPECT_EQ(split->GetSplitPosPixel(), 11);
    split->snapAt = 0;
    RecSplitter loose(m_appWindow.get(), WB_HSPLITTER);
    loose.SetPosSizePixel(Point(300, 0), Size(3, 100));
    loose.Show();
    Pump();
    Mouse(loose, 1, 20, WM_BUTTON1DOWN);
    // The pointer is at parent x 150, but with no drag rectangle set the drag position still comes
    // out as 1.
    Mouse(loose, -150, 20, WM_MOUSEMOVE);
    Mouse(loose, -150, 20, WM_BUTTON1UP);
    EXPECT_EQ(loose.GetDragPosPixel().X(), 1);
}
