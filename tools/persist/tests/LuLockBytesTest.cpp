/*
 * Checks a byte store laid over a memory stream: transfers at given positions, size, locks and the
 * mode flag, and the error that a refused write returns.
 */
#include "tools/persist/LuLockBytes.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

namespace
{

TEST(LuLockBytesTest, PositionedTransfersOnAStream)
{
    LuMemoryStream memory(64, 64);
    {
        LuLockBytes store(&memory, 0);
        ULONG moved = 0;
        // Four bytes at position 4 make the stream 8 bytes long, the size that Stat reports below.
        EXPECT_EQ(store.WriteAt(4, "abcd", 4, &moved), 0u);
        EXPECT_EQ(moved, 4u);
        // Zero-filled, so that the three bytes read form a terminated string.
        char got[8] = {};
        EXPECT_EQ(store.ReadAt(5, got, 8, &moved), 0u);
        EXPECT_EQ(moved, 3u); // only three bytes follow position 5
        EXPECT_STREQ(got, "bcd");

        memory.Seek(2);
        LuLockBytesStat stat{};
        EXPECT_EQ(store.Stat(&stat, LULOCKBYTES_STATFLAG_DEFAULT), 0u);
        EXPECT_EQ(stat.size, 8u);
        EXPECT_EQ(memory.Tell(), 2u); // Stat returns to the remembered position

        EXPECT_EQ(store.LockRegion(0, 4, LOCKTYPE_WRITE), 0u);
        EXPECT_EQ(store.UnlockRegion(0, 4, LOCKTYPE_WRITE), 0u);
        EXPECT_EQ(store.Flush(), 0u);
        EXPECT_EQ(store.SetSize(6), 0u);
        EXPECT_EQ(memory.Seek(STREAM_SEEK_TO_END), 6u);

        EXPECT_EQ(store.IsSynchronMode(), 0);
        store.SetSynchronMode(1);
        EXPECT_EQ(store.IsSynchronMode(), 1);
    }
    // A store that does not own its stream leaves it alone.
    EXPECT_EQ(memory.GetError(), 0u);
    memory << ULONG(1);
    EXPECT_EQ(memory.GetError(), 0u);
}

TEST(LuLockBytesTest, ReportsTheStreamsErrorWord)
{
    char block[4] = {};
    LuMemoryStream readOnly(block, sizeof block, StreamRead);
    LuLockBytes store(&readOnly, 0);
    // Starts at 7 so that the 0 below proves the failed write sets it.
    ULONG moved = 7;
    EXPECT_EQ(store.WriteAt(0, "xy", 2, &moved), ERRCODE_WRITE_REFUSED);
    EXPECT_EQ(moved, 0u);
}

} // namespace
