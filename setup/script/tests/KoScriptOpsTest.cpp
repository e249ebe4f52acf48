// Whole-script operations on small trees: prefixing identifiers, merging a newer script into an
// installed one, pruning the module tree and renaming the self-update copy of setup.
#include "setup/script/KoScriptWriter.h"
#include "setup/script/tests/KoScriptCompare.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

using kotest::Ids;
using kotest::Loaded;
using tools::Std;

namespace
{
const char kInstalled[] = R"(Installation INSTALLATION
    Mode = STANDALONE;
End
DataCarrier C
    Name = "C";
End
Directory D
    HostName = "LU";
End
File F1
    Name = "lu.exe";
    Dir = D;
    Carrier = C;
End
File F_KEEP
    Name = "old.dll";
    Dir = D;
    Carrier = C;
End
File F_INI
    Name = "lu.ini";
    Dir = D;
    Carrier = C;
End
Module ROOT
    Name = "Old";
    Files = (F1, F_KEEP, F_INI);
End
Module SUB
    ParentID = ROOT;
    Name = "Sub";
    Installed = YES;
End
Profile PRF
    ModuleID = SUB;
    Name = "lu.ini";
    Dir = D;
End
Profile PRF_KEEP
    ModuleID = SUB;
    Name = "keep.ini";
    Dir = D;
End
)";

// The new script has lu.exe again, and a profile lu.ini where the old script has a file lu.ini.
const char kNew[] = R"(DataCarrier C
    Name = "C";
End
Directory D
    HostName = "LU";
End
File F1
    Name = "lu.exe";
    Dir = D;
    Carrier = C;
End
Module NEWROOT
    Name = "New";
    Files = F1;
End
Profile PRF
    ModuleID = NEWROOT;
    Name = "lu.ini";
    Dir = D;
End
)";
} // namespace

TEST(KoScriptOps, PrefixIdsKeepsPredefinedIdentifiers)
{
    Loaded s(kInstalled);
    ASSERT_TRUE(s.ok);
    KoObject* f1 = s.script.Find(String("F1"));
    KoObject* osDir = s.script.Find(String("PREDEFINED_OSDIR"));
    const ULONG count = s.script.GetObjects().GetCount();
    s.script.PrefixIds(String("NS_"));
    EXPECT_EQ(s.script.Find(String("F1")), nullptr);
    EXPECT_EQ(s.script.Find(String("NS_F1")), f1);
    EXPECT_EQ(Std(f1->GetId()), "NS_F1");
    EXPECT_EQ(s.script.Find(String("PREDEFINED_OSDIR")), osDir);
    EXPECT_EQ(s.script.GetObjects().GetCount(), count);
    // An object whose prefixed identifier a predefined object holds keeps its own.
    Loaded t("Directory OSDIR\n HostName = \"x\";\nEnd\n");
    KoObject* dir = t.script.Find(String("OSDIR"));
    KoObject* predefined = t.script.Find(String("PREDEFINED_OSDIR"));
    const ULONG before = t.script.GetObjects().GetCount();
    t.script.PrefixIds(String("PREDEFINED_"));
    EXPECT_EQ(t.script.Find(String("OSDIR")), dir);
    EXPECT_EQ(t.script.Find(String("PREDEFINED_OSDIR")), predefined);
    EXPECT_EQ(t.script.GetObjects().GetCount(), before);
}

