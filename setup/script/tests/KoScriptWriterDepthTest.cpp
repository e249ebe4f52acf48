// The writer on long lists and deep chains: the order of every list kept without walking back
// over the members before each one, and chains of any depth written on a small stack.
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoScriptWriter.h"
#include "setup/script/tests/KoScriptTestSupport.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using kotest::Ids;
using kotest::Loaded;
using tools::Std;

namespace
{
std::string Write(KoScript& script)
{
    LuMemoryStream out(1 << 20, 1 << 20);
    KoScriptWriter writer(out);
    writer.Write(script);
    out.Flush();
    return std::string(out.GetData(), out.GetEndOfData());
}

const char kHead[] = "Installation INSTALLATION\n Mode = STANDALONE;\nEnd\n"
                     "Directory D\n HostName = \"LU\";\nEnd\n"
                     "Module ROOT\n Name = \"R\";\nEnd\n";
} // namespace

TEST(KoScriptWriterDepth, LongMemberListsKeepTheirOrder)
{
    // Members of one list written in turn each walked back over all before them: 5,000 profile
    // items and 5,000 registry items took seconds each, and the time grew with the square.
    constexpr int kCount = 5000;
    std::string text = kHead;
    text += "Profile P\n ModuleID = ROOT;\n Name = \"p.ini\";\n Dir = D;\nEnd\n";
    for (int i = 0; i < kCount; ++i)
    {
        const std::string n = std::to_string(i);
        text += "ProfileItem PI" + n + "\n ModuleID = ROOT;\n ProfileID = P;\n Section = \"S\";\n Key = \"K" +
                n + "\";\nEnd\n";
        text += "RegistryItem RI" + n +
                "\n ModuleID = ROOT;\n ParentID = PREDEFINED_HKEY_CLASSES_ROOT;\n"
                " Subkey = \"k" +
                n + "\";\nEnd\n";
    }
    Loaded original(text);
    ASSERT_TRUE(original.ok);
    KoModule* root = original.script.GetRootModule();
    ASSERT_EQ(root->GetProfileItems().Count(), ULONG(kCount));

    Loaded again(Write(original.script));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(Ids(again.script.GetRootModule()->GetProfileItems()), Ids(root->GetProfileItems()));
    EXPECT_EQ(Ids(again.script.GetRootModule()->GetRegistryItems()), Ids(root->GetRegistryItems()));
}

