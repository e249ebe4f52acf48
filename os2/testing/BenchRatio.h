// The one way the project's benchmark programs compare themselves with their peers (the tool a
// user would use instead, or a plain loop bounding what the machine can do). Both sides run in the
// same process and the same run, interleaved: each round runs every benchmark once, in a random
// order, so that a change of load on a shared machine falls on both sides alike. At least five
// rounds; each pair's ratio is taken round by round on wall-clock time, and printed as
//   ratio OURS / THEIRS (peer: WHAT): median 1.23x, range 1.10x-1.40x over 5 rounds; lower is better
// The console table shows each benchmark's median.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

struct BenchPair
{
    std::string ours;   // a benchmark's name with its arguments, as the table shows it: "BM_Fill/100"
    std::string theirs; // its peer's
    std::string peer;   // what the peer is, for the reader
    // The ratio is of ours / theirs divided by this: the size of ours over that of theirs, when a
    // benchmark is held against itself on a smaller size to show its time per element.
    double scale = 1;
};

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so that a log holds plain lines.
    explicit RatioReporter(std::vector<BenchPair> pairs = {})
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), m_pairs(std::move(pairs))
    {
    }

    void AddPair(std::string ours, std::string theirs, std::string peer, double scale = 1)
    {
        m_pairs.push_back({std::move(ours), std::move(theirs), std::move(peer), scale});
    }

    // Wall-clock seconds per iteration of each round of the named benchmark.
    const std::vector<double>& Rounds(const std::string& name) { return m_rounds[name]; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs)
        {
            if (run.error_occurred)
            {
                shown.push_back(run);
                continue;
            }
            if (run.run_type == Run::RT_Iteration)
            {
                m_rounds[Key(run)].push_back(run.GetAdjustedRealTime());
                if (run.repetitions <= 1)
                    shown.push_back(run);
            }
            else if (run.aggregate_name == "median")
                shown.push_back(run);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        GetOutputStream().flush();
        for (const BenchPair& pair : m_pairs)
        {
            const std::vector<double>& a = m_rounds[pair.ours];
            const std::vector<double>& b = m_rounds[pair.theirs];
            std::vector<double> ratios;
            for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
                if (b[i] > 0)
                    ratios.push_back(a[i] / b[i] / pair.scale);
            if (ratios.empty())
            {
                std::printf("ratio %s / %s (peer: %s): not measured\n", pair.ours.c_str(),
                            pair.theirs.c_str(), pair.peer.c_str());
                continue;
            }
            std::sort(ratios.begin(), ratios.end());
            const std::size_t n = ratios.size();
            const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
            std::printf(
                "ratio %s / %s (peer: %s): median %sx, range %sx-%sx over %zu rounds; lower is better\n",
                pair.ours.c_str(), pair.theirs.c_str(), pair.peer.c_str(), Format(median).c_str(),
                Format(ratios.front()).c_str(), Format(ratios.back()).c_str(), n);
        }
    }

private:
    static std::string Key(const Run& run)
    {
        std::string key = run.run_name.function_name;
        if (!run.run_name.args.empty())
            key += "/" + run.run_name.args;
        return key;
    }

    // Two places would show a very small ratio as 0.00.
    static std::string Format(double ratio)
    {
        char text[32];
        std::snprintf(text, sizeof text, ratio < 0.01 ? "%.2g" : "%.2f", ratio);
        return text;
    }

    std::vector<BenchPair> m_pairs;
    std::map<std::string, std::vector<double>> m_rounds;
};

// Benchmark flags with the rounds interleaved and five of them by default; flags given on the
// command line come later and win.
class InterleavedArgs
{
public:
    InterleavedArgs(int argc, char** argv)
    {
        m_args.push_back(argv[0]);
        m_args.push_back(const_cast<char*>("--benchmark_enable_random_interleaving=true"));
        m_args.push_back(const_cast<char*>("--benchmark_repetitions=5"));
        for (int i = 1; i < argc; ++i)
            m_args.push_back(argv[i]);
        m_args.push_back(nullptr);
        m_argc = static_cast<int>(m_args.size()) - 1;
    }
    int* Argc() { return &m_argc; }
    char** Argv() { return m_args.data(); }

private:
    std::vector<char*> m_args;
    int m_argc = 0;
};

// main() of a benchmark program: runs its benchmarks interleaved and prints the ratio of each pair.
inline int RunBenchmarksWithRatios(int argc, char** argv, RatioReporter& reporter)
{
    InterleavedArgs args(argc, argv);
    benchmark::Initialize(args.Argc(), args.Argv());
    if (benchmark::ReportUnrecognizedArguments(*args.Argc(), args.Argv()))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

inline int RunBenchmarksWithRatios(int argc, char** argv, std::vector<BenchPair> pairs)
{
    RatioReporter reporter(std::move(pairs));
    return RunBenchmarksWithRatios(argc, argv, reporter);
}
