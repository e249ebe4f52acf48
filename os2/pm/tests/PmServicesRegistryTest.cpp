// The start-up and destroy registry: a registered service hears of the first anchor block, of
// every destroyed window and of the last anchor block, in the order of its rank among the others.
#include "os2/pm/PmServices.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/tests/PmTestSupport.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_heard;
HWND g_watched = 0;

// Registered late with a high rank and early with a low one: the ranks decide the order.
const bool g_registered =
    os2::pm::RegisterService({os2::pm::RANK_DISPLAY + 1, [] { g_heard.push_back("first, late rank"); },
                              [] { g_heard.push_back("last, late rank"); },
                              [](HWND h)
                              {
                                  if (h == g_watched)
                                      g_heard.push_back("destroyed");
                              }}) &&
    os2::pm::RegisterService({os2::pm::RANK_FRAMES - 1, [] { g_heard.push_back("first, early rank"); },
                              [] { g_heard.push_back("last, early rank"); }, nullptr});
} // namespace

TEST(PmServicesRegistry, ServicesHearOfStartDestroyAndEndInRankOrder)
{
    ASSERT_TRUE(g_registered);
    os2::testing::Reset();
    g_heard.clear();
    const HAB hab = WinInitialize(0);
    ASSERT_NE(WinCreateMsgQueue(hab, 10), 0u);
    ULONG fcf = FCF_TITLEBAR;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "x", 0, 0, 0, nullptr);
    ASSERT_NE(frame, 0u) << "the frame classes were registered at the start";
    g_watched = WinWindowFromID(frame, FID_TITLEBAR);
    WinDestroyWindow(frame);
    // The same thread's anchor block again starts nothing.
    EXPECT_EQ(WinInitialize(0), hab);
    WinTerminate(hab);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"first, early rank", "first, late rank", "destroyed",
                                                 "last, early rank", "last, late rank"}));
    g_watched = 0;
    os2::testing::Reset();
}
