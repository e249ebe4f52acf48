/*
 * Exercises DirEntry through its public calls: parsing and printing in several path styles,
 * editing names, joining, converting between absolute and relative, and working on real
 * directories. Results are compared as text printed through Full, or as flags, errors and level
 * counts. Tests that depend on drives or a current directory first create an fsystest::Root and
 * build what they need inside it. Within a test the steps often share one entry or one directory
 * tree, so a later expectation can rest on an earlier edit, move or change of directory. The
 * closing tests run very deep paths on a small stack.
 */
#include "tools/fs/DirEntry.h"
#include "os2/DosFile.h"
#include "os2/testing/FSysTestSupport.h"
#include "os2/testing/MachineTesting.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/SmallStack.h"
#include "tools/fs/FileStat.h"
#include "tools/stream/LuFileStream.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

namespace
{
// The characters are copied into a std::string, so a failed comparison compares and shows text and
// nothing points into a temporary String.
std::string Full(const DirEntry& e, FSysPathStyle style = FSYS_STYLE_HOST)
{
    return e.GetFull(style).GetStr();
}
} // namespace

// Each row is parsed, then checked for error, leaf flag, level count and printed text. A drive or
// root is a level of its own: "c:\Dir\File.Txt" has three and "c:name" has two. A drive met
// further on starts the path again, which is why "c:\a\d:\b" ends as "D:\b".
TEST(DirEntry, ParsesAndPrintsEveryStyle)
{
    struct Case
    {
        const char* text;
        FSysPathStyle style;
        DirEntryFlag leaf;
        // Counted after ".." steps are resolved: "a\b\..\c" leaves a and c, so 2. Leading ".."
        // steps have nothing to cancel and stay as levels, so "..\..\a" counts 3.
        USHORT levels;
        const char* full; // in the same style
    } cases[] = {
        {"", FSYS_STYLE_HOST, FSYS_FLAG_RELROOT, 1, "."},
        {"c:", FSYS_STYLE_HOST, FSYS_FLAG_VOLUME, 1, "C:"},
        {"c:\\", FSYS_STYLE_HOST, FSYS_FLAG_ABSROOT, 1, "C:\\"},
        {"c:name", FSYS_STYLE_HOST, FSYS_FLAG_NORMAL, 2, "C:name"},
        {"c:\\Dir\\File.Txt", FSYS_STYLE_HOST, FSYS_FLAG_NORMAL, 3, "C:\\Dir\\File.Txt"},
        {"c:/dir//sub/./x", FSYS_STYLE_HOST, FSYS_FLAG_NORMAL, 4, "C:\\dir\\sub\\x"},
        {"\\top\\x", FSYS_STYLE_HOST, FSYS_FLAG_NORMAL, 3, "\\top\\x"},
        {"\\\\server\\share\\f", FSYS_STYLE_HOST, FSYS_FLAG_NORMAL, 3, "\\\\server\\share\\f"},
        {"..\\..\\a", FSYS_STYLE_HOST, FSYS_FLAG_NORMAL, 3, "..\\..\\a"},
        {"a\\b\\..\\c", FSYS_STYLE_HOST, FSYS_FLAG_NORMAL, 2, "a\\c"},
        {"c:\\a\\d:\\b", FSYS_STYLE_HOST, FSYS_FLAG_NORMAL, 2, "D:\\b"},
        {"http://host/a\\b", FSYS_STYLE_HOST, FSYS_FLAG_NORMAL, 4, "http://host/a/b"},
        {"/usr/lib/x", FSYS_STYLE_BSD, FSYS_FLAG_NORMAL, 4, "/usr/lib/x"},
        {"../x", FSYS_STYLE_BSD, FSYS_FLAG_NORMAL, 2, "../x"},
        {"Disk:Folder:File", FSYS_STYLE_MAC, FSYS_FLAG_NORMAL, 3, "Disk:Folder:File"},
        {":Folder::File", FSYS_STYLE_MAC, FSYS_FLAG_NORMAL, 1, ":File"},
        {"/a/b", FSYS_STYLE_DETECT, FSYS_FLAG_NORMAL, 3, "\\a\\b"},
        {"C:\\Readme.Txt", FSYS_STYLE_FAT, FSYS_FLAG_NORMAL, 2, "c:\\readme.txt"},
    };
    for (const Case& c : cases)
    {
        const DirEntry e(String(c.text), c.style);
        EXPECT_EQ(e.GetError(), 0u) << c.text;
        EXPECT_EQ(e.GetFlag(), c.leaf) << c.text;
        EXPECT_EQ(e.Level(), c.levels) << c.text;
        // Rows read with FSYS_STYLE_DETECT are printed in host style, so "/a/b" comes back with
        // backslashes. The other rows print in the style they were read in.
        const FSysPathStyle print = c.style == FSYS_STYLE_DETECT ? FSYS_STYLE_HOST : c.style;
        EXPECT_EQ(Full(e, print), c.full) << c.text;
    }
    // The relative root prints as "." in host style, as the first row shows, but as nothing in Mac
    // style.
    EXPECT_EQ(Full(DirEntry(String("")), FSYS_STYLE_MAC), "");
    EXPECT_EQ(Full(DirEntry(String("Disk:a:b"), FSYS_STYLE_DETECT), FSYS_STYLE_MAC), "Disk:a:b");
}

