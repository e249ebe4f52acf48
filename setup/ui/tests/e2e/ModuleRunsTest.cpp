// The demo package, or a variant of it, through the module page as a person runs it under the
// unattended runner: a custom installation refused for its missing needed module and then a
// minimal one, a server package started with /WORKSTATION, and a modification.
#include "setup/ui/tests/e2e/DemoRun.h"

using namespace setuptest;

namespace
{
// The tree's tick (a module to install) and its installed-and-staying box.
constexpr unsigned kTick = 0x00A000;
constexpr unsigned kInstalled = 0x0040C8;

// The demo copied to a root of the test's own (C: with a config.sys, S: the package), its
// script changed as a case needs, and the program run on it with the steps.
class ModuleRun : public DemoRun
{
protected:
    void SetUp() override
    {
        DemoRun::SetUp();
        MakeDemoRoot("LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2;\r\n");
    }
    // The script with each `from` replaced by its `to`; a missing `from` fails the test.
    void ChangeScript(const std::vector<std::pair<std::string, std::string>>& changes)
    {
        std::string script = ReadText(S("package.scr"));
        for (const auto& [from, to] : changes)
        {
            const std::size_t at = script.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            script.replace(at, from.size(), to);
        }
        std::ofstream(S("package.scr"), std::ios::binary | std::ios::trunc) << script;
    }
    // The program at `program` (S:'s setup unless given) with the arguments and the steps.
    os2::testing::CommandRun Start(const std::string& steps, const std::string& args = "",
                                   const fs::path& program = {})
    {
        std::ofstream(m_out / "steps", std::ios::trunc) << steps;
        return os2::testing::RunCommand(
            "env -u DISPLAY OS2_DISPLAY=headless OS2_SCRIPT='" + (m_out / "steps").string() + "' OS2_ROOT='" +
            (m_out / "root").string() + "' HOME='" + (m_out / "home").string() + "' '" +
            (program.empty() ? S("setup") : program).string() + "' " + args + " 2>&1");
    }
    std::string Shoot(const std::string& name) const { return "screenshot " + Shot(name).string() + "\n"; }
    // Whether the screenshot shows the colour in the module tree's area of the page.
    bool TreeShows(const std::string& shot, unsigned rgb) const
    {
        os2::testing::PngPicture p;
        if (!ReadPng(Shot(shot), p))
            return false;
        for (unsigned y = 0; y < p.height; ++y)
            for (unsigned x = 0; x < p.width; ++x)
                if (p.FromTop(x, y) == rgb)
                    return true;
        return false;
    }
    // The centres of the ticked check buttons in the screenshot, top first, in screen coordinates
    // from the top left.
    std::vector<std::pair<unsigned, unsigned>> Ticks(const std::string& shot) const
    {
        os2::testing::PngPicture p;
        std::vector<std::pair<unsigned, unsigned>> centres;
        if (!ReadPng(Shot(shot), p))
            return centres;
        std::vector<bool> seen(std::size_t(p.width) * p.height);
        for (unsigned y = 0; y < p.height; ++y)
            for (unsigned x = 0; x < p.width; ++x)
            {
                if (seen[std::size_t(y) * p.width + x] || p.FromTop(x, y) != kTick)
                    continue;
                // The tick's pixels, joined through their neighbours.
                unsigned x0 = x, x1 = x, y0 = y, y1 = y;
                std::vector<std::pair<unsigned, unsigned>> open{{x, y}};
                seen[std::size_t(y) * p.width + x] = true;
                while (!open.empty())
                {
                    const auto [cx, cy] = open.back();
                    open.pop_back();
                    x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy),
                    y1 = std::max(y1, cy);
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                        {
                            const unsigned nx = cx + dx, ny = cy + dy;
                            if (nx < p.width && ny < p.height && !seen[std::size_t(ny) * p.width + nx] &&
                                p.FromTop(nx, ny) == kTick)
                            {
                                seen[std::size_t(ny) * p.width + nx] = true;
                                open.emplace_back(nx, ny);
                            }
                        }
                }
                centres.emplace_back((x0 + x1) / 2, (y0 + y1) / 2);
            }
        return centres;
    }
    // A click at a screen point given from the top left.
    static std::string ClickAt(std::pair<unsigned, unsigned> at)
    {
        return "clickat 0 " + std::to_string(at.first) + " -" + std::to_string(at.second + 1) + "\n";
    }
    // The texts of the page's windows in a dump, from the label `after` on, in order.
    static std::vector<std::string> TextsAfter(const std::string& dump, const std::string& after)
    {
        std::vector<std::string> texts;
        std::size_t at = dump.find("\"" + after + "\"");
        if (at == std::string::npos)
            return texts;
        for (at = dump.find('\n', at); at != std::string::npos && at + 1 < dump.size();
             at = dump.find('\n', at + 1))
        {
            const std::size_t end = dump.find('\n', at + 1);
            const std::string line = dump.substr(at + 1, end - at - 1);
            const std::size_t quote = line.find('"');
            if (line.find("HWND_OBJECT") == 0)
                break;
            if (quote != std::string::npos && line.back() == '"')
                texts.push_back(line.substr(quote + 1, line.size() - quote - 2));
        }
        return texts;
    }
    // The end of a fresh installation: config.sys changed, the closing box, the readme, no restart.
    static constexpr const char* kFinishFresh = "wait Change LIBPATH and PATH in CONFIG.SYS?\nclick ~Yes\n"
                                                "wait The installation is complete.\nclick ~OK\n"
                                                "wait Please read the following notes.\nclick OK\n"
                                                "wait Do you want to restart the system now?\nclick ~No\n";
};
} // namespace

