// Memory streams on owned and lent blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tools/memory/Heap.h"
#include "tools/stream/LuDataCopyStream.h"
#include "tools/stream/LuMemoryStream.h"

namespace
{
// Counts the blocks the stream asks for.
class CountingMemoryStream : public LuMemoryStream
{
public:
    CountingMemoryStream(ULONG initial, ULONG step) : LuMemoryStream(initial, step) {}
    int allocations = 0;

protected:
    // Counts a request before it is made, so a failed one counts too. A block allocated in the
    // base constructor is not counted, since virtual calls made there do not reach this class.
    BOOL AllocateMemory(ULONG size) override
    {
        ++allocations;
        return LuMemoryStream::AllocateMemory(size);
    }
};
} // namespace

TEST(LuMemoryStream, FixedEmptyStreamRejectsEveryWrite)
{
    LuMemoryStream s(0, 0);
    s.Write("abc", 3);
    // The write may only fill the stream's buffer; the error appears when the flush reaches a
    // block with no room and a resize step of 0.
    s.Flush();
    EXPECT_EQ(s.GetError(), ERRCODE_OUT_OF_MEMORY);
    EXPECT_EQ(s.GetEndOfData(), 0u);
    EXPECT_EQ(s.GetAllocatedSize(), 0u);
}

TEST(LuMemoryStream, GrowthFollowsTheResizeStep)
{
    struct Case
    {
        ULONG initial, step, written;
        ULONG allocated;
    };
    const Case cases[] = {
        {10, 16, 100, 116}, // the overflow of 90 is at least the step: 90 + 16
        {10, 16, 20, 26},   // an overflow below the step grows by the step
        {10, 5, 20, 26},    // steps from 1 to 15 become 16
        {0, 64, 1, 65},     // the write-back seeks to 0, at the size of the empty block: 0 + 1 + 64
    };
    for (const auto& c : cases)
    {
        LuMemoryStream s(c.initial, c.step);
        std::vector<char> data(c.written, 'x');
        EXPECT_EQ(s.Write(data.data(), c.written), c.written);
        // The block grows on write-back, so the sizes are final only after the flush; a single
        // byte would otherwise still be in the buffer.
        s.Flush();
        EXPECT_EQ(s.GetAllocatedSize(), c.allocated);
        EXPECT_EQ(s.GetEndOfData(), c.written);
        EXPECT_EQ(s.GetError(), 0u);
    }
}

TEST(LuMemoryStream, ManySmallWritesDoNotCopyTheBlockEachTime)
{
    CountingMemoryStream s(0, 64);
    const ULONG count = 1 << 20;
    for (ULONG i = 0; i < count; ++i)
        s << i;
    s.Flush();
    EXPECT_EQ(s.GetEndOfData(), count * 4);
    // The first write-back makes the empty block 0 + 1 + 64 = 65 bytes, and each later buffer of
    // 64 bytes adds 64. After n buffers the size is 64n + 1, here 65536 * 64 + 1.
    EXPECT_EQ(s.GetAllocatedSize(), count * 4 + 1); // every step of 64 bytes is reported
    // The reported size grows tens of thousands of times, but growth within the capacity moves
    // only m_size and asks for no memory.
    EXPECT_LT(s.allocations, 40);
    s.Seek(0);
    ULONG v = 0;
    // 4099 is 3 more than a multiple of 16, the numbers in a 64-byte buffer, so successive samples
    // fall on different places within a buffer.
    for (ULONG i = 0; i < count; i += 4099)
    {
        s.Seek(i * 4);
        s >> v;
        ASSERT_EQ(v, i);
    }
}

TEST(LuMemoryStream, FixedBlockCutsWritesToTheRoom)
{
    char block[8];
    LuMemoryStream s(block, 8, StreamWrite);
    s.Seek(6);
    // From position 6 of 8 the room is 2, so "ab" is stored and the rest is dropped. A lent block
    // starts unbuffered, which is why the count and the error are there at once.
    EXPECT_EQ(s.Write("abcd", 4), 2u);
    EXPECT_EQ(s.GetError(), ERRCODE_OUT_OF_MEMORY);
    EXPECT_EQ(block[6], 'a');
    EXPECT_EQ(block[7], 'b');
}

