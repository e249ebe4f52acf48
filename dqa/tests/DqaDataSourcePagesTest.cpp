// The data-source property pages on their own: what each shows of an item set and what it puts
// back after the user's changes, the driver page following the type, the browse button.
#include "dqa/DqaConnectString.h"
#include "dqa/DqaDataSourceTabDlg.h"
#include "dqa/DqaDriverPages.h"
#include "dqa/DqaGeneralPage.h"
#include "dqa/DqaOptionLists.h"
#include "dqa/DqaSourceChoiceDlg.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/fw/FwItemSet.h"
#include "dqa/host/fw/tests/FwPageInput.h"
#include "dqa/tests/DqaTestSupport.h"
#include "gui/app/MessBox.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/ListBox.h"

#include "os2/testing/GpiTesting.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace
{
// Open builds the dialog over a connect string, General and Driver reach its pages, and Output
// lists what was put back. The accessors work on the dialog of the last Open, so Open has to come
// first.
class DataSourcePages : public DqaTest
{
protected:
    void SetUp() override
    {
        DqaTest::SetUp();
        MakeAppWindow();
    }
    void TearDown() override
    {
        // The dialog was built over m_set and under the application window, so it goes first, then
        // the set, and the base class's own state last.
        m_dialog.reset();
        m_set.reset();
        DqaTest::TearDown();
    }
    // The dialog over the string's items with its general page shown.
    DqaDataSourceTabDlg& Open(const char* connect, bool editable = true)
    {
        m_set = std::make_unique<FwItemSet>(DqaConnectString::GetPool());
        DqaConnectString::ParseConnectString(String(connect), *m_set);
        // The name and whether it can be edited are not taken from the connect string, so they
        // join the parsed items before the dialog is built.
        m_set->Put(FwStringItem(DQA_KEY_NAME, String("Src")));
        m_set->Put(FwBoolItem(DQA_KEY_NAME_EDITABLE, editable));
        m_dialog = std::make_unique<DqaDataSourceTabDlg>(m_appWindow.get(), *m_set);
        // A page object is made when its tab is first shown; until then GetTabPage gives null, and
        // General would dereference that.
        m_dialog->SetCurPageId(DQA_PAGE_GENERAL);
        return *m_dialog;
    }
    DqaGeneralPage& General()
    {
        return *static_cast<DqaGeneralPage*>(m_dialog->GetTabPage(DQA_PAGE_GENERAL));
    }
    DqaDriverPage& Driver(USHORT id)
    {
        // The type may have brought the page in already. For a type the engine does not have, such
        // as TXT, the page is added by hand, so it can be tested all the same.
        if (!m_dialog->HasTabPage(id))
            m_dialog->AddDriverPage(id);
        m_dialog->SetCurPageId(id);
        return *static_cast<DqaDriverPage*>(m_dialog->GetTabPage(id));
    }
    static void Type(Window* window, const char* text) { fwtest::Type(window, text); }
    static void Click(Window* window, BOOL check) { fwtest::Click(window, check); }
    static void Choose(Window* window, const char* entry) { fwtest::Choose(window, entry); }
    // The output items: "which=value;" in which-id order.
    std::string Output()
    {
        m_dialog->FillOutputItemSet();
        std::string text;
        // An id without an item is passed over, so an empty text means that no page put anything
        // back.
        for (USHORT which = DQA_KEY_FIRST; which <= DQA_KEY_LAST; ++which)
            if (const FwItem* item = m_dialog->GetOutputItemSet().GetItem(which, FALSE))
                text += std::to_string(which) + "=" + item->GetValueText().GetStr() + ";";
        return text;
    }

    std::unique_ptr<FwItemSet> m_set;
    std::unique_ptr<DqaDataSourceTabDlg> m_dialog;
};

TEST_F(DataSourcePages, TheGeneralPagePutsWhatChangedAndTheTypeChoosesTheDriverPage)
{
    const struct
    {
        const char* name;
        const char* connect;
        std::function<void(DqaGeneralPage&)> act;
        const char* output;
        // 0 means that no driver page belongs to the type; the dialog then has the general tab
        // alone, one page instead of two.
        USHORT driverPage;
    } cases[] = {
        {"untouched", "typ=DBF;dsn=C:\\A;", [](DqaGeneralPage&) {}, "", DQA_PAGE_DBF},
        {"a type in other case", "typ=odbc;dsn=S;", [](DqaGeneralPage&) {}, "", DQA_PAGE_ODBC},
        {"a description and the blanks before it go", "typ=DBF;dsn=C:\\A;",
         [](DqaGeneralPage& p) { Type(&p.GetSourceEdit(), "Sales  (the sales figures)"); }, "2=Sales;",
         DQA_PAGE_DBF},
        {"the type, the table and the name", "typ=DBF;dsn=C:\\A;",
         [](DqaGeneralPage& p)
         {
             Choose(&p.GetTypeList(), "ODBC");
             Type(&p.GetTableEdit(), "T");
             Type(&p.GetNameEdit(), "Other");
         },
         "1=ODBC;18=T;22=Other;", DQA_PAGE_ODBC},
        {"typed back to the shown text", "typ=DBF;dsn=C:\\A;",
         [](DqaGeneralPage& p) { Type(&p.GetSourceEdit(), "C:\\A"); }, "", DQA_PAGE_DBF},
        {"a type the engine does not have selects nothing", "typ=TXT;dsn=C:\\A;", [](DqaGeneralPage&) {}, "",
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DqaDataSourceTabDlg& dialog = Open(c.connect);
        c.act(General());
        EXPECT_EQ(dialog.GetDriverPage(), c.driverPage);
        EXPECT_EQ(dialog.GetPageCount(), c.driverPage ? 2 : 1);
        EXPECT_EQ(Output(), c.output);
    }
    // Switching the type back makes the first driver page anew.
    Open("typ=DBF;dsn=C:\\A;");
    Driver(DQA_PAGE_DBF);
    Choose(&General().GetTypeList(), "ODBC");
    EXPECT_FALSE(m_dialog->HasTabPage(DQA_PAGE_DBF));
    Choose(&General().GetTypeList(), "dBASE");
    EXPECT_TRUE(m_dialog->HasTabPage(DQA_PAGE_DBF));
    // The tab is back but its page is not built yet: the first page object went with its tab and
    // was not kept for reuse.
    EXPECT_EQ(m_dialog->GetTabPage(DQA_PAGE_DBF), nullptr);
    // Only the engine's types are offered, in the driver pages' order.
    ASSERT_EQ(General().GetDriverEntries().size(), 2u);
    EXPECT_EQ(General().GetDriverEntries()[1].number, 2);
}

TEST_F(DataSourcePages, TheNameIsFixedWhenEditingAndFollowsABrowsedFileOnlyUntilTyped)
{
    Open("typ=DBF;dsn=C:\\OLD;", false);
    EXPECT_FALSE(General().GetNameEdit().IsEnabled());
    // Queues the answer that the next file dialog gives in place of a user. One answer serves one
    // dialog; with none queued the dialog counts as cancelled, as in the later steps.
    FwApp::Get().QueueFileAnswer(String("C:\\DATA\\ADR.DBF"));
    General().GetBrowseButton().Click();
    EXPECT_EQ(FwApp::Get().GetShownFileDialogs().back(),
              "C:\\OLD|dBASE files (*.dbf);All files (*.*)|*.dbf;*.*|4132");
    EXPECT_EQ(Output(), "2=C:\\DATA\\ADR.DBF;");

    Open("typ=DBF;dsn=C:\\OLD;");
    FwApp::Get().QueueFileAnswer(String("C:\\DATA\\ADR.DBF"));
    General().GetBrowseButton().Click();
    // An editable name that was not typed yet follows the file: C:\DATA\ADR.DBF gives ADR, without
    // folder and extension. With the fixed name above, id 22 was missing.
    EXPECT_EQ(Output(), "2=C:\\DATA\\ADR.DBF;22=ADR;");
    Type(&General().GetNameEdit(), "Mine");
    FwApp::Get().QueueFileAnswer(String("C:\\DATA\\ORD.DBF"));
    General().GetBrowseButton().Click();
    EXPECT_EQ(Output(), "2=C:\\DATA\\ORD.DBF;22=Mine;");
    // A cancelled file dialog changes nothing.
    General().GetBrowseButton().Click();
    EXPECT_STREQ(General().GetSourceEdit().GetText().GetStr(), "C:\\DATA\\ORD.DBF");
    EXPECT_STREQ(General().GetNameEdit().GetText().GetStr(), "Mine");
    // With the directory box ticked no file filter is offered: a directory is asked for.
    DqaDriverPage& dbf = Driver(DQA_PAGE_DBF);
    Click(dbf.GetControl(DQA_KEY_ISDIR), TRUE);
    General().GetBrowseButton().Click();
    // Both filter fields are empty, and the start path is the source as it stands now. No answer
    // was queued, so the source stays and the tick adds just 16=TRUE.
    EXPECT_EQ(FwApp::Get().GetShownFileDialogs().back(), "C:\\DATA\\ORD.DBF|||4132");
    EXPECT_EQ(Output(), "2=C:\\DATA\\ORD.DBF;16=TRUE;22=Mine;");
}

TEST_F(DataSourcePages, DriverPagesShowTheirItemsAndPutBackOnlyChangedValues)
{
    const struct
    {
        const char* name;
        const char* connect;
        USHORT page;
        std::function<void(DqaDriverPage&)> act;
        const char* output;
    } cases[] = {
        {"odbc untouched", "typ=ODBC;uid=me;charset=ansi;", DQA_PAGE_ODBC, [](DqaDriverPage&) {}, ""},
        {"a stored character set is shown by its name", "typ=ODBC;charset=ansi;", DQA_PAGE_ODBC,
         [](DqaDriverPage& p)
         {
             // The item holds a short code and the list a readable name: ansi selects "ANSI
             // (Windows)", and choosing Macintosh puts back the code MAC.
             EXPECT_STREQ(static_cast<ListBox*>(p.GetControl(DQA_KEY_CHARSET))->GetSelectEntry().GetStr(),
                          "ANSI (Windows)");
             Choose(p.GetControl(DQA_KEY_CHARSET), "Macintosh");
         },
         "5=MAC;"},
        {"an unknown character set selects none and stays", "typ=ODBC;uid=a;charset=XYZ;", DQA_PAGE_ODBC,
         [](DqaDriverPage& p)
         {
             // With nothing selected there is no character set to put back. The output holds 3=b
             // and no id 5, so XYZ is not overwritten when another value changes.
             EXPECT_EQ(static_cast<ListBox*>(p.GetControl(DQA_KEY_CHARSET))->GetSelectEntryCount(), 0);
             Type(p.GetControl(DQA_KEY_UID), "b");
         },
         "3=b;"},
        {"dBASE IV and deleted rows", "typ=DBF;deleted=false;", DQA_PAGE_DBF,
         [](DqaDriverPage& p)
         {
             // The connect string says nothing of the version, and the button for FALSE starts
             // checked. Moving the check to the other button and ticking the box for deleted rows
             // puts two items, both TRUE.
             EXPECT_TRUE(p.GetDbase4Button(FALSE)->IsChecked());
             p.GetDbase4Button(FALSE)->Check(FALSE);
             p.GetDbase4Button(TRUE)->Check();
             p.GetDbase4Button(TRUE)->Click();
             Click(p.GetControl(DQA_KEY_DELETED), TRUE);
         },
         "20=TRUE;21=TRUE;"},
        {"delimiters by name, by character and shown by name", "typ=TXT;del=9;str=39;datesep=.;",
         DQA_PAGE_TEXT,
         [](DqaDriverPage& p)
         {
             // Delimiters are stored as character codes and shown by name where there is one: 9 is
             // Tab, 39 is Single quote. The date separator is given here as the character itself.
             EXPECT_STREQ(static_cast<Edit*>(p.GetControl(DQA_KEY_DEL))->GetText().GetStr(), "Tab");
             EXPECT_STREQ(static_cast<Edit*>(p.GetControl(DQA_KEY_STR))->GetText().GetStr(), "Single quote");
             EXPECT_STREQ(static_cast<Edit*>(p.GetControl(DQA_KEY_DATESEP))->GetText().GetStr(), ".");
             // Going back, a name turns into its code, Comma into 44, and other text into the code
             // of its first character: "|" gives 124, and "-x" gives 45 with the x dropped.
             Type(p.GetControl(DQA_KEY_DEL), "Comma");
             Type(p.GetControl(DQA_KEY_STR), "|");
             Type(p.GetControl(DQA_KEY_DATESEP), "-x");
         },
         "8=44;9=124;11=45;"},
        {"a code without a name shows its character", "typ=TXT;del=35;", DQA_PAGE_TEXT,
         [](DqaDriverPage& p)
         {
             EXPECT_STREQ(static_cast<Edit*>(p.GetControl(DQA_KEY_DEL))->GetText().GetStr(), "#");
             Choose(p.GetControl(DQA_KEY_DATEDIR), "YMD");
         },
         "10=YMD;"},
        {"fetch with a limit", "typ=DB2;maxrows=50;", DQA_PAGE_FETCH,
         [](DqaDriverPage& p)
         {
             // The limit can be edited only while the box for DQA_KEY_FETCHALL is ticked.
             // Unticking it disables the field but keeps its text, so 25=10 is still put back,
             // while the box is again as it began and adds no item.
             EXPECT_FALSE(p.GetControl(DQA_KEY_MAXROWS)->IsEnabled());
             Click(p.GetControl(DQA_KEY_FETCHALL), TRUE);
             EXPECT_TRUE(p.GetControl(DQA_KEY_MAXROWS)->IsEnabled());
             Type(p.GetControl(DQA_KEY_MAXROWS), "10");
             Click(p.GetControl(DQA_KEY_FETCHALL), FALSE);
             EXPECT_FALSE(p.GetControl(DQA_KEY_MAXROWS)->IsEnabled());
         },
         "25=10;"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open(c.connect);
        DqaDriverPage& page = Driver(c.page);
        c.act(page);
        EXPECT_EQ(Output(), c.output);
    }
}

TEST_F(DataSourcePages, EveryDriverPageHoldsItsControlsInsideItsArea)
{
    const struct
    {
        USHORT page;
        const char* shot;
    } pages[] = {{DQA_PAGE_ODBC, "datasource-page-odbc.png"},
                 {DQA_PAGE_DBF, "datasource-page-dbase.png"},
                 {DQA_PAGE_TEXT, "datasource-page-text.png"},
                 {DQA_PAGE_PLAIN, "datasource-page-plain.png"},
                 {DQA_PAGE_FETCH, "datasource-page-fetch.png"},
                 {DQA_PAGE_FETCH_CHARSET, "datasource-page-fetch2.png"}};
    // The engine does not have TXT, so the dialog starts without a driver page and the loop can
    // add and remove one page after another.
    DqaDataSourceTabDlg& dialog = Open("typ=TXT;dsn=C:\\A;");
    const char* keep = std::getenv("LU_SCREENSHOT_DIR");
    const std::string kept = keep ? keep : DQA_SCREENSHOT_DIR;
    std::filesystem::create_directories(kept);
    // The pages as the running dialog shows them.
    driver.AddStep(
        [&]
        {
            for (const auto& p : pages)
            {
                SCOPED_TRACE(p.shot);
                DqaDriverPage& page = Driver(p.page);
                EXPECT_TRUE(page.IsVisible());
                const Size area = page.GetSizePixel();
                ASSERT_GT(page.GetChildCount(), 0);
                for (USHORT i = 0; i < page.GetChildCount(); ++i)
                {
                    const Window* child = page.GetChild(i);
                    const Point at = child->GetPosPixel();
                    // Each control, a drop-down list with its list, lies inside the page.
                    EXPECT_GE(at.X(), 0);
                    EXPECT_GE(at.Y(), 0);
                    EXPECT_LE(at.X() + child->GetSizePixel().Width(), area.Width())
                        << child->GetText().GetStr();
                    EXPECT_LE(at.Y() + child->GetSizePixel().Height(), area.Height())
                        << child->GetText().GetStr();
                }
                // Works off the waiting messages, so that the page is painted before its picture
                // is taken.
                driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
                EXPECT_TRUE(os2::testing::SaveScreenshotPng(::testing::TempDir() + p.shot));
                EXPECT_TRUE(os2::testing::SaveScreenshotPng(kept + "/" + p.shot));
                m_dialog->RemoveDriverPage();
            }
            dialog.EndDialog(RET_CANCEL);
        });
    // Execute does not return until EndDialog is called, so the step that measures the pages is
    // queued beforehand and ends the dialog itself.
    dialog.Execute();
    // A step that never ran would leave its checks unmade and the test green; no pending step
    // proves that it was reached.
    EXPECT_EQ(driver.PendingSteps(), 0u);
}

TEST_F(DataSourcePages, AnOdbcSourceIsChosenAmongTheNamesTheDriverManagerKnows)
{
    // A user data source of the driver manager, in a file of this test's own.
    const std::string ini = MakeFolder("ODBC") + "/odbc.ini";
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // driver manager reads it.
    std::ofstream(ini)
        << "[LumoraShop]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDatabase=/x\n";
    const char* before = std::getenv("ODBCINI");
    // Copied before setenv, which may invalidate what getenv returned. Later the pointer only
    // tells whether there was a value at all.
    const std::string saved = before ? before : "";
    ::setenv("ODBCINI", ini.c_str(), 1);
    const std::vector<String> names = SplitDqaList(DqdbEngine::Get().GetDriverChoice(String("ODBC")));
    // A driver manager that takes its sources from elsewhere does not list the name; the dialog
    // part is then left out and the test reports a skip.
    const bool listed = std::find(names.begin(), names.end(), String("LumoraShop")) != names.end();
    if (listed)
    {
        FwApp::Get().SetRunDialogs(TRUE);
        Open("typ=ODBC;dsn=Old;");
        driver.AddStep(
            [&]
            {
                // The text is found on the title bar, whose parent is the frame; GetDialogOfFrame
                // leads from there to the dialog object.
                const HWND title = driver.FindByText("Choose a Data Source");
                ASSERT_NE(title, NULLHANDLE) << driver.DumpTree();
                auto* choice =
                    static_cast<DqaSourceChoiceDlg*>(GetDialogOfFrame(WinQueryWindow(title, QW_PARENT)));
                EXPECT_EQ(choice->GetList().GetSelectEntryPos(), 0);
                choice->GetList().SelectEntry(String("LumoraShop"));
                choice->DoubleClicked(&choice->GetList());
            });
        General().GetBrowseButton().Click();
        EXPECT_EQ(driver.PendingSteps(), 0u);
        EXPECT_EQ(Output(), "2=LumoraShop;22=LumoraShop;");
    }
    // A variable that was unset is unset again and not left empty, since the tests that follow in
    // this process share the environment.
    if (before)
        ::setenv("ODBCINI", saved.c_str(), 1);
    else
        ::unsetenv("ODBCINI");
    // GTEST_SKIP leaves the function, so it has to come after the variable is restored.
    if (!listed)
        GTEST_SKIP() << "the driver manager does not read ODBCINI here";
}
} // namespace
