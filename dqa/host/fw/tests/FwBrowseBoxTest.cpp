// The browse box over rows it does not hold: paging through 100,000 rows asks only for the rows
// shown, keys and clicks move the cursor and the selection, titles select and resize columns.
#include "dqa/host/fw/FwBrowseBox.h"
#include "gui/controls/tests/ControlTestSupport.h"
#include "os2/testing/GpiTesting.h"

#include <filesystem>
#include <string>
#include <vector>

using ctltest::ControlTest;

namespace
{
// A row source that keeps no rows. SeekRow remembers the row asked for and PaintField makes the
// cell's text from it, so row 12 in column 3 shows 123. The calls are recorded for the tests to
// compare.
class NumberGrid : public FwBrowseBox
{
public:
    explicit NumberGrid(Window* parent) : FwBrowseBox(parent) {}
    std::vector<std::pair<int32_t, int32_t>> fetches;
    std::vector<int32_t> seeks;
    int cursorMoves = 0;
    int selectionChanges = 0;
    std::vector<uint16_t> resized;
    // PaintField gets no row number of its own and depends on the SeekRow before it; -1 means no
    // row was sought yet.
    int32_t seeked = -1;

protected:
    void FetchRows(int32_t row, int32_t count) override { fetches.emplace_back(row, count); }
    BOOL SeekRow(int32_t row) override
    {
        seeks.push_back(row);
        seeked = row;
        return TRUE;
    }
    void PaintField(const Rectangle& rect, uint16_t id) override
    {
        // The handle column stays blank, as it carries no data of the row.
        const std::string text = id == HANDLE_COLUMN ? std::string() : std::to_string(seeked * 10 + id);
        DrawText(Point(rect.Left() + 2, rect.Top() + 1), String(text.c_str()));
    }
    void CursorMoved() override { ++cursorMoves; }
    void SelectionChanged() override { ++selectionChanges; }
    void ColumnResized(uint16_t id) override { resized.push_back(id); }
};

// Shows a 400 pixel wide grid with a 20 pixel handle column and data columns of 80, 120 and 250.
// Together they need 470 pixels, so the third column does not fit whole. The grid takes the focus
// so that the driver's keys reach it.
class BrowseBox : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        grid = std::make_unique<NumberGrid>(m_appWindow.get());
        grid->SetPosSizePixel(Point(10, 10), Size(400, 300));
        grid->InsertHandleColumn(20);
        grid->InsertDataColumn(1, String("First"), 80);
        grid->InsertDataColumn(2, String("Second"), 120);
        grid->InsertDataColumn(3, String("Third"), 250);
        grid->Show();
        grid->GrabFocus();
        Pump();
    }
    void TearDown() override
    {
        // The grid is a child of the application window, so it goes before the base class takes
        // down its own things.
        grid.reset();
        ControlTest::TearDown();
    }
    // Forgets the earlier fetches and seeks first, so what is recorded after the call belongs to
    // this key and the painting it caused.
    void Key(USHORT vk, USHORT kc = 0)
    {
        grid->fetches.clear();
        grid->seeks.clear();
        driver.Key(vk, kc);
        Pump();
    }
    std::unique_ptr<NumberGrid> grid;
};

