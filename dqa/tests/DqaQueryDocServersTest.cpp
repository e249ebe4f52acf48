// One query document run the same way against an SQLite file through its ODBC driver and against
// a PostgreSQL server of the test's own.
#include "dqa/DqaQueryDocSh.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/tests/EngineTesting.h"
#include "dqa/tests/DqaTestSupport.h"

#include <memory>

namespace
{
// Holds the run shared by both servers, so a test supplies only a connect string and compares the
// rows that come back.
class QueryDocServers : public DqaTest
{
protected:
    void TearDown() override
    {
        // gtest destroys the fixture only after TearDown has returned. Without this reset the
        // object would outlive the base class's TearDown, and its destructor still reports cached
        // databases through FwApp.
        object.reset();
        DqaTest::TearDown();
    }

    // Fills the source's table, then runs the document on it and gives its rows.
    std::vector<std::string> RunDocument(const std::string& connect)
    {
        {
            // The inner scope closes this connection before the document opens its own. ASSERT
            // macros cannot be used in a function that returns a value, so a failed open is noted
            // by EXPECT and the empty result then fails the caller's comparison too.
            std::unique_ptr<DqdbDatabase> db(DqdbEngine::Get().OpenDatabase(String(connect.c_str())));
            EXPECT_TRUE(db && db->IsOpen());
            if (!db || !db->IsOpen())
                return {};
            for (const char* sql : {"CREATE TABLE adr (name VARCHAR(20), age INTEGER, city VARCHAR(10))",
                                    "INSERT INTO adr VALUES ('Alice', 30, 'Bonn'), ('Bob', 40, 'Kiel'), "
                                    "('Carol', 25, 'Bonn')"})
            {
                // Each statement's cursor is freed at the end of its round, before the next
                // statement runs.
                std::unique_ptr<DqdbCursor> run(db->ExecuteDirect(String(sql)));
                EXPECT_TRUE(run->GetStatus().IsOk()) << run->GetStatus().message.GetStr();
            }
        }
        FwApp::Get()
            .GetSettings()
            .OpenGroup(String("Databases"))
            .WriteKey(String("Server"), String(connect.c_str()));
        object = std::make_unique<DqaObject>();
        const String source("Server");
        const String sql("SELECT name, age FROM adr WHERE city = 'Bonn' ORDER BY name");
        if (!object->ShowDataSource(nullptr, 0, 3, FALSE, &source, &sql, 0))
            return {};
        DqaQueryDocSh* document = object->GetQueryDocument();
        EXPECT_TRUE(document->SetSqlAndExecute(sql));
        EXPECT_STREQ(document->GetTableName().GetStr(), "adr");
        document->OpenCursor();
        std::vector<std::string> rows;
        DqdbCursor* cursor = document->GetCursor();
        EXPECT_NE(cursor, nullptr);
        // A fresh cursor stands before the first row, so the first move yields Alice. Selected
        // columns are read from index 1: name is 1 and age is 2.
        while (cursor && cursor->Move(DQDB_MOVE_NEXT))
            rows.push_back(std::string(cursor->GetRow()[1].text.GetStr()) + "|" +
                           cursor->GetRow()[2].text.GetStr());
        return rows;
    }

    std::unique_ptr<DqaObject> object;
};

// Bob lives in Kiel and is filtered out; ORDER BY fixes the order of the other two.
const std::vector<std::string> kExpected = {"Alice|30", "Carol|25"};

TEST_F(QueryDocServers, OnAnSqliteFile)
{
    if (::access(enginetest::kSqliteDriver, R_OK) != 0)
        GTEST_SKIP() << "no SQLite ODBC driver at " << enginetest::kSqliteDriver;
    enginetest::TempDir dir;
    EXPECT_EQ(RunDocument(std::string("typ=ODBC;DRIVER=") + enginetest::kSqliteDriver +
                          ";Database=" + (dir / "a.db")),
              kExpected);
}

TEST_F(QueryDocServers, OnPostgres)
{
    // The server has to stay alive for the whole run, so it is a local of the test body. If it
    // cannot start, the test is skipped with its reason.
    enginetest::PostgresServer server;
    if (!server.Running())
        GTEST_SKIP() << server.Why();
    EXPECT_EQ(RunDocument(server.ConnectString()), kExpected);
}
} // namespace
