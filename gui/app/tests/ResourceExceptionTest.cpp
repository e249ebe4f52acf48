// A missing resource reaches the application's Exception; the default one ends the process.
#include "gui/app/tests/AppTestSupport.h"
#include "gui/base/ResMgr.h"
#include "gui/base/ResReaders.h"

#include <cstdlib>
#include <gtest/gtest.h>

using apptest::AppTest;

TEST_F(AppTest, MissingRecordIsReportedToTheApplication)
{
    EXPECT_EQ(ResString(ResId(7)).Len(), 0);
    EXPECT_EQ(app.exceptions, std::vector<short>{256});
    ResMgr missing("NOSUCHMOD");
    EXPECT_EQ(app.exceptions, (std::vector<short>{256, 256}));
}

namespace
{
class PlainApp : public Application
{
public:
    void Main(int, char**) override {}
};
} // namespace

TEST(ResourceExceptionDeathTest, DefaultExceptionEndsWithStatus255)
{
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