TEST_F(BrowseBox, PagesAHundredThousandRowsAskingOnlyForTheRowsItShows)
{
    grid->RowInserted(0, 100000);
    Pump();
    const int32_t visible = grid->GetVisibleRows();
    ASSERT_GT(visible, 5);
    EXPECT_EQ(grid->GetCurRow(), 0);
    struct Step
    {
        const char* what;
        USHORT vk;
        int32_t cur;
        int32_t top;
    };
    // The cursor moves by a whole screen, but the view scrolls just far enough to show it. With 15
    // visible rows, PageDown from 0 gives cursor 15 and top 1, the next one 30 and 16. PageUp then
    // goes back to 15, which lies above the top row 16 and so becomes the top itself.
    const Step steps[] = {
        {"End", VK_END, 99999, 100000 - visible},
        {"Home", VK_HOME, 0, 0},
        {"PageDown", VK_PAGEDOWN, visible, 1},
        {"PageDown again", VK_PAGEDOWN, 2 * visible, visible + 1},
        {"PageUp", VK_PAGEUP, visible, visible},
        {"Up", VK_UP, visible - 1, visible - 1},
        {"End, then Down stays", VK_END, 99999, 100000 - visible},
        {"Down at the end", VK_DOWN, 99999, 100000 - visible},
    };
    for (const Step& s : steps)
    {
        Key(s.vk);
        EXPECT_EQ(grid->GetCurRow(), s.cur) << s.what;
        EXPECT_EQ(grid->GetTopRow(), s.top) << s.what;
        // Down on the last row changes nothing, so no fetch is demanded there. The End step before
        // it has the same top row but another key and is still checked.
        if (s.top != 100000 - visible || s.vk != VK_DOWN)
        {
            // One fetch for the screen and a seek only of rows on it.
            ASSERT_FALSE(grid->fetches.empty()) << s.what;
            // The count is one more than the whole rows visible, also at the end of the data: with
            // 15 visible rows it asks for 16 from row 99985, one past the last. FetchRows must
            // accept such a count.
            EXPECT_EQ(grid->fetches.back(), std::make_pair(s.top, visible + 1)) << s.what;
        }
        for (int32_t r : grid->seeks)
        {
            EXPECT_GE(r, s.top) << s.what;
            // Seeks, unlike the fetch, stop at the last existing row, hence the limit of 100000.
            EXPECT_LT(r, std::min(100000, s.top + visible + 1)) << s.what;
        }
    }
    // A row in the middle, set by the program, is scrolled into view.
    ASSERT_TRUE(grid->GoToRow(50000));
    EXPECT_EQ(grid->GetTopRow(), 50000); // coming from below, it is the top row
    // A row on the screen has a rectangle; one scrolled out of view gets an empty one.
    EXPECT_FALSE(grid->GetFieldRectPixel(50000, 2).IsEmpty());
    EXPECT_TRUE(grid->GetFieldRectPixel(40000, 2).IsEmpty());
    // Rows count from 0, so 100000 is one past the end. A refused move leaves the cursor where it
    // was.
    EXPECT_FALSE(grid->GoToRow(100000));
    EXPECT_FALSE(grid->GoToRow(-1));
    EXPECT_EQ(grid->GetCurRow(), 50000);
}

TEST_F(BrowseBox, KeysMoveTheCursorAndShiftAndCtrlSelectRows)
{
    grid->RowInserted(0, 30);
    Pump();
    struct Step
    {
        const char* what;
        USHORT vk;
        USHORT kc;
        int32_t cur;
        uint16_t column;
        int32_t selected; // rows selected
        int changes;      // SelectionChanged calls so far
    };
    // Each step starts where the one before ended. Shift extends from row 0: rows 0 to 1, then 0
    // to 2, then back to 0 to 1. A plain Down drops the selection, which counts as a change, while
    // moving between columns keeps it. PageUp from row 2 stops at row 0 and drops the selected
    // row, the sixth change.
    const Step steps[] = {
        {"up at the top stays", VK_UP, 0, 0, 1, 0, 0},
        {"shift down", VK_DOWN, KC_SHIFT, 1, 1, 2, 1},
        {"shift down again", VK_DOWN, KC_SHIFT, 2, 1, 3, 2},
        {"shift up shrinks", VK_UP, KC_SHIFT, 1, 1, 2, 3},
        {"down clears", VK_DOWN, 0, 2, 1, 0, 4},
        {"ctrl space toggles on", VK_SPACE, KC_CTRL, 2, 1, 1, 5},
        {"right", VK_RIGHT, 0, 2, 2, 1, 5},
        {"right again", VK_RIGHT, 0, 2, 3, 1, 5},
        {"right at the last column stays", VK_RIGHT, 0, 2, 3, 1, 5},
        {"left", VK_LEFT, 0, 2, 2, 1, 5},
        {"page up clamps", VK_PAGEUP, 0, 0, 2, 0, 6},
    };
    for (const Step& s : steps)
    {
        Key(s.vk, s.kc);
        EXPECT_EQ(grid->GetCurRow(), s.cur) << s.what;
        EXPECT_EQ(grid->GetCurColumnId(), s.column) << s.what;
        EXPECT_EQ(grid->GetSelectRowCount(), s.selected) << s.what;
        EXPECT_EQ(grid->selectionChanges, s.changes) << s.what;
    }
    // The program's own selection reports nothing.
    grid->SelectAll();
    EXPECT_EQ(grid->GetSelectRowCount(), 30);
    grid->SetNoSelection();
    // Still the six changes made by keys: SelectAll and SetNoSelection did not call
    // SelectionChanged.
    EXPECT_EQ(grid->selectionChanges, 6);
}

