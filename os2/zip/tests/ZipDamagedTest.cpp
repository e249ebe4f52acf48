// Damaged and hostile archives: each gives its result code, never a crash, and writes nothing
// outside the target directory.
#include "os2/zip/Unzip.h"
#include "os2/zip/ZipResult.h"
#include "os2/zip/testing/ZipTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace ziptest;
using namespace os2::zip;

namespace
{
// Builds small archives in memory, spoils chosen header bytes or member fields, and checks the
// result code, the files on disk and the listing that come out. A test describes members,
// BuildArchive lays them out, and the bytes go through Scratch, or straight to a file where the
// layout around the target directory matters. Find locates a record so that one field can be
// changed at its fixed offset. The result codes keep bad member data (UNZIP_ERROR) apart from
// broken structure (UNZIP_BAD_FORMAT) and input that ends too soon (UNZIP_EARLY_EOF).
const Bytes kHello = ToBytes("hello, world\n");

// Keeps the archive in work and the extracted files in out, so a check that out is empty is not
// upset by the archive itself. A second Extract on the same object overwrites a.zip but leaves in
// out what the first one wrote.
struct Scratch
{
    TempDir work, out;
    std::string Write(const Bytes& archive)
    {
        std::string path = work / "a.zip";
        WriteFile(path, archive);
        return path;
    }
    LONG Extract(const Bytes& archive, const char* options = "qqo")
    {
        return ExtractTo(out.Path(), Write(archive), "", options);
    }
};

// Returns the offset of the last match, because the scan runs from the end towards the start, or
// npos if there is none. The signature is compared in little-endian order, as ZIP stores it. The
// data must hold at least four bytes, since the start index is an unsigned subtraction.
std::size_t Find(const Bytes& data, std::uint32_t signature)
{
    for (std::size_t i = data.size() - 4; i-- > 0;)
        if ((data[i] | data[i + 1] << 8 | data[i + 2] << 16 | std::uint32_t(data[i + 3]) << 24) == signature)
            return i;
    return std::string::npos;
}
} // namespace

TEST(ZipDamaged, TruncatedArchivesFailCleanly)
{
    Bytes archive = BuildArchive(
        {StoredMember("one.txt", kHello), StoredMember("two.txt", SampleData(5000, 1))}, "comment");
    // The cuts fall in different structures: 21 is one byte less than the smallest end record (22
    // bytes), size - 30 removes the 29 bytes of end record and comment plus one byte of the
    // central directory, and size - 1 only makes the comment shorter than its stated length.
    for (std::size_t cut : {std::size_t(0), std::size_t(10), std::size_t(21), std::size_t(40),
                            std::size_t(100), archive.size() / 2, archive.size() - 30, archive.size() - 1})
    {
        Scratch s;
        Bytes part(archive.begin(), archive.begin() + std::ptrdiff_t(cut));
        LONG rc = s.Extract(part);
        EXPECT_NE(rc, 0) << cut;
        EXPECT_TRUE(rc == UNZIP_NOT_ZIP || rc == UNZIP_BAD_FORMAT || rc == UNZIP_EARLY_EOF ||
                    rc == UNZIP_ERROR)
            << "cut at " << cut << ": " << rc;
        std::vector<std::string> names;
        EXPECT_NE(ListNames(s.work / "a.zip", "", names), 0) << cut;
    }
}

TEST(ZipDamaged, BadCrcLeavesNoFile)
{
    Member m = StoredMember("data.txt", kHello);
    // Turns the second 'l' of "hello" into 'L'. The length stays the same, so only the CRC can
    // show the damage.
    m.data[3] ^= 0x20;
    Scratch s;
    EXPECT_EQ(s.Extract(BuildArchive({m, StoredMember("good.txt", kHello)})), UNZIP_ERROR);
    EXPECT_FALSE(Exists(s.out / "data.txt"));
    EXPECT_EQ(ReadFile(s.out / "good.txt"), kHello) << "the other members are still extracted";
    // Test mode decodes without writing, and has to notice the same CRC mismatch.
    EXPECT_EQ(s.Extract(BuildArchive({m}), "qqt"), UNZIP_ERROR);
}

