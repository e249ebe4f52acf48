/*
 * Checks, without any window, how a button's flag word is turned into an image index and which
 * state follows a click.
 */
#include "setup/ui/treelist/LboxButtonState.h"

#include <gtest/gtest.h>

TEST(LboxButtonStateTest, EachStateShowsItsImage)
{
    // Pressed images lie three above the unpressed ones; no state, or two at once, gives index 0.
    const struct
    {
        USHORT flags;
        USHORT index;
    } cases[] = {
        {LBOXBUTTON_UNCHECKED, 0},
        {LBOXBUTTON_CHECKED, 1},
        {LBOXBUTTON_TRISTATE, 2},
        {LBOXBUTTON_PRESSED | LBOXBUTTON_UNCHECKED, 3},
        {LBOXBUTTON_PRESSED | LBOXBUTTON_CHECKED, 4},
        {LBOXBUTTON_PRESSED | LBOXBUTTON_TRISTATE, 5},
        {0, 0},
        {LBOXBUTTON_PRESSED, 0},
        {LBOXBUTTON_CHECKED | LBOXBUTTON_TRISTATE, 0},
        // Only the low four bits name the state.
        {0x0010 | LBOXBUTTON_CHECKED, 1},
        {0xFFF0 | LBOXBUTTON_PRESSED | LBOXBUTTON_TRISTATE, 5},
    };
    // The flags are printed because a failed row does not stop the loop.
    for (const auto& c : cases)
        EXPECT_EQ(LboxButtonStateIndex(c.flags), c.index) << "flags " << c.flags;
}

TEST(LboxButtonStateTest, AClickChecksAllButACheckedButton)
{
    EXPECT_EQ(LboxButtonClicked(LBOXBUTTON_UNCHECKED), LBOXBUTTON_CHECKED);
    EXPECT_EQ(LboxButtonClicked(LBOXBUTTON_TRISTATE), LBOXBUTTON_CHECKED);
    EXPECT_EQ(LboxButtonClicked(LBOXBUTTON_CHECKED), LBOXBUTTON_UNCHECKED);
    // The pressed flag neither changes the outcome nor survives in it.
    EXPECT_EQ(LboxButtonClicked(LBOXBUTTON_PRESSED | LBOXBUTTON_CHECKED), LBOXBUTTON_UNCHECKED);
}
