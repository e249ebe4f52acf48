// Benchmark support for the ZIP kit and its users: running a program as a user would (output
// discarded), and a console reporter that ends the run with the ratios of the medians of named
// benchmarks, so that one run compares the kit with the tool a user would take instead.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ziptest
{
// Runs a program with its output discarded; its exit status, -1 when it could not run.
inline int RunProgram(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The directory of the running program, for its siblings in the build tree.
inline std::string ProgramDirectory()
{
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = n > 0 ? std::string(path, std::size_t(n)) : std::string(".");
    return self.substr(0, self.rfind('/'));
}

// (numerator - numeratorBase) / (denominator - denominatorBase) of the median real times; an
// empty base counts as zero.
struct BenchRatio
{
    std::string label;
    std::string numerator, numeratorBase;
    std::string denominator, denominatorBase;
};

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so that a log holds plain lines.
    explicit RatioReporter(std::vector<BenchRatio> ratios)
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), m_ratios(std::move(ratios))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const BenchRatio& r : m_ratios)
        {
            double top = Median(r.numerator) - (r.numeratorBase.empty() ? 0 : Median(r.numeratorBase));
            double bottom =
                Median(r.denominator) - (r.denominatorBase.empty() ? 0 : Median(r.denominatorBase));
            if (top != top || bottom != bottom || bottom <= 0)
                std::printf("ratio %s: not measured\n", r.label.c_str());
            else
                std::printf("ratio %s: %.3f\n", r.label.c_str(), top / bottom);
        }
        std::fflush(stdout);
    }

private:
    double Median(const std::string& name) const
    {
        auto it = m_medians.find(name);
        return it == m_medians.end() ? __builtin_nan("") : it->second;
    }

    std::vector<BenchRatio> m_ratios;
    std::map<std::string, double> m_medians;
};
} // namespace ziptest
