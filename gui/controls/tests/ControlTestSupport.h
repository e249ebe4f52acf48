// The application fixture of the control tests, with counters for the controls' events.
#pragma once

#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/Dialog.h"
#include "gui/app/WindowImpl.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"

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
    static ULONG Style(const Window& w) { return WinQueryWindowULong(w.Impl().GetFrameHandle(), QWL_STYLE); }
    static HWND Focus() { return WinQueryFocus(HWND_DESKTOP); }
};
} // namespace ctltest