TEST(LuMemoryStream, LentBlockWithoutWriteModeIsReadOnly)
{
    char block[4] = {'a', 'b', 'c', 'd'};
    LuMemoryStream s(block, 4, StreamRead);
    EXPECT_FALSE(s.IsWritable());
    EXPECT_EQ(s.GetBufferSize(), 0);
    EXPECT_EQ(s.Write("x", 1), 0u);
    EXPECT_EQ(s.GetError(), ERRCODE_WRITE_REFUSED);
    char c;
    // Neither the refused write nor its error moves the position or stops reading, so the first
    // byte comes back.
    s >> c;
    EXPECT_EQ(c, 'a');
}

TEST(LuMemoryStream, SeekBeyondAGrowableBlockGrowsItAndZeroesTheGap)
{
    LuMemoryStream s(8, 16);
    s.Write("ab", 2);
    // The seek grows the block by 100 - 8 + 1 + 16 = 109 bytes to 117, and clears bytes 2 to 99.
    // The end of data moves to 100 at once, before anything is written there.
    EXPECT_EQ(s.Seek(100), 100u);
    EXPECT_EQ(s.GetEndOfData(), 100u);
    EXPECT_EQ(s.GetAllocatedSize(), 8u + (100 - 8 + 1 + 16));
    s.Write("z", 1);
    s.Seek(0);
    std::vector<char> back(101);
    EXPECT_EQ(s.Read(back.data(), 101), 101u);
    EXPECT_EQ(back[0], 'a');
    for (int i = 2; i < 100; ++i)
        ASSERT_EQ(back[i], 0) << i;
    EXPECT_EQ(back[100], 'z');
}

TEST(LuMemoryStream, SeekInsideTheBlockPastTheEndZeroesTheGap)
{
    // The fill lets the test tell bytes that were cleared from bytes that were never touched.
    std::vector<char> block(32, '#');
    LuMemoryStream s(16, 16);
    s.SetBuffer(block.data(), 32, 0, 4);
    // Position 20 lies past the 4 bytes of data but inside the 32 of the block, so nothing grows;
    // bytes 4 to 19 are cleared and become data.
    EXPECT_EQ(s.Seek(20), 20u);
    EXPECT_EQ(s.GetEndOfData(), 20u);
    s.Seek(0);
    char back[20];
    EXPECT_EQ(s.Read(back, 20), 20u);
    EXPECT_EQ(back[0], '#');
    EXPECT_EQ(back[4], 0);
    EXPECT_EQ(back[19], 0);
}

TEST(LuMemoryStream, SeekBeyondAFixedBlockStaysAtTheEndOfData)
{
    char block[8] = {};
    LuMemoryStream s(block, 8, StreamWrite);
    s.SetBuffer(block, 8, 0, 3);
    // A lent block has a resize step of 0, so the seek cannot grow it and falls back to the end of
    // data at 3. That leaves 8 - 3 = 5 bytes of room.
    EXPECT_EQ(s.Seek(50), 3u);
    EXPECT_EQ(s.Tell(), 3u);
    // The next write lands inside the block and is cut to its room.
    EXPECT_EQ(s.Write("0123456789", 10), 5u);
    EXPECT_EQ(s.GetEndOfData(), 8u);
}

TEST(LuMemoryStream, SetBufferLimitsTheDataToTheBlock)
{
    char block[10] = {};
    LuMemoryStream s(16, 16);
    EXPECT_EQ(s.SetBuffer(block, 10, 0, 500), nullptr); // the owned block is freed, not returned
    EXPECT_EQ(s.GetEndOfData(), 10u);
    // Taking a lent block also drops the step of 16, because the stream must not grow memory it
    // does not own.
    EXPECT_EQ(s.GetResizeStep(), 0u);
    char other[4] = {};
    EXPECT_EQ(s.SetBuffer(other, 4, 0, 4), block); // a lent block is handed back
}

