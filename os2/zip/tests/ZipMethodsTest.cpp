// Shrunk, reduced and imploded members made by the test encoders (ZipTestSupport), decoded by
// the kit; Debian's unzip checks the shrink and implode fixtures independently (it has no
// reduce decoder).
#include "os2/zip/Unzip.h"
#include "os2/zip/testing/ZipTestSupport.h"

#include <gtest/gtest.h>

using namespace ziptest;

namespace
{
// One run of both tests. For method 6, flags is the member's own flag word; for the other methods
// it is only a parameter of the test encoder.
struct MethodCase
{
    const char* label;
    std::uint16_t method;
    std::uint16_t flags;
    std::size_t size;
    bool unzipCanCheck;
    // GoogleTest finds this function by itself and prints the label in failures; without it the
    // message would show the struct's raw bytes.
    friend void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.label; }
};

Bytes Encode(const MethodCase& c, const Bytes& data)
{
    switch (c.method)
    {
    case 1:
        // Clearing early makes small data go through many partial clears.
        return ShrinkEncode(data, c.flags ? c.flags : 8192);
    case 6:
        return ImplodeEncode(data, (c.flags & 2) != 0, (c.flags & 4) != 0);
    default:
        // Methods 2 to 5 become factors 1 to 4: reduce3, with method 4 and flags 1, calls
        // ReduceEncode(data, 3, 1).
        return ReduceEncode(data, c.method - 1, c.flags);
    }
}

std::uint16_t StoredFlags(const MethodCase& c)
{
    // An encoder parameter such as shrink's 700 must stay out of the archive, where it would be
    // taken for the member's flags.
    return c.method == 6 ? c.flags : 0;
}

const MethodCase kCases[] = {
    {"shrink", 1, 0, 60000, true},
    {"shrink_clear_at_4096", 1, 4096, 60000, true},
    {"shrink_partial_clears", 1, 700, 60000, true},
    {"shrink_tiny", 1, 0, 1, true},
    {"reduce1", 2, 8, 30000, false},
    {"reduce2", 3, 32, 30000, false},
    {"reduce3", 4, 1, 30000, false},
    {"reduce4", 5, 8, 30000, false},
    {"reduce4_no_followers", 5, 0, 30000, false},
    {"implode_4k_2trees", 6, 0, 30000, true},
    {"implode_4k_3trees", 6, 4, 30000, true},
    {"implode_8k_2trees", 6, 2, 30000, true},
    {"implode_8k_3trees", 6, 6, 30000, true},
};
} // namespace

class ZipMethods : public ::testing::TestWithParam<MethodCase>
{
};

TEST_P(ZipMethods, DecodesWhatTheEncoderMade)
{
    const MethodCase& c = GetParam();
    // The size in the table is not the final one: shrink_tiny starts with 1 byte and has 701 once
    // the run below is added.
    Bytes data = SampleData(c.size, c.method * 7 + c.flags);
    // Long runs exercise back references that overlap what they write.
    data.insert(data.end(), 700, 'x');
    Bytes packed = Encode(c, data);
    TempDir dir;
    // The second member sends no data through the same method, which must still produce a file.
    WriteFile(dir / "a.zip",
              BuildArchive({PackedMember("data.bin", c.method, StoredFlags(c), packed, data),
                            PackedMember("empty", c.method, StoredFlags(c), Encode(c, {}), {})}));
    TempDir out;
    ASSERT_EQ(ExtractTo(out.Path(), dir / "a.zip"), 0);
    EXPECT_EQ(ReadFile(out / "data.bin"), data);
    EXPECT_TRUE(Exists(out / "empty"));
    if (c.unzipCanCheck && HaveTool("unzip"))
    {
        EXPECT_EQ(RunCommand("unzip -tqq '" + dir / "a.zip" + "'"), 0) << "Debian's unzip disagrees";
    }
}

TEST_P(ZipMethods, RefusesTheStreamCutShort)
{
    const MethodCase& c = GetParam();
    Bytes data = SampleData(c.size, 3);
    Bytes packed = Encode(c, data);
    // Only the stream is halved. The member is still built from the whole data, so the input ends
    // before all of it is decoded.
    packed.resize(packed.size() / 2);
    TempDir dir;
    WriteFile(dir / "a.zip",
              BuildArchive({PackedMember("data.bin", c.method, StoredFlags(c), packed, data)}));
    TempDir out;
    EXPECT_EQ(ExtractTo(out.Path(), dir / "a.zip"), 51);
    EXPECT_FALSE(Exists(out / "data.bin")) << "a damaged member leaves no file";
}

// The labels become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, ZipMethods, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });
