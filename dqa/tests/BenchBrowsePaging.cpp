// Paging through a 100,000-row result in the record browse window, page by page from the first
// row to the last, against its peer: sqlite3_step over the same query on the same file, reading
// every column. The window reads through the SQLite ODBC driver, as a user's data source does.
// Measured is the window's own work for each page: the rows fetched and sought as a paint asks
// for them and every field's text made (goal: at most 2), and beside it the engine's cursor
// alone over the same driver, which shows what the window adds to its data source.
// Run: build/release/bench/BenchBrowsePaging
#include "dqa/DqaBrowseWin.h"
#include "dqa/DqaObject.h"
#include "dqa/DqaQueryBrowseViewSh.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaRegistration.h"
#include "dqa/DqaResMgr.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwViewFrame.h"
#include "gui/app/Application.h"
#include "gui/app/Config.h"
#include "gui/app/LibInit.h"
#include "gui/app/SysWin.h"
#include "gui/app/main/AppMain.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
constexpr int kRows = 100000;
constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
constexpr const char* kQuery = "SELECT id, name, price FROM items";

struct BenchApp : Application
{
    void Main(int, char**) override {}
};

std::string g_file;
DqaQueryBrowseViewSh* g_view = nullptr;

// The window's paging without the screen: what a paint of each page asks of it.
class PagingProbe : public DqaBrowseWin
{
public:
    using DqaBrowseWin::DqaBrowseWin;
    // The last row reached, or -1 when a row could not be sought.
    int32_t PageThrough(DqaQueryDocSh& document, std::size_t& textBytes)
    {
        Refresh();
        const DqdbColumnList& columns = document.GetColumnDescriptions();
        const int32_t page = GetVisibleRows();
        int32_t last = -1;
        for (int32_t top = 0;; top += page)
        {
            FetchRows(top, page + 1);
            const int32_t end = std::min(GetRowCount(), top + page + 1);
            for (int32_t row = top; row < end; ++row)
            {
                if (!SeekRow(row) || !GetFetchedRow())
                    return -1;
                for (uint16_t id = 1; id < columns.size(); ++id)
                    textBytes +=
                        GetCellText((*GetFetchedRow())[id], columns[id].type, document.GetColumn(id)).Len();
                last = row;
            }
            if (GetRecordCount() >= 0 && end >= GetRecordCount())
                return last;
        }
    }
};
PagingProbe* g_probe = nullptr;

void BM_BrowseWindowFetching(benchmark::State& state)
{
    DqaQueryDocSh& document = *g_view->GetDocument();
    for (auto _ : state)
    {
        std::size_t bytes = 0;
        if (g_probe->PageThrough(document, bytes) != kRows - 1)
            state.SkipWithError("the window did not reach the last row");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BrowseWindowFetching)->UseRealTime()->Unit(benchmark::kMillisecond);

void MakeFile()
{
    sqlite3* db = nullptr;
    sqlite3_open(g_file.c_str(), &db);
    const std::string sql = "CREATE TABLE items(id INTEGER, name TEXT, price REAL);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(kRows) +
                            ") INSERT INTO items SELECT i, 'item ' || i, (i % 40) / 2.0 FROM n;";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_SqliteStep(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(g_file.c_str(), &db);
    for (auto _ : state)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr);
        int rows = 0;
        std::int64_t sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            sum += sqlite3_column_int64(statement, 0);
            sum += sqlite3_column_bytes(statement, 1);
            sum += static_cast<std::int64_t>(sqlite3_column_double(statement, 2));
            ++rows;
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(sum);
        if (rows != kRows)
            state.SkipWithError("wrong rows");
    }
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteStep)->UseRealTime()->Unit(benchmark::kMillisecond);

// The engine's cursor alone over the same query and driver, row by row: what the window's
// paging costs beyond the data source it reads.
void BM_EngineCursorScan(benchmark::State& state)
{
    DqdbDatabase* database = g_view->GetDocument()->GetDatabase();
    for (auto _ : state)
    {
        DqdbCursor* cursor = database->ExecuteDirect(String(kQuery));
        int rows = 0;
        std::size_t bytes = 0;
        while (cursor && cursor->Move(DQDB_MOVE_NEXT))
        {
            for (std::size_t i = 1; i < cursor->GetRow().size(); ++i)
                bytes += cursor->GetRow()[i].text.Len();
            ++rows;
        }
        if (cursor)
            cursor->Release();
        benchmark::DoNotOptimize(bytes);
        if (rows != kRows)
            state.SkipWithError("wrong rows");
    }
}
BENCHMARK(BM_EngineCursorScan)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    struct stat st
    {
    };
    if (::stat(kDriver, &st) != 0)
    {
        std::printf("the SQLite ODBC driver is not installed\n");
        return 0;
    }
    os2::testing::Reset();
    const os2::testing::FreshRoot root;
    g_file = root.Path() + "/shop.db";
    MakeFile();
    BenchApp app;
    if (!InitPresentation())
        return 1;
    int rc = 0;
    {
        WorkWindow appWindow(nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE);
        FwApp::Get().SetScripted(TRUE);
        const std::string connect = std::string("typ=ODBC;DRIVER=") + kDriver + ";Database=" + g_file;
        FwApp::Get()
            .GetSettings()
            .OpenGroup(String("Databases"))
            .WriteKey(String("Shop"), String(connect.c_str()));
        auto object = std::make_unique<DqaObject>();
        const String source("Shop");
        const String sql(kQuery);
        object->ShowDataSource(nullptr, 0, 3, FALSE, &source, &sql, 0);
        FwViewFrame* frame = object->GetQueryFrame();
        if (!frame)
            return 1;
        frame->GetWindow().SetPosSizePixel(Point(0, 0), Size(640, 480));
        frame->GetWindow().Show();
        FwApp::Get().SetCurrentFrame(frame);
        FwApp::Get().SetCurrentShell(object->GetQueryDocument());
        std::unique_ptr<FwViewShell> view(GetDqaBrowseViewFactory().Create(frame, nullptr));
        g_view = static_cast<DqaQueryBrowseViewSh*>(view.get());
        frame->SetViewShell(view.get());
        // The probe is never shown: it pages through the same document with no screen output.
        PagingProbe probe(&frame->GetWindow(), nullptr, object->GetQueryDocument());
        probe.SetPosSizePixel(Point(0, 0), Size(640, 480));
        g_probe = &probe;
        rc = RunBenchmarksWithRatios(argc, argv,
                                     {
                                         {"BM_BrowseWindowFetching", "BM_SqliteStep",
                                          "sqlite3_step over the same query, every column read"},
                                         {"BM_BrowseWindowFetching", "BM_EngineCursorScan",
                                          "the engine's cursor over the same driver"},
                                     });
        g_probe = nullptr;
        frame->SetViewShell(nullptr);
        view.reset();
        g_view = nullptr;
        object.reset();
        FwApp::Reset();
        DeleteDqaResMgr();
    }
    LUDATA* d = GetLUData();
    DeInitLU();
    WinDestroyMsgQueue(d->hmq);
    WinTerminate(d->hab);
    return rc;
}
