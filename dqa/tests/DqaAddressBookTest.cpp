// The module object's address book: the data source "Address" and its empty table made on first
// use, the cache, the look-up through the object, and the one address window.
#include "dqa/DqaAddressDlg.h"
#include "dqa/DqaAddressTable.h"
#include "dqa/DqaDatabasesConfig.h"
#include "dqa/DqaEngineCalls.h"
#include "dqa/DqaObject.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/tests/EngineTesting.h"
#include "dqa/tests/DqaAddressTesting.h"
#include "dqa/tests/DqaTestSupport.h"
#include "gui/controls/ToolBox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace
{
// Gives each test an own folder and a new module object. The database path is left unset, so a
// test has to call UseFolder before the address book can make its table.
class AddressBook : public DqaTest
{
protected:
    void SetUp() override
    {
        DqaTest::SetUp();
        m_folder = MakeFolder("ADDR");
        m_object = std::make_unique<DqaObject>();
    }
    void TearDown() override
    {
        // The object goes before the base class tears down, since it may still hold a window or an
        // open database. After a test that has already reset it, this does nothing.
        m_object.reset();
        DqaTest::TearDown();
    }
    // C:\ADDR is the program's name for the folder that the tests reach directly through m_folder.
    void UseFolder() { DqaEngine::SetDatabasePath(String("C:\\ADDR")); }
    std::string Table() const { return m_folder + "/adressen.dbf"; }
    // False for any failure of stat, not just for a missing file.
    static bool Exists(const std::string& path)
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    }
    // Rows are given as company and last name. The mail address is the last name with "@mail"
    // added, so {"Acme", "Smith"} gets Smith@mail.
    void Fill(const addresstest::Rows& rows) { addresstest::WriteAddressTable(Table(), rows, "@mail"); }

    std::string m_folder;
    std::unique_ptr<DqaObject> m_object;
};

TEST_F(AddressBook, WithoutADatabaseDirectoryNothingIsMade)
{
    EXPECT_EQ(m_object->OpenAddressDatabase(TRUE), nullptr);
    EXPECT_FALSE(DqaDatabasesConfig().HasDataSource(String("Address")));
    // The old values show that a failed look-up clears both results instead of leaving them as
    // they were.
    String result("old");
    USHORT matched = 9;
    EXPECT_EQ(m_object->LookupAddress(String("Smith"), result, 1, matched), 0);
    EXPECT_STREQ(result.GetStr(), "");
    EXPECT_EQ(matched, 0);
    EXPECT_FALSE(m_object->ExecuteAddressBook(TRUE, TRUE));
    EXPECT_FALSE(m_object->IsAddressBookOpen());
    EXPECT_TRUE(FwApp::Get().GetShownBoxes().empty());
}

TEST_F(AddressBook, TheFirstOpenStoresTheDefaultStringAndWritesTheEmptyTable)
{
    UseFolder();
    DqdbDatabase* database = m_object->OpenAddressDatabase(FALSE);
    ASSERT_NE(database, nullptr);
    // The first open also stores this connect string under "Address", with the program's path and
    // not the host's.
    EXPECT_STREQ(DqaDatabasesConfig().ReadConnectString(String("Address")).GetStr(),
                 "typ=DBF;dsn=C:\\ADDR\\adressen.dbf;charset=IBMPC;isdir=false;dbase4=false;deleted=false");
    // The resource's table: 18 columns by the address names, no rows, and a file dBase reads.
    DqdbDbfFile file;
    String error;
    ASSERT_TRUE(file.Open(Table(), false, CHARSET_IBMPC_850, error)) << error.GetStr();
    ASSERT_EQ(file.GetFields().size(), DQA_ADDRESS_COLUMNS);
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
        EXPECT_STREQ(file.GetFields()[i].name.GetStr(), DqaAddressTable::GetColumnName(i));
    EXPECT_EQ(file.GetRecordCount(), 0u);
    EXPECT_EQ(enginetest::ReadFile(Table()).back(), 0x1A) << "the resource's last byte stays behind";
    // Cached: a second open counts a use, the last release closes it.
    EXPECT_EQ(m_object->OpenAddressDatabase(FALSE), database);
    // The two opens return the same pointer and count as two uses, so two releases are needed
    // before the cache is empty.
    EXPECT_EQ(m_object->FindDatabase(String("Address"))->m_uses, 2u);
    m_object->ReleaseDatabase(database);
    m_object->ReleaseDatabase(database);
    EXPECT_EQ(m_object->GetDatabaseCacheCount(), 0u);
    // Making the table happens silently, with neither a message nor a dialog.
    EXPECT_TRUE(FwApp::Get().GetShownBoxes().empty());
    EXPECT_TRUE(FwApp::Get().GetShownDialogs().empty());
}