TEST(KoScriptOps, MergeReplacesAndDropsCounterpartsOfTheSameKind)
{
    Loaded installed(kInstalled);
    Loaded fresh(kNew);
    ASSERT_TRUE(installed.ok && fresh.ok);
    KoFile* oldF1 = installed.Get<KoFile>("F1");
    KoFile* newF1 = fresh.Get<KoFile>("F1");
    KoModule* root = installed.script.GetRootModule();
    KoModule* newRoot = fresh.script.GetRootModule();
    installed.script.Merge(fresh.script);

    EXPECT_EQ(Std(oldF1->GetId()), "NS_F1");
    // lu.exe is the new script's file now, at the end of the list; the file lu.ini stays, since
    // the new script's lu.ini is a profile.
    EXPECT_EQ(Ids(root->GetFiles()), (std::vector<std::string>{"NS_F_KEEP", "NS_F_INI", "F1"}));
    EXPECT_EQ(root->GetFiles().GetObject(2), newF1);
    EXPECT_EQ(oldF1->GetOwnerCount(), 0u);
    EXPECT_EQ(newF1->GetOwnerCount(), 2u);
    // The old profile with a counterpart is dropped; the other stays.
    EXPECT_EQ(Ids(installed.Get<KoModule>("NS_SUB")->GetProfiles()), std::vector<std::string>{"NS_PRF_KEEP"});
    EXPECT_EQ(Ids(root->GetSubmodules()), (std::vector<std::string>{"NS_SUB", "NEWROOT"}));
    EXPECT_EQ(newRoot->GetParent(), root);

    // The merged tree is written with the identifiers of both scripts and reads back.
    LuMemoryStream out(1024, 1024);
    KoScriptWriter writer(out);
    ASSERT_TRUE(writer.Write(installed.script));
    out.Flush();
    Loaded again(std::string(out.GetData(), out.GetEndOfData()));
    EXPECT_TRUE(again.ok) << (again.builder.errors.empty() ? "" : again.builder.errors[0]);
    EXPECT_EQ(Ids(again.script.GetRootModule()->GetSubmodules()),
              (std::vector<std::string>{"NS_SUB", "NEWROOT"}));
    EXPECT_EQ(Ids(again.script.GetRootModule()->GetFiles()),
              (std::vector<std::string>{"NS_F_KEEP", "NS_F_INI", "F1"}));
}

TEST(KoScriptOps, WithoutRootModuleNothingHappens)
{
    Loaded installed(kInstalled);
    Loaded noRoot("File F1\n Name = \"lu.exe\";\nEnd\n");
    installed.Get<KoModule>("SUB")->SetInstalled(true);
    installed.script.Merge(noRoot.script);
    noRoot.script.Merge(installed.script);
    EXPECT_NE(installed.script.Find(String("F1")), nullptr); // not prefixed
    EXPECT_NE(noRoot.script.Find(String("F1")), nullptr);
    EXPECT_EQ(Ids(installed.script.GetRootModule()->GetSubmodules()), std::vector<std::string>{"SUB"});
    noRoot.script.PruneModules();
    EXPECT_FALSE(noRoot.script.RenameSetupExe());
    installed.script.Merge(installed.script);
    EXPECT_NE(installed.script.Find(String("F1")), nullptr);
}

TEST(KoScriptOps, PruneKeepsWhatLeadsToInstalledModules)
{
    Loaded s(R"(Module ROOT
    Name = "R";
    Installed = YES;
End
Module A
    ParentID = ROOT;
    Name = "A";
    Installed = YES;
End
Module B
    ParentID = ROOT;
    Name = "B";
End
Module C
    ParentID = ROOT;
    Name = "C";
End
Module D
    ParentID = C;
    Name = "D";
    Installed = YES;
End
Module E
    ParentID = C;
    Name = "E";
End
)");
    ASSERT_TRUE(s.ok);
    s.script.PruneModules();
    KoModule* root = s.script.GetRootModule();
    EXPECT_EQ(Ids(root->GetSubmodules()), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Ids(s.Get<KoModule>("C")->GetSubmodules()), std::vector<std::string>{"D"});
    for (const char* id : {"ROOT", "A", "B", "C", "D", "E"})
        EXPECT_FALSE(s.Get<KoModule>(id)->IsInstalled()) << id;
    // Nothing installed: only the root is left.
    s.script.PruneModules();
    EXPECT_EQ(root->GetSubmodules().Count(), 0u);
}

TEST(KoScriptOps, RenameSetupExeInTheRootModulesArchives)
{
    Loaded s(R"(File Z1
    Name = "a.zip";
    Contains = ("a.exe");
End
File Z2
    Name = "b.zip";
    Contains = ("b.exe", "SETUP_.EXE", "setup_.exe");
End
Module ROOT
    Name = "R";
    Files = (Z1, Z2);
End
)");
    auto names = [&](const char* id)
    {
        std::vector<std::string> list;
        Container& contains = s.Get<KoFile>(id)->GetContains();
        for (ULONG i = 0; i < contains.Count(); ++i)
            list.push_back(Std(*static_cast<String*>(contains.GetObject(i))));
        return list;
    };
    EXPECT_EQ(names("Z2"), (std::vector<std::string>{"SETUP_.EXE", "setup_.exe", "b.exe"}));
    EXPECT_TRUE(s.script.RenameSetupExe());
    // The new name goes in at the list's current position, as every added name does.
    EXPECT_EQ(names("Z2"), (std::vector<std::string>{"setup_.exe", "setup.exe", "b.exe"}));
    EXPECT_EQ(names("Z1"), std::vector<std::string>{"a.exe"});
    EXPECT_TRUE(s.script.RenameSetupExe());
    EXPECT_FALSE(s.script.RenameSetupExe());
}

