// The demo package installed through the standard road under Xvfb with the X11 presenter.
#include "setup/ui/tests/e2e/DemoRun.h"

#include <cstdlib>

using namespace setuptest;

TEST_F(DemoRun, TheStandardRoadInstallsTheDemoUnderX11)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server: DISPLAY is not set (scripts/test.sh runs these under Xvfb)";
    if (std::system("command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "no Xvfb";
    // The script starts its own Xvfb: unset DISPLAY means no person's display to use.
    const os2::testing::CommandRun run = Run("--x11", "-u DISPLAY");
    ExpectStandardInstallation(run);
    ExpectMainWindow();
}
