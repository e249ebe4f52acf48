// String against std::string on a text of nearly 64 KB (the 65530-character limit): appending,
// finding, comparing and converting between character sets. Each String benchmark has its
// std::string peer of the same stem; after the table the run prints the ratio of their median
// times.
#include "tools/text/String.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
constexpr USHORT kTextLen = STRING_MAXLEN;

// Mixed text with bytes from 0x80 on, so that conversion has work to do.
std::string MakeText()
{
    static const char words[] = "Lorem ipsum d\xF6lor sit am\xE9t, c\xF8nsectetur adipisc\xEFng \xE9lit. ";
    std::string s;
    while (s.size() < kTextLen)
        s += words;
    s.resize(kTextLen);
    return s;
}

const std::string& Text()
{
    static const std::string s = MakeText();
    return s;
}

const char kChunk[] = "0123456789abcdef";

void BM_AppendChunks_String(benchmark::State& state)
{
    for (auto _ : state)
    {
        String s;
        for (USHORT n = 0; n + 16 <= kTextLen; n += 16)
            s += kChunk;
        benchmark::DoNotOptimize(s.GetStr());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_AppendChunks_String);

void BM_AppendChunks_StdString(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s;
        for (USHORT n = 0; n + 16 <= kTextLen; n += 16)
            s += kChunk;
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_AppendChunks_StdString);

void BM_AppendChars_String(benchmark::State& state)
{
    for (auto _ : state)
    {
        String s;
        for (USHORT n = 0; n < kTextLen; ++n)
            s += 'x';
        benchmark::DoNotOptimize(s.GetStr());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_AppendChars_String);

void BM_AppendChars_StdString(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s;
        for (USHORT n = 0; n < kTextLen; ++n)
            s += 'x';
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_AppendChars_StdString);

// A pattern that first occurs at the very end, with many near misses on the way.
void BM_Find_String(benchmark::State& state)
{
    String s(Text().c_str());
    s.Replace(String("ipsum!"), kTextLen - 6);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Search("ipsum!"));
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_Find_String);

void BM_Find_StdString(benchmark::State& state)
{
    std::string s = Text();
    s.replace(kTextLen - 6, 6, "ipsum!");
    for (auto _ : state)
        benchmark::DoNotOptimize(s.find("ipsum!"));
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_Find_StdString);

// Two equal texts in separate buffers but for the last character.
void BM_Compare_String(benchmark::State& state)
{
    const String a(Text().c_str());
    String b(Text().c_str());
    b[kTextLen - 1] = '!';
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Compare(b));
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_Compare_String);

void BM_Compare_StdString(benchmark::State& state)
{
    const std::string a = Text();
    std::string b = Text();
    b[kTextLen - 1] = '!';
    for (auto _ : state)
        benchmark::DoNotOptimize(a.compare(b));
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_Compare_StdString);

// ANSI to code page 850 and back, so that every round works on the same text.
void BM_Convert_String(benchmark::State& state)
{
    String s(Text().c_str());
    for (auto _ : state)
    {
        s.Convert(CHARSET_ANSI, CHARSET_IBMPC_850);
        s.Convert(CHARSET_IBMPC_850, CHARSET_ANSI);
        benchmark::DoNotOptimize(s.GetStr());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen * 2);
}
BENCHMARK(BM_Convert_String);

// The same conversion as a std::string user writes it: a byte table built once.
void BM_Convert_StdString(benchmark::State& state)
{
    std::array<char, 256> to850, toAnsi;
    for (int b = 0; b < 256; ++b)
    {
        String to(static_cast<char>(b));
        to.Convert(CHARSET_ANSI, CHARSET_IBMPC_850);
        to850[b] = b ? to.GetStr()[0] : 0;
        String back(static_cast<char>(b));
        back.Convert(CHARSET_IBMPC_850, CHARSET_ANSI);
        toAnsi[b] = b ? back.GetStr()[0] : 0;
    }
    std::string s = Text();
    for (auto _ : state)
    {
        std::transform(s.begin(), s.end(), s.begin(),
                       [&](char c) { return to850[static_cast<unsigned char>(c)]; });
        std::transform(s.begin(), s.end(), s.begin(),
                       [&](char c) { return toAnsi[static_cast<unsigned char>(c)]; });
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen * 2);
}
BENCHMARK(BM_Convert_StdString);
// The console table as usual, and the median (or only) real time of every benchmark by name.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    // One line per pair BM_<stem>_String / BM_<stem>_StdString: how many times the String
    // takes the time of std::string.
    void PrintRatios() const
    {
        std::printf("\nString / std::string, median real time:\n");
        const std::string suffix = "_String";
        for (const auto& [name, time] : m_times)
        {
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string stem = name.substr(0, name.size() - suffix.size());
            const auto peer = m_times.find(stem + "_StdString");
            if (peer != m_times.end() && peer->second > 0)
                std::printf("  %-20s %6.2fx\n", stem.substr(3).c_str(), time / peer->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};
} // namespace

// Five repetitions with their aggregates by default; flags given on the command line win.
int main(int argc, char** argv)
{
    std::vector<char*> args{argv[0]};
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    args.push_back(repetitions);
    args.push_back(aggregatesOnly);
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