TEST(ZipDamaged, BadCentralDirectory)
{
    Bytes archive = BuildArchive({StoredMember("one.txt", kHello), StoredMember("two.txt", kHello)});
    // Find searches from the end, so this is the entry of two.txt, and the entry of one.txt before
    // it stays intact.
    std::size_t second = Find(archive, 0x02014b50);
    ASSERT_NE(second, std::string::npos);
    {
        Bytes broken = archive;
        broken[second] = 'X'; // the last central entry's signature
        Scratch s;
        EXPECT_EQ(s.Extract(broken), UNZIP_BAD_FORMAT);
        std::vector<std::string> names;
        EXPECT_EQ(ListNames(s.work / "a.zip", "", names), UNZIP_BAD_FORMAT);
        // Names are handed out while the directory is being read, so the good first entry arrives
        // before the error does.
        EXPECT_EQ(names, std::vector<std::string>{"one.txt"});
    }
    {
        // A local header offset past the end of the file.
        Bytes broken = archive;
        // The local header offset takes bytes 42 to 45 of a central entry. Setting its top byte
        // gives at least 0x7F000000, about 2 GB, yet not the 0xFFFFFFFF that would refer to a
        // Zip64 field.
        broken[second + 42 + 3] = 0x7F;
        Scratch s;
        EXPECT_EQ(s.Extract(broken), UNZIP_BAD_FORMAT);
        EXPECT_EQ(ReadFile(s.out / "one.txt"), kHello);
    }
    {
        // A name length running past the end of the file.
        Bytes broken = archive;
        // Bytes 28 and 29 hold the name length, which becomes 65535 in an archive of a few hundred
        // bytes.
        broken[second + 28] = 0xFF;
        broken[second + 29] = 0xFF;
        Scratch s;
        EXPECT_EQ(s.Extract(broken), UNZIP_EARLY_EOF);
    }
    {
        // An end record whose directory size exceeds everything before it.
        Bytes broken = archive;
        std::size_t end = Find(archive, 0x06054b50);
        // Bytes 12 to 15 of the end record hold the directory size; 0x40 in the top byte claims at
        // least 1 GB.
        broken[end + 15] = 0x40;
        Scratch s;
        EXPECT_EQ(s.Extract(broken), UNZIP_BAD_FORMAT);
    }
    {
        Scratch s;
        EXPECT_EQ(s.Extract(ToBytes("this is not an archive at all, just text")), UNZIP_NOT_ZIP);
    }
}

TEST(ZipDamaged, SizesMustMatchTheHeader)
{
    Member longer = StoredMember("long.txt", kHello);
    // Declares 12 bytes for 13 stored ones. The surplus is an error, not something to cut off
    // silently.
    longer.size -= 1; // more stored bytes than declared
    Member shorter = PackedMember("short.txt", 1, 0, ShrinkEncode(kHello), kHello);
    // Declares 18 bytes while the shrunk stream yields 13, so the decoder runs out of input, which
    // has a code of its own.
    shorter.size += 5; // the stream ends before the declared size
    Scratch s;
    EXPECT_EQ(s.Extract(BuildArchive({longer})), UNZIP_ERROR);
    EXPECT_EQ(s.Extract(BuildArchive({shorter})), UNZIP_EARLY_EOF);
    EXPECT_FALSE(Exists(s.out / "long.txt"));
    EXPECT_FALSE(Exists(s.out / "short.txt"));
}

TEST(ZipDamaged, RefusesEncryptedAndUnknownMethods)
{
    Member encrypted = StoredMember("secret.txt", kHello);
    // Bit 0 of the general purpose flags marks an encrypted member.
    encrypted.flags = 1;
    // Method 12 is bzip2. Like the encrypted member it is skipped with UNZIP_UNSUPPORTED, and
    // plain.txt behind both is still extracted.
    Member bzip = PackedMember("bzip.txt", 12, 0, ToBytes("BZh9"), kHello);
    Scratch s;
    EXPECT_EQ(s.Extract(BuildArchive({encrypted, bzip, StoredMember("plain.txt", kHello)})),
              UNZIP_UNSUPPORTED);
    EXPECT_FALSE(Exists(s.out / "secret.txt"));
    EXPECT_FALSE(Exists(s.out / "bzip.txt"));
    EXPECT_EQ(ReadFile(s.out / "plain.txt"), kHello);
}

