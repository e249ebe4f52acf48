// 100,000 rows of a dBase table through the engine's virtual-table module against the same rows
// in a native SQLite table of the same connection: a scan reading every column, and COUNT(*)
// (ours through the engine's database, which answers a plain count from the file).
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/DqdbDbfModule.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/tests/EngineTesting.h"
#include "os2/testing/BenchRatio.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Both the number of rows written and the number every run has to read back.
constexpr int kRows = 100000;

// The data of all the benchmarks: a dBase file, a connection that sees it as the virtual table
// BIG, a native copy of it in NATIVE, and an engine database over the same file. The steps of the
// constructor depend on each other in that order.
class Tables
{
public:
    Tables() : m_module(CHARSET_IBMPC_850)
    {
        const std::string path = m_dir / "BIG.DBF";
        String error;
        DqdbDbfFile::Create(path,
                            {{String("NAME"), 'C', 20, 0, 0},
                             {String("QTY"), 'N', 8, 0, 0},
                             {String("PRICE"), 'N', 10, 2, 0},
                             {String("DAY"), 'D', 8, 0, 0}},
                            false, error);
        {
            // The inner scope ends the writing object before the module and the engine open the
            // same path.
            DqdbDbfFile file;
            file.Open(path, true, CHARSET_IBMPC_850, error);
            std::vector<DqdbValue> values(4);
            // A DqdbValue starts as NULL, so the flag is cleared once; the loop then only replaces
            // the texts.
            for (DqdbValue& v : values)
                v.isNull = false;
            for (int i = 0; i < kRows; ++i)
            {
                char name[24], qty[16], price[16], day[16];
                // Every value follows from the row number, so each run has the same data. Row
                // 12345 gets quantity 2372, price 345.45 and day 2026-10-26; days stop at 28,
                // which every month has.
                std::snprintf(name, sizeof name, "Name %d", i);
                std::snprintf(qty, sizeof qty, "%d", i % 9973);
                std::snprintf(price, sizeof price, "%d.%02d", i % 1000, i % 100);
                std::snprintf(day, sizeof day, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
                values[0].text = name;
                values[1].text = qty;
                values[2].text = price;
                values[3].text = day;
                ULONG record = 0;
                file.AppendRecord(values, record, error);
            }
        }
        sqlite3_open(":memory:", &m_db);
        m_module.Register(m_db);
        std::string problem;
        m_module.Attach(m_db, "BIG", path, problem);
        // The copy reads through the virtual table, so it needs Attach first, and both tables hold
        // the same rows.
        sqlite3_exec(m_db,
                     "CREATE TABLE NATIVE(NAME CHAR(20), QTY NUMERIC(8,0), PRICE NUMERIC(10,2), DAY DATE);"
                     "INSERT INTO NATIVE SELECT * FROM BIG;",
                     nullptr, nullptr, nullptr);
        m_engine.reset(DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + path).c_str())));
    }
    // The body runs before the members are destroyed, so the module is still there while the
    // connection closes. m_dir is declared first and therefore goes last, after everything that
    // uses the file.
    ~Tables() { sqlite3_close(m_db); }
    sqlite3* Db() { return m_db; }
    DqdbDatabase& Engine() { return *m_engine; }

private:
    enginetest::TempDir m_dir;
    DqdbDbfModule m_module;
    sqlite3* m_db = nullptr;
    std::unique_ptr<DqdbDatabase> m_engine;
};

// Built on the first call and kept to the end of the program, so all benchmarks share one set of
// tables.
Tables& Shared()
{
    static Tables tables;
    return tables;
}

// One run of a scan reading every column; false when the rows are not all there.
bool ScanOnce(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(Shared().Db(), sql, -1, &statement, nullptr);
    std::int64_t sum = 0;
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
    {
        // Each column is fetched, texts by length and numbers by value, so neither table gets away
        // with stepping over rows unread. The sum only keeps these reads from being optimised
        // away.
        sum += sqlite3_column_bytes(statement, 0);
        sum += sqlite3_column_int64(statement, 1);
        sum += static_cast<std::int64_t>(sqlite3_column_double(statement, 2));
        sum += sqlite3_column_bytes(statement, 3);
        ++rows;
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
    return rows == kRows;
}

// The table name in the SQL picks the route: BIG goes through the engine's database, anything else
// straight to SQLite. False when the count is not kRows.
bool CountOnce(const char* sql)
{
    if (std::strstr(sql, "BIG"))
    {
        DqdbStatus status;
        std::unique_ptr<DqdbResult> result = Shared().Engine().Run(String(sql), status);
        DqdbValue value;
        // Fetch fills plain values without a row marker, so a single value is enough for the one
        // column.
        return result && result->Fetch(&value, 1, status) && value.number == kRows;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(Shared().Db(), sql, -1, &statement, nullptr);
    sqlite3_step(statement);
    const bool ok = sqlite3_column_int(statement, 0) == kRows;
    sqlite3_finalize(statement);
    return ok;
}

// Times the count, the scan or both in each iteration; a null text leaves that half out.
void Run(benchmark::State& state, const char* count, const char* scan)
{
    // Builds the tables before the timed loop. Without this call the first iteration would also
    // pay for writing and copying 100,000 rows.
    Shared();
    for (auto _ : state)
        if ((count && !CountOnce(count)) || (scan && !ScanOnce(scan)))
            state.SkipWithError("wrong rows");
}

// The column order is the one ScanOnce reads by index: text, integer, real, text.
const char* const kScanDbf = "SELECT NAME, QTY, PRICE, DAY FROM BIG";
const char* const kScanNative = "SELECT NAME, QTY, PRICE, DAY FROM NATIVE";
const char* const kCountDbf = "SELECT COUNT(*) FROM BIG";
const char* const kCountNative = "SELECT COUNT(*) FROM NATIVE";

void BM_ScanDbf(benchmark::State& state)
{
    Run(state, nullptr, kScanDbf);
}
void BM_ScanNative(benchmark::State& state)
{
    Run(state, nullptr, kScanNative);
}
void BM_CountDbf(benchmark::State& state)
{
    Run(state, kCountDbf, nullptr);
}
void BM_CountNative(benchmark::State& state)
{
    Run(state, kCountNative, nullptr);
}
// The two as one workload: what a browse of the table costs, its count and its rows.
void BM_ScanAndCountDbf(benchmark::State& state)
{
    // Count first, then scan, within one timed iteration.
    Run(state, kCountDbf, kScanDbf);
}
void BM_ScanAndCountNative(benchmark::State& state)
{
    Run(state, kCountNative, kScanNative);
}
// Wall-clock time is compared, so time spent waiting for the file counts as well as processor
// time.
BENCHMARK(BM_ScanDbf)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanNative)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountDbf)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountNative)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAndCountDbf)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAndCountNative)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Each entry pairs a dBase benchmark with its native baseline and a label. The names are plain
    // strings and have to match the functions registered above.
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_ScanDbf", "BM_ScanNative", "native SQLite table, full scan"},
         {"BM_CountDbf", "BM_CountNative", "native SQLite table, COUNT(*)"},
         {"BM_ScanAndCountDbf", "BM_ScanAndCountNative", "native SQLite table, both"}});
}
