// Prints, after the usual table, each benchmark's time as a ratio to its peer's in the same run
// (CPU times, medians when the benchmarks repeat), e.g. "ratio BM_MixedToolsHeap/100 / BM_MixedMalloc/100: 1.25".
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Pairs of benchmark names (with their arguments): the measured one and its peer.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
            {
                std::string key = run.run_name.function_name;
                if (!run.run_name.args.empty())
                    key += "/" + run.run_name.args;
                m_times[key] = run.GetAdjustedCPUTime();
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, peer] : m_pairs)
        {
            const auto a = m_times.find(name);
            const auto b = m_times.find(peer);
            if (a == m_times.end() || b == m_times.end() || b->second <= 0)
                continue;
            // Two places would show a very small ratio as 0.00.
            const double ratio = a->second / b->second;
            if (ratio < 0.01)
                std::printf("ratio %s / %s: %.2g\n", name.c_str(), peer.c_str(), ratio);
            else
                std::printf("ratio %s / %s: %.2f\n", name.c_str(), peer.c_str(), ratio);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_times; // the last seen: the median when repeated
};

// main() of a benchmark program that prints the ratios of the given pairs.
inline int RunBenchmarksWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
