// Memory streams on OS/2 shared memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os2/DosMemory.h"
#include "os2/Os2Errors.h"
#include "os2/testing/Os2Testing.h"
#include "tools/stream/LuSharedMemoryStream.h"

TEST(LuSharedMemoryStream, AlwaysStartsWithABlock)
{
    LuSharedMemoryStream s(0, 0);
    EXPECT_EQ(s.GetAllocatedSize(), 1024u);
    EXPECT_NE(s.GetData(), nullptr);
    EXPECT_EQ(s.IsA(), ID_SHAREDMEMORYSTREAM);
    EXPECT_EQ(s.SetHandle(7), 0u);
}

TEST(LuSharedMemoryStream, GrowsAndHandsTheBlockOver)
{
    LuSharedMemoryStream s(4000, 4000);
    std::vector<char> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 13);
    EXPECT_EQ(s.Write(data.data(), ULONG(data.size())), 10000u);
    EXPECT_EQ(s.GetAllocatedSize(), 4000u + (6000 + 4000));
    char* block = s.SwitchBuffer(0, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(s.GetData(), nullptr); // the destructor frees nothing more

    // Another reader gets the data from the handed-over block.
    LuSharedMemoryStream reader(block, 10000, StreamRead);
    std::vector<char> back(10000);
    EXPECT_EQ(reader.Read(back.data(), 10000), 10000u);
    EXPECT_EQ(back, data);
    EXPECT_EQ(DosFreeMem(block), NO_ERROR);
}

TEST(LuSharedMemoryStream, FailedAllocationsAreTheStreamsErrors)
{
    {
        os2::FailNextAllocations(1);
        LuSharedMemoryStream s(0, 0);
        EXPECT_EQ(s.GetError(), ERRCODE_OUT_OF_MEMORY);
        EXPECT_EQ(s.GetAllocatedSize(), 0u);
    }
    {
        // A growable stream that cannot grow stores nothing of the write.
        LuSharedMemoryStream s(16, 16);
        s.SetBufferSize(0);
        os2::FailNextAllocations(1);
        std::vector<char> data(100, 'x');
        EXPECT_EQ(s.Write(data.data(), 100), 0u);
        os2::FailNextAllocations(0);
        EXPECT_EQ(s.GetError(), ERRCODE_WRITE_REFUSED);
        EXPECT_EQ(s.GetEndOfData(), 0u);
    }
    {
        // A size that cannot be had is reported, not taken for success.
        LuSharedMemoryStream s(16, 16);
        os2::FailNextAllocations(1);
        EXPECT_FALSE(s.SetStreamSize(100000));
        os2::FailNextAllocations(0);
        EXPECT_EQ(s.GetError(), ERRCODE_OUT_OF_MEMORY);
        EXPECT_EQ(s.GetAllocatedSize(), 16u);
    }
}