// A text that does not parse still yields an entry: its flag is FSYS_FLAG_INVALID, its name is the
// text exactly as given, and GetError holds the reason.
TEST(DirEntry, InvalidTextsKeepTheWholeTextAndTheirError)
{
    struct Case
    {
        const char* text;
        FSysPathStyle style;
        // The reasons covered are a ".." above the root, a second dot in a FAT name, a FAT leaf
        // whose base exceeds eight characters, and a style value that names no known style.
        ErrCode error;
    } cases[] = {
        {"c:\\..\\x", FSYS_STYLE_HOST, ERRCODE_FILE_NOT_FOUND},
        {"/../x", FSYS_STYLE_BSD, ERRCODE_FILE_NOT_FOUND},
        {"c:\\a.b.c", FSYS_STYLE_FAT, ERRCODE_FSYS_MISPLACEDCHAR},
        {"c:\\toolongname.txt", FSYS_STYLE_FAT, ERRCODE_FSYS_NAMETOOLONG},
        {"c:\\x", static_cast<FSysPathStyle>(12), ERRCODE_INVALID_PATH},
    };
    for (const Case& c : cases)
    {
        const DirEntry e(String(c.text), c.style);
        EXPECT_EQ(e.GetFlag(), FSYS_FLAG_INVALID) << c.text;
        EXPECT_EQ(e.GetError(), c.error) << c.text;
        EXPECT_EQ(e.GetName(), String(c.text));
    }
    // A parent level cut to 8.3 keeps the warning on that level only.
    const DirEntry cutParent(String("c:\\longdirname\\a.txt"), FSYS_STYLE_FAT);
    EXPECT_EQ(cutParent.GetError(), 0u);
    EXPECT_EQ(Full(cutParent, FSYS_STYLE_FAT), "c:\\longdirn\\a.txt");
    // Index 1 is the level above the leaf. GetError on the entry itself was 0, so a caller who
    // must know about a shortened directory has to ask that level.
    EXPECT_EQ(cutParent[1]->GetError(), ERRCODE_FSYS_NAMETOOLONG);
    // Two invalid entries with the same error are equal.
    EXPECT_TRUE(DirEntry(String("c:\\..")) == DirEntry(String("d:\\..\\y")));
}

// A single level built from a flag and a name is cut to fit and keeps its shortened name, with the
// error serving as a warning. This differs from parsing a whole path, where a leaf that is too
// long makes the entry invalid.
TEST(DirEntry, LevelNameLimitsPerStyle)
{
    struct Case
    {
        const char* name;
        FSysPathStyle style;
        // FAT keeps eight characters, the dot and three more, in lower case: "LongFileName.Text"
        // becomes "longfile.tex". SYSV keeps 14 of the 17 letters. A FAT name with wildcards is
        // left whole although it is longer than eight.
        const char* kept;
        bool cut;
    } cases[] = {
        {"LongFileName.Text", FSYS_STYLE_FAT, "longfile.tex", true},
        {"Short.c", FSYS_STYLE_FAT, "short.c", false},
        {"abcdefghijklmnopq", FSYS_STYLE_SYSV, "abcdefghijklmn", true},
        {"name*with?wild", FSYS_STYLE_FAT, "name*with?wild", false},
    };
    for (const Case& c : cases)
    {
        const DirEntry e(String(c.name), FSYS_FLAG_NORMAL, c.style);
        EXPECT_EQ(e.GetName(FSYS_STYLE_HOST), String(c.kept)) << c.name;
        EXPECT_EQ(e.GetError(), c.cut ? ERRCODE_FSYS_NAMETOOLONG : 0u) << c.name;
    }
    // HPFS has a limit too: of 300 characters 254 remain.
    EXPECT_EQ(
        DirEntry(String(std::string(300, 'x').c_str()), FSYS_FLAG_NORMAL, FSYS_STYLE_HPFS).GetName().Len(),
        254);
}

