#include "tools/fs/FileCopier.h"
#include "os2/DosFile.h"
#include "os2/testing/FSysTestSupport.h"
#include "tools/fs/FileStat.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
std::string Slurp(const std::string& host)
{
    std::ifstream in(host, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Counter
{
    int calls = 0;
    int stopAfter = 1000;
    LONG Step(FileCopier*) { return ++calls < stopAfter; }
};
} // namespace

TEST(FileCopier, CopiesInBlocksIntoFilesAndDirectories)
{
    fsystest::Root root;
    std::string data(10000, 'x');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>('a' + i % 26);
    root.Write("c/src.bin", data);
    DirEntry(String("c:\\into")).MakeDir();

    Counter counter;
    FileCopier job(DirEntry(String("c:\\src.bin")), DirEntry(String("c:\\into")));
    job.SetProgressHdl(Link::Create<&Counter::Step>(&counter));
    EXPECT_EQ(job.Execute(), 0u);
    EXPECT_EQ(Slurp(root.Host("c/into/src.bin")), data);
    EXPECT_EQ(counter.calls, 4); // before each of the three blocks and once after the short one
    EXPECT_EQ(job.GetBytesCopied(), 10000u);
    EXPECT_EQ(job.GetBytesTotal(), 10000u);

    // A handler that says no stops after the current block with success.
    Counter stopper;
    stopper.stopAfter = 2;
    FileCopier cancelled(DirEntry(String("c:\\src.bin")), DirEntry(String("c:\\part.bin")));
    cancelled.SetProgressHdl(Link::Create<&Counter::Step>(&stopper));
    EXPECT_EQ(cancelled.Execute(), 0u);
    EXPECT_EQ(Slurp(root.Host("c/part.bin")).size(), 4096u);

    // An empty file: the hook runs before the first read and after it.
    root.Write("c/empty", "");
    Counter empty;
    FileCopier none(DirEntry(String("c:\\empty")), DirEntry(String("c:\\empty2")));
    none.SetProgressHdl(Link::Create<&Counter::Step>(&empty));
    EXPECT_EQ(none.Execute(), 0u);
    EXPECT_EQ(empty.calls, 2);
    EXPECT_TRUE(std::filesystem::exists(root.Host("c/empty2")));

    // Through DirEntry::CopyTo, and the copy constructor keeping the handler.
    EXPECT_EQ(DirEntry(String("c:\\src.bin")).CopyTo(DirEntry(String("c:\\via.bin")), FSYS_ACTION_COPYFILE),
              0u);
    EXPECT_EQ(Slurp(root.Host("c/via.bin")), data);
    FileCopier copy(job);
    EXPECT_EQ(copy.GetProgressHdl(), job.GetProgressHdl());
    EXPECT_EQ(copy.GetBytesCopied(), 0u);
}

TEST(FileCopier, RefusesAPathAboveItsDrivesRoot)
{
    // The target climbs above the root of D:; nothing may land on the current directory of the
    // boot drive, nor anywhere else, and the job must not report success.
    fsystest::Root root;
    root.Write("c/src.bin", "data");
    ASSERT_TRUE(DirEntry(String("d:\\inst")).MakeDir());
    ASSERT_TRUE(DirEntry(String("c:\\work")).MakeDir());
    ASSERT_TRUE(DirEntry(String("c:\\work")).SetCWD());
    const DirEntry above[] = {DirEntry(String("d:\\inst\\..\\..\\e.~ko")),
                              DirEntry(String("d:\\inst")) + DirEntry(String("..\\..\\e.~ko"))};
    for (const DirEntry& target : above)
    {
        EXPECT_NE(FileCopier(DirEntry(String("c:\\src.bin")), target).Execute(), 0u);
        EXPECT_NE(FileCopier(target, DirEntry(String("c:\\work\\copy.bin"))).Execute(), 0u);
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.root.Path()))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), root.root.Path()).generic_string());
    for (const std::string& file : files)
        EXPECT_TRUE(file.find("ko") == std::string::npos && file.find("copy") == std::string::npos) << file;
}