TEST(LuMemoryStream, SwitchBufferHandsTheOwnedBlockOut)
{
    LuMemoryStream s(16, 16);
    s << "hello";
    // The text may still be in the buffer, so it has to reach the block before the block is handed
    // out. From here on the caller owns the memory.
    char* block = s.SwitchBuffer(0, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, 5), "hello");
    EXPECT_EQ(s.GetEndOfData(), 0u);
    EXPECT_EQ(s.Tell(), 0u);
    EXPECT_EQ(s.GetAllocatedSize(), 0u);
    // The stream has let go of the block, so without this call it would leak.
    LuMemFree(block);

    s.SwitchBuffer(32, 8);
    EXPECT_EQ(s.GetAllocatedSize(), 32u);
    // The requested step of 8 is raised to 16, as in the constructor.
    EXPECT_EQ(s.GetResizeStep(), 16u);
    s << "again";
    EXPECT_EQ(std::string(s.GetData(), 5), "again");
}

TEST(LuMemoryStream, SetStreamSizeResizesTheBlock)
{
    LuMemoryStream s(16, 16);
    s.Write("abcdefgh", 8);
    // Shrinking below the 8 bytes of data cuts the end of data along with the block.
    EXPECT_TRUE(s.SetStreamSize(4));
    EXPECT_EQ(s.GetAllocatedSize(), 4u);
    EXPECT_EQ(s.GetEndOfData(), 4u);
    EXPECT_EQ(std::string(s.GetData(), 4), "abcd");
    // A size of 0 leaves no block at all, so callers must expect a null pointer.
    EXPECT_TRUE(s.SetStreamSize(0));
    EXPECT_EQ(s.GetData(), nullptr);
}

TEST(LuMemoryStream, LentBlockGetsTheBufferOnDestruction)
{
    char block[8] = {};
    {
        LuMemoryStream s(block, 8, StreamWrite);
        // The buffer is larger than the block, so the text stays in it until the destructor writes
        // it back. The lent block therefore has to outlive the stream.
        s.SetBufferSize(64);
        s << "abc";
    }
    EXPECT_EQ(std::string(block, 3), "abc");
}

TEST(LuMemoryStream, IsAIdentifiesTheKind)
{
    LuMemoryStream s(0, 0);
    EXPECT_EQ(s.IsA(), ID_MEMORYSTREAM);
}

namespace
{
// A value that saves and loads itself through a stream.
class Counter : public LuDataCopyStream
{
public:
    ULONG value = 0;
    // The address of the static CreateType serves as the identity of the type; the function itself
    // is not called for that.
    TypeId Type() const override { return &Counter::CreateType; }
    BOOL IsA(TypeId type) const override
    {
        // Matches its own type first, then asks the base, so a Counter also counts as a
        // LuDataCopyStream.
        return type == &Counter::CreateType || LuDataCopyStream::IsOf(type);
    }
    static void* CreateType() { return nullptr; }
    void Load(LuStream& s) override { s >> value; }
    void Save(LuStream& s) override { s << value; }
    void Assign(const LuDataCopyStream& other) override
    {
        // The check makes the cast valid; an object of another type leaves the value as it was.
        if (other.IsA(&Counter::CreateType))
            value = static_cast<const Counter&>(other).value;
    }
};
} // namespace

TEST(LuDataCopyStream, CopiesThroughAStreamAndByAssignment)
{
    Counter a, b, c;
    a.value = 41;
    LuMemoryStream s(16, 16);
    a.Save(s);
    // Saving leaves the position behind the value, so loading has to start again from the
    // beginning.
    s.Seek(0);
    b.Load(s);
    EXPECT_EQ(b.value, 41u);
    c.Assign(a);
    EXPECT_EQ(c.value, 41u);
    EXPECT_TRUE(c.IsA(&LuDataCopyStream::CreateType));
    // The relation runs one way: the base does not pass for the derived type.
    EXPECT_FALSE(LuDataCopyStream::IsOf(&Counter::CreateType));
}

