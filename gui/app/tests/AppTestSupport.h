// An application object that records what reaches it, started as a program starts it, with the
// window manager's driver on the virtual clock.
#pragma once

#include "gui/app/AppEvents.h"
#include "gui/app/AppInterim.h"
#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/main/AppMain.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/PmGTest.h"

#include <gtest/gtest.h>

#include <functional>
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
        return queryExitAnswers.empty() ? TRUE : Take();
    }
    void Exception(short code) override { exceptions.push_back(code); }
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
    int queryExitCalls = 0;
    std::vector<short> exceptions;
};

class AppTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        os2::testing::Reset();
        os2::testing::SetMsCount(100000);
        ASSERT_TRUE(InitPresentation());
        d = GetLUData();
    }
    void TearDown() override
    {
        for (HWND h : m_windows)
            WinDestroyWindow(h);
        if (d->appWindow)
            InterimClearNativeHandles(d->appWindow);
        d->appWindow = nullptr;
        DeInitLU();
        WinDestroyMsgQueue(d->hmq);
        WinTerminate(d->hab);
        os2::testing::Reset();
    }
    // An application window: a LUWORK window bound to a stand-in Window object.
    HWND MakeAppWindow()
    {
        d->windowUnderCreation = reinterpret_cast<Window*>(&m_fakeWindow);
        d->appWindow = reinterpret_cast<Window*>(&m_fakeWindow); // recorded before its native window
        const HWND h =
            WinCreateWindow(HWND_DESKTOP, "LUWORK", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        d->windowUnderCreation = nullptr;
        InterimBindWindow(d->appWindow, h, h);
        m_windows.push_back(h);
        return h;
    }
    // Runs Execute; the loop must end.
    void Run() { Application::Execute(); }

    TestApp app;
    LUDATA* d = nullptr;
    os2::testing::PmDriver driver{os2::testing::FailTestWhenStuck()};
    std::vector<HWND> m_windows;
    int m_fakeWindow = 0;
};
} // namespace apptest
