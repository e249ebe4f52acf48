// The data-source dialog in the host program, worked by an unattended run as a user works it,
// with pictures of each step.
#include "dqa/tests/DqaHostRun.h"

#include <filesystem>

namespace
{
// Checks the letters at bytes 1 to 3 of the signature. A file shorter than 8 bytes sets the
// stream's fail state, so it is refused too.
bool IsPng(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, 8);
    return in && std::string(head + 1, 3) == "PNG";
}

TEST(DqaHostDataSource, TheDialogMakesANewSourceAndIsLeftWithIt)
{
    HostRun run;
    const std::string shots = run.Dir() + "/shots";
    std::filesystem::create_directories(shots);
    // The stream is a temporary that closes at the end of this statement, so the steps are
    // complete on disk before the host starts. Each wait names the window or button the next steps
    // need, and captions keep their ~ mark.
    std::ofstream(run.Dir() + "/ui.txt") << "wait Data Sources\n"
                                            "screenshot "
                                         << shots
                                         << "/host-datasources.png\n"
                                            "click ~New...\n"
                                            "wait Data Source Properties\n"
                                            "screenshot "
                                         << shots
                                         << "/host-properties.png\n"
                                            "click OK\n"
                                            "wait ~Edit...\n"
                                            "screenshot "
                                         << shots
                                         << "/host-datasources-new.png\n"
                                            "click OK\n";
    // The script's choose command brings up the dialog, which the steps in ui.txt then work while
    // the host waits.
    const std::string output = run.Run("load\nchoose\nnames\nunload\n",
                                       "OS2_DISPLAY=headless OS2_SCRIPT='" + run.Dir() + "/ui.txt'");
    ExpectLines(output, {"loaded", "chosen Data source 1", "dialog: Data Sources",
                         "dialog: Data Source Properties", "names Data source 1", "unloaded", "exit 0"});
    // The pictures are copied out because the run's folder is deleted with the HostRun object;
    // LU_SCREENSHOT_DIR takes precedence over the built-in folder.
    const char* keep = std::getenv("LU_SCREENSHOT_DIR");
    const std::string kept = keep ? keep : DQA_SCREENSHOT_DIR;
    std::filesystem::create_directories(kept);
    for (const char* name : {"host-datasources.png", "host-properties.png", "host-datasources-new.png"})
    {
        EXPECT_TRUE(IsPng(shots + "/" + name)) << name;
        std::filesystem::copy_file(shots + "/" + name, kept + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}
} // namespace