TEST(KoScriptOps, DeepModuleTreesNeedNoDeepStack)
{
    // A chain of 20,000 modules, pruned and merged on a small stack; its last module holds the
    // only installed mark and a file that the newer script replaces.
    constexpr int kDepth = 20000;
    std::string text = "DataCarrier C\n Name = \"C\";\nEnd\nDirectory D\n HostName = \"LU\";\nEnd\n"
                       "File F\n Name = \"lu.exe\";\n Dir = D;\n Carrier = C;\nEnd\n"
                       "Module M0\n Name = \"M\";\nEnd\n";
    for (int i = 1; i < kDepth; ++i)
    {
        text += "Module M" + std::to_string(i) + "\n ParentID = M" + std::to_string(i - 1) +
                ";\n Name = \"M\";\n";
        if (i == kDepth - 1)
            text += " Installed = YES;\n Files = (F);\n";
        text += "End\n";
    }
    Loaded installed(text.c_str());
    ASSERT_TRUE(installed.ok);
    KoModule* deepest = installed.Get<KoModule>((std::string("M") + std::to_string(kDepth - 1)).c_str());

    ASSERT_TRUE(kotest::OnSmallStack([&] { installed.script.PruneModules(); }));
    EXPECT_EQ(installed.Get<KoModule>("M1")->GetSubmodules().Count(), 1u); // leads to the installed one
    EXPECT_FALSE(deepest->IsInstalled());

    Loaded newer(R"(DataCarrier C
    Name = "C";
End
Directory D
    HostName = "LU";
End
File F
    Name = "lu.exe";
    Dir = D;
    Carrier = C;
End
Module ROOT
    Name = "New";
    Files = (F);
End
)");
    ASSERT_TRUE(newer.ok);
    ASSERT_TRUE(kotest::OnSmallStack([&] { installed.script.Merge(newer.script); }));
    ASSERT_EQ(deepest->GetFiles().Count(), 1u);
    EXPECT_EQ(deepest->GetFiles().GetObject(0), newer.script.Find(String("F")));

    // Nothing is installed any more: the whole chain goes, and the merged root with it.
    ASSERT_TRUE(kotest::OnSmallStack([&] { installed.script.PruneModules(); }));
    EXPECT_EQ(installed.script.GetRootModule()->GetSubmodules().Count(), 0u);
}

// A directory of the new script below a predefined one is written with the predefined
// directory's own identifier, which the reader knows, not with a name of its own that nothing
// declares: the merged script reads back with the directory in place.
TEST(KoScriptOps, AMergedDirectoryKeepsItsPredefinedParent)
{
    Loaded installed(
        "Installation INSTALLATION\n    Mode = STANDALONE;\nEnd\nModule ROOT\n    Name = \"Old\";\nEnd\n");
    Loaded fresh("DataCarrier C\n    Name = \"C\";\nEnd\n"
                 "Directory DOCS\n    ParentID = PD_PROGDIR;\n    HostName = \"DOCS\";\nEnd\n"
                 "File F\n    Name = \"a.txt\";\n    Dir = DOCS;\n    Carrier = C;\nEnd\n"
                 "Module NEWROOT\n    Name = \"New\";\n    Files = (F);\nEnd\n");
    ASSERT_TRUE(installed.ok && fresh.ok);
    installed.script.Merge(fresh.script);
    LuMemoryStream out(1024, 1024);
    KoScriptWriter writer(out);
    ASSERT_TRUE(writer.Write(installed.script));
    out.Flush();
    const std::string text(out.GetData(), out.GetEndOfData());
    Loaded again(text);
    ASSERT_TRUE(again.ok) << (again.builder.errors.empty() ? "" : again.builder.errors[0]) << "\n" << text;
    const KoDirectory* docs = again.Get<KoDirectory>("DOCS");
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->GetParent(), again.script.Find(String("PREDEFINED_PROGDIR")));
}
