// The window suites' fixture: a fresh stand-in with a message queue and the plain window class
// "PLAIN".
#pragma once

#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

namespace gpitest
{
inline MRESULT PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class PlainWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        os2::testing::Reset();
        os2::testing::ResetGraphics();
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 10);
        ASSERT_NE(hmq, 0u);
        ASSERT_TRUE(WinRegisterClass(hab, "PLAIN", &PlainProc, 0, 0));
    }
    void TearDown() override
    {
        if (hmq)
        {
            WinDestroyMsgQueue(hmq);
            WinTerminate(hab);
        }
        os2::testing::ResetGraphics();
        os2::testing::Reset();
    }

    HAB hab = 0;
    HMQ hmq = 0;
};
} // namespace gpitest