// The entry e is edited step by step, so each expectation on it depends on all the edits above it.
TEST(DirEntry, NamePartsAndShortening)
{
    DirEntry e(String("c:\\dir1\\dir2\\file.tar.gz"));
    // Only the last dot separates the extension. GetExtension returns it without the dot, while
    // CutExtension returns the removed text with it.
    EXPECT_EQ(e.GetExtension(), String("gz"));
    EXPECT_EQ(e.GetBase(), String("file.tar"));
    EXPECT_EQ(e.CutExtension(), String(".gz"));
    // The cut above left "file.tar", so the extension replaced here is "tar" and the result is
    // "file.bz2", not "file.tar.bz2".
    e.SetExtension(String("bz2"));
    EXPECT_EQ(e.GetName(), String("file.bz2"));
    // An empty extension takes the dot away as well.
    e.SetExtension(String(""));
    EXPECT_EQ(e.GetName(), String("file"));
    e.SetExtension(String("txt"));
    EXPECT_EQ(Full(e), "C:\\dir1\\dir2\\file.txt");
    // The 15 does not bound the whole result, which has 20 characters. The kept tail
    // "\dir2\file.txt" takes 14 of them; with "\dir1" the tail would need 19.
    EXPECT_EQ(std::string(e.GetFull(FSYS_STYLE_HOST, FALSE, 15).GetStr()), "C:\\...\\dir2\\file.txt");
    e.SetBase(String("readme"));
    EXPECT_EQ(std::string(e.GetFull(FSYS_STYLE_HOST, TRUE).GetStr()), "C:\\dir1\\dir2\\readme.txt\\");
    // A limit shorter than the text before the first delimiter keeps that text.
    EXPECT_EQ(std::string(DirEntry(String("longname\\x")).GetFull(FSYS_STYLE_HOST, FALSE, 3).GetStr()),
              "longname\\...");
    EXPECT_EQ(Full(e.GetPath()), "C:\\dir1\\dir2");
    EXPECT_EQ(Full(e.GetDevice()), "C:");
    EXPECT_EQ(e.GetDevice().GetFlag(), FSYS_FLAG_VOLUME);
    // A path without a drive has no device to return, and the answer is an invalid entry rather
    // than an empty or relative one.
    EXPECT_EQ(DirEntry(String("rel\\x")).GetDevice().GetFlag(), FSYS_FLAG_INVALID);

    // CutName returns the removed leaf and leaves the entry standing for its parent. An entry of
    // one level has no parent to fall back on and becomes the relative root.
    EXPECT_EQ(e.CutName(), String("readme.txt"));
    EXPECT_EQ(Full(e), "C:\\dir1\\dir2");
    DirEntry one(String("single"));
    one.CutName();
    EXPECT_EQ(one.GetFlag(), FSYS_FLAG_RELROOT);

    DirEntry parents(String("..\\..\\x\\y"));
    // The return value is the number of leading ".." levels removed. When nothing else is left,
    // the entry becomes the relative root.
    EXPECT_EQ(parents.CutRelParents(), 2);
    EXPECT_EQ(Full(parents), "x\\y");
    DirEntry justParent(String(".."));
    EXPECT_EQ(justParent.CutRelParents(), 1);
    EXPECT_EQ(justParent.GetFlag(), FSYS_FLAG_RELROOT);

    DirEntry renamed(String("c:\\a\\old.txt"));
    renamed.SetName(String("new.txt"));
    EXPECT_EQ(Full(renamed), "C:\\a\\new.txt");
    // SetName takes one level, not a path: a name containing a delimiter, or one its style does
    // not allow, turns the whole entry invalid.
    renamed.SetName(String("bad\\name"));
    EXPECT_EQ(renamed.GetFlag(), FSYS_FLAG_INVALID);
    DirEntry fat(String("c:\\a\\x.txt"));
    fat.SetName(String("a.b.c"), FSYS_STYLE_FAT);
    EXPECT_EQ(fat.GetFlag(), FSYS_FLAG_INVALID);

    EXPECT_EQ(DirEntry::GetAccessDelimiter(FSYS_STYLE_BSD), String("/"));
    EXPECT_EQ(DirEntry::GetSearchDelimiter(FSYS_STYLE_BSD), String(":"));
    EXPECT_EQ(DirEntry::GetAccessDelimiter(FSYS_STYLE_MAC), String(":"));
    EXPECT_TRUE(DirEntry::IsCaseSensitive(FSYS_STYLE_SYSV));
    EXPECT_FALSE(DirEntry::IsCaseSensitive(FSYS_STYLE_HOST));
}

