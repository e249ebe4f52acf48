// The object kinds' own rules: styles, selection and sizes, paths and names, type identity.
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoProcedure.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoUnixHardLink.h"
#include "setup/script/tests/KoScriptTestSupport.h"
#include "tools/fs/DirEntry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using kotest::Ids;
using kotest::Loaded;
using kotest::RecordingBuilder;
using tools::Std;

// FONT takes back PACKED and UNPACKED cancels what PACKED set, so in A the list ends with the FONT
// bit alone. In B the order is reversed and PACKED survives its UNPACKED. The second Styles line
// of B adds README to the kept bits rather than replacing them, which gives PACKED and README
// together.
TEST(KoObjectKinds, FileStylesAccumulateInOrder)
{
    Loaded s("File A\n    Styles = (PACKED, UNPACKED, FONT);\nEnd\n"
             "File B\n    Styles = (UNPACKED, PACKED);\n    Styles = README;\nEnd\n");
    EXPECT_EQ(s.Get<KoFile>("A")->GetStyles().GetBits(), KO_FILE_FONT);
    EXPECT_EQ(s.Get<KoFile>("B")->GetStyles().GetBits(), KO_FILE_PACKED | KO_FILE_README);
}

TEST(KoObjectKinds, SelectionAndSizesFollowTheTree)
{
    // The sizes 1, 20, 300 and 4000 each fill their own decimal digit, so a sum tells which files
    // were counted: 4021 is F1, F2 and F4. F1 and F2 lie in a plain directory, F3 in a workstation
    // directory and F4 in the predefined system directory. R holds F1, A holds F2 and F4, B holds
    // F3, and BB below B has no files.
    Loaded s(
        "DataCarrier C\nEnd\n"
        "Directory D\n    HostName = \"D\";\nEnd\n"
        "Directory W\n    HostName = \"W\";\n    Styles = WORKSTATION;\nEnd\n"
        "File F1\n    Name = \"1\";\n    Dir = D;\n    Carrier = C;\n    Size = 1;\nEnd\n"
        "File F2\n    Name = \"2\";\n    Dir = D;\n    Carrier = C;\n    Size = 20;\nEnd\n"
        "File F3\n    Name = \"3\";\n    Dir = W;\n    Carrier = C;\n    Size = 300;\nEnd\n"
        "File F4\n    Name = \"4\";\n    Dir = PD_OSSYSTEMDIR;\n    Carrier = C;\n    Size = 4000;\nEnd\n"
        "Module R\n    Name = \"r\";\n    Default = NO;\n    Minimal = NO;\n    Files = F1;\nEnd\n"
        "Module A\n    ParentID = R;\n    Name = \"a\";\n    Minimal = YES;\n    Files = (F2, F4);\nEnd\n"
        "Module B\n    ParentID = R;\n    Name = \"b\";\n    Default = YES;\n    Installed = YES;\n"
        "    Files = F3;\nEnd\n"
        "Module BB\n    ParentID = B;\n    Name = \"bb\";\nEnd\n");
    // The sums and selections below describe the complete tree, so a script that did not load ends
    // the test here.
    ASSERT_TRUE(s.ok);
    KoModule* r = s.Get<KoModule>("R");
    KoModule* a = s.Get<KoModule>("A");
    KoModule* b = s.Get<KoModule>("B");
    KoModule* bb = s.Get<KoModule>("BB");

    // Type 0 counts the whole tree whatever the modules' flags say: 1 + 20 + 300 + 4000.
    EXPECT_EQ(r->GetSize(0, false, false), 4321u);
    // The root counts as minimal and default for having no parent.
    EXPECT_EQ(r->GetSize(1, false, false), 4021u);
    // Type 2 takes the default modules: F1 of the root and F3 of B. A sets no Default, so its 4020
    // drops out.
    EXPECT_EQ(r->GetSize(2, false, false), 301u);
    // The second argument narrows the sum to files in system directories, which leaves F4.
    EXPECT_EQ(r->GetSize(0, true, false), 4000u);
    // The third argument narrows it to what a workstation needs: F3 in the workstation directory,
    // and F4 as well, because a system directory counts here too. The 21 in the plain directory D
    // drop out.
    EXPECT_EQ(r->GetSize(0, false, true), 4300u);
    // BB names no files and has no submodules, so there is nothing in it to install.
    EXPECT_FALSE(bb->HasContent());
    EXPECT_TRUE(b->HasContent());

    // R is selected although it says Default = NO, by the same rule for a root as in the sizes. BB
    // does not inherit the default of its parent B.
    r->Select(KO_SELECT_DEFAULT);
    EXPECT_TRUE(r->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(bb->IsSelected());
    // Types 3 and 4 depend on the selection made just above. R and B are selected, but B is marked
    // as installed, so type 3 gives the 1 of R and type 4 the 300 of B.
    EXPECT_EQ(r->GetSize(3, false, false), 1u);
    EXPECT_EQ(r->GetSize(4, false, false), 300u);

    r->Select(KO_SELECT_MINIMAL);
    EXPECT_TRUE(r->IsSelected() && a->IsSelected() && !b->IsSelected());
    // The root gets no exception here: R is not marked as installed, so it loses its selection
    // while B below it gains one. The walk must therefore go on below a module that is not
    // selected.
    r->Select(KO_SELECT_INSTALLED);
    EXPECT_TRUE(!r->IsSelected() && !a->IsSelected() && b->IsSelected());
    // This leaves the whole tree selected, which the next step needs in order to show that A keeps
    // its selection when R alone is cleared.
    r->Select(KO_SELECT_ALL_TREE);
    EXPECT_TRUE(r->IsSelected() && a->IsSelected() && bb->IsSelected());
    // Types 0 and 1 leave the submodules alone.
    r->Select(KO_SELECT_NONE);
    EXPECT_TRUE(!r->IsSelected() && a->IsSelected());
    // The tree is cleared first, so that a selected B can come just from its own call, and BB
    // shows that this call stays with B.
    r->Select(KO_SELECT_NONE_TREE);
    b->Select(KO_SELECT_ALL);
    EXPECT_TRUE(!r->IsSelected() && b->IsSelected() && !bb->IsSelected());
    // A type outside the known ones clears the selection and goes down the tree: B, selected two
    // lines above, is clear after a call on R.
    r->Select(99);
    EXPECT_FALSE(b->IsSelected());
}

TEST(KoObjectKinds, PathsAndNames)
{
    // NOPARENT has a path of its own, SUB hangs below a predefined directory, and DOS has a
    // DosName but no HostName. E is a registry item without a Subkey, placed between K and X to
    // show that an empty level leaves no doubled backslash.
    Loaded s("Directory NOPARENT\n    HostName = \"C:\\OFFICE\";\nEnd\n"
             "Directory SUB\n    ParentID = PD_PROGDIR;\n    HostName = \"SUB\";\nEnd\n"
             "Directory DOS\n    ParentID = NOPARENT;\n    DosName = \"BIN\\TOOLS\";\nEnd\n"
             "RegistryItem K\n    ParentID = PD_HKEY_USERS;\n    Subkey = \"Software\";\nEnd\n"
             "RegistryItem E\n    ParentID = K;\nEnd\n"
             "RegistryItem X\n    ParentID = E;\n    Subkey = \"X\";\nEnd\n");
    EXPECT_EQ(Std(s.Get<KoDirectory>("NOPARENT")->GetFullPath()), "C:\\OFFICE");
    // The predefined parent adds nothing to the path, so what remains is relative to it.
    EXPECT_EQ(Std(s.Get<KoDirectory>("SUB")->GetFullPath()), "SUB");
    // A FAT name is read as the FAT style writes it, in lower case.
    EXPECT_EQ(Std(s.Get<KoDirectory>("DOS")->GetName()), "C:\\OFFICE\\bin\\tools");
    // Without a Subkey the item stands for the key of its parent.
    EXPECT_EQ(Std(s.Get<KoRegistryItem>("E")->GetKeyPath()), "Software");
    EXPECT_EQ(Std(s.Get<KoRegistryItem>("X")->GetKeyPath()), "Software\\X");
    // The predefined root key is left out of the key path and comes first in the name, separated
    // by two slashes.
    EXPECT_EQ(Std(s.Get<KoRegistryItem>("X")->GetName()), "HKEY_USERS//Software\\X");

    // An absent part of a name is empty text.
    RecordingBuilder builder("");
    // From here on the objects are made directly instead of being loaded, since a script could
    // fail its checks before a name was asked for. They have no parent, directory or profile set.
    KoDirectory empty(String("EMPTY"), &builder);
    EXPECT_EQ(Std(empty.GetFullPath()), "");
    KoFile file(String("F"), &builder);
    file.SetString(String("Name"), String("a.txt"));
    // The separator stays even when the directory before it is absent, so the name still shows
    // where the missing part would be.
    EXPECT_EQ(Std(file.GetName()), "//a.txt");
    KoUnixHardLink link(String("L"), &builder);
    link.SetString(String("Name"), String("b"));
    EXPECT_EQ(Std(link.GetName()), "//b");
    KoProfileItem item(String("I"), &builder);
    item.SetString(String("Section"), String("S"));
    item.SetString(String("Key"), String("K"));
    // Section and key follow each other with no separator between them, so S and K give SK.
    EXPECT_EQ(Std(item.GetName()), "//SK");
    KoProfile profile(String("P"), &builder);
    EXPECT_EQ(Std(profile.GetName()), "//");
    KoFolderItem folderItem(String("FI"), &builder);
    folderItem.SetString(String("Os2ID"), String("<X>"));
    // No Name is set here, and the OS/2 object id takes its place after the separator.
    EXPECT_EQ(Std(folderItem.GetName()), "//<X>");
    KoRegistryItem orphan(String("R"), &builder);
    EXPECT_EQ(Std(orphan.GetName()), "//");
    // Asking for a name with missing parts is not an error, so none of the calls above may report
    // one.
    EXPECT_TRUE(builder.errors.empty());
}

TEST(KoObjectKinds, FoldersTemplatesAndCarriers)
{
    RecordingBuilder builder("");
    KoFolder folder(String("F"), &builder);
    // The count does not go below zero, and the surplus is forgotten: after this call, adding 2
    // and taking 1 gives 1, where a remembered -1 would give 0.
    folder.AddItemCount(-1);
    EXPECT_EQ(folder.GetItemCount(), 0);
    folder.AddItemCount(2);
    folder.AddItemCount(-1);
    EXPECT_EQ(folder.GetItemCount(), 1);

    // On Windows a folder needs only its name; on OS/2 also its object id.
    for (LONG os : {KO_OS_WINDOWS, KO_OS_OS2})
    {
        Loaded s("Folder F\n    Name = \"Office\";\nEnd\n", os);
        EXPECT_EQ(s.ok, os == KO_OS_WINDOWS) << os;
    }

    // Neither template names a module. T2 belongs to M through its class OWNED, while T1 uses a
    // class without a module and so must not show up in M.
    Loaded s("Module M\n    Name = \"m\";\nEnd\n"
             "File ICON\nEnd\n"
             "Os2Class FREE\n    Name = \"Free\";\nEnd\n"
             "Os2Class OWNED\n    Name = \"Owned\";\n    ModuleID = M;\nEnd\n"
             "Os2Template T1\n    ID = \"t1\";\n    Os2ClassID = FREE;\n    Icon = ICON;\nEnd\n"
             "Os2Template T2\n    ID = \"t2\";\n    Os2ClassID = OWNED;\n    Icon = ICON;\nEnd\n"
             "DataCarrier CD1\n    Type = CD;\n    Type = DISKETTE;\n    Type = CD;\nEnd\n");
    EXPECT_EQ(Ids(s.Get<KoModule>("M")->GetOs2Templates()), std::vector<std::string>{"T2"});
    EXPECT_EQ(Ids(s.Get<KoModule>("M")->GetOs2Classes()), std::vector<std::string>{"OWNED"});
    // Unlike Styles, a repeated Type does not add up: CD, DISKETTE, CD leaves the single kind CD.
    EXPECT_EQ(s.Get<KoDataCarrier>("CD1")->GetType(), KO_CARRIER_CD);
}

TEST(KoObjectKinds, EveryKindHasItsOwnTypeIdentity)
{
    RecordingBuilder builder("");
    // Declared after the builder, so the objects are destroyed first and the builder they were
    // given outlives them. A new object kind needs a line of its own below to take part in the
    // comparison.
    std::vector<std::unique_ptr<KoObject>> objects;
    objects.emplace_back(new KoDataCarrier(String("1"), &builder));
    objects.emplace_back(new KoDirectory(String("2"), &builder));
    objects.emplace_back(new KoFile(String("3"), &builder));
    objects.emplace_back(new KoFolder(String("4"), &builder));
    objects.emplace_back(new KoFolderItem(String("5"), &builder));
    objects.emplace_back(new KoProfile(String("6"), &builder));
    objects.emplace_back(new KoProfileItem(String("7"), &builder));
    objects.emplace_back(new KoProcedure(String("8"), &builder));
    objects.emplace_back(new KoModule(String("9"), &builder));
    objects.emplace_back(new KoRegistryItem(String("10"), &builder));
    objects.emplace_back(new KoRegistryArea(String("11"), &builder));
    objects.emplace_back(new KoOs2Class(String("12"), &builder));
    objects.emplace_back(new KoOs2Creator(String("13"), &builder));
    objects.emplace_back(new KoOs2Template(String("14"), &builder));
    objects.emplace_back(new KoUnixHardLink(String("15"), &builder));
    objects.emplace_back(new KoInstallation(String("16"), &builder));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        EXPECT_TRUE(objects[i]->IsA(&KoObject::CreateType));
        // Each object is asked about the type of each other one, 256 pairs in all. Just the pairs
        // with i == j may match, so no two kinds share an identity and none counts as a special
        // form of another.
        for (size_t j = 0; j < objects.size(); ++j)
            EXPECT_EQ(objects[i]->IsA(objects[j]->Type()), i == j) << i << " " << j;
    }
}

