/*
 * Tests FwStorage on two levels: Compose and Parse, which turn a list of named streams into the
 * bytes of a compound file and back, and storage objects opened on a file, whose streams are
 * written, committed and read again by a later storage. The malformed cases start from a composed
 * file and overwrite fields at fixed offsets. The file is laid out in sectors of 512 bytes after a
 * header of the same size, so sector n starts at (n + 1) * 512.
 */
#include "dqa/host/fw/FwStorage.h"
#include "os2/testing/Os2Testing.h"
#include "tools/stream/LuStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// The bytes rise by 7 and wrap at 256: Filled(3, 250) is 250, 1, 8. Different seeds keep streams
// from being taken for one another.
std::vector<std::uint8_t> Filled(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(seed + i * 7);
    return v;
}

// Reads the lowest byte first. The top byte is widened to unsigned before its shift, since 0x80 or
// more shifted by 24 does not fit a signed int. The caller keeps at + 3 inside the vector.
std::uint32_t Get32(const std::vector<std::uint8_t>& f, std::size_t at)
{
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | std::uint32_t(f[at + 3]) << 24;
}

// The counterpart of Get32: 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
} // namespace

TEST(FwStorageTest, StreamsOfEverySizeComeBack)
{
    // Around the mini-stream cut-off and the sector size, several streams at once, and none.
    const std::vector<std::vector<FwStorageEntry>> cases = {
        {},
        {{"QRY", {}}},
        {{"QRY", Filled(1, 1)}},
        {{"QRY", Filled(4095, 2)}},
        {{"QRY", Filled(4096, 3)}},
        {{"QRY", Filled(70000, 4)}},
        {{"b", Filled(100, 5)},
         {"A", Filled(5000, 6)},
         {"ccc", Filled(64, 7)},
         {"dd", Filled(65, 8)},
         {"e", Filled(513, 9)}},
    };
    for (const auto& streams : cases)
    {
        const std::vector<std::uint8_t> file = FwStorage::Compose(streams);
        // An empty result is how Compose refuses, so even a storage without streams must give some
        // bytes.
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file.size() % 512, 0u);
        std::vector<FwStorageEntry> back;
        ASSERT_TRUE(FwStorage::Parse(file.data(), file.size(), back)) << streams.size();
        ASSERT_EQ(back.size(), streams.size());
        for (const FwStorageEntry& s : streams)
        {
            // Looked up by name, as the directory need not keep the order given. The comparison is
            // exact, so the case of a name must survive too.
            auto found =
                std::find_if(back.begin(), back.end(), [&](const auto& b) { return b.name == s.name; });
            ASSERT_NE(found, back.end()) << s.name;
            EXPECT_EQ(found->data, s.data) << s.name;
        }
    }
}

TEST(FwStorageTest, ComposeRefusesWhatTheFormatCannotHold)
{
    EXPECT_TRUE(FwStorage::Compose({{"", {}}}).empty());
    // A directory entry has 64 bytes for the name in two-byte characters with a closing zero,
    // which leaves room for 31.
    EXPECT_TRUE(FwStorage::Compose({{std::string(32, 'n'), {}}}).empty());
    EXPECT_TRUE(FwStorage::Compose({{"qry", {}}, {"QRY", {}}}).empty()) << "names compare without case";
}

