// The record browse view over an SQLite file reached through the SQLite ODBC driver: the
// statements its slots write (each run on SQLite against a hand-written reference), its slot
// states, and the browse window paging through 100,000 rows by keys and slots with the values
// read back compared with SQLite's.
#include "dqa/DqaBrowseStatements.h"
#include "dqa/DqaRowHeightDlg.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/fw/FwNumberFormatter.h"
#include "dqa/host/fw/FwSlot.h"
#include "dqa/tests/DqaBrowseTestSupport.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/MessBox.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/format/NumericField.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinSysValues.h"
#include "tools/containers/MultiSelection.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using browsetest::BrowseTest;
using browsetest::SqliteRows;

namespace
{
// The bar along the window's bottom as a person sees it: no two of the window's controls overlap,
// all lie inside it, the tabs fit their bar and every text its control (buttons and field lose
// three pixels a side to their edges).
void ExpectBarFitsItsTexts(DqaBrowseWin& win)
{
    EXPECT_GE(ExpectChildrenApart(win).size(), 9u)
        << "two scroll bars, the tabs, four buttons, the field and the counter";
    FwTabBar& tabs = win.GetTabBar();
    EXPECT_LE(tabs.GetTabsWidth(), tabs.GetSizePixel().Width());
    const auto fits = [](const Window& control, LONG edges)
    {
        EXPECT_LE(control.GetTextSize(control.GetText()).Width() + 2 * edges, control.GetSizePixel().Width())
            << control.GetText().GetStr();
    };
    for (int n = 1; n <= 4; ++n)
        fits(win.GetButton(n), 3);
    fits(win.GetRecordField(), 3);
    fits(win.GetRecordCounter(), 0);
}

TEST_F(BrowseTest, StatementsOfTheSlotsAreExactAndGiveTheReferenceRows)
{
    MakeItems(60);
    std::unique_ptr<DqdbDatabase> db(DqdbEngine::Get().OpenDatabase(String(Connect().c_str())));
    ASSERT_TRUE(db && db->IsOpen());
    enum Action
    {
        SortUp,
        SortDown,
        AutoFilter,
        FilterWhere,
        OrderBy,
        Clear
    };
    struct Case
    {
        const char* what;
        const char* sql;
        Action action;
        const char* argument; // column, value after '=' for the automatic filter, or the dialog's text
        const char* expected;
        const char* reference; // the same rows by hand; none when the text is empty
    };
    const Case cases[] = {
        {"sort up replaces ORDER BY", "SELECT id, name FROM items WHERE id < 9 ORDER BY price DESC", SortUp,
         "name", "SELECT \"id\", \"name\" FROM \"items\" WHERE \"id\" < 9 ORDER BY \"name\" ASC",
         "SELECT id, name FROM items WHERE id < 9 ORDER BY name"},
        {"sort down keeps only the new column", "SELECT * FROM items WHERE price > 3 ORDER BY \"name\" ASC",
         SortDown, "id", "SELECT * FROM \"items\" WHERE \"price\" > 3 ORDER BY \"id\" DESC",
         "SELECT * FROM items WHERE price > 3 ORDER BY id DESC"},
        {"automatic filter ANDed to a condition", "SELECT id, name FROM items WHERE id > 10 ORDER BY id DESC",
         AutoFilter, "name=o'k 14",
         "SELECT \"id\", \"name\" FROM \"items\" WHERE \"id\" > 10 AND \"name\" = 'o''k 14' ORDER BY \"id\" "
         "DESC",
         "SELECT id, name FROM items WHERE id > 10 AND name = 'o''k 14' ORDER BY id DESC"},
        {"automatic filter on a number without a condition", "SELECT * FROM items", AutoFilter, "price=2.5",
         "SELECT * FROM \"items\" WHERE \"price\" = 2.5", "SELECT * FROM items WHERE price = 2.5"},
        {"automatic filter on an empty cell", "SELECT * FROM items", AutoFilter,
         "name=", "SELECT * FROM \"items\" WHERE \"name\" = ''", "SELECT * FROM items WHERE name = ''"},
        {"filter dialog keeps the sort", "SELECT id FROM items WHERE id = 1 ORDER BY id DESC", FilterWhere,
         " WHERE \"id\" < 4", "SELECT \"id\" FROM \"items\" WHERE \"id\" < 4 ORDER BY \"id\" DESC",
         "SELECT id FROM items WHERE id < 4 ORDER BY id DESC"},
        {"sort dialog keeps the condition", "SELECT id FROM items WHERE id < 4 ORDER BY id", OrderBy,
         " ORDER BY \"id\" DESC", "SELECT \"id\" FROM \"items\" WHERE \"id\" < 4 ORDER BY \"id\" DESC",
         "SELECT id FROM items WHERE id < 4 ORDER BY id DESC"},
        {"removing the filter of one table", "SELECT id, price FROM items WHERE id < 4 ORDER BY id DESC",
         Clear, "", "SELECT \"id\", \"price\" FROM \"items\"", "SELECT id, price FROM items"},
        {"removing the filter of two tables without a default table", "SELECT * FROM items, other", Clear, "",
         "", nullptr},
    };
    for (const Case& c : cases)
    {
        const DqaSqlStatement statement(String(c.sql), db.get());
        String text;
        const std::string argument = c.argument;
        const std::size_t equal = argument.find('=');
        switch (c.action)
        {
        case SortUp:
        case SortDown:
            text = DqaBrowseSortText(statement, String(c.argument), c.action == SortDown);
            break;
        case AutoFilter:
            text = DqaBrowseAutoFilterText(statement, String(argument.substr(0, equal).c_str()),
                                           String(argument.substr(equal + 1).c_str()));
            break;
        case FilterWhere:
            text = DqaBrowseFilterText(statement, String(c.argument));
            break;
        case OrderBy:
            text = DqaBrowseOrderText(statement, String(c.argument));
            break;
        case Clear:
        {
            BOOL clearNative = TRUE;
            text = DqaBrowseClearFilterText(statement, FALSE, String(), clearNative);
            EXPECT_FALSE(clearNative) << c.what;
            break;
        }
        }
        EXPECT_STREQ(text.GetStr(), c.expected) << c.what;
        if (c.reference)
        {
            EXPECT_EQ(SqliteRows(m_sqlite, text.GetStr()), SqliteRows(m_sqlite, c.reference)) << c.what;
        }
    }
    // A second sort on another column keeps only that one.
    const DqaSqlStatement first(
        DqaBrowseSortText(DqaSqlStatement(String("SELECT * FROM items"), db.get()), String("name"), FALSE),
        db.get());
    EXPECT_STREQ(DqaBrowseSortText(first, String("price"), TRUE).GetStr(),
                 "SELECT * FROM \"items\" ORDER BY \"price\" DESC");
    // Native: the text goes and so does the native flag; any other statement falls back to the
    // default table.
    BOOL clearNative = FALSE;
    const DqaSqlStatement two(String("SELECT * FROM items, other"), db.get());
    EXPECT_STREQ(DqaBrowseClearFilterText(two, TRUE, String("\"items\""), clearNative).GetStr(), "");
    EXPECT_TRUE(clearNative);
    EXPECT_STREQ(DqaBrowseClearFilterText(two, FALSE, String("\"items\""), clearNative).GetStr(),
                 "SELECT * FROM \"items\"");
}

TEST_F(BrowseTest, TheWindowPagesThroughAHundredThousandRowsByKeysAndSlots)
{
    MakeItems(100000);
    OpenView("SELECT id, name, price FROM items");
    ASSERT_EQ(Win().GetColumnCount(), 4); // the handle column and three
    EXPECT_STREQ(Win().GetColumnTitle(2).GetStr(), "name");
    const int32_t visible = Win().GetVisibleRows();
    // The first fetch grew the grid by twice the screen; the count is still open.
    EXPECT_EQ(Win().GetRowCount(), 2 * (visible + 1));
    EXPECT_STREQ(Win().GetRecordCounter().GetText().GetStr(),
                 (std::to_string(2 * (visible + 1)) + "/?").c_str());
    EXPECT_EQ(Win().GetCurRow(), 0);
    EXPECT_EQ(CurrentRow(), SqliteRow(0));
    // Row 1's price is 0.5: a floating column without decimals from the driver is not rounded.
    const DqdbColumnList& columns = m_document->GetColumnDescriptions();
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_STREQ(
        Win()
            .GetCellText(DqdbValue{false, String("0.5"), 0.5}, columns[3].type, m_document->GetColumn(3))
            .GetStr(),
        "0.5");
    Screenshot("dqa-browse-first.png");
    ExpectBarFitsItsTexts(Win());

    struct Step
    {
        const char* what;
        USHORT vk;
        int32_t row;
    };
    const Step steps[] = {
        {"End counts the records and goes to the last", VK_END, 99999},
        {"Home", VK_HOME, 0},
        {"PageDown", VK_PAGEDOWN, visible},
        {"PageDown again", VK_PAGEDOWN, 2 * visible},
        {"Down", VK_DOWN, 2 * visible + 1},
        {"Up", VK_UP, 2 * visible},
    };
    for (const Step& s : steps)
    {
        driver.Key(s.vk);
        Pump();
        EXPECT_EQ(Win().GetCurRow(), s.row) << s.what;
        EXPECT_EQ(CurrentRow(), SqliteRow(s.row)) << s.what;
        EXPECT_STREQ(Win().GetRecordField().GetText().GetStr(), std::to_string(s.row + 1).c_str()) << s.what;
    }
    EXPECT_EQ(Win().GetRecordCount(), 100000);
    EXPECT_EQ(Win().GetRowCount(), 100000);
    EXPECT_TRUE(Win().IsComplete());
    EXPECT_STREQ(Win().GetRecordCounter().GetText().GetStr(), "100000/100000");
    ExpectBarFitsItsTexts(Win());
    // A row in the middle by the record-number slot, then by the field's Return.
    const FwUInt32Item middle(12113, 49999);
    EXPECT_TRUE(Exec(12113, &middle));
    EXPECT_EQ(Win().GetCurRow(), 49999);
    EXPECT_EQ(CurrentRow(), SqliteRow(49999));
    Screenshot("dqa-browse-middle.png");
    Win().GetRecordField().SetText(String("777"));
    Win().GoToRecord();
    Pump();
    EXPECT_EQ(Win().GetCurRow(), 776);
    EXPECT_EQ(CurrentRow(), SqliteRow(776));
    // A number past the end goes to the last row: the count is known to the cursor.
    Win().GetRecordField().SetText(String("2000000"));
    Win().GoToRecord();
    Pump();
    EXPECT_EQ(Win().GetCurRow(), 99999);
    EXPECT_STREQ(Win().GetRecordField().GetText().GetStr(), "100000");
    ExpectBarFitsItsTexts(Win());
    // The buttons run the slots.
    Win().GetButton(1).Click();
    Pump();
    EXPECT_EQ(Win().GetCurRow(), 0);
    Win().GetButton(3).Click();
    Pump();
    EXPECT_EQ(Win().GetCurRow(), 1);
    Win().GetButton(2).Click();
    Win().GetButton(2).Click();
    Pump();
    EXPECT_EQ(Win().GetCurRow(), 0);
    Win().GetButton(4).Click();
    Pump();
    EXPECT_EQ(Win().GetCurRow(), 99999);
}

TEST_F(BrowseTest, SlotsSortAndFilterByTheCurrentColumnAndStatesFollowTheStatement)
{
    MakeItems(60);
    OpenView("SELECT id, name, price FROM items WHERE id <= 30");
    // The states as a table, for a simple statement and for one over two tables.
    struct StateCase
    {
        const char* sql;
        std::vector<std::pair<USHORT, bool>> enabled;
    };
    const StateCase states[] = {
        {"SELECT id, name, price FROM items WHERE id <= 30",
         {{12134, false},
          {12142, true},
          {12143, true},
          {12144, true},
          {12145, true},
          {12146, true},
          {12154, true}}},
        {"SELECT items.id, other.id FROM items, other",
         {{12134, false}, {12142, false}, {12143, false}, {12144, false}, {12145, false}, {12146, false}}},
    };
    for (const StateCase& s : states)
    {
        ASSERT_TRUE(m_document->SetSqlAndExecute(String(s.sql))) << s.sql;
        Pump();
        for (const auto& [slot, on] : s.enabled)
        {
            FwSlotStateSet set;
            m_frame->GetDispatcher().QueryState(slot, set);
            EXPECT_EQ(!set.IsDisabled(slot), on) << s.sql << " slot " << slot;
        }
    }
    ASSERT_TRUE(m_document->SetSqlAndExecute(String("SELECT id, name, price FROM items WHERE id <= 30")));
    Pump();
    // Sort down by the current column (price), then up by name: only name is left.
    Win().GoToColumnId(3);
    EXPECT_TRUE(Exec(12146));
    EXPECT_STREQ(
        m_document->GetSqlText().GetStr(),
        "SELECT \"id\", \"name\", \"price\" FROM \"items\" WHERE \"id\" <= 30 ORDER BY \"price\" DESC");
    EXPECT_EQ(CurrentRow(),
              SqliteRow(0, "SELECT id, name, price FROM items WHERE id <= 30 ORDER BY price DESC"));
    Win().GoToColumnId(2);
    EXPECT_TRUE(Exec(12145));
    EXPECT_STREQ(
        m_document->GetSqlText().GetStr(),
        "SELECT \"id\", \"name\", \"price\" FROM \"items\" WHERE \"id\" <= 30 ORDER BY \"name\" ASC");
    // The automatic filter on the last row's name (sorted by name it is "o'k 7", an apostrophe
    // in it): the whole result fits, so the count is fixed at once and 12154 goes off.
    Win().GoToColumnId(2);
    ASSERT_TRUE(Win().GoToRow(29));
    String name;
    String value;
    ASSERT_TRUE(Win().GetCurColumnValue(name, value));
    EXPECT_TRUE(Exec(12142));
    EXPECT_EQ(Win().GetRecordCount(), 1);
    EXPECT_STREQ(Win().GetRecordCounter().GetText().GetStr(), "1/1");
    EXPECT_TRUE(Win().IsComplete());
    std::string literal;
    for (const char* p = value.GetStr(); *p; ++p)
        literal += *p == '\'' ? std::string("''") : std::string(1, *p);
    const auto reference =
        SqliteRows(m_sqlite, "SELECT id, name, price FROM items WHERE name = '" + literal + "'");
    ASSERT_EQ(reference.size(), 1u) << value.GetStr();
    EXPECT_STREQ(value.GetStr(), "o'k 7");
    EXPECT_EQ(CurrentRow(), reference[0]);
    FwSlotStateSet counted;
    m_frame->GetDispatcher().QueryState(12154, counted);
    EXPECT_TRUE(counted.IsDisabled(12154));
    Screenshot("dqa-browse-filtered.png");
    // Removing the filter keeps columns and table, drops condition and sort.
    EXPECT_TRUE(Exec(12133));
    EXPECT_STREQ(m_document->GetSqlText().GetStr(), "SELECT \"id\", \"name\", \"price\" FROM \"items\"");
    // Counting by slot: the statement's own text from its FROM on, mixed case kept.
    ASSERT_TRUE(m_document->SetSqlAndExecute(String("Select id, name From items Where id > 17 Order By id")));
    Pump();
    EXPECT_EQ(Win().GetRecordCount(), -1);
    EXPECT_TRUE(Exec(12154));
    EXPECT_EQ(Win().GetRecordCount(), 43);
    EXPECT_EQ(Win().GetRowCount(), 43);
    // A column resized by its title's edge: the window sends 12118 and the width lands in the
    // column's attributes.
    const Rectangle field = Win().GetFieldRectPixel(Win().GetTopRow(), 2);
    ASSERT_FALSE(field.IsEmpty());
    const int32_t wider = field.GetWidth() + 40;
    Win().MouseButtonDown(MouseEvent(Point(field.Right(), 2), 1, 0, MOUSE_LEFT));
    Win().MouseButtonUp(MouseEvent(Point(field.Right() + 40, 2), 1, 0, MOUSE_LEFT));
    Pump();
    EXPECT_EQ(Win().GetWidthColumn(), 2);
    const auto* width = dynamic_cast<const FwUInt16Item*>(m_document->GetColumn(2)->Get(260));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->GetValue(), wider);
}