TEST(KoObjectKinds, DeepDirectoryChainsNeedNoDeepStack)
{
    // A hostile script may chain directories as deep as it likes; the tree queries walk it
    // without a stack frame per level, here 20,000 levels on a small stack.
    RecordingBuilder builder("");
    constexpr int kDepth = 20000;
    std::vector<std::unique_ptr<KoDirectory>> chain;
    chain.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i)
    {
        // The ids D0, D1 and so on keep the directories apart. The vector owns them, and the links
        // between them are plain pointers.
        chain.push_back(std::make_unique<KoDirectory>(String("D") + String(static_cast<LONG>(i)), &builder));
        if (i != 0)
        {
            // Both directions have to be linked: the path is made by going up through ParentID,
            // and the workstation question goes down through the subdirectories.
            chain[i]->SetId(String("ParentID"), chain[i - 1].get());
            chain[i - 1]->AddSubdirectory(chain[i].get());
        }
    }
    // The other levels have no name and add nothing, so the path of the last directory is that of
    // the first, although it is found 19,999 levels further up.
    chain[0]->SetString(String("HostName"), String("TOP"));
    ASSERT_TRUE(kotest::OnSmallStack(
        [&]
        {
            EXPECT_EQ(Std(chain.back()->GetFullPath()), "TOP");
            // Asked before the style is set, so that the same question below must give a new
            // answer instead of repeating this one.
            EXPECT_FALSE(chain.front()->IsWorkstationDir());
            chain.back()->SetString(String("Styles"), String("WORKSTATION"));
            EXPECT_TRUE(chain.front()->IsWorkstationDir());
            // This question goes up the chain instead, and no directory in it is a system
            // directory.
            EXPECT_FALSE(chain.back()->IsSystemDir());
        }));
    EXPECT_TRUE(builder.errors.empty());
}