TEST_F(BrowseBox, ClicksSelectRowsAndColumnsAndATitleEdgeResizes)
{
    grid->RowInserted(0, 10);
    Pump();
    // Taken before any change of width; its left edge is used later to aim at the title and to
    // measure how far the column moved.
    const Rectangle second = grid->GetFieldRectPixel(3, 2);
    ASSERT_FALSE(second.IsEmpty());
    // Time moves on after each click, so that the next press does not count as the second half of
    // a double click.
    const auto click = [this](LONG x, LONG y, USHORT kc = 0)
    {
        MouseAt(*grid, x, y, WM_BUTTON1DOWN, kc);
        MouseAt(*grid, x, y, WM_BUTTON1UP, kc);
        driver.Advance(1000);
    };
    click(second.Left() + 5, second.Top() + 3);
    EXPECT_EQ(grid->GetCurRow(), 3);
    EXPECT_EQ(grid->GetCurColumnId(), 2);
    // A click into a data cell moves the cursor without selecting the row.
    EXPECT_EQ(grid->GetSelectRowCount(), 0);
    // The handle selects the row, Ctrl adds one, Shift a range from the last.
    const Rectangle handle5 = grid->GetFieldRectPixel(5, FwBrowseBox::HANDLE_COLUMN);
    click(handle5.Left() + 5, handle5.Top() + 3);
    EXPECT_TRUE(grid->IsRowSelected(5));
    EXPECT_EQ(grid->GetSelectRowCount(), 1);
    const Rectangle handle1 = grid->GetFieldRectPixel(1, FwBrowseBox::HANDLE_COLUMN);
    click(handle1.Left() + 5, handle1.Top() + 3, KC_CTRL);
    EXPECT_EQ(grid->GetSelectRowCount(), 2);
    const Rectangle handle3 = grid->GetFieldRectPixel(3, FwBrowseBox::HANDLE_COLUMN);
    click(handle3.Left() + 5, handle3.Top() + 3, KC_SHIFT);
    // The range runs from row 1, the last one clicked, to row 3 and replaces the earlier
    // selection, so row 5 drops out.
    EXPECT_EQ(grid->GetSelectRowCount(), 3); // rows 1 to 3
    EXPECT_TRUE(grid->IsRowSelected(2));
    EXPECT_FALSE(grid->IsRowSelected(5));
    // A title selects its column.
    click(second.Left() + 10, 3);
    EXPECT_TRUE(grid->IsColumnSelected(2));
    EXPECT_EQ(grid->GetSelectColumnCount(), 1);
    // Selecting a column clears the selected rows; the two kinds do not stand side by side here.
    EXPECT_EQ(grid->GetSelectRowCount(), 0);
    // The right edge of the first title dragged 30 pixels to the right.
    const Rectangle first = grid->GetFieldRectPixel(3, 1);
    // The press is on the edge itself, at the height of the titles. Moved by 30 pixels, the width
    // goes from 80 to 110.
    MouseAt(*grid, first.Right(), 3, WM_BUTTON1DOWN);
    MouseAt(*grid, first.Right() + 15, 3, WM_MOUSEMOVE, 0);
    MouseAt(*grid, first.Right() + 30, 3, WM_BUTTON1UP);
    // One report for the whole drag, although the mouse moved in between.
    EXPECT_EQ(grid->resized, std::vector<uint16_t>{1});
    EXPECT_EQ(grid->GetColumnWidth(1), 110);
    // The columns to the right move along with the edge.
    EXPECT_EQ(grid->GetFieldRectPixel(3, 2).Left(), second.Left() + 30);

    // Without the environment variable the picture goes to the system's temporary directory.
    const char* dir = std::getenv("LU_SCREENSHOT_DIR");
    const std::filesystem::path out =
        std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
        "fw-browse-box.png";
    EXPECT_TRUE(driver.Screenshot(out.string()));
}

