// Message box icons on an X server: each kind's probes read the same on the framebuffer and on
// the X server. Needs an X server (scripts/test.sh starts Xvfb); skipped without DISPLAY.
#include "os2/pm/tests/MessageBoxIcons.h"
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/pm/Display.h"
#include "os2/testing/GpiTesting.h"

#include <cstdlib>

namespace
{
class X11MessageBoxTest : public pmtest::PmTest
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X server: DISPLAY is not set (scripts/test.sh runs these under Xvfb)";
        ::setenv("OS2_DISPLAY", "x11", 1);
        os2::testing::ResetGraphics();
        PmTest::SetUp();
        ASSERT_TRUE(os2::pm::DisplayActive()) << "DISPLAY=" << display << " but no presenter could open it";
    }
    void TearDown() override
    {
        if (!m_hab)
            return;
        PmTest::TearDown();
        os2::testing::ResetGraphics();
        ::setenv("OS2_DISPLAY", "headless", 1);
    }
};
} // namespace

TEST_F(X11MessageBoxTest, EachIconKindShowsOnTheXServerAsOnTheFramebuffer)
{
    for (const boxicons::Kind& kind : boxicons::Kinds())
    {
        std::vector<ULONG> presented;
        const boxicons::Shown shown =
            boxicons::ShowAndProbe(m_driver, kind,
                                   [&](const boxicons::Shown& s)
                                   {
                                       ASSERT_TRUE(os2::pm::PresentNow());
                                       for (const POINTL& p : s.points)
                                           presented.push_back(os2::pm::PresentedPixel(p.x, p.y));
                                   });
        ASSERT_NE(shown.icon, 0u) << kind.name;
        EXPECT_EQ(shown.pels, boxicons::Expected(kind)) << kind.name;
        EXPECT_EQ(presented, shown.pels) << kind.name;
    }
}
