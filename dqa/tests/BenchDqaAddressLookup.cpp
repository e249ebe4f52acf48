// The address look-up among 10,000 addresses of a dBase address table against issuing its
// queries (the four counts, then the value) straight through SQLite: on the same dBase table
// through the engine's virtual-table module (what the look-up adds), and on a native SQLite
// table holding the same rows. The name is found by the last count, so every query runs.
#include "dqa/DqaAddressLookup.h"
#include "dqa/DqaAddressTable.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/DqdbDbfModule.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/tests/EngineTesting.h"
#include "os2/testing/BenchRatio.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
// The matching row is counted from 0 and its number is padded to five digits, so row 7777 carries
// the address person07777@mail that the checks below compare with.
constexpr int kRows = 10000;
constexpr int kFound = 7777;

// Exact matches come before prefix matches, and the last name before the company. Only the company
// "Zenith Corp" starts with Zenith and no field equals it, so the first three counts find nothing,
// the fourth finds one row and the fifth fetches its address.
const char* const kQueries[] = {
    "SELECT COUNT(*) FROM \"adressen\" WHERE LastName = 'Zenith'",
    "SELECT COUNT(*) FROM \"adressen\" WHERE Company = 'Zenith'",
    "SELECT COUNT(*) FROM \"adressen\" WHERE LastName LIKE 'Zenith%'",
    "SELECT COUNT(*) FROM \"adressen\" WHERE Company LIKE 'Zenith%'",
    "SELECT EMail FROM \"adressen\" WHERE Company LIKE 'Zenith%'",
};

