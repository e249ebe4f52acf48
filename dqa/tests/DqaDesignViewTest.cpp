// The graphic design view on a query document of dBase tables: a statement read into it shows
// its table windows, grid columns and the reading's boxes; the clear slot, the document's hints
// and the splitter's layout.
#include "dqa/DqaAddTableDlg.h"
#include "dqa/DqaQueryDesignWin.h"
#include "dqa/DqaQueryGraphicDesignViewSh.h"
#include "dqa/DqaTableWin.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/fw/FwItem.h"
#include "dqa/host/fw/FwSlot.h"
#include "dqa/tests/DqaTestSupport.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinSysValues.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

class DesignView : public DqaTest
{
public:
    void SetUp() override
    {
        DqaTest::SetUp();
        StoreDbfSource("Shop", "shop");
        const std::string folder = MakeFolder("shop");
        String error;
        ASSERT_TRUE(DqdbDbfFile::Create(
            folder + "/CUST.DBF",
            {{String("ID"), 'N', 4, 0, 0}, {String("NAME"), 'C', 10, 0, 0}, {String("CITY"), 'C', 10, 0, 0}},
            false, error));
        ASSERT_TRUE(DqdbDbfFile::Create(
            folder + "/ORD.DBF",
            {{String("ID"), 'N', 4, 0, 0}, {String("CUST"), 'N', 4, 0, 0}, {String("AMOUNT"), 'N', 8, 2, 0}},
            false, error));
        m_object = std::make_unique<DqaObject>();
        const String shop("Shop");
        const String statement("SELECT * FROM CUST");
        ASSERT_TRUE(m_object->ShowDataSource(nullptr, 0, 3, TRUE, &shop, &statement, 0));
        m_document = m_object->GetQueryDocument();
        ASSERT_NE(m_document, nullptr);
        m_frame = m_object->GetQueryFrame();
        ASSERT_NE(m_frame, nullptr);
        m_frame->GetWindow().SetPosSizePixel(Point(0, 0), Size(800, 600));
    }
    void TearDown() override
    {
        m_view.reset();
        m_object.reset();
        DqaTest::TearDown();
    }
    // The view over the document's statement (run first), with the boxes it showed.
    std::vector<std::string> Open(const char* sql, bool native = false)
    {
        m_view.reset();
        EXPECT_TRUE(m_document->SetSqlAndExecute(String(sql))) << sql;
        m_document->SetNativeSql(native);
        const std::size_t before = FwApp::Get().GetShownBoxes().size();
        m_view.reset(static_cast<DqaQueryGraphicDesignViewSh*>(CreateDesignViewShell(m_frame, nullptr)));
        driver.Pump();
        const auto& boxes = FwApp::Get().GetShownBoxes();
        return std::vector<std::string>(boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end());
    }
    DqaQueryDesignWin& Window() { return m_view->GetWindow(); }
    std::vector<std::string> Aliases()
    {
        std::vector<std::string> aliases;
        for (const auto& window : Window().GetJoinView().GetTableWindows())
            aliases.push_back(window->GetTable().alias.GetStr());
        return aliases;
    }

    std::unique_ptr<DqaObject> m_object;
    DqaQueryDocSh* m_document = nullptr;
    FwViewFrame* m_frame = nullptr;
    std::unique_ptr<DqaQueryGraphicDesignViewSh> m_view;
};

