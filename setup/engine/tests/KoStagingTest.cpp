/*
 * Checks the order in which the engine puts staged actions on its run list, and how it picks
 * directories and names for a file. The two staging tests add actions out of order, call
 * FlushActions and compare the names RunNames reads from the list, without executing it. The last
 * test sets the mode and the network flag on the engine and asks it for source and target
 * directly.
 */
#include "setup/engine/KoFileActions.h"
#include "setup/engine/KoItemActions.h"
#include "setup/engine/tests/EngineTestSupport.h"
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoProfile.h"

#include <memory>
#include <string>
#include <vector>

using namespace enginetest;

namespace
{
// The run list by the target names of file actions and the keys of profile entries.
std::vector<std::string> RunNames(KoEngine& engine)
{
    std::vector<std::string> names;
    Container& list = engine.GetRunList();
    for (ULONG i = 0; i < list.Count(); ++i)
    {
        auto* action = static_cast<KoAction*>(list.GetObject(i));
        // An action of another kind becomes "?" instead of being left out, so an unexpected entry
        // still shows in the comparison with its place.
        if (auto* file = dynamic_cast<KoFileAction*>(action))
            names.push_back(file->GetTargetName().GetStr());
        else if (auto* item = dynamic_cast<KoProfileItemAction*>(action))
            names.push_back(item->GetKey().GetStr());
        else
            names.push_back("?");
    }
    return names;
}
} // namespace

// Copies run by disk, equal disks in build order; one without a carrier goes first of the general
// list, so after the copies.
TEST_F(EngineTest, CopiesAreStagedByDiskInBuildOrder)
{
    KoDataCarrier one(String("one"), nullptr);
    one.SetInteger(String("DiskNo"), 1);
    KoDataCarrier two(String("two"), nullptr);
    two.SetInteger(String("DiskNo"), 2);
    KoDataCarrier three(String("three"), nullptr);
    three.SetInteger(String("DiskNo"), 3);
    struct Build
    {
        KoDataCarrier* carrier;
        const char* name;
    };
    // Disk 2 comes first and the disks alternate, so neither plain build order nor a sort that
    // mixes up equal disks gives the expected list: disk 1 holds b1, e1, g1 and disk 2 holds a2,
    // d2, f2.
    const Build builds[] = {{&two, "a2"}, {&one, "b1"}, {&three, "c3"}, {nullptr, "net"},
                            {&two, "d2"}, {&one, "e1"}, {&two, "f2"},   {&one, "g1"}};
    // Added before the copies and still expected last, so the order of calls between the two lists
    // does not count.
    m_engine.AddGeneralAction(
        new KoCopyAction(&m_engine, nullptr, String(), String("x"), String(), String("general")));
    for (const Build& b : builds)
        m_engine.AddCopyAction(
            new KoCopyAction(&m_engine, b.carrier, String(), String(b.name), String(), String(b.name)));
    // The added actions reach the run list here; RunNames reads that list and has to come after.
    m_engine.FlushActions();
    EXPECT_EQ(RunNames(m_engine),
              (std::vector<std::string>{"b1", "e1", "g1", "a2", "d2", "f2", "c3", "net", "general"}));
}

// Behind the last entry of an Order less than or equal to its own: equal Orders in build order.
TEST_F(EngineTest, ProfileEntriesAreStagedByOrderInBuildOrder)
{
    KoProfile profile(String("P"), nullptr);
    // Traced: k0 (5), then k1 (1) goes before it and k2 (5) behind it; k3 (-2) goes to the front,
    // k4 (1) behind k1, k5 (7) to the end, and k6 (0) between k3 and k1.
    const LONG orders[] = {5, 1, 5, -2, 1, 7, 0};
    for (int i = 0; i < 7; ++i)
        m_engine.AddProfileItemAction(new KoProfileItemAction(&m_engine, &profile, String("S"),
                                                              String(("k" + std::to_string(i)).c_str()),
                                                              String("V"), KO_PROFILE_SET, orders[i]));
    m_engine.FlushActions();
    EXPECT_EQ(RunNames(m_engine), (std::vector<std::string>{"k3", "k6", "k1", "k4", "k0", "k2", "k5"}));
}

TEST_F(EngineTest, SourceAndTargetOfAFileByMode)
{
    KoDirectory dir(String("D"), nullptr);
    dir.SetString(String("HostName"), String("APP"));
    KoDirectory netDir(String("N"), nullptr);
    netDir.SetString(String("HostName"), String("NETAPP"));
    KoFile plain(String("F1"), nullptr);
    plain.SetString(String("Name"), String("a.exe"));
    plain.SetString(String("PackedName"), String("a.ex_"));
    plain.SetId(String("Dir"), &dir);
    KoFile networked(String("F2"), nullptr);
    networked.SetString(String("Name"), String("b.dll"));
    networked.SetId(String("Dir"), &dir);
    networked.SetId(String("NetDir"), &netDir);
    struct Case
    {
        LONG mode;
        bool fromNet;
        const KoFile* file;
        const char* sourceDir;
        const char* destDir;
        const char* sourceName;
    };
    // The packed name counts just where the source is the disk: a.ex_ from there, a.exe from an
    // installed copy. A NetDir is the target in network mode and the source for a workstation;
    // without one, Dir serves as both. Standalone from the network gives the same answers as a
    // workstation. b.dll has no packed name and keeps its own throughout.
    const Case cases[] = {
        {KO_MODE_STANDALONE, false, &plain, "", "APP", "a.ex_"},
        {KO_MODE_STANDALONE, true, &plain, "APP", "APP", "a.exe"},
        {KO_MODE_NETWORK, false, &plain, "", "APP", "a.ex_"},
        {KO_MODE_NETWORK, false, &networked, "", "NETAPP", "b.dll"},
        {KO_MODE_WORKSTATION, false, &plain, "APP", "APP", "a.exe"},
        {KO_MODE_WORKSTATION, false, &networked, "NETAPP", "APP", "b.dll"},
        {KO_MODE_STANDALONE, true, &networked, "NETAPP", "APP", "b.dll"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.fromNet ? " from the network " : " ") +
                     c.file->GetFileName().GetStr());
        m_engine.SetMode(c.mode);
        m_engine.SetFromNetwork(c.fromNet);
        EXPECT_EQ(std::string(m_engine.GetSourceDir(*c.file).GetStr()), c.sourceDir);
        EXPECT_EQ(std::string(m_engine.GetDestDir(*c.file).GetStr()), c.destDir);
        EXPECT_EQ(std::string(m_engine.GetSourceName(*c.file).GetStr()), c.sourceName);
    }
}