TEST(DirEntry, JoinCompareAndCopy)
{
    fsystest::Root root;
    const DirEntry base(String("c:\\apps\\tool"));
    // The ".." on the right side cancels "tool" on the left, so the join resolves levels instead
    // of only appending them.
    EXPECT_EQ(Full(base + DirEntry(String("..\\lib\\x.dll"))), "C:\\apps\\lib\\x.dll");
    EXPECT_EQ(Full(DirEntry(FSYS_FLAG_RELROOT) + base), "C:\\apps\\tool");
    EXPECT_EQ(Full(base + DirEntry(String("."))), "C:\\apps\\tool");
    // A drive on the right side discards the left side entirely, even when the path after the
    // drive is relative.
    EXPECT_EQ(Full(base + DirEntry(String("d:rel"))), "D:rel");
    EXPECT_EQ(Full(base + DirEntry(String("\\top"))), "C:\\top");
    EXPECT_EQ(Full(base + DirEntry(String("e:\\x"))), "E:\\x");
    // Neither side names a drive, yet the result does: C: in this root. With a drive on the left,
    // as two lines above, that drive is kept.
    EXPECT_EQ(Full(DirEntry(String("rel")) + DirEntry(String("\\top"))), "C:\\top");
    DirEntry grow(base);
    grow += DirEntry(String("sub"));
    EXPECT_EQ(Full(grow), "C:\\apps\\tool\\sub");

    // Host style compares without regard to case, but the number of levels and the presence of a
    // root both count.
    EXPECT_TRUE(DirEntry(String("C:\\APPS\\Tool")) == base);
    EXPECT_FALSE(DirEntry(String("C:\\APPS")) == base);
    EXPECT_FALSE(DirEntry(String("apps\\tool")) == DirEntry(String("\\apps\\tool")));

    // Assigning an entry in error takes its error only.
    DirEntry target(String("c:\\keep"));
    target = DirEntry(String("c:\\..\\bad"));
    EXPECT_EQ(target.GetError(), ERRCODE_FILE_NOT_FOUND);
    EXPECT_EQ(Full(target), "C:\\keep");
    // Assigning a good entry replaces the path and also clears the error left by the failed one.
    target = base;
    EXPECT_EQ(target.GetError(), 0u);
    EXPECT_EQ(Full(target), "C:\\apps\\tool");
}

