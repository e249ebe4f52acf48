// The module tree on the module page: an entry per module with its size, the check states
// computed bottom up, clicks that make a subtree present or absent, and the image of each state.
#include "setup/ui/tests/ModulePageSupport.h"

#include "setup/ui/treelist/LboxItems.h"

using namespace setuptest;

namespace
{
// P has no files of its own, Q has; each has children with files. P1 is needed, Q1 is in the
// standard installation.
const char kTree[] = R"(DataCarrier DISK1
    Name = "Disk 1";
    DiskNo = 1;
End
File F_1
    Name = "1.txt";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 3;
End
File F_2
    Name = "2.txt";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 3;
End
File F_3
    Name = "3.txt";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 3;
End
File F_4
    Name = "4.txt";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 3;
End
Module M_ROOT
    Name = "Pkg";
End
Module M_P
    ParentID = M_ROOT;
    Name = "P";
End
Module M_P1
    ParentID = M_P;
    Name = "P1";
    Minimal = YES;
    Files = (F_1);
End
Module M_P2
    ParentID = M_P;
    Name = "P2";
    Files = (F_2);
End
Module M_Q
    ParentID = M_ROOT;
    Name = "Q";
    Files = (F_3);
End
Module M_Q1
    ParentID = M_Q;
    Name = "Q1";
    Default = YES;
    Files = (F_4);
End
)";

const char* const kNames[] = {"P", "P1", "P2", "Q", "Q1"};

class ModuleTreeTest : public ModulePageTest
{
public:
    // "P=1 P1=0 ...": each entry's button state.
    static std::string Buttons(ModuleTree& tree)
    {
        std::string out;
        for (const char* name : kNames)
            out += std::string(out.empty() ? "" : " ") + name + "=" +
                   std::to_string(tree.GetButtonState(EntryOf(tree, name)));
        return out;
    }
    std::string Selected()
    {
        std::string out;
        for (const char* name : kNames)
            if (Module(name)->IsSelected())
                out += std::string(out.empty() ? "" : " ") + name;
        return out;
    }
};
} // namespace

TEST_F(ModuleTreeTest, EntriesShowEachModulesNameAndKilobytes)
{
    ASSERT_TRUE(Load(std::string(kInstallation) + kSizedModules));
    Choose({"App"}, {"Old"});
    std::unique_ptr<ModuleSelectPage> page = MakePage();
    ModuleTree& tree = page->m_tree;
    const struct
    {
        const char* name;
        const char* size;
        const char* parent;
        USHORT imageBase;
        USHORT button;
    } rows[] = {
        {"App", "3072 KB", "", 0, LBOXBUTTONSTATE_CHECKED},
        {"Fonts", "1024 KB", "", 0, LBOXBUTTONSTATE_UNCHECKED},
        {"Old", "2048 KB", "", 6, LBOXBUTTONSTATE_UNCHECKED},
        {"New", "1025 KB", "", 0, LBOXBUTTONSTATE_UNCHECKED},
        {"Kilo", "1 KB", "New", 0, LBOXBUTTONSTATE_UNCHECKED},
        {"Tiny", "0 KB", "", 0, LBOXBUTTONSTATE_UNCHECKED},
    };
    LboxEntry* entry = tree.First();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::string(tree.GetColumnText(entry, 0).GetStr()), row.name);
        EXPECT_EQ(std::string(tree.GetColumnText(entry, 1).GetStr()), row.size);
        LboxEntry* parent = tree.GetParent(entry);
        EXPECT_EQ(parent ? std::string(tree.GetColumnText(parent, 0).GetStr()) : "", row.parent);
        EXPECT_EQ(ModuleTree::GetModule(entry), Module(row.name));
        const auto* button = static_cast<const LboxButtonItem*>(entry->GetItem(LBOXITEM_BUTTON));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetImageBase(), row.imageBase);
        EXPECT_EQ(tree.GetButtonState(entry), row.button);
        entry = tree.Next(entry);
    }
    EXPECT_EQ(entry, nullptr) << "the root itself has no entry";
    EXPECT_EQ(tree.GetTabAlign(1), LBOXTAB_ADJUST_RIGHT) << "the size column";
}

// Each click on a check button makes the clicked subtree present when it was absent and absent
// when it was present; the parents follow, partly for a mixed subtree. Selecting an installed
// module means its removal.
TEST_F(ModuleTreeTest, AClickMakesTheSubtreePresentOrAbsent)
{
    const struct
    {
        const char* what;
        std::vector<std::string> installed;
        std::vector<const char*> clicks;
        const char* buttons;
        const char* selected;
        int expanded; // whether the last click expanded its entry; -1 for a leaf
    } cases[] = {
        {"a parent and its children", {}, {"P"}, "P=1 P1=1 P2=1 Q=0 Q1=0", "P P1 P2", 1},
        {"one child: the parent partly", {}, {"P1"}, "P=2 P1=1 P2=0 Q=0 Q1=0", "P1", -1},
        {"every child: the parent follows", {}, {"P1", "P2"}, "P=1 P1=1 P2=1 Q=0 Q1=0", "P P1 P2", -1},
        {"off again", {}, {"P", "P2"}, "P=2 P1=1 P2=0 Q=0 Q1=0", "P P1", -1},
        {"an installed child goes", {"P", "P1", "P2"}, {"P1"}, "P=2 P1=1 P2=0 Q=0 Q1=0", "P1", -1},
        {"every installed child goes",
         {"P", "P1", "P2"},
         {"P1", "P2"},
         "P=1 P1=1 P2=1 Q=0 Q1=0",
         "P P1 P2",
         -1},
        {"an installed parent goes whole", {"P", "P1", "P2"}, {"P"}, "P=1 P1=1 P2=1 Q=0 Q1=0", "P P1 P2", 0},
        // Q's own files count as one more child.
        {"a child of a module with content", {}, {"Q1"}, "P=0 P1=0 P2=0 Q=2 Q1=1", "Q1", -1},
        {"a partly module made whole", {}, {"Q1", "Q"}, "P=0 P1=0 P2=0 Q=1 Q1=1", "Q Q1", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(std::string(kInstallation) + kTree));
        Choose({}, c.installed);
        std::unique_ptr<ModuleSelectPage> page = MakePage();
        for (const char* name : c.clicks)
            ClickButton(page->m_tree, name);
        EXPECT_EQ(Buttons(page->m_tree), c.buttons);
        EXPECT_EQ(Selected(), c.selected);
        if (c.expanded >= 0)
        {
            EXPECT_EQ(page->m_tree.IsExpanded(EntryOf(page->m_tree, c.clicks.back())) != FALSE,
                      c.expanded == 1);
        }
    }
}

