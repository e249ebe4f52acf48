// Job setups: sharing and comparing records, the fields read within their bounds, the driver
// data checked against the record, and the stream form with its damaged records.
#include "gui/dialogs/JobSetup.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A record with a driver data block of `dataLen` bytes whose own length says `ownLen`.
JobSetup Make(const char* printer, ULONG dataLen = 16, LONG ownLen = -1)
{
    std::vector<BYTE> data(dataLen, 0xAB);
    const LONG own = ownLen < 0 ? static_cast<LONG>(dataLen) : ownLen;
    if (dataLen >= 4)
        std::memcpy(data.data(), &own, 4);
    JobSetup s;
    s.SetData(JobSetup::MakeRecord(2, String(printer), String("Dev"), String("LPT1"), String("DRV"),
                                   data.data(), dataLen));
    return s;
}

std::vector<BYTE> Bytes(LuMemoryStream& s)
{
    const char* p = s.GetData();
    return std::vector<BYTE>(p, p + s.GetEndOfData());
}

TEST(JobSetupRecord, CopiesShareAndCompareByContent)
{
    JobSetup a = Make("Laser");
    {
        JobSetup copy(a);
        JobSetup assigned;
        assigned = a;
        EXPECT_EQ(copy.GetData(), a.GetData());
        EXPECT_TRUE(assigned == a);
    }
    // The copies are gone; the record stays.
    EXPECT_EQ(a.GetPrinterName(), String("Laser"));
    EXPECT_EQ(a.GetDataLen(), 164 + 16);
    EXPECT_EQ(a.GetGUIType(), 2);
    EXPECT_EQ(a.GetDeviceName(), String("Dev"));
    EXPECT_EQ(a.GetPortName(), String("LPT1"));
    EXPECT_EQ(a.GetDriverName(), String("DRV"));

    struct Case
    {
        JobSetup left, right;
        bool equal;
    } cases[] = {
        {JobSetup(), JobSetup(), true},
        {JobSetup(), Make("Laser"), false},
        {Make("Laser"), Make("Laser"), true},  // other records, same bytes
        {Make("Laser"), Make("Other"), false}, // same length, other bytes
        {Make("Laser", 16), Make("Laser", 20), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.right == c.left, c.equal);
    }
    EXPECT_EQ(JobSetup().GetDataLen(), 0);
    EXPECT_EQ(JobSetup().GetGUIType(), 0);
    EXPECT_EQ(JobSetup().GetPrinterName(), String());
}

TEST(JobSetupRecord, DriverDataOnlyWhenItsOwnLengthFits)
{
    struct Case
    {
        ULONG dataLen;
        LONG ownLen;
        bool usable;
    } cases[] = {
        {16, 16, true}, {16, 12, true}, {16, 17, false}, {16, 0x7FFFFFFF, false},
        {16, 0, false}, {16, 3, false}, {1, 0, false}, // a record of 165 bytes holds no usable data
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ownLen);
        const JobSetup s = Make("P", c.dataLen, c.ownLen);
        EXPECT_EQ(s.GetDriverData() != nullptr, c.usable);
    }
}

TEST(JobSetupStream, RoundTripAndEmpty)
{
    const JobSetup written = Make("Laser");
    LuMemoryStream s(256, 256);
    s << written << JobSetup();
    const std::vector<BYTE> bytes = Bytes(s);
    ASSERT_EQ(bytes.size(), 180u + 2u);
    EXPECT_EQ(bytes[180], 0); // the empty one: a zero length
    EXPECT_EQ(bytes[181], 0);
    s.Seek(0);
    JobSetup read;
    s >> read;
    EXPECT_FALSE(s.GetError());
    EXPECT_TRUE(read == written);
    EXPECT_NE(read.GetData(), written.GetData());
    // Reading the zero length leaves the target as it was.
    s >> read;
    EXPECT_TRUE(read == written);
}

TEST(JobSetupStream, DamagedOrCutRecordsLeaveTheTargetAsItWas)
{
    const JobSetup before = Make("Kept");
    struct Case
    {
        USHORT length;
        ULONG bytesFollowing;
    } cases[] = {
        {1, 0},    {2, 0}, {3, 8}, {4, 0}, {100, 98}, {163, 161}, // shorter than the fixed fields
        {180, 40},                                                // the stream ends inside the record
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        LuMemoryStream s(512, 512);
        s << c.length;
        std::vector<BYTE> rest(c.bytesFollowing, 'x');
        s.Write(rest.data(), static_cast<ULONG>(rest.size()));
        s.Seek(0);
        JobSetup target = before;
        s >> target;
        EXPECT_TRUE(s.GetError());
        EXPECT_EQ(target.GetData(), before.GetData());
    }
}

TEST(JobSetupStream, NamesAreCutAtTheirFields)
{
    // A record from a stream whose name fields hold no NUL at all.
    LuMemoryStream s(512, 512);
    const USHORT length = 164 + 8;
    s << length << SHORT(2);
    std::vector<BYTE> body(length - 4, 'N');
    const LONG own = 8;
    std::memcpy(body.data() + 160, &own, 4);
    s.Write(body.data(), static_cast<ULONG>(body.size()));
    s.Seek(0);
    JobSetup read;
    s >> read;
    ASSERT_FALSE(s.GetError());
    EXPECT_EQ(read.GetPrinterName().Len(), 63);
    EXPECT_EQ(read.GetDeviceName().Len(), 31);
    EXPECT_EQ(read.GetPortName().Len(), 31);
    EXPECT_EQ(read.GetDriverName().Len(), 31);
    EXPECT_NE(read.GetDriverData(), nullptr);
}
} // namespace
