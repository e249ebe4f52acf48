// The package's installation killed (in a forked child) at every action boundary and inside its
// largest copy, extraction and join; a recover run then leaves the state of an uninterrupted
// installation.
#include "setup/engine/tests/PackageTestSupport.h"

#include "os2/Os2Root.h"
#include "os2/desktop/DesktopStore.h"
#include "os2/testing/Os2Testing.h"

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace enginetest;

namespace
{
// Each test installs the package undisturbed to get the expected state text, then has InChildren
// fork one child per kill point. That child works on its own root and forks once more in
// KilledInstall, so the installation dies while its parent survives to run the recover and
// describe the result. The text comes back through a pipe, state first and log after kLogMark.
// Only the part before the mark is compared; the log is printed to explain a mismatch.
class PackageKillTest : public PackageTest
{
protected:
    // Runs the installation in a child that the hook may kill; false when the child was not
    // killed.
    bool KilledInstall(const std::function<void(ScriptedEngine&)>& arm)
    {
        const pid_t child = ::fork();
        if (child < 0)
            return false;
        if (child == 0)
        {
            ParsedScript package(kPackage);
            ScriptedEngine engine;
            // Armed after the fork, so the hook or limit exists only in the process meant to die
            // and cannot strike the later recover. If it never fires, the child leaves by
            // _exit(0), which skips the test framework's exit handlers and counts as not killed.
            arm(engine);
            Install(package, engine);
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child)
            return false;
        // A normal exit or a death by another signal, such as a crash, gives false, so neither can
        // pass for the intended kill.
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // What the installer does after a killed run: recover the modules it was installing.
    void RecoverPackage()
    {
        ParsedScript package(kPackage);
        // A failure here leaves only this method: Repaired still goes on, and the parent process
        // learns of it only through the text it compares.
        ASSERT_TRUE(package.ok);
        package.script.GetRootModule()->Select(KO_SELECT_DEFAULT);
        // The flags are set by hand on a freshly parsed script, so they do not depend on how far
        // the killed run got.
        for (const char* id : {"MOD_ROOT", "MOD_EXTRA"})
            package.Module(id)->SetInstalled(true);
        ScriptedEngine engine;
        engine.PrepareRecover(package.script);
        engine.Execute(m_env);
        ModifyConfigSys(FALSE, m_env.GetInstallDir());
    }

    // work(i) for every i below n, each in a child process on a stand-in root of its own, a few
    // at a time (their writes wait for the disk); what each gave, or why it gave nothing.
    std::vector<std::string> InChildren(ULONG n, const std::function<std::string(ULONG)>& work)
    {
        constexpr ULONG kParallel = 6;
        // Sized up front because results are stored by index; an entry whose child was never
        // started stays empty and so fails the comparison.
        std::vector<std::string> results(n);
        struct Running
        {
            pid_t pid;
            int fd;
            ULONG index;
        };
        std::vector<Running> running;
        auto reap = [&](Running& r)
        {
            std::string text;
            char buffer[4096];
            // Reads to end of file before waiting for the child. The other way round, a child
            // whose text exceeds the pipe's capacity would block in write while the parent blocked
            // in waitpid.
            for (ssize_t got; (got = ::read(r.fd, buffer, sizeof buffer)) > 0;)
                text.append(buffer, std::size_t(got));
            ::close(r.fd);
            int status = 0;
            ::waitpid(r.pid, &status, 0);
            // The prefix keeps a failed child's text from matching the expected state, even if all
            // of it arrived.
            results[r.index] =
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the child failed\n" + text;
        };
        for (ULONG i = 0; i < n; ++i)
        {
            // With six children running, the oldest is waited for, even if a younger one has
            // already finished.
            if (running.size() == kParallel)
            {
                reap(running.front());
                running.erase(running.begin());
            }
            int fds[2];
            if (::pipe(fds) != 0)
                break;
            const pid_t pid = ::fork();
            if (pid == 0)
            {
                ::close(fds[0]);
                std::string text;
                {
                    // The inner block destroys the root before _exit, which runs no destructors;
                    // text is declared outside it to outlive the root.
                    os2::testing::FreshRoot root;
                    PreparePackageRoot();
                    text = work(i);
                }
                // One write may take only part of the text, so the loop goes on from the first
                // byte not yet sent.
                for (std::size_t done = 0; done < text.size();)
                {
                    const ssize_t put = ::write(fds[1], text.data() + done, text.size() - done);
                    if (put <= 0)
                        break;
                    done += std::size_t(put);
                }
                ::_exit(0);
            }
            ::close(fds[1]);
            // The parent's write end is already closed, which reap needs to see end of file. Here
            // the read end goes too, and the children already running are still reaped below.
            if (pid < 0)
            {
                ::close(fds[0]);
                break;
            }
            running.push_back({pid, fds[0], i});
        }
        for (Running& r : running)
            reap(r);
        return results;
    }

    // The state after the recover, then the log.
    std::string Repaired(bool killed)
    {
        if (!killed)
            return "the run was not killed";
        RecoverPackage();
        return FullState() + kLogMark + Log();
    }
    // With the desktop's directories and what lies in the root beside the stores.
    std::string FullState() const
    {
        std::string state = State() + TreeState("C:\\DESKTOP");
        // A leftover temporary store adds a line that the uninterrupted state lacks, so it fails
        // the comparison.
        for (const auto& entry : std::filesystem::directory_iterator(os2::RootDir()))
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                state += "left in the root: " + entry.path().filename().string() + "\n";
        return state;
    }
    static constexpr const char* kLogMark = "\n--- setup.log ---\n";
    // Without the mark, as in "the run was not killed", find gives npos and the whole text is
    // kept, so the message itself is compared and shown.
    static std::string StateOf(const std::string& result) { return result.substr(0, result.find(kLogMark)); }

    std::string Uninterrupted()
    {
        ParsedScript package(kPackage);
        ScriptedEngine engine;
        Install(package, engine);
        return FullState();
    }
};

TEST_F(PackageKillTest, AKillAtAnyActionBoundaryIsRepaired)
{
    ULONG actions = 0;
    {
        ParsedScript package(kPackage);
        KoEngine engine;
        package.script.GetRootModule()->Select(KO_SELECT_DEFAULT);
        // The list is only prepared, not executed: its length gives the number of boundaries to
        // try.
        engine.PrepareInstall(package.script, KO_MODE_STANDALONE, FALSE);
        actions = engine.GetRunList().Count();
    }
    // Guards against a short or empty list, with which the loops below would pass while checking
    // little or nothing.
    ASSERT_GT(actions, 20u);
    const std::string expected = Uninterrupted();
    const std::vector<std::string> results =
        InChildren(actions,
                   [this](ULONG boundary)
                   {
                       LinkCounter counter;
                       return Repaired(KilledInstall(
                           [&counter, boundary](ScriptedEngine& engine)
                           {
                               counter.inside = [&counter, boundary](KoEngine&)
                               {
                                   // The boundary counts from 0 and the calls from 1: boundary 4
                                   // dies in the fifth call, before the action at index 4 runs.
                                   if (ULONG(counter.calls) == boundary + 1)
                                       ::kill(::getpid(), SIGKILL);
                               };
                               engine.SetActionHdl(counter.Get());
                           }));
                   });
    for (ULONG boundary = 0; boundary < actions; ++boundary)
        EXPECT_EQ(StateOf(results[boundary]), expected) << "killed before action " << boundary << "\n"
                                                        << results[boundary];
}

// Inside each save of the desktop store (the class, the folder, the program object, the shadow):
// after a folder's directory, after the temporary store, after its rename.
TEST_F(PackageKillTest, AKillInsideEachDesktopSaveIsRepaired)
{
    const ULONG before = os2::DesktopStepsTaken();
    const std::string expected = Uninterrupted();
    // The step count keeps running within the process, so the difference gives the steps of this
    // installation alone.
    const ULONG steps = os2::DesktopStepsTaken() - before;
    ASSERT_GE(steps, 9u) << "a class, a folder, a program object and a shadow";
    const std::vector<std::string> results =
        InChildren(steps,
                   [this](ULONG step) {
                       return Repaired(KilledInstall([step](ScriptedEngine&)
                                                     { os2::EndProcessAtDesktopStep(step + 1); }));
                   });
    for (ULONG step = 0; step < steps; ++step)
        EXPECT_EQ(StateOf(results[step]), expected) << "killed at desktop step " << step + 1 << "\n"
                                                    << results[step];
}

TEST_F(PackageKillTest, AKillInsideTheLargestCopyExtractionAndJoinIsRepaired)
{
    const std::string expected = Uninterrupted();
    struct Case
    {
        const char* name;
        std::function<void(ScriptedEngine&, LinkCounter&, LinkCounter&)> arm;
    };
    auto current = [](KoEngine& engine)
    { return std::string(engine.GetCurrentAction()->Describe().GetStr()); };
    const Case cases[] = {
        {"inside the copy of big.bin",
         [current](ScriptedEngine& engine, LinkCounter& progress, LinkCounter&)
         {
             progress.inside = [current](KoEngine& e)
             {
                 // Source and target are both matched, so an action that merely mentions big.bin,
                 // such as the join, does not trigger the kill. The first progress call during the
                 // copy ends the process.
                 if (current(e).find("big.bin -> APP\\big.bin") != std::string::npos)
                     ::kill(::getpid(), SIGKILL);
             };
             engine.SetProgressHdl(progress.Get());
         }},
        {"inside the extraction of data.dat",
         [current](ScriptedEngine& engine, LinkCounter& progress, LinkCounter&)
         {
             progress.inside = [current](KoEngine& e)
             {
                 if (current(e).find("data.dat") != std::string::npos)
                     ::kill(::getpid(), SIGKILL);
             };
             engine.SetProgressHdl(progress.Get());
         }},
        {"after the last byte of app.exe, before its name, date and EAs",
         [current](ScriptedEngine& engine, LinkCounter&, LinkCounter& action)
         {
             action.inside = [current](KoEngine& e)
             {
                 // The action hook runs before the copy and sets a limit of 3000 written bytes,
                 // exactly the size of app.exe, so the data is complete but the steps after it are
                 // not.
                 if (current(e).find("app.exe -> APP\\app.exe") != std::string::npos)
                     os2::testing::EndProcessAfterWrittenBytes(3000);
             };
             engine.SetActionHdl(action.Get());
         }},
        {"inside the join of big.1",
         [](ScriptedEngine& engine, LinkCounter&, LinkCounter& action)
         {
             action.inside = [](KoEngine& e)
             {
                 // The joined file has 10000 bytes, 6000 of them from the first piece, so 1000
                 // written bytes end well inside the 4000 that big.1 adds.
                 if (e.GetCurrentAction()->GetKind() == KO_ACTION_APPEND)
                     os2::testing::EndProcessAfterWrittenBytes(1000);
             };
             engine.SetActionHdl(action.Get());
         }},
    };
    const std::vector<std::string> results =
        InChildren(ULONG(std::size(cases)),
                   [&](ULONG i)
                   {
                       LinkCounter progress, action;
                       const bool killed = KilledInstall([&](ScriptedEngine& engine)
                                                         { cases[i].arm(engine, progress, action); });
                       // A log that already has its error count means the run had finished when
                       // the kill came, so the case would prove nothing; it is reported instead of
                       // recovered.
                       if (killed && Log().find("Errors = ") != std::string::npos)
                           return std::string("the run ended before the kill\n") + Log();
                       return Repaired(killed);
                   });
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(StateOf(results[i]), expected) << cases[i].name << "\n" << results[i];
}
} // namespace