TEST_F(AddressBook, AFileThatIsThereIsNeverOverwritten)
{
    UseFolder();
    // The file exists but is no dBase table, so opening has to fail and leave its bytes as they
    // are instead of putting an empty table in its place.
    std::ofstream(Table()) << "no table at all";
    EXPECT_EQ(m_object->OpenAddressDatabase(FALSE), nullptr);
    const std::vector<std::uint8_t> bytes = enginetest::ReadFile(Table());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "no table at all");
    // A folder that cannot be written: nothing is left behind, none is returned.
    DqaDatabasesConfig().WriteConnectString(String("Address"),
                                            String("typ=DBF;dsn=C:\\NOWHERE\\adressen.dbf"));
    EXPECT_EQ(m_object->OpenAddressDatabase(FALSE), nullptr);
    // Neither failed open may leave an entry in the cache.
    EXPECT_EQ(m_object->GetDatabaseCacheCount(), 0u);
}

TEST_F(AddressBook, ANewerTableBesideIsTakenOverAtTheNextOpen)
{
    UseFolder();
    Fill({{"Acme", "Smith"}});
    String error;
    // Three files now lie side by side: the 18-column table with one row, a newer one with 3
    // columns and no rows, and an old backup that is plain text.
    ASSERT_TRUE(DqdbDbfFile::Create(m_folder + "/addrnew.dbf",
                                    {{String("Company"), 'C', 40, 0, 0},
                                     {String("FirstName"), 'C', 40, 0, 0},
                                     {String("LastName"), 'C', 40, 0, 0}},
                                    false, error));
    std::ofstream(m_folder + "/adressen.bak") << "older";
    DqdbDatabase* database = m_object->OpenAddressDatabase(FALSE);
    // The newer table has 3 columns: the address book refuses it, but it holds the rows.
    ASSERT_NE(database, nullptr);
    // The row was written to the old table alone, so finding it here shows that the rows are
    // carried over.
    EXPECT_EQ(enginetest::QueryRows(*database, "SELECT Company, LastName FROM adressen"),
              std::vector<std::string>{"Acme|Smith"});
    EXPECT_FALSE(Exists(m_folder + "/addrnew.dbf"));
    DqdbDbfFile backup;
    // "older" could not be opened as a table. That this opens with all 18 columns shows the former
    // table has replaced the old backup.
    EXPECT_TRUE(backup.Open(m_folder + "/adressen.bak", false, CHARSET_IBMPC_850, error));
    EXPECT_EQ(backup.GetFields().size(), DQA_ADDRESS_COLUMNS);
    m_object->ReleaseDatabase(database);
}

TEST_F(AddressBook, LookupGoesThroughTheCacheAndGivesTheDatabaseBack)
{
    UseFolder();
    Fill({{"Smith", "Jones"}, {"Acme", "Smith"}, {"Acme", "Brown"}});
    // Matched is 1 for a hit on the last name and 2 for one on the company. "Smith" is both, and
    // the last name is tried first. "Acme" fits two companies, so the count is 2 and no address is
    // chosen. "Bro" equals no field and is found as the start of Brown.
    const struct
    {
        const char* name;
        USHORT kind;
        USHORT count;
        const char* result;
        USHORT matched;
    } cases[] = {
        {"Smith", 1, 1, "Smith@mail", 1}, // the last name wins over the company
        {"Acme", 1, 2, "", 2},
        {"Bro", 1, 1, "Brown@mail", 1},
        {"Nobody", 1, 0, "", 0},
    };
    for (const auto& c : cases)
    {
        String result("old");
        USHORT matched = 9;
        EXPECT_EQ(m_object->LookupAddress(String(c.name), result, c.kind, matched), c.count) << c.name;
        EXPECT_STREQ(result.GetStr(), c.result) << c.name;
        EXPECT_EQ(matched, c.matched) << c.name;
        // The look-up releases its use before it returns, so nothing stays cached, even when no
        // address was found.
        EXPECT_EQ(m_object->GetDatabaseCacheCount(), 0u) << c.name;
    }
}

