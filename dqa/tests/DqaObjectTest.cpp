/*
 * Exercises DqaObject through its public calls: the list of named target dispatchers, the
 * use-counted cache of open databases, the stored data sources, and the query document and frame
 * that ShowDataSource opens. A data source has to be in the settings before the object can open it
 * by name, and a dialog answer has to be queued in FwApp before the call that asks for it. FwApp
 * also records the boxes and dialogs shown, which is how the tests see what a user would see.
 * Opening a database adds a use, releasing it or closing the document gives one back, and
 * destroying the object reports the uses still held.
 */
#include "dqa/DqaObject.h"
#include "dqa/DqaDatabasesConfig.h"
#include "dqa/DqaEngineCalls.h"
#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/tests/DqaTestSupport.h"
#include "gui/app/MessBox.h"

#include <gtest/gtest.h>

#include <memory>

using DqaObjectTest = DqaTest;

// The name is the key: a second "Writer" is refused and the first dispatcher stays bound to it,
// while "writer" is a different key. Positions count from 0, so with two targets GetTargetName(1)
// is the later one and GetTargetName(2) already lies past the end, giving an empty string rather
// than an error.
TEST_F(DqaObjectTest, TargetsAreKeptOncePerNameInRegistrationOrder)
{
    auto object = std::make_unique<DqaObject>();
    FwDispatcher writer;
    FwDispatcher calc;
    EXPECT_TRUE(object->AddTarget(String("Writer"), &writer));
    EXPECT_FALSE(object->AddTarget(String("Writer"), &calc)) << "a name registers once";
    EXPECT_FALSE(object->AddTarget(String("None"), nullptr)) << "a target needs a dispatcher";
    EXPECT_TRUE(object->AddTarget(String("writer"), &calc)) << "names compare with their case";
    EXPECT_EQ(object->GetTargetCount(), 2u);
    EXPECT_STREQ(object->GetTargetName(1).GetStr(), "writer");
    EXPECT_STREQ(object->GetTargetName(2).GetStr(), "") << "past the end";
    EXPECT_EQ(object->GetTargetDispatcher(String("Writer")), &writer);
    EXPECT_STREQ(object->GetTargetNameByDispatcher(&calc).GetStr(), "writer");
    object->RemoveTarget(String("Writer"));
    // Removing an unregistered name is a no-op: the two removals together take the count from 2 to
    // 1.
    object->RemoveTarget(String("Unknown"));
    EXPECT_EQ(object->GetTargetCount(), 1u);
    // Registration alone is not enough to select a target. The call fails although "writer" is
    // still registered, and the selected name stays empty.
    EXPECT_FALSE(object->SelectTarget(String("writer"))) << "no query document to select it in";
    EXPECT_STREQ(object->GetSelectedTarget().GetStr(), "");
}