TEST_F(BrowseTest, AGridOfAHundredRowsGrowsByTheExcessAndHalfItsRowsWhenScrolledPastItsEnd)
{
    MakeItems(1000);
    OpenView("SELECT id, name FROM items");
    const int32_t count = Win().GetVisibleRows() + 1;
    // Brought to 100 rows, the top row moved so that the screen runs past the end.
    Win().SetRowCount(100);
    ASSERT_EQ(Win().GetRowCount(), 100);
    Win().SetTopRow(100 - count + 1);
    Pump();
    const int32_t top = Win().GetTopRow();
    const int32_t excess = top + count - 100;
    ASSERT_GT(excess, 0);
    EXPECT_EQ(Win().GetRowCount(), 100 + excess + std::max(count, 50));
    EXPECT_EQ(Win().GetRecordCount(), -1);
}

TEST_F(BrowseTest, AResultSmallerThanTheScreenFixesTheCountAtOnce)
{
    MakeItems(7);
    OpenView("SELECT * FROM items");
    EXPECT_EQ(Win().GetRecordCount(), 7);
    EXPECT_EQ(Win().GetRowCount(), 7);
    EXPECT_STREQ(Win().GetRecordCounter().GetText().GetStr(), "7/7");
    driver.Key(VK_END);
    Pump();
    EXPECT_EQ(CurrentRow(), SqliteRow(6, "SELECT * FROM items"));
    // Rows selected by the handle column reach the document when a transfer follows.
    Win().SelectRow(2);
    Win().SelectRow(4);
    Win().SelectColumnId(2);
    m_document->Broadcast(FwHint(DQA_HINT_SENDING));
    ASSERT_NE(m_document->GetRowSelection(), nullptr);
    EXPECT_EQ(m_document->GetRowSelection()->GetSelectCount(), 2u);
    EXPECT_TRUE(m_document->GetRowSelection()->IsSelected(4));
    ASSERT_EQ(m_document->GetColumnNumbers().Count(), 1u);
    EXPECT_EQ(m_document->GetColumnNumbers().Get(0), 2u);
    // A statement the engine refuses leaves a grid with no columns and the bar off.
    m_document->SetSqlAndExecute(String("SELECT nothing FROM nowhere"));
    Pump();
    EXPECT_EQ(Win().GetColumnCount(), 1);
    EXPECT_FALSE(Win().GetButton(3).IsEnabled());
}

