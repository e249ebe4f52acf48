/*
 * Checks what starting and stopping the library leaves in its shared record. The fixture hands
 * over a started library, so the test of an MDI program stops it, sets mdiApp and starts it again,
 * because the start decides whether the MDI records and window class exist. The last test checks
 * how host paths become drive paths.
 */
#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/Timer.h"
#include "os2/Drives.h"

using namespace apptest;

TEST_F(AppTest, StartedLibraryHasItsClassesAndRecords)
{
    EXPECT_FALSE(Application::IsMDIApp());
    EXPECT_EQ(d->mdi.mdiWindows, nullptr);
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "LUMDI", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr), 0u)
        << "no MDI class outside an MDI application";
    EXPECT_NE(d->idleScheduler, nullptr);
    EXPECT_NE(d->psCache, nullptr);
    EXPECT_NE(d->roots, nullptr);
    EXPECT_EQ(d->fonts.fontGeneration, 1u);
    EXPECT_EQ(d->activeWindowTimer->GetTimeout(), 30u);
    EXPECT_FALSE(d->activeWindowTimer->IsActive());
    EXPECT_EQ(d->timerManager, nullptr) << "made by the first Start";
}

TEST_F(AppTest, MdiApplicationMakesItsClientWindow)
{
    DeInitLU();
    d->mdiApp = 1;
    ASSERT_TRUE(InitLU());
    EXPECT_NE(d->mdi.mdiWindows, nullptr);
    // Making the application window also makes the MDI client, as its child with id 1.
    const HWND app = MakeAppWindow();
    ASSERT_NE(d->mdi.mdiClient, 0u);
    EXPECT_EQ(WinQueryWindow(d->mdi.mdiClient, QW_PARENT), app);
    EXPECT_EQ(WinQueryWindowUShort(d->mdi.mdiClient, QWS_ID), 1u);
    EXPECT_TRUE(WinQueryWindowULong(d->mdi.mdiClient, QWL_STYLE) & WS_VISIBLE);
}

TEST_F(AppTest, MdiClientThatCannotBeMadeIsReported)
{
    d->mdiApp = 1; // after InitLU: no "LUMDI" class exists
    MakeAppWindow();
    EXPECT_EQ(d->mdi.mdiClient, 0u);
    EXPECT_EQ(app.exceptions, (std::vector<short>{EXC_SYSOBJNOTCREATED}));
    // Puts the flag back to what InitLU saw before the fixture shuts the library down.
    d->mdiApp = 0;
}

TEST_F(AppTest, ShutDownWithNothingStartedLeavesEmptyFields)
{
    DeInitLU();
    EXPECT_EQ(d->idleScheduler, nullptr);
    EXPECT_EQ(d->timerManager, nullptr);
    EXPECT_EQ(d->helpState.tipWindow, nullptr);
    EXPECT_EQ(d->psCache, nullptr);
    ASSERT_TRUE(InitLU()); // for the fixture's own shut-down
}

TEST_F(AppTest, ProgramFileNameIsAnOs2Path)
{
    struct Case
    {
        // A path under the host root of drive C swaps that prefix for C:, while /usr/bin/env,
        // outside it, lands on Z:.
        std::string host;
        std::string os2;
    } cases[] = {
        {"/usr/bin/env", "Z:\\usr\\bin\\env"},
        {os2::DriveHostRoot('C') + "/PRG/setup.exe", "C:\\PRG\\setup.exe"},
    };
    for (const Case& c : cases)
    {
        RecordProgramFileName(c.host.c_str());
        EXPECT_EQ(Application::GetAppFileName(), String(c.os2.c_str())) << c.host;
    }
}