TEST_F(DqaObjectTest, TheCacheCountsUsesAndDeletesAtTheLastRelease)
{
    StoreDbfSource("Files", "files");
    auto object = std::make_unique<DqaObject>();
    DqdbDatabase* first = object->GetDatabase(String("Files"), FALSE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(object->GetDatabase(String("Files"), FALSE), first);
    ASSERT_NE(object->FindDatabase(String("Files")), nullptr);
    // Two GetDatabase calls made two uses. FindDatabase only looks: it has already been called
    // once above and the count is still 2.
    EXPECT_EQ(object->FindDatabase(String("Files"))->m_uses, 2u);
    EXPECT_STREQ(object->GetDataSourceName(first).GetStr(), "Files");
    object->ReleaseDatabase(first);
    EXPECT_EQ(object->FindDatabase(String("Files"))->m_uses, 1u);
    object->ReleaseDatabase(first);
    // The second release took the uses from 1 to 0 and dropped the entry. From here on the pointer
    // no longer refers to a live database and serves only as a value to look up.
    EXPECT_EQ(object->FindDatabase(String("Files")), nullptr);
    object->ReleaseDatabase(first); // a third release finds nothing and does nothing
    EXPECT_EQ(object->GetDatabaseCacheCount(), 0u);
}

// The second argument decides whether a failed open is shown to the user. The null result is the
// same either way, so callers must check it even when a box has appeared.
TEST_F(DqaObjectTest, FailedOpensAskOnlyWhenTold)
{
    auto object = std::make_unique<DqaObject>();
    EXPECT_EQ(object->GetDatabase(String("Nowhere"), FALSE), nullptr);
    EXPECT_TRUE(FwApp::Get().GetShownBoxes().empty());
    EXPECT_EQ(object->GetDatabase(String("Nowhere"), TRUE), nullptr);
    // ASSERT rather than EXPECT, because the next line indexes the first box and an empty list
    // would be read out of bounds.
    ASSERT_EQ(FwApp::Get().GetShownBoxes().size(), 1u);
    EXPECT_EQ(FwApp::Get().GetShownBoxes()[0], "The data source Nowhere could not be opened.");
    EXPECT_EQ(object->OpenDatabase(String(), TRUE), nullptr) << "an empty string opens nothing, silently";
    EXPECT_EQ(FwApp::Get().GetShownBoxes().size(), 1u);
}

// Databases not released before the object goes are reported one box each, with the uses left
// over. "First" was fetched once and "Second" twice, hence 1 and 2; the second fetch of "Second"
// raises its count without adding another entry or box.
TEST_F(DqaObjectTest, DestructionReportsEachCachedDatabaseInCacheOrder)
{
    StoreDbfSource("First", "one");
    StoreDbfSource("Second", "two");
    auto object = std::make_unique<DqaObject>();
    ASSERT_NE(object->GetDatabase(String("First"), FALSE), nullptr);
    ASSERT_NE(object->GetDatabase(String("Second"), FALSE), nullptr);
    ASSERT_NE(object->GetDatabase(String("Second"), FALSE), nullptr);
    object.reset();
    EXPECT_EQ(FwApp::Get().GetShownBoxes(), (std::vector<std::string>{"Datenbank \"First\" 1 Referenzen",
                                                                      "Datenbank \"Second\" 2 Referenzen"}));
}

TEST_F(DqaObjectTest, ShowDataSourceWithoutAChoiceClearsTheRememberedSource)
{
    StoreDbfSource("Files", "files");
    auto object = std::make_unique<DqaObject>();
    // A remembered source is set first, so that the empty name read back below proves the
    // cancelled choice cleared it.
    DqaEngine::SetLastDataSource(String("Files"));
    const String empty;
    // The data-source dialog is cancelled.
    FwApp::Get().QueueDialogAnswer(RET_CANCEL);
    // With an empty source name the call has to ask, and the queued cancel makes it answer FALSE.
    EXPECT_FALSE(object->ShowDataSource(&empty, 0, 3, TRUE, &empty, &empty, 0));
    EXPECT_EQ(FwApp::Get().GetShownDialogs(), std::vector<std::string>{"Data Sources"});
    // None is stored as "*" and reads back as an empty name.
    EXPECT_STREQ(FwApp::Get().GetSettings().GetPath(1).GetStr(), "*");
    EXPECT_STREQ(DqaDatabasesConfig().GetLastDataSource().GetStr(), "");
    // Kinds without a document open (and cache) the database and still answer TRUE.
    const String files("Files");
    // The casts give the braced list a single element type; plain literals would deduce int and
    // narrow on the way into kind.
    for (USHORT kind : {USHORT(0), USHORT(6)})
    {
        EXPECT_TRUE(object->ShowDataSource(nullptr, 0, kind, TRUE, &files, nullptr, 0)) << kind;
        EXPECT_EQ(object->GetQueryDocument(), nullptr) << kind;
        EXPECT_EQ(object->GetQueryFrame(), nullptr) << kind;
    }
    // Each of the two kinds took one use of the same cached database and nothing gave it back, so
    // the count is 2.
    EXPECT_EQ(object->FindDatabase(files)->m_uses, 2u);
}

// Each kind leads to its own interface, 1 to 118, 3 to 119 and 5 to 117, and these share the
// parent 116. The document is closed at the end of each round, so the next kind starts without
// one.
TEST_F(DqaObjectTest, ShowDataSourceMakesTheVariantOfTheKindInItsFrame)
{
    StoreDbfSource("Files", "files");
    auto object = std::make_unique<DqaObject>();
    FwDispatcher writer;
    object->AddTarget(String("Writer"), &writer);
    const String files("Files");
    const String writerName("Writer");
    const struct
    {
        USHORT kind;
        USHORT iface;
    } cases[] = {{1, 118}, {3, 119}, {5, 117}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(object->ShowDataSource(&writerName, 10, c.kind, FALSE, &files, nullptr, 0));
        DqaQueryDocSh* document = object->GetQueryDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_NE(object->GetQueryFrame(), nullptr);
        EXPECT_EQ(document->GetInterface()->GetId(), c.iface);
        EXPECT_EQ(document->GetInterface()->GetParent()->GetId(), 116);
        EXPECT_EQ(object->GetQueryFrame()->GetFlags(), 0x78u) << "a table";
        // The target named in the call is selected in the new document, which works because
        // "Writer" was registered before the loop.
        EXPECT_STREQ(object->GetSelectedTarget().GetStr(), "Writer");
        object->CloseQueryDocument();
        EXPECT_EQ(object->GetQueryDocument(), nullptr);
    }
    EXPECT_EQ(object->GetDatabaseCacheCount(), 0u) << "each closed document handed its database back";
}

// The starting directory follows the last accepted file: choosing D:\other\q.sqy moves it to
// D:\other. With no answer queued the dialog counts as cancelled, returns an empty name and leaves
// the directory as it was.
TEST_F(DqaObjectTest, ChooseQueryFileCancelledKeepsTheDirectory)
{
    auto object = std::make_unique<DqaObject>();
    DqaEngine::SetDatabasePath(String("C:\\queries"));
    EXPECT_STREQ(object->ChooseQueryFile().GetStr(), "");
    EXPECT_STREQ(DqaEngine::GetDatabasePath().GetStr(), "C:\\queries");
    FwApp::Get().QueueFileAnswer(String("D:\\other\\q.sqy"));
    EXPECT_STREQ(object->ChooseQueryFile().GetStr(), "D:\\other\\q.sqy");
    EXPECT_STREQ(DqaEngine::GetDatabasePath().GetStr(), "D:\\other");
    // The first entry belongs to the cancelled dialog, so it still shows the directory set at the
    // start.
    EXPECT_EQ(FwApp::Get().GetShownFileDialogs()[0], "C:\\queries\\*.sqy|Dqa Query Document|*.sqy|4100");
}

// A "*" as pwd stands for a password to be asked for. Only one answer is queued, so the second
// call is a cancel, and its result shows that the password given earlier is not reused.
TEST_F(DqaObjectTest, APasswordPlaceholderIsAskedForWithTheFrameworksDialog)
{
    auto object = std::make_unique<DqaObject>();
    FwApp::Get().QueuePasswordAnswer(String("secret"));
    const String asked = DqaDataSources::CompleteConnectString(String("typ=DBF;dsn=C:\\files;pwd=*"));
    EXPECT_NE(std::string(asked.GetStr()).find("pwd=secret"), std::string::npos) << asked.GetStr();
    const String cancelled = DqaDataSources::CompleteConnectString(String("typ=DBF;dsn=C:\\files;pwd=*"));
    EXPECT_EQ(std::string(cancelled.GetStr()).find("secret"), std::string::npos) << cancelled.GetStr();
    EXPECT_EQ(FwApp::Get().GetPasswordDialogCount(), 2u);
    // The asking depends on a living DqaObject. After the reset the same kind of string brings up
    // no dialog and the count stays at 2.
    object.reset();
    DqaDataSources::CompleteConnectString(String("typ=DBF;pwd=*"));
    EXPECT_EQ(FwApp::Get().GetPasswordDialogCount(), 2u) << "no dialog once the module object has gone";
}

TEST_F(DqaObjectTest, DataSourceOperationsStoreRemoveAndListTables)
{
    const std::string folder = MakeFolder("TABLES");
    String error;
    // The tables are created by host path, while the source below names the same folder as
    // C:\TABLES.
    for (const char* file : {"/ADR.DBF", "/ORD.DBF"})
        ASSERT_TRUE(DqdbDbfFile::Create(folder + file, {{String("ID"), 'N', 4, 0, 0}}, false, error));
    auto object = std::make_unique<DqaObject>();
    EXPECT_STREQ(object->GetDataSourceNames().GetStr(), "");
    EXPECT_TRUE(object->SetConnectString(String("Files"), String("typ=DBF;dsn=C:\\TABLES")));
    // Storing does not open the source: this folder is never made and the call still succeeds.
    EXPECT_TRUE(object->SetConnectString(String("Gone"), String("typ=DBF;dsn=C:\\NONE")));
    // A name with a leading blank, an equals sign or square brackets is refused, and the listing
    // below shows that nothing was stored for it.
    for (const char* bad : {" Files", "a=b", "[x]"})
        EXPECT_FALSE(object->SetConnectString(String(bad), String("typ=DBF;"))) << bad;
    EXPECT_STREQ(object->GetDataSourceNames().GetStr(), "Files;Gone");
    // Table names come without the .DBF extension, joined by semicolons like the source names.
    EXPECT_STREQ(object->GetTableNames(String("Files")).GetStr(), "ADR;ORD");
    // A listing leaves no database in the cache, nor one it could not open.
    EXPECT_EQ(object->FindDatabase(String("Files")), nullptr);
    EXPECT_STREQ(object->GetTableNames(String("Missing")).GetStr(), "");
    // A database the cache holds stays there with its uses.
    ASSERT_NE(object->GetDatabase(String("Files"), FALSE), nullptr);
    EXPECT_STREQ(object->GetTableNames(String("Files")).GetStr(), "ADR;ORD");
    // The listing in between used the cached database and left its count at 1, so a holder's
    // pointer stays valid across a listing.
    EXPECT_EQ(object->FindDatabase(String("Files"))->m_uses, 1u);
    EXPECT_TRUE(object->RemoveDataSource(String("Gone")));
    // The first removal already took the entry, so there is nothing left to remove and the answer
    // is FALSE.
    EXPECT_FALSE(object->RemoveDataSource(String("Gone")));
    EXPECT_STREQ(object->GetDataSourceNames().GetStr(), "Files");
    // The choice answered without a run: the preset.
    EXPECT_STREQ(object->ChooseDataSource(String("Files")).GetStr(), "Files");
    FwApp::Get().QueueDialogAnswer(RET_CANCEL);
    EXPECT_STREQ(object->ChooseDataSource(String("Files")).GetStr(), "");
}
