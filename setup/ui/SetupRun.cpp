// The installation run of the program: the engine over the chosen modules, progress, the
// cancel and its partial delete, the closing steps.
#include "setup/ui/SetupApp.h"

#include "gui/app/MessBox.h"
#include "gui/base/ResReaders.h"
#include "os2/DosFileOps.h"
#include "os2/DosFind.h"
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/script/KoCharSetStream.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptWriter.h"
#include "setup/services/ConfigSys.h"
#include "setup/ui/ProgressDialog.h"
#include "setup/ui/SetupEngine.h"
#include "setup/ui/SetupMainWindow.h"
#include "tools/fs/DirEntry.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// The names of the files in a directory that match the pattern.
std::vector<std::string> FindFiles(const String& dir, const char* pattern)
{
    std::vector<std::string> names;
    const String search = KoJoinPath(dir, String(pattern));
    // HDIR_CREATE asks for a search handle of this call's own, so a search can run while its
    // caller is walking the results of another one. A search that finds nothing, or fails, gives
    // an empty list.
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF3 found{};
    ULONG count = 1;
    if (DosFindFirst(search.GetStr(), &handle, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD) != 0)
        return names;
    // The count is both input and output: DosFindNext overwrites it with the number of entries it
    // found, so it is set back to 1 before each call.
    do
        names.emplace_back(found.achName);
    while ((count = 1, DosFindNext(handle, &found, sizeof found, &count)) == 0);
    DosFindClose(handle);
    return names;
}

// The subdirectories of a directory, without "." and "..".
std::vector<std::string> FindDirs(const String& dir)
{
    std::vector<std::string> names;
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF3 found{};
    ULONG count = 1;
    // MUST_HAVE_DIRECTORY restricts the result to directories; FILE_DIRECTORY alone would let
    // plain files through as well.
    if (DosFindFirst(KoJoinPath(dir, String("*")).GetStr(), &handle, FILE_DIRECTORY | MUST_HAVE_DIRECTORY,
                     &found, sizeof found, &count, FIL_STANDARD) != 0)
        return names;
    // Record and DeleteCreated recurse into every name returned here, so "." and ".." have to be
    // dropped or the walk would go round in the same directory or climb to its parent.
    do
        if (std::string(found.achName) != "." && std::string(found.achName) != "..")
            names.emplace_back(found.achName);
    while ((count = 1, DosFindNext(handle, &found, sizeof found, &count)) == 0);
    DosFindClose(handle);
    return names;
}

// What a directory held before the run, so that deleting a cancelled run's remains takes only
// what the run made: the user's own files in a chosen directory stay, and so does the directory.
class PriorContents
{
public:
    // Walks the tree and notes the directory, its files and then each subdirectory. A directory
    // that does not exist yet adds nothing, which later marks it and its whole contents as made by
    // the run.
    void Record(const String& dir)
    {
        if (!KoPathExists(dir))
            return;
        m_paths.insert(Key(dir));
        for (const std::string& name : FindFiles(dir, "*"))
            m_paths.insert(Key(KoJoinPath(dir, String(name.c_str()))));
        for (const std::string& name : FindDirs(dir))
            Record(KoJoinPath(dir, String(name.c_str())));
    }
    // Works from the bottom up: files first, then the subdirectories, then the directory itself,
    // because DosDeleteDir removes only an empty directory. A directory that still holds something
    // therefore stays.
    void DeleteCreated(const String& dir) const
    {
        for (const std::string& name : FindFiles(dir, "*"))
        {
            const String path = KoJoinPath(dir, String(name.c_str()));
            if (!Existed(path))
                DosDelete(path.GetStr());
        }
        for (const std::string& name : FindDirs(dir))
            DeleteCreated(KoJoinPath(dir, String(name.c_str())));
        // Never a drive's root, whatever the destination was.
        if (!Existed(dir) && !IsDriveRoot(dir))
            DosDeleteDir(dir.GetStr());
    }

private:
    // Without its trailing separators a root is just drive and colon: "C:\" becomes "C:", length
    // 2, and counts as a root, while "C:\DEMO" has length 7 and does not. An empty path counts as
    // a root too.
    static bool IsDriveRoot(const String& dir)
    {
        String path = dir;
        path.EraseTrailingChars('\\').EraseTrailingChars('/');
        return path.Len() <= 2;
    }
    bool Existed(const String& path) const { return m_paths.count(Key(path)) != 0; }
    // Names compare without regard to case, as the file system does.
    static std::string Key(const String& path)
    {
        // Both storing and looking up go through this form, so "C:\Demo\" and "c:\demo" give the
        // same key, "C:\DEMO".
        String key = path.Upper();
        key.EraseTrailingChars('\\');
        return key.GetStr();
    }
    std::set<std::string> m_paths;
};
} // namespace