TEST(DirEntry, AbsoluteAndRelativeForms)
{
    fsystest::Root root;
    // Both steps matter to the whole test: ToAbs completes relative paths from c:\work, and ToRel
    // without an argument measures from it.
    ASSERT_TRUE(DirEntry(String("c:\\work\\deep")).MakeDir());
    ASSERT_TRUE(DirEntry(String("c:\\work")).SetCWD());

    DirEntry rel(String("deep\\f.txt"));
    EXPECT_FALSE(rel.IsAbs());
    EXPECT_TRUE(rel.ToAbs());
    EXPECT_EQ(Full(rel), "C:\\work\\deep\\f.txt");
    DirEntry up(String("..\\other"));
    EXPECT_TRUE(up.ToAbs());
    EXPECT_EQ(Full(up), "C:\\other");
    DirEntry onlyUp(String(".."));
    EXPECT_TRUE(onlyUp.ToAbs());
    EXPECT_EQ(Full(onlyUp), "C:\\");
    // "d:x" is relative to the current directory of D:, not to c:\work. Each drive has its own,
    // and here that of D: is the root.
    DirEntry drive(String("d:x"));
    EXPECT_TRUE(drive.ToAbs());
    EXPECT_EQ(Full(drive), "D:\\x");
    DirEntry rooted(String("\\r"));
    EXPECT_TRUE(rooted.ToAbs());
    EXPECT_EQ(Full(rooted), "C:\\r");

    // The leading directories match in spite of their case, and the remaining path comes back in
    // lower case. A caller who needs the original spelling has to keep it before calling ToRel.
    DirEntry inside(String("C:\\Work\\Deep\\F.TXT"));
    EXPECT_TRUE(inside.ToRel());
    EXPECT_EQ(Full(inside), "deep\\f.txt");
    // Only the root is common, so one ".." leaves work before the path goes down into other.
    DirEntry sibling(String("c:\\other\\x"));
    EXPECT_TRUE(sibling.ToRel());
    EXPECT_EQ(Full(sibling), "..\\other\\x");
    DirEntry fromRoot(String("c:\\a"));
    EXPECT_TRUE(fromRoot.ToRel(DirEntry(String("c:\\"))));
    EXPECT_EQ(Full(fromRoot), "a");
    DirEntry itself(String("c:\\work"));
    EXPECT_TRUE(itself.ToRel());
    EXPECT_EQ(itself.GetFlag(), FSYS_FLAG_RELROOT);
    DirEntry elsewhere(String("d:\\x"));
    // No relative path leads from one drive to another: the call returns FALSE and the entry stays
    // as it was.
    EXPECT_FALSE(elsewhere.ToRel());
    EXPECT_EQ(Full(elsewhere), "D:\\x");
}

TEST(DirEntry, APathAboveItsRootIsNeverMadeAbsolute)
{
    // Such a path does not parse; made absolute it would become a name below the current
    // directory of the current drive.
    fsystest::Root root;
    ASSERT_TRUE(DirEntry(String("c:\\work")).MakeDir());
    ASSERT_TRUE(DirEntry(String("c:\\work")).SetCWD());
    // The first ".." cancels inst and the second would leave the root, so the join reports the
    // same error as parsing such a text.
    const DirEntry joined = DirEntry(String("d:\\inst")) + DirEntry(String("..\\..\\e.~ko"));
    EXPECT_EQ(joined.GetError(), ERRCODE_FILE_NOT_FOUND);
    for (const DirEntry& above : {DirEntry(String("d:\\inst\\..\\..\\e.~ko")), joined,
                                  DirEntry(String("\\..\\x")), DirEntry(String("/../x"), FSYS_STYLE_BSD)})
    {
        // ToAbs works in place and the loop variable is const, so a copy is tried. After the
        // refusal it must still be one invalid level with the same text.
        DirEntry e(above);
        const std::string text = Full(e);
        EXPECT_FALSE(e.ToAbs()) << text;
        EXPECT_EQ(Full(e), text);
        EXPECT_EQ(e.Level(), 1u) << text;
        EXPECT_EQ(e.GetFlag(), FSYS_FLAG_INVALID) << text;
    }
}

