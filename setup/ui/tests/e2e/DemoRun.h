// The demo package installed by scripts/setup-demo.sh, as a person runs it, and what the run
// left: the stand-in root's files and the screenshots, read back.
#pragma once

#include "os2/testing/CommandRun.h"
#include "os2/testing/PngPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace setuptest
{
namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    std::erase(s, '\r');
    return s;
}

class DemoRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_out = fs::temp_directory_path() / ("setup-demo-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_out);
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(m_out);
    }
    // The script on this build's package; `options` as a person gives them.
    os2::testing::CommandRun Run(const std::string& options, const std::string& env = "")
    {
        return os2::testing::RunCommand("env " + env +
                                        " SETUP_DEMO_BUILD='" LU_BUILD_DIR "' bash '" LU_SOURCE_DIR
                                        "/scripts/setup-demo.sh' --out '" +
                                        m_out.string() + "' " + options + " 2>&1");
    }
    fs::path C(const std::string& path) const { return m_out / "root" / "c" / path; }
    fs::path S(const std::string& path) const { return m_out / "root" / "s" / path; }
    // A root of the test's own: C: the boot drive (with that config.sys, if any), S: this build's
    // package, a home, and a folder for the screenshots.
    void MakeDemoRoot(const char* configSys = nullptr)
    {
        fs::create_directories(m_out / "root" / "c");
        fs::create_directories(m_out / "home");
        fs::create_directories(m_out / "shots");
        fs::copy(fs::path(LU_BUILD_DIR) / "demo", S(""), fs::copy_options::recursive);
        std::ofstream(m_out / "root" / "drives.ini") << "[C]\npath=c\nboot=1\n[S]\npath=s\n";
        if (configSys)
            std::ofstream(C("CONFIG.SYS"), std::ios::binary) << configSys;
    }
    fs::path Shot(const std::string& name) const { return m_out / "shots" / (name + ".png"); }
    // What the standard road leaves: the files, the log, the installed script, config.sys and
    // its backup, a screenshot of every step, and the report that says so.
    void ExpectStandardInstallation(const os2::testing::CommandRun& run)
    {
        ASSERT_EQ(run.status, 0) << run.out;
        for (const char* file : {"DEMO/readme.txt", "DEMO/demo.txt", "DEMO/setup.exe", "DEMO/DOCS/manual.txt",
                                 "DEMO/DOCS/faq.txt", "DEMO/install.scr"})
            EXPECT_TRUE(fs::exists(C(file))) << file;
        EXPECT_FALSE(fs::exists(C("DEMO/setup_.exe"))) << "renamed to setup.exe";
        EXPECT_FALSE(fs::exists(C("DEMO/data.2"))) << "joined into data.bin";
        EXPECT_EQ(fs::file_size(C("DEMO/data.bin")), 30000u);
        const std::string log = ReadText(C("DEMO/setup.log"));
        EXPECT_NE(log.find("Errors = 0"), std::string::npos) << log;
        EXPECT_NE(ReadText(C("DEMO/install.scr")).find("DefaultDestPath = \"C:\\DEMO\""), std::string::npos);
        EXPECT_EQ(ReadText(C("CONFIG.SYS")), "LIBPATH=.;C:\\OS2\\DLL;C:\\DEMO\nSET PATH=C:\\OS2;C:\\DEMO\n");
        EXPECT_EQ(ReadText(C("config.set")), "LIBPATH=.;C:\\OS2\\DLL;\nSET PATH=C:\\OS2;\n");
        for (const char* step : {"01-welcome", "02-installtype", "03-destination", "04-progress",
                                 "05-configsys", "06-complete", "07-readme", "08-reboot"})
            EXPECT_TRUE(fs::exists(Shot(step))) << step;
        for (const char* line :
             {"== setup ended with exit code 0", "DEMO/DOCS/manual.txt", "Errors = 0", "== screenshots in"})
            EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
    // The main window behind the welcome dialog: the 64 bands (12 pixels each at 768), the
    // logo (blue transparent), the picture and the exit button.
    void ExpectMainWindow()
    {
        os2::testing::PngPicture p;
        ASSERT_TRUE(ReadPng(Shot("01-welcome"), p));
        ASSERT_EQ(p.width, 1024u);
        ASSERT_EQ(p.height, 768u);
        // The frame's title bar takes the top; the client's bands start below it.
        const unsigned x = 900;
        unsigned top = 0;
        while (top < p.height && p.FromTop(x, top) != 0x0000FFu)
            ++top;
        ASSERT_LT(top, 60u) << "no top band";
        EXPECT_EQ(p.FromTop(x, top + 5), 0x0000FFu);
        // Band i has blue 0xFFFF - i * 0x0410, as eight bits the high byte.
        for (unsigned band : {1u, 10u, 40u, 62u})
        {
            const unsigned blue = (0xFFFFu - band * 0x0410u) >> 8;
            const unsigned y = top + band * 12 + 6;
            if (y < p.height)
            {
                EXPECT_EQ(p.FromTop(x, y), blue) << "band " << band;
            }
        }
        // The picture at (20, 30): its box and disc; the logo's yellow letters at (120, 40) on
        // the band showing through.
        EXPECT_EQ(p.FromTop(20 + 40, top + 30 + 20), 0xFADC28u) << "the picture's disc";
        EXPECT_EQ(p.FromTop(20 + 40, top + 30 + 60), 0xC8A03Cu) << "the picture's box";
        bool yellow = false, blue = false;
        for (unsigned lx = 120; lx < 400; ++lx)
        {
            const unsigned c = p.FromTop(lx, top + 40 + 10);
            yellow |= c == 0xFFFF00u;
            blue |= (c & 0xFFFF00u) == 0 && c != 0;
        }
        EXPECT_TRUE(yellow) << "the logo's letters";
        EXPECT_TRUE(blue) << "the band through the logo's blue";
        // The exit button's red X in the lower-right corner.
        bool red = false;
        for (unsigned ex = 1024 - 44; ex < 1024; ++ex)
            for (unsigned ey = 768 - 44; ey < 768; ++ey)
                red |= p.FromTop(ex, ey) == 0xC80000u;
        EXPECT_TRUE(red) << "the exit button";
    }

    fs::path m_out;
};
} // namespace setuptest
