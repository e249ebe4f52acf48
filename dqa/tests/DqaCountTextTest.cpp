/*
 * Checks the count statement made of a query: what stands before the first whole word FROM outside
 * quotes becomes SELECT COUNT(*), the rest stays as written, and text without such a word, or that
 * is no SELECT, gives an empty string.
 */
#include "dqa/DqaCountText.h"

#include <gtest/gtest.h>

TEST(DqaCountText, TakesTheWholeWordFromOutsideQuotes)
{
    const struct
    {
        const char* sql;
        const char* count;
    } cases[] = {
        {"SELECT * FROM ADR", "SELECT COUNT(*) FROM ADR"},
        {"select fromdate, x from T where a = 1", "SELECT COUNT(*) from T where a = 1"},
        {"SELECT 'from here' AS a, \"from\" FROM T", "SELECT COUNT(*) FROM T"},
        {"SELECT 'it''s from' FROM T", "SELECT COUNT(*) FROM T"},
        {"SELECT a\nFROM\tT", "SELECT COUNT(*) FROM\tT"},
        {"SELECT datefrom FROM T", "SELECT COUNT(*) FROM T"},
        {"SELECT a, b", ""},
        {"UPDATE T SET a = 1 FROM U", ""},
        {"SELECT 'FROM T", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(DqaCountText(String(c.sql)).GetStr(), c.count) << c.sql;
}
