/*
 * Runs statements through a query document over two small dBase tables and reads back what each
 * run leaves behind: the return value, status, table name and parse tree. The fixture stores the
 * data source, makes its files and then a DqaObject; Open asks that object for a document.
 * SetSqlAndExecute then replaces the statement, so later checks in a test depend on the runs
 * before them. The last test needs no stored source: it takes columns straight from an engine
 * cursor and has a bare document describe them.
 */
#include "dqa/DqaQueryDocSh.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/tests/DqaTestSupport.h"
#include "gui/app/MessBox.h"

#include <memory>

namespace
{
class QueryExecution : public DqaTest
{
public:
    void SetUp() override
    {
        // Has to come first: it resets FwApp and turns on scripted mode, and StoreDbfSource then
        // writes into that FwApp's settings.
        DqaTest::SetUp();
        StoreDbfSource("Files", "exec");
        // StoreDbfSource has already made this folder; the second call finds it there and serves
        // to get the host path. The source's C:\exec and this path's c/exec under the test root
        // are the same place.
        const std::string folder = MakeFolder("exec");
        String error;
        ASSERT_TRUE(DqdbDbfFile::Create(folder + "/ADR.DBF", {{String("NAME"), 'C', 8, 0, 0}}, false, error));
        ASSERT_TRUE(DqdbDbfFile::Create(folder + "/ORD.DBF", {{String("ID"), 'N', 4, 0, 0}}, false, error));
        object = std::make_unique<DqaObject>();
    }
    void TearDown() override
    {
        // Goes before the base TearDown, which resets FwApp and deletes the resource manager, so
        // the object is destroyed while both still exist.
        object.reset();
        DqaTest::TearDown();
    }
    // A document of kind 3 over the source, opened on the statement (none: the table choice).
    DqaQueryDocSh* Open(const char* sql)
    {
        const String files("Files");
        const String statement(sql);
        if (!object->ShowDataSource(nullptr, 0, 3, FALSE, &files, &statement, 0))
            return nullptr;
        return object->GetQueryDocument();
    }

    std::unique_ptr<DqaObject> object;
};

TEST_F(QueryExecution, ASingleTableQueryNamesItsTableAndKeepsItsTree)
{
    DqaQueryDocSh* document = Open("SELECT NAME FROM ADR");
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->SetSqlAndExecute(String("SELECT * FROM \"ORD\" WHERE ID > 1")));
    // The table name comes back without the quotes of the statement.
    EXPECT_STREQ(document->GetTableName().GetStr(), "ORD");
    ASSERT_NE(document->GetParseTree(), nullptr);
    EXPECT_EQ(document->GetStatement()->GetConditionGroupCount(), 1u);
    EXPECT_TRUE(document->SetSqlAndExecute(String("SELECT * FROM ADR, ORD")));
    // Two tables give no single name, so it is empty although the run succeeded. ORD from the run
    // before must not linger.
    EXPECT_STREQ(document->GetTableName().GetStr(), "");
    EXPECT_EQ(document->GetStatus().GetKind(), DQA_STATUS_OK);
}

TEST_F(QueryExecution, FailuresLeaveKind23AndNoTree)
{
    DqaQueryDocSh* document = Open("SELECT NAME FROM ADR");
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->SetSqlAndExecute(String("SELECT NAME FROM")));
    EXPECT_EQ(document->GetStatus().GetKind(), DQA_STATUS_ENGINE);
    EXPECT_FALSE(document->IsExecuted());
    EXPECT_EQ(document->GetParseTree(), nullptr);
    // The table exists but has no column NOPE. The tree and table list built by a good parse must
    // go too when the engine refuses the statement.
    EXPECT_FALSE(document->SetSqlAndExecute(String("SELECT NOPE FROM ADR"))); // parses, the engine refuses
    EXPECT_EQ(document->GetStatus().GetKind(), DQA_STATUS_ENGINE);
    EXPECT_EQ(document->GetParseTree(), nullptr);
    EXPECT_TRUE(document->GetStatement()->GetTables().empty());
    // An empty native text fails with the parser's word on it.
    document->SetNativeSql(TRUE);
    EXPECT_FALSE(document->SetSqlAndExecute(String()));
    EXPECT_EQ(document->GetStatus().GetKind(), DQA_STATUS_ENGINE);
}