TEST_F(AddressBook, OneWindowAtATimeHoldingTheDatabase)
{
    UseFolder();
    Fill({{"Acme", "Smith"}, {"Zeta", "Brown"}});
    // Searching and adding work in an open window and do not open one themselves.
    EXPECT_FALSE(m_object->SearchAddress(String("Smith"), 1)) << "no window to search in";
    EXPECT_FALSE(m_object->NewAddress(String("Smith"), 1));
    ASSERT_TRUE(m_object->ExecuteAddressBook(TRUE, FALSE));
    DqaAddressDlg* window = m_object->GetAddressDialog();
    ASSERT_NE(window, nullptr);
    // A second call succeeds but keeps the first window, and the use count stays at 1 because the
    // window holds a single use of the database.
    EXPECT_TRUE(m_object->ExecuteAddressBook(FALSE, FALSE));
    EXPECT_EQ(m_object->GetAddressDialog(), window) << "no second window";
    EXPECT_EQ(m_object->FindDatabase(String("Address"))->m_uses, 1u);
    // Checked after the second call, which passed other flags, so the buttons are those of the
    // window opened with TRUE, FALSE.
    EXPECT_TRUE(window->GetToolBox().IsItemEnabled(DQA_ADDRESS_ITEM_INSERT));
    EXPECT_FALSE(window->GetToolBox().IsItemEnabled(DQA_ADDRESS_ITEM_INSERT_TABLE));
    EXPECT_TRUE(m_object->SearchAddress(String("Brown"), 1));
    // The search narrows the window to the matching rows: Brown leads to the second row, whose
    // company Zeta appears in field 0.
    EXPECT_EQ(window->GetMode(), DQA_ADDRESS_FILTERED);
    EXPECT_STREQ(window->GetField(0).GetText().GetStr(), "Zeta");
    // Kind 2 puts the name into the company, field 0. The record exists in the window but is not
    // yet in the file.
    EXPECT_TRUE(m_object->NewAddress(String("Newco"), 2));
    EXPECT_TRUE(window->IsNewRecord());
    EXPECT_STREQ(window->GetField(0).GetText().GetStr(), "Newco");
    // Closed from outside: the unsaved record goes, and so does the database.
    m_object->CloseAddressBook();
    EXPECT_FALSE(m_object->IsAddressBookOpen());
    EXPECT_EQ(m_object->GetDatabaseCacheCount(), 0u);
    DqdbDbfFile file;
    String error;
    ASSERT_TRUE(file.Open(Table(), false, CHARSET_IBMPC_850, error));
    // Still the two rows from Fill, so closing did not write Newco.
    EXPECT_EQ(file.GetRecordCount(), 2u);
    // The window closing itself forgets itself at the module object.
    ASSERT_TRUE(m_object->ExecuteAddressBook(FALSE, FALSE));
    // Here the window closes first. The object must drop its pointer and release the database, or
    // the next call would find a window that is gone.
    m_object->GetAddressDialog()->Close();
    EXPECT_FALSE(m_object->IsAddressBookOpen());
    EXPECT_EQ(m_object->GetDatabaseCacheCount(), 0u);
    ASSERT_TRUE(m_object->ExecuteAddressBook(FALSE, FALSE));
    // The object has to cope with the open window while it is destroyed. TearDown then finds an
    // empty pointer.
    m_object.reset(); // a window still open when the module object goes
}
} // namespace
