// A scene of library windows painted on the screen: a work window holding a bordered child, a
// child that fills itself and a plain erased child; probed the same headless and on an X server.
#pragma once

#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/SysWin.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Pen.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"

#include <memory>
#include <vector>

namespace windowscene
{
inline constexpr ULONG kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

inline Color Rgb(ULONG rgb)
{
    return Color(static_cast<USHORT>((rgb >> 16 & 0xFF) * 0x101),
                 static_cast<USHORT>((rgb >> 8 & 0xFF) * 0x101), static_cast<USHORT>((rgb & 0xFF) * 0x101));
}

// Fills what it is asked to repaint with its colour and keeps the rectangles.
class FillWindow : public Window
{
public:
    FillWindow(Window* parent, WinBits bits, ULONG rgb) : Window(parent, bits), m_rgb(rgb) {}
    void Paint(const Rectangle& rect) override
    {
        painted.push_back(rect);
        SetPen(Pen(PEN_NULL));
        SetFillInBrush(Brush(Rgb(m_rgb)));
        DrawRect(rect);
    }
    ULONG m_rgb;
    std::vector<Rectangle> painted;
};

// The screen's pixel at a window's output point (library orientation).
inline ULONG ProbeAt(const Window& w, LONG x, LONG y)
{
    const Point s = w.OutputToScreenPixel(Point(x, y));
    return os2::testing::ProbeScreen(s.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.Y() - 1);
}

struct Scene
{
    std::unique_ptr<WorkWindow> frame;
    std::unique_ptr<FillWindow> filled;   // blue, at (10, 10), 60 x 40
    std::unique_ptr<FillWindow> bordered; // green inside a border window, at (100, 10), 40 x 30 inside
    std::unique_ptr<Window> erased;       // red background, nothing painted, at (10, 80), 30 x 20

    void Build()
    {
        frame = std::make_unique<WorkWindow>(nullptr, WB_MOVEABLE | WB_SIZEABLE | WB_CLOSEABLE);
        frame->SetPosSizePixel(Point(100, 100), Size(300, 200));
        frame->Show();
        filled = std::make_unique<FillWindow>(frame.get(), 0, kBlue);
        filled->SetPosSizePixel(Point(10, 10), Size(60, 40));
        filled->Show();
        bordered = std::make_unique<FillWindow>(frame.get(), WB_BORDER, kGreen);
        bordered->SetPosPixel(Point(100, 10));
        bordered->SetOutputSizePixel(Size(40, 30));
        bordered->Show();
        erased = std::make_unique<Window>(frame.get(), 0);
        erased->SetBackgroundBrush(Brush(Rgb(kRed)));
        erased->SetPosSizePixel(Point(10, 80), Size(30, 20));
        erased->Show();
    }

    struct Probe
    {
        const Window* window;
        LONG x, y;
        ULONG rgb;
    };
    std::vector<Probe> Expected() const
    {
        return {{filled.get(), 0, 0, kBlue},    {filled.get(), 59, 39, kBlue},
                {bordered.get(), 0, 0, kGreen}, {bordered.get(), 39, 29, kGreen},
                {erased.get(), 0, 0, kRed},     {erased.get(), 29, 19, kRed}};
    }
    // The screen points probed (native orientation): the windows' probes, then the border edge.
    std::vector<POINTL> ScreenPoints() const
    {
        const LONG screenH = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        std::vector<POINTL> out;
        for (const Probe& p : Expected())
        {
            const Point s = p.window->OutputToScreenPixel(Point(p.x, p.y));
            out.push_back(POINTL{s.X(), screenH - s.Y() - 1});
        }
        const Size border = bordered->GetSizePixel();
        const LONG w = border.Width(), h = border.Height();
        for (POINTL p : {POINTL{0, 0}, POINTL{w - 1, 0}, POINTL{w - 1, h - 1}, POINTL{0, 1}, POINTL{0, h - 1},
                         POINTL{w - 2, h - 1}, POINTL{w - 2, 1}})
        {
            WinMapWindowPoints(bordered->Impl().GetFrameHandle(), HWND_DESKTOP, &p, 1);
            out.push_back(p);
        }
        return out;
    }
    std::vector<ULONG> ProbeAll() const
    {
        std::vector<ULONG> out;
        for (const POINTL& p : ScreenPoints())
            out.push_back(os2::testing::ProbeScreen(p.x, p.y));
        return out;
    }
    static std::vector<ULONG> ExpectedColours(const std::vector<Probe>& probes)
    {
        std::vector<ULONG> out;
        for (const Probe& p : probes)
            out.push_back(p.rgb);
        const auto light = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0));
        const auto dark = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
        // Light along the bottom and up the right edge; a dark outline from (0, 1) to (w-2, h-1).
        for (ULONG c : {light, light, light, dark, dark, dark, dark})
            out.push_back(c);
        return out;
    }
};

// An application test with the scene, on a graphics stand-in reset before and after.
class SceneTest : public apptest::AppTest
{
public:
    void SetUp() override
    {
        os2::testing::ResetGraphics();
        AppTest::SetUp();
    }
    void TearDown() override
    {
        scene = Scene();
        AppTest::TearDown();
        os2::testing::ResetGraphics();
    }
    Scene scene;
};
} // namespace windowscene