TEST_F(BrowseBox, RowsComingAndGoingKeepTheCursorAndTheSelectionOnTheirRows)
{
    grid->RowInserted(0, 10);
    grid->GoToRow(6);
    grid->SelectRow(7);
    grid->RowInserted(2, 3); // before both
    // Three rows inserted at 2 push the cursor from 6 to 9 and the selected row from 7 to 10.
    EXPECT_EQ(grid->GetCurRow(), 9);
    EXPECT_TRUE(grid->IsRowSelected(10));
    // Rows 8 and 9 go, leaving 11 of 13. The selected row 10 becomes 8, which is also where the
    // cursor lands, since its own row 9 is gone.
    grid->RowRemoved(8, 2); // the cursor's row goes: it stays at the first after them
    EXPECT_EQ(grid->GetRowCount(), 11);
    EXPECT_EQ(grid->GetCurRow(), 8);
    EXPECT_TRUE(grid->IsRowSelected(8));
    grid->SetRowCount(3);
    // The cursor is pulled back to the last row left, and the selection of row 8 disappears with
    // the row.
    EXPECT_EQ(grid->GetCurRow(), 2);
    EXPECT_EQ(grid->GetSelectRowCount(), 0);
    grid->SetRowCount(0);
    // -1 stands for no current row, as 0 is a real one.
    EXPECT_EQ(grid->GetCurRow(), -1);
    // Forward only: an earlier row is refused.
    grid->SetRowCount(20);
    grid->SetMode(FWBROWSE_FORWARDONLY);
    ASSERT_TRUE(grid->GoToRow(12));
    EXPECT_FALSE(grid->GoToRow(4));
    EXPECT_EQ(grid->GetCurRow(), 12);
    // Columns: a removed current column hands the cursor to the next one.
    grid->GoToColumnId(2);
    grid->RemoveColumn(2);
    // After column 2 is gone the cursor stands on column 1. Column 3 moves up to position 2, the
    // handle column counting as position 0.
    EXPECT_EQ(grid->GetCurColumnId(), 1);
    EXPECT_EQ(grid->GetColumnPos(3), 2);
    grid->RemoveColumns();
    EXPECT_EQ(grid->GetColumnCount(), 0);
    EXPECT_EQ(grid->GetCurColumnId(), 0);
}

TEST(FwRowSelection, RangesSplitMergeAndShift)
{
    FwRowSelection s;
    s.SelectRange(10, 20);
    s.SelectRange(21, 25); // touching: one range
    s.Select(15, false);   // a hole
    // Rows 10 to 25 are 16, less the hole at 15.
    EXPECT_EQ(s.Count(), 15);
    EXPECT_FALSE(s.IsSelected(15));
    EXPECT_EQ(s.First(), 10);
    EXPECT_EQ(s.Next(14), 16);
    EXPECT_EQ(s.Next(25), -1);
    // Rows from 12 on move up by two and the new rows 12 and 13 come in unselected: 10 to 11, 14
    // to 16 and 18 to 27 are selected, still 15 in all.
    s.Shift(12, 2); // inserted inside the first range
    EXPECT_TRUE(s.IsSelected(11));
    EXPECT_FALSE(s.IsSelected(12));
    EXPECT_TRUE(s.IsSelected(14));
    EXPECT_EQ(s.Count(), 15);
    // Removes the two rows again, so the split range closes; filling row 15 then joins the rest.
    s.Shift(12, -2);
    s.Select(15);
    FwRowSelection whole;
    // The ends may be given in either order.
    whole.SelectRange(25, 10);
    EXPECT_EQ(s, whole); // back to one range
    s.Shift(0, -12);     // rows 0 to 11 go: 10 and 11 with them
    EXPECT_EQ(s.First(), 0);
    // Of rows 10 to 25, rows 12 to 25 remain and become 0 to 13, which makes 14.
    EXPECT_EQ(s.Count(), 14);
    FwRowSelection all;
    all.SelectRange(0, INT32_MAX);
    // The range has one row more than an int32_t can count, so the count stops at INT32_MAX
    // instead of overflowing.
    EXPECT_EQ(all.Count(), INT32_MAX);
}
} // namespace
