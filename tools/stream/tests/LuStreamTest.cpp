// The buffer protocol of LuStream over a device that counts its calls.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tools/persist/LuLockBytes.h"
#include "tools/stream/LuMemoryStream.h"
#include "tools/stream/LuStream.h"

namespace
{
// A device over a byte vector that records how often it was called.
class DeviceStream : public LuStream
{
public:
    explicit DeviceStream(USHORT bufferSize) { SetBufferSize(bufferSize); }
    // The flush has to happen here: once the base destructor runs, the overrides and the vector of
    // this class are gone, and pending bytes could no longer reach PutData.
    ~DeviceStream() override { Flush(); }

    // What the device holds. Tests fill it directly or compare it, and it lags behind the stream
    // while written bytes are still buffered.
    std::vector<char> data;
    // The device's own position. With a buffer it can differ from Tell(), for instance 16 after a
    // fill of which only 5 bytes were consumed.
    ULONG pos = 0;
    int gets = 0;
    int puts = 0;
    int seeks = 0;

    // FlushData and SetSize aren't counted, so this covers transfers and seeks only.
    int DeviceCalls() const { return gets + puts + seeks; }
    void MakeReadOnly() { SetWritable(FALSE); }
    void ForceError(ErrCode code) { SetError(code); }

protected:
    ULONG GetData(char* dst, ULONG n) override
    {
        ++gets;
        // SeekPos accepts positions past the end, and there the unsigned subtraction would wrap to
        // a huge count, hence the test first. A request beyond the data comes back short, without
        // an error.
        ULONG avail = pos < data.size() ? ULONG(data.size()) - pos : 0;
        n = std::min(n, avail);
        std::copy_n(data.begin() + pos, n, dst);
        pos += n;
        return n;
    }
    ULONG PutData(const char* src, ULONG n) override
    {
        ++puts;
        // Grows but never shrinks: writing 6 bytes at 4 into 4 bytes gives 10, while overwriting
        // in the middle keeps the size. A gap left by an earlier seek is filled with zeros.
        if (data.size() < pos + n)
            data.resize(pos + n);
        std::copy_n(src, n, data.begin() + pos);
        pos += n;
        return n;
    }
    ULONG SeekPos(ULONG p) override
    {
        ++seeks;
        // The end marker is translated into the current size. Other values are taken as they are,
        // without a limit.
        pos = p == STREAM_SEEK_TO_END ? ULONG(data.size()) : p;
        return pos;
    }
    void FlushData() override {}
    void SetSize(ULONG n) override { data.resize(n); }
};

std::vector<char> Bytes(ULONG n)
{
    std::vector<char> v(n);
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so data shifted by a
    // few positions doesn't compare equal.
    for (ULONG i = 0; i < n; ++i)
        v[i] = char(i * 7 + 1);
    return v;
}
} // namespace

TEST(LuStream, FreshStreamHasTheResetState)
{
    LuStream s;
    EXPECT_EQ(s.GetError(), 0u);
    EXPECT_FALSE(s.IsEof());
    EXPECT_EQ(s.Tell(), 0u);
    EXPECT_EQ(s.GetNumberFormatInt(), NUMBERFORMAT_INT_LITTLEENDIAN);
    EXPECT_EQ(int(s.GetLineDelimiter()), 2);
    EXPECT_EQ(int(s.GetStreamCharSet()), 9);
    EXPECT_EQ(int(s.GetTargetCharSet()), 9);
    EXPECT_EQ(s.GetBufferSize(), 0);
    EXPECT_TRUE(s.IsWritable());
    EXPECT_EQ(s.GetRadix(), 10);
    EXPECT_EQ(s.GetFiller(), ' ');
    EXPECT_EQ(s.GetFormatString(), "%");
    EXPECT_EQ(s.IsA(), ID_STREAM);
}