TEST(KoScriptWriterDepth, DeepChainsNeedNoDeepStack)
{
    // 5,000 levels each of modules, directories, registry items and folder items by reference,
    // the deepest registry and folder items in the first submodule, which is written before the
    // lists of the root that hold the rest of their chains: a walk that recursed per level would need
    // more than the 128 KB stack with even the smallest frames.
    constexpr int kDepth = 5000;
    std::string text = "Installation INSTALLATION\n Mode = STANDALONE;\nEnd\nModule M0\n Name = \"M\";\nEnd\n"
                       "Directory D0\n HostName = \"D\";\nEnd\n"
                       "Folder F\n Name = \"F\";\n Os2ID = \"<F>\";\nEnd\n";
    std::string registry = "RegistryItem R0\n ModuleID = M0;\n ParentID = PREDEFINED_HKEY_CLASSES_ROOT;\n"
                           " Subkey = \"k\";\nEnd\n";
    std::string items = "DataCarrier C\n Name = \"C\";\nEnd\n"
                        "File FF\n Name = \"f.exe\";\n Dir = D0;\n Carrier = C;\nEnd\n"
                        "Os2Class K\n Name = \"K\";\nEnd\n"
                        "FolderItem I0\n ModuleID = M0;\n FolderID = F;\n FileID = FF;\n Os2ClassID = K;\n "
                        "Name = \"I\";\n Os2ID = \"<I>\";\nEnd\n";
    for (int i = 1; i < kDepth; ++i)
    {
        const std::string n = std::to_string(i), up = std::to_string(i - 1);
        text += "Module M" + n + "\n ParentID = M" + up + ";\n Name = \"M\";\nEnd\n";
        text += "Directory D" + n + "\n ParentID = D" + up + ";\n HostName = \"D\";\nEnd\n";
        const std::string module = i == kDepth - 1 ? "M1" : "M0";
        registry += "RegistryItem R" + n + "\n ModuleID = " + module + ";\n ParentID = R" + up +
                    ";\n Subkey = \"k\";\nEnd\n";
        items += "FolderItem I" + n + "\n ModuleID = " + module +
                 ";\n FolderID = F;\n Name = \"I\";\n Os2ID = \"<I>\";\n Os2ReferenceID = I" + up +
                 ";\nEnd\n";
    }
    Loaded original(text + registry + items);
    ASSERT_TRUE(original.ok) << original.builder.errors[0];
    KoModule* m0 = original.Get<KoModule>("M0");
    KoModule* m1 = original.Get<KoModule>("M1");
    const std::string last = std::to_string(kDepth - 1);
    std::string written;
    ASSERT_TRUE(kotest::OnSmallStack([&] { written = Write(original.script); }));
    Loaded again(written);
    ASSERT_TRUE(again.ok) << again.builder.errors[0];
    EXPECT_EQ(Ids(again.Get<KoModule>("M0")->GetRegistryItems()), Ids(m0->GetRegistryItems()));
    EXPECT_EQ(Ids(again.Get<KoModule>("M0")->GetFolderItems()), Ids(m0->GetFolderItems()));
    EXPECT_EQ(Ids(again.Get<KoModule>("M1")->GetRegistryItems()), Ids(m1->GetRegistryItems()));
    EXPECT_EQ(Ids(again.Get<KoModule>("M1")->GetFolderItems()), std::vector<std::string>{"I" + last});
    auto depth = [](auto* object)
    {
        int levels = 0;
        for (; object != nullptr; object = object->GetParent())
            ++levels;
        return levels;
    };
    EXPECT_EQ(depth(again.Get<KoModule>(("M" + last).c_str())), kDepth);
    EXPECT_EQ(depth(again.Get<KoDirectory>(("D" + last).c_str())), kDepth);
    EXPECT_EQ(depth(again.Get<KoRegistryItem>(("R" + last).c_str())), kDepth + 1); // and the root key
    int references = 0;
    for (KoFolderItem* item = again.Get<KoFolderItem>(("I" + last).c_str()); item != nullptr;
         item = item->GetOs2Reference())
        ++references;
    EXPECT_EQ(references, kDepth);
}

TEST(KoScriptWriterDepth, WorkstationDirectoriesOfABranchingTree)
{
    // A tree of 300 directories, some marked WORKSTATION, one a child of a system directory: in
    // the workstation mode exactly the directories that count as workstation ones are written.
    std::string text =
        "Installation INSTALLATION\n Mode = WORKSTATION;\nEnd\nModule ROOT\n Name = \"R\";\nEnd\n";
    std::mt19937 random(5);
    for (int i = 0; i < 300; ++i)
    {
        const std::string n = std::to_string(i);
        text += "Directory D" + n + "\n HostName = \"d" + n + "\";\n";
        if (i == 7)
            text += " ParentID = PD_OSDIR;\n";
        else if (i % 20 != 0)
            text += " ParentID = D" + std::to_string(random() % i) + ";\n";
        if (random() % 17 == 0)
            text += " Styles = WORKSTATION;\n";
        text += "End\n";
    }
    Loaded original(text);
    ASSERT_TRUE(original.ok) << original.builder.errors[0];
    const std::string written = Write(original.script);
    int workstation = 0;
    for (int i = 0; i < 300; ++i)
    {
        std::string id = "D";
        id += std::to_string(i);
        KoDirectory* dir = original.Get<KoDirectory>(id.c_str());
        ASSERT_NE(dir, nullptr);
        const bool expected = dir->IsWorkstationDir();
        workstation += expected ? 1 : 0;
        EXPECT_EQ(written.find("Directory " + id + "\r\n") != std::string::npos, expected) << id;
    }
    // Both kinds occur.
    EXPECT_GT(workstation, 10);
    EXPECT_LT(workstation, 290);
}