TEST(FwStorageTest, MalformedFilesAreRefused)
{
    // One stream below the 4096-byte cut-off and one above it, so the file has both a mini stream
    // and a stream in sectors of its own.
    const std::vector<std::uint8_t> good =
        FwStorage::Compose({{"QRY", Filled(300, 1)}, {"BIG", Filled(9000, 2)}});
    std::vector<FwStorageEntry> out;
    ASSERT_TRUE(FwStorage::Parse(good.data(), good.size(), out));
    const std::uint32_t dirSector = Get32(good, 48);
    const std::size_t dir = (dirSector + 1) * 512;
    struct Case
    {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&, std::size_t dir);
    };
    // Each entry damages one aspect of the good file. Plain offsets lie in the header; those from
    // d lie in the directory, whose entries take 128 bytes each, the root first. The name length
    // of 66 is more than the 64 bytes a name has.
    const Case cases[] = {
        {"signature", [](auto& f, std::size_t) { f[0] = 0; }},
        {"version 4", [](auto& f, std::size_t) { f[26] = 4; }},
        {"sector size", [](auto& f, std::size_t) { f[30] = 12; }},
        {"no FAT sector", [](auto& f, std::size_t) { Put32(f, 44, 0); }},
        {"FAT sector beyond the file", [](auto& f, std::size_t) { Put32(f, 76, 5000); }},
        {"directory chain loops",
         [](auto& f, std::size_t)
         {
             // The FAT is taken to be in sector 0, at offset 512. The directory sector's entry
             // there is made to name itself as the next one.
             const std::uint32_t d = Get32(f, 48);
             Put32(f, 512 + 4 * d, d);
         }},
        {"root entry of the wrong type", [](auto& f, std::size_t d) { f[d + 66] = 2; }},
        {"sibling loop",
         [](auto& f, std::size_t d)
         {
             // The root's child becomes its own sibling, so a walk that did not notice would never
             // end.
             const std::uint32_t child = Get32(f, d + 76);
             Put32(f, d + 128 * child + 68, child);
         }},
        {"stream larger than the file",
         [](auto& f, std::size_t d)
         {
             for (int id = 1; id <= 2; ++id)
                 Put32(f, d + 128 * id + 120, 0x7FFFFFFF);
         }},
        {"name without its end", [](auto& f, std::size_t d) { f[d + 128 + 64] = 66; }},
        {"cut to the header", [](auto& f, std::size_t) { f.resize(512); }},
        {"cut short", [](auto& f, std::size_t) { f.resize(100); }},
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> file = good;
        c.damage(file, dir);
        EXPECT_FALSE(FwStorage::Parse(file.data(), file.size(), out)) << c.what;
        // The out list still holds the good file's two streams when the first case runs, so a
        // refusal has to clear it.
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(FwStorageTest, CommitReplacesTheFileWholeAndReadOnlyRefuses)
{
    os2::testing::FreshRoot root;
    const String name("C:\\q.sqy");
    {
        FwStorage storage(name, StreamRead | StreamWrite);
        ASSERT_EQ(storage.GetError(), ERRCODE_NONE);
        LuStream* stream = storage.OpenStream(String("QRY"));
        ASSERT_NE(stream, nullptr);
        *stream << String("first version, longer");
        ASSERT_TRUE(storage.Commit());
    }
    {
        FwStorage storage(name, StreamRead | StreamWrite);
        ASSERT_TRUE(storage.IsStream(String("qry")));
        LuStream* stream = storage.OpenStream(String("QRY"));
        String text;
        *stream >> text;
        EXPECT_STREQ(text.GetStr(), "first version, longer");
        stream->Seek(0);
        *stream << String("second");
        // Cuts the stream after the shorter text; otherwise the tail of the first version would
        // stay behind "second".
        stream->SetStreamSize(stream->Tell());
        ASSERT_TRUE(storage.Commit());
    }
    FwStorage reader(name, StreamRead);
    LuStream* stream = reader.OpenStream(String("QRY"));
    ASSERT_NE(stream, nullptr);
    String text;
    *stream >> text;
    EXPECT_STREQ(text.GetStr(), "second");
    EXPECT_FALSE(reader.Commit());
    EXPECT_EQ(reader.OpenStream(String("NEW")), nullptr) << "a read-only storage makes no stream";

    FwStorage missing(String("C:\\none.sqy"), StreamRead);
    EXPECT_EQ(missing.GetError(), ERRCODE_FILE_NOT_FOUND);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the storage opens it.
    std::ofstream(root.Path() + "/c/bad.sqy", std::ios::binary) << "not a compound file";
    FwStorage bad(String("C:\\bad.sqy"), StreamRead | StreamWrite);
    EXPECT_EQ(bad.GetError(), ERRCODE_BAD_FORMAT);
    EXPECT_FALSE(bad.Commit()) << "a damaged file is never overwritten by a storage that could not read it";
}