TEST(ZipDamaged, NamesNeverLeaveTheTarget)
{
    struct Case
    {
        const char* name;
        const char* landsAt; // null: refused
    };
    // A name that climbs with ".." is refused whichever separator it uses, even when it enters a
    // directory first. Drive prefixes and leading separators are only stripped, so
    // "C:\drive\file.txt" lands at drive/file.txt and "d:file.txt" at file.txt.
    const Case cases[] = {
        {"../escape.txt", nullptr},          {"sub/../../escape.txt", nullptr},
        {"..\\escape.txt", nullptr},         {"/abs/file.txt", "abs/file.txt"},
        {"\\abs\\back.txt", "abs/back.txt"}, {"C:\\drive\\file.txt", "drive/file.txt"},
        {"d:file.txt", "file.txt"},          {"dir\\sub\\file.txt", "dir/sub/file.txt"},
    };
    for (const Case& c : cases)
    {
        TempDir root;
        // The target lies one level below root, so a name that climbs out by one step would show
        // up as root/escape.txt, where the loop looks for it.
        std::filesystem::create_directory(root / "target");
        Bytes archive = BuildArchive({StoredMember(c.name, kHello)});
        WriteFile(root / "a.zip", archive);
        LONG rc = ExtractTo(root / "target", root / "a.zip");
        EXPECT_FALSE(Exists(root / "escape.txt")) << c.name;
        if (c.landsAt)
        {
            EXPECT_EQ(rc, 0) << c.name;
            EXPECT_EQ(ReadFile(root / "target/" + c.landsAt), kHello) << c.name;
        }
        else
        {
            EXPECT_EQ(rc, UNZIP_ERROR) << c.name;
            std::vector<std::string> names;
            EXPECT_EQ(ListNames(root / "a.zip", "", names), UNZIP_ERROR) << c.name;
            EXPECT_TRUE(names.empty()) << "listing hands out no unsafe name: " << c.name;
        }
    }
    // Listing hands out the cleaned names.
    TempDir root;
    WriteFile(root / "a.zip",
              BuildArchive({StoredMember("C:\\dir\\x.txt", kHello), StoredMember("/y.txt", kHello)}));
    std::vector<std::string> names;
    EXPECT_EQ(ListNames(root / "a.zip", "", names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"dir/x.txt", "y.txt"}));
}

TEST(ZipDamaged, SymbolicLinksInTheTargetAreNeverFollowed)
{
    TempDir root;
    std::filesystem::create_directories(root / "target");
    std::filesystem::create_directories(root / "outside");
    WriteFile(root / "outside/victim.txt", ToBytes("keep me"));
    std::filesystem::create_directory_symlink(root / "outside", root / "target/linkdir");
    std::filesystem::create_symlink(root / "outside/victim.txt", root / "target/link.txt");
    WriteFile(root / "a.zip",
              BuildArchive({StoredMember("linkdir/new.txt", kHello), StoredMember("link.txt", kHello)}));
    // The error comes from linkdir/new.txt, whose directory is a link; link.txt is still written
    // in the same run.
    EXPECT_EQ(ExtractTo(root / "target", root / "a.zip"), UNZIP_ERROR);
    EXPECT_FALSE(Exists(root / "outside/new.txt"));
    EXPECT_EQ(ReadFile(root / "outside/victim.txt"), ToBytes("keep me"));
    // The link itself was replaced by the extracted file.
    EXPECT_FALSE(std::filesystem::is_symlink(root / "target/link.txt"));
    EXPECT_EQ(ReadFile(root / "target/link.txt"), kHello);
}

