// An OS/2 metafile played into a library window: drawn on the window's part of the screen,
// scaled into the rectangle, cut to the window, and as often as asked.
#include "gui/app/tests/AppTestSupport.h"
#include "gui/app/tests/WindowScene.h"

#include "gui/base/SysMetaFile.h"
#include "gui/base/tests/MetFixture.h"
#include "tools/stream/LuMemoryStream.h"

using namespace apptest;
using namespace windowscene;

namespace
{
using SysMetaFileWindowTest = SceneTest;
} // namespace

TEST_F(SysMetaFileWindowTest, PlaysScaledIntoTheWindowAndCutToIt)
{
    // A filled red box (0, 0) - (20, 10) in a window 0..99 x 0..49.
    metfix::Parts p;
    p.descriptor = metfix::Descriptor(0, 99, 0, 49);
    p.graphics = {{0x14, 6, 1, 4, 0, 0, 0, 0xFF, 0xC0, 14, 0x40, 0, 0, 0, 0, 0, 20, 0, 10, 0, 0, 0, 0, 0}};
    metfix::Bytes bytes = metfix::Document(p);
    LuMemoryStream in(reinterpret_cast<char*>(bytes.data()), static_cast<ULONG>(bytes.size()), StreamRead);
    GDIMetaFile mtf;
    ASSERT_TRUE(ReadSysMetaFile(mtf, in, 0));

    scene.Build();
    driver.Pump();
    FillWindow& w = *scene.filled; // blue, 60 x 40
    // Twice as wide: x 5 .. 44, y 8 .. 17; played twice, the second time the same.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(PlaySysMetaFile(mtf, &w, Point(5, 8), Size(40, 10))) << round;
        EXPECT_EQ(ProbeAt(w, 5, 17), kRed) << round;
        EXPECT_EQ(ProbeAt(w, 44, 8), kRed) << round;
        EXPECT_EQ(ProbeAt(w, 4, 12), kBlue) << round;
        EXPECT_EQ(ProbeAt(w, 46, 12), kBlue) << round;
    }
    // Past the window's right edge nothing lands on the frame beside it.
    ASSERT_TRUE(PlaySysMetaFile(mtf, &w, Point(40, 0), Size(40, 10)));
    EXPECT_EQ(ProbeAt(w, 59, 5), kRed);
    EXPECT_NE(ProbeAt(*scene.frame, 10 + 60 + 5, 10 + 5), kRed);
}
