// Paging through a 100,000-row result in the record browse window, page by page from the first
// row to the last, against its peer: sqlite3_step over the same query on the same rows, reading
// every column. Measured is the window's own work for each page: the rows fetched and sought as a
// paint asks for them and every field's text made (goal: at most 2), over the engine's own path,
// a dBase file (a plain scan of a table, read from the file as SQLite would read it), and over
// the SQLite ODBC driver, as a user's ODBC data source; beside each, the engine's cursor alone
// over the same source, which shows what the window adds to it. Over ODBC the driver sets the
// floor, shown by three more sides: a plain ODBC loop over the same query (SQLExecDirect,
// SQLFetch and SQLGetData, the least a client of this driver does; once as the data source is
// set up and once with the driver's StepAPI option, which reads rows as they are fetched instead
// of all at SQLExecDirect; and once in blocks of 256 rows into columns bound as text, with
// buffers that fit this query's values, which only a client knowing its data can size so: the
// engine binds a column of unbounded texts one row a fetch on a driver that reads no long value
// of a block, as this one).
// Run: build/release/bench/BenchBrowsePaging
#include "dqa/DqaBrowseWin.h"
#include "dqa/DqaObject.h"
#include "dqa/DqaQueryBrowseViewSh.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaRegistration.h"
#include "dqa/DqaResMgr.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/tests/EngineTesting.h"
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

#include <dlfcn.h>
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
constexpr const char* kDbfQuery = "SELECT ID, NAME, PRICE FROM ITEMS";

struct BenchApp : Application
{
    void Main(int, char**) override {}
};

std::string g_file;
std::string g_dbfFolder;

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
                    textBytes += GetFieldText(id).Len();
                last = row;
            }
            if (GetRecordCount() >= 0 && end >= GetRecordCount())
                return last;
        }
    }
};

// A browse view and its probe on one data source's query.
struct Browse
{
    std::unique_ptr<DqaObject> object;
    std::unique_ptr<FwViewShell> view;
    std::unique_ptr<PagingProbe> probe;
    DqaQueryBrowseViewSh* shell = nullptr;

    bool Open(const char* source, const std::string& connect, const char* query)
    {
        FwApp::Get()
            .GetSettings()
            .OpenGroup(String("Databases"))
            .WriteKey(String(source), String(connect.c_str()));
        object = std::make_unique<DqaObject>();
        const String name(source);
        const String sql(query);
        object->ShowDataSource(nullptr, 0, 3, FALSE, &name, &sql, 0);
        FwViewFrame* frame = object->GetQueryFrame();
        if (!frame)
            return false;
        frame->GetWindow().SetPosSizePixel(Point(0, 0), Size(640, 480));
        frame->GetWindow().Show();
        FwApp::Get().SetCurrentFrame(frame);
        FwApp::Get().SetCurrentShell(object->GetQueryDocument());
        view.reset(GetDqaBrowseViewFactory().Create(frame, nullptr));
        shell = static_cast<DqaQueryBrowseViewSh*>(view.get());
        frame->SetViewShell(view.get());
        // The probe is never shown: it pages through the same document with no screen output.
        probe = std::make_unique<PagingProbe>(&frame->GetWindow(), nullptr, object->GetQueryDocument());
        probe->SetPosSizePixel(Point(0, 0), Size(640, 480));
        return true;
    }
    void Close()
    {
        probe.reset();
        if (object && object->GetQueryFrame())
            object->GetQueryFrame()->SetViewShell(nullptr);
        view.reset();
        shell = nullptr;
        object.reset();
    }
};
Browse g_odbc;
Browse g_dbf;

