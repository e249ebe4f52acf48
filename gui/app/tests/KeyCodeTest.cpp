/*
 * Checks how a 16-bit key code turns into a name and an editing function, and how a key is read
 * from bytes. The low twelve bits select the key, and 0x1000, 0x2000 and 0x4000 add Shift, Ctrl
 * and Alt. A KeyCode can also start from a function, which then supplies the key.
 */
#include "gui/app/KeyCode.h"

#include <gtest/gtest.h>

TEST(KeyCode, Names)
{
    // 0x2303 is Ctrl with 0x303, that is 768 + 3, the fourth function key. A code without a key
    // name leaves just the modifiers, with no trailing plus: 0x1000 | 1296 gives Shift.
    struct Case
    {
        USHORT code;
        const char* name;
    } cases[] = {
        {0, ""},
        {0x2303, "Ctrl+F4"},
        {0x3205, "Shift+Ctrl+F"},
        {0x4000, "Alt"},
        {0x4500, "Alt+Enter"},
        {0x7000 | 1024, "Shift+Ctrl+Alt+Down"},
        {256 + 7, "7"},
        {512, "A"},
        {768 + 25, "F26"},
        {1031, "PageDown"},
        {1286, "Del"},
        {1287, "+"},
        {1295, "="},
        {0x1000 | 1296, "Shift"},
        {999, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCode(c.code).GetName(), String(c.name)) << std::hex << c.code;
}

TEST(KeyCode, Functions)
{
    // The modifiers have to match exactly: Ctrl+C copies, while Shift+Ctrl+C has no function.
    struct Case
    {
        USHORT code;
        KeyFuncType function;
    } cases[] = {
        {0x2202, KEYFUNC_COPY},
        {0x2505, KEYFUNC_COPY},
        {0x3202, 0},
        {0x2217, KEYFUNC_CUT},
        {0x1506, KEYFUNC_CUT},
        {0x4503, KEYFUNC_UNDO},
        {0x2219, KEYFUNC_UNDO},
        {0x5503, KEYFUNC_REDO},
        {0x4500, KEYFUNC_PROPERTIES},
        {0, 0},
        {0x0506, KEYFUNC_DELETE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCode(c.code).GetFunction(), c.function) << std::hex << c.code;

    const KeyCode repeat(KEYFUNC_REPEAT);
    EXPECT_EQ(repeat.GetFullCode(), 0u);
    EXPECT_EQ(repeat.GetFunction(), KEYFUNC_REPEAT) << "no key, but the function stays";
    EXPECT_EQ(KeyCode(static_cast<KeyFuncType>(18)).GetFunction(), 0u);
    EXPECT_EQ(KeyCode(KEYFUNC_QUIT).GetFullCode(), 0x4303u);
}

TEST(KeyCode, Records)
{
    // The stored function outranks the stored key: function 9 yields 0x2505, whatever the first
    // four bytes say.
    const BYTE copy[] = {0x05, 0x02, 0x00, 0x30, 9, 0}; // any key, function 9
    const KeyCode k = KeyCode::FromRecord(copy, sizeof copy);
    EXPECT_EQ(k.GetFullCode(), 0x2505u);
    EXPECT_EQ(k.GetFunction(), KEYFUNC_COPY);
    // The low byte comes first: 03 03 is 0x0303 and 00 40 is 0x4000, together 0x4303.
    const BYTE plain[] = {0x03, 0x03, 0x00, 0x40, 0, 0}; // F4 with Alt
    EXPECT_EQ(KeyCode::FromRecord(plain, sizeof plain).GetName(), String("Alt+F4"));
    EXPECT_EQ(KeyCode::FromRecord(plain, 5).GetFullCode(), 0u) << "a short record";
}
