/*
 * Exercises the storage of data sources and the helpers that work on it. A connect string is
 * written to the Databases group of the settings, while its password goes to the separate file of
 * DqaPasswordStore and is put back on reading. DqaDataSources then fills in a password placeholder
 * through a prompt and lists source and table names. Settings and password file outlive a single
 * test, so the fixture empties both first.
 */
#include "dqa/DqaDatabasesConfig.h"
#include "dqa/DqaPasswordStore.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/DqdbKeyList.h"
#include "dqa/host/fw/FwSettings.h"
#include "dqa/tests/DqaTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
class DatabasesConfig : public DqaTest
{
protected:
    // Each test starts without data sources, whatever ran before it in the process.
    void SetUp() override
    {
        DqaTest::SetUp();
        FwApp::Get().GetSettings().OpenGroup(String("Databases")).DeleteGroup(String("Databases"));
        ::unlink(DqaPasswordStore::GetFileName().c_str());
    }
};

TEST_F(DatabasesConfig, RefusesNamesThatAreNoIniKeys)
{
    DqaDatabasesConfig config;
    // An ini line is key=value and a group starts with "[", so "=" is refused anywhere and "[" at
    // the start. Outer blanks, line breaks and the empty name go too; a bracket further in, as in
    // "a [b]", is allowed.
    const char* bad[] = {"", " lead", "trail ", "\ttab", "two\nlines", "cr\rname", "a=b", "[group]"};
    for (const char* name : bad)
    {
        EXPECT_FALSE(DqaDatabasesConfig::IsValidName(String(name))) << name;
        EXPECT_FALSE(config.WriteConnectString(String(name), String("typ=DBF;dsn=x;"))) << name;
    }
    EXPECT_EQ(config.GetKeyCount(), 0);
    const char* good[] = {"Sales", "a [b]", "in the middle", "x]"};
    for (const char* name : good)
        EXPECT_TRUE(config.WriteConnectString(String(name), String("typ=DBF;dsn=x;"))) << name;
    EXPECT_EQ(config.GetKeyCount(), 4);
    EXPECT_TRUE(config.HasDataSource(String("a [b]")));
    // Names are compared with their case, so "sales" does not find "Sales".
    EXPECT_FALSE(config.HasDataSource(String("sales")));
}

TEST_F(DatabasesConfig, ARememberedPasswordNeverReachesTheSettings)
{
    DqaDatabasesConfig config;
    // The quotes keep the semicolon inside the value; without them the password would end at
    // Secret.
    ASSERT_TRUE(
        config.WriteConnectString(String("Sales"), String("typ=ODBC;dsn=S;uid=joe;pwd=\"Secret;42\";")));
    EXPECT_FALSE(AnyFileHolds("Secret;42"));
    struct stat st;
    ASSERT_EQ(::stat(DqaPasswordStore::GetFileName().c_str(), &st), 0);
    // The mask drops the file type bits; what is left allows the owner alone to read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const DqdbKeyList back(config.ReadConnectString(String("Sales")));
    EXPECT_STREQ(back.GetText(String("pwd")).GetStr(), "Secret;42");
    EXPECT_STREQ(back.GetText(String("uid")).GetStr(), "joe");
    // Saved again with the placeholder, the password is gone for good.
    ASSERT_TRUE(config.WriteConnectString(String("Sales"), String("typ=ODBC;dsn=S;uid=joe;pwd=*;")));
    String password;
    EXPECT_FALSE(DqaPasswordStore::Get(String("Sales"), password));
    // With nothing in the store, reading gives back the bare placeholder, which
    // CompleteConnectString can later replace.
    EXPECT_STREQ(DqdbKeyList(config.ReadConnectString(String("Sales"))).GetText(String("pwd")).GetStr(), "*");
    ASSERT_TRUE(config.WriteConnectString(String("Other"), String("typ=ODBC;pwd=x1;")));
    config.DeleteDataSource(String("Other"));
    EXPECT_FALSE(DqaPasswordStore::Get(String("Other"), password));
    EXPECT_STREQ(config.ReadConnectString(String("Other")).GetStr(), "");
    // A password kept readable by an older writer is still read.
    FwApp::Get()
        .GetSettings()
        .OpenGroup(String("Databases"))
        .WriteKey(String("Old"), String("typ=ODBC;pwd=plain;"));
    EXPECT_STREQ(DqdbKeyList(config.ReadConnectString(String("Old"))).GetText(String("pwd")).GetStr(),
                 "plain");
}