TEST(KoObjectKinds, EveryPathOfADeepChainIsMadeOnce)
{
    // Every directory of a chain 1,000 levels deep is asked for its path, as a merge asks every
    // object for its name: made anew from the top each time, that took minutes. A new name or
    // parent anywhere is seen by the paths below it.
    RecordingBuilder builder("");
    constexpr int kDepth = 1000;
    std::vector<std::unique_ptr<KoDirectory>> chain;
    // Just the links upwards are set, since a path needs no others. The last path is 6 characters
    // for the top and 2 for each of 999 levels, 2004 in all, and must not be cut.
    for (int i = 0; i < kDepth; ++i)
    {
        chain.push_back(std::make_unique<KoDirectory>(String("D") + String(static_cast<LONG>(i)), &builder));
        chain[i]->SetString(String("HostName"), String(i == 0 ? "C:\\TOP" : "d"));
        if (i != 0)
            chain[i]->SetId(String("ParentID"), chain[i - 1].get());
    }
    const auto start = std::chrono::steady_clock::now();
    std::string expected = "C:\\TOP";
    // Going from the top down lets each path be its parent's kept path plus one name, about 1,000
    // joins. Starting from the top each time would take 499,500.
    for (int i = 0; i < kDepth; ++i)
    {
        if (i != 0)
            expected += "\\d";
        ASSERT_EQ(Std(chain[i]->GetFullPath()), expected);
    }
    // The limit is wide on purpose, so that a slow machine passes and repeated work from the top
    // does not.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
    // Level 3 was asked above and has a kept path. The new name two levels above it must make that
    // path invalid.
    chain[1]->SetString(String("HostName"), String("e"));
    EXPECT_EQ(Std(chain[3]->GetFullPath()), "C:\\TOP\\e\\d\\d");
    // Level 3 now hangs directly below the top, so level 4 loses the levels 1 and 2 from its path.
    // Level 2 is not below the moved directory and keeps the path through e.
    chain[3]->SetId(String("ParentID"), chain[0].get());
    EXPECT_EQ(Std(chain[4]->GetFullPath()), "C:\\TOP\\d\\d");
    EXPECT_EQ(Std(chain[2]->GetFullPath()), "C:\\TOP\\e\\d");
    EXPECT_TRUE(builder.errors.empty());
}