TEST(LuStream, ErrorWordKeepsTheFirstErrorAndHidesWarnings)
{
    DeviceStream s(16);
    s.SetError(0x302);
    // The second code is dropped until ResetError is called, so the cause of a failure isn't
    // covered up by its consequences.
    s.SetError(0x507);
    EXPECT_EQ(s.GetError(), 0x302u);
    s.ResetError();
    EXPECT_EQ(s.GetError(), 0u);

    // With bit 31 set the word reads as no error, while bit 30 below is merely masked out and
    // leaves 0x302 visible.
    s.SetError(0x80000302); // a warning
    EXPECT_EQ(s.GetError(), 0u);
    s.ResetError();
    s.SetError(0x40000302); // bit 30 is hidden
    EXPECT_EQ(s.GetError(), 0x302u);
}

TEST(LuStream, WriteFlushAndReadBackThroughTheBuffer)
{
    DeviceStream s(16);
    auto src = Bytes(100);
    // Ten doesn't divide the buffer size of 16, so some writes meet a partly filled buffer that
    // can't take them whole.
    for (ULONG off = 0; off < 100; off += 10)
        EXPECT_EQ(s.Write(src.data() + off, 10), 10u);
    s.Flush();
    EXPECT_EQ(s.data, src);
    EXPECT_EQ(s.Tell(), 100u);

    s.Seek(0);
    std::vector<char> back(100);
    // Steps of 7 end with a read of the last 2 bytes. The request is cut to what remains because
    // asking for more than is left would set the end-of-file flag, which is expected only from the
    // extra read below.
    for (ULONG off = 0; off < 100; off += 7)
        s.Read(back.data() + off, std::min<ULONG>(7, 100 - off));
    EXPECT_EQ(back, src);
    EXPECT_FALSE(s.IsEof());
    char c;
    EXPECT_EQ(s.Read(&c, 1), 0u);
    EXPECT_TRUE(s.IsEof());
}

TEST(LuStream, SeekInsideTheBufferMakesNoDeviceCall)
{
    DeviceStream s(32);
    s.data = Bytes(100);
    char b[10];
    s.Read(b, 10); // fills the buffer with bytes 0-31
    // Taken after the first fill, so that the seeks and the small read below can be checked for
    // causing no further call.
    int calls = s.DeviceCalls();

    EXPECT_EQ(s.Seek(s.Tell()), 10u);
    EXPECT_EQ(s.Seek(3), 3u);
    EXPECT_EQ(s.Seek(32), 32u); // exactly buffer start + valid length stays in the buffer
    EXPECT_EQ(s.Seek(0), 0u);
    EXPECT_EQ(s.DeviceCalls(), calls);
    s.Read(b, 4);
    EXPECT_EQ(b[0], s.data[0]);
    EXPECT_EQ(s.DeviceCalls(), calls);

    s.Seek(50); // outside: the device is asked
    EXPECT_GT(s.DeviceCalls(), calls);
}

TEST(LuStream, LargeReadAfterBufferedReadsStartsAtTheLogicalPosition)
{
    DeviceStream s(16);
    s.data = Bytes(200);
    char small[5];
    s.Read(small, 5);
    std::vector<char> big(50);
    // The first read filled the buffer, so the device is ahead of the logical position 5. A direct
    // transfer that didn't correct this would start at byte 16.
    EXPECT_EQ(s.Read(big.data(), 50), 50u);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), s.data.begin() + 5));
    EXPECT_EQ(s.Tell(), 55u);
    // Checks that the buffer is filled anew after the direct transfer and doesn't serve old bytes.
    s.Read(small, 5);
    EXPECT_EQ(small[0], s.data[55]);
}

TEST(LuStream, RequestsLargerThanTheBufferGoToTheDeviceInOneCall)
{
    DeviceStream s(16);
    auto src = Bytes(64);
    EXPECT_EQ(s.Write(src.data(), 64), 64u);
    // The 64 bytes must not be cut into four portions of 16.
    EXPECT_EQ(s.puts, 1);
    EXPECT_EQ(s.data, src);
    s.Seek(0);
    std::vector<char> back(64);
    int gets = s.gets;
    EXPECT_EQ(s.Read(back.data(), 64), 64u);
    EXPECT_EQ(s.gets, gets + 1);
    EXPECT_EQ(back, src);
}