TEST(DirEntry, FileOperations)
{
    fsystest::Root root;
    const DirEntry deep(String("c:\\m1\\m2\\m3"));
    EXPECT_FALSE(deep.Exists());
    // Missing parent directories are made along the way, since none of the three levels exists
    // yet.
    EXPECT_TRUE(deep.MakeDir());
    EXPECT_TRUE(deep.Exists());
    EXPECT_TRUE(deep.MakeDir()); // already there
    // With TRUE the directories above the leaf are made, as needed before a file is created there.
    EXPECT_TRUE(DirEntry(String("c:\\p1\\p2\\leaf.txt")).MakeDir(TRUE));
    EXPECT_TRUE(DirEntry(String("c:\\p1\\p2")).Exists());
    EXPECT_TRUE(DirEntry(String("q:\\")).Exists()); // roots always exist

    // The mixed case is deliberate: the searches below show which spelling an entry ends up with.
    root.Write("c/m1/Data.TXT", "d");
    DirEntry pattern(String("c:\\m1\\*.txt"));
    // On success First replaces the pattern by the name as the directory spells it; on failure the
    // pattern stays.
    EXPECT_TRUE(pattern.First());
    EXPECT_EQ(pattern.GetName(), String("Data.TXT"));
    DirEntry none(String("c:\\m1\\*.xyz"));
    EXPECT_FALSE(none.First());
    EXPECT_EQ(none.GetName(), String("*.xyz"));

    DirEntry found(String("data.txt"));
    // Empty parts of the list and directories that do not exist are passed over. A plain name
    // keeps the caller's spelling in the result, whereas the wildcard below takes the spelling
    // found.
    EXPECT_TRUE(found.Find(String(";c:\\nowhere;;c:\\m1")));
    EXPECT_EQ(Full(found), "C:\\m1\\data.txt");
    DirEntry wild(String("d*.txt"));
    EXPECT_TRUE(wild.Find(String("c:\\m1")));
    EXPECT_EQ(Full(wild), "C:\\m1\\Data.TXT");
    DirEntry rooted(String("c:\\not\\there"));
    EXPECT_TRUE(rooted.Find(String("c:\\m1"))); // accepted without looking
    DirEntry missing(String("gone.txt"));
    EXPECT_FALSE(missing.Find(String("c:\\m1;c:\\m1\\m2")));

    const DirEntry file(String("c:\\m1\\data.txt"));
    EXPECT_EQ(file.MoveTo(DirEntry(String("c:\\m1\\m2\\moved.txt"))), 0u);
    // An existing directory as the target makes the move fail; the file is not moved into it.
    EXPECT_NE(DirEntry(String("c:\\m1\\m2\\moved.txt")).MoveTo(DirEntry(String("c:\\m1\\m2\\m3"))), 0u);
    // At this point m2 still holds moved.txt and m3. They have to go first, and m2 itself is
    // needed again below.
    EXPECT_EQ(DirEntry(String("c:\\m1\\m2")).Kill(), ERRCODE_INVALID_PATH); // not empty
    EXPECT_EQ(DirEntry(String("c:\\m1\\m2\\moved.txt")).Kill(), 0u);
    EXPECT_EQ(DirEntry(String("c:\\m1\\m2\\m3")).Kill(), 0u);
    EXPECT_FALSE(DirEntry(String("c:\\m1\\m2\\m3")).Exists());
    EXPECT_EQ(DirEntry(String("c:\\m1\\x")).CopyTo(DirEntry(String("c:\\y")), 0), ERRCODE_NOT_SUPPORTED);

    // A directory that is current moves after the current directory steps aside.
    ASSERT_TRUE(DirEntry(String("c:\\m1\\m2")).SetCWD());
    EXPECT_EQ(DirEntry(String("c:\\m1\\m2")).MoveTo(DirEntry(String("c:\\m1\\renamed"))), 0u);
    EXPECT_TRUE(DirEntry(String("c:\\m1\\renamed")).Exists());
    EXPECT_FALSE(DirEntry(String("c:\\nowhere")).SetCWD());
    // The last level does not exist; with TRUE the call succeeds all the same, unlike the plain
    // call above.
    EXPECT_TRUE(DirEntry(String("c:\\m1\\renamed\\nofile")).SetCWD(TRUE));

    EXPECT_EQ(DirEntry(String("c:\\x")).GetVolume(), String("SYSTEM"));
    // A drive without a readable label and a path without a drive both give an empty text, not an
    // error.
    EXPECT_EQ(DirEntry(String("a:\\x")).GetVolume(), String(""));
    EXPECT_EQ(DirEntry(String("rel")).GetVolume(), String(""));
    EXPECT_EQ(DirEntry::GetPathStyle(String("d:")), FSYS_STYLE_FAT);
    EXPECT_EQ(DirEntry::GetPathStyle(String("prn")), FSYS_STYLE_UNKNOWN);
}