// Custom with Base needed but not in the standard selection: Next names it and the page stays;
// Back, then Minimal: the page with its note lines, and the run installs Base alone.
TEST_F(ModuleRun, CustomRefusesAMissingNeededModuleThenMinimalInstallsIt)
{
    ChangeScript(
        {{"    Name = \"Demo\";\n    Default = YES;\n    Minimal = YES;\n",
          "    Name = \"Demo\";\n    Default = YES;\n"},
         {"    Minimal = YES;\n    Default = YES;\n    Files = (F_README", "    Minimal = YES;\n"
                                                                           "    Files = (F_README"}});
    const os2::testing::CommandRun run =
        Start("wait Welcome to the installation of\nclick ~Next\nwait Installation type\nkey TAB\nkey SPACE\n"
              "wait Choose the modules to install.\n" +
              Shoot("01-custom") + "click ~Next >\nwait These modules are needed and missing: Base\n" +
              Shoot("02-refused") +
              "click ~OK\nwait Choose the modules to install.\nclick < ~Back\nwait Installation type\n"
              "key TAB\nkey TAB\nkey SPACE\nwait Minimal installation of Demo \n" +
              Shoot("03-minimal") +
              "wait Only the modules marked as needed are selected; select more if you want them.\n"
              "click ~Next >\n" +
              kFinishFresh);
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* file : {"DEMO/readme.txt", "DEMO/demo.txt", "DEMO/setup.exe", "DEMO/data.bin"})
        EXPECT_TRUE(fs::exists(C(file))) << file;
    for (const char* file : {"DEMO/DOCS/manual.txt", "DEMO/extras.txt", "DEMO/setup_.exe"})
        EXPECT_FALSE(fs::exists(C(file))) << file;
    EXPECT_NE(ReadText(C("DEMO/setup.log")).find("Errors = 0"), std::string::npos);
    EXPECT_EQ(ReadText(C("CONFIG.SYS")), "LIBPATH=.;C:\\OS2\\DLL;C:\\DEMO\nSET PATH=C:\\OS2;C:\\DEMO\n");
    EXPECT_TRUE(TreeShows("01-custom", kTick)) << "Docs is ticked";
    EXPECT_TRUE(TreeShows("03-minimal", kTick)) << "Base is ticked";
}

namespace
{
// The demo as a server has it: Mode 2, its modules installed there.
class WorkstationRun : public ModuleRun
{
protected:
    void SetUp() override
    {
        ModuleRun::SetUp();
        ChangeScript({{"Mode = STANDALONE;", "Mode = NETWORK;"},
                      {"    Name = \"Base\";\n", "    Name = \"Base\";\n    Installed = YES;\n"},
                      {"    Name = \"Docs\";\n", "    Name = \"Docs\";\n    Installed = YES;\n"},
                      {"    Name = \"Extras\";\n", "    Name = \"Extras\";\n    Installed = YES;\n"}});
    }
};
} // namespace