TEST(LuMemoryStream, ABlockAllocatedForALentOneIsOwned)
{
    char block[4] = {'a', 'b', 'c', 'd'};
    LuMemoryStream s(block, 4, StreamReadWrite);
    // Growing moves the data to a new block that the stream allocated, and the 4 bytes are carried
    // over. The lent array stays with the caller and is not freed.
    EXPECT_TRUE(s.SetStreamSize(64));
    EXPECT_EQ(s.GetAllocatedSize(), 64u);
    EXPECT_TRUE(s.IsOwner()); // freed by the stream, as the leak check sees
    EXPECT_EQ(std::string(s.GetData(), 4), "abcd");
}

TEST(LuMemoryStream, ReadOfNothingIntoNoMemoryIsHarmless)
{
    // An empty caller vector hands over a null pointer with a count of 0.
    char block[] = "abcdef";
    LuMemoryStream lent(block, 6, StreamRead);
    // GetBytes leaves out the copy when there is nothing to move, because memcpy may not be given
    // a null pointer even for 0 bytes.
    EXPECT_EQ(lent.Read(nullptr, 0), 0u);
    EXPECT_EQ(lent.Tell(), 0u);
    LuMemoryStream owned(0, 16);
    owned.Write("abcdef", 6);
    owned.Seek(2);
    char first = 0;
    // Reading one byte first means the empty read meets a buffer already in use. The position must
    // stay at 2 + 1 = 3, and the end must not be reported.
    owned.Read(&first, 1);
    EXPECT_EQ(owned.Read(nullptr, 0), 0u);
    EXPECT_EQ(owned.Tell(), 3u);
    EXPECT_FALSE(owned.IsEof());
    EXPECT_EQ(owned.GetError(), 0u);
}

namespace
{
// A memory stream whose device operations are overridden, by forwarding: the buffer protocol
// reaches it through the virtual calls, where a plain memory stream is run directly.
class ForwardingMemoryStream : public LuMemoryStream
{
public:
    using LuMemoryStream::LuMemoryStream;
    // Shows at the end of the comparison that the overrides were really reached.
    int deviceCalls = 0;

protected:
    // Each override only counts and forwards, so any difference between the two streams comes from
    // the way the calls are made.
    ULONG GetData(char* data, ULONG size) override
    {
        ++deviceCalls;
        return LuMemoryStream::GetData(data, size);
    }
    ULONG PutData(const char* data, ULONG size) override
    {
        ++deviceCalls;
        return LuMemoryStream::PutData(data, size);
    }
    ULONG SeekPos(ULONG pos) override
    {
        ++deviceCalls;
        return LuMemoryStream::SeekPos(pos);
    }
};
} // namespace