TEST(ZipDamaged, HandMadeZip64AndPrefixedArchives)
{
    Member big = StoredMember("zip64.txt", kHello);
    big.zip64 = true;
    Member described = PackedMember("described.txt", 1, 0, ShrinkEncode(kHello), kHello);
    // With a descriptor the sizes and CRC follow the member's data, here combined with a shrunk
    // stream.
    described.descriptor = true;
    Bytes archive = BuildArchive({big, described}, "an archive comment");
    {
        Scratch s;
        ASSERT_EQ(s.Extract(archive), 0);
        EXPECT_EQ(ReadFile(s.out / "zip64.txt"), kHello);
        EXPECT_EQ(ReadFile(s.out / "described.txt"), kHello);
    }
    {
        // A classic archive whose last central bytes happen to look like a Zip64 locator. The
        // name holds control characters, which no drive accepts: the archive is tested and
        // listed, not extracted.
        std::string name = std::string("look") + "PK\x06\x07" + std::string(16, '\x7f');
        Scratch s;
        // A Zip64 locator is 20 bytes long and stands right before the end record. The signature
        // and the 16 filler bytes make up just that length at the end of the only central entry.
        // This archive hides the outer one, which the next block uses again.
        Bytes archive = BuildArchive({StoredMember(name, kHello)});
        ASSERT_EQ(s.Extract(archive, "qqt"), 0);
        std::vector<std::string> names;
        EXPECT_EQ(ListNames(s.work / "a.zip", "", names), 0);
        EXPECT_EQ(names, std::vector<std::string>{name});
        EXPECT_EQ(s.Extract(archive), UNZIP_ERROR) << "a name no drive accepts is not created";
        EXPECT_TRUE(std::filesystem::is_empty(s.out.Path()));
    }
    {
        // Bytes in front (a self-extractor stub) shift every offset.
        Bytes prefixed = SampleData(1000, 9);
        // The offsets stored in the archive are now 1000 too small, so the reader has to work out
        // the shift from where it finds the directory.
        prefixed.insert(prefixed.end(), archive.begin(), archive.end());
        Scratch s;
        ASSERT_EQ(s.Extract(prefixed), 0);
        EXPECT_EQ(ReadFile(s.out / "described.txt"), kHello);
    }
}

TEST(ZipDamaged, Zip64FieldsHoldOnlyTheSaturatedValues)
{
    // Each case saturates some central fields; the Zip64 field then holds just those values, in
    // the format's order, here and there followed by bytes a writer reserved.
    struct Case
    {
        // The ZIP64_ bits naming the central fields that are saturated and so move into the Zip64
        // field.
        unsigned fields;
        std::size_t padding;
    };
    // The values take 8 bytes, the disk number 4. The last three cases all give 28 bytes (8 + 8 +
    // 4 + 8, 8 + 4 + 16 and 8 + 8 + 8 + 4) with different contents, so the length of the field
    // cannot tell which values it holds; only the saturated fields can.
    const Case cases[] = {
        {ZIP64_OFFSET, 0},
        {ZIP64_SIZE | ZIP64_OFFSET, 0},
        {ZIP64_COMPRESSED | ZIP64_OFFSET | ZIP64_DISK, 0},
        {ZIP64_COMPRESSED | ZIP64_OFFSET | ZIP64_DISK, 8}, // 28 bytes, not all three sizes
        {ZIP64_OFFSET | ZIP64_DISK, 16},
        {ZIP64_SIZE | ZIP64_COMPRESSED | ZIP64_OFFSET | ZIP64_DISK, 0},
    };
    const Bytes text = SampleData(20000, 4);
    for (const Case& c : cases)
    {
        Member first = StoredMember("first.txt", kHello);
        Member second = PackedMember("second.txt", 1, 0, ShrinkEncode(text), text);
        // Both members get the same treatment: the first has local header offset 0, the second a
        // real one, so an offset read from the wrong place shows.
        for (Member* m : {&first, &second})
        {
            m->zip64Fields = c.fields;
            m->zip64Padding = c.padding;
        }
        Scratch s;
        ASSERT_EQ(s.Extract(BuildArchive({first, second})), 0) << c.fields << "+" << c.padding;
        EXPECT_EQ(ReadFile(s.out / "first.txt"), kHello);
        EXPECT_EQ(ReadFile(s.out / "second.txt"), text);

        // The CRC is checked on this path too.
        second.crc ^= 1;
        // A fresh directory is needed, because s.out still holds the good second.txt.
        Scratch damaged;
        EXPECT_EQ(damaged.Extract(BuildArchive({first, second})), UNZIP_ERROR);
        EXPECT_FALSE(Exists(damaged.out / "second.txt"));
    }
}
