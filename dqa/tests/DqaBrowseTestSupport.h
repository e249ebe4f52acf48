// The browse view's fixture: an SQLite file reached through the SQLite ODBC driver as a data
// source, a query document over it, its frame and the browse view in it.
#pragma once

#include "dqa/DqaBrowseWin.h"
#include "dqa/DqaQueryBrowseViewSh.h"
#include "dqa/DqaRegistration.h"
#include "dqa/tests/DqaTestSupport.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace browsetest
{
// Fixture that lets a browse test compare what the window shows with what SQLite itself returns
// from the same file. A test calls MakeItems to create the tables, then OpenView, which registers
// the file as a data source and builds document, frame and view over it. Exec and Pump then drive
// the window, CurrentRow reads its values back, and SqliteRow fetches the reference through a
// separate direct connection. Both sides join values with "|", so rows compare as plain strings.
inline constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// Every row of a query as text, "|" between the values.
inline std::vector<std::string> SqliteRows(sqlite3* db, const std::string& sql)
{
    // A statement that fails to prepare records a test failure and yields no rows; a NULL value
    // becomes an empty string, the same as empty text.
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW)
    {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
        {
            const unsigned char* text = sqlite3_column_text(statement, i);
            row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
}

inline std::string ProgramDirectory()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminating zero, so the length comes from its return value; a failure
    // gives an empty string.
    const std::string text(path, n > 0 ? std::size_t(n) : 0);
    return text.substr(0, text.rfind('/'));
}

// The items table: id 1..rows, a name with an apostrophe every 7th row, a price in halves.
class BrowseTest : public DqaTest
{
protected:
    void SetUp() override
    {
        DqaTest::SetUp();
        struct stat st
        {
        };
        // A skip here still runs TearDown, with neither database nor view created.
        if (::stat(kDriver, &st) != 0)
            GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        m_file = MakeFolder("browse") + "/shop.db";
    }
    // The view goes before the object, because it was created in a frame obtained from that
    // object.
    void DropView()
    {
        m_view.reset();
        m_object.reset();
    }
    void TearDown() override
    {
        DropView();
        if (m_sqlite)
            sqlite3_close(m_sqlite);
        DqaTest::TearDown();
    }
    // Row 7 becomes 7, "o'k 7", 3.5. Prices repeat every 40 rows: row 39 has 19.5, row 40 has 0
    // and row 41 has 0.5 again. Dividing by 2.0 keeps the halves. The connection stays open for
    // the reference queries.
    void MakeItems(int rows)
    {
        ASSERT_EQ(sqlite3_open(m_file.c_str(), &m_sqlite), SQLITE_OK);
        const std::string sql = "CREATE TABLE items(id INTEGER, name TEXT, price REAL);"
                                "CREATE TABLE other(id INTEGER);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                std::to_string(rows) +
                                ") INSERT INTO items SELECT i, CASE WHEN i % 7 = 0 THEN 'o''k ' || i ELSE "
                                "'item ' || i END, (i % 40) / 2.0 FROM n;"
                                "INSERT INTO other VALUES (1), (2);";
        ASSERT_EQ(sqlite3_exec(m_sqlite, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    std::string Connect() const { return std::string("typ=ODBC;DRIVER=") + kDriver + ";Database=" + m_file; }
    // The query document over the file, its frame and the browse view in it.
    void OpenView(const char* sql, Size size = Size(560, 400))
    {
        // The connection string is stored under the name "Shop" first, since ShowDataSource below
        // is given only that name.
        FwApp::Get()
            .GetSettings()
            .OpenGroup(String("Databases"))
            .WriteKey(String("Shop"), String(Connect().c_str()));
        m_object = std::make_unique<DqaObject>();
        const String source("Shop");
        const String statement(sql);
        ASSERT_TRUE(m_object->ShowDataSource(nullptr, 0, 3, FALSE, &source, &statement, 0));
        m_document = m_object->GetQueryDocument();
        ASSERT_NE(m_document, nullptr);
        m_frame = m_object->GetQueryFrame();
        m_frame->GetWindow().SetPosSizePixel(Point(0, 0), size);
        m_frame->GetWindow().Show();
        FwApp::Get().SetCurrentFrame(m_frame);
        FwApp::Get().SetCurrentShell(m_document);
        // m_view owns the new view; the frame gets just a raw pointer to it.
        m_view.reset(static_cast<DqaQueryBrowseViewSh*>(GetDqaBrowseViewFactory().Create(m_frame, nullptr)));
        ASSERT_NE(m_view, nullptr);
        m_frame->SetViewShell(m_view.get());
        m_view->Activate();
        Pump();
    }
    void Pump()
    {
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    DqaBrowseWin& Win() const { return *m_view->GetBrowseWin(); }
    BOOL Exec(USHORT slot, const FwItem* item = nullptr)
    {
        // The argument list ends with a null pointer; without an item no list is passed at all.
        const FwItem* args[] = {item, nullptr};
        const BOOL done = m_frame->GetDispatcher().Execute(slot, 0, 0, item ? args : nullptr);
        Pump();
        return done;
    }
    // The current row's values in the window, "|" between them.
    std::string CurrentRow()
    {
        std::string row;
        // Reading moves the window's current column, so the starting one is restored at the end.
        // Position 0, the handle column, is skipped.
        const uint16_t keep = Win().GetCurColumnId();
        for (uint16_t pos = 1; pos < Win().GetColumnCount(); ++pos)
        {
            Win().GoToColumnId(Win().GetColumnId(pos));
            String name;
            String value;
            EXPECT_TRUE(Win().GetCurColumnValue(name, value));
            row += (pos > 1 ? "|" : "") + std::string(value.GetStr());
        }
        Win().GoToColumnId(keep);
        return row;
    }
    // The offset counts from 0, so 6 gives "7|o'k 7|3.5"; past the end the result is empty. LIMIT
    // is appended to the text, so sql must not carry its own or end in a semicolon.
    std::string SqliteRow(int offset, const char* sql = "SELECT id, name, price FROM items")
    {
        const auto rows =
            SqliteRows(m_sqlite, std::string(sql) + " LIMIT 1 OFFSET " + std::to_string(offset));
        return rows.empty() ? std::string() : rows[0];
    }
    void Screenshot(const std::string& name)
    {
        EXPECT_TRUE(driver.Screenshot(os2::RootDir() + "/" + name));
        // A second copy goes beside the program's directory; only the first one is checked.
        const std::string keep = ProgramDirectory() + "/../screenshots";
        ::mkdir(keep.c_str(), 0755);
        driver.Screenshot(keep + "/" + name);
    }

    std::string m_file;
    sqlite3* m_sqlite = nullptr;
    std::unique_ptr<DqaObject> m_object;
    // Borrowed from m_object, like m_frame; valid once OpenView has succeeded.
    DqaQueryDocSh* m_document = nullptr;
    FwViewFrame* m_frame = nullptr;
    // Declared after m_object, so it is also destroyed before it.
    std::unique_ptr<DqaQueryBrowseViewSh> m_view;
};
} // namespace browsetest
