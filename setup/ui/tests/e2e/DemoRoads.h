// The demo package's roads through the installer, each on a fresh root with the whole state
// compared; the headless runs and the same under Xvfb call these.
#pragma once

#include "setup/ui/tests/e2e/StandInRun.h"

namespace setuptest
{
class DemoRoads : public StandInRun
{
protected:
    // The demo with a picture named like a slide among the installed files, which a standalone
    // run deletes.
    void Installable() { AddFile("F_PIC", "pic7.bmp", "DISK1", ReadBytes(S("pic1.bmp")), "MOD_BASE"); }
    // The installed program started as a person starts it in its directory. The package brings
    // its resources; only the host's exec bit, which no installed file carries, is set here.
    os2::testing::CommandRun StartInstalled(const Steps& steps)
    {
        const fs::path program = C("DEMO/setup.exe");
        fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
        Before();
        return Start(steps, "", program);
    }
    // Welcome, installation type (Standard) and destination (C:\DEMO): the run starts.
    static void ToTheRun(Steps& steps)
    {
        steps.Page("Welcome to the installation of", "welcome").Click("~Next");
        steps.Page("Installation type", "installtype").Key("ENTER");
        steps.Page("Install into this directory:", "destination").Click("OK");
    }
    // After a fresh run: the config.sys question answered as given, the closing box, the readme
    // and the reboot question (No).
    static void AfterTheRun(Steps& steps, bool changeConfigSys)
    {
        steps.Page("Change LIBPATH and PATH in CONFIG.SYS?", "configsys")
            .Click(changeConfigSys ? "~Yes" : "~No");
        steps.Page("The installation is complete.", "complete").Click("~OK");
        steps.Page("Please read the following notes.", "readme").Click("OK");
        steps.Page("Do you want to restart the system now?", "reboot").Click("~No");
    }
    // The standard road, the progress dialog seen.
    static void InstallSteps(Steps& steps, bool changeConfigSys)
    {
        ToTheRun(steps);
        steps.Page("Installing", "progress");
        AfterTheRun(steps, changeConfigSys);
    }
    // C:\CONFIG.SYS and the edited copy config.set, where the config.sys question puts them.
    static StateTable ConfigSys(bool changed)
    {
        const char* edited = "LIBPATH=.;C:\\OS2\\DLL;C:\\DEMO\nSET PATH=C:\\OS2;C:\\DEMO\n";
        if (changed)
            return {{"C:\\CONFIG.SYS", Text(edited)}, {"C:\\config.set", Text(kConfigSys)}};
        return {{"C:\\CONFIG.SYS", Text(kConfigSys)},
                {"C:\\config.set", Absent()},
                {"C:\\DEMO\\config.set", Text(edited)}};
    }
    // The standard road with config.sys changed, on the fresh root, then the maintenance page of
    // the installed program with the choice (TABs from the first) and the state before it.
    void InstallThenMaintain(Steps& steps, int tabs)
    {
        Installable();
        Steps install = NewSteps();
        InstallSteps(install, true);
        const os2::testing::CommandRun run = Start(install);
        ASSERT_EQ(run.status, 0) << run.out;
        steps.Page("Maintenance", "maintenance");
        for (int i = 0; i < tabs; ++i)
            steps.Key("TAB");
        steps.Key("ENTER");
    }
    // A fresh run stopped with F3 while it copies, Yes to the cancel question and to deleting the
    // partly installed directory.
    void CancelSteps(Steps& steps)
    {
        ToTheRun(steps);
        steps.Page("Installing", "progress").Key("F3");
        steps.Page("Do you want to cancel the installation?", "cancel").Click("~Yes");
        steps
            .Page("The installation was cancelled. Delete the partly installed directory C:\\DEMO?", "delete")
            .Click("~Yes");
    }
    // What the standard road leaves in C:\DEMO, config.sys and its backup aside.
    StateTable StandardFiles()
    {
        return {
            {"C:\\DEMO\\", Dir()},
            {"C:\\DEMO\\readme.txt", SameAs(S("DISK1/readme.txt"))},
            {"C:\\DEMO\\demo.txt", SameAs(S("DISK1/demo.txt"))},
            {"C:\\DEMO\\setup.exe", SameAs(S("DISK1/setup_.exe"))},
            {"C:\\DEMO\\setup_.exe", Absent()},
            {"C:\\DEMO\\data.bin", Bytes(ReadBytes(S("DISK1/data.bin")) + ReadBytes(S("DISK2/data.2")))},
            {"C:\\DEMO\\data.2", Absent()},
            {"C:\\DEMO\\DOCS\\", Dir()},
            {"C:\\DEMO\\DOCS\\docs.zip", Absent()},
            {"C:\\DEMO\\DOCS\\manual.txt", Bytes(
                                               []
                                               {
                                                   std::string s;
                                                   for (int i = 0; i < 40; ++i)
                                                       s += "The demo manual.\r\n";
                                                   return s;
                                               }())},
            {"C:\\DEMO\\DOCS\\faq.txt", Bytes("Questions and answers.\r\n")},
            {"C:\\DEMO\\extras.txt", Absent()},
            {"C:\\DEMO\\setup.log", EndsWith("Errors = 0\n")},
            {"C:\\DEMO\\SET34201.DLL", SameAs(S("SET34201.DLL"))},
            {"C:\\DEMO\\setup.exe.res", SameAs(S("setup.res"))},
            {"C:\\DEMO\\pic7.bmp", Absent()},
            {"C:\\DEMO\\install.scr", Has({"Mode\t\t = STANDALONE;", "SourcePath\t = \"S:\\DISK1\";"})},
        };
    }

