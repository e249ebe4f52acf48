// The file dialog listing a directory of 10,000 files (the whole run: the system dialog made,
// both lists filled through the library's procedure, cancelled) against
// std::filesystem::directory_iterator and a sort of the names; and the filter matching of
// 100,000 names against fnmatch(3) with the same patterns. Prints the ratios.
// Run: build/release/bench/BenchFileDialog
#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/main/AppMain.h"
#include "gui/base/LuData.h"
#include "gui/dialogs/FileDialog.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinFileDlg.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/PmDriver.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int kFiles = 10000;
constexpr int kNames = 100000;

struct BenchApp : Application
{
    // The benchmarks are started from main, so the application needs no body of its own.
    void Main(int, char**) override {}
};

std::string g_dir; // host directory of C:\MANY
// Set just while main's driver object exists; the listing benchmark adds its steps through it.
os2::testing::PmDriver* g_driver = nullptr;

// Each iteration runs the dialog from its making to its cancelling. The FileDialog object is made
// once, outside the timing.
void BM_FileDialogListing(benchmark::State& state)
{
    FileDialog dialog(nullptr, WB_OPEN);
    dialog.SetPath(String("C:\\MANY\\"));
    std::size_t listed = 0;
    for (auto _ : state)
    {
        // The step has to be added before Execute, which does not return until the dialog ends;
        // the step then acts from inside that call.
        g_driver->AddStep(
            [&listed]
            {
                const HWND dlg = os2::pm::RunningFileDialog();
                // The count comes back in the low 16 bits of the result, which hold 10,000 without
                // overflow.
                listed = SHORT1FROMMR(
                    WinSendMsg(WinWindowFromID(dlg, DID_FILES_LB), LM_QUERYITEMCOUNT, nullptr, nullptr));
                // Posted rather than sent, so the step returns before the dialog handles its
                // Cancel button.
                WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            });
        benchmark::DoNotOptimize(dialog.Execute());
    }
    // Guards against a fast but incomplete listing. The variable holds the count of the last
    // iteration, so that is the one checked.
    if (listed != kFiles)
        state.SkipWithError("the dialog did not list every file");
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FileDialogListing)->Unit(benchmark::kMillisecond);

// The yardstick for the listing: it reads the same host directory, keeps the plain files' names
// and sorts them bytewise.
void BM_DirectoryIteratorSorted(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(g_dir))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_DirectoryIteratorSorted)->Unit(benchmark::kMillisecond);

const char* const kPatterns[] = {"*.TXT", "*.TXT;*.DOC", "REPORT??.*", "*."};

// Both the number and the extension depend on i % 100, because 5 divides 100. The list thus holds
// 100 different names, each 1,000 times: i = 7 gives REPORT07.ZIP, i = 4 gives "REPORT04." with an
// empty extension.
std::vector<String> Names()
{
    std::vector<String> names;
    const char* const exts[] = {"TXT", "DOC", "ZIP", "DAT", ""};
    for (int i = 0; i < kNames; ++i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "REPORT%02d.%s", i % 100, exts[i % 5]);
        names.emplace_back(text);
    }
    return names;
}

void BM_FilterMatch(benchmark::State& state)
{
    const std::vector<String> names = Names();
    std::vector<String> patterns;
    for (const char* p : kPatterns)
        patterns.emplace_back(p);
    for (auto _ : state)
    {
        std::size_t hits = 0;
        for (const String& p : patterns)
            for (const String& n : names)
                hits += MatchFilterPattern(p, n) ? 1 : 0;
        // Keeps the compiler from dropping the matching as unused work.
        benchmark::DoNotOptimize(hits);
    }
    // The 4 is the number of entries in kPatterns and must change with them.
    state.SetItemsProcessed(state.iterations() * kNames * 4);
}
BENCHMARK(BM_FilterMatch)->Unit(benchmark::kMillisecond);

// fnmatch knows no ";": each alternative is tried in turn, as the filter does.
void BM_Fnmatch(benchmark::State& state)
{
    // Converted ahead of the loop, so that fnmatch is not charged for the change of string type.
    std::vector<std::string> names;
    for (const String& n : Names())
        names.emplace_back(n.GetStr());
    for (auto _ : state)
    {
        std::size_t hits = 0;
        for (const char* p : kPatterns)
        {
            std::vector<std::string> alternatives;
            std::string all = p;
            // Splits at each semicolon: "*.TXT;*.DOC" yields substr(0, 5), then goes on at 6. With
            // no further semicolon, end is npos and substr clips the excess length to the rest of
            // the text.
            for (std::size_t at = 0;;)
            {
                const std::size_t end = all.find(';', at);
                alternatives.push_back(all.substr(at, end - at));
                if (end == std::string::npos)
                    break;
                at = end + 1;
            }
            for (const std::string& n : names)
                for (const std::string& a : alternatives)
                    if (fnmatch(a.c_str(), n.c_str(), 0) == 0)
                    {
                        ++hits;
                        // A name counts once for each pattern, even if several alternatives fit
                        // it.
                        break;
                    }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kNames * 4);
}
BENCHMARK(BM_Fnmatch)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    os2::testing::Reset();
    os2::testing::FreshRoot root;
    // Drive C is mapped to the folder c below the fresh root, which makes g_dir the host side of
    // C:\MANY.
    os2::testing::UseDriveMap("[C]\npath=c\nfs=HPFS\nboot=1\n");
    g_dir = root.Path() + "/c/MANY";
    std::filesystem::create_directories(g_dir);
    for (int i = 0; i < kFiles; ++i)
    {
        char name[32];
        // 7919 shares no factor with 10,000, so the products modulo 10,000 hit each number exactly
        // once, in scattered order: 0, 7919, 5838 and so on. Creation order therefore gives the
        // sorting no head start.
        std::snprintf(name, sizeof name, "/F%05d.DAT", (i * 7919) % kFiles);
        std::ofstream(g_dir + name) << "x";
    }
    BenchApp app;
    if (!InitPresentation())
        return 1;
    // The inner block ends the window and the driver before the library is shut down below.
    int rc = 0;
    {
        os2::testing::PmDriver driver;
        g_driver = &driver;
        WorkWindow window(nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE);
        // Each entry names the measured benchmark, its yardstick and the text describing that
        // yardstick.
        rc = RunBenchmarksWithRatios(
            argc, argv,
            {{"BM_FileDialogListing", "BM_DirectoryIteratorSorted",
              "std::filesystem::directory_iterator and a sort of the names"},
             {"BM_FilterMatch", "BM_Fnmatch", "fnmatch(3), alternative by alternative"}});
        g_driver = nullptr;
    }
    LUDATA* d = GetLUData();
    DeInitLU();
    // The message queue goes before the anchor block is terminated.
    WinDestroyMsgQueue(d->hmq);
    WinTerminate(d->hab);
    return rc;
}
