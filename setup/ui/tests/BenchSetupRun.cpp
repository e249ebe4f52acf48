// The whole demo installation through the installer's pages against the install engine alone on
// the same package. Ours: the release program driven by the unattended runner along the
// standard road (welcome, installation type, destination, the run, config.sys Yes, the closing
// box, the readme, no reboot), one process from its start to its end. The peer: this program
// started again as a process of its own that starts the GUI library as the installer has it,
// reads the same script, selects its Default modules and lets the engine prepare and execute
// the same actions into the same directory, without any page, then leaves what the installer
// leaves after its run: the setup program in place, the installed copy of the script and
// config.sys edited after its backup. Both sides' results are checked. Each round starts from
// the same fresh root (outside the timing); wall-clock medians, the sides interleaved. A third
// side, the program to its first page only, shows how much of ours is the start of a GUI program.
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/engine/tests/EngineApp.h"

#include "os2/DosFileOps.h"
#include "os2/testing/BenchRatio.h"
#include "setup/script/KoCharSetStream.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptBuilder.h"
#include "setup/script/KoScriptWriter.h"
#include "setup/services/ConfigSys.h"
#include "tools/stream/LuMemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
fs::path g_dir;
std::string g_self;

class QuietBuilder : public KoScriptBuilder
{
public:
    using KoScriptBuilder::KoScriptBuilder;
    void Error(LONG, const String&, const String&) override { m_failed = true; }
    bool m_failed = false;
};

std::string Text(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    return read.str();
}

// The peer's process: the engine alone on the package in S: of OS2_ROOT.
int EngineAlone(const fs::path& root)
{
    std::string text = Text(root / "s" / "package.scr");
    enginetest::EngineGui gui;
    if (!gui.Start())
        return 1;
    LuMemoryStream stream(text.data(), ULONG(text.size()), StreamRead);
    QuietBuilder builder(stream, KO_OS_OS2, 0);
    KoScript script;
    if (!builder.Parse(script, 1) || builder.m_failed || !script.GetRootModule())
        return 2;
    script.GetRootModule()->Select(KO_SELECT_DEFAULT);
    script.GetRootModule()->Select(KO_SELECT_ALL);
    KoEnvironment env;
    env.SetSourcePath(String("S:\\DISK1"));
    env.SetInstallDir(String("C:\\DEMO"));
    KoEngine engine;
    engine.PrepareInstall(script, KO_MODE_STANDALONE, FALSE);
    if (!engine.Execute(env))
        return 3;
    const String dir = env.GetInstallDir();
    const String staged = KoJoinPath(dir, String("setup_.exe"));
    const String final = KoJoinPath(dir, String("setup.exe"));
    DosDelete(final.GetStr());
    if (DosMove(staged.GetStr(), final.GetStr()) != 0)
        return 4;
    script.RenameSetupExe();
    {
        KoCharSetStream out(KoJoinPath(dir, String("install.scr")),
                            StreamWrite | StreamTruncate | StreamShareDenyAll);
        out.SetStreamCharSet(CharSet(1));
        if (!out.IsOpen() ||
            !KoScriptWriter(out).WriteNew(script, KO_MODE_STANDALONE, String("S:\\DISK1"), false))
            return 5;
    }
    return ModifyConfigSys(FALSE, dir) ? 0 : 6;
}

// The root as before the first round: no installation, config.sys as it was.
void Fresh(benchmark::State& state)
{
    state.PauseTiming();
    fs::remove_all(g_dir / "root" / "c");
    fs::create_directories(g_dir / "root" / "c" / "OS2");
    std::ofstream(g_dir / "root" / "c" / "CONFIG.SYS", std::ios::binary)
        << "LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2;\r\n";
    state.ResumeTiming();
}

// What either side must leave: the package's files, the setup program in place, the installed
// copy of the script, config.sys edited after its backup.
bool Installed()
{
    const fs::path c = g_dir / "root" / "c";
    return fs::file_size(c / "DEMO" / "data.bin") == 30000 &&
           fs::exists(c / "DEMO" / "DOCS" / "manual.txt") && fs::exists(c / "DEMO" / "setup.exe") &&
           !fs::exists(c / "DEMO" / "setup_.exe") &&
           Text(c / "DEMO" / "install.scr").find("SourcePath") != std::string::npos &&
           fs::exists(c / "config.set") &&
           Text(c / "CONFIG.SYS").find("SET PATH=C:\\OS2;C:\\DEMO") != std::string::npos;
}

std::string Env()
{
    return "env -u DISPLAY -u OS2_SCRIPT OS2_DISPLAY=headless OS2_ROOT='" + (g_dir / "root").string() +
           "' HOME='" + (g_dir / "home").string() + "' ";
}

std::string Setup(const char* steps)
{
    return Env() + "OS2_SCRIPT='" + (g_dir / steps).string() + "' '" + (g_dir / "root/s/setup").string() +
           "' >/dev/null 2>&1";
}

void ThroughThePages(benchmark::State& state)
{
    const std::string command = Setup("steps");
    for (auto _ : state)
    {
        Fresh(state);
        if (std::system(command.c_str()) != 0 || !Installed())
            state.SkipWithError("setup did not install the demo");
    }
}
BENCHMARK(ThroughThePages)->Unit(benchmark::kMillisecond)->UseRealTime();

void ToTheFirstPage(benchmark::State& state)
{
    const std::string command = Setup("first");
    for (auto _ : state)
    {
        Fresh(state);
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("setup did not reach its first page");
    }
}
BENCHMARK(ToTheFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void EngineAlone(benchmark::State& state)
{
    const std::string command = Env() + "'" + g_self + "' --engine-alone >/dev/null 2>&1";
    for (auto _ : state)
    {
        Fresh(state);
        if (std::system(command.c_str()) != 0 || !Installed())
            state.SkipWithError("the engine did not install the demo");
    }
}
BENCHMARK(EngineAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--engine-alone") == 0)
        return EngineAlone(fs::path(std::getenv("OS2_ROOT")));
    g_self = fs::canonical("/proc/self/exe").string();
    g_dir = fs::temp_directory_path() / ("bench-setup-run-" + std::to_string(::getpid()));
    fs::remove_all(g_dir);
    fs::create_directories(g_dir / "home");
    fs::create_directories(g_dir / "root");
    fs::copy(LU_SETUP_DEMO, g_dir / "root" / "s", fs::copy_options::recursive);
    std::ofstream(g_dir / "root" / "drives.ini") << "[C]\npath=c\nboot=1\n[S]\npath=s\n";
    std::ofstream(g_dir / "steps") << "wait Welcome to the installation of\nclick ~Next\n"
                                      "wait Installation type\nkey ENTER\n"
                                      "wait Install into this directory:\nclick OK\n"
                                      "wait Change LIBPATH and PATH in CONFIG.SYS?\nclick ~Yes\n"
                                      "wait The installation is complete.\nclick ~OK\n"
                                      "wait Please read the following notes.\nclick OK\n"
                                      "wait Do you want to restart the system now?\nclick ~No\n";
    std::ofstream(g_dir / "first") << "wait Welcome to the installation of\nquit\n";
    RatioReporter reporter({
        {"ThroughThePages", "EngineAlone", "the install engine alone, a process of its own"},
        {"ToTheFirstPage", "EngineAlone", "the install engine alone, a process of its own"},
    });
    const int rc = RunBenchmarksWithRatios(argc, argv, reporter);
    fs::remove_all(g_dir);
    return rc;
}
