// The design's table windows, join view and field grid driven by the window manager's test
// driver: joins made by dragging a field onto another, drag records the view never gave refused,
// criteria typed into the grid reaching the composed statement.
#include "dqa/DqaJoinView.h"
#include "dqa/DqaDesignGridWin.h"
#include "dqa/DqaTabDragRecord.h"
#include "dqa/DqaTableWin.h"
#include "dqa/tests/DqaTestSupport.h"
#include "gui/app/DragServer.h"
#include "gui/app/Exchange.h"
#include "gui/app/MessBox.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace
{

class JoinView : public DqaTest
{
protected:
    void SetUp() override
    {
        DqaTest::SetUp();
        MakeAppWindow();
        m_appWindow->SetPosSizePixel(Point(10, 10), Size(760, 520));
        m_appWindow->Show();
        m_tables = {{"CUST", {{String("ID"), 10, 1}, {String("NAME"), 3, 0}, {String("CITY"), 3, 0}}},
                    {"ORD", {{String("ID"), 10, 1}, {String("CUST"), 10, 0}, {String("AMOUNT"), 14, 0}}},
                    {"EMPTY", {}}};
        m_model = std::make_unique<DqaDesignModel>(
            [this](const String&, const String& table, std::vector<DqaDesignColumn>& fields)
            {
                fields = m_tables[table.GetStr()];
                return !fields.empty();
            },
            false);
        m_model->ClearDesign(true);
        m_view = std::make_unique<DqaJoinView>(m_appWindow.get(), *m_model);
        m_view->SetPosSizePixel(Point(0, 0), Size(740, 260));
        m_view->Show();
        m_grid = std::make_unique<DqaDesignGridWin>(m_appWindow.get(), *m_model, *m_view);
        m_grid->SetPosSizePixel(Point(0, 266), Size(740, 220));
        m_grid->Show();
        m_view->SetPlaceFieldHandler([this](const DqaTabDragInfo& info)
                                     { m_grid->GetGrid().PlaceField(info, -1, true); });
        m_view->SetColumnsChangedHandler([this] { m_grid->RepaintAll(); });
        driver.Pump();
    }
    void TearDown() override
    {
        DragServer::Clear();
        m_grid.reset();
        m_view.reset();
        m_model.reset();
        DqaTest::TearDown();
    }
    static POINTL Screen(const Window& w, const Point& p)
    {
        const Point s = w.OutputToScreenPixel(p);
        return POINTL{s.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.Y() - 1};
    }
    static Point Middle(const Rectangle& r)
    {
        return Point((r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2);
    }
    static Point EntryPoint(DqaTableWin& window, USHORT entry)
    {
        return Middle(window.GetFieldList().GetEntryRect(entry));
    }
    // Presses on the entry of one list, moves past the drag distance and lets go over `to`.
    void DragEntry(DqaTableWin& from, USHORT entry, const Window& target, const Point& to)
    {
        const POINTL start = Screen(from.GetFieldList(), EntryPoint(from, entry));
        const POINTL end = Screen(target, to);
        Later();
        driver.InjectMouse(start.x, start.y, WM_BUTTON1DOWN);
        driver.InjectMouse(start.x + 10, start.y, WM_MOUSEMOVE);
        driver.AddStep([=, this] { driver.InjectMouse(end.x, end.y, WM_MOUSEMOVE); });
        driver.AddStep([=, this] { driver.InjectMouse(end.x, end.y, WM_BUTTON1UP); });
        Dispatch();
    }
    // Dispatches as a program's loop does, so that a drag's loop inside runs the steps.
    void Dispatch()
    {
        QMSG q{};
        while (WinPeekMsg(d->hab, &q, 0, 0, 0, PM_REMOVE) && q.msg != WM_QUIT)
            WinDispatchMsg(d->hab, &q);
        driver.Pump();
    }
    // A second later: a press is never taken for the second of a double click.
    void Later() { os2::testing::SetMsCount(m_clock += 1000); }
    ULONG m_clock = 100000;
    // A drag of a record made by hand, from the join view onto an entry of a list.
    USHORT DragRecord(const BYTE (&record)[DQA_TAB_DRAG_SIZE], DqaTableWin& target, USHORT entry)
    {
        return DragRecordTo(record, target.GetFieldList(), EntryPoint(target, entry));
    }
    USHORT DragRecordTo(const BYTE (&record)[DQA_TAB_DRAG_SIZE], const Window& target, const Point& to)
    {
        DragServer::Clear();
        DragServer::CopyData(record, DQA_TAB_DRAG_SIZE,
                             Exchange::RegisterFormatName(String(DQA_TAB_DRAG_FORMAT)));
        const POINTL start = Screen(*m_view, Point(700, 240));
        const POINTL end = Screen(target, to);
        Later();
        driver.InjectMouse(start.x, start.y, WM_BUTTON1DOWN);
        driver.Pump();
        driver.AddStep([=, this] { driver.InjectMouse(end.x, end.y, WM_MOUSEMOVE); });
        driver.AddStep([=, this] { driver.InjectMouse(end.x, end.y, WM_BUTTON1UP); });
        return m_view->ExecuteDrag(Pointer(), Pointer(), DRAG_MOVEABLE | DRAG_COPYABLE);
    }
    void Click(const Window& w, const Point& p, USHORT button = 1)
    {
        Later();
        const POINTL at = Screen(w, p);
        driver.InjectMouse(at.x, at.y, button == 1 ? WM_BUTTON1DOWN : WM_BUTTON2DOWN);
        driver.InjectMouse(at.x, at.y, button == 1 ? WM_BUTTON1UP : WM_BUTTON2UP);
        driver.Pump();
    }

    std::map<std::string, std::vector<DqaDesignColumn>> m_tables;
    std::unique_ptr<DqaDesignModel> m_model;
    std::unique_ptr<DqaJoinView> m_view;
    std::unique_ptr<DqaDesignGridWin> m_grid;
};

TEST_F(JoinView, TablesLineUpAndShowTheirFields)
{
    DqaTableWin* cust = m_view->AddTable(String(), String("CUST"), String());
    DqaTableWin* ord = m_view->AddTable(String(), String("ORD"), String("O"));
    DqaTableWin* empty = m_view->AddTable(String(), String("EMPTY"), String());
    driver.Pump();
    EXPECT_EQ(cust->GetPosPixel(), Point(17, 17));
    EXPECT_EQ(ord->GetPosPixel(), Point(17 + 17 + 149, 17))
        << "17 pixels right of the first one's right edge";
    EXPECT_EQ(cust->GetSizePixel(), Size(150, 200));
    EXPECT_EQ(cust->GetFieldList().GetEntryCount(), 4);
    EXPECT_STREQ(cust->GetFieldList().GetEntry(0).text.GetStr(), "*");
    EXPECT_EQ(cust->GetFieldList().GetEntry(1).key, 1);
    EXPECT_EQ(empty->GetFieldList().GetEntryCount(), 0) << "no columns, not even \"*\"";
    EXPECT_STREQ(empty->GetTable().alias.GetStr(), "EMPTY");
    EXPECT_TRUE(ord->HasOwnAlias());
    EXPECT_FALSE(cust->HasOwnAlias());
    EXPECT_EQ(m_view->FindByAlias(String("o")), ord);
    // The free area leaves the windows out, touching them along their borders.
    for (const Rectangle& free : m_view->GetFreeArea())
        for (DqaTableWin* w : {cust, ord, empty})
        {
            Rectangle overlap = free;
            overlap.Intersection(Rectangle(w->GetPosPixel(), w->GetSizePixel()));
            EXPECT_TRUE(overlap.IsEmpty() || overlap.GetWidth() <= 1 || overlap.GetHeight() <= 1);
        }
}

TEST_F(JoinView, ListsScrollByKeysAndLinesStayAtTheirEdges)
{
    for (int i = 0; i < 20; ++i)
        m_tables["WIDE"].push_back({String(("F" + std::to_string(i)).c_str()), 10, 0});
    DqaTableWin* wide = m_view->AddTable(String(), String("WIDE"), String());
    DqaTableWin* cust = m_view->AddTable(String(), String("CUST"), String());
    DragEntry(*wide, 1, cust->GetFieldList(), EntryPoint(*cust, 1));
    ASSERT_EQ(m_model->GetJoins().size(), 1u);
    DqaFieldListBox& list = wide->GetFieldList();
    const LONG row = list.GetEntryHeight();
    const LONG top = list.GetPosPixel().Y() + wide->GetPosPixel().Y();
    const LONG shown = list.GetOutputSizePixel().Height() / row;
    // Key down past the last row shown scrolls by one.
    list.SelectEntryPos(0);
    list.GrabFocus();
    for (LONG i = 0; i < shown; ++i)
        driver.Key(VK_DOWN);
    driver.Pump();
    EXPECT_EQ(list.GetSelectEntryPos(), shown);
    EXPECT_EQ(list.GetTopEntry(), 1);
    // The scrolled-away field's line leaves at the list's top minus half a row; one far below
    // at its bottom.
    EXPECT_EQ(wide->FieldY(0), top - row / 2);
    EXPECT_EQ(m_view->JoinPoints(m_model->GetJoins()[0])[0].Y(), top + row / 2);
    EXPECT_EQ(wide->FieldY(20), top + list.GetOutputSizePixel().Height());
    driver.Key(VK_UP);
    driver.Pump();
    EXPECT_EQ(list.GetSelectEntryPos(), shown - 1);
    EXPECT_EQ(list.GetTopEntry(), 1);
}

TEST_F(JoinView, JoinsAreMadeByDraggingAFieldOntoAnother)
{
    DqaTableWin* cust = m_view->AddTable(String(), String("CUST"), String());
    DqaTableWin* ord = m_view->AddTable(String(), String("ORD"), String());
    driver.Pump();
    DragEntry(*ord, 2, ord->GetFieldList(), EntryPoint(*cust, 1)); // onto its own list: another field
    DragEntry(*ord, 2, cust->GetFieldList(), EntryPoint(*cust, 1));
    DragEntry(*ord, 2, cust->GetFieldList(), EntryPoint(*cust, 1));  // the same join again
    DragEntry(*ord, 2, cust->GetFieldList(), EntryPoint(*cust, 0));  // "*" takes none
    DragEntry(*cust, 1, cust->GetFieldList(), EntryPoint(*cust, 2)); // within one window
    ASSERT_EQ(m_model->GetJoins().size(), 3u);
    const DqaDesignJoin& join = m_model->GetJoins()[1];
    EXPECT_EQ(join.window0, 1u);
    EXPECT_EQ(join.position0, 2);
    EXPECT_STREQ(join.field0.GetStr(), "CUST");
    EXPECT_EQ(join.window1, 0u);
    EXPECT_STREQ(join.field1.GetStr(), "ID");
    EXPECT_EQ(m_model->GetJoins()[2].window0, m_model->GetJoins()[2].window1);
    EXPECT_STREQ(
        m_model->ComposeSql().GetStr(),
        "SELECT * FROM CUST,ORD WHERE ORD.CUST = ORD.ID AND ORD.CUST = CUST.ID AND CUST.ID = CUST.NAME");
    // The line leaves the right window from its left edge towards the other's right edge.
    const std::vector<Point> line = m_view->JoinPoints(join);
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line[0].X(), ord->GetPosPixel().X());
    EXPECT_EQ(line[1].X(), ord->GetPosPixel().X() - 14);
    EXPECT_EQ(line[3].X(), cust->GetPosPixel().X() + 149);
    EXPECT_EQ(line[0].Y(), ord->FieldY(2));
    // Its description within 5 pixels of an end, not at 6.
    const std::string text = m_view->JoinTextAt(Point(line[3].X() + 5, line[3].Y())).GetStr();
    EXPECT_EQ(text, "Verbindung:\nvon: Tabelle ORD Feld CUST\nnach: Tabelle CUST Feld ID");
    EXPECT_STREQ(m_view->JoinTextAt(Point(line[3].X() + 6, line[3].Y())).GetStr(), "");
    // A double click at the end shows it in an information box.
    const Point end = m_view->OutputToScreenPixel(line[3]);
    const LONG y = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - end.Y() - 1;
    const std::size_t shown = FwApp::Get().GetShownBoxes().size();
    Later();
    for (ULONG msg : {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DOWN, WM_BUTTON1UP})
        driver.InjectMouse(end.X() + 4, y, msg);
    driver.Pump();
    ASSERT_EQ(FwApp::Get().GetShownBoxes().size(), shown + 1);
    EXPECT_EQ(FwApp::Get().GetShownBoxes().back(), text);
    // Scrolling moves the windows, and the design keeps where they are.
    m_view->Scroll(30, TRUE);
    EXPECT_EQ(cust->GetPosPixel().X(), 17 - 30);
    EXPECT_EQ(m_model->GetTables()[1].rect.Left(), ord->GetPosPixel().X());
    m_view->Scroll(-30, TRUE);
    m_view->Invalidate();
    driver.Pump();
    Screenshot("design-joins.png");
}

TEST_F(JoinView, DropsOfRecordsTheViewNeverGaveAreRefused)
{
    DqaTableWin* cust = m_view->AddTable(String(), String("CUST"), String());
    DqaTableWin* ord = m_view->AddTable(String(), String("ORD"), String());
    DqaDesignModel otherModel({}, false);
    DqaJoinView other(m_appWindow.get(), otherModel);
    other.SetPosSizePixel(Point(0, 0), Size(10, 10));
    DqaTableWin* foreign = other.AddTable(String(), String("X"), String());
    ASSERT_NE(foreign->GetDragId(), ord->GetDragId());
    driver.Pump();
    BYTE good[DQA_TAB_DRAG_SIZE];
    ord->GetFieldList().MakeDragRecord(2, good);
    const auto withId = [&](ULONG id, LONG position)
    {
        DqaTabDragInfo info;
        ULONG ignored = 0;
        UnpackTabDragInfo(good, info, ignored);
        info.position = position;
        std::array<BYTE, DQA_TAB_DRAG_SIZE> record{};
        PackTabDragInfo(info, id, *reinterpret_cast<BYTE(*)[DQA_TAB_DRAG_SIZE]>(record.data()));
        return record;
    };
    struct Case
    {
        const char* name;
        std::array<BYTE, DQA_TAB_DRAG_SIZE> record;
    };
    const Case refused[] = {
        {"another view's window", withId(foreign->GetDragId(), 0)},
        {"no window", withId(0, 2)},
        {"an id never given", withId(ord->GetDragId() + 1000, 2)},
        {"a place beyond the list", withId(ord->GetDragId(), 4)},
        {"a negative place", withId(ord->GetDragId(), -1)},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        const auto& record = *reinterpret_cast<const BYTE(*)[DQA_TAB_DRAG_SIZE]>(c.record.data());
        EXPECT_EQ(DragRecord(record, *cust, 1), 0);
        // Nor does the grid take it.
        EXPECT_EQ(DragRecordTo(record, *m_grid, Point(100, 60)), 0);
    }
    EXPECT_TRUE(m_model->GetJoins().empty());
    EXPECT_STREQ(m_model->GetFields()[0].field.GetStr(), "");
    EXPECT_NE(DragRecordTo(good, *m_grid, Point(100, 60)), 0) << "the grid takes the view's own";
    EXPECT_STREQ(m_model->GetFields()[0].field.GetStr(), "CUST");
    // A record full of letters: the name is its first 31, and the join takes the window's own name.
    BYTE noisy[DQA_TAB_DRAG_SIZE];
    std::memcpy(noisy, good, sizeof noisy);
    std::memset(noisy, 'A', 128);
    DqaTabDragInfo info;
    ULONG id = 0;
    UnpackTabDragInfo(noisy, info, id);
    EXPECT_EQ(info.field.Len(), 31);
    EXPECT_EQ(info.qualifier.Len(), 31);
    // A long name is cut to 31 characters, the 32nd byte a NUL.
    DqaTabDragInfo longName = info;
    longName.table = String("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    BYTE packed[DQA_TAB_DRAG_SIZE];
    PackTabDragInfo(longName, 7, packed);
    EXPECT_EQ(packed[31], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed)), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    EXPECT_EQ(id, ord->GetDragId());
    EXPECT_NE(DragRecord(noisy, *cust, 1), 0);
    ASSERT_EQ(m_model->GetJoins().size(), 1u);
    EXPECT_STREQ(m_model->GetJoins()[0].field0.GetStr(), "CUST");
    // A closed window's id is gone with it.
    FwApp::Get().QueueBoxAnswer(RET_YES);
    ASSERT_TRUE(m_view->RemoveTable(String("ORD")));
    EXPECT_TRUE(m_model->GetJoins().empty());
    EXPECT_EQ(DragRecord(good, *cust, 1), 0);
}

TEST_F(JoinView, WindowsMoveAndResizeByTheMouse)
{
    DqaTableWin* cust = m_view->AddTable(String(), String("CUST"), String());
    driver.Pump();
    // The title drags the window; a corner resizes it with the opposite corner kept.
    const POINTL title = Screen(cust->GetTitle(), Point(20, 5));
    Later();
    driver.InjectMouse(title.x, title.y, WM_BUTTON1DOWN);
    driver.Pump();
    driver.InjectMouse(title.x + 40, title.y - 30, WM_MOUSEMOVE);
    driver.InjectMouse(title.x + 40, title.y - 30, WM_BUTTON1UP);
    driver.Pump();
    EXPECT_EQ(cust->GetPosPixel(), Point(57, 47));
    EXPECT_EQ(m_model->GetTables()[0].rect, Rectangle(Point(57, 47), Size(150, 200)));
    const POINTL corner = Screen(*cust, Point(1, 1));
    Later();
    driver.InjectMouse(corner.x, corner.y, WM_BUTTON1DOWN);
    driver.Pump();
    driver.InjectMouse(corner.x - 20, corner.y + 10, WM_MOUSEMOVE);
    driver.InjectMouse(corner.x - 20, corner.y + 10, WM_BUTTON1UP);
    driver.Pump();
    // The top-left follows the pointer (about 20 left and 10 up), the bottom-right stays.
    EXPECT_NEAR(cust->GetPosPixel().X(), 37, 1);
    EXPECT_NEAR(cust->GetPosPixel().Y(), 37, 1);
    EXPECT_EQ(cust->GetPosPixel().X() + cust->GetSizePixel().Width(), 57 + 150);
    EXPECT_EQ(cust->GetPosPixel().Y() + cust->GetSizePixel().Height(), 47 + 200);
    // Released left of the view: at x 0.
    Later();
    const POINTL again = Screen(cust->GetTitle(), Point(20, 5));
    driver.InjectMouse(again.x, again.y, WM_BUTTON1DOWN);
    driver.Pump();
    driver.InjectMouse(again.x - 100, again.y, WM_MOUSEMOVE);
    driver.InjectMouse(again.x - 100, again.y, WM_BUTTON1UP);
    driver.Pump();
    EXPECT_EQ(cust->GetPosPixel().X(), 0);
    EXPECT_FALSE(m_view->IsTracking());
    // Over an edge the pointer shows the edges a press would move.
    const Size size = cust->GetOutputSizePixel();
    const struct
    {
        Point at;
        PointerStyle style;
    } edges[] = {
        {Point(1, 100), 6},
        {Point(size.Width() - 1, 100), 6},
        {Point(60, 1), 7},
        {Point(60, size.Height() - 1), 7},
        {Point(1, 1), 9},
        {Point(size.Width() - 1, size.Height() - 1), 9},
        {Point(1, size.Height() - 1), 8},
        {Point(size.Width() - 1, 1), 8},
    };
    for (const auto& e : edges)
    {
        SCOPED_TRACE(std::to_string(e.at.X()) + "," + std::to_string(e.at.Y()));
        const POINTL at = Screen(*cust, e.at);
        driver.InjectMouse(at.x, at.y, WM_MOUSEMOVE);
        driver.Pump();
        EXPECT_TRUE(cust->GetPointer() == Pointer(e.style));
    }
}

TEST_F(JoinView, RemovingATableTakesItsJoinsAndColumns)
{
    DqaTableWin* cust = m_view->AddTable(String(), String("CUST"), String());
    DqaTableWin* ord = m_view->AddTable(String(), String("ORD"), String());
    DqaTableWin* third = m_view->AddTable(String(), String("CUST"), String());
    DragEntry(*ord, 2, cust->GetFieldList(), EntryPoint(*cust, 1));
    DragEntry(*third, 1, ord->GetFieldList(), EntryPoint(*ord, 1));
    DqaTabDragInfo field;
    ASSERT_TRUE(m_model->FindField(1, String("AMOUNT"), field));
    m_grid->GetGrid().PlaceField(field, -1, true);
    ASSERT_TRUE(m_model->FindField(2, String("NAME"), field));
    m_grid->GetGrid().PlaceField(field, -1, true);
    ASSERT_EQ(m_model->GetJoins().size(), 2u);
    FwApp::Get().QueueBoxAnswer(RET_NO);
    EXPECT_FALSE(m_view->RemoveTable(String("ORD"))) << "answered No";
    FwApp::Get().QueueBoxAnswer(RET_YES);
    EXPECT_TRUE(m_view->RemoveTable(String("ord")));
    EXPECT_TRUE(m_model->GetJoins().empty());
    ASSERT_EQ(m_view->GetTableWindows().size(), 2u);
    EXPECT_TRUE(cust->IsActive()) << "the first remaining window";
    EXPECT_EQ(third->GetIndex(), 1u);
    EXPECT_STREQ(m_model->GetFields()[0].field.GetStr(), "") << "the column stays, free";
    EXPECT_EQ(m_model->GetFields()[1].window, 1u);
    EXPECT_STREQ(m_model->ComposeSql().GetStr(), "SELECT CUST_1.NAME FROM CUST,CUST CUST_1");
    EXPECT_FALSE(m_view->RemoveTable(String("ORD")));
    // The close button removes its own window once the button's click is over.
    FwApp::Get().QueueBoxAnswer(RET_YES);
    driver.Pump();
    Click(third->GetCloseButton(), Point(3, 3));
    driver.Pump();
    ASSERT_EQ(m_view->GetTableWindows().size(), 1u);
    EXPECT_STREQ(m_model->ComposeSql().GetStr(), "SELECT * FROM CUST");
}

TEST_F(JoinView, GridEditingChangesTheComposedStatement)
{
    DqaTableWin* cust = m_view->AddTable(String(), String("CUST"), String());
    driver.Pump();
    // A double click places a field; a drag onto a column overwrites it, keeping its criteria.
    const POINTL name = Screen(cust->GetFieldList(), EntryPoint(*cust, 2));
    Later();
    driver.InjectMouse(name.x, name.y, WM_BUTTON1DOWN);
    driver.InjectMouse(name.x, name.y, WM_BUTTON1UP);
    driver.InjectMouse(name.x, name.y, WM_BUTTON1DOWN);
    driver.InjectMouse(name.x, name.y, WM_BUTTON1UP);
    driver.Pump();
    ASSERT_STREQ(m_model->GetFields()[0].field.GetStr(), "NAME");
    DqaDesignGridWin& grid = *m_grid;
    Click(grid, Middle(grid.GetCellRect(4, 1)));
    ASSERT_EQ(grid.GetGrid().GetEditColumn(), 1);
    driver.Type("Ann%");
    driver.Key(VK_NEWLINE);
    driver.Pump();
    EXPECT_EQ(grid.GetGrid().GetEditColumn(), 0) << "Return ends the editing";
    EXPECT_STREQ(m_model->ComposeSql().GetStr(), "SELECT NAME FROM CUST WHERE  NAME LIKE 'Ann%'");
    // The sort row cycles and leaves an open editor open.
    Click(grid, Middle(grid.GetCellRect(5, 1)));
    driver.Type("Bob");
    Click(grid, Middle(grid.GetCellRect(2, 1)));
    EXPECT_EQ(grid.GetGrid().GetEditColumn(), 1);
    // Cursor up from the second criterion goes to the first, and from there to the third.
    driver.Key(VK_UP);
    driver.Key(VK_UP);
    driver.Pump();
    EXPECT_EQ(grid.GetGrid().GetEditRow(), 6);
    driver.Type("Eve");
    driver.Key(VK_DOWN);
    driver.Pump();
    EXPECT_EQ(grid.GetGrid().GetEditRow(), 4);
    // Tab goes on to the next column, after the last back to the first.
    driver.Key(VK_TAB);
    driver.Pump();
    EXPECT_EQ(grid.GetGrid().GetEditColumn(), 2);
    driver.Key(VK_BACKTAB, KC_SHIFT);
    driver.Key(VK_BACKTAB, KC_SHIFT);
    driver.Pump();
    EXPECT_EQ(grid.GetGrid().GetEditColumn(), grid.GetGrid().GetColumnCount());
    Click(grid, Middle(grid.GetCellRect(1, 1))); // a click outside the criteria ends it
    EXPECT_EQ(grid.GetGrid().GetEditColumn(), 0);
    EXPECT_STREQ(m_model->ComposeSql().GetStr(),
                 "SELECT NAME FROM CUST WHERE  NAME LIKE 'Ann%' OR NAME = 'Bob' OR NAME = 'Eve' "
                 "ORDER BY CUST.NAME ASC");
    DragEntry(*cust, 3, grid, Middle(grid.GetCellRect(0, 1)));
    EXPECT_STREQ(m_model->GetFields()[0].field.GetStr(), "CITY");
    EXPECT_STREQ(m_model->GetFields()[0].criteria[1].GetStr(), "Bob");
    EXPECT_EQ(m_model->GetFields()[0].sort, 1);
    DragEntry(*cust, 3, grid, Middle(grid.GetCellRect(0, 0))); // the row titles take none
    EXPECT_STREQ(m_model->GetFields()[1].field.GetStr(), "");
    // The visible mark toggles; the header's question answered No keeps the column.
    Click(grid, Middle(grid.GetCellRect(3, 1)));
    EXPECT_FALSE(m_model->GetFields()[0].visible);
    FwApp::Get().QueueBoxAnswer(RET_NO);
    Click(grid, Middle(grid.GetCellRect(-1, 1)), 2);
    EXPECT_STREQ(m_model->GetFields()[0].field.GetStr(), "CITY");
    Click(grid, Middle(grid.GetCellRect(3, 1)));
    grid.Invalidate();
    driver.Pump();
    Screenshot("design-grid.png");
    // The row titles stand on the grey of their cells: no white box behind a title.
    for (LONG row = 0; row < DQA_GRID_ROWS; ++row)
    {
        const Rectangle cell = grid.GetCellRect(row, 0);
        LONG white = 0;
        for (LONG y = cell.Top() + 1; y < cell.Bottom(); ++y)
            for (LONG x = cell.Left() + 1; x < cell.Right(); ++x)
            {
                const Point s = grid.OutputToScreenPixel(Point(x, y));
                white += os2::testing::ProbeScreen(s.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) -
                                                              s.Y() - 1) == 0xFFFFFF;
            }
        EXPECT_EQ(white, 0) << "row " << row;
    }
    FwApp::Get().QueueBoxAnswer(RET_YES);
    Click(grid, Middle(grid.GetCellRect(-1, 1)), 2);
    EXPECT_STREQ(m_model->GetFields()[0].field.GetStr(), "");
}
TEST_F(JoinView, AScrolledGridMapsPressesAndItsEditorToTheCellsShown)
{
    m_view->AddTable(String(), String("CUST"), String());
    driver.Pump();
    DqaDesignGridWin& grid = *m_grid;
    // Rows scrolled by three and columns past the box's width: the cells move with the box.
    grid.SetPosSizePixel(Point(0, 266), Size(300, 120));
    grid.GetGrid().AppendColumns(8);
    grid.RepaintAll();
    driver.Pump();
    ASSERT_EQ(grid.GetColumnCount(), grid.GetGrid().GetColumnCount() + 1) << "a box column per grid column";
    grid.SetTopRow(3);
    driver.Pump();
    EXPECT_TRUE(grid.GetCellRect(1, 1).IsEmpty()) << "scrolled away";
    const Rectangle cell = grid.GetCellRect(5, 1);
    ASSERT_FALSE(cell.IsEmpty());
    EXPECT_EQ(cell.Top(), grid.GetTitleHeight() + 2 * grid.GetDataRowHeight());
    LONG row = 0;
    USHORT column = 0;
    ASSERT_TRUE(grid.CellAt(Middle(cell), row, column));
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 1);
    ASSERT_TRUE(grid.CellAt(Middle(grid.GetCellRect(-1, 2)), row, column));
    EXPECT_EQ(row, -1) << "the titles stay the header";
    EXPECT_EQ(column, 2);
    Click(grid, Middle(cell));
    EXPECT_EQ(grid.GetGrid().GetEditRow(), 5);
    EXPECT_EQ(grid.GetGrid().GetEditColumn(), 1);
    EXPECT_TRUE(grid.GetEditor().IsVisible());
    EXPECT_TRUE(cell.IsInside(grid.GetEditor().GetPosPixel())) << "the editor lies over its cell";
    // Fewer columns again: the box drops its surplus ones.
    m_model->GetFields().resize(2);
    grid.RepaintAll();
    EXPECT_EQ(grid.GetColumnCount(), 3);
}
} // namespace
