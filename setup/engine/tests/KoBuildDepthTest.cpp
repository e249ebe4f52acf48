// Building the run list for a Directory chain thousands of levels deep, a File in every one of
// them: each directory's full path is made once, from its parent's.
#include "setup/engine/tests/BuildTestSupport.h"
#include "setup/engine/tests/EngineTestSupport.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace enginetest;

namespace
{
class KoBuildDepthTest : public EngineTest
{
};
} // namespace

TEST_F(KoBuildDepthTest, DeepDirectoryChainIsBuiltInLinearTime)
{
    // Every third host name is absolute and starts the path again, so that every path stays short
    // while the chain is 20,000 ParentIDs deep (a name may not climb out of its parent): a path
    // made again from the top for every File took hours.
    constexpr int kDepth = 20000;
    const char* const names[] = {"a", "b", "C:\\T"};
    auto path = [](int k) -> std::string
    {
        const char* const tails[] = {"a", "a\\b", ""};
        const std::string root = k < 2 ? "" : "C:\\T";
        return k % 3 == 2 ? root : root.empty() ? tails[k % 3] : root + "\\" + tails[k % 3];
    };
    std::string text = "Installation INSTALLATION\n    Mode = STANDALONE;\nEnd\n"
                       "DataCarrier DISK1\n    Name = \"Disk 1\";\n    DiskNo = 1;\nEnd\n";
    std::string files;
    for (int k = 0; k < kDepth; ++k)
    {
        const std::string n = std::to_string(k);
        text += "Directory D" + n + "\n    ParentID = " + (k ? "D" + std::to_string(k - 1) : "PD_PROGDIR") +
                ";\n    HostName = \"" + names[k % 3] + "\";\nEnd\n";
        text +=
            "File F" + n + "\n    Name = \"f" + n + "\";\n    Dir = D" + n + ";\n    Carrier = DISK1;\nEnd\n";
        files += (k ? ", F" : "F") + n;
    }
    text += "Module ROOT\n    Name = \"Root\";\n    Files = (" + files + ");\nEnd\n";
    ParsedScript s(text);
    ASSERT_TRUE(s.ok) << (s.builder.errors.empty() ? "" : s.builder.errors[0]);
    s.script.GetRootModule()->Select(KO_SELECT_ALL_TREE);

    KoEngine engine;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine.PrepareInstall(s.script, KO_MODE_STANDALONE, FALSE));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linear, this takes well under a second even under the sanitizers; made again per File it
    // took minutes at a tenth of the depth.
    EXPECT_LT(seconds, 20.0);

    std::vector<std::string> copies;
    for (const std::string& row : Rows(engine))
        if (row.rfind("KoCopyAction", 0) == 0)
            copies.push_back(row);
    ASSERT_EQ(copies.size(), std::size_t(kDepth));
    for (int k = 0; k < kDepth; ++k)
    {
        const std::string n = std::to_string(k);
        ASSERT_NE(copies[k].find(std::string("f") + n + " -> " + path(k) + "\\f" + n), std::string::npos)
            << copies[k];
    }

    // Removed again, the directories deepest first, each path made once as well.
    KoEngine uninstall;
    const auto removal = std::chrono::steady_clock::now();
    ASSERT_TRUE(uninstall.PrepareUninstall(s.script));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - removal).count(), 20.0);
    std::vector<std::string> removals;
    for (const std::string& row : Rows(uninstall))
        if (row.rfind("KoRmDirAction", 0) == 0)
            removals.push_back(row);
    // The chain's directories in a row, among the predefined ones that hold it.
    std::vector<std::string> chain;
    for (int k = kDepth; k-- > 0;)
        chain.push_back(std::string("KoRmDirAction 6: ") + path(k));
    EXPECT_NE(std::search(removals.begin(), removals.end(), chain.begin(), chain.end()), removals.end());
}