// Builds one set of rows in three forms: a dBase file opened by the engine, the same file as a
// virtual table in SQLite, and a native SQLite copy. The member order matters: m_dir is declared
// first and so destroyed last, after the engine and the module that use the file in it.
class Addresses
{
public:
    Addresses() : m_module(CHARSET_IBMPC_850)
    {
        const std::string path = m_dir / "adressen.dbf";
        std::vector<DqdbDbfField> fields;
        for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
            fields.push_back({String(DqaAddressTable::GetColumnName(i)), 'C', 30, 0, 0});
        String error;
        DqdbDbfFile::Create(path, fields, false, error);
        {
            // This block ends the writer's life before the engine and the module open the same
            // path.
            DqdbDbfFile file;
            file.Open(path, true, CHARSET_IBMPC_850, error);
            // One set of values serves every row. The loop sets columns 0, 2, 3, 6 and 15, and the
            // others keep their initial text but are marked as not null.
            std::vector<DqdbValue> values(DQA_ADDRESS_COLUMNS);
            for (DqdbValue& v : values)
                v.isNull = false;
            for (int i = 0; i < kRows; ++i)
            {
                char text[40];
                std::snprintf(text, sizeof text, "Firm %05d", i);
                // Indexes 0, 2 and 15 must stay the Company, LastName and EMail columns, as the
                // queries go by those names.
                values[0].text = i == kFound ? "Zenith Corp" : text;
                std::snprintf(text, sizeof text, "Name%05d", i);
                values[2].text = text;
                std::snprintf(text, sizeof text, "person%05d@mail", i);
                values[15].text = text;
                std::snprintf(text, sizeof text, "Street %d", i);
                values[3].text = text;
                values[6].text = "Bonn";
                ULONG record = 0;
                file.AppendRecord(values, record, error);
            }
        }
        m_engine.reset(DqdbEngine::Get().OpenDatabase(String(("typ=DBF;dsn=" + path).c_str())));
        // This connection has no stored rows of its own. The module is registered on it first,
        // then the file is attached under the table name the queries use.
        sqlite3_open(":memory:", &m_db);
        m_module.Register(m_db);
        std::string problem;
        m_module.Attach(m_db, "adressen", path, problem);
        sqlite3_open(":memory:", &m_native);
        std::string schema = "CREATE TABLE adressen(";
        // SQLite gives CHAR(30) text affinity and does not enforce the length.
        for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
            schema += std::string(i ? ", " : "") + DqaAddressTable::GetColumnName(i) + " CHAR(30)";
        sqlite3_exec(m_native, (schema + ")").c_str(), nullptr, nullptr, nullptr);
        // The native table gets the very rows, read through the module.
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT * FROM adressen", -1, &read, nullptr);
        sqlite3_stmt* write = nullptr;
        std::string insert = "INSERT INTO adressen VALUES (?";
        for (USHORT i = 1; i < DQA_ADDRESS_COLUMNS; ++i)
            insert += ",?";
        sqlite3_prepare_v2(m_native, (insert + ")").c_str(), -1, &write, nullptr);
        // One transaction spans the 10,000 inserts; without it SQLite would commit after each row.
        sqlite3_exec(m_native, "BEGIN", nullptr, nullptr, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW)
        {
            // Result columns count from 0 and parameters from 1. The reset below readies the
            // statement for the next row, whose values replace every binding.
            for (int i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
                sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_exec(m_native, "COMMIT", nullptr, nullptr, nullptr);
        // Both statements must be finalized before the destructor runs, as sqlite3_close refuses a
        // connection that still has open statements.
        sqlite3_finalize(read);
        sqlite3_finalize(write);
    }
    // The body runs before the members are destroyed, so m_db is closed while the module
    // registered on it still exists.
    ~Addresses()
    {
        sqlite3_close(m_db);
        sqlite3_close(m_native);
    }
    DqdbDatabase& Engine() { return *m_engine; }
    sqlite3* Dbf() { return m_db; }
    sqlite3* Native() { return m_native; }

private:
    enginetest::TempDir m_dir;
    DqdbDbfModule m_module;
    std::unique_ptr<DqdbDatabase> m_engine;
    sqlite3* m_db = nullptr;
    sqlite3* m_native = nullptr;
};

// The tables are built at the first call and then shared by the three benchmarks, so the cost of
// filling them is paid once.
Addresses& Shared()
{
    static Addresses addresses;
    return addresses;
}

// The queries one after the other as the look-up issues them; false when the answer is wrong.
bool Direct(sqlite3* db)
{
    std::string value;
    int counted = 0;
    for (const char* sql : kQueries)
    {
        sqlite3_stmt* statement = nullptr;
        // Preparing inside the loop makes SQLite's parsing and planning part of the measured time.
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
        {
            counted += sqlite3_column_int(statement, 0);
            const unsigned char* text = sqlite3_column_text(statement, 0);
            // The text is copied at once because finalizing the statement frees it. Every query
            // overwrites value, so the last one's address remains, while counted adds up over the
            // five.
            value = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(statement);
    }
    // The counts 0, 0, 0, 1 (the address reads as 0), then the address.
    return value == "person07777@mail" && counted == 1;
}

void BM_Lookup(benchmark::State& state)
{
    // Fetched before the loop, so that building the tables is not timed.
    DqdbDatabase& db = Shared().Engine();
    for (auto _ : state)
    {
        String result;
        USHORT matched = 0;
        const USHORT count =
            DqaLookupAddress(db, String("Zenith"), result, DQA_LOOKUP_EMAIL, matched, nullptr);
        // A matched of 2 tells that the name was found in the company; a last name would give 1.
        if (count != 1 || matched != 2 || !(result == String("person07777@mail")))
            state.SkipWithError("wrong answer");
    }
}

void BM_QueriesOnTheDbfTable(benchmark::State& state)
{
    // Called for its side effect: the first call fills the tables, which must happen before the
    // timed loop.
    Shared();
    for (auto _ : state)
        if (!Direct(Shared().Dbf()))
            state.SkipWithError("wrong answer");
}

void BM_QueriesOnANativeTable(benchmark::State& state)
{
    Shared();
    for (auto _ : state)
        if (!Direct(Shared().Native()))
            state.SkipWithError("wrong answer");
}

// Wall-clock time also covers waiting, such as for file reads, which CPU time would leave out.
BENCHMARK(BM_Lookup)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueriesOnTheDbfTable)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueriesOnANativeTable)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The pairs refer to the benchmarks by their registered names, so renaming a function above
    // means changing its string here too.
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_Lookup", "BM_QueriesOnTheDbfTable", "the same queries through SQLite on the same dBase table"},
         {"BM_Lookup", "BM_QueriesOnANativeTable", "the same queries through SQLite on a native table"}});
}
