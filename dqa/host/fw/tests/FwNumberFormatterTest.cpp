#include "dqa/host/fw/FwNumberFormatter.h"

#include <gtest/gtest.h>

TEST(FwNumberFormatterTest, CodesKeysAndFormatting)
{
    FwNumberFormatter formatter(1023);
    struct Case
    {
        BOOL thousands;
        USHORT decimals;
        USHORT leading;
        const char* code;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {FALSE, 0, 1, "0", 42.4, "42"},
        {FALSE, 2, 1, "0.00", -3.14159, "-3.14"},
        {TRUE, 2, 1, "#,##0.00", 1234567.891, "1,234,567.89"},
        {FALSE, 3, 0, "#.000", 0.5, ".500"},
        {FALSE, 2, 1, "0.00", -0.001, "0.00"},
    };
    for (const Case& c : cases)
    {
        const String code = formatter.GenerateFormatCode(0, 1023, c.thousands, FALSE, c.decimals, c.leading);
        EXPECT_STREQ(code.GetStr(), c.code);
        const ULONG key = formatter.PutEntry(code, 1023);
        ASSERT_NE(key, 0u) << c.code;
        EXPECT_EQ(formatter.PutEntry(code, 1023), key) << "the same code keeps its key";
        EXPECT_STREQ(formatter.Format(key, c.value).GetStr(), c.shown) << c.code;
    }
    EXPECT_NE(formatter.PutEntry(String("0"), 1031), formatter.PutEntry(String("0"), 1023));
    EXPECT_EQ(formatter.PutEntry(String("0.0x"), 1023), 0u);
}
