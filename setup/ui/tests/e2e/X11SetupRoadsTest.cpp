// The standard road, removal and a cancelled run under the X server of the tests (label x11)
// with the X11 presenter, the whole state compared as headless.
#include "setup/ui/tests/e2e/DemoRoads.h"

#include <cstdlib>

using namespace setuptest;

namespace
{
class X11DemoRoads : public DemoRoads
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server: DISPLAY is not set (scripts/test.sh runs these under Xvfb)";
        DemoRoads::SetUp();
        m_x11 = true;
    }
};
} // namespace

TEST_F(X11DemoRoads, TheStandardRoadAndItsConfigSysAnswers)
{
    StandardRoad();
}

TEST_F(X11DemoRoads, RemoveFromTheMaintenancePage)
{
    RemoveRoad();
}

TEST_F(X11DemoRoads, CancellingTheRunKeepsWhatWasThereBefore)
{
    CancelRoad();
}
