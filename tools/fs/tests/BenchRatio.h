// Prints, after the benchmarks ran, the ratio of the median times of each pair of benchmarks
// (ours against the tool a user would run instead), measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Benchmark flags with the repetitions of both sides interleaved by default, so that a change
// of load on a shared machine falls on both alike; flags given later win.
class InterleavedArgs
{
public:
    InterleavedArgs(int argc, char** argv)
    {
        m_args.push_back(argv[0]);
        m_args.push_back(const_cast<char*>("--benchmark_enable_random_interleaving=true"));
        for (int i = 1; i < argc; ++i)
            m_args.push_back(argv[i]);
        m_argc = static_cast<int>(m_args.size());
    }
    int* Argc() { return &m_argc; }
    char** Argv() { return m_args.data(); }

private:
    std::vector<char*> m_args;
    int m_argc = 0;
};

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Pairs of benchmark names: ours, then theirs.
    void AddPair(std::string ours, std::string theirs)
    {
        m_pairs.emplace_back(std::move(ours), std::move(theirs));
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [ours, theirs] : m_pairs)
        {
            const double a = Median(ours), b = Median(theirs);
            if (a > 0 && b > 0)
                std::printf("ratio %s / %s (medians of %zu and %zu): %.2fx\n", ours.c_str(), theirs.c_str(),
                            m_times[ours].size(), m_times[theirs].size(), a / b);
            else
                std::printf("ratio %s / %s: not measured\n", ours.c_str(), theirs.c_str());
        }
    }

private:
    double Median(const std::string& name)
    {
        std::vector<double> t = m_times[name];
        if (t.empty())
            return 0;
        std::sort(t.begin(), t.end());
        return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
    }

    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, std::vector<double>> m_times;
};