    // The roads that run headless and under X11.

    // Yes to the config.sys question edits it after its backup; No leaves it and writes the edited
    // copy into the installation; the installed program then opens on the maintenance page.
    void StandardRoad()
    {
        for (const bool yes : {true, false})
        {
            SCOPED_TRACE(yes ? "Yes" : "No");
            FreshRoot();
            Installable();
            Steps steps = NewSteps();
            InstallSteps(steps, yes);
            const os2::testing::CommandRun run = Start(steps);
            ASSERT_EQ(run.status, 0) << run.out;
            ExpectState(Join(StandardFiles(), ConfigSys(yes)));
        }
        Steps steps = NewSteps();
        steps.Page("Maintenance", "maintenance")
            .Wait("The package is installed in C:\\DEMO.")
            .Line("dump")
            .Key("ESC");
        const os2::testing::CommandRun run = StartInstalled(steps);
        ExpectNothingChanged(run, "Welcome to the installation of");
    }
    // Remove on the maintenance page: the query, the removal with config.sys undone, the box; no
    // readme and no reboot question follow.
    void RemoveRoad()
    {
        Steps steps = NewSteps();
        InstallThenMaintain(steps, 2);
        steps.Page("Do you really want to remove the installation?", "query").Click("~Yes");
        steps.Page("The installation was removed.", "removed").Click("~OK");
        const os2::testing::CommandRun run = StartInstalled(steps);
        EXPECT_EQ(run.status, 0) << run.out;
        // The directory keeps the program, its log and the installed copy, which the removal rewrites
        // with no module installed: its two attempts to remove the directory fail.
        StateTable table = {
            {"C:\\CONFIG.SYS", Text("LIBPATH=.;C:\\OS2\\DLL\nSET PATH=C:\\OS2\n")},
            {"C:\\DEMO\\install.scr", Has({"Installed\t = NO;"}) && Lacks("Installed\t = YES;")},
            {"C:\\DEMO\\setup.log", Has({"OK  delete C:\\DEMO\\.\\readme.txt", "OK  rmdir C:\\DEMO\\DOCS"}) &&
                                        EndsWith("Errors = 2\n")},
        };
        for (const auto& [path, bytes] : m_before.entries)
            if (!path.ends_with("\\install.scr") && !path.ends_with("\\setup.log") &&
                !path.ends_with("\\setup.exe") && path.starts_with("C:\\DEMO\\") && path != "C:\\DEMO\\")
                table.push_back({path, Absent()});
        ExpectState(table);
        ExpectShots();
    }
    // F3 in the middle: what the run made goes, what the user had in the directory stays, no
    // installed copy, config.sys as it was.
    void CancelRoad()
    {
        fs::create_directories(C("DEMO/OWN"));
        std::ofstream(C("DEMO/notes.txt"), std::ios::binary) << "mine\r\n";
        std::ofstream(C("DEMO/OWN/list.txt"), std::ios::binary) << "also mine\r\n";
        Before();
        Steps steps = NewSteps();
        CancelSteps(steps);
        const os2::testing::CommandRun run = Start(steps);
        EXPECT_EQ(run.status, 0) << run.out;
        ExpectState({
            {"C:\\DEMO\\notes.txt", Bytes("mine\r\n")},
            {"C:\\DEMO\\OWN\\list.txt", Bytes("also mine\r\n")},
            {"C:\\DEMO\\install.scr", Absent()},
            {"C:\\CONFIG.SYS", Text(kConfigSys)},
        });
        ExpectShots();
    }
};
} // namespace setuptest
