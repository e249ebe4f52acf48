// The engine's SELECT parser against SQLite's sqlite3_prepare_v2 on the parser tests' corpus of
// 500 statements (every fifth broken), each run parsing or preparing the whole corpus once.
#include "dqa/host/engine/DqdbParser.h"
#include "dqa/host/engine/tests/SelectCorpus.h"
#include "os2/testing/BenchRatio.h"

#include <sqlite3.h>

namespace
{
// Built on the first call and then shared. Both benchmarks fetch it before their timed loops, so
// building it does not count in either.
const std::vector<std::string>& Corpus()
{
    static const std::vector<std::string> corpus = enginetest::MakeSelectCorpus();
    return corpus;
}

void BM_DqdbParse(benchmark::State& state)
{
    const std::vector<std::string>& corpus = Corpus();
    for (auto _ : state)
    {
        int parsed = 0;
        for (const std::string& sql : corpus)
        {
            DqdbStatus status;
            DqdbParseTree* tree = DqdbParser::Parse(sql.c_str(), sql.size(), status);
            // The tree belongs to the caller. Where none came back, the count stays as it was and
            // deleting null does nothing.
            parsed += tree != nullptr;
            delete tree;
        }
        // Hands the count to the library so that the compiler cannot drop the parsing as unused
        // work.
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * corpus.size()));
}
BENCHMARK(BM_DqdbParse)->UseRealTime();

void BM_SqlitePrepare(benchmark::State& state)
{
    const std::vector<std::string>& corpus = Corpus();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // Preparing looks up the tables and columns a statement names, so the schema has to be there
    // before the loop.
    sqlite3_exec(db, enginetest::kCorpusSchema, nullptr, nullptr, nullptr);
    for (auto _ : state)
    {
        int prepared = 0;
        for (const std::string& sql : corpus)
        {
            sqlite3_stmt* statement = nullptr;
            prepared += sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement,
                                           nullptr) == SQLITE_OK;
            // Finalizing null does nothing, so a statement that failed to prepare needs no case of
            // its own.
            sqlite3_finalize(statement);
        }
        benchmark::DoNotOptimize(prepared);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * corpus.size()));
    sqlite3_close(db);
}
BENCHMARK(BM_SqlitePrepare)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, {{"BM_DqdbParse", "BM_SqlitePrepare", "sqlite3_prepare_v2"}});
}