TEST(DirEntry, TemporaryNames)
{
    fsystest::Root root;
    // TEMP is overridden only while the two names are made; the optional allows the override to
    // end before the test does.
    std::optional<os2::testing::ScopedEnv> temp(std::in_place, "TEMP", "c:\\tmpdir");
    const DirEntry a = DirEntry(FSYS_FLAG_RELROOT).TempName();
    const DirEntry b = DirEntry(FSYS_FLAG_RELROOT).TempName();
    temp.reset();
    EXPECT_EQ(a.GetError(), 0u);
    // Nothing in this test makes the directory, so TempName has to create the one TEMP names.
    EXPECT_TRUE(DirEntry(String("c:\\tmpdir")).Exists());
    EXPECT_FALSE(a == b);
    const std::string name = a.GetName().GetStr();
    EXPECT_EQ(name.substr(0, 2), "lu");
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    // "lu" and ".tmp" take six characters, which leaves at most three for the part that varies.
    EXPECT_LE(name.size(), 9u);
    EXPECT_EQ(Full(a.GetPath()), "C:\\tmpdir");

    ASSERT_TRUE(DirEntry(String("c:\\work")).MakeDir());
    // The varying part takes the place of the star, and the name stays in the pattern's own
    // directory instead of going to the TEMP one.
    const DirEntry pattern = DirEntry(String("c:\\work\\setup*.log")).TempName();
    const std::string p = pattern.GetName().GetStr();
    EXPECT_EQ(p.substr(0, 5), "setup");
    EXPECT_EQ(p.substr(p.size() - 4), ".log");
    EXPECT_EQ(Full(pattern.GetPath()), "C:\\work");
}

TEST(DirEntry, ShortNames)
{
    fsystest::Root root;
    DirEntry fat(String("d:\\"));
    // The entry passed in is the directory and becomes the entry made in it. Blanks are dropped,
    // four characters of the base are kept before "~0", and "html" shrinks to "htl".
    EXPECT_TRUE(fat.MakeShortName(String("A Long Document.html"), 1));
    EXPECT_EQ(fat.GetName(), String("ALon~0.htl"));
    EXPECT_TRUE(fat.Exists());
    DirEntry again(String("d:\\"));
    // Kind 1 really created the first name, so the same long name now has to move on to "~1".
    EXPECT_TRUE(again.MakeShortName(String("A Long Document.html"), 1));
    EXPECT_EQ(again.GetName(), String("ALon~1.htl"));
    DirEntry plain(String("d:\\"));
    EXPECT_TRUE(plain.MakeShortName(String("ok.txt"), 0));
    EXPECT_EQ(plain.GetName(), String("ok.txt"));
    EXPECT_FALSE(plain.Exists()) << "kind 0 only tests";
    DirEntry reserved(String("d:\\"));
    // CON is a device name and cannot be used as it stands, so it gets a number although it is
    // short enough.
    EXPECT_TRUE(reserved.MakeShortName(String("CON"), 2));
    EXPECT_EQ(reserved.GetName(), String("CON~0"));
    // A drive that cannot take the name: no candidate passes, and that is reported.
    DirEntry notReady(String("e:\\"));
    EXPECT_FALSE(notReady.MakeShortName(String("anything.txt"), 1));
    EXPECT_EQ(Full(notReady), "E:\\");
}

TEST(DirEntry, FileUrlsParseAsPaths)
{
    // The %20 is decoded to a blank, the slash before the drive is dropped and the drive letter
    // prints in upper case.
    EXPECT_EQ(Full(DirEntry(String("file:///c:/My%20Dir/a.txt"))), "C:\\My Dir\\a.txt");
}

