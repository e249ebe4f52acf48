// The tree control's End (and Home back) with the page painted, and the painting of one page,
// at 1,000 and at 100,000 entries (top-level entries of nine expanded children each, with
// buttons and lines): the time per call is to stay the same, so each is held against itself on
// 1,000 entries (scale 1).
// Run: bash scripts/bench.sh BenchTreeLbox
#include "gui/app/Application.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/SysWin.h"
#include "gui/app/main/AppMain.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/BenchRatio.h"
#include "setup/ui/treelist/TreeLboxControl.h"

#include <map>
#include <memory>
#include <string>

namespace
{
// Main stays empty because the benchmarks dispatch the messages themselves through Idle.
class BenchApp : public Application
{
public:
    void Main(int, char**) override {}
};

// Dispatches until the queue is empty, so the paint messages that a step leaves there are handled
// within its measured time.
void Idle()
{
    QMSG q;
    while (WinPeekMsg(GetLUData()->hab, &q, 0, 0, 0, PM_REMOVE))
        Application::DispatchQueueMessage(q);
}

struct Scene
{
    Scene()
    {
        InitPresentation();
        frame = std::make_unique<WorkWindow>(nullptr, WB_MOVEABLE | WB_SIZEABLE | WB_CLIPCHILDREN);
        frame->SetPosSizePixel(Point(0, 0), Size(1024, 768));
        frame->Show();
    }
    TreeLboxControl* Tree(LONG n)
    {
        // Each size is built once and then shared by the benchmarks; the reference creates the
        // empty slot that is filled below.
        auto& tree = trees[n];
        if (tree)
            return tree.get();
        tree = std::make_unique<TreeLboxControl>(frame.get(), WB_BORDER);
        tree->SetPosSizePixel(Point(0, 0), Size(400, 600));
        tree->SetStyle(LBOXSTYLE_HASBUTTONS | LBOXSTYLE_HASLINES | LBOXSTYLE_LINESATROOT);
        tree->SetUpdateMode(FALSE);
        // For n = 1000 this makes 100 top entries with nine children each, 1,000 in all. Updates
        // are off meanwhile, so that filling does not repaint.
        for (LONG i = 0; i < n / 10; ++i)
        {
            LboxEntry* top = tree->InsertEntry(String("entry ") + String(i));
            for (int c = 0; c < 9; ++c)
                tree->InsertEntry(String("child ") + String(static_cast<LONG>(c)), top);
            tree->GetModel()->Expand(tree.get(), top);
        }
        tree->SetUpdateMode(TRUE);
        tree->Show();
        // Works off the first paint here, before any timing starts.
        Idle();
        return tree.get();
    }
    // Members are destroyed in reverse order: the trees before their parent frame, and the frame
    // before the application.
    BenchApp app;
    std::unique_ptr<WorkWindow> frame;
    std::map<LONG, std::unique_ptr<TreeLboxControl>> trees;
};

Scene& TheScene()
{
    // Built on first use, so the windows are not created before main runs.
    static Scene scene;
    return scene;
}

void Key(TreeLboxControl* tree, USHORT code)
{
    tree->KeyInput(KeyEvent(0, KeyCode(code)));
    Idle();
}

void EndAndHome(benchmark::State& state)
{
    TreeLboxControl* tree = TheScene().Tree(static_cast<LONG>(state.range(0)));
    for (auto _ : state)
    {
        // Home undoes End, so every pass starts at the first entry and the time covers both keys.
        Key(tree, KEY_END);
        Key(tree, KEY_HOME);
    }
    if (tree->GetCurEntry() != tree->First())
        state.SkipWithError("Home did not come back to the first entry");
}

void PaintPage(benchmark::State& state)
{
    TreeLboxControl* tree = TheScene().Tree(static_cast<LONG>(state.range(0)));
    // Moves to the end before timing, so the painted page lies behind all the other entries.
    Key(tree, KEY_END);
    for (auto _ : state)
    {
        // Invalidate marks the area and Idle then dispatches the resulting paint, so both belong
        // to the measured step.
        tree->Invalidate();
        Idle();
    }
}

BENCHMARK(EndAndHome)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaintPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    // No scale is passed, since one call should take the same time at both sizes.
    for (const char* name : {"EndAndHome", "PaintPage"})
        reporter.AddPair(std::string(name) + "/100000", std::string(name) + "/1000",
                         "itself on 1,000 entries, per call (no outside peer)");
    return RunBenchmarksWithRatios(argc, argv, reporter);
}