TEST(LuStream, TypedWritesAfterFlushAreKept)
{
    DeviceStream s(16);
    s << ULONG(0x11111111);
    s.Flush();
    // The flush left the buffer clean, so these typed writes have to mark it as changed again.
    // Otherwise the seek below would drop them and only 4 of the 10 bytes would arrive.
    s << ULONG(0x22222222) << USHORT(0x3333);
    s.Seek(100); // writes the buffer back
    ASSERT_EQ(s.data.size(), 10u);
    LuMemoryStream check(s.data.data(), ULONG(s.data.size()), StreamRead);
    ULONG a, b;
    USHORT c;
    check >> a >> b >> c;
    EXPECT_EQ(a, 0x11111111u);
    EXPECT_EQ(b, 0x22222222u);
    EXPECT_EQ(c, 0x3333);
}

// Typed values move only the cursor; every other operation must see the position, valid length
// and dirty state they left.
TEST(LuStream, OperationsAfterTypedTransfersSeeTheirPositionAndData)
{
    DeviceStream s(16);
    s << ULONG(1) << ULONG(2) << ULONG(3);
    EXPECT_EQ(s.Tell(), 12u);
    EXPECT_EQ(s.Seek(4), 4u); // inside the bytes just written: no device call
    // Three values of 4 bytes fit into the 16-byte buffer, so neither the writes nor the seek had
    // a reason to reach the device.
    EXPECT_EQ(s.DeviceCalls(), 0);
    ULONG v = 0;
    EXPECT_EQ(s.Read(&v, 4), 4u);
    EXPECT_EQ(v, 2u);
    // Back to the end of the three values, so the next 2 + 1 bytes bring the data to 15 and leave
    // 'z' at index 14.
    s.Seek(12);
    s << USHORT(0x4444);
    s.Write("z", 1); // an untyped write behind typed ones keeps them
    s.Flush();
    ASSERT_EQ(s.data.size(), 15u);
    EXPECT_EQ(s.data[14], 'z');

    s.Seek(0);
    s >> v >> v;
    EXPECT_EQ(s.Tell(), 8u);
    EXPECT_EQ(v, 2u);
    // The buffer is replaced while 8 of its bytes are consumed. The next typed read must deliver
    // the third value, not whatever follows the old fill.
    s.SetBufferSize(4); // keeps the position reached by typed reads
    EXPECT_EQ(s.Tell(), 8u);
    s >> v;
    EXPECT_EQ(v, 3u);
    char c = 0;
    s.PutBack('q'); // steps back over the last typed read
    EXPECT_EQ(s.Tell(), 11u);
    s >> c;
    EXPECT_EQ(c, 'q');
    EXPECT_EQ(s.Tell(), 12u);
}

TEST(LuStream, WriteOfNothingChangesNothingEvenWhenNotWritable)
{
    DeviceStream s(16);
    s.MakeReadOnly();
    // The length is looked at before the write permission: zero bytes leave the error word clear,
    // one byte sets it.
    EXPECT_EQ(s.Write("x", 0), 0u);
    EXPECT_EQ(s.GetError(), 0u);
    EXPECT_EQ(s.Write("x", 1), 0u);
    EXPECT_EQ(s.GetError(), ERRCODE_WRITE_REFUSED);
}

TEST(LuStream, SetBufferSizeZeroWritesBackAndKeepsThePosition)
{
    DeviceStream s(16);
    s.Write("abcdef", 6);
    // Six bytes fit into the buffer, so nothing has reached the device yet. Switching the buffer
    // off has to write them first or they would be lost.
    EXPECT_TRUE(s.data.empty());
    s.SetBufferSize(0);
    EXPECT_EQ(std::string(s.data.begin(), s.data.end()), "abcdef");
    EXPECT_EQ(s.Tell(), 6u);
    s.Write("gh", 2);
    EXPECT_EQ(std::string(s.data.begin(), s.data.end()), "abcdefgh");
    s.Seek(2);
    // The third element stays zero and ends the text for the string comparison.
    char c[3] = {};
    s.Read(c, 2);
    EXPECT_STREQ(c, "cd");
}