TEST_F(DesignView, AStatementShowsItsWindowsAndTheReadingsBoxes)
{
    const struct
    {
        const char* sql;
        bool native;
        std::vector<std::string> aliases;
        std::vector<std::string> boxes;
        const char* composed;
    } cases[] = {
        {"SELECT * FROM CUST", false, {"CUST"}, {}, "SELECT ID,NAME,CITY FROM \"CUST\""},
        {"SELECT C.NAME, O.AMOUNT FROM CUST C, ORD O WHERE C.ID = O.CUST ORDER BY O.AMOUNT DESC",
         false,
         {"C", "O"},
         {},
         "SELECT \"C\".\"NAME\",\"O\".\"AMOUNT\" FROM \"CUST\" C,\"ORD\" O WHERE \"C\".\"ID\" = "
         "\"O\".\"CUST\" "
         "ORDER BY \"O\".\"AMOUNT\" DESC"},
        {"SELECT * FROM CUST C, ORD O WHERE C.ID = O.CUST AND C.CITY = 'Bonn' OR C.CITY = 'Kiel'",
         false,
         {"C", "O"},
         {"Joins cannot be shown together with more than one criteria row."},
         nullptr},
        {"SELECT * FROM CUST WHERE NAME IS NULL",
         false,
         {"CUST"},
         {"A part of the statement cannot be shown in the design."},
         "SELECT ID,NAME,CITY FROM \"CUST\""},
        {"SELECT * FROM CUST",
         true,
         {},
         {"The statement was entered directly; the design does not show it."},
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Open(c.sql, c.native), c.boxes);
        EXPECT_EQ(Aliases(), c.aliases);
        if (c.composed)
        {
            EXPECT_STREQ(Window().GetModel().GetLastStatement().GetStr(), c.composed);
        }
        EXPECT_FALSE(m_document->IsNativeSql()) << "the statement belongs to the design now";
    }
    // A statement that places no field leaves no column to drop on; a double click still places
    // the field, in the first of 5 new columns.
    Open("SELECT * FROM CUST WHERE NAME IS NULL", true);
    EXPECT_EQ(Window().GetGrid().GetGrid().GetColumnCount(), 0);
    EXPECT_FALSE(Window().GetGrid().GetGrid().AcceptsDrop(1));
    Window().GetJoinView().AddTable(String(), String("ORD"), String());
    DqaTabDragInfo info;
    ASSERT_TRUE(Window().GetModel().FindField(0, String("AMOUNT"), info));
    Window().GetJoinView().PlaceField(info);
    EXPECT_EQ(Window().GetGrid().GetGrid().GetColumnCount(), 5);
    EXPECT_STREQ(Window().GetModel().GetFields()[0].field.GetStr(), "AMOUNT");
    Open("SELECT C.NAME, O.AMOUNT FROM CUST C, ORD O WHERE C.ID = O.CUST AND C.CITY = 'Bonn'");
    ASSERT_EQ(Window().GetModel().GetJoins().size(), 1u);
    EXPECT_STREQ(Window().GetModel().GetFields()[2].criteria[0].GetStr(), "'Bonn'");
    Screenshot("design-view.png");
    // The join view, splitter, grid, scroll bars and tab bar side by side; the tabs fit the bar.
    EXPECT_GE(ExpectChildrenApart(Window()).size(), 6u);
    EXPECT_LE(Window().GetTabBar().GetTabsWidth(), Window().GetTabBar().GetSizePixel().Width());
}

TEST_F(DesignView, TheClearSlotHintsAndLayout)
{
    Open("SELECT NAME FROM CUST");
    // The first layout splits the height above the scroll bar's in the middle.
    const Size size = Window().GetOutputSizePixel();
    const LONG split = Window().GetSplitter().GetPosPixel().Y();
    EXPECT_EQ(Window().GetSplitPos(), -1);
    EXPECT_NEAR(split, size.Height() / 2, 16);
    EXPECT_EQ(Window().GetGrid().GetPosPixel().Y(), split + 3);
    // The splitter moved: the join view above it, the grid below.
    Window().GetSplitter().SetSplitPosPixel(100);
    Window().GetSplitter().Split();
    EXPECT_EQ(Window().GetSplitPos(), 100);
    EXPECT_EQ(Window().GetGrid().GetPosPixel().Y(), 103);
    // The join view leaves the scroll bar's width below and right of it.
    const LONG d = size.Width() - Window().GetJoinView().GetSizePixel().Width();
    EXPECT_EQ(Window().GetJoinView().GetSizePixel().Height(), 100 - d);
    EXPECT_EQ(Window().GetGrid().GetSizePixel().Height(), Window().GetTabBar().GetPosPixel().Y() - 103);
    // A statement run in the document is read into the design.
    ASSERT_TRUE(m_document->SetSqlAndExecute(String("SELECT ID FROM ORD")));
    EXPECT_EQ(Aliases(), std::vector<std::string>{"ORD"});
    EXPECT_STREQ(Window().GetModel().GetFields()[0].field.GetStr(), "ID");
    // A save composes the design into the document first.
    Window().GetModel().GetFields()[0].criteria[0] = String("> 3");
    m_document->Broadcast(FwHint(DQA_HINT_SAVING));
    EXPECT_STREQ(m_document->GetSqlText().GetStr(), "SELECT \"ID\" FROM \"ORD\" WHERE  \"ID\" > 3");
    EXPECT_EQ(m_document->GetLayoutRecordCount(), 1u);
    // Sending composes too; a statement hint opens an open add-table dialog anew.
    Window().GetModel().GetFields()[0].criteria[0] = String("> 4");
    m_document->Broadcast(FwHint(DQA_HINT_SENDING));
    EXPECT_STREQ(m_document->GetSqlText().GetStr(), "SELECT \"ID\" FROM \"ORD\" WHERE  \"ID\" > 4");
    Window().OpenAddTable();
    ASSERT_NE(Window().GetAddTable(), nullptr);
    m_document->Broadcast(FwHint(DQA_HINT_STATEMENT));
    EXPECT_NE(Window().GetAddTable(), nullptr);
    EXPECT_STREQ(Window().GetModel().GetFields()[0].criteria[0].GetStr(), "> 4")
        << "the design's own statement is not read again";
    Window().CloseAddTable();
    // Add table stays available while the database takes native texts.
    FwSlotStateSet states;
    states.Ask(12135);
    DqaQueryGraphicDesignViewSh::GetState(m_view.get(), states);
    EXPECT_FALSE(states.IsDisabled(12135));
    // Clear: no table, 5 free columns, no statement.
    FwRequest clear(12133, 1, 0, nullptr);
    DqaQueryGraphicDesignViewSh::Execute(m_view.get(), clear);
    EXPECT_TRUE(clear.IsDone());
    EXPECT_TRUE(Aliases().empty());
    EXPECT_EQ(Window().GetModel().GetFields().size(), 5u);
    EXPECT_STREQ(m_document->GetSqlText().GetStr(), "");
    EXPECT_STREQ(Window().GetModel().ComposeSql().GetStr(), "");
}
TEST_F(DesignView, AltKeysAndTabsSwitchPagesAfterComposing)
{
    Open("SELECT NAME FROM CUST");
    FwTabBar& tabs = Window().GetTabBar();
    ASSERT_EQ(tabs.GetPageCount(), 2);
    EXPECT_EQ(tabs.GetPageId(0), 121);
    EXPECT_EQ(tabs.GetCurPageId(), 120) << "the design's page";
    const auto dispatch = [](QMSG& q) { Application::DispatchQueueMessage(q); };
    const struct
    {
        char key;
        const char* criterion;
        USHORT page;
    } cases[] = {{'1', "'Ann'", 121}, {'2', "'Bob'", 120}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        Window().GetModel().GetFields()[0].criteria[0] = String(c.criterion);
        Window().GetGrid().GrabFocus();
        driver.Pump(dispatch);
        driver.Char(c.key, KC_ALT);
        driver.Pump(dispatch);
        EXPECT_EQ(tabs.GetCurPageId(), c.page);
        EXPECT_EQ(m_frame->GetViewId(), c.page) << "the frame shows the page's view";
        EXPECT_EQ(std::string(m_document->GetSqlText().GetStr()),
                  std::string("SELECT \"NAME\" FROM \"CUST\" WHERE  \"NAME\" = ") + c.criterion)
            << "composed before the switch";
    }
    // A click on the first tab.
    const Rectangle first = tabs.GetPageRect(0);
    const Point s = tabs.OutputToScreenPixel(Point(first.Left() + 4, first.Top() + 4));
    const LONG y = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.Y() - 1;
    driver.InjectMouse(s.X(), y, WM_BUTTON1DOWN);
    driver.InjectMouse(s.X(), y, WM_BUTTON1UP);
    driver.Pump(dispatch);
    // The click lands on the tabs of the design view the frame now shows, which gives way to the
    // browse view.
    EXPECT_EQ(m_frame->GetViewId(), 121);
    Screenshot("design-tabs.png");
}