// The same operations on both streams leave the same positions, values, errors, sizes and bytes.
TEST(LuMemoryStream, PlainStreamMatchesOneReachedThroughVirtualCalls)
{
    struct Case
    {
        const char* name;
        ULONG initial, step; // an owned block
        ULONG lent;          // else a lent block of this size
        StreamMode mode;
    };
    const Case cases[] = {
        {"owned, step 64", 0, 64, 0, 0},
        {"owned, step 16", 16, 16, 0, 0},
        {"owned, fixed", 96, 0, 0, 0},
        {"lent, writable", 0, 0, 300, StreamReadWrite},
        {"lent, read only", 0, 0, 300, StreamRead},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both blocks start with the same pattern and are declared before the streams, since the
        // streams write to them up to their destruction.
        std::vector<char> blockA(c.lent), blockB(c.lent);
        for (ULONG i = 0; i < c.lent; ++i)
            blockA[i] = blockB[i] = char(i * 13 + 5);
        std::unique_ptr<LuMemoryStream> plain;
        std::unique_ptr<ForwardingMemoryStream> forwarding;
        if (c.lent)
        {
            plain = std::make_unique<LuMemoryStream>(blockA.data(), c.lent, c.mode);
            forwarding = std::make_unique<ForwardingMemoryStream>(blockB.data(), c.lent, c.mode);
            // Lent blocks start unbuffered; give them a buffer for part of the run.
            plain->SetBufferSize(48);
            forwarding->SetBufferSize(48);
        }
        else
        {
            plain = std::make_unique<LuMemoryStream>(c.initial, c.step);
            forwarding = std::make_unique<ForwardingMemoryStream>(c.initial, c.step);
        }
        LuMemoryStream& a = *plain;
        LuMemoryStream& b = *forwarding;

        // The fixed seed and the plain remainder below give the same run every time, so the traced
        // step number is enough to find a failure again.
        std::mt19937 random(1234);
        auto pick = [&](ULONG n) { return ULONG(random() % n); };
        // The sizes lie on both sides of the 48-byte and 64-byte buffers and of the 64-byte limit
        // in CopyStreamBytes. 200 is the longest and fits the arrays below exactly.
        const ULONG sizes[] = {1, 2, 3, 4, 5, 47, 48, 49, 63, 64, 65, 200};
        const USHORT bufferSizes[] = {0, 1, 3, 16, 64};
        char out[200], inA[200], inB[200];
        for (int step = 0; step < 6000; ++step)
        {
            SCOPED_TRACE(step);
            const ULONG op = pick(20);
            // Drawn at every step, whether the operation uses it or not, and taken once so that
            // both streams get the same input.
            const ULONG value = ULONG(random());
            if (op < 4)
            {
                a << value;
                b << value;
            }
            else if (op < 6)
            {
                a << USHORT(value);
                b << USHORT(value);
            }
            else if (op < 9)
            {
                // Both start from the same value, so the comparison also holds when a read fails
                // and leaves them untouched.
                ULONG va = 7, vb = 7;
                a >> va;
                b >> vb;
                ASSERT_EQ(va, vb);
            }
            else if (op < 10)
            {
                USHORT va = 7, vb = 7;
                a >> va;
                b >> vb;
                ASSERT_EQ(va, vb);
            }
            else if (op < 11)
            {
                char ca = 0, cb = 0;
                if (value & 1)
                {
                    a << char(value);
                    b << char(value);
                }
                else
                {
                    a >> ca;
                    b >> cb;
                }
                ASSERT_EQ(ca, cb);
            }
            else if (op < 12)
            {
                const ULONG n = sizes[pick(std::size(sizes))];
                for (ULONG i = 0; i < n; ++i)
                    out[i] = char(value + i);
                ASSERT_EQ(a.Write(out, n), b.Write(out, n));
            }
            else if (op < 13)
            {
                const ULONG n = sizes[pick(std::size(sizes))];
                const ULONG got = a.Read(inA, n);
                ASSERT_EQ(got, b.Read(inB, n));
                ASSERT_EQ(std::string(inA, got), std::string(inB, got));
            }
            else if (op < 15)
            {
                // The targets reach up to 79 bytes past the end of data, so they cover seeks
                // inside the data, into the gap behind it and beyond the block. The 80 also keeps
                // the divisor above 0.
                const ULONG pos = value % 8 == 0 ? STREAM_SEEK_TO_END : pick(a.GetEndOfData() + 80);
                ASSERT_EQ(a.Seek(pos), b.Seek(pos));
            }
            else if (op < 16)
            {
                a.Flush();
                b.Flush();
            }
            else if (op < 17)
            {
                a.PutBack(char(value));
                b.PutBack(char(value));
            }
            else if (op < 18)
            {
                const USHORT format = value & 1 ? NUMBERFORMAT_INT_BIGENDIAN : NUMBERFORMAT_INT_LITTLEENDIAN;
                a.SetNumberFormatInt(format);
                b.SetNumberFormatInt(format);
            }
            else if (value % 8 == 0)
            {
                // value is a multiple of 8 here, so the next bit is free to choose between setting
                // a key and removing it.
                const String key = value & 8 ? String("k") : String();
                a.SetKey(key);
                b.SetKey(key);
            }
            else if (value % 8 == 1)
            {
                const USHORT size = bufferSizes[pick(std::size(bufferSizes))];
                a.SetBufferSize(size);
                b.SetBufferSize(size);
            }
            else if (value % 8 == 2)
            {
                // PutBytes refuses everything while an error is set, so without this the fixed and
                // read-only streams would stop doing work after their first failure.
                a.ResetError();
                b.ResetError();
            }
            else if (value % 8 == 4)
            {
                // A run of numbers: whole buffers written back on the way.
                for (ULONG i = 0; i < value % 97; ++i)
                {
                    a << value + i;
                    b << value + i;
                }
            }
            else if (value % 8 == 5)
            {
                // Forgets the buffer, dirty bytes and all, and declares the position.
                const ULONG pos = pick(a.GetEndOfData() + 1);
                a.SyncLuStream(pos);
                b.SyncLuStream(pos);
            }
            else if (value % 8 == 3 && c.lent == 0)
            {
                // Owned blocks only: resizing a lent one would move the stream to memory of its
                // own, and the lent blocks compared at the end would no longer be in play. 0 is
                // among the sizes and takes the block away.
                const ULONG size = pick(400);
                ASSERT_EQ(a.SetStreamSize(size), b.SetStreamSize(size));
            }
            else
            {
                // Also reached by the remainder 3 on lent blocks, where the resize above is left
                // out.
                const char* da = a.GetData();
                const char* db = b.GetData();
                const ULONG end = a.GetEndOfData();
                ASSERT_EQ(end, b.GetEndOfData());
                ASSERT_EQ(std::string(da, da ? end : 0), std::string(db, db ? end : 0));
            }
            // Compared after every step, so a difference is reported where it arises and not
            // thousands of operations later.
            ASSERT_EQ(a.Tell(), b.Tell());
            ASSERT_EQ(a.GetError(), b.GetError());
            ASSERT_EQ(a.IsEof(), b.IsEof());
            ASSERT_EQ(a.GetEndOfData(), b.GetEndOfData());
            ASSERT_EQ(a.GetAllocatedSize(), b.GetAllocatedSize());
        }
        // Without enough calls through the overrides the comparison would prove nothing about the
        // virtual path.
        EXPECT_GT(forwarding->deviceCalls, 1000);
        // The destructors write back what is still buffered, so the lent blocks can be compared
        // only after both streams are gone. For owned blocks the two vectors are empty.
        plain.reset();
        forwarding.reset();
        EXPECT_EQ(blockA, blockB);
    }
}