// A run that cannot start says so and ends the program, as the quit event does, rather than
// leave the main window without a page.
void SetupApp::EndRunUnstarted()
{
    ErrorBox(Application::GetAppWindow(), WB_OK, Str(SRID_BADSCRIPT)).Execute();
    Application::PostUserEvent(SETUP_EVENT_QUIT);
}

// Takes a run from the closed page to the final event: settle the source and mode, prepare the
// engine, execute, then put the setup program in place, save the script and edit CONFIG.SYS. The
// script passed in drives the run; m_script is the one loaded at start-up, and after a medium
// update it receives the merge. The steps after Execute depend on whether the run was cancelled.
void SetupApp::RunInstallation(KoScript& script, LONG mode, LONG type, BOOL fromMedium)
{
    ClosePage();
    KoModule* root = script.GetRootModule();
    if (!root)
    {
        EndRunUnstarted();
        return;
    }
    // An update into the installation it replaces removes that version first, unless the
    // package keeps it; the installed copy of the script says what it was.
    const KoInstallation* own = script.GetInstallation();
    // Declared before the engine, so it outlives the engine that is prepared from it.
    KoScript previous;
    const bool removePrevious = m_update && m_env->GetWorkDir().Upper() == m_env->GetInstallDir().Upper() &&
                                !(own && own->IsKeepOldVersion());
    if (removePrevious &&
        !ParseScriptFile(KoJoinPath(m_env->GetInstallDir(), Str(SRID_INSTALLEDSCRIPT)), previous))
    {
        EndRunUnstarted();
        return;
    }
    // Cleared before the run and read again after Execute, so a request left from earlier cannot
    // cancel this run.
    m_cancelPending = 0;
    KoInstallation* installation = m_script->GetInstallation();
    // The mode passed in counts only for an ordinary fresh installation. A medium update and a
    // maintenance run take it from the loaded script's installation, or standalone if there is
    // none.
    if (fromMedium)
    {
        m_env->SetFreshInstall(TRUE);
        mode = installation ? installation->GetMode() : KO_MODE_STANDALONE;
    }
    else if (m_env->IsFreshInstall())
    {
        root->Select(KO_SELECT_ALL);
        // An empty source path means that the package lies beside the setup program.
        if (m_env->GetSourcePath().Len() == 0)
            m_env->SetSourcePath(m_env->GetSetupDir());
    }
    else
    {
        mode = installation ? installation->GetMode() : KO_MODE_STANDALONE;
        if (installation)
            m_env->SetSourcePath(installation->GetSourcePath());
    }
    // After a medium update the environment counts the run as fresh, and so does all below.
    const bool fresh = m_env->IsFreshInstall() != FALSE;
    const bool fromNet = own && own->GetMode() == KO_MODE_NETWORK;

    const Point origin = m_mainWindow ? m_mainWindow->GetPageOrigin() : Point();
    const Point pagePos = m_mainWindow ? Point(m_mainWindow->GetPosPixel().X() + origin.X(),
                                               m_mainWindow->GetPosPixel().Y() + origin.Y())
                                       : Point();
    SetupEngine engine(Application::GetAppWindow(), pagePos, m_productTitle);
    if (removePrevious)
        engine.PrepareUninstall(previous);
    // A fresh run is tested first, so the type is looked at only in maintenance. A medium update
    // was marked fresh above and therefore always takes the install road.
    if (fresh)
        engine.PrepareInstall(script, mode, fromNet);
    else if (type == SETUP_RUN_REMOVE)
        engine.PrepareUninstall(script);
    else if (type == SETUP_RUN_MODIFY)
        engine.Prepare(script, KO_PREPARE_MODIFY);
    else if (type == SETUP_RUN_REPAIR)
        engine.PrepareRecover(script);
    // m_runWindow, like m_engine below, points at something owned by this function's local engine,
    // so both must be null again before the function returns.
    m_runWindow = &engine.GetProgressDialog();

    // The snapshot has to be taken before Execute; afterwards the run's own files would count as
    // the user's. Only a fresh run needs it, since only there is deleting offered.
    PriorContents prior;
    if (fresh)
        prior.Record(m_env->GetInstallDir());
    // Kept from before the run: the written script and a workstation's CONFIG.SYS entries both use
    // this path.
    const String sourceCopy = m_env->GetSourcePath();
    m_busy = 1;
    m_engine = &engine;
    engine.Execute(*m_env, m_notNetwork, type, m_slideshow);
    m_engine = nullptr;
    m_busy = 0;
    const bool cancelled = engine.IsCancelled() || m_cancelPending;

    const String installDir = m_env->GetInstallDir();
    if (fresh && !cancelled)
    {
        const String staged = KoJoinPath(installDir, String("setup_.exe"));
        const String final = KoJoinPath(installDir, String("setup.exe"));
        if (KoPathExists(staged))
        {
            // DosMove does not replace an existing file, so an older setup.exe is deleted first.
            // The script is told of the new name only if the move worked, and before it is written
            // out below.
            DosDelete(final.GetStr());
            if (DosMove(staged.GetStr(), final.GetStr()) == 0)
                script.RenameSetupExe();
        }
    }
    // A repair leaves the installed copy of the script as it is, and so does a cancelled run.
    if (!cancelled && type != SETUP_RUN_REPAIR)
    {
        KoCharSetStream out(KoJoinPath(installDir, Str(SRID_INSTALLEDSCRIPT)),
                            StreamWrite | StreamTruncate | StreamShareDenyAll);
        out.SetStreamCharSet(CharSet(1));
        if (out.IsOpen())
        {
            KoScriptWriter writer(out);
            // A first installation writes a new copy with its mode and source. A medium update
            // saves the loaded script with the medium's script merged in. Modify and remove write
            // back the script they ran on.
            if (fresh && !fromMedium)
                writer.WriteNew(script, mode, sourceCopy, fromNet);
            else if (fromMedium)
            {
                m_script->Merge(script);
                writer.Write(*m_script);
            }
            else
                writer.Write(script);
        }
    }
    engine.GetProgressDialog().Hide();
    m_runWindow = nullptr;
    // The questions and the closing box that follow belong to this window, so it is brought back
    // if it was minimised during the run.
    if (Window* app = Application::GetAppWindow(); app && static_cast<WorkWindow*>(app)->IsMinimized())
        static_cast<WorkWindow*>(app)->Restore();

    if (!cancelled && mode != KO_MODE_NETWORK && own && own->IsOs2ModifyPath())
    {
        const String dir = mode == KO_MODE_WORKSTATION ? sourceCopy : installDir;
        if (fresh)
        {
            QueryBox box(Application::GetAppWindow(), ResId(SRID_BOX_CONFIGSYS));
            // ModifyConfigSys is called whatever the answer is: Yes passes FALSE, which makes the
            // edit, and No passes TRUE.
            ModifyConfigSys(box.Execute() == RET_YES ? FALSE : TRUE, dir);
        }
        else if (type == SETUP_RUN_REMOVE)
            UndoConfigSys(installDir);
    }
    if (fresh && mode == KO_MODE_STANDALONE)
        for (const std::string& name : FindFiles(installDir, "pic*.bmp"))
            DosDelete(KoJoinPath(installDir, String(name.c_str())).GetStr());

    if (cancelled)
    {
        // Only a fresh run offers to delete its remains; a cancelled maintenance run goes straight
        // to the quit event. The directory name replaces the "%s" in the box's text.
        if (fresh)
        {
            QueryBox box(Application::GetAppWindow(), ResId(SRID_BOX_DELETEPARTIAL));
            String text = box.GetMessText();
            text.SearchAndReplace(String("%s"), installDir);
            box.SetMessText(text);
            if (box.Execute() == RET_YES)
            {
                Application::EnterWait();
                prior.DeleteCreated(installDir);
                Application::LeaveWait();
            }
        }
        Application::PostUserEvent(SETUP_EVENT_QUIT);
        return;
    }
    // The medium update must be tested before fresh, because it also set the fresh flag and would
    // otherwise announce a first installation.
    const USHORT closing = fromMedium                 ? SRID_BOX_DONEMODIFY
                           : fresh                    ? SRID_BOX_DONEFRESH
                           : type == SETUP_RUN_MODIFY ? SRID_BOX_DONEMODIFY
                           : type == SETUP_RUN_REPAIR ? SRID_BOX_DONEREPAIR
                                                      : SRID_BOX_DONEREMOVE;
    InfoBox(Application::GetAppWindow(), ResId(closing)).Execute();
    // Static because the event is handled after this function has returned, when a local's address
    // would be dead. What is passed on is whether the pointer is null: it is set only after a
    // fresh run outside network mode.
    static int offer = 0;
    Application::PostUserEvent(SETUP_EVENT_FINISH, fresh && mode != KO_MODE_NETWORK ? &offer : nullptr);
}
