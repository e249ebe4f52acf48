/*
 * Builds EA files byte by byte, applies them to a target with Os2SetEAsFromFile and reads the
 * result back through EaFile. The helpers nest: List makes one attribute list, Block puts a length
 * word before it, and a file is a row of blocks. Blocks take effect one after the other, so a
 * damaged file still leaves the attributes of the blocks before the damage.
 */
#include "setup/services/EaFile.h"
#include "setup/services/Os2Services.h"
#include "setup/services/tests/ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using servicestest::Root;
using tools::Std;

namespace
{
// Copies the value's memory as it lies, which gives little-endian bytes on a little-endian host.
std::string Le32(ULONG v)
{
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// One FEA2LIST of one ASCII attribute.
std::string List(const std::string& name, const std::string& text)
{
    // The text length is written as one byte and a zero high byte, so this helper suits short
    // texts only.
    std::string value = std::string("\xFD\xFF", 2) + static_cast<char>(text.size()) + '\0' + text;
    std::string entry = Le32(0) + '\0' + static_cast<char>(name.size()) + static_cast<char>(value.size()) +
                        '\0' + name + '\0' + value;
    // The list length counts its own four bytes, unlike the block length in Block.
    return Le32(static_cast<ULONG>(4 + entry.size())) + entry;
}

std::string Block(const std::string& list)
{
    return Le32(static_cast<ULONG>(list.size())) + list;
}
} // namespace

TEST(Os2SetEAsFromFile, AppliesEveryBlockAndStopsAtABadOne)
{
    Root root;
    const std::string three =
        Block(List(".TYPE", "Plain Text")) + Block(List(".LONGNAME", "Name")) + Block(List(".SUBJECT", "s"));
    struct Case
    {
        const char* what;
        std::string file;
        bool result;
        bool type, longName;
    };
    // The list of 30 bytes now claims 31 while its block still says 30.
    std::string runsPast = List(".LONGNAME", "Name");
    runsPast[0] = static_cast<char>(runsPast[0] + 1);
    const Case cases[] = {
        {"three blocks", three, true, true, true},
        {"three blocks, the last short", three.substr(0, three.size() - 3), false, true, true},
        {"a length word cut short", Block(List(".TYPE", "Plain Text")) + "\x05\0", false, true, false},
        {"a list running past its block", Block(List(".TYPE", "Plain Text")) + Block(runsPast), false, true,
         false},
        {"a block too small for a list", Block("\x02\0"), false, false, false},
        {"a block the system refuses", Block(List(".TY:PE", "x")) + Block(List(".LONGNAME", "Name")), false,
         false, false},
        {"empty", "", true, false, false},
    };
    for (const Case& c : cases)
    {
        // Target and EA file are written anew for each case, so no result depends on the case
        // before.
        root.Write("c/target", "x");
        root.Write("c/file.ea", c.file);
        EXPECT_EQ(Os2SetEAsFromFile("C:\\target", "C:\\file.ea"), c.result ? TRUE : FALSE) << c.what;
        EaFile target = EaFile::Create("C:\\target");
        String text;
        EXPECT_EQ(target.GetType(text) != 0, c.type) << c.what;
        EXPECT_EQ(target.GetLongName(text) != 0, c.longName) << c.what;
        // A fresh file with no attributes for the next case.
        std::filesystem::remove_all(root.Host("c/target"));
        std::filesystem::remove_all(root.Host("c/.os2ea"));
    }
    root.Write("c/target", "x");
    EXPECT_FALSE(Os2SetEAsFromFile("C:\\target", "C:\\missing.ea"));
}

TEST(Os2SetTypeAndIcon, WritesTheTypeAndGivesTheIconsResult)
{
    Root root;
    root.Write("c/app.exe", "MZ");
    root.Write("c/app.ico", "icon");
    EXPECT_TRUE(Os2SetTypeAndIcon("C:\\app.exe", "Executable", "C:\\app.ico"));
    EaFile file = EaFile::Create("C:\\app.exe");
    String text;
    ASSERT_TRUE(file.GetType(text));
    EXPECT_EQ(Std(text), "Executable");
    // The missing icon makes the result FALSE, yet the type is already written and stays: the call
    // does not undo its first half.
    EXPECT_FALSE(Os2SetTypeAndIcon("C:\\app.exe", "Other", "C:\\none.ico"));
    ASSERT_TRUE(file.GetType(text));
    EXPECT_EQ(Std(text), "Other");
}
