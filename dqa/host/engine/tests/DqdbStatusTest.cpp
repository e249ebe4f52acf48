/*
 * Checks that Clear() puts a DqdbStatus back to its default, first for each combination of its
 * five parts set by hand, then for one filled through SetError(). Both paths end with the success
 * code and empty texts.
 */
#include "dqa/host/engine/DqdbStatus.h"

#include <gtest/gtest.h>

namespace
{
// A cleared status is the default one whichever of its parts were set, alone or together.
TEST(Status, ClearEmptiesEveryPartThatWasSet)
{
    const auto set = [](int parts)
    {
        DqdbStatus status;
        if (parts & 1)
            status.code = DQDB_SUCCESS_WITH_INFO;
        if (parts & 2)
            status.state = "01000";
        if (parts & 4)
            status.second = "DBF";
        if (parts & 8)
            status.native = 19;
        if (parts & 16)
            status.message = "a table was left out";
        return status;
    };
    // Five bits give 32 combinations, 0 being the untouched status; 5, for example, sets code and
    // second. SCOPED_TRACE adds the number to a failure.
    for (int parts = 0; parts < 32; ++parts)
    {
        SCOPED_TRACE(parts);
        DqdbStatus status = set(parts);
        status.Clear();
        EXPECT_EQ(status.code, DQDB_SUCCESS);
        EXPECT_STREQ(status.state.GetStr(), "");
        EXPECT_STREQ(status.second.GetStr(), "");
        EXPECT_EQ(status.native, 0);
        EXPECT_STREQ(status.message.GetStr(), "");
        EXPECT_TRUE(status.IsOk());
    }
    DqdbStatus error;
    error.SetError("42000", "SQL", 7, String("near \"FORM\": syntax error"));
    error.Clear();
    EXPECT_EQ(error.code, DQDB_SUCCESS);
    EXPECT_EQ(error.message.Len() + error.state.Len() + error.second.Len(), 0);
}
} // namespace
