// The data-source dialog and its property pages: worked through by the test driver as a user
// works them (the boxes answered by the script), with the strings they store, the names they
// refuse and pictures of each dialog and page; the pages' own conversions as tables.
#include "dqa/DqaConnectionDlg.h"
#include "dqa/DqaConnectString.h"
#include "dqa/DqaDataSourceTabDlg.h"
#include "dqa/DqaDriverPages.h"
#include "dqa/DqaGeneralPage.h"
#include "dqa/DqaPasswordStore.h"
#include "dqa/DqaTableChoiceDlg.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/DqdbKeyList.h"
#include "dqa/host/fw/FwItemSet.h"
#include "dqa/host/fw/tests/FwPageInput.h"
#include "dqa/tests/DqaTestSupport.h"
#include "gui/app/Dialog.h"
#include "gui/app/MessBox.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/TabControl.h"
#include "os2/testing/GpiTesting.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace
{
// Drives the data-source dialog through queued steps: a test adds them to the driver first, then
// ExecuteDialog runs them while the dialog is open, and the last step must end it. A step that
// opens a further dialog does so with a posted click and returns, so the step after it finds that
// dialog by its title. Results are checked in the "Databases" settings group, which SetUp empties
// together with the password file. Message boxes take their answers from a queue filled
// beforehand. Tests that need no interaction only construct the dialog and call its handlers
// directly.
class ConnectionDlg : public DqaTest
{
protected:
    void SetUp() override
    {
        DqaTest::SetUp();
        MakeAppWindow();
        m_appWindow->SetPosSizePixel(Point(0, 0), Size(800, 600));
        // Tests check exact key counts and proposed names, such as "Data source 1" for an empty
        // group, so entries left by an earlier test would change the results. The result of
        // removing the password file is ignored: it may not exist yet.
        FwApp::Get().GetSettings().OpenGroup(String("Databases")).DeleteGroup(String("Databases"));
        ::unlink(DqaPasswordStore::GetFileName().c_str());
    }
    static Config& Group() { return FwApp::Get().GetSettings().OpenGroup(String("Databases")); }
    // A key that does not exist reads as an empty string, which is how a deletion is checked. A
    // missing key and one stored empty look the same here, so key counts are compared where that
    // matters.
    static std::string Stored(const char* name) { return Group().ReadKey(String(name)).GetStr(); }
    static void Store(const char* name, const char* connect)
    {
        Group().WriteKey(String(name), String(connect));
    }
    // What a user's typing does: the text and the control's change report.
    static void Type(Edit& edit, const char* text) { fwtest::Type(&edit, text); }
    // A click on the window as the mouse gives it (handled once the step is done).
    void ClickOn(Window& window)
    {
        // The click goes to the middle of the window, measured from its own size. Use this instead
        // of Click() for buttons that open a dialog: Click() runs the handler at once, so the step
        // could not return while the new dialog is open.
        const Size size = window.GetSizePixel();
        ASSERT_TRUE(driver.Click(window.Impl().GetFrameHandle(), size.Width() / 2, size.Height() / 2));
    }
    // The running property dialog.
    DqaDataSourceTabDlg& Properties()
    {
        // The title bar holds the text; its parent is the dialog's frame.
        const HWND title = driver.FindByText("Data Source Properties");
        // Without a title window there is no parent to ask for, so the lookup stops here and the
        // failure prints the window tree.
        const HWND frame = title ? WinQueryWindow(title, QW_PARENT) : NULLHANDLE;
        Window* dialog = frame ? GetDialogOfFrame(frame) : nullptr;
        if (!dialog)
            ADD_FAILURE() << "no property dialog\n" << driver.DumpTree();
        return *static_cast<DqaDataSourceTabDlg*>(dialog);
    }
    // The page id decides the class, so the cast is unchecked. This page is fetched without being
    // made current; the tests call SetCurPageId before they fetch a driver page.
    static DqaGeneralPage& General(DqaDataSourceTabDlg& dialog)
    {
        return *static_cast<DqaGeneralPage*>(dialog.GetTabPage(DQA_PAGE_GENERAL));
    }
    // The screen as a PNG in the test's folder, and kept where the build keeps pictures.
    void Shot(const std::string& name)
    {
        // Messages still queued are dispatched first, so that paints caused by the step's changes
        // are in the picture.
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
        EXPECT_TRUE(os2::testing::SaveScreenshotPng(::testing::TempDir() + name)) << name;
        const char* keep = std::getenv("LU_SCREENSHOT_DIR");
        // The environment variable wins over the folder compiled in, which serves only when the
        // variable is not set. The picture is saved twice: in the test's temporary folder and
        // here.
        const std::string dir = keep ? std::string(keep) : std::string(DQA_SCREENSHOT_DIR);
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(os2::testing::SaveScreenshotPng(dir + "/" + name)) << name;
    }
};

TEST_F(ConnectionDlg, ADataSourceIsMadeEditedAndDeletedThroughTheDialogs)
{
    const std::string folder = MakeFolder("DATA");
    String error;
    ASSERT_TRUE(DqdbDbfFile::Create(folder + "/ADR.DBF", {{String("NAME"), 'C', 20, 0, 0}}, false, error));
    FwApp::Get().SetRunDialogs(TRUE);
    DqaObject object;
    DqaConnectionDlg dialog(m_appWindow.get(), String(), &object);
    m_appWindow->Show();

    // New: the proposed name, the dBASE page of the default type, a directory.
    driver.AddStep(
        [&]
        {
            // With an empty list there is no entry to confirm, edit, delete or choose a table for,
            // so these four buttons are off and the test goes on through New.
            EXPECT_EQ(dialog.GetList().GetEntryCount(), 0);
            for (Window* w :
                 std::initializer_list<Window*>{&dialog.GetOKButton(), &dialog.GetEditButton(),
                                                &dialog.GetDeleteButton(), &dialog.GetTableButton()})
                EXPECT_FALSE(w->IsEnabled());
            Shot("datasource-dialog-empty.png");
            ClickOn(dialog.GetNewButton());
        });
    driver.AddStep(
        [&]
        {
            DqaDataSourceTabDlg& tab = Properties();
            DqaGeneralPage& general = General(tab);
            EXPECT_STREQ(general.GetNameEdit().GetText().GetStr(), "Data source 1");
            EXPECT_TRUE(general.GetNameEdit().IsEnabled());
            EXPECT_STREQ(general.GetTypeList().GetSelectEntry().GetStr(), "dBASE");
            EXPECT_EQ(tab.GetDriverPage(), DQA_PAGE_DBF);
            // The general page and one driver page. Choosing another type replaces the second
            // page, as the ODBC steps check further on.
            EXPECT_EQ(tab.GetTabControl().GetPageCount(), 2);
            Shot("datasource-general-page.png");
            // An emptied name cannot be confirmed.
            Type(general.GetNameEdit(), "");
            EXPECT_FALSE(tab.GetOKButton().IsEnabled());
            Type(general.GetNameEdit(), "Files");
            EXPECT_TRUE(tab.GetOKButton().IsEnabled());
            Type(general.GetSourceEdit(), "C:\\DATA");
            tab.SetCurPageId(DQA_PAGE_DBF);
            auto& page = *static_cast<DqaDbfPage*>(tab.GetTabPage(DQA_PAGE_DBF));
            auto& directory = *static_cast<CheckBox*>(page.GetControl(DQA_KEY_ISDIR));
            // Typing a folder as the source does not tick the box by itself. Check() sets the mark
            // and Click() then reports it to the page; the flag read afterwards is TRUE, so
            // Click() does not toggle the mark back.
            EXPECT_FALSE(directory.IsChecked());
            directory.Check();
            directory.Click();
            EXPECT_TRUE(tab.GetDirectoryFlag());
            Shot("datasource-dbase-page.png");
            tab.GetOKButton().Click();
        });
    // Edit: the name is fixed; the type becomes ODBC, whose page replaces the dBASE one; the
    // user's value holding ';' and a remembered password.
    driver.AddStep(
        [&]
        {
            // The name is the key and is not part of the string. A true flag is written bare
            // (isdir, deleted) and a false one with its value (dbase4=false); charset and deleted
            // were never touched and come from the defaults.
            EXPECT_EQ(Stored("Files"), "typ=DBF;dsn=C:\\DATA;charset=IBMPC;isdir;dbase4=false;deleted;");
            EXPECT_STREQ(dialog.GetSelectedName().GetStr(), "Files");
            EXPECT_TRUE(dialog.GetEditButton().IsEnabled());
            EXPECT_FALSE(dialog.GetTableButton().IsEnabled());
            Shot("datasource-dialog.png");
            // The answer has to be queued now: the box appears only after the property dialog,
            // opened by this click, is confirmed in the next step.
            FwApp::Get().QueueBoxAnswer(RET_NO); // no table chosen: nothing is stored
            ClickOn(dialog.GetEditButton());
        });
    // Shared by two steps, which run only inside ExecuteDialog; the lambda is a local of the test
    // and so outlives them. Without a table, OK leads to the question about choosing one; with
    // "ADR" entered the source is stored.
    const auto toOdbc = [&](bool withTable)
    {
        DqaDataSourceTabDlg& tab = Properties();
        DqaGeneralPage& general = General(tab);
        EXPECT_FALSE(general.GetNameEdit().IsEnabled());
        EXPECT_STREQ(general.GetNameEdit().GetText().GetStr(), "Files");
        // SelectEntry only moves the selection. Select() reports it, and that is what swaps the
        // driver page.
        general.GetTypeList().SelectEntry(String("ODBC"));
        general.GetTypeList().Select();
        EXPECT_EQ(tab.GetDriverPage(), DQA_PAGE_ODBC);
        EXPECT_FALSE(tab.HasTabPage(DQA_PAGE_DBF));
        if (withTable)
            Type(general.GetTableEdit(), "ADR");
        tab.SetCurPageId(DQA_PAGE_ODBC);
        auto& page = *static_cast<DqaOdbcPage*>(tab.GetTabPage(DQA_PAGE_ODBC));
        // Written without quotes, this user name would add a second typ key to the string. The
        // password holds a ';' for the same reason.
        Type(*static_cast<Edit*>(page.GetControl(DQA_KEY_UID)), "me;typ=DBF");
        Type(*static_cast<Edit*>(page.GetControl(DQA_KEY_PWD)), "Se;cret");
        auto& keep = *static_cast<CheckBox*>(page.GetControl(DQA_KEY_PWDSAVE));
        keep.Check();
        keep.Click();
        if (withTable)
            Shot("datasource-odbc-page.png");
        tab.GetOKButton().Click();
    };
    driver.AddStep([&] { toOdbc(false); });
    driver.AddStep(
        [&]
        {
            EXPECT_EQ(FwApp::Get().GetShownBoxes().back(),
                      "This ODBC data source has no table yet. Choose one now?");
            // Declining the table drops the whole edit, the change of type included, so the second
            // round starts from the dBASE entry again.
            EXPECT_EQ(Stored("Files"), "typ=DBF;dsn=C:\\DATA;charset=IBMPC;isdir;dbase4=false;deleted;");
            ClickOn(dialog.GetEditButton());
        });
    driver.AddStep([&] { toOdbc(true); });
    driver.AddStep(
        [&]
        {
            // The value with ';' is quoted and adds no key; the password stays out of every file.
            const DqdbKeyList stored(String(Stored("Files").c_str()));
            // Read through the key list and not compared as text, because quoting is part of what
            // is tested: typ must still be ODBC although the uid value contains "typ=DBF".
            EXPECT_STREQ(stored.GetText(String("typ")).GetStr(), "ODBC");
            EXPECT_STREQ(stored.GetText(String("uid")).GetStr(), "me;typ=DBF");
            EXPECT_STREQ(stored.GetText(String("table")).GetStr(), "ADR");
            EXPECT_EQ(Stored("Files").find("Se;cret"), std::string::npos);
            EXPECT_FALSE(AnyFileHolds("Se;cret"));
            // ReadConnectString returns the real password although the stored string and the files
            // do not show it as plain text. Code that needs the password must therefore read
            // through this call and not take the raw key.
            const DqdbKeyList read(DqaDatabasesConfig().ReadConnectString(String("Files")));
            EXPECT_STREQ(read.GetText(String("pwd")).GetStr(), "Se;cret");
            // After an edit the list selects the data source chosen last: none yet.
            EXPECT_EQ(dialog.GetList().GetSelectEntryCount(), 0);
            EXPECT_FALSE(dialog.GetDeleteButton().IsEnabled());
            dialog.GetList().SelectEntry(String("Files"));
            dialog.GetList().Select();
            EXPECT_TRUE(dialog.GetTableButton().IsEnabled());
            // Delete, declined and then agreed to.
            FwApp::Get().QueueBoxAnswer(RET_NO);
            // Click() runs the handler within this step and the box takes the answer just queued,
            // so the outcome can be checked on the next line. A posted click would be handled only
            // after the step.
            dialog.GetDeleteButton().Click();
            EXPECT_EQ(Stored("Files").empty(), false);
            FwApp::Get().QueueBoxAnswer(RET_YES);
            dialog.GetDeleteButton().Click();
            EXPECT_EQ(Stored("Files"), "");
            EXPECT_EQ(dialog.GetList().GetEntryCount(), 0);
            EXPECT_FALSE(dialog.GetOKButton().IsEnabled());
            dialog.EndDialog(RET_CANCEL);
        });
    // The steps queued above run inside this call. The count afterwards shows that none was left
    // over, which would mean the dialog had closed early.
    EXPECT_EQ(FwApp::Get().ExecuteDialog(dialog), RET_CANCEL);
    EXPECT_EQ(driver.PendingSteps(), 0u);
}

TEST_F(ConnectionDlg, NamesThatCannotBeKeysAreRefusedAndAnExistingOneIsReplacedOnlyOnYes)
{
    Store("Sales", "typ=DBF;dsn=C:\\OLD;");
    FwApp::Get().SetRunDialogs(TRUE);
    DqaConnectionDlg dialog(m_appWindow.get(), String(), nullptr);
    m_appWindow->Show();
    const struct
    {
        const char* name;
        SHORT replace; // the answer to the replace box, 0 for none asked
        // Null marks a name that is refused; otherwise it is the string expected under the name.
        const char* stored;
    } cases[] = {
        {" lead", 0, nullptr},
        {"trail ", 0, nullptr},
        {"a=b", 0, nullptr},
        {"[group]", 0, nullptr},
        {"Sales", RET_NO, "typ=DBF;dsn=C:\\OLD;"},
        {"Sales", RET_YES, "typ=DBF;dsn=C:\\NEW;charset=IBMPC;isdir=false;dbase4=false;deleted;"},
        {"in [the] middle", 0, "typ=DBF;dsn=C:\\NEW;charset=IBMPC;isdir=false;dbase4=false;deleted;"},
    };
    // The steps run after this loop has finished and capture c by reference. It has to refer to
    // the array's own element: a copy made for each round would be gone by then.
    for (const auto& c : cases)
    {
        driver.AddStep(
            [&]
            {
                // Only the rows that reach the replace question queue an answer; the refusal boxes
                // are shown without one.
                if (c.replace)
                    FwApp::Get().QueueBoxAnswer(c.replace);
                ClickOn(dialog.GetNewButton());
            });
        driver.AddStep(
            [&]
            {
                DqaDataSourceTabDlg& tab = Properties();
                Type(General(tab).GetNameEdit(), c.name);
                Type(General(tab).GetSourceEdit(), "C:\\NEW");
                tab.GetOKButton().Click();
            });
    }
    driver.AddStep([&] { dialog.EndDialog(RET_CANCEL); });
    FwApp::Get().ExecuteDialog(dialog);
    const std::vector<std::string>& boxes = FwApp::Get().GetShownBoxes();
    // Walks the boxes in the order they were shown. The four refused names take 0 to 3, the two
    // rounds with "Sales" 4 and 5, and the last name shows none, so the count must end at 6.
    std::size_t box = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string expected;
        if (!c.stored)
            expected =
                std::string("The name ") + c.name +
                " cannot be used for a data source: it may hold no line break and no '=', may not start "
                "with '[' and may not start or end with a blank.";
        else if (c.replace)
            expected = "A data source of this name exists already. Replace it?";
        if (!expected.empty())
        {
            ASSERT_LT(box, boxes.size());
            EXPECT_EQ(boxes[box++], expected);
        }
        // The declined replacement cannot be compared here: all rows have already run, and the
        // next one has replaced "Sales".
        if (c.stored && c.replace != RET_NO)
        {
            EXPECT_EQ(Stored(c.name), c.stored);
        }
    }
    EXPECT_EQ(box, boxes.size());
    EXPECT_EQ(Stored("Sales"), "typ=DBF;dsn=C:\\NEW;charset=IBMPC;isdir=false;dbase4=false;deleted;");
    // "Sales" and "in [the] middle"; a refused name leaves no key behind.
    EXPECT_EQ(Group().GetKeyCount(), 2);
}

