// Each standard dialog run whole in a program under the unattended runner: the script's keys
// and clicks reach the system dialog's controls like any dialog's, and its screenshots are
// written.
#include "os2/testing/CommandRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

class DialogsProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("dialogs-program-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "home");
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(m_dir);
    }
    fs::path Shot(const std::string& name) const
    {
        const char* keep = std::getenv("LU_SCREENSHOT_DIR");
        return (keep ? fs::path(keep) : m_dir) / name;
    }
    os2::testing::CommandRun Run(const std::string& mode, const std::string& script)
    {
        const fs::path file = m_dir / (mode + ".script");
        std::ofstream(file) << script;
        return os2::testing::RunCommand("env -u DISPLAY OS2_DISPLAY=headless OS2_ROOT='" +
                                        (m_dir / ("root-" + mode)).string() + "' HOME='" +
                                        (m_dir / "home").string() + "' OS2_SCRIPT='" + file.string() + "' '" +
                                        LU_DIALOGS_PROGRAM + "' " + mode + " 2>&1");
    }
    static bool IsPng(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        char head[8] = {};
        in.read(head, 8);
        return in && std::string(head + 1, 3) == "PNG" && fs::file_size(path) > 1000;
    }
    fs::path m_dir;
};
} // namespace

TEST_F(DialogsProgramTest, EachDialogUnattended)
{
    const struct
    {
        std::string mode;
        std::string script; // %SHOT% is the screenshot's path
        std::string out;
    } cases[] = {
        // The directory chosen in the list, then OK.
        {"path", "wait Select Directoy\nscreenshot %SHOT%\nkey DOWN\nwait Directory:\nclick OK\n",
         "result=1 path=C:\\DATA\\SUB\n"},
        // A name without extension takes the filter's; a missing one is refused first.
        {"open",
         "wait Open\nscreenshot %SHOT%\ntype ZZZ\nkey ENTER\nwait File not found\nclick ~OK\n"
         "wait Open filename:\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\ntype A\nkey ENTER\n",
         "result=1 path=C:\\DATA\\A.TXT filter=Text\n"},
        {"save", "wait Save As\nscreenshot %SHOT%\nclick Cancel\n", "result=0\n"},
        {"font", "wait Font\nscreenshot %SHOT%\nclick OK\n", "result=1 height=125 weight=8\n"},
        {"font", "wait Font\nclick Cancel\n", "result=0 height=125 weight=8\n"},
        // The second printer chosen in the list, then OK.
        {"setup", "wait Printer Options\nscreenshot %SHOT%\nkey DOWN\nclick OK\n",
         "result=1 printer=Office\n"},
        {"print", "wait Print\nscreenshot %SHOT%\nclick OK\n", "range=0 copies=1 result=1 printer=Laser\n"},
        // The wheel drawn over timer ticks, then again finer; the next dialog keeps both choices.
        {"colour",
         "wait Choose Color\nclick ~HSB\nwait Wheel drawn\nclick ~Fine\nwait Fine wheel drawn\n"
         "screenshot %SHOT%\nclick OK\nwait Choose Color\nclick Cancel\n",
         "result=1 red=65535 green=0 blue=0\nnext hsb=1 fine=1\nresult=0\n"},
    };
    for (const auto& c : cases)
    {
        const fs::path shot = Shot("dialog-" + c.mode + ".png");
        std::string script = c.script;
        if (const auto at = script.find("%SHOT%"); at != std::string::npos)
            script.replace(at, 6, shot.string());
        const os2::testing::CommandRun run = Run(c.mode, script);
        EXPECT_EQ(run.status, 0) << c.mode << "\n" << run.out;
        EXPECT_EQ(run.out, c.out) << c.mode;
        if (c.script.find("%SHOT%") != std::string::npos)
        {
            EXPECT_TRUE(IsPng(shot)) << shot;
        }
    }
}