// /WORKSTATION on a server package: the module page at once with every module ticked; Next
// runs the workstation installation, whose config.sys lines name the source path.
TEST_F(WorkstationRun, TheModulePageComesAtOnceAndNextInstallsForTheUser)
{
    const os2::testing::CommandRun run =
        Start("wait Welcome to the installation of\nclick ~Next\nwait Choose the modules to install.\n" +
                  Shoot("01-modules") + "click ~Next >\n" + kFinishFresh,
              "/WORKSTATION");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ReadText(C("CONFIG.SYS")), "LIBPATH=.;C:\\OS2\\DLL;S:\\DISK1\nSET PATH=C:\\OS2;S:\\DISK1\n");
    EXPECT_TRUE(fs::exists(C("DEMO/install.scr")));
    EXPECT_NE(ReadText(C("DEMO/install.scr")).find("= WORKSTATION;"), std::string::npos);
    EXPECT_TRUE(TreeShows("01-modules", kTick));
}

// Back (here Escape) from that page ends the program; nothing is installed.
TEST_F(WorkstationRun, BackFromTheModulePageEndsTheProgram)
{
    const os2::testing::CommandRun run = Start(
        "wait Welcome to the installation of\nclick ~Next\nwait Choose the modules to install.\nkey ESC\n",
        "/WORKSTATION");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(fs::exists(C("DEMO")));
    EXPECT_EQ(ReadText(C("CONFIG.SYS")), "LIBPATH=.;C:\\OS2\\DLL;\nSET PATH=C:\\OS2;\n");
}

// After the standard installation, setup in C:\DEMO offers maintenance; Modify shows the
// installed modules (boxed as installed) with the destination button disabled, and Next ends
// with the box of a changed installation.
TEST_F(ModuleRun, ModifyShowsTheInstalledModulesWithoutTheDestination)
{
    os2::testing::CommandRun run = Start(std::string("wait Welcome to the installation of\nclick ~Next\n"
                                                     "wait Installation type\nkey ENTER\n"
                                                     "wait Install into this directory:\nclick OK\n") +
                                         kFinishFresh);
    ASSERT_EQ(run.status, 0) << run.out;
    // The package installs the program with its resources; only the host's exec bit is ours to
    // add, since no installed file carries one.
    fs::permissions(C("DEMO/setup.exe"), fs::perms::owner_exec, fs::perm_options::add);
    const std::string before = ReadText(C("DEMO/install.scr"));
    run = Start("wait Maintenance\nkey ENTER\nwait Choose the modules to install.\n" + Shoot("01-modify") +
                    "dump\nclick ~Next >\nwait The installation was changed.\n" + Shoot("02-changed") +
                    "click ~OK\n",
                "", C("DEMO/setup.exe"));
    ASSERT_EQ(run.status, 0) << run.out;
    const std::size_t button = run.out.find("\"~Directory...\"");
    ASSERT_NE(button, std::string::npos) << run.out;
    const std::size_t line = run.out.rfind('\n', button);
    const std::size_t style = run.out.find("style=", line);
    ASSERT_LT(style, button);
    EXPECT_EQ(std::stoul(run.out.substr(style + 6, 8), nullptr, 16) & 0x40000000u, 0x40000000u)
        << "WS_DISABLED: " << run.out.substr(line, button - line);
    EXPECT_TRUE(TreeShows("01-modify", kInstalled));
    EXPECT_TRUE(fs::exists(C("DEMO/DOCS/manual.txt")));
    EXPECT_EQ(ReadText(C("DEMO/install.scr")), before) << "nothing changed, nothing was removed";
    EXPECT_EQ(ReadText(C("CONFIG.SYS")), "LIBPATH=.;C:\\OS2\\DLL;C:\\DEMO\nSET PATH=C:\\OS2;C:\\DEMO\n");
}