TEST(KoObjectKinds, AChainsPathIsTheJoinOfItsLevels)
{
    // Plain names are added to a kept path as text; every kind of name at every level gives
    // what joining the levels as path objects gives.
    os2::testing::FreshRoot root;
    // Absolute paths, bare drives, a share, dots, several levels in one name, special characters
    // and an overlong name: those which cannot simply be appended with a backslash must take the
    // way over path objects. The 21 names in three places give 9,261 chains.
    const std::string names[] = {
        "",      "C:\\",  "c:",  "C:\\TOP", "\\",     "\\root",     "\\\\srv\\share",
        "a",     "a b.c", ".",   "..",      "..\\..", "x\\y",       "d:z",
        "e:\\f", "p*q",   "s;t", "u/v",     "w:",     "http://h/p", std::string(260, 'n')};
    RecordingBuilder builder("");
    for (const std::string& top : names)
        for (const std::string& middle : names)
            for (const std::string& leaf : names)
            {
                // New directories for each chain, so that no kept path comes from the previous
                // one. The parents are declared first and so outlive the directories that point to
                // them.
                KoDirectory a(String("A"), &builder), b(String("B"), &builder), c(String("C"), &builder);
                a.SetString(String("HostName"), String(top.c_str()));
                b.SetString(String("HostName"), String(middle.c_str()));
                c.SetString(String("HostName"), String(leaf.c_str()));
                b.SetId(String("ParentID"), &a);
                c.SetId(String("ParentID"), &b);
                // This is the reference: path and name are read as path objects, joined, and
                // written as text again in the style of the host.
                auto join = [](const String& path, const std::string& name)
                {
                    return (DirEntry(path, FSYS_STYLE_HOST) + DirEntry(String(name.c_str()), FSYS_STYLE_HOST))
                        .GetFull(FSYS_STYLE_HOST, FALSE, FSYS_MAXFULL);
                };
                // The levels are joined from the top down and pass through text in between, since
                // a directory also starts from the text of its parent's path.
                const String joined = join(join(String(top.c_str()), middle), leaf);
                ASSERT_EQ(Std(c.GetFullPath()), Std(joined)) << top << " | " << middle << " | " << leaf;
                // The first call may make the path and the second may take the kept one, so both
                // have to agree.
                ASSERT_EQ(Std(c.GetFullPath()), Std(joined)) << "asked again";
            }
}