// Stands in for the password prompt: the context is the text to answer with, and null plays a user
// who cancels, leaving the password untouched.
bool Answer(void* context, String& password)
{
    const char* answer = static_cast<const char*>(context);
    if (!answer)
        return false;
    password = answer;
    return true;
}

TEST_F(DatabasesConfig, CompletesOnlyAPasswordPlaceholder)
{
    DqaDataSources::SetPasswordPrompt(&Answer, const_cast<char*>("p;w"));
    const String completed = DqaDataSources::CompleteConnectString(String("typ=ODBC;dsn=S;pwd=*;uid=u"));
    // The answer contains a semicolon, so it has to be quoted when it is inserted; otherwise it
    // would read back as p.
    EXPECT_STREQ(DqdbKeyList(completed).GetText(String("pwd")).GetStr(), "p;w");
    EXPECT_STREQ(DqdbKeyList(completed).GetText(String("uid")).GetStr(), "u");
    // Only a value that is exactly "*" counts as a placeholder; a real password and "**" leave the
    // string as it was.
    EXPECT_STREQ(DqaDataSources::CompleteConnectString(String("typ=ODBC;pwd=x")).GetStr(), "typ=ODBC;pwd=x");
    EXPECT_STREQ(DqaDataSources::CompleteConnectString(String("typ=ODBC;pwd=**")).GetStr(),
                 "typ=ODBC;pwd=**");
    DqaDataSources::SetPasswordPrompt(&Answer, nullptr); // cancelled
    EXPECT_STREQ(DqaDataSources::CompleteConnectString(String("typ=ODBC;pwd=*")).GetStr(), "typ=ODBC;pwd=*");
    // The prompt is static and would otherwise still be set for the tests that run later.
    DqaDataSources::SetPasswordPrompt(nullptr, nullptr);
}

TEST_F(DatabasesConfig, PathEntriesAndNameLists)
{
    DqaDatabasesConfig config;
    // An empty name is stored as "*" in the settings, and reading turns it back into an empty
    // string.
    config.SetLastDataSource(String(""));
    EXPECT_STREQ(FwApp::Get().GetSettings().GetPath(1).GetStr(), "*");
    EXPECT_STREQ(config.GetLastDataSource().GetStr(), "");
    config.SetLastDataSource(String("Sales"));
    EXPECT_STREQ(config.GetLastDataSource().GetStr(), "Sales");
    config.SetDatabasePath(String("C:\\DATA\\Q\\query.sqy"));
    EXPECT_STREQ(config.GetDatabasePath().GetStr(), "C:\\DATA\\Q");
    EXPECT_STREQ(DqaDataSources::GetDataSourceNames().GetStr(), "");
    config.WriteConnectString(String("One"), String("typ=DBF;"));
    EXPECT_STREQ(DqaDataSources::GetDataSourceNames().GetStr(), "One");
    config.WriteConnectString(String("Two"), String("typ=DBF;"));
    EXPECT_STREQ(DqaDataSources::GetDataSourceNames().GetStr(), "One;Two");
    std::vector<String> names;
    config.FillNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[1].GetStr(), "Two");
}

TEST_F(DatabasesConfig, TableNamesOfADatabase)
{
    const std::string folder = MakeFolder("TABLES");
    String error;
    // B is created before A, so the expected "A;B" shows that the list is sorted and not in order
    // of creation.
    for (const char* file : {"/B.DBF", "/A.DBF"})
        ASSERT_TRUE(DqdbDbfFile::Create(folder + file, {{String("X"), 'C', 1, 0, 0}}, false, error));
    std::unique_ptr<DqdbDatabase> db(DqdbEngine::Get().OpenDatabase(String("typ=DBF;dsn=C:\\TABLES")));
    ASSERT_TRUE(db && db->IsOpen()) << (db ? db->GetStatus().message.GetStr() : "");
    EXPECT_STREQ(DqaDataSources::GetTableNames(db.get()).GetStr(), "A;B");
    EXPECT_STREQ(DqaDataSources::GetTableNames(nullptr).GetStr(), "");
}
} // namespace