TEST_F(DesignView, TheAddTableDialogAddsTablesOfAnySource)
{
    StoreDbfSource("Other", "other");
    String error;
    ASSERT_TRUE(DqdbDbfFile::Create(MakeFolder("other") + "/ITEMS.DBF", {{String("NO"), 'N', 4, 0, 0}}, false,
                                    error));
    Open("SELECT * FROM CUST");
    FwRequest open(12135, 1, 0, nullptr);
    DqaQueryGraphicDesignViewSh::Execute(m_view.get(), open);
    DqaAddTableDlg* dialog = Window().GetAddTable();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetSourceList().GetEntryCount(), 3);
    EXPECT_STREQ(dialog->GetSourceList().GetSelectEntry().GetStr(), "Shop");
    ASSERT_EQ(dialog->GetTableList().GetEntryCount(), 2);
    EXPECT_STREQ(dialog->GetTableList().GetSelectEntry().GetStr(), "CUST");
    dialog->GetTableList().SelectEntryPos(1);
    dialog->GetAddButton().Click();
    // Another source: its tables, added with its name as qualifier.
    driver.Pump();
    dialog->GetSourceList().SelectEntryPos(dialog->GetSourceList().GetEntryPos(String("Other")));
    dialog->SourceSelected(&dialog->GetSourceList());
    ASSERT_STREQ(dialog->GetChosenSource().GetStr(), "Other");
    ASSERT_EQ(dialog->GetTableList().GetEntryCount(), 1);
    dialog->GetAddButton().Click();
    EXPECT_EQ(Aliases(), (std::vector<std::string>{"CUST", "ORD", "ITEMS"}));
    EXPECT_STREQ(Window().GetJoinView().GetTableWindows()[2]->GetTable().qualifier.GetStr(), "Other");
    driver.Pump();
    Screenshot("design-add-table.png");
    // Nothing selected: nothing added.
    dialog->GetTableList().SetNoSelection();
    dialog->GetAddButton().Click();
    EXPECT_EQ(Window().GetJoinView().GetTableWindows().size(), 3u);
    // Closed by itself, the dialog is deleted once its handler is done.
    dialog->Close();
    EXPECT_EQ(Window().GetAddTable(), dialog);
    QMSG q;
    while (WinPeekMsg(d->hab, &q, 0, 0, 0, PM_REMOVE))
        Application::DispatchQueueMessage(q);
    EXPECT_EQ(Window().GetAddTable(), nullptr);
}
} // namespace