TEST(LuStream, PutBackIsRefusedAtPositionZeroAndWithoutBuffer)
{
    DeviceStream s(16);
    s.data = Bytes(20);
    // Nothing has been read, so there is no position before the current one to step back to.
    s.PutBack('x');
    EXPECT_EQ(s.GetError(), ERRCODE_GENERAL);

    DeviceStream unbuffered(0);
    unbuffered.data = Bytes(20);
    char c;
    unbuffered.Read(&c, 1);
    // Position 1 would allow a step back, but without a buffer there is no place to hold the
    // character. The refusal must leave the position alone.
    unbuffered.PutBack('x');
    EXPECT_EQ(unbuffered.GetError(), ERRCODE_GENERAL);
    EXPECT_EQ(unbuffered.Tell(), 1u);
}

TEST(LuStream, PutBackCharacterIsReadNextAndLostOnRefill)
{
    DeviceStream s(16);
    s.data = {'a', 'b', 'c', 'd'};
    char c;
    s >> c >> c; // "ab"
    // Replaces 'b' in the buffer at position 1, so the following reads give 'x' and then the
    // untouched 'c'.
    s.PutBack('x');
    EXPECT_EQ(s.Tell(), 1u);
    s >> c;
    EXPECT_EQ(c, 'x');
    s >> c;
    EXPECT_EQ(c, 'c');

    // A Read refills from the device first: the put-back byte is gone.
    s.Seek(2);
    s.PutBack('y');
    char two[2];
    s.Read(two, 2);
    EXPECT_EQ(two[0], 'b');
    EXPECT_EQ(two[1], 'c');
}

TEST(LuStream, PutBackAtBufferStartShiftsTheBuffer)
{
    DeviceStream s(4);
    s.data = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    char b[4];
    s.Read(b, 4);
    s.Read(b, 1); // new buffer "efgh" at 4, position 1 in it
    s.Seek(4);    // buffer position 0, buffer start 4
    // The cursor is at the first buffer byte, so there is no slot in front of it. The contents
    // move up by one, 'X' takes the free place and the buffer then starts at 3, with 'e' still
    // next.
    s.PutBack('X');
    EXPECT_EQ(s.Tell(), 3u);
    char c;
    s >> c;
    EXPECT_EQ(c, 'X');
    s >> c;
    EXPECT_EQ(c, 'e');
}

TEST(LuStream, PutBackInWritingModeNeverReadsBehindTheData)
{
    DeviceStream s(32);
    s.Write("ab", 2);
    // Nothing was flushed, so the character lands on 'b' among bytes still waiting to be written.
    // Reading it again ends at position 2, the end of the valid data, and must not run on into
    // unused buffer space.
    s.PutBack('z');
    char c = 0;
    s >> c;
    EXPECT_EQ(c, 'z');
    s >> c; // nothing is left: the read goes to the device, which has no more bytes
    EXPECT_TRUE(s.IsEof());
}

TEST(LuStream, ShortReadSetsEofUnlessThePendingCodeIs31D)
{
    DeviceStream s(0);
    s.data = {'a'};
    char b[4];
    EXPECT_EQ(s.Read(b, 4), 1u);
    EXPECT_TRUE(s.IsEof());
    // A seek clears the end-of-file flag, which lets the second half start from the same state.
    s.Seek(0);
    EXPECT_FALSE(s.IsEof());
    // With this code pending, a short read means that more data may follow, so it isn't taken for
    // the end.
    s.ForceError(ERRCODE_PENDING);
    EXPECT_EQ(s.Read(b, 4), 1u);
    EXPECT_FALSE(s.IsEof());
}

TEST(LuStream, ScramblerTurnsEachByteByKeyAndNibbleSwap)
{
    DeviceStream s(0);
    s.SetKey("k"); // key byte 0x6B
    s.Write("A", 1);
    ASSERT_EQ(s.data.size(), 1u);
    EXPECT_EQ(BYTE(s.data[0]), 0xA2); // 0x41 ^ 0x6B = 0x2A, nibbles exchanged
}