TEST(KoObjectKinds, SystemDirectoryAnswersFollowEveryNewParent)
{
    // The answer for a chain is kept once asked; a directory taking another parent anywhere
    // makes every chain ask again.
    RecordingBuilder builder("");
    // SYS is made with both flags set and answers as a system directory by itself, without a
    // parent. It and PLAIN are declared before the directories that will point to them.
    KoDirectory system(String("SYS"), &builder, true, true), plain(String("PLAIN"), &builder);
    KoDirectory middle(String("MID"), &builder), leaf(String("LEAF"), &builder),
        other(String("OTHER"), &builder);
    leaf.SetId(String("ParentID"), &middle);
    middle.SetId(String("ParentID"), &plain);
    // Asking here is what gives both chains an answer to keep. Without these two calls the change
    // below would prove nothing.
    EXPECT_FALSE(leaf.IsSystemDir());
    EXPECT_FALSE(middle.IsSystemDir());
    // Just the parent of MID changes, and LEAF is not touched, yet the answer of LEAF has to
    // change with it.
    middle.SetId(String("ParentID"), &system);
    EXPECT_TRUE(leaf.IsSystemDir());
    EXPECT_TRUE(middle.IsSystemDir());
    EXPECT_FALSE(other.IsSystemDir());
    // The way back is checked too, so a kept yes is dropped just as a kept no is.
    middle.SetId(String("ParentID"), &plain);
    EXPECT_FALSE(leaf.IsSystemDir());
    EXPECT_TRUE(system.IsSystemDir());
}

