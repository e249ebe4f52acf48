// The sizes the installation-type page shows.
#include "setup/ui/SetupPages.h"

#include <gtest/gtest.h>

// Runs byte counts from zero to the largest 32-bit value through FormatMegabytes and compares the
// text, naming the failing count.
TEST(FormatMegabytesTest, TruncatesToOneDecimalWithAComma)
{
    // The expected texts fit a tenth of 104857 bytes, 1048576 / 10 rounded down: 104857000 is 1000
    // tenths, "100,0", where exact division would truncate to "99,9".
    const struct
    {
        ULONG bytes;
        const char* text;
    } cases[] = {{0, "0,0"},           {104856, "0,0"},        {104857, "0,1"},
                 {1048576, "1,0"},     {1572864, "1,5"},       {2097152, "2,0"},
                 {10485760, "10,0"},   {5242880, "5,0"},       {5242880 + 2097152, "7,0"},
                 {104857000, "100,0"}, {0xFFFFFFFFu, "4096,0"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(FormatMegabytes(c.bytes).GetStr()), c.text) << c.bytes;
}
