/*
 * Checks the attribute records at three levels: the bytes that the ea builders produce, the ea
 * readers on raw values, and EaFile storing and fetching attributes of real files under a test
 * root. SetRaw and GetRaw go straight to the system calls, so values that EaFile would not write
 * can be planted and the stored bytes seen without its readers. Two rules run through the tests: a
 * value whose lengths do not fit is refused, and a failed reading leaves the caller's text as it
 * was.
 */
#include "setup/services/EaFile.h"

#include "gui/base/Icon.h"
#include "gui/base/ResMgr.h"
#include "gui/base/System.h"
#include "os2/DosModules.h"
#include "os2/DosPathInfo.h"
#include "os2/desktop/FileIcon.h"
#include "os2/testing/ModuleTesting.h"
#include "setup/services/EaRecords.h"
#include "setup/services/tests/ServicesGui.h"
#include "setup/services/tests/ServicesTestSupport.h"
#include "tools/fs/DirEntry.h"
#include "tools/stream/LuFileStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using servicestest::Root;
using tools::Std;

namespace
{
// The size is passed along because the records hold zero bytes, at which a plain C string would
// end.
std::string Bytes(const ea::EaList& list)
{
    return std::string(reinterpret_cast<const char*>(list.Bytes()), list.Size());
}

// Sets one attribute with the raw value bytes.
void SetRaw(const char* path, const char* name, const std::string& value)
{
    const ULONG nameLength = static_cast<ULONG>(std::strlen(name));
    // 12 bytes come before the name: list length 4, next-entry offset 4, flags 1, name length 1,
    // value length 2. For .TYPE with an 8-byte value the size is 12 + 5 + 1 + 8 = 26.
    const ULONG size = 12 + nameLength + 1 + static_cast<ULONG>(value.size());
    // ULONGs give the buffer the alignment of the structure it is cast to, and rounding up keeps
    // the last bytes inside: 26 bytes need 7 words. The zeros also serve as next-entry offset and
    // flags, which are not set below.
    std::vector<ULONG> words((size + 3) / 4, 0);
    BYTE* p = reinterpret_cast<BYTE*>(words.data());
    std::memcpy(p, &size, 4);
    p[9] = static_cast<BYTE>(nameLength);
    const USHORT cb = static_cast<USHORT>(value.size());
    std::memcpy(p + 10, &cb, 2);
    std::memcpy(p + 12, name, nameLength + 1);
    std::memcpy(p + 13 + nameLength, value.data(), value.size());
    EAOP2 eaop{};
    eaop.fpFEA2List = reinterpret_cast<FEA2LIST*>(words.data());
    // The set call uses this level to write the attributes of the list, despite the query in its
    // name.
    ASSERT_EQ(DosSetPathInfo(path, FIL_QUERYEASIZE, &eaop, sizeof eaop, 0), 0u);
}

// Takes the length explicitly so that zeros inside the literal are kept.
std::string S(const char* bytes, size_t n)
{
    return std::string(bytes, n);
}

// The value bytes of one attribute; empty when it is absent.
std::string GetRaw(const char* path, const char* name)
{
    const ULONG nameLength = static_cast<ULONG>(std::strlen(name));
    // Room for the list length (4), the next-entry offset and name length (5), and a name of up to
    // 255 characters with its terminator.
    ULONG geaWords[(4 + 5 + 256 + 3) / 4] = {};
    auto* gea = reinterpret_cast<GEA2LIST*>(geaWords);
    gea->cbList = 4 + 5 + nameLength + 1;
    gea->list[0].cbName = static_cast<BYTE>(nameLength);
    std::memcpy(gea->list[0].szName, name, nameLength + 1);
    // Sized for the largest single attribute: header, longest name with its terminator and a value
    // of 0xFFFF bytes. No second call with a bigger buffer is needed.
    std::vector<ULONG> words((4 + 8 + 256 + 0xFFFF + 3) / 4, 0);
    auto* fea = reinterpret_cast<FEA2LIST*>(words.data());
    // On input this field tells the system how large the buffer is, so it must be set before the
    // query.
    fea->cbList = static_cast<ULONG>(words.size() * 4);
    EAOP2 eaop{};
    eaop.fpGEA2List = gea;
    eaop.fpFEA2List = fea;
    // A failed call also gives an empty string, so callers cannot tell it from an absent
    // attribute.
    if (DosQueryPathInfo(path, FIL_QUERYEASFROMLIST, &eaop, sizeof eaop) != 0)
        return {};
    const BYTE* p = reinterpret_cast<const BYTE*>(words.data());
    const USHORT cbValue = static_cast<USHORT>(p[10] | p[11] << 8);
    // The value starts after the 12 header bytes, the name and its terminator. For .ICON, with 5
    // characters, that is offset 18.
    return std::string(reinterpret_cast<const char*>(p + 13 + p[9]), cbValue);
}
} // namespace