// A numeric cell shows its number in the column's format; when that text is the value's own, the
// value's text is what comes back.
TEST_F(BrowseTest, NumericCellsShowTheirNumbersInTheColumnsFormat)
{
    MakeItems(3);
    OpenView("SELECT id, name, price FROM items");
    const DqdbColumnList& columns = m_document->GetColumnDescriptions();
    ASSERT_EQ(columns.size(), 4u);
    FwItemSet* attributes = m_document->GetColumn(3);
    FwNumberFormatter* formatter = m_document->GetNumberFormatter();
    ASSERT_TRUE(attributes && formatter);
    const struct
    {
        const char* code;
        bool isNull;
        const char* text;
        double number;
        const char* shown;
    } cases[] = {
        {"0.0", false, "12.5", 12.5, "12.5"},
        {"0.0", false, "12.6", 12.5, "12.5"},
        {"0.00", false, "12.5", 12.5, "12.50"},
        {"#,##0.00", false, "1234.5", 1234.5, "1,234.50"},
        {"#.00", false, "0.5", 0.5, ".50"},
        {"0.00", false, "-0.001", -0.001, "0.00"},
        {"0", false, "7.0", 7, "7"},
        {"0", false, "-7", -7, "-7"},
        {"0", true, "", 0, ""},
        {"#,##0", false, "1234567", 1234567, "1,234,567"},
        {"00000000000000000000000000000000000000000000000000000000000000000000000.0", false, "1", 1,
         "00000000000000000000000000000000000000000000000000000000000000000000001.0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.code) + " " + c.text);
        attributes->Put(FwUInt32Item(DQA_WHICH_NUMBER_FORMAT,
                                     formatter->PutEntry(String(c.code), formatter->GetLanguage())));
        const DqdbValue value{c.isNull, String(c.text), c.number};
        const String shown = Win().GetCellText(value, columns[3].type, attributes);
        EXPECT_STREQ(shown.GetStr(), c.shown);
    }
}

// A paint's text follows every change of its column's format, also once the window keeps the
// format between cells.
TEST_F(BrowseTest, AFieldsTextFollowsItsColumnsFormatAsItChanges)
{
    MakeItems(3);
    OpenView("SELECT id, name, price FROM items");
    FwNumberFormatter* formatter = m_document->GetNumberFormatter();
    ASSERT_TRUE(formatter && Win().GetFetchedRow());
    // The fetch looked past the three rows: the window stands on the last.
    ASSERT_EQ((*Win().GetFetchedRow())[3].number, 1.5);
    const auto put = [&](const char* code)
    {
        m_document->GetColumn(3)->Put(FwUInt32Item(
            DQA_WHICH_NUMBER_FORMAT, formatter->PutEntry(String(code), formatter->GetLanguage())));
    };
    const struct
    {
        std::function<void()> change;
        const char* shown;
    } steps[] = {
        {[&] { put("0.00"); }, "1.50"},
        {[&] { put("0.0"); }, "1.5"},
        {[&] { put("#.000"); }, "1.500"},
        {[&] { m_document->GetColumn(3)->ClearItem(DQA_WHICH_NUMBER_FORMAT); }, "1.5"},
        {[&] { put("0.00"); }, "1.50"},
        // A new cursor brings new attribute sets, made afresh from the column's.
        {[&] { Win().Refresh(); }, nullptr},
    };
    for (const auto& step : steps)
    {
        step.change();
        ASSERT_TRUE(Win().GetFetchedRow());
        // Every column as the uncached text of its value in its attributes.
        for (uint16_t id = 1; id <= 3; ++id)
        {
            const String expected =
                Win().GetCellText((*Win().GetFetchedRow())[id], m_document->GetColumnDescriptions()[id].type,
                                  m_document->GetColumn(id));
            EXPECT_STREQ(Win().GetFieldText(id).GetStr(), expected.GetStr()) << id;
        }
        if (step.shown)
        {
            EXPECT_STREQ(Win().GetFieldText(3).GetStr(), step.shown);
        }
    }
}

TEST_F(BrowseTest, ViewSwitchOfANativeStatementAsksAndHintsLockTheWindow)
{
    MakeItems(5);
    OpenView("SELECT * FROM items");
    EXPECT_EQ(Win().GetTabBar().GetCurPageId(), 121);
    EXPECT_EQ(Win().GetTabBar().GetPageCount(), 2);
    // Not native: no question, and the frame shows the design; the test's view is put back.
    Win().SwitchView(120);
    EXPECT_TRUE(FwApp::Get().GetShownBoxes().empty());
    EXPECT_EQ(m_frame->GetViewId(), 120);
    m_frame->SetViewShell(m_view.get());
    Win().Show();
    // Native, and the warning cancelled: the browse page stays.
    m_document->SetNativeSql(TRUE);
    Win().GetTabBar().SetCurPageId(120);
    FwApp::Get().QueueBoxAnswer(RET_CANCEL);
    Win().SwitchView(120);
    EXPECT_EQ(FwApp::Get().GetShownBoxes().size(), 1u);
    EXPECT_EQ(Win().GetTabBar().GetCurPageId(), 121);
    // Alt+2, the second view's key, asks the same.
    FwApp::Get().QueueBoxAnswer(RET_CANCEL);
    Win().KeyInput(KeyEvent(0, KeyCode(USHORT(0x4102))));
    EXPECT_EQ(FwApp::Get().GetShownBoxes().size(), 2u);
    EXPECT_EQ(Win().GetTabBar().GetCurPageId(), 121);
    // A click on the design's tab asks the same.
    FwTabBar& tabs = Win().GetTabBar();
    const Rectangle design = tabs.GetPageRect(1);
    const Point at = tabs.OutputToScreenPixel(Point(design.Left() + 4, design.Top() + 4));
    const LONG y = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - at.Y() - 1;
    FwApp::Get().QueueBoxAnswer(RET_CANCEL);
    driver.InjectMouse(at.X(), y, WM_BUTTON1DOWN);
    driver.InjectMouse(at.X(), y, WM_BUTTON1UP);
    Pump();
    EXPECT_EQ(FwApp::Get().GetShownBoxes().size(), 3u);
    EXPECT_EQ(tabs.GetCurPageId(), 121);
    // While the document re-binds its data source the window fetches nothing.
    m_document->Broadcast(FwHint(DQA_HINT_REBINDING));
    EXPECT_TRUE(Win().IsLocked());
    m_document->Broadcast(FwHint(DQA_HINT_REBOUND));
    EXPECT_FALSE(Win().IsLocked());
    // Removing the filter of a native statement leaves an empty one, which fails to run.
    EXPECT_TRUE(Exec(12133));
    EXPECT_FALSE(m_document->IsNativeSql());
    EXPECT_STREQ(m_document->GetSqlText().GetStr(), "");
    EXPECT_FALSE(m_document->IsExecuted());
    EXPECT_EQ(Win().GetColumnCount(), 1);
}

class RowHeight : public DqaTest
{
};

TEST_F(RowHeight, TheStandardBoxGivesSixteenAndClearingItRestoresTheHeight)
{
    for (USHORT height : {USHORT(16), USHORT(23), USHORT(40)})
    {
        DqaRowHeightDlg dialog(nullptr, height);
        EXPECT_EQ(dialog.GetHeight(), height) << "the height survives the field's unit";
        dialog.SetStandard(TRUE);
        EXPECT_EQ(dialog.GetHeight(), DQA_STANDARD_ROW_HEIGHT);
        dialog.SetStandard(FALSE);
        EXPECT_EQ(dialog.GetHeight(), height);
    }
}
} // namespace