TEST(KoObjectKinds, DeepModuleTreesNeedNoDeepStack)
{
    RecordingBuilder builder("");
    KoDataCarrier carrier(String("C"), &builder);
    KoDirectory dir(String("D"), &builder);
    dir.SetString(String("HostName"), String("D"));
    KoFile file(String("F"), &builder);
    file.SetInteger(String("Size"), 7);
    file.SetId(String("Dir"), &dir);
    // 20,000 levels, selected and measured on a small stack.
    constexpr int kDepth = 20000;
    std::vector<std::unique_ptr<KoModule>> chain;
    chain.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i)
    {
        chain.push_back(std::make_unique<KoModule>(String("M") + String(static_cast<LONG>(i)), &builder));
        if (i != 0)
        {
            // As with the directories, the parent link and the list of submodules are set
            // separately. Selecting and measuring go down from the first module, so they depend on
            // the list.
            chain[i]->SetId(String("ParentID"), chain[i - 1].get());
            chain[i - 1]->AddSubmodule(chain[i].get());
        }
    }
    // The last module alone has a file and is marked as minimal, so a walk that stops early finds
    // neither.
    chain.back()->SetId(String("Files"), &file);
    chain.back()->SetString(String("Minimal"), String("YES"));
    ASSERT_TRUE(kotest::OnSmallStack(
        [&]
        {
            chain.front()->Select(KO_SELECT_MINIMAL);
            EXPECT_TRUE(chain.front()->IsSelected());
            // The modules in between are not minimal. The walk passes through them unselected and
            // still reaches the last one.
            EXPECT_FALSE(chain[1]->IsSelected());
            EXPECT_TRUE(chain.back()->IsSelected());
            EXPECT_EQ(chain.front()->GetSize(1, false, false), 7u);
            // The file lies in a plain directory, which is neither a workstation nor a system
            // directory, so its 7 bytes are not counted.
            EXPECT_EQ(chain.front()->GetSize(0, false, true), 0u);
        }));
    EXPECT_TRUE(builder.errors.empty());
}
