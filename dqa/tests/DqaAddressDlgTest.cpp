// The address window driven headless as a user drives it: keys typed into its fields, its
// buttons pressed, Tab through its controls; what it shows checked against the table file, and
// screenshots of it (in the test's temporary folder and under the build's screenshots folder).
#include "dqa/DqaAddressDlg.h"
#include "dqa/DqaAddressTable.h"
#include "dqa/DqaEngineCalls.h"
#include "dqa/DqaObject.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/fw/FwInterface.h"
#include "dqa/host/fw/FwSlot.h"
#include "dqa/tests/DqaAddressTesting.h"
#include "dqa/tests/DqaTestSupport.h"
#include "gui/controls/ToolBox.h"
#include "os2/pm/PmDefs.h"
#include "os2/pm/WinQueue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Writes a small address table, opens the address window on it through DqaObject and compares what
// the window shows with what reached the file. Tests call Fill before Open, so the table is there
// when the window reads it. Input goes through the driver or a button's Click, and Pump then runs
// the queued messages before anything is checked. Shown reads the window's fields, while LastNames
// opens the file on its own and so sees only what was really stored. The last tests also put a
// host document and frame in place and record which of its slots the tool box items run.
class AddressDlg : public DqaTest
{
protected:
    // The engine gets the folder as the DOS path C:\ADDR, while the tests reach the same table
    // through the host path in m_folder. The path is set before the DqaObject is made.
    void SetUp() override
    {
        DqaTest::SetUp();
        m_folder = MakeFolder("ADDR");
        DqaEngine::SetDatabasePath(String("C:\\ADDR"));
        m_object = std::make_unique<DqaObject>();
    }
    // Goes in the reverse order of SetUp: the object, and the window it holds, go while the base
    // fixture's environment still stands.
    void TearDown() override
    {
        m_object.reset();
        DqaTest::TearDown();
    }
    std::string Table() const { return m_folder + "/adressen.dbf"; }
    void Fill(const addresstest::Rows& rows) { addresstest::WriteAddressTable(Table(), rows); }
    // Both flags go unchanged to ExecuteAddressBook. The window belongs to m_object, so the
    // reference is good only while the address book stays open; after a close, a second Open gives
    // the new one.
    DqaAddressDlg& Open(BYTE first = TRUE, BYTE second = TRUE)
    {
        EXPECT_TRUE(m_object->ExecuteAddressBook(first, second));
        DqaAddressDlg* window = m_object->GetAddressDialog();
        EXPECT_NE(window, nullptr);
        Pump();
        return *window;
    }
    // Through the library's own dispatch, which hands keys to the accelerators first.
    void Pump()
    {
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    // Keys into a field as a user types them.
    void TypeInto(Edit& field, const std::string& text)
    {
        // The focus change has to be through before keys are sent, or they could reach the control
        // that had the focus before.
        field.GrabFocus();
        Pump();
        // End puts the cursor behind the text already there, so typing appends: "son" typed into
        // "Smith" gives "Smithson". A test that wants other text must empty the field first.
        ASSERT_TRUE(driver.Key(VK_END));
        ASSERT_TRUE(driver.Type(text));
        Pump();
    }
    void Press(Button& button)
    {
        button.Click();
        Pump();
    }
    // Returns the last names in the file's own record order, not in the sorted order the window
    // browses in. A file that cannot be opened gives an empty list, the same as a table without
    // records.
    std::vector<std::string> LastNames()
    {
        DqdbDbfFile file;
        String error;
        std::vector<std::string> names;
        if (!file.Open(Table(), false, CHARSET_IBMPC_850, error))
            return names;
        // Records count from 1. Deleted ones are only marked and still included in the count,
        // hence the check for each.
        for (ULONG record = 1; record <= file.GetRecordCount(); ++record)
            if (!file.IsDeleted(record))
            {
                DqdbValue value;
                file.ReadValue(record, 2, value);
                names.push_back(value.isNull ? "-" : value.text.GetStr());
            }
        return names;
    }
    // The index is the table's column: 0 company, 2 last name, 9 form of address, 15 e-mail, 16
    // web address, 17 department.
    std::string Shown(DqaAddressDlg& window, USHORT index)
    {
        return window.GetField(index).GetText().GetStr();
    }
    // Only the screenshot in the temporary folder can fail the test. The copy kept beside the
    // build is a convenience, and its errors are dropped.
    void Shot(const std::string& name)
    {
        ASSERT_TRUE(driver.Screenshot(::testing::TempDir() + name));
        char self[4096];
        // readlink writes no terminating zero, so the path is built from the returned length n.
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return;
        // build/<type>/bin/dqa_tests: kept in build/<type>/screenshots.
        const fs::path keep =
            fs::path(std::string(self, static_cast<std::size_t>(n))).parent_path().parent_path() /
            "screenshots";
        // With an error code passed in, the filesystem calls report through it instead of
        // throwing, so a folder that can't be written costs only the copy.
        std::error_code ec;
        fs::create_directories(keep, ec);
        fs::copy_file(::testing::TempDir() + name, keep / name, fs::copy_options::overwrite_existing, ec);
    }

    std::string m_folder;
    // Owns the address window; destroyed in TearDown, ahead of the base fixture's own clean-up.
    std::unique_ptr<DqaObject> m_object;
};

TEST_F(AddressDlg, AnEmptyTableShowsNothingAndTheFirstRecordIsInsertedByAMove)
{
    Fill({});
    DqaAddressDlg& window = Open();
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
    {
        EXPECT_EQ(Shown(window, i), "") << i;
    }
    // The move buttons are, by index, first, previous, next and last. Without rows there is
    // nowhere to go, so all four are off.
    for (USHORT i = 0; i < 4; ++i)
        EXPECT_FALSE(window.GetMoveButton(i).IsEnabled()) << i;
    EXPECT_FALSE(window.GetSearchButton().IsEnabled());
    EXPECT_STREQ(window.GetText().GetStr(), "Address Book");
    Shot("address-empty.png");
    TypeInto(window.GetField(2), "Miller");
    EXPECT_TRUE(window.IsModified());
    // Next has no row to go to here, but a move stores a changed record first, and on an empty
    // table that means inserting it.
    Press(window.GetMoveButton(2));
    EXPECT_EQ(LastNames(), std::vector<std::string>{"Miller"});
    EXPECT_STREQ(window.GetText().GetStr(), "Address Book ( 1 )");
    EXPECT_FALSE(window.IsModified());
}

// Walks one table through its whole life, so each step starts from the rows and the position the
// step before it left. The rows are browsed by company: Acme, Beta, Gamma.
TEST_F(AddressDlg, MovesRecordNumbersNewUndoAndDelete)
{
    Fill({{"Acme", "Smith"}, {"Beta", "Brown"}, {"Gamma", "Jones"}});
    DqaAddressDlg& window = Open();
    EXPECT_EQ(Shown(window, 0), "Acme");
    EXPECT_STREQ(window.GetRecordNumberEdit().GetText().GetStr(), "1");
    EXPECT_FALSE(window.GetMoveButton(0).IsEnabled());
    EXPECT_TRUE(window.GetMoveButton(3).IsEnabled());
    Press(window.GetMoveButton(3));
    EXPECT_EQ(Shown(window, 0), "Gamma");
    EXPECT_FALSE(window.GetMoveButton(2).IsEnabled());

    // Record numbers: 0, beyond the rows, past 32 bits and a letter go nowhere and empty the
    // field; a good one goes there.
    const struct
    {
        const char* typed;
        const char* company;
        const char* field;
    } numbers[] = {{"0", "Gamma", ""},     {"4", "Gamma", ""}, {"4294967298", "Gamma", ""},
                   {"65538", "Gamma", ""}, {"2", "Beta", "2"}, {"1x", "Acme", "1"}};
    // Two of the numbers catch a value cut to fewer bits: 4294967298 is 2^32 + 2 and 65538 is 2^16
    // + 2, so either would turn into 2 and show Beta instead of staying on Gamma. With "1x" the
    // letter does not count: the field ends as "1" and the window shows Acme.
    for (const auto& n : numbers)
    {
        // TypeInto appends, so the "2" left by the good number would otherwise turn the next entry
        // into "21x".
        window.GetRecordNumberEdit().SetText(String());
        TypeInto(window.GetRecordNumberEdit(), n.typed);
        ASSERT_TRUE(driver.Key(VK_NEWLINE));
        Pump();
        EXPECT_EQ(Shown(window, 0), n.company) << n.typed;
        EXPECT_STREQ(window.GetRecordNumberEdit().GetText().GetStr(), n.field) << n.typed;
    }

    // A change undone, then one kept by a move.
    TypeInto(window.GetField(2), "-x");
    // The "1x" step left the window on Acme, so the change is "Smith-x" and undo must bring back
    // "Smith".
    EXPECT_TRUE(window.GetUndoButton().IsEnabled());
    Press(window.GetUndoButton());
    EXPECT_EQ(Shown(window, 2), "Smith");
    EXPECT_FALSE(window.IsModified());
    TypeInto(window.GetField(2), "son");
    Press(window.GetMoveButton(2));
    // File order: the changed record was rewritten in place, not added at the end.
    EXPECT_EQ(LastNames(), (std::vector<std::string>{"Smithson", "Brown", "Jones"}));

    // New and straight back: the last record again, nothing inserted.
    Press(window.GetNewButton());
    EXPECT_TRUE(window.IsNewRecord());
    EXPECT_EQ(Shown(window, 0), "");
    // The preset is filled in by the window, not typed, so it does not make the record count as
    // changed; otherwise the move below would insert a row.
    EXPECT_EQ(Shown(window, 9), "Mr.") << "the first preset form of address";
    // Previous from an untouched new record leads to the last row, Gamma.
    Press(window.GetMoveButton(1));
    EXPECT_EQ(Shown(window, 0), "Gamma");
    EXPECT_EQ(LastNames().size(), 3u);

    // A form of address of one's own stays in the box's list once saved.
    TypeInto(window.GetFormBox(), "Dr.");
    // Saves Gamma with its new form of address and goes to Acme, the row the first delete below
    // removes.
    Press(window.GetMoveButton(0));
    EXPECT_NE(window.GetFormBox().GetEntryPos(String("Dr.")), LISTBOX_ENTRY_NOTFOUND);
    Shot("address-browsing.png");

    // Deleting: the next one shows; deleting the last leaves a new record.
    Press(window.GetDeleteButton());
    EXPECT_EQ(Shown(window, 0), "Beta");
    EXPECT_EQ(window.GetTotal(), 2u);
    // Takes away Beta and then Gamma. With no row left the window falls back to a new record,
    // which has nothing to delete.
    Press(window.GetDeleteButton());
    Press(window.GetDeleteButton());
    EXPECT_TRUE(LastNames().empty());
    EXPECT_TRUE(window.IsNewRecord());
    EXPECT_EQ(Shown(window, 0), "");
    EXPECT_FALSE(window.GetDeleteButton().IsEnabled());
    EXPECT_STREQ(window.GetText().GetStr(), "Address Book");
}

// One button leads through the modes: from browsing to entering a search, from there to the
// filtered rows, or straight back to browsing when nothing was typed or found, and from the
// filtered rows back to browsing. Its caption changes along the way.
TEST_F(AddressDlg, SearchFiltersAndComesBack)
{
    Fill({{"Acme", "Smith"}, {"Beta", "Brown"}, {"Acme", "Jones"}});
    DqaAddressDlg& window = Open();
    // Nothing typed: straight back to browsing at the first record.
    Press(window.GetSearchButton());
    EXPECT_EQ(window.GetMode(), DQA_ADDRESS_ENTERING_SEARCH);
    EXPECT_STREQ(window.GetSearchButton().GetText().GetStr(), "Start search");
    // While a search is entered the fields hold what to look for, not a record, so whatever would
    // move, add or insert a record has to be off.
    EXPECT_FALSE(window.GetNewButton().IsEnabled());
    for (USHORT i = 0; i < 4; ++i)
        EXPECT_FALSE(window.GetMoveButton(i).IsEnabled()) << i;
    EXPECT_FALSE(window.GetRecordNumberEdit().IsEnabled());
    EXPECT_FALSE(window.GetToolBox().IsItemEnabled(DQA_ADDRESS_ITEM_INSERT));
    Press(window.GetSearchButton());
    EXPECT_EQ(window.GetMode(), DQA_ADDRESS_BROWSING);
    EXPECT_EQ(Shown(window, 0), "Acme");

    Press(window.GetSearchButton());
    TypeInto(window.GetField(0), "Acme");
    Shot("address-search.png");
    Press(window.GetSearchButton());
    EXPECT_EQ(window.GetMode(), DQA_ADDRESS_FILTERED);
    // Two rows match out of three in the table; without a filter the title carries the total
    // alone.
    EXPECT_STREQ(window.GetText().GetStr(), "Address Book ( 2 / 3 )");
    EXPECT_STREQ(window.GetSearchButton().GetText().GetStr(), "End search");
    EXPECT_TRUE(window.GetToolBox().IsItemEnabled(DQA_ADDRESS_ITEM_INSERT));
    Shot("address-filtered.png");
    Press(window.GetSearchButton());
    EXPECT_EQ(window.GetMode(), DQA_ADDRESS_BROWSING);
    EXPECT_STREQ(window.GetText().GetStr(), "Address Book ( 3 )");

    // No match: the box, then browsing without a filter.
    Press(window.GetSearchButton());
    TypeInto(window.GetField(2), "Nobody");
    Press(window.GetSearchButton());
    // The message box is not waited for here: the application object keeps the text of each box
    // shown, and the test reads it from there.
    ASSERT_EQ(FwApp::Get().GetShownBoxes().size(), 1u);
    EXPECT_EQ(FwApp::Get().GetShownBoxes()[0], "No address matches the search.");
    EXPECT_EQ(window.GetMode(), DQA_ADDRESS_BROWSING);
    EXPECT_EQ(window.GetTable()->GetRowCount(), 3u);
    EXPECT_EQ(LastNames().size(), 3u) << "a search stores nothing";
}

TEST_F(AddressDlg, TabCyclesThroughTheControlsBothWays)
{
    Fill({{"Acme", "Smith"}, {"Beta", "Brown"}});
    DqaAddressDlg& window = Open();
    // The list is in Tab order, which is not column order, as the second entry shows.
    const std::vector<Control*>& controls = window.GetControls();
    ASSERT_EQ(controls.size(), 27u);
    EXPECT_EQ(controls.front(), &window.GetField(0));
    EXPECT_EQ(controls[1], &window.GetField(17)) << "Department comes second";
    EXPECT_EQ(controls.back(), &window.GetUndoButton());
    // Undo is enabled by a change; first and previous stay disabled at the first record.
    TypeInto(window.GetField(0), "x");
    // Tab passes over disabled controls, so undo must be enabled for Shift+Tab from the first
    // control to wrap round to it.
    ASSERT_TRUE(window.GetUndoButton().IsEnabled());
    EXPECT_EQ(window.GetCurrentControl(), &window.GetField(0));
    ASSERT_TRUE(driver.Key(VK_BACKTAB, KC_SHIFT));
    Pump();
    EXPECT_EQ(window.GetCurrentControl(), &window.GetUndoButton())
        << "Shift+Tab from Company: "
        << std::find(controls.begin(), controls.end(), window.GetCurrentControl()) - controls.begin();
    ASSERT_TRUE(driver.Key(VK_TAB));
    Pump();
    EXPECT_EQ(window.GetCurrentControl(), &window.GetField(0)) << "Tab from undo";
    ASSERT_TRUE(driver.Key(VK_TAB));
    Pump();
    EXPECT_EQ(window.GetCurrentControl(), &window.GetField(17));
    // From the search button the next enabled control: next, past first, previous and the
    // disabled record number field's neighbours.
    window.GetSearchButton().GrabFocus();
    Pump();
    ASSERT_TRUE(driver.Key(VK_TAB));
    Pump();
    // First and previous are off at the first record, so a single Tab passes both and lands here.
    EXPECT_EQ(window.GetCurrentControl(), &window.GetRecordNumberEdit());
}

// Closes the window in the middle of entering a search, then opens it again: the position must
// survive, the search must not, neither as a record nor as a filter.
TEST_F(AddressDlg, ClosingKeepsThePlaceAndDropsAnEnteredSearch)
{
    Fill({{"Acme", "Smith"}, {"Beta", "Brown"}});
    DqaAddressDlg& window = Open();
    window.SetPosPixel(Point(40, 30));
    Press(window.GetSearchButton());
    TypeInto(window.GetField(2), "Brown");
    // As the close button closes it: the frame's close request, while the window's messages run.
    WinPostMsg(window.Impl().GetFrameHandle(), WM_CLOSE, nullptr, nullptr);
    // The close request was only posted, so the window closes in here. The old reference is not
    // used after this point.
    Pump();
    EXPECT_FALSE(m_object->IsAddressBookOpen());
    EXPECT_EQ(LastNames(), (std::vector<std::string>{"Smith", "Brown"})) << "the search is no record";
    const String state = FwApp::Get().GetSettings().GetEntry(54, DQA_RES_ADDRESS_WINDOW);
    // The first comma must be the last character but one, so there is exactly one comma with a
    // single character behind it. In a text of 20 characters that is index 18.
    EXPECT_EQ(state.Search(','), state.Len() - 2) << state.GetStr();
    DqaAddressDlg& again = Open();
    EXPECT_EQ(again.GetPosPixel(), Point(40, 30));
    EXPECT_EQ(again.GetMode(), DQA_ADDRESS_BROWSING);
    EXPECT_EQ(again.GetTable()->GetRowCount(), 2u) << "no filter kept";
}

// What the host's slots heard: slot, call mode and the arguments' texts.
std::vector<std::string> g_heard;

void HearSlot(FwShell*, FwRequest& request)
{
    std::string line = std::to_string(request.GetSlotId()) + " mode " + std::to_string(request.GetCallMode());
    for (const FwItem* arg : request.GetArgs())
        line += " " + std::to_string(arg->Which()) + "=" + arg->GetValueText().GetStr();
    g_heard.push_back(line);
}

// Plays the host's document: its interface offers the four slots that the tool box items call, and
// each leads to HearSlot.
class HostDocument : public FwObjectShell
{
public:
    HostDocument() : m_interface("Host", 0, 900, nullptr, 0, m_slots, 4) {}
    FwInterface* GetInterface() const override { return const_cast<FwInterface*>(&m_interface); }

private:
    static FwSlot Slot(USHORT id)
    {
        return FwSlot{id, 0,  0,       0xFFFF,  0,       &HearSlot, nullptr, &FwVoidItem::CreateType,
                      "", "", nullptr, nullptr, nullptr, 0};
    }
    // Stands before m_interface because members are initialised in the order they are declared, so
    // the slots are filled when the interface receives them. The 4 passed in the constructor must
    // match this array's length.
    FwSlot m_slots[4] = {Slot(6304), Slot(6305), Slot(12210), Slot(12211)};
    FwInterface m_interface;
};

TEST_F(AddressDlg, ToolBoxItemsRunTheHostsSlotsWithTheRecord)
{
    Fill({{"Acme", "Smith"}, {"Beta", "Brown"}});
    HostDocument document;
    FwViewFrame frame(document, 256, 0x78);
    FwApp::Get().SetCurrentFrame(&frame);
    // The list is global and outlives a test, so it starts empty here.
    g_heard.clear();
    DqaAddressDlg& window = Open(TRUE, TRUE);
    // Goes to Beta, the second row, which is the 2 that both insert slots must report.
    Press(window.GetMoveButton(2));
    TypeInto(window.GetField(16), "www.beta.example");
    TypeInto(window.GetField(15), "brown@beta");
    for (USHORT item : {DQA_ADDRESS_ITEM_INSERT, DQA_ADDRESS_ITEM_INSERT_TABLE, DQA_ADDRESS_ITEM_URL,
                        DQA_ADDRESS_ITEM_MAIL})
        window.RunToolBoxItem(item);
    const std::string select = window.GetTable()->GetSelectText().GetStr();
    // The insert items send the table's select statement and the row number counted from 1; the
    // web and mail items send the text of their field and the last name.
    EXPECT_EQ(g_heard, (std::vector<std::string>{
                           "12211 mode 2 12203=" + select + " 12206=2",
                           "12210 mode 2 12203=" + select + " 12206=2",
                           "6304 mode 0 12217=www.beta.example 6304=Brown",
                           "6305 mode 0 12216=brown@beta 6305=Brown",
                       }));
    // The record was saved before the first item ran.
    EXPECT_EQ(LastNames(), (std::vector<std::string>{"Smith", "Brown"}));
    // The frame and the document are locals, while m_object lives on until TearDown. So the window
    // closes and the application lets go of the frame before they are destroyed.
    window.Close();
    FwApp::Get().SetCurrentFrame(nullptr);
}

// Without a frame the items run nothing; the record is saved all the same.
TEST_F(AddressDlg, ToolBoxItemsSendTheRecordToTheHost)
{
    Fill({{"Acme", "Smith"}});
    DqaAddressDlg& window = Open(TRUE, FALSE);
    EXPECT_FALSE(window.GetToolBox().IsItemEnabled(DQA_ADDRESS_ITEM_MAIL)) << "no e-mail address";
    TypeInto(window.GetField(15), "smith@acme");
    // The item follows the text in the field at once, before the record is saved.
    EXPECT_TRUE(window.GetToolBox().IsItemEnabled(DQA_ADDRESS_ITEM_MAIL));
    // Without a frame nothing runs, but the record is saved first all the same.
    window.RunToolBoxItem(DQA_ADDRESS_ITEM_MAIL);
    EXPECT_FALSE(window.IsModified());
    EXPECT_EQ(LastNames(), std::vector<std::string>{"Smith"});
}
} // namespace
