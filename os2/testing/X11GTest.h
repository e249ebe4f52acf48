// For GoogleTest programs: a fixture on an X server, where the stand-in presents its framebuffer.
// Skipped without DISPLAY; ClearScene drops the test's windows before the base fixture ends.
#pragma once

#include "os2/pm/Display.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace os2::testing
{
template <class Base> class X11Test : public Base
{
public:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X server: DISPLAY is not set (scripts/test.sh runs these under Xvfb)";
        ::setenv("OS2_DISPLAY", "x11", 1);
        os2::testing::ResetGraphics();
        Base::SetUp();
        m_started = true;
        ASSERT_TRUE(os2::pm::DisplayActive()) << "DISPLAY=" << display << " but no presenter could open it";
    }
    void TearDown() override
    {
        if (!m_started)
            return;
        ClearScene();
        Base::TearDown();
        os2::testing::ResetGraphics();
        ::setenv("OS2_DISPLAY", "headless", 1);
    }

protected:
    virtual void ClearScene() {}

private:
    bool m_started = false;
};
} // namespace os2::testing
