// A thread with an anchor block and a queue of 60, a recording window class, and the driver.
#pragma once

#include "os2/pm/PmDefs.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/ListBoxTexts.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/PmGTest.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace pmtest
{
struct Seen
{
    HWND hwnd;
    ULONG msg;
    ULONG mp1;
};

// Every message reaching a "REC" window, in order, from any thread.
inline std::mutex g_seenMutex;
inline std::vector<Seen> g_seen;
// Answer of a "REC" window to WM_CREATE.
inline MRESULT g_createAnswer = nullptr;

inline MRESULT RecProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    {
        std::lock_guard lock(g_seenMutex);
        g_seen.push_back({hwnd, msg, LONGFROMMP(mp1)});
    }
    if (msg == WM_CREATE)
        return g_createAnswer;
    if (msg == WM_USER)
        return MRFROMLONG(LONGFROMMP(mp1) * 2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline std::vector<Seen> TakeSeen()
{
    std::lock_guard lock(g_seenMutex);
    std::vector<Seen> out;
    out.swap(g_seen);
    return out;
}

// The texts of a list box's items, in order.
inline std::vector<std::string> ListItems(HWND lb)
{
    return os2::testing::ListBoxTexts(lb);
}

class PmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        os2::testing::Reset();
        os2::testing::SetMsCount(1000);
        m_hab = WinInitialize(0);
        m_hmq = WinCreateMsgQueue(m_hab, 60);
        ASSERT_NE(m_hmq, 0u);
        ASSERT_TRUE(WinRegisterClass(m_hab, "REC", &RecProc, 0, 4));
        g_createAnswer = nullptr;
        TakeSeen();
    }
    void TearDown() override
    {
        WinTerminate(m_hab);
        TakeSeen();
        os2::testing::Reset();
    }
    // A visible 400 x 300 "REC" window at the origin (id 1) for controls to stand in.
    static HWND MakeOwner()
    {
        return WinCreateWindow(HWND_DESKTOP, "REC", "", WS_VISIBLE, 0, 0, 400, 300, 0, HWND_TOP, 1, nullptr,
                               nullptr);
    }
    HWND Make(HWND parent = HWND_DESKTOP, ULONG id = 0)
    {
        return WinCreateWindow(parent, "REC", "", 0, 0, 0, 0, 0, 0, HWND_TOP, id, nullptr, nullptr);
    }

    os2::testing::PmDriver m_driver{os2::testing::FailTestWhenStuck()};
    HAB m_hab = 0;
    HMQ m_hmq = 0;
};
} // namespace pmtest
