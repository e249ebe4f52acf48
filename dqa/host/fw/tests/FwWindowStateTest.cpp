/*
 * Checks that a window's position and size become a text of four numbers and come back from it,
 * and that malformed texts are refused.
 */
#include "dqa/host/fw/FwWindowState.h"

#include <gtest/gtest.h>

namespace
{
TEST(FwWindowState, TheTextGoesBackToThePlaceAndRefusesAnythingElse)
{
    const String text = FwPosSizeText(Point(-12, 340), Size(610, 380));
    EXPECT_STREQ(text.GetStr(), "-12 340 610 380");
    EXPECT_EQ(text.Search(','), STRING_NOTFOUND) << "a window state appends its own ','";
    Point pos;
    Size size;
    ASSERT_TRUE(FwParsePosSize(text, pos, size));
    EXPECT_EQ(pos, Point(-12, 340));
    EXPECT_EQ(size, Size(610, 380));
    for (const char* bad : {"", "1 2 3", "1 2 3 4 5", "1 2 -3 4", "1 2 3 x", "1,2 3 4", "1 2 3 4 ", "a b c d",
                            "99999999999 0 1 1"})
    {
        // Starts from values no bad text contains, so a position changed by a refused parse would
        // show.
        Point p(7, 7);
        Size s(7, 7);
        EXPECT_FALSE(FwParsePosSize(String(bad), p, s)) << bad;
        EXPECT_EQ(p, Point(7, 7)) << bad;
    }
}
} // namespace
