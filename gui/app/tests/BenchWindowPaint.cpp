// Repainting 200 library child windows until the queue is idle (invalidation, the paint
// translation, erasing and each window's Paint filling its rectangle through the output device)
// against filling the same 200 rectangles straight into a 1024 x 768 framebuffer.
// Run: bash scripts/bench.sh BenchWindowPaint
#include "gui/app/Application.h"
#include "gui/app/SysWin.h"
#include "gui/app/Window.h"
#include "gui/app/main/AppMain.h"
#include "gui/base/Brush.h"
#include "gui/base/Pen.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/BenchPeers.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// The grid is 20 * 50 = 1000 wide and 10 * 70 = 700 high, within the 1024 x 768 given to the
// frame. Neighbours touch but do not overlap.
constexpr LONG kCols = 20, kRows = 10, kCx = 50, kCy = 70;

class BenchApp : public Application
{
public:
    void Main(int, char**) override {}
};

// Counts Paint calls over all the children, so a window painted in two pieces counts twice.
ULONG g_painted = 0;

class FillWindow : public Window
{
public:
    explicit FillWindow(Window* parent) : Window(parent, 0)
    {
        // Without a pen DrawRect draws no outline and only fills, like the plain fill it is
        // compared with.
        SetPen(Pen(PEN_NULL));
        SetFillInBrush(Brush(Color(0, 0, 0xFFFF)));
    }
    void Paint(const Rectangle& rect) override
    {
        DrawRect(rect);
        ++g_painted;
    }
};

struct Scene
{
    Scene()
    {
        InitPresentation();
        frame = std::make_unique<WorkWindow>(nullptr, WB_MOVEABLE | WB_SIZEABLE | WB_CLIPCHILDREN);
        frame->SetPosSizePixel(Point(0, 0), Size(1024, 768));
        for (LONG i = 0; i < kCols * kRows; ++i)
        {
            auto child = std::make_unique<FillWindow>(frame.get());
            // Row by row: i = 23 gives column 3, row 1, so the position (150, 70).
            child->SetPosSizePixel(Point((i % kCols) * kCx, (i / kCols) * kCy), Size(kCx, kCy));
            child->Show();
            children.push_back(std::move(child));
        }
        frame->Show();
        // Works off the messages from building and showing the windows, so they do not fall into
        // the first measured round.
        Idle();
    }
    // Returns as soon as the peek finds the queue empty; it does not wait for further messages.
    void Idle()
    {
        QMSG q;
        while (WinPeekMsg(GetLUData()->hab, &q, 0, 0, 0, PM_REMOVE))
            Application::DispatchQueueMessage(q);
    }
    // Members go in reverse order: the children before the frame that is their parent, and the
    // application last.
    BenchApp app;
    std::unique_ptr<WorkWindow> frame;
    std::vector<std::unique_ptr<FillWindow>> children;
};

Scene& TheScene()
{
    // Built on the first call and kept, so its cost stays outside the timed loop.
    static Scene scene;
    return scene;
}

void BM_Repaint200LibraryWindows(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Building the scene has already painted, and the library may call this function several times
    // with other iteration counts.
    g_painted = 0;
    for (auto _ : state)
    {
        for (auto& child : scene.children)
            child->Invalidate();
        scene.Idle();
    }
    // Each round must add exactly 200: three rounds make 600. Fewer means that a window was
    // skipped, more that one was painted twice.
    if (g_painted != static_cast<ULONG>(state.iterations()) * kCols * kRows)
        state.SkipWithError("not every window painted once per round");
}
BENCHMARK(BM_Repaint200LibraryWindows);

void BM_Fill200Rects(benchmark::State& state)
{
    FillRectsIntoAFramebuffer(state, kCols, kRows, kCx, kCy);
}
BENCHMARK(BM_Fill200Rects);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"BM_Repaint200LibraryWindows", "BM_Fill200Rects",
                                     "std::fill_n of the same rectangles into a framebuffer"}});
}
