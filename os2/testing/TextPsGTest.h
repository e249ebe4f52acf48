// For GoogleTest suites that draw text into a memory presentation space: the graphics stand-in
// in its start state, a cx x cy space, and the suite skipped where the faces are not installed.
#pragma once

#include "os2/fonts/FontCatalog.h"
#include "os2/testing/GpiTesting.h"

#include <gtest/gtest.h>

namespace os2::testing
{
class TextPsTest : public ::testing::Test
{
protected:
    TextPsTest(LONG cx, LONG cy) : m_cx(cx), m_cy(cy) {}

    // A derived SetUp calls this first and goes on only when it leaves the test running.
    void SetUp() override
    {
        if (!os2::fonts::FontCatalog::Instance().IsAvailable())
            GTEST_SKIP() << "FreeType, fontconfig or the DejaVu faces are not installed";
        ResetGraphics();
        m_ps = OpenMemoryPs(m_cx, m_cy, m_dc, m_bmp);
        ASSERT_NE(m_ps, 0u);
    }
    void TearDown() override { ResetGraphics(); }
    bool Running() const { return !IsSkipped() && !HasFatalFailure(); }

    HDC m_dc = 0;
    HPS m_ps = 0;
    HBITMAP m_bmp = 0;

private:
    LONG m_cx, m_cy;
};
} // namespace os2::testing
