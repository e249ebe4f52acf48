// A window with a three-way split window over a status bar in progress mode, probed the same
// headless and on an X server, and saved as a PNG screenshot for a look.
#pragma once

#include "gui/controls/tests/BarTestSupport.h"

#include "gui/controls/SplitWindow.h"
#include "gui/controls/StatusBar.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"

#include <functional>
#include <memory>
#include <vector>

namespace barscene
{
class Pane : public DockingWindow
{
public:
    Pane(Window* parent, const Color& colour) : DockingWindow(parent, 0)
    {
        SetBackgroundBrush(Brush(colour, BRUSH_SOLID));
    }
};

struct Scene
{
    std::unique_ptr<SplitWindow> split;
    std::vector<std::unique_ptr<Pane>> panes;
    std::unique_ptr<StatusBar> bar;

    // In the application window (640 x 480): the split window over the top 300 pixels, three
    // relative panes of 1, 2 and 1; the bar below at 50 %, drawn once the windows have shown.
    void Build(Window* app, const std::function<void()>& pump)
    {
        split = std::make_unique<SplitWindow>(app, WB_BORDER);
        split->SetAlign(BOXALIGN_LEFT);
        split->SetPosSizePixel(Point(0, 0), Size(602, 300));
        const ColorName colours[] = {COL_WHITE, COL_LIGHTCYAN, COL_YELLOW};
        const long weights[] = {1, 2, 1};
        for (USHORT i = 0; i < 3; ++i)
        {
            panes.push_back(std::make_unique<Pane>(app, Color(colours[i])));
            split->InsertItem(static_cast<USHORT>(i + 1), panes.back().get(), weights[i]);
        }
        split->Show();
        bar = std::make_unique<StatusBar>(app, WB_BORDER | WB_3DLOOK);
        bar->SetPosSizePixel(Point(0, 320), Size(602, 22));
        bar->Show();
        pump();
        bar->StartProgressMode(String("Copying files"));
        bar->SetProgressValue(50);
    }
    using Probe = bartest::ScreenProbe;
    // The light, dark and black lines of both split bars, the first pane, a filled and an
    // empty progress block.
    std::vector<Probe> Probes() const
    {
        using namespace bartest;
        std::vector<Probe> probes;
        for (USHORT id = 1; id <= 2; ++id)
        {
            const LONG right = split->GetItemRectPixel(id).Right();
            probes.push_back({split.get(), Point(right + 1, 150), kLight});
            probes.push_back({split.get(), Point(right + 5, 150), kDark});
            probes.push_back({split.get(), Point(right + 6, 150), kBlack});
        }
        probes.push_back({split.get(), Point(60, 150), 0xFFFFFF});
        const Rectangle pr = bar->GetProgressRect();
        const long size = bar->GetProgressBlockSize();
        probes.push_back({bar.get(), Point(pr.Left() + 3 + size / 2, pr.Top() + 3 + size / 2), kDark});
        // The last block is still empty: the bar's own background, as left of the caption.
        const Point left = bar->OutputToScreenPixel(Point(2, 12));
        const ULONG back =
            os2::testing::ProbeScreen(left.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - left.Y() - 1);
        probes.push_back({bar.get(), Point(pr.Right() - 3 - size / 2, pr.Top() + 3 + size / 2), back});
        return probes;
    }
    std::vector<POINTL> ScreenPoints() const { return bartest::ProbeScreenPoints(Probes()); }
    std::vector<ULONG> ProbeAll() const { return bartest::ProbeColours(Probes()); }
    std::vector<ULONG> ExpectedColours() const { return bartest::ExpectedColours(Probes()); }
};
} // namespace barscene