TEST_F(ConnectionDlg, TheListSelectsThePresetOrTheLastChosenAndNewNamesCountOn)
{
    Store("Address", "typ=DBF;dsn=C:\\ADR;");
    Store("Remote", "typ=ODBC;dsn=X;table=T;");
    Store("Lower", "typ=odbc;dsn=X;");
    DqaDatabasesConfig().SetLastDataSource(String("Remote"));
    const struct
    {
        const char* preset;
        const char* selected; // the entry shown
        const char* name;     // the name it stands for
        bool table;
    } cases[] = {
        {"", "Remote", "Remote", true},
        {"Address", "Address Book", "Address", false},
        {"Lower", "Lower", "Lower", false}, // the table button wants "ODBC" exactly
        {"Missing", "", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.preset);
        // Constructing the dialog fills the list and makes the selection, so it need not run. An
        // empty preset falls back to the last data source, "Remote", but an unknown one such as
        // "Missing" selects nothing.
        DqaConnectionDlg dialog(m_appWindow.get(), String(c.preset), nullptr);
        EXPECT_EQ(dialog.GetList().GetEntryCount(), 3);
        EXPECT_STREQ(dialog.GetList().GetSelectEntryCount() ? dialog.GetList().GetSelectEntry().GetStr() : "",
                     c.selected);
        EXPECT_STREQ(dialog.GetSelectedName().GetStr(), c.name);
        EXPECT_EQ(dialog.GetOKButton().IsEnabled() != FALSE, *c.name != 0);
        EXPECT_EQ(dialog.GetTableButton().IsEnabled() != FALSE, c.table);
    }
    // OK remembers the entry as it is shown.
    DqaConnectionDlg dialog(m_appWindow.get(), String("Lower"), nullptr);
    // The handler is called directly on a dialog that is not running. The remembered source
    // changes from "Remote", set at the start, to "Lower".
    dialog.OkClicked(&dialog.GetOKButton());
    EXPECT_STREQ(DqaDatabasesConfig().GetLastDataSource().GetStr(), "Lower");

    // The proposal is one more than the highest number in use, not the first gap: 12 and 4 give
    // 13. In the third row "x", 70000 and the name in lower case do not count, so 2 gives 3.
    const struct
    {
        std::vector<const char*> names;
        const char* proposed;
    } names[] = {
        {{}, "Data source 1"},
        {{"Data source 7"}, "Data source 8"},
        {{"Data source 2", "Data source x", "Data source 70000", "data source 9"}, "Data source 3"},
        {{"Data source 12", "Data source 4"}, "Data source 13"},
    };
    for (const auto& n : names)
    {
        Group().DeleteGroup(String("Databases"));
        for (const char* name : n.names)
            Store(name, "typ=DBF;");
        EXPECT_STREQ(DqaConnectionDlg(m_appWindow.get(), String(), nullptr).MakeNewName().GetStr(),
                     n.proposed);
    }
}
} // namespace