TEST(DirEntry, ACopyThatChangesItsChainLeavesTheOthersAsTheyWere)
{
    // Copies hold the levels above them in common until one changes them.
    fsystest::Root root;
    // A current directory two levels deep gives ToAbs something to complete the relative paths
    // below with.
    DirEntry(String("c:\\a\\b")).MakeDir();
    DirEntry(String("c:\\a\\b")).SetCWD();
    struct Change
    {
        const char* what;
        void (*apply)(DirEntry&);
    } changes[] = {
        {"ToAbs", [](DirEntry& e) { e.ToAbs(); }},
        {"ToRel", [](DirEntry& e) { e.ToRel(DirEntry(String("c:\\a"))); }},
        {"CutName", [](DirEntry& e) { e.CutName(); }},
        {"CutRelParents", [](DirEntry& e) { e.CutRelParents(); }},
        {"+=", [](DirEntry& e) { e += DirEntry(String("x\\y")); }},
        {"+= root", [](DirEntry& e) { e += DirEntry(String("\\x")); }},
        {"SetName", [](DirEntry& e) { e.SetName(String("z")); }},
        {"assign", [](DirEntry& e) { e = DirEntry(String("d:\\other\\path")); }},
    };
    // Every change runs on every path shape, 48 pairs in all. Some pairs may change nothing; what
    // counts is that the other entries never follow.
    for (const char* path : {"p\\q\\r", "..\\..\\p\\q", "c:\\p\\q\\r", "c:\\p\\..\\q", "c:r\\s", "\\p\\q"})
        for (const Change& c : changes)
        {
            const DirEntry original{String(path)};
            const std::string before = Full(original);
            DirEntry copy(original);
            // Copied from the copy, so three entries stem from one chain before the first change.
            DirEntry other = copy;
            c.apply(copy);
            EXPECT_EQ(Full(original), before) << path << " " << c.what;
            EXPECT_EQ(Full(other), before) << path << " " << c.what;
            // And the other way round: the changed copy's chain is its own.
            const std::string changed = Full(copy);
            // Now the changes come from the other side: other gets the same change and a temporary
            // copy of original loses its leaf, and copy must keep its text.
            c.apply(other);
            DirEntry(original).CutName();
            EXPECT_EQ(Full(copy), changed) << path << " " << c.what;
        }
}

TEST(DirEntry, DeepPathsNeedNoDeepStack)
{
    // 32,000 levels: the longest path text a String holds (64 KB). Parsed, printed, joined,
    // copied and destroyed on a small stack, without a frame per level.
    constexpr int kDepth = 32000;
    // The drive is in upper case because that is how it is printed, so the text can be compared
    // directly. It reaches 2 + 2 * 32000 = 64002 characters.
    std::string text = "C:";
    for (int i = 0; i < kDepth; ++i)
        text += "\\d";
    ASSERT_TRUE(os2::testing::OnSmallStack(
        [&]
        {
            const DirEntry deep{String(text.c_str())};
            EXPECT_EQ(deep.GetError(), 0u);
            // The root of the drive counts as one level on top of the 32,000 names.
            EXPECT_EQ(deep.Level(), kDepth + 1);
            EXPECT_EQ(Full(deep), text);
            std::string bsd = text;
            std::replace(bsd.begin(), bsd.end(), '\\', '/');
            EXPECT_EQ(Full(deep, FSYS_STYLE_BSD), bsd);
            DirEntry other(deep);
            // The ".." cancels the last "d", so only the final character of the text differs.
            other += DirEntry(String("..\\x"));
            EXPECT_EQ(Full(other), text.substr(0, text.size() - 1) + "x");
            EXPECT_TRUE(DirEntry(String(Full(other).c_str())) == other);
            // Shortened, the drive and as many of the last levels as the length leaves.
            EXPECT_EQ(std::string(deep.GetFull(FSYS_STYLE_HOST, FALSE, 12).GetStr()),
                      "C:\\...\\d\\d\\d\\d\\d\\d");
        }));
}

TEST(DirEntry, DeepDirectoriesAreMadeWithoutADeepStack)
{
    // Every level up to the longest path the file system takes is made, top down; the first one
    // past it fails the call.
    fsystest::Root root;
    std::string text = "c:";
    // The text grows to 4002 characters, well past what the file system takes, so the call must
    // fail part of the way down.
    for (int i = 0; i < 2000; ++i)
        text += "\\d";
    ASSERT_TRUE(os2::testing::OnSmallStack([&] { EXPECT_FALSE(DirEntry(String(text.c_str())).MakeDir()); }));
    // The levels made before the failure stay. Cuts at 200 and 240 fall after a whole "\d", giving
    // 99 and 119 levels, and FileStat confirms that each is a directory and not merely present.
    EXPECT_TRUE(FileStat(DirEntry(String(text.substr(0, 200).c_str()))).IsKind(FSYS_KIND_DIR));
    ASSERT_TRUE(os2::testing::OnSmallStack(
        [&] { EXPECT_TRUE(DirEntry(String(text.substr(0, 240).c_str())).MakeDir()); }));
    EXPECT_TRUE(FileStat(DirEntry(String(text.substr(0, 240).c_str()))).IsKind(FSYS_KIND_DIR));
}