TEST_F(QueryExecution, ANativeStatementRunsYetReportsNoSuccess)
{
    DqaQueryDocSh* document = Open("SELECT NAME FROM ADR");
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->SetSqlAndExecute(String("SELECT NAME FROM ADR")));
    ASSERT_STREQ(document->GetTableName().GetStr(), "ADR");
    document->SetNativeSql(TRUE);
    // In native mode the return value alone does not tell whether the statement ran; IsExecuted
    // and the status do. No tree is kept, and the table name stays ADR from the earlier run
    // although this statement reads ORD.
    EXPECT_FALSE(document->SetSqlAndExecute(String("SELECT ID FROM ORD")));
    EXPECT_TRUE(document->IsExecuted());
    EXPECT_EQ(document->GetStatus().GetKind(), DQA_STATUS_OK);
    EXPECT_STREQ(document->GetTableName().GetStr(), "ADR");
    EXPECT_EQ(document->GetParseTree(), nullptr);
}

TEST_F(QueryExecution, WithoutATableTheUserMayChooseOne)
{
    // The answer is queued before Open because the box comes up while the document is being
    // opened.
    FwApp::Get().QueueBoxAnswer(RET_YES);
    DqaQueryDocSh* document = Open("");
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(FwApp::Get().GetShownBoxes().size(), 1u);
    EXPECT_STREQ(document->GetTableName().GetStr(), "ADR");
    EXPECT_STREQ(document->GetSqlText().GetStr(), "SELECT * FROM \"ADR\"");
    EXPECT_TRUE(document->IsExecuted());
}
} // namespace

namespace
{
TEST_F(QueryExecution, EveryColumnTheEngineDescribesHasItsAttributes)
{
    const std::string folder = MakeFolder("types");
    String error;
    ASSERT_TRUE(DqdbDbfFile::Create(folder + "/TYPES.DBF",
                                    {{String("C"), 'C', 8, 0, 0},
                                     {String("N"), 'N', 3, 0, 0},
                                     {String("P"), 'N', 8, 2, 0},
                                     {String("F"), 'F', 10, 3, 0},
                                     {String("L"), 'L', 1, 0, 0},
                                     {String("D"), 'D', 8, 0, 0},
                                     {String("M"), 'M', 10, 0, 0}},
                                    false, error));
    std::unique_ptr<DqdbDatabase> db(DqdbEngine::Get().OpenDatabase(String("typ=DBF;dsn=C:\\types")));
    ASSERT_TRUE(db && db->IsOpen());
    std::unique_ptr<DqdbCursor> cursor(
        db->CreateStatementCursor(String("SELECT *, COUNT(*), AVG(P), 'x' || C, N + 1, NULL FROM TYPES")));
    ASSERT_TRUE(cursor->GetStatus().IsOk()) << cursor->GetStatus().message.GetStr();
    DqaQueryDocSh document;
    const DqdbColumnList& columns = cursor->GetColumns();
    // TYPES has seven fields and the select list adds five expressions, which makes 12 columns.
    // The list has 13 entries because entry 0 is not one of them, so the loop below starts at 1.
    ASSERT_EQ(columns.size(), 13u);
    for (std::size_t i = 1; i < columns.size(); ++i)
    {
        FwItemSet set(*document.GetAttributePool());
        document.FillColumnAttributes(columns[i], set);
        // Item 232 must be set for each column, computed ones and the bare NULL included. The
        // message names the engine type that was missed.
        EXPECT_NE(set.GetItem(232, FALSE), nullptr)
            << columns[i].name.GetStr() << " type " << columns[i].type;
    }
    EXPECT_TRUE(FwApp::Get().GetShownBoxes().empty());
}
} // namespace
