// The application fixture of the control tests, with counters for the controls' events.
#pragma once

#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/Dialog.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/Image.h"
#include "gui/base/VirtualDevice.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinSysValues.h"

#include <functional>

namespace ctltest
{
struct Counter
{
    int calls = 0;
    void* last = nullptr;
    LONG Hit(void* caller)
    {
        ++calls;
        last = caller;
        return 0;
    }
    Link Get() { return Link::Create<&Counter::Hit>(this); }
};

// A w x h bitmap and image of one colour.
inline Bitmap SolidBitmap(LONG w, LONG h, ColorName colour)
{
    VirtualDevice device;
    device.SetOutputSizePixel(Size(w, h));
    device.SetPen(Pen(PEN_NULL));
    device.SetFillInBrush(Brush(Color(colour)));
    device.DrawRect(Rectangle(0, 0, w - 1, h - 1));
    return device.GetBitmap(Point(0, 0), Size(w, h));
}

inline Image SolidImage(LONG w, LONG h, ColorName colour)
{
    return Image(SolidBitmap(w, h, colour));
}

class ControlTest : public apptest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        MakeAppWindow();
        m_appWindow->SetPosSizePixel(Point(0, 0), Size(640, 480));
        m_appWindow->Show();
    }
    void Pump()
    {
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    // Mouse input at a point of the window's output (top-down pixels), then pumped.
    void MouseAt(const Window& w, LONG x, LONG y, ULONG msg, USHORT kc = 0)
    {
        const Point s = w.OutputToScreenPixel(Point(x, y));
        driver.InjectMouse(s.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.Y() - 1, msg, kc);
        Pump();
    }
    // The virtual clock moved one millisecond at a time, `tick` told each new time.
    void AdvanceEachMs(ULONG ms, const std::function<void()>& tick)
    {
        for (ULONG i = 0; i < ms; ++i)
        {
            tick();
            driver.Advance(1, [](QMSG& q) { Application::DispatchQueueMessage(q); });
        }
    }
    static ULONG Style(const Window& w) { return WinQueryWindowULong(w.Impl().GetFrameHandle(), QWL_STYLE); }
    static HWND Focus() { return WinQueryFocus(HWND_DESKTOP); }
};
} // namespace ctltest
