// A missing resource reaches the application's Exception; the default one ends the process.
#include "gui/app/tests/AppTestSupport.h"
#include "gui/base/ResMgr.h"
#include "gui/base/ResReaders.h"
#include "os2/Drives.h"
#include "os2/testing/ModuleTesting.h"
#include "tools/intl/International.h"

#include <cstdio>
#include <filesystem>

#include <cstdlib>
#include <gtest/gtest.h>

using apptest::AppTest;

// The lookup returns after reporting, with an empty string. The fixture's application collects the
// codes, so the second check sees both 256 entries.
TEST_F(AppTest, MissingRecordIsReportedToTheApplication)
{
    EXPECT_EQ(ResString(ResId(7)).Len(), 0);
    EXPECT_EQ(app.exceptions, std::vector<short>{256});
    ResMgr missing("NOSUCHMOD");
    EXPECT_EQ(app.exceptions, (std::vector<short>{256, 256}));
}

namespace
{
// Leaves Exception as it is, so that the default handling runs; Main stays empty because the test
// does not start it.
class PlainApp : public Application
{
public:
    void Main(int, char**) override {}
};
} // namespace

TEST(ResourceExceptionDeathTest, DefaultExceptionEndsWithStatus255)
{
    // This style runs the test binary again for the child process instead of only forking. The
    // child's other exits, 3 for failed setup and 0 for a lookup that returned, cannot be mistaken
    // for 255.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PlainApp app;
            if (!InitPresentation())
                std::_Exit(3);
            ResString(ResId(7));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(255), "");
}

TEST_F(AppTest, ApplicationLanguageChoosesTheModule)
{
    const std::string dir = os2::BootDriveHostRoot() + "/OS2/DLL";
    std::filesystem::create_directories(dir);
    const std::vector<BYTE> bundle = os2::testing::MakeBundle({});
    // Both modules exist, so finding appl33 shows that the language decided.
    for (const char* name : {"/APPL33.DLL", "/APPL01.DLL"})
        os2::testing::WriteHostFile(dir + name, bundle);
    d->appInternational.reset(new International(1036, 1036));
    ResMgr* mgr = ResMgr::CreateResMgr(String("appl"), 0x3FF);
    ASSERT_NE(mgr, nullptr);
    EXPECT_STREQ(mgr->GetFileName().GetStr(), "appl33");
    delete mgr;
    for (const char* name : {"/APPL33.DLL", "/APPL01.DLL"})
        std::remove((dir + name).c_str());
}