TEST(LuStream, ScrambledDataReadsBackAcrossRefillsAndDirectTransfers)
{
    struct Case
    {
        const char* key;
        USHORT buffer;
    };
    // The rows cover a small buffer, a key whose bytes cancel out, no buffer at all, and a buffer
    // large enough to collect the first four writes.
    for (Case c : {Case{"secret", 16}, Case{"aa", 16}, Case{"secret", 0}, Case{"xyz", 1024}})
    {
        SCOPED_TRACE(c.key);
        DeviceStream s(c.buffer);
        s.SetKey(c.key);
        auto src = Bytes(5000);
        ULONG off = 0;
        // These steps add up to 2121 bytes and the write after the loop adds 2879. With a 16-byte
        // buffer, 1 and 3 are collected while 17 and more exceed it.
        for (ULONG step : {1u, 3u, 17u, 100u, 2000u})
        {
            s.Write(src.data() + off, step);
            off += step;
        }
        s.Write(src.data() + off, 5000 - off);
        s.Flush();
        ASSERT_EQ(s.data.size(), 5000u);
        EXPECT_NE(s.data, src); // "aa" XORs to 0 and still scrambles

        s.Seek(0);
        std::vector<char> back(5000);
        off = 0;
        // Cut differently from the writes, so the result can't depend on the same portions being
        // used in both directions.
        for (ULONG step : {2000u, 1u, 30u, 7u})
        {
            s.Read(back.data() + off, step);
            off += step;
        }
        s.Read(back.data() + off, 5000 - off);
        EXPECT_EQ(back, src);
    }
}

TEST(LuStream, EmptyKeySwitchesScramblingOff)
{
    DeviceStream s(0);
    s.SetKey("k");
    s.SetKey("");
    s.Write("A", 1);
    EXPECT_EQ(s.data[0], 'A');
}

TEST(LuStream, CryptAndWriteBufferWorksInSteps)
{
    DeviceStream s(0);
    s.SetKey("k");
    auto src = Bytes(2500);
    auto copy = src;
    EXPECT_EQ(s.CryptAndWriteBuffer(src.data(), 2500), 2500u);
    EXPECT_EQ(s.puts, 3); // 1024 + 1024 + 452
    EXPECT_EQ(src, copy); // the source is not changed
    EXPECT_EQ(s.CryptAndWriteBuffer(src.data(), 0), 0u);
    EXPECT_EQ(s.puts, 4); // one empty call
}

TEST(LuStream, SetStreamSizeKeepsTheBuffer)
{
    DeviceStream s(16);
    s.Write("abcdef", 6);
    // The six bytes are still in the 16-byte buffer here, so the size is changed while data is
    // pending.
    EXPECT_TRUE(s.SetStreamSize(3));
    EXPECT_EQ(s.GetBufferSize(), 16);
    EXPECT_EQ(s.data.size(), 3u);
}

TEST(LuStream, RunsOnAByteStore)
{
    auto* memory = new LuMemoryStream(64, 64);
    // The store takes over the memory stream, and the stream below keeps the store alive, so the
    // test deletes neither pointer itself.
    auto* store = new LuLockBytes(memory, 1);
    {
        LuStream s(store);
        EXPECT_EQ(s.GetBufferSize(), 256);
        s << ULONG(0xDEADBEEF) << "tail";
        s.Flush();
        // Four bytes of ULONG and four of text: the C text adds neither length nor terminator.
        EXPECT_EQ(s.Seek(STREAM_SEEK_TO_END), 8u);
        s.Seek(0);
        ULONG v = 0;
        s >> v;
        EXPECT_EQ(v, 0xDEADBEEFu);
        EXPECT_EQ(s.GetError(), 0u);
    } // the last reference deletes the store and the store its stream
}

TEST(LuStream, SeekAwayAfterPutBackReadsTheDeviceAtTheNewPosition)
{
    DeviceStream s(4);
    s.data = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    char c;
    s >> c >> c;
    s.PutBack('x');
    // Position 8 lies behind the four buffered bytes. The changed buffer has to be given up, and
    // the next read must fetch from the device at 8, not where the last fill ended.
    s.Seek(8); // outside the buffer
    s >> c;
    EXPECT_EQ(c, 'i');
}