namespace
{
// An SQLite file with one table, reached through the SQLite ODBC driver.
std::string SqliteOdbc(const std::string& folder)
{
    const std::string path = folder + "/shop.db";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return std::string();
    // Two tables, so that the choice between them can be told from the stored string. The connect
    // string returned names no table, which leaves that to the dialogs under test.
    sqlite3_exec(db, "CREATE TABLE items(id INTEGER); CREATE TABLE orders(id INTEGER);", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    return "typ=ODBC;DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + path;
}

TEST_F(ConnectionDlg, AnOdbcSourceGetsItsTableChosenAndTheAddressBookKeepsItsKey)
{
    struct stat st
    {
    };
    if (::stat("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", &st) != 0)
        GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    const std::string connect = SqliteOdbc(MakeFolder("SHOP"));
    Store("Address", "typ=DBF;dsn=C:\\ADR;");
    Store("Shop", connect.c_str());
    FwApp::Get().SetRunDialogs(TRUE);
    DqaObject object;
    DqaConnectionDlg dialog(m_appWindow.get(), String("Shop"), &object);
    m_appWindow->Show();
    const auto tableChoice = [&](const char* table)
    {
        const HWND title = driver.FindByText("Tables");
        ASSERT_NE(title, NULLHANDLE) << driver.DumpTree();
        auto* choice = static_cast<DqaTableChoiceDlg*>(GetDialogOfFrame(WinQueryWindow(title, QW_PARENT)));
        // The entry must be selected before the dialog ends, since the selection is what gets
        // stored. Ending it with RET_OK stands for the user's OK.
        choice->GetTableList().SelectEntry(String(table));
        choice->EndDialog(RET_OK);
    };
    // The table button: the table chosen goes into the stored string.
    driver.AddStep(
        [&]
        {
            EXPECT_TRUE(dialog.GetTableButton().IsEnabled());
            ClickOn(dialog.GetTableButton());
        });
    driver.AddStep([&] { tableChoice("orders"); });
    // Editing the address book's entry stores under its key, not under its title.
    driver.AddStep(
        [&]
        {
            EXPECT_STREQ(DqdbKeyList(String(Stored("Shop").c_str())).GetText(String("table")).GetStr(),
                         "orders");
            dialog.GetList().SelectEntry(String("Address Book"));
            dialog.GetList().Select();
            EXPECT_FALSE(dialog.GetTableButton().IsEnabled());
            ClickOn(dialog.GetEditButton());
        });
    driver.AddStep(
        [&]
        {
            DqaDataSourceTabDlg& tab = Properties();
            EXPECT_STREQ(General(tab).GetNameEdit().GetText().GetStr(), "Address Book");
            Type(General(tab).GetSourceEdit(), "C:\\BOOK");
            tab.GetOKButton().Click();
        });
    // A new ODBC source without a table: asked, the choice dialog gives it one.
    driver.AddStep(
        [&]
        {
            // Still two keys: the edit made under the title "Address Book" changed "Address" and
            // added nothing.
            EXPECT_EQ(Group().GetKeyCount(), 2);
            EXPECT_NE(Stored("Address").find("dsn=C:\\BOOK;"), std::string::npos) << Stored("Address");
            ClickOn(dialog.GetNewButton());
        });
    driver.AddStep(
        [&]
        {
            DqaDataSourceTabDlg& tab = Properties();
            Type(General(tab).GetNameEdit(), "Shop2");
            General(tab).GetTypeList().SelectEntry(String("ODBC"));
            General(tab).GetTypeList().Select();
            tab.SetCurPageId(DQA_PAGE_ODBC);
            // Everything after the first ';', so "typ=ODBC;DRIVER=...;Database=..." becomes
            // "DRIVER=...;Database=...". The type is left out because it is chosen on the general
            // page.
            const std::string options = connect.substr(connect.find(';') + 1);
            auto& page = *static_cast<DqaDriverPage*>(tab.GetTabPage(DQA_PAGE_ODBC));
            Type(*static_cast<Edit*>(page.GetControl(DQA_KEY_OPTIONS)), options.c_str());
            FwApp::Get().QueueBoxAnswer(RET_YES);
            tab.GetOKButton().Click();
        });
    driver.AddStep([&] { tableChoice("items"); });
    // A double click on an entry is OK and remembers it.
    driver.AddStep(
        [&]
        {
            EXPECT_STREQ(DqdbKeyList(String(Stored("Shop2").c_str())).GetText(String("table")).GetStr(),
                         "items");
            // A newly made source is selected in the list, so the double click acts on it without
            // a selection by hand.
            EXPECT_STREQ(dialog.GetSelectedName().GetStr(), "Shop2");
            dialog.DoubleClicked(&dialog.GetList());
        });
    EXPECT_EQ(FwApp::Get().ExecuteDialog(dialog), RET_OK);
    EXPECT_EQ(driver.PendingSteps(), 0u);
    EXPECT_STREQ(DqaDatabasesConfig().GetLastDataSource().GetStr(), "Shop2");
    // One box in the whole run: the table button opens the choice directly, and only the new
    // source without a table raises the question.
    EXPECT_EQ(FwApp::Get().GetShownBoxes(),
              std::vector<std::string>{"This ODBC data source has no table yet. Choose one now?"});
}

TEST_F(ConnectionDlg, AllThreeModifiersWithADoubleClickShowTheVersionOnly)
{
    DqaConnectionDlg dialog(m_appWindow.get(), String(), nullptr);
    const USHORT all = 0x1000 | 0x2000 | 0x4000;
    const struct
    {
        USHORT clicks;
        USHORT modifiers;
        bool shown;
    } cases[] = {{2, all, true}, {1, all, false}, {2, 0x1000 | 0x2000, false}, {3, all, true}};
    // A running total compared with all boxes shown so far: 1, 1, 1, 2 over the four rows. This
    // also catches a box shown by a row that must stay silent; the last row shows that more than
    // two clicks count as well.
    std::size_t shown = 0;
    for (const auto& c : cases)
    {
        dialog.MouseButtonDown(
            MouseEvent(Point(5, 5), c.clicks, 0, static_cast<USHORT>(0x0001 | c.modifiers)));
        shown += c.shown;
        EXPECT_EQ(FwApp::Get().GetShownBoxes().size(), shown) << c.clicks << " " << c.modifiers;
    }
    EXPECT_EQ(FwApp::Get().GetShownBoxes().front(), "Version: 1.0");
}
} // namespace
