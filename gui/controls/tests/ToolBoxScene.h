// A docked tool box along the top of the application window and a floating one beside it,
// probed the same headless and on an X server, and saved as a PNG screenshot for a look.
#pragma once

#include "gui/controls/tests/BarTestSupport.h"

#include "gui/controls/ToolBox.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"

#include <functional>
#include <memory>
#include <vector>

namespace tbscene
{
inline Image Solid(ColorName colour)
{
    return Image(ctltest::SolidBitmap(16, 16, colour), Color(COL_WHITE));
}

struct Scene
{
    std::unique_ptr<ToolBox> docked;
    std::unique_ptr<ToolBox> floating;

    // Docked: four coloured buttons, a separator, a checked one, a text button and a drop-down
    // button; floating: six buttons in two lines, its frame at (700, 100) of the screen.
    void Build(Window* app, const std::function<void()>& pump)
    {
        const ColorName colours[] = {COL_RED, COL_GREEN, COL_BLUE, COL_YELLOW, COL_CYAN, COL_MAGENTA};
        docked = std::make_unique<ToolBox>(app, WB_BORDER);
        for (USHORT i = 0; i < 4; ++i)
            docked->InsertItem(static_cast<USHORT>(i + 1), Solid(colours[i]));
        docked->InsertSeparator();
        docked->InsertItem(5, Solid(COL_CYAN), TIB_AUTOCHECK);
        docked->InsertItem(6, String("Text"));
        docked->InsertItem(7, Solid(COL_MAGENTA), TIB_DROPDOWN);
        docked->SetItemState(5, STATE_CHECK);
        docked->SetPosSizePixel(
            Point(0, 0), Size(app->GetOutputSizePixel().Width(), docked->CalcWindowSizePixel().Height()));
        docked->Show();

        floating = std::make_unique<ToolBox>(app, WB_BORDER | WB_DOCKABLE);
        for (USHORT i = 0; i < 6; ++i)
            floating->InsertItem(static_cast<USHORT>(i + 11), Solid(colours[i]));
        floating->SetFloatingLines(2);
        floating->SetFloatingMode(TRUE);
        floating->GetFloatingWindow()->SetPosPixel(Point(700, 100));
        floating->Show();
        pump();
    }
    using Probe = bartest::ScreenProbe;
    static Point Corner(ToolBox& box, USHORT id, LONG dx, LONG dy)
    {
        const Rectangle r = box.GetItemRect(id);
        return Point(r.Left() + dx, r.Top() + dy);
    }
    // The docked border, a raised and a checked bevel, two images and the floating box's first
    // and last images (the last on the second line).
    std::vector<Probe> Probes() const
    {
        using namespace bartest;
        std::vector<Probe> p;
        p.push_back({docked.get(), Point(100, 0), kLight});
        p.push_back({docked.get(), Point(docked->GetOutputSizePixel().Width() - 1, 10), kDark});
        p.push_back({docked.get(), Corner(*docked, 1, 5, 1), kLight});
        p.push_back({docked.get(), Corner(*docked, 5, 5, 1), kDark});
        p.push_back({docked.get(), Corner(*docked, 1, 10, 10), Color(COL_RED).GetPackedRGB()});
        p.push_back({docked.get(), Corner(*docked, 3, 10, 10), Color(COL_BLUE).GetPackedRGB()});
        p.push_back({floating.get(), Corner(*floating, 11, 10, 10), Color(COL_RED).GetPackedRGB()});
        p.push_back({floating.get(), Corner(*floating, 16, 10, 10), Color(COL_MAGENTA).GetPackedRGB()});
        return p;
    }
    std::vector<POINTL> ScreenPoints() const { return bartest::ProbeScreenPoints(Probes()); }
    std::vector<ULONG> ProbeAll() const { return bartest::ProbeColours(Probes()); }
    std::vector<ULONG> ExpectedColours() const { return bartest::ExpectedColours(Probes()); }
};
} // namespace tbscene
