// The message box of each icon kind, probed where its icon lies: a pel of the shape's colour, one
// of its sign, and the four corners, which show the box's background through the icon. The same
// probes serve headless and under an X server.
#pragma once

#include "os2/gpi/Gpi.h"
#include "os2/gpi/SystemIcons.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/PmDriver.h"

#include <string>
#include <vector>

namespace boxicons
{
struct Pel
{
    LONG x, y; // from the icon's top left corner, y down
    ULONG rgb;
};

struct Kind
{
    const char* name;
    ULONG style;
    LONG pointer; // the SPTR_ the box shows
    Pel shape, sign;
};

inline const std::vector<Kind>& Kinds()
{
    using namespace os2::gpi;
    static const std::vector<Kind> kinds = {
        {"information", MB_OK | MB_INFORMATION, SPTR_ICONINFORMATION, {7, 16, kIconBlue}, {16, 18, 0xFFFFFF}},
        {"warning", MB_OK | MB_WARNING, SPTR_ICONWARNING, {10, 26, kIconYellow}, {16, 14, 0x000000}},
        {"error", MB_OK | MB_ERROR, SPTR_ICONERROR, {16, 6, kIconRed}, {16, 16, 0xFFFFFF}},
        {"query", MB_YESNO | MB_QUERY, SPTR_ICONQUESTION, {6, 16, kIconGreen}, {16, 24, 0xFFFFFF}},
    };
    return kinds;
}

// The pels probed for a kind: its shape, its sign, then the corners.
inline std::vector<Pel> ProbesOf(const Kind& kind)
{
    const ULONG back = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0));
    return {kind.shape, kind.sign, {0, 0, back}, {31, 0, back}, {0, 31, back}, {31, 31, back}};
}

// A probe's screen point (PM coordinates) for an icon window of 32 x 32.
inline POINTL ScreenPoint(HWND icon, const Pel& pel)
{
    POINTL p{pel.x, 31 - pel.y};
    WinMapWindowPoints(icon, HWND_DESKTOP, &p, 1);
    return p;
}

struct Shown
{
    HWND icon = 0;
    LONG pointer = 0;
    std::vector<POINTL> points;
    std::vector<ULONG> pels; // what the screen holds at the points
};

// Shows a box of the kind; while it waits, reads its icon and the screen at the probes, passes
// them to `look` (for what else needs the box open), then closes it.
template <class Look> Shown ShowAndProbe(os2::testing::PmDriver& driver, const Kind& kind, Look look)
{
    Shown shown;
    driver.AddStep(
        [&]
        {
            const HWND box = os2::RunningMessageBox();
            os2::testing::PmDriver::MessageBoxView view;
            os2::testing::PmDriver::ReadMessageBox(box, view);
            shown.pointer = view.iconPointer;
            shown.icon = WinWindowFromID(box, os2::MB_ICON_ID);
            if (shown.icon)
                for (const Pel& pel : ProbesOf(kind))
                {
                    const POINTL p = ScreenPoint(shown.icon, pel);
                    shown.points.push_back(p);
                    shown.pels.push_back(driver.Pixel(p.x, p.y));
                }
            look(shown);
            WinPostMsg(box, WM_CLOSE, nullptr, nullptr);
        });
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Change the settings?", "Icons", 0x7070, kind.style);
    return shown;
}

inline std::vector<ULONG> Expected(const Kind& kind)
{
    std::vector<ULONG> out;
    for (const Pel& pel : ProbesOf(kind))
        out.push_back(pel.rgb);
    return out;
}
} // namespace boxicons