// The middle of each check button shows its state's picture: empty, ticked, partly, installed
// and staying, installed and going.
TEST_F(ModuleTreeTest, EachStateShowsItsImage)
{
    ASSERT_TRUE(Load(std::string(kInstallation) + kTree));
    Choose({"P1", "Q1"}, {"Q", "Q1"});
    std::unique_ptr<ModuleSelectPage> page = MakePage();
    ModuleTree& tree = page->m_tree;
    tree.Expand(EntryOf(tree, "P"));
    tree.Expand(EntryOf(tree, "Q"));
    page->Update();
    Pump();
    const struct
    {
        const char* name;
        ULONG rgb;
    } probes[] = {
        {"P", 0xA0A0A0},  // partly
        {"P1", 0x00A000}, // will be installed
        {"P2", 0xFFFFFF}, // not installed, not selected
        {"Q", 0xA0A0A0},  // installed, partly
        {"Q1", 0xC80000}, // installed, will be removed
    };
    for (const auto& p : probes)
    {
        const Point at = ButtonPoint(tree, EntryOf(tree, p.name));
        EXPECT_EQ(tree.GetPixel(at).GetPackedRGB(), p.rgb) << p.name;
    }
    ClickButton(tree, "Q1");
    EXPECT_EQ(tree.GetPixel(ButtonPoint(tree, EntryOf(tree, "Q1"))).GetPackedRGB(), 0x0040C8u)
        << "installed and staying";
}

// The presets set every module's flag and button, then the parents follow.
TEST_F(ModuleTreeTest, PresetsSelectAllNoneMinimalOrDefault)
{
    const struct
    {
        USHORT preset;
        const char* buttons;
        const char* selected;
    } cases[] = {
        {MODULEPRESET_ALL, "P=1 P1=1 P2=1 Q=1 Q1=1", "P P1 P2 Q Q1"},
        {MODULEPRESET_NONE, "P=0 P1=0 P2=0 Q=0 Q1=0", ""},
        {MODULEPRESET_MINIMAL, "P=2 P1=1 P2=0 Q=0 Q1=0", "P1"},
        {MODULEPRESET_DEFAULT, "P=0 P1=0 P2=0 Q=2 Q1=1", "Q1"},
    };
    ASSERT_TRUE(Load(std::string(kInstallation) + kTree));
    std::unique_ptr<ModuleSelectPage> page = MakePage();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.preset);
        page->m_tree.SelectPreset(c.preset);
        EXPECT_EQ(Buttons(page->m_tree), c.buttons);
        EXPECT_EQ(Selected(), c.selected);
    }
}

// With details each module lists its files below "Files", each file its directory and disk;
// those entries have no module and take no part in the check states: a selected module with
// files shows present, not partly.
TEST_F(ModuleTreeTest, DetailsListTheFilesAndLeaveTheStatesAlone)
{
    ASSERT_TRUE(Load(std::string(kInstallation) + kTree));
    Choose({"Q", "Q1"});
    std::unique_ptr<ModuleSelectPage> page = MakePage();
    ModuleTree& tree = page->m_tree;
    tree.Clear();
    tree.InsertModules(app.GetScript().GetRootModule(), TRUE, FALSE);
    std::string shown;
    for (LboxEntry* e = tree.First(); e; e = tree.Next(e))
    {
        const std::string text = tree.GetColumnText(e, 0).GetStr();
        shown += (shown.empty() ? "" : "|") + text;
    }
    // The program directory's full path is "." until it is installed somewhere.
    EXPECT_EQ(shown, "Pkg|P|P1|Files|1.txt|.|Disk 1|P2|Files|2.txt|.|Disk 1|Q|Q1|Files|4.txt|.|Disk 1|"
                     "Files|3.txt|.|Disk 1");
    EXPECT_EQ(tree.GetButtonState(EntryOf(tree, "Q1")), LBOXBUTTONSTATE_CHECKED);
    EXPECT_EQ(tree.GetButtonState(EntryOf(tree, "Q")), LBOXBUTTONSTATE_CHECKED);
    EXPECT_EQ(tree.GetButtonState(EntryOf(tree, "P")), LBOXBUTTONSTATE_UNCHECKED);
    EXPECT_TRUE(Module("Q")->IsSelected());
}
