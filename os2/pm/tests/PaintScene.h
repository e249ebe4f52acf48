// One scene drawn the same way headless and under an X server: a frame with a title bar and a
// size border over a filled screen, its client erased and painted with two bands. The probes
// and their expected colours are the same for both.
#pragma once

#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiControl.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/PmDriver.h"

#include <string>
#include <vector>

namespace paintscene
{
inline MRESULT SceneProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_ERASEBACKGROUND)
        return MRFROMLONG(TRUE);
    if (msg == WM_PAINT)
    {
        RECTL r{};
        const HPS hps = WinBeginPaint(hwnd, 0, &r);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        const RECTL band{10, 10, 110, 40}, other{10, 50, 60, 100};
        WinFillRect(hps, &band, 0xC00000);
        WinFillRect(hps, &other, 0x00A000);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Probe
{
    LONG x, y; // screen
    ULONG rgb;
};

// The frame spans (200, 200)-(500, 450); the client starts inside the 4-pixel size border.
inline const std::vector<Probe>& Expected()
{
    static const std::vector<Probe> probes = {
        {100, 100, 0x008080},                       // the desktop fill
        {200, 200, 0x000000}, {499, 449, 0x000000}, // the frame's outline
        {201, 300, 0xCCCCCC},                       // its border, inactive
        {250, 440, 0xCCCCCC},                       // the inactive title bar, left of the title
        {210, 210, 0xFFFFFF},                       // the client (from 204, 204), erased
        {214, 214, 0xC00000}, {313, 243, 0xC00000}, {314, 230, 0xFFFFFF}, {224, 264, 0x00A000},
    };
    return probes;
}

// Draws the scene and pumps until it is painted; the frame (0 on failure).
inline HWND Draw(HAB hab, os2::testing::PmDriver& driver)
{
    os2::gpi::FillScreen(0x008080);
    if (!WinRegisterClass(hab, "SCENE", &SceneProc, 0, 0))
        return 0;
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "SCENE", "Scene", 0, 0, 0, &client);
    WinSetWindowPos(frame, 0, 200, 200, 300, 250, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    driver.Pump();
    return frame;
}

inline std::vector<ULONG> ProbeScreen()
{
    std::vector<ULONG> out;
    for (const Probe& p : Expected())
        out.push_back(os2::testing::ProbeScreen(p.x, p.y));
    return out;
}

inline std::vector<ULONG> ExpectedColours()
{
    std::vector<ULONG> out;
    for (const Probe& p : Expected())
        out.push_back(p.rgb);
    return out;
}
} // namespace paintscene