// Custom: a click on the check button of Extras ticks it, shows its selection note and
// description and adds its size to the figures; one on the button of Docs unticks it again.
// The run installs what is ticked.
TEST_F(ModuleRun, CustomTogglesModulesByTheirCheckButtonsAndInstallsWhatIsTicked)
{
    // Extras big enough to show in kilobytes.
    std::ofstream(S("DISK2/extras.txt"), std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
    ChangeScript({{"Name = \"extras.txt\";\n    Dir = PD_PROGDIR;\n    Carrier = DISK2;\n    Size = 9;",
                   "Name = \"extras.txt\";\n    Dir = PD_PROGDIR;\n    Carrier = DISK2;\n    Size = 8192;"}});
    const std::string toPage = "wait Welcome to the installation of\nclick ~Next\nwait Installation type\n"
                               "key TAB\nkey SPACE\nwait Choose the modules to install.\n";
    os2::testing::CommandRun run = Start(toPage + Shoot("00-page") + "quit\n");
    ASSERT_EQ(run.status, 0) << run.out;
    // Base and Docs are ticked (the root Demo is not shown); Extras is the row below Docs.
    const auto ticks = Ticks("00-page");
    ASSERT_EQ(ticks.size(), 2u);
    const auto [docsX, docsY] = ticks[1];
    const unsigned row = docsY - ticks[0].second;
    ASSERT_EQ(ticks[0].first, docsX);
    ASSERT_GT(row, 8u);
    run = Start(toPage + "dump\n" + ClickAt({docsX, docsY + row}) + "wait The extras need 1 KB more.\n" +
                Shoot("01-note") + "click OK\nwait Choose the modules to install.\ndump\n" +
                Shoot("02-extras") + ClickAt({docsX, docsY}) + "dump\n" + Shoot("03-nodocs") +
                "click ~Next >\n" + kFinishFresh);
    ASSERT_EQ(run.status, 0) << run.out;

    std::vector<std::vector<std::string>> pages;
    for (std::size_t at = run.out.find("HWND_DESKTOP"); at != std::string::npos;
         at = run.out.find("HWND_DESKTOP", at + 1))
        pages.push_back(TextsAfter(run.out.substr(at, run.out.find("HWND_OBJECT", at) - at + 11), "Free:"));
    ASSERT_EQ(pages.size(), 3u) << run.out;
    // The figures after "Free:": needed, on the system drive, with the reserve (twice), free (twice).
    const auto kb = [](const std::string& text) { return std::stoul(text); };
    for (const auto& page : pages)
        ASSERT_GE(page.size(), 4u) << run.out;
    EXPECT_EQ(kb(pages[1][0]), kb(pages[0][0]) + 8) << "Extras ticked";
    EXPECT_EQ(kb(pages[1][2]), kb(pages[0][2]) + 8);
    for (const char* text : {"\"Examples\"", "\"The manuals\""})
    {
        const std::size_t at = run.out.find(text);
        ASSERT_NE(at, std::string::npos) << text << " as the description";
        // The description breaks its lines between words (DT_WORDBREAK).
        const std::size_t style = run.out.rfind("style=", at);
        EXPECT_EQ(std::stoul(run.out.substr(style + 6, 8), nullptr, 16) & 0x4000u, 0x4000u) << text;
    }
    EXPECT_EQ(Ticks("02-extras").size(), 3u);
    EXPECT_EQ(Ticks("03-nodocs").size(), 2u);

    for (const char* file :
         {"DEMO/readme.txt", "DEMO/demo.txt", "DEMO/setup.exe", "DEMO/data.bin", "DEMO/extras.txt"})
        EXPECT_TRUE(fs::exists(C(file))) << file;
    for (const char* file : {"DEMO/DOCS/manual.txt", "DEMO/DOCS/faq.txt", "DEMO/setup_.exe", "DEMO/data.2"})
        EXPECT_FALSE(fs::exists(C(file))) << file;
    EXPECT_EQ(ReadText(C("DEMO/extras.txt")), std::string(8192, 'x'));
    EXPECT_NE(ReadText(C("DEMO/setup.log")).find("Errors = 0"), std::string::npos);
    EXPECT_EQ(ReadText(C("CONFIG.SYS")), "LIBPATH=.;C:\\OS2\\DLL;C:\\DEMO\nSET PATH=C:\\OS2;C:\\DEMO\n");
}
