// How soon the installer shows its first page: the release program on the demo package, from
// its start to the welcome dialog (then it ends), headless under the unattended runner. Its peer
// bounds what starting any program costs on this machine: /bin/true started the same way.
#include "os2/testing/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
fs::path g_dir;

void FirstPage(benchmark::State& state)
{
    const std::string command = "env -u DISPLAY OS2_DISPLAY=headless OS2_ROOT='" + (g_dir / "root").string() +
                                "' HOME='" + (g_dir / "home").string() + "' OS2_SCRIPT='" +
                                (g_dir / "steps").string() + "' '" + (g_dir / "root/s/setup").string() +
                                "' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("setup did not reach its first page");
}
BENCHMARK(FirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void StartTrue(benchmark::State& state)
{
    for (auto _ : state)
        if (std::system("env -u DISPLAY /bin/true >/dev/null 2>&1") != 0)
            state.SkipWithError("/bin/true failed");
}
BENCHMARK(StartTrue)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    g_dir = fs::temp_directory_path() / ("bench-setup-start-" + std::to_string(::getpid()));
    fs::remove_all(g_dir);
    fs::create_directories(g_dir / "root" / "c");
    fs::create_directories(g_dir / "home");
    fs::copy(LU_SETUP_DEMO, g_dir / "root" / "s", fs::copy_options::recursive);
    std::ofstream(g_dir / "root" / "drives.ini") << "[C]\npath=c\nboot=1\n[S]\npath=s\n";
    std::ofstream(g_dir / "steps") << "wait Welcome to the installation of\nquit\n";
    RatioReporter reporter({{"FirstPage", "StartTrue", "/bin/true started by the same shell"}});
    const int rc = RunBenchmarksWithRatios(argc, argv, reporter);
    fs::remove_all(g_dir);
    return rc;
}