// Numbers written after a full buffer went back, then dropped with the buffer, reach neither
// the data nor its end: over old data and at the end of the data.
TEST(LuMemoryStream, DroppedNumbersNeverReachTheBlock)
{
    // From 0 the numbers overwrite old data; from 200 they extend it.
    for (ULONG start : {0u, 200u})
    {
        SCOPED_TRACE(start);
        LuMemoryStream s(0, 64);
        std::vector<char> old(200, 'o');
        s.Write(old.data(), 200);
        s.Seek(start);
        // 21 numbers are 84 bytes: the first 64 fill a buffer and go back to the block, and the
        // other 20 wait in the next one.
        for (ULONG i = 0; i < 16 + 5; ++i) // one buffer, then five in the next
            s << i;
        // Discards the buffer with its 20 unwritten bytes and sets the position to 0.
        s.SyncLuStream(0);
        // From 0 the write-back ends at 64, inside the old data, so the end stays at 200. From 200
        // it becomes 264, not the 284 that the dropped numbers would have made.
        EXPECT_EQ(s.GetEndOfData(), start + 64 > 200 ? start + 64 : 200u);
        std::vector<char> back(s.GetEndOfData());
        s.Seek(0);
        ASSERT_EQ(s.Read(back.data(), ULONG(back.size())), back.size());
        ULONG first = 0;
        // Number 15 is the last of the 16 and starts 15 * 4 = 60 bytes in.
        std::memcpy(&first, back.data() + start + 60, 4);
        EXPECT_EQ(first, 15u); // the last number of the buffer written back
        // From 0 this checks that bytes 64 to 199 are still old data. From 200 the data ends at
        // 264, so the loop has nothing to visit and the end of data checked above is the proof.
        for (ULONG i = start + 64; i < back.size(); ++i)
            ASSERT_EQ(back[i], 'o') << i;
    }
}
