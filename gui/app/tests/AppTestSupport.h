// An application object that records what reaches it, started as a program starts it, with the
// window manager's driver on the virtual clock.
#pragma once

#include "gui/app/AppEvents.h"
#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/SysWin.h"
#include "gui/app/WindowImpl.h"
#include "gui/app/main/AppMain.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/PmGTest.h"
#include "tools/memory/Locks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apptest
{
class TestApp : public Application
{
public:
    void Main(int, char**) override {}
    void UserEvent(ULONG id, void* data) override
    {
        userEvents.push_back(id);
        if (onUserEvent)
            onUserEvent(id, data);
    }
    void AppEvent(const ApplicationEvent& event) override
    {
        appEvents.push_back(std::string(event.GetEvent().GetStr()) + ":" + event.GetData().GetStr());
        appEventSenders.push_back(event.GetAppName().GetStr());
    }
    BOOL QueryExit() override
    {
        ++queryExitCalls;
        if (onQueryExit)
            onQueryExit();
        return queryExitAnswers.empty() ? TRUE : Take();
    }
    void Exception(short code) override { exceptions.push_back(code); }
    void ShowStatusText(const String& text) override { statusTexts.push_back(text.GetStr()); }
    void HideStatusText() override { statusTexts.push_back("-"); }
    void SysChange(USHORT flags) override
    {
        if (onSysChange)
            onSysChange(flags);
    }
    BOOL Take()
    {
        const BOOL answer = queryExitAnswers.front();
        queryExitAnswers.erase(queryExitAnswers.begin());
        return answer;
    }

    std::vector<ULONG> userEvents;
    std::vector<std::string> appEvents;
    std::vector<std::string> appEventSenders;
    std::function<void(ULONG, void*)> onUserEvent;
    std::vector<BOOL> queryExitAnswers;
    std::function<void()> onQueryExit;
    int queryExitCalls = 0;
    std::vector<short> exceptions;
    std::function<void(USHORT)> onSysChange;
    std::vector<std::string> statusTexts; // "-" for a hide
};

class AppTest : public ::testing::Test
{
public:
    // The window manager's own threads and the tests' second programs allocate beside the test's
    // thread, so the tools heap (operator new of the release build) runs thread-safe, as a
    // program with threads switches it; off again once every member of the test has gone.
    ~AppTest() override
    {
        if (m_multiThread)
            EnableMultiThread(FALSE);
    }
    void SetUp() override
    {
        EnableMultiThread(TRUE);
        m_multiThread = true;
        os2::testing::Reset();
        os2::testing::SetMsCount(100000);
        ASSERT_TRUE(InitPresentation());
        d = GetLUData();
    }
    void TearDown() override
    {
        for (HWND h : m_windows)
            WinDestroyWindow(h);
        m_appWindow.reset();
        d->appWindow = nullptr;
        DeInitLU();
        WinDestroyMsgQueue(d->hmq);
        WinTerminate(d->hab);
        os2::testing::Reset();
    }
    // The application window (a work window with the application style); its client.
    HWND MakeAppWindow()
    {
        m_appWindow =
            std::make_unique<WorkWindow>(nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE | WB_CLOSEABLE);
        return m_appWindow->Impl().GetClientHandle();
    }
    // Runs Execute; the loop must end.
    void Run() { Application::Execute(); }

    TestApp app;
    LUDATA* d = nullptr;
    os2::testing::PmDriver driver{os2::testing::FailTestWhenStuck()};
    std::vector<HWND> m_windows; // plain native windows of a test, destroyed at its end
    std::unique_ptr<WorkWindow> m_appWindow;

private:
    bool m_multiThread = false;
};
} // namespace apptest