TEST(EaRecords, BuildTheSystemsLayoutByteForByte)
{
    const BYTE icon[] = {1, 2, 3};
    struct Case
    {
        const char* what;
        ea::EaList list;
        std::string bytes;
    };
    // The lengths can be followed by hand. For .TYPE the value is 4 + 10 = 14 (0x0E) and the list
    // 12 + 6 + 14 = 32 (0x20). For .COMMENTS it is 6 + 2 x (4 + 2) = 18 (0x12) and 12 + 10 + 18 =
    // 40 (0x28). The icon's value length of 7 leaves out the padding byte, while its list length
    // of 26 includes it.
    const Case cases[] = {
        {".TYPE", ea::TextRecord(".TYPE", "Plain Text"),
         S("\x20\0\0\0"
           "\0\0\0\0"
           "\0\x05\x0E\0"
           ".TYPE\0"
           "\xFD\xFF\x0A\0"
           "Plain Text",
           32)},
        {".LONGNAME", ea::TextRecord(".LONGNAME", "Long Name"),
         S("\x23\0\0\0"
           "\0\0\0\0"
           "\0\x09\x0D\0"
           ".LONGNAME\0"
           "\xFD\xFF\x09\0"
           "Long Name",
           35)},
        {".COMMENTS", ea::CommentsRecord("ab\r\ncd"),
         S("\x28\0\0\0"
           "\0\0\0\0"
           "\0\x09\x12\0"
           ".COMMENTS\0"
           "\xDF\xFF\0\0\x02\0"
           "\xFD\xFF\x02\0"
           "ab"
           "\xFD\xFF\x02\0"
           "cd",
           40)},
        // Data + 23: the last byte pads.
        {".ICON", ea::IconRecord(icon, 3),
         S("\x1A\0\0\0"
           "\0\0\0\0"
           "\0\x05\x07\0"
           ".ICON\0"
           "\xF9\xFF\x03\0"
           "\x01\x02\x03"
           "\0",
           26)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(c.list), c.bytes) << c.what;
}

TEST(EaRecords, CommentLinesFollowTheCarriageReturns)
{
    struct Case
    {
        const char* text;
        USHORT lines;
        ULONG valueLength;
    };
    // Value: type, code page, count, and per line a type, a length and the characters.
    const Case cases[] = {
        {"one", 1, 6 + 4 + 3},
        {"a\r\nb\r\nc", 3, 6 + 12 + 3},
        // The character after a carriage return is skipped, whatever it is.
        {"a\rxb", 2, 6 + 8 + 2},
        {"a\r", 2, 6 + 8 + 1},
        {"\r\n", 2, 6 + 8},
    };
    for (const Case& c : cases)
    {
        const ea::EaList list = ea::CommentsRecord(c.text);
        const BYTE* p = list.Bytes();
        EXPECT_EQ(p[10] | p[11] << 8, static_cast<int>(c.valueLength)) << c.text;
        // The value begins at 22, which is 12 header bytes plus .COMMENTS and its terminator. The
        // line count follows the type and code page words, hence the further 4.
        EXPECT_EQ(p[22 + 4] | p[22 + 5] << 8, c.lines) << c.text;
        EXPECT_EQ(list.Size(), 22 + c.valueLength) << c.text;
    }
}

TEST(EaRecords, ValuesTooLongForTheirLengthAreNotBuilt)
{
    // The longest String still fits a text value; one comment line of it does not.
    const String longest(String().Fill(STRING_MAXLEN, 'x'));
    EXPECT_FALSE(ea::TextRecord(".TYPE", longest).Empty());
    EXPECT_TRUE(ea::CommentsRecord(longest).Empty());
    // A single line costs 6 + 4 = 10 bytes beyond its text, so 0xFFFF - 10 characters fill the
    // 16-bit value length exactly and one more is refused.
    EXPECT_FALSE(ea::CommentsRecord(String().Fill(0xFFFF - 10, 'x')).Empty());
    EXPECT_TRUE(ea::CommentsRecord(String().Fill(0xFFFF - 9, 'x')).Empty());
    // Short lines cost four bytes each beyond their text.
    String lines;
    // The last return opens one more empty line, which makes 15001 lines: 6 + 4 x 15001 + 15000 =
    // 75010 bytes, past 65535 although the text itself has only 45000 characters.
    for (int i = 0; i < 15000; ++i)
        lines += "a\r\n";
    EXPECT_TRUE(ea::CommentsRecord(lines).Empty());
    // With its 4 header bytes this data comes to 0x10000, one more than the length field can hold.
    std::vector<BYTE> data(0xFFFF - 3);
    EXPECT_TRUE(ea::IconRecord(data.data(), static_cast<ULONG>(data.size())).Empty());
}

TEST(EaRecords, ReadingsCheckEveryLength)
{
    struct Case
    {
        const char* what;
        std::string value;
        bool type;
        bool comments;
        const char* text; // of the type reading
    };
    // The two readers differ on purpose in what they accept. A type may be a plain text or the
    // first entry of a multi-value list, and fails if that entry is not readable text. Comments
    // need the full 6-byte multi-value header, but then succeed even if no entry can be read.
    const Case cases[] = {
        {"ascii", S("\xFD\xFF\x03\0abc", 7), true, false, "abc"},
        {"ascii longer than the value", S("\xFD\xFF\x09\0abc", 7), false, false, ""},
        {"binary", S("\xFE\xFF\x01\0a", 5), false, false, ""},
        {"type word only", S("\xFD\xFF", 2), false, false, ""},
        {"multi-value, two texts", S("\xDF\xFF\0\0\x02\0\xFD\xFF\x01\0x\xFD\xFF\x02\0yz", 17), true, true,
         "x"},
        {"multi-value, count beyond the values", S("\xDF\xFF\0\0\x09\0\xFD\xFF\x01\0x", 11), true, true, "x"},
        {"multi-value, entry past the end", S("\xDF\xFF\0\0\x01\0\xFD\xFF\x05\0x", 11), false, true, ""},
        {"multi-value, no values", S("\xDF\xFF\0\0\0\0", 6), false, true, ""},
        {"multi-value, binary first", S("\xDF\xFF\0\0\x01\0\xFE\xFF\x01\0x", 11), false, true, ""},
        {"multi-value header cut", S("\xDF\xFF\0\0", 4), false, false, ""},
    };
    for (const Case& c : cases)
    {
        const auto* v = reinterpret_cast<const BYTE*>(c.value.data());
        const ULONG n = static_cast<ULONG>(c.value.size());
        // A marker text, so that a reader which fails after touching its output is caught.
        String text("unchanged");
        EXPECT_EQ(ea::ReadTypeValue(v, n, text), c.type) << c.what;
        EXPECT_EQ(Std(text), c.type ? c.text : "unchanged") << c.what;
        String comments;
        EXPECT_EQ(ea::ReadCommentsValue(v, n, comments), c.comments) << c.what;
    }
    String joined;
    // Two texts and a binary entry, 6 + 5 + 6 + 5 = 22 bytes. The texts are joined by a line
    // break, and the binary one is left out without adding an empty line.
    const std::string mixed = S("\xDF\xFF\0\0\x03\0\xFD\xFF\x01\0x\xFD\xFF\x02\0yz\xFE\xFF\x01\0q", 22);
    ASSERT_TRUE(ea::ReadCommentsValue(reinterpret_cast<const BYTE*>(mixed.data()), 22, joined));
    EXPECT_EQ(Std(joined), "x\r\nyz");
}

TEST(EaFile, AttributesWrittenAreReadBackByPathEntryAndHandle)
{
    Root root;
    root.Write("c/file.txt", "data");
    EaFile byPath = EaFile::Create("C:\\file.txt");
    ASSERT_TRUE(byPath.IsValid());
    EXPECT_TRUE(byPath.SetType("Plain Text"));
    EXPECT_TRUE(byPath.SetLongName("A long name"));
    // The empty third line has to survive the way through separate entries and back.
    EXPECT_TRUE(byPath.SetComments("first\r\nsecond\r\n\r\nfourth"));

    EaFile byEntry = EaFile::CreateFromEntry(DirEntry("C:\\file.txt"));
    String text;
    ASSERT_TRUE(byEntry.GetType(text));
    EXPECT_EQ(Std(text), "Plain Text");
    ASSERT_TRUE(byEntry.GetLongName(text));
    EXPECT_EQ(Std(text), "A long name");
    ASSERT_TRUE(byEntry.GetComments(text));
    EXPECT_EQ(Std(text), "first\r\nsecond\r\n\r\nfourth");

    LuFileStream stream("C:\\file.txt", StreamReadWrite);
    ASSERT_TRUE(stream.IsOpen());
    EaFile byHandle = EaFile::CreateFromFile(stream);
    EXPECT_TRUE(byHandle.SetType("Other"));
    ASSERT_TRUE(byHandle.GetType(text));
    EXPECT_EQ(Std(text), "Other");
    // Closed before the path object reads, so that the last check sees what the handle's write
    // left on the file.
    stream.Close();
    ASSERT_TRUE(byPath.GetType(text));
    EXPECT_EQ(Std(text), "Other");
}

TEST(EaFile, AbsentOrUnreadableAttributesLeaveTheTextAlone)
{
    Root root;
    root.Write("c/plain", "x");
    EaFile file = EaFile::Create("C:\\plain");
    String text("kept");
    EXPECT_FALSE(file.GetType(text));
    EXPECT_FALSE(file.GetLongName(text));
    EXPECT_FALSE(file.GetComments(text));
    EXPECT_EQ(Std(text), "kept");
    // An empty comment writes nothing.
    EXPECT_TRUE(file.SetComments(""));
    EXPECT_FALSE(file.GetComments(text));
    // .TYPE as the system's multi-value list: the first value counts.
    SetRaw("C:\\plain", ".TYPE", S("\xDF\xFF\0\0\x02\0\xFD\xFF\x04\0Text\xFD\xFF\x03\0Bin", 21));
    ASSERT_TRUE(file.GetType(text));
    EXPECT_EQ(Std(text), "Text");
    // The value claims 0x40 = 64 characters but holds 4, so the reading must fail and not run past
    // the end.
    SetRaw("C:\\plain", ".TYPE", S("\xFD\xFF\x40\0Text", 8));
    text = "kept";
    EXPECT_FALSE(file.GetType(text));
    EXPECT_EQ(Std(text), "kept");
    // No file at all.
    EaFile missing = EaFile::Create("C:\\missing");
    EXPECT_FALSE(missing.GetType(text));
    EXPECT_FALSE(missing.SetType("x"));
}

TEST(EaFile, AValueTooLongIsRefusedAndNothingIsWritten)
{
    Root root;
    root.Write("c/file", "x");
    EaFile file = EaFile::Create("C:\\file");
    ASSERT_TRUE(file.SetType("before"));
    // One line of this length does not fit a comments value. The call must fail before it stores
    // anything, leaving the earlier type in place.
    EXPECT_FALSE(file.SetComments(String().Fill(STRING_MAXLEN, 'c')));
    String text;
    ASSERT_TRUE(file.GetType(text));
    EXPECT_EQ(Std(text), "before");
    EXPECT_FALSE(file.GetComments(text));
}

TEST(EaFile, FileIconsGoThroughTheIconAttribute)
{
    Root root;
    root.Write("c/app.exe", "MZ");
    root.Write("c/app.ico", std::string("IC\0\x01\x02", 5));
    EaFile file = EaFile::Create("C:\\app.exe");
    Icon icon;
    // TRUE does not promise an icon: for a file without one the call succeeds and the handle is 0,
    // so callers have to look at the handle.
    EXPECT_TRUE(file.LoadFileIcon(icon));
    EXPECT_EQ(Sysdepen::GethIcon(icon), 0u);
    EXPECT_FALSE(file.SetFileIcon("C:\\none.ico"));
    ASSERT_TRUE(file.SetFileIcon("C:\\app.ico"));
    ASSERT_TRUE(file.LoadFileIcon(icon));
    const HPOINTER handle = Sysdepen::GethIcon(icon);
    ASSERT_NE(handle, 0u);
    std::vector<BYTE> data;
    // Compares the icon's data, zero byte included, with the file it came from.
    ASSERT_TRUE(os2::FileIconData(handle, data));
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string("IC\0\x01\x02", 5));
    EXPECT_TRUE(WinFreeFileIcon(handle));
    // The attributes the system does not keep.
    String text;
    // Both the setter and the getter report failure here, so a caller is not led to think that the
    // text was stored.
    EXPECT_FALSE(file.SetSubject("s"));
    EXPECT_FALSE(file.GetSubject(text));
    EXPECT_FALSE(file.SetKeyPhrases("k"));
    EXPECT_FALSE(file.GetKeyPhrases(text));
}