TEST(FileCopier, RefusesToCopyAFileOntoItself)
{
    fsystest::Root root;
    root.Write("c/self.txt", "keep me");
    DirEntry(String("c:\\d")).MakeDir();
    root.Write("c/d/self.txt", "other");
    struct Case
    {
        const char* source;
        const char* target;
    } cases[] = {
        {"c:\\self.txt", "c:\\self.txt"},
        {"c:\\self.txt", "C:\\SELF.TXT"},
        {"c:\\self.txt", "c:\\"}, // the final target is the source again
        {"c:\\d\\self.txt", "c:\\d\\..\\d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileCopier(DirEntry(String(c.source)), DirEntry(String(c.target))).Execute(),
                  ERRCODE_ACCESS_DENIED)
            << c.source << " -> " << c.target;
    // The same file under a link name on the host.
    std::filesystem::create_hard_link(root.Host("c/self.txt"), root.Host("c/alias.txt"));
    EXPECT_EQ(FileCopier(DirEntry(String("c:\\self.txt")), DirEntry(String("c:\\alias.txt"))).Execute(),
              ERRCODE_ACCESS_DENIED);
    EXPECT_EQ(Slurp(root.Host("c/self.txt")), "keep me");
    EXPECT_EQ(Slurp(root.Host("c/d/self.txt")), "other");

    EXPECT_EQ(FileCopier(DirEntry(String("c:\\missing")), DirEntry(String("c:\\x"))).Execute(),
              ERRCODE_INVALID_PATH);
}

TEST(FileCopier, ReportsAReadErrorAndAFullDisk)
{
    fsystest::Root root(
        "[C]\npath=c\nboot=1\n[F]\npath=f\nfreelimit=5000\n[G]\npath=g\nfreelimit=1572864\n[Z]\npath=/\n");
    root.Write("c/big.bin", std::string(9000, 'b'));
    EXPECT_EQ(FileCopier(DirEntry(String("c:\\big.bin")), DirEntry(String("f:\\big.bin"))).Execute(),
              ERRCODE_NOTHING_WRITTEN);
    // Larger than the chunks the data moves in: what arrived is the start of the source, once.
    std::string large(3 << 20, 0);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 2654435761u >> 9);
    root.Write("c/large.bin", large);
    EXPECT_EQ(FileCopier(DirEntry(String("c:\\large.bin")), DirEntry(String("g:\\large.bin"))).Execute(),
              ERRCODE_NOTHING_WRITTEN);
    const std::string arrived = Slurp(root.Host("g/large.bin"));
    EXPECT_LE(arrived.size(), size_t(3 << 19));
    EXPECT_TRUE(arrived == large.substr(0, arrived.size()));

    // A source that opens but fails to read (the host's /proc/self/mem at offset 0 gives an I/O
    // error): the copy reports it instead of success.
    EXPECT_EQ(FileCopier(DirEntry(String("z:\\proc\\self\\mem")), DirEntry(String("c:\\mem.bin"))).Execute(),
              ERRCODE_GENERAL);
    // A source that cannot even be opened.
    std::filesystem::create_directory(root.Host("c/dir.bin"));
    EXPECT_EQ(FileCopier(DirEntry(String("c:\\dir.bin")), DirEntry(String("c:\\out.bin"))).Execute(),
              ERRCODE_INVALID_PATH);
}

TEST(FileCopier, TargetHoldsWhatWasCountedWhenTheHandlerCancels)
{
    // Larger than the chunks the data moves in, and no whole number of blocks.
    fsystest::Root root;
    std::string data(5 * 1024 * 1024 / 2 + 123, 0);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 2654435761u >> 11);
    root.Write("c/src.bin", data);
    const int blocks = static_cast<int>(data.size() / 4096) + 1; // the last one short
    for (int stopAfter : {2, 3, 256, 257, 258, 300, 512, 513, blocks, blocks + 1, blocks + 5})
    {
        Counter stopper;
        stopper.stopAfter = stopAfter;
        FileCopier job(DirEntry(String("c:\\src.bin")), DirEntry(String("c:\\part.bin")));
        job.SetProgressHdl(Link::Create<&Counter::Step>(&stopper));
        ASSERT_EQ(job.Execute(), 0u);
        const size_t copied = std::min(data.size(), size_t(stopAfter - 1) * 4096);
        EXPECT_EQ(stopper.calls, std::min(stopAfter, blocks + 1)) << stopAfter;
        EXPECT_EQ(job.GetBytesCopied(), copied) << stopAfter;
        EXPECT_EQ(job.GetBytesTotal(), data.size());
        EXPECT_TRUE(Slurp(root.Host("c/part.bin")) == data.substr(0, copied)) << stopAfter;
    }
}
