// Message box icons on an X server: each kind's probes read the same on the framebuffer and on
// the X server. Needs an X server (scripts/test.sh starts Xvfb); skipped without DISPLAY.
#include "os2/pm/tests/MessageBoxIcons.h"
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/pm/Display.h"
#include "os2/testing/X11GTest.h"

namespace
{
using X11MessageBoxTest = os2::testing::X11Test<pmtest::PmTest>;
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