void PageThrough(benchmark::State& state, Browse& browse)
{
    DqaQueryDocSh& document = *browse.shell->GetDocument();
    for (auto _ : state)
    {
        std::size_t bytes = 0;
        if (browse.probe->PageThrough(document, bytes) != kRows - 1)
            state.SkipWithError("the window did not reach the last row");
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_BrowseWindowFetching(benchmark::State& state)
{
    PageThrough(state, g_odbc);
}
BENCHMARK(BM_BrowseWindowFetching)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BrowseWindowFetchingDbf(benchmark::State& state)
{
    PageThrough(state, g_dbf);
}
BENCHMARK(BM_BrowseWindowFetchingDbf)->UseRealTime()->Unit(benchmark::kMillisecond);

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

// The engine's cursor alone over a query, row by row: over the same query and driver what the
// window's paging costs beyond the data source it reads.
void CursorScan(benchmark::State& state, DqdbDatabase* database, const char* query)
{
    for (auto _ : state)
    {
        DqdbCursor* cursor = database ? database->ExecuteDirect(String(query)) : nullptr;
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

void BM_EngineCursorScan(benchmark::State& state)
{
    CursorScan(state, g_odbc.shell->GetDocument()->GetDatabase(), kQuery);
}
BENCHMARK(BM_EngineCursorScan)->UseRealTime()->Unit(benchmark::kMillisecond);

// The driver manager's calls the plain loop makes, looked up at run time: its headers and the
// system's types cannot meet in this source.
struct Odbc
{
    using Handle = void*;
    short (*allocHandle)(short, Handle, Handle*) = nullptr;
    short (*freeHandle)(short, Handle) = nullptr;
    short (*setEnvAttr)(Handle, int, void*, int) = nullptr;
    short (*driverConnect)(Handle, void*, const char*, short, char*, short, short*, unsigned short) = nullptr;
    short (*disconnect)(Handle) = nullptr;
    short (*execDirect)(Handle, const char*, int) = nullptr;
    short (*fetch)(Handle) = nullptr;
    short (*getData)(Handle, unsigned short, short, void*, long, long*) = nullptr;
    short (*setStmtAttr)(Handle, int, void*, int) = nullptr;
    short (*bindCol)(Handle, unsigned short, short, void*, long, long*) = nullptr;
    void* library = nullptr;

    bool Load()
    {
        library = ::dlopen("libodbc.so.2", RTLD_NOW);
        if (!library)
            return false;
        allocHandle = reinterpret_cast<decltype(allocHandle)>(::dlsym(library, "SQLAllocHandle"));
        freeHandle = reinterpret_cast<decltype(freeHandle)>(::dlsym(library, "SQLFreeHandle"));
        setEnvAttr = reinterpret_cast<decltype(setEnvAttr)>(::dlsym(library, "SQLSetEnvAttr"));
        driverConnect = reinterpret_cast<decltype(driverConnect)>(::dlsym(library, "SQLDriverConnect"));
        disconnect = reinterpret_cast<decltype(disconnect)>(::dlsym(library, "SQLDisconnect"));
        execDirect = reinterpret_cast<decltype(execDirect)>(::dlsym(library, "SQLExecDirect"));
        fetch = reinterpret_cast<decltype(fetch)>(::dlsym(library, "SQLFetch"));
        getData = reinterpret_cast<decltype(getData)>(::dlsym(library, "SQLGetData"));
        setStmtAttr = reinterpret_cast<decltype(setStmtAttr)>(::dlsym(library, "SQLSetStmtAttr"));
        bindCol = reinterpret_cast<decltype(bindCol)>(::dlsym(library, "SQLBindCol"));
        return allocHandle && freeHandle && setEnvAttr && driverConnect && disconnect && execDirect &&
               fetch && getData && setStmtAttr && bindCol;
    }
};

constexpr short kHandleEnv = 1, kHandleDbc = 2, kHandleStmt = 3, kCChar = 1, kNoData = 100;
constexpr short kNts = -3;
constexpr int kAttrOdbcVersion = 200;
constexpr int kAttrRowArraySize = 27, kAttrRowsFetchedPtr = 26;
constexpr long kNullData = -1;

// One plain loop's rows: each value read with SQLGetData, or, in blocks, every column bound as
// text to an array of rows.
enum class Reading
{
    ValueByValue,
    Blocks
};

// Rows fetched a block at a time; the buffers hold every value of this query (one that did not
// fit would fail the round).
struct BoundBlock
{
    static constexpr long kRowsPerBlock = 256;
    static constexpr long kWidth = 64;
    char data[3][kRowsPerBlock * kWidth];
    long indicators[3][kRowsPerBlock];
    unsigned long fetched = 0;

    bool Bind(Odbc& odbc, Odbc::Handle statement)
    {
        bool ok =
            odbc.setStmtAttr(statement, kAttrRowArraySize, reinterpret_cast<void*>(kRowsPerBlock), 0) == 0 &&
            odbc.setStmtAttr(statement, kAttrRowsFetchedPtr, &fetched, 0) == 0;
        for (unsigned short column = 1; ok && column <= 3; ++column)
            ok = odbc.bindCol(statement, column, kCChar, data[column - 1], kWidth, indicators[column - 1]) ==
                 0;
        return ok;
    }
};

void PlainOdbcLoop(benchmark::State& state, const char* options, Reading reading)
{
    Odbc odbc;
    if (!odbc.Load())
    {
        state.SkipWithError("no driver manager");
        return;
    }
    Odbc::Handle env = nullptr, dbc = nullptr;
    odbc.allocHandle(kHandleEnv, nullptr, &env);
    odbc.setEnvAttr(env, kAttrOdbcVersion, reinterpret_cast<void*>(3), 0);
    odbc.allocHandle(kHandleDbc, env, &dbc);
    const std::string connect = std::string("DRIVER=") + kDriver + ";Database=" + g_file + ";" + options;
    if ((odbc.driverConnect(dbc, nullptr, connect.c_str(), kNts, nullptr, 0, nullptr, 0) & ~1) != 0)
        state.SkipWithError("cannot connect");
    auto block = std::make_unique<BoundBlock>();
    for (auto _ : state)
    {
        Odbc::Handle statement = nullptr;
        odbc.allocHandle(kHandleStmt, dbc, &statement);
        odbc.execDirect(statement, kQuery, kNts);
        int rows = 0;
        std::size_t bytes = 0;
        char buffer[256];
        if (reading == Reading::Blocks && !block->Bind(odbc, statement))
            state.SkipWithError("the driver binds no block of rows");
        for (short rc = odbc.fetch(statement); rc == 0 || rc == 1; rc = odbc.fetch(statement))
        {
            if (reading == Reading::Blocks)
            {
                for (unsigned long row = 0; row < block->fetched; ++row, ++rows)
                    for (const auto& indicators : block->indicators)
                    {
                        if (indicators[row] >= BoundBlock::kWidth)
                            state.SkipWithError("a value did not fit its buffer");
                        bytes += indicators[row] == kNullData ? 0 : static_cast<std::size_t>(indicators[row]);
                    }
                continue;
            }
            for (unsigned short column = 1; column <= 3; ++column)
            {
                long indicator = 0;
                odbc.getData(statement, column, kCChar, buffer, sizeof buffer, &indicator);
                bytes += indicator == kNullData ? 0 : static_cast<std::size_t>(indicator);
            }
            ++rows;
        }
        odbc.freeHandle(kHandleStmt, statement);
        benchmark::DoNotOptimize(bytes);
        if (rows != kRows)
            state.SkipWithError("wrong rows");
    }
    odbc.disconnect(dbc);
    odbc.freeHandle(kHandleDbc, dbc);
    odbc.freeHandle(kHandleEnv, env);
    static_cast<void>(kNoData);
}

void BM_PlainOdbcLoop(benchmark::State& state)
{
    PlainOdbcLoop(state, "", Reading::ValueByValue);
}
BENCHMARK(BM_PlainOdbcLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlainOdbcLoopStepApi(benchmark::State& state)
{
    PlainOdbcLoop(state, "StepAPI=1", Reading::ValueByValue);
}
BENCHMARK(BM_PlainOdbcLoopStepApi)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlainOdbcBlockLoop(benchmark::State& state)
{
    PlainOdbcLoop(state, "", Reading::Blocks);
}
BENCHMARK(BM_PlainOdbcBlockLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same rows in a dBase file, written at once.
void MakeDbf()
{
    std::vector<std::string> records;
    records.reserve(kRows);
    for (int i = 1; i <= kRows; ++i)
    {
        char record[48];
        std::snprintf(record, sizeof record, " %8d%-20s%8.1f", i, ("item " + std::to_string(i)).c_str(),
                      (i % 40) / 2.0);
        records.emplace_back(record);
    }
    enginetest::WriteFile(
        g_dbfFolder + "/ITEMS.DBF",
        enginetest::MakeDbf(0x03, {{"ID", 'N', 8}, {"NAME", 'C', 20}, {"PRICE", 'N', 8, 1}}, records));
}

void BM_EngineCursorScanDbf(benchmark::State& state)
{
    std::unique_ptr<DqdbDatabase> database(
        DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + g_dbfFolder).c_str())));
    CursorScan(state, database.get(), kDbfQuery);
}
BENCHMARK(BM_EngineCursorScanDbf)->UseRealTime()->Unit(benchmark::kMillisecond);

// The engine's cursor over the driver with its StepAPI option.
void BM_EngineCursorScanStepApi(benchmark::State& state)
{
    std::unique_ptr<DqdbDatabase> database(DqdbEngine::Get().OpenDatabase(
        String((std::string("typ=ODBC;DRIVER=") + kDriver + ";Database=" + g_file + ";StepAPI=1").c_str())));
    CursorScan(state, database.get(), kQuery);
}
BENCHMARK(BM_EngineCursorScanStepApi)->UseRealTime()->Unit(benchmark::kMillisecond);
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
    g_dbfFolder = root.Path();
    MakeDbf();
    BenchApp app;
    if (!InitPresentation())
        return 1;
    int rc = 0;
    {
        WorkWindow appWindow(nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE);
        FwApp::Get().SetScripted(TRUE);
        if (!g_odbc.Open("Shop", std::string("typ=ODBC;DRIVER=") + kDriver + ";Database=" + g_file, kQuery) ||
            !g_dbf.Open("Items", "typ=DBF;dsn=" + g_dbfFolder, kDbfQuery))
            return 1;
        rc = RunBenchmarksWithRatios(
            argc, argv,
            {
                {"BM_BrowseWindowFetching", "BM_SqliteStep",
                 "sqlite3_step over the same query, every column read"},
                {"BM_BrowseWindowFetching", "BM_EngineCursorScan",
                 "the engine's cursor over the same driver"},
                {"BM_PlainOdbcLoop", "BM_SqliteStep", "sqlite3_step: the floor this driver allows a client"},
                {"BM_PlainOdbcLoopStepApi", "BM_SqliteStep",
                 "sqlite3_step: the floor with the driver's StepAPI"},
                {"BM_PlainOdbcBlockLoop", "BM_SqliteStep",
                 "sqlite3_step: the floor with blocks of rows in bound columns"},
                {"BM_EngineCursorScan", "BM_PlainOdbcBlockLoop",
                 "a plain ODBC loop over blocks of rows: what the engine adds to the driver"},
                {"BM_EngineCursorScan", "BM_PlainOdbcLoop",
                 "a plain ODBC loop: what the engine adds to the driver"},
                {"BM_EngineCursorScanStepApi", "BM_EngineCursorScan",
                 "the engine's cursor without the driver's StepAPI"},
                {"BM_BrowseWindowFetchingDbf", "BM_SqliteStep",
                 "sqlite3_step: the same rows from a dBase file in the window"},
                {"BM_EngineCursorScanDbf", "BM_SqliteStep",
                 "sqlite3_step: the same rows from a dBase file, the cursor alone"},
            });
        g_dbf.Close();
        g_odbc.Close();
        FwApp::Reset();
        DeleteDqaResMgr();
    }
    LUDATA* d = GetLUData();
    DeInitLU();
    WinDestroyMsgQueue(d->hmq);
    WinTerminate(d->hab);
    return rc;
}
