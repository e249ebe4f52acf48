/*
 * Exercises streams on files under a temporary root: opening, sharing, locking, error codes, and a
 * cache stream that moves from memory to a file. Paths in the tests are drive paths such as
 * c:\f.txt, and the root maps them to host files, so a result can be checked past the stream by
 * reading the host file directly. Streams sit in inner blocks where a test looks at a file
 * afterwards, because the end of the stream is what completes the file. Each test makes its own
 * root before it opens any file, so no files are shared between tests.
 */
#include "tools/stream/LuFileStream.h"
#include "os2/DosFile.h"
#include "os2/Os2Errors.h"
#include "os2/testing/FSysTestSupport.h"
#include "os2/testing/MachineTesting.h"
#include "os2/testing/Os2Testing.h"
#include "tools/fs/DirEntry.h"
#include "tools/stream/LuCacheStream.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Reads the host file in binary, so line ends arrive unchanged. A file that cannot be opened gives
// an empty string, not a failure.
std::string Slurp(const std::string& host)
{
    std::ifstream in(host, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(LuFileStream, OpenModesAndTheirErrors)
{
    fsystest::Root root;
    LuFileStream missing(String("c:\\none.txt"), StreamRead);
    EXPECT_EQ(missing.GetError(), ERRCODE_FILE_NOT_FOUND);
    EXPECT_FALSE(missing.IsOpen());
    // A read-only open must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/none.txt")));
    LuFileStream noPath(String("c:\\nodir\\x.txt"), StreamWrite);
    EXPECT_EQ(noPath.GetError(), ERRCODE_PATH_NOT_FOUND);

    {
        LuFileStream out(String("c:\\f.txt"), StreamWrite | StreamTruncate);
        ASSERT_EQ(out.GetError(), 0u);
        EXPECT_TRUE(out.IsWritable());
        // The truncate bit acts on the open only and is not part of the mode reported afterwards.
        EXPECT_EQ(out.GetStreamMode(), StreamWrite);
        out.WriteLine(String("line one"));
        out << static_cast<ULONG>(0x01020304);
    }
    // The name differs from the one written only in case and must reach the same file.
    LuFileStream in(String("c:\\F.TXT"), StreamRead);
    ASSERT_EQ(in.GetError(), 0u);
    EXPECT_FALSE(in.IsWritable());
    String line;
    EXPECT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, String("line one"));
    ULONG value = 0;
    in >> value;
    EXPECT_EQ(value, 0x01020304u);
    // 8 characters of text, 2 for the line end and 4 for the number make 14.
    EXPECT_EQ(in.Seek(STREAM_SEEK_TO_END), 14u);
    EXPECT_EQ(in.IsA(), ID_FILESTREAM);
    in.Close();
    EXPECT_EQ(in.Seek(3), 0u);
    EXPECT_EQ(in.GetError(), ERRCODE_GENERAL); // seeking a closed stream
    // Opening again also clears the error that the seek on the closed stream left.
    in.ReOpen();
    EXPECT_TRUE(in.IsOpen());
    EXPECT_EQ(in.GetError(), 0u);

    // Truncate replaces, plain write keeps.
    {
        LuFileStream keep(String("c:\\f.txt"), StreamWrite);
        keep.Write("X", 1);
    }
    // The write starts at position 0 and replaces one byte of "line one"; the rest of the file
    // stays.
    EXPECT_EQ(Slurp(root.Host("c/f.txt")).substr(0, 4), "Xine");
    {
        LuFileStream replace(String("c:\\f.txt"), StreamReadWrite | StreamTruncate);
        replace.Write("new", 3);
    }
    EXPECT_EQ(Slurp(root.Host("c/f.txt")), "new");
}

TEST(LuFileStream, AFileHeldWithDenyWriteOpensReadOnly)
{
    fsystest::Root root;
    root.Write("c/held.txt", "held");
    LuFileStream holder(String("c:\\held.txt"), StreamRead | StreamShareDenyWrite);
    ASSERT_EQ(holder.GetError(), 0u);
    // The holder denies writing, so the open falls back to reading without an error. Only the
    // write that follows reports the refusal, and a caller that needs to write has to ask
    // IsWritable first.
    LuFileStream second(String("c:\\held.txt"), StreamWrite);
    EXPECT_EQ(second.GetError(), 0u);
    EXPECT_TRUE(second.IsOpen());
    EXPECT_FALSE(second.IsWritable());
    second.Write("x", 1);
    EXPECT_EQ(second.GetError(), ERRCODE_WRITE_REFUSED);
    // Denying all access conflicts with the streams already open, and here there is no weaker mode
    // to fall back to.
    LuFileStream exclusive(String("c:\\held.txt"), StreamRead | StreamShareDenyAll);
    EXPECT_EQ(exclusive.GetError(), ERRCODE_SHARING);
    EXPECT_EQ(Slurp(root.Host("c/held.txt")), "held");
}

TEST(LuFileStream, CountedWholeFileLock)
{
    fsystest::Root root;
    root.Write("c/lock.dat", std::string(100, 'l'));
    LuFileStream a(String("c:\\lock.dat"), StreamReadWrite);
    LuFileStream b(String("c:\\lock.dat"), StreamReadWrite);
    // A stream that never opened a file has nothing to lock.
    EXPECT_FALSE(LuFileStream().LockFile());
    EXPECT_TRUE(a.LockFile());
    EXPECT_TRUE(a.LockFile());
    // Two locks less one unlock leave a count of 1.
    EXPECT_TRUE(a.UnlockFile());
    // Still held: the other stream cannot take a range (it waits its second, then fails).
    EXPECT_FALSE(b.LockRange(10, 5));
    EXPECT_EQ(b.GetError(), ERRCODE_SHARING);
    b.ResetError();
    a.Close(); // releases the lock whatever its count
    EXPECT_TRUE(b.LockRange(10, 5));
    EXPECT_TRUE(b.UnlockRange(10, 5));
    // The range was given back the line before, and b never held the whole-file lock, so both
    // calls fail.
    EXPECT_FALSE(b.UnlockRange(10, 5));
    EXPECT_FALSE(b.UnlockFile());
}

TEST(LuFileStream, ErrorTable)
{
    // Several system errors share one stream error: sharing violations, lock violations and a
    // locked drive all give 0x708.
    struct Case
    {
        APIRET rc;
        ErrCode code;
    } cases[] = {{ERROR_FILE_NOT_FOUND, 0x302},
                 {ERROR_PATH_NOT_FOUND, 0x31C},
                 {ERROR_TOO_MANY_OPEN_FILES, 0x90E},
                 {ERROR_ACCESS_DENIED, 0x507},
                 {ERROR_INVALID_ACCESS, 0x518},
                 {ERROR_SHARING_VIOLATION, 0x708},
                 {ERROR_SHARING_BUFFER_EXCEEDED, 0x708},
                 {ERROR_CANNOT_MAKE, 0x1019},
                 {ERROR_INVALID_PARAMETER, 0x81A},
                 {ERROR_DRIVE_LOCKED, 0x708},
                 {ERROR_LOCK_VIOLATION, 0x708},
                 {ERROR_FILENAME_EXCED_RANGE, 0x81A},
                 {174, 0x81A},
                 {175, 0x81A},
                 {ERROR_DISK_FULL, 0x20D}};
    for (const Case& c : cases)
        EXPECT_EQ(GetLuError(c.rc), c.code) << c.rc;
}

TEST(LuFileStream, RaisesTheHandleLimitWhenItRunsOut)
{
    fsystest::Root root;
    root.Write("c/many.dat", "m");
    std::vector<std::unique_ptr<LuFileStream>> streams;
    // The vector keeps every stream open, so the handles add up and none is reused; all 25 opens
    // have to succeed.
    for (int i = 0; i < 25; ++i)
    {
        streams.push_back(std::make_unique<LuFileStream>(String("c:\\many.dat"), StreamRead));
        EXPECT_EQ(streams.back()->GetError(), 0u) << i;
    }
}

TEST(LuCacheStream, StaysInMemoryUpToTheLimitThenMovesToATemporaryFile)
{
    fsystest::Root root;
    // Held in an optional so that the variable can be restored before the end of the test, once
    // the cache stream that depends on it is gone.
    std::optional<os2::testing::ScopedEnv> temp(std::in_place, "TEMP", "c:\\cache");
    std::string swapName;
    {
        LuCacheStream cache(100);
        const std::string hundred(100, 'h');
        cache.Write(hundred.data(), 100);
        // Exactly 100 bytes meet the limit without passing it, so the data is still in memory. The
        // flush moves buffered bytes on, so that the state looked at is the final one.
        cache.Flush();
        ASSERT_NE(cache.GetStr(), nullptr);
        EXPECT_EQ(std::string(cache.GetStr(), 100), hundred);
        cache.Write("!", 1);
        cache.Flush();
        EXPECT_EQ(cache.GetStr(), nullptr); // on the file now
        EXPECT_EQ(cache.GetSize(), 101u);
        cache.Seek(98);
        char tail[4] = {};
        EXPECT_EQ(cache.Read(tail, 3), 3u);
        EXPECT_EQ(std::string(tail), "hh!");
        // The name has to be taken while the stream lives, since the file goes with it. The
        // comparison of the contents below confirms that the right file was found.
        const auto files = std::filesystem::directory_iterator(root.Host("c/cache"));
        for (const auto& f : files)
            swapName = f.path().string();
        EXPECT_FALSE(swapName.empty());
        EXPECT_EQ(Slurp(swapName), hundred + "!");
    }
    temp.reset();
    EXPECT_FALSE(std::filesystem::exists(swapName)) << "the temporary file goes with the stream";

    {
        // Twelve bytes pass the 10 but not the 50, and the data is already on the file. A file
        // with a given name stays after the stream ends, unlike the temporary one.
        LuCacheStream named(String("c:\\kept.bin"), 50, 10);
        named.Write("0123456789AB", 12);
        EXPECT_EQ(named.GetStr(), nullptr);
    }
    EXPECT_EQ(Slurp(root.Host("c/kept.bin")), "0123456789AB");
}
