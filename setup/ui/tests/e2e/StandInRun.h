// A run of the installer on a fresh stand-in root of the test's own: C: the boot drive with a
// config.sys, D: a second fixed drive, S: this build's demo package (changed by the test where
// it needs a variant), driven by the unattended runner with a screenshot of every page; then
// the whole state of the root compared against the test's table (StandInState.h).
//
//   Steps steps = NewSteps();
//   steps.Page("Welcome to the installation of", "welcome").Click("~Next");
//   const os2::testing::CommandRun run = Start(steps);
//   ExpectState({{"C:\\DEMO\\", Dir()}, ...});
//
// Headless by default; a test that sets m_x11 runs under the X server DISPLAY names. The folder
// of a failed test stays for a look (also with SETUP_E2E_KEEP set), its pictures in shots/.
#pragma once

#include "setup/ui/tests/e2e/StandInState.h"

#include "os2/testing/CommandRun.h"
#include "os2/testing/PngPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <unistd.h>

namespace setuptest
{
// The boot drive's config.sys in a fresh root, as the lines read without CRs.
inline const char kConfigSys[] = "LIBPATH=.;C:\\OS2\\DLL;\nSET PATH=C:\\OS2;\n";

// The unattended runner's steps; Page waits for a text and takes a picture of the screen.
class Steps
{
public:
    Steps(fs::path shots, std::vector<fs::path>* taken) : m_shots(std::move(shots)), m_taken(taken) {}
    Steps& Wait(const std::string& text) { return Line("wait " + text); }
    Steps& Page(const std::string& text, const std::string& name)
    {
        Wait(text);
        char number[8];
        std::snprintf(number, sizeof number, "%02zu-", m_taken->size() + 1);
        m_taken->push_back(m_shots / (number + name + ".png"));
        return Line("screenshot " + m_taken->back().string());
    }
    Steps& Click(const std::string& text) { return Line("click " + text); }
    Steps& Key(const std::string& key) { return Line("key " + key); }
    Steps& Type(const std::string& text) { return Line("type " + text); }
    Steps& Line(const std::string& line)
    {
        m_text += line + "\n";
        return *this;
    }
    const std::string& Text() const { return m_text; }

private:
    fs::path m_shots;
    std::vector<fs::path>* m_taken;
    std::string m_text;
};

class StandInRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '-';
        m_out = fs::temp_directory_path() / ("setup-e2e-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(m_out);
        fs::create_directories(m_out / "shots");
        FreshRoot();
    }
    void TearDown() override
    {
        if (!HasFailure() && !std::getenv("SETUP_E2E_KEEP"))
            fs::remove_all(m_out);
    }

    // A new root: what was there goes, the state before the next run is taken afresh.
    void FreshRoot()
    {
        const fs::path root = Root();
        fs::remove_all(root);
        fs::remove_all(m_out / "home");
        // The boot drive as the stand-in furnishes it on first use.
        fs::create_directories(root / "c" / "OS2");
        fs::create_directories(root / "c" / "PSFONTS");
        fs::create_directories(root / "d");
        fs::create_directories(m_out / "home");
        fs::copy(fs::path(LU_BUILD_DIR) / "demo", root / "s", fs::copy_options::recursive);
        std::ofstream(root / "drives.ini") << "[C]\npath=c\nboot=1\n[D]\npath=d\n[S]\npath=s\n";
        std::ofstream(root / "c" / "CONFIG.SYS", std::ios::binary)
            << "LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2;\r\n";
        Before();
    }
    // The state the next comparison starts from.
    void Before() { m_before = TakeState(Root()); }

    fs::path Root() const { return m_out / "root"; }
    fs::path C(const std::string& path) const { return Root() / "c" / path; }
    fs::path S(const std::string& path) const { return Root() / "s" / path; }

    // The package's script, to change for a variant; a piece to replace must be there.
    std::string Package() const { return ReadBytes(S("package.scr")); }
    void SetPackage(const std::string& script)
    {
        std::ofstream(S("package.scr"), std::ios::binary | std::ios::trunc) << script;
        Before();
    }
    void EditPackage(const std::string& from, const std::string& to)
    {
        std::string script = Package();
        const std::size_t at = script.find(from);
        ASSERT_NE(at, std::string::npos) << "the demo's script has no \"" << from << "\"";
        script.replace(at, from.size(), to);
        SetPackage(script);
    }
    // One more carrier file (on DISK1 or DISK2) in the installation directory, of the module.
    void AddFile(const std::string& id, const std::string& name, const std::string& disk,
                 const std::string& bytes, const std::string& module)
    {
        std::ofstream(S(disk + "/" + name), std::ios::binary) << bytes;
        std::string script = Package();
        const std::size_t mod = script.find("Module " + module + "\r\n");
        const std::size_t files = script.find("Files = (", mod);
        ASSERT_NE(mod, std::string::npos) << module;
        ASSERT_NE(files, std::string::npos) << module << " has no files";
        script.insert(files + 9, id + ", ");
        // Before the modules that name it.
        script.insert(script.find("Module "), "File " + id + "\r\n    Name = \"" + name +
                                                  "\";\r\n    Dir = PD_PROGDIR;\r\n    Carrier = " + disk +
                                                  ";\r\n    Size = " + std::to_string(bytes.size()) +
                                                  ";\r\nEnd\r\n");
        SetPackage(script);
    }

    Steps NewSteps() { return Steps(m_out / "shots", &m_shots); }

    // The program (the package's, or an installed copy) with its arguments and the steps.
    os2::testing::CommandRun Start(const Steps& steps, const std::string& args = "", fs::path program = {})
    {
        if (program.empty())
            program = S("setup");
        std::ofstream(m_out / "steps") << steps.Text();
        const std::string display = m_x11 ? "OS2_DISPLAY=x11" : "-u DISPLAY OS2_DISPLAY=headless";
        return os2::testing::RunCommand(
            "cd '" + program.parent_path().string() + "' && env -u OS2_SCRIPT -u XDG_DATA_HOME " + display +
            " OS2_SCRIPT='" + (m_out / "steps").string() + "' OS2_ROOT='" + Root().string() + "' HOME='" +
            (m_out / "home").string() + "' '" + program.string() + "' " + args + " 2>&1");
    }

    // The whole root against the table; everything not in it as it was before.
    void ExpectState(const StateTable& table)
    {
        const std::string diff = CompareState(m_before, TakeState(Root()), table);
        if (!diff.empty())
            ADD_FAILURE() << "the stand-in's state differs (root " << Root().string() << "):\n" << diff;
    }

    // A run that ended well without showing the text and left the root as it was.
    void ExpectNothingChanged(const os2::testing::CommandRun& run, const std::string& unseen)
    {
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out.find(unseen), std::string::npos) << run.out;
        ExpectState({});
        ExpectShots();
    }

    // Every picture the steps took is there, of the whole screen, and not of one colour.
    void ExpectShots()
    {
        for (const fs::path& shot : m_shots)
        {
            os2::testing::PngPicture p;
            ASSERT_TRUE(ReadPng(shot, p)) << shot;
            EXPECT_EQ(p.width, 1024u) << shot;
            EXPECT_EQ(p.height, 768u) << shot;
            const std::set<unsigned> colours(p.rgb.begin(), p.rgb.end());
            EXPECT_GT(colours.size(), 2u) << shot;
        }
    }

    fs::path m_out;
    bool m_x11 = false;
    StandInState m_before;
    std::vector<fs::path> m_shots;
};
} // namespace setuptest