TEST(EaFile, IconFromAPointerResourceOfTheLibrarysOrTheIdsOwnManager)
{
    Root root;
    std::filesystem::create_directories(root.Host("prog"));
    // Set before the GUI starts, since the resources of the program lie beside it in the prog
    // directory.
    os2::testing::SetProgramPath(root.Host("prog/setup"));
    const std::vector<BYTE> own = {'P', 'T', 'R', 0, 7};
    const std::vector<BYTE> other = {'M', 'O', 'D'};
    os2::testing::WriteHostFile(root.Host("prog/SETUP.RES"),
                                os2::testing::MakeBundle({{RT_POINTER, 7, own}}));
    // Id 7 is in both bundles with different bytes, so the stored icon shows which manager was
    // asked. Id 8 is only in this one, so asking for it without a manager has to fail.
    os2::testing::WriteHostFile(root.Host("prog/ICONS.DLL"),
                                os2::testing::MakeBundle({{RT_POINTER, 7, other}, {RT_POINTER, 8, other}}));
    servicestest::ServicesGui gui;
    ASSERT_TRUE(gui.Start());
    root.Write("c/app.exe", "MZ");
    EaFile file = EaFile::Create("C:\\app.exe");
    // Builds the expected attribute value: type word, 16-bit length and data. The five bytes of
    // own give 9 bytes in all.
    const auto icon = [](const std::vector<BYTE>& data)
    { return S("\xF9\xFF", 2) + char(data.size()) + '\0' + std::string(data.begin(), data.end()); };

    ASSERT_TRUE(file.SetIcon(ResId(7)));
    EXPECT_EQ(GetRaw("C:\\app.exe", ".ICON"), icon(own));
    ResMgr icons("ICONS");
    ASSERT_TRUE(file.SetIcon(ResId(7, &icons)));
    EXPECT_EQ(GetRaw("C:\\app.exe", ".ICON"), icon(other));
    // A pointer the module does not hold writes nothing.
    EXPECT_FALSE(file.SetIcon(ResId(8)));
    // The icon of the earlier call is still there, so the failed one did not clear it.
    EXPECT_EQ(GetRaw("C:\\app.exe", ".ICON"), icon(other));
    EXPECT_TRUE(gui.app.exceptions.empty());
    // The program path outlives this test's objects, so it is reset for the tests that follow.
    os2::testing::SetProgramPath(std::string());
}
