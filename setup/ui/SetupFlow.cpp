// The page flow: the dispatcher of the user events and a handler per step.
#include "gui/app/MessBox.h"
#include "gui/base/ResReaders.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoScript.h"
#include "setup/services/Os2Services.h"
#include "setup/ui/DestPathDialog.h"
#include "setup/ui/InfoDialogs.h"
#include "setup/ui/PathEntryDialog.h"
#include "setup/ui/SetupApp.h"
#include "setup/ui/SetupMainWindow.h"
#include "setup/ui/SetupPages.h"
#include "tools/fs/DirEntry.h"

#include <memory>

namespace
{
// A missing root module counts as having no choices.
bool HasSubmodules(KoModule* root)
{
    return root && root->GetSubmodules().Count() != 0;
}

// A marker for events posted with data.
int g_withData = 0;
} // namespace

// Steps mostly hand over by posting the next event instead of calling it, so one handler returns
// before the next step starts. An event is recorded before its handler runs, which keeps the list
// in order of arrival at the handlers; unknown ids are neither recorded nor acted on.
void SetupApp::UserEvent(ULONG id, void* data)
{
    if (m_quitLock)
        return;
    switch (id)
    {
    case SETUP_EVENT_START:
        m_handled.push_back(id);
        OnStart();
        break;
    case SETUP_EVENT_INSTALLTYPE:
        m_handled.push_back(id);
        ShowInstallTypePage();
        break;
    case SETUP_EVENT_MAINTENANCE:
        m_handled.push_back(id);
        ShowMaintenancePage();
        break;
    case SETUP_EVENT_WORKSTATION:
        m_handled.push_back(id);
        OnWorkstation();
        break;
    case SETUP_EVENT_STANDARD:
        m_handled.push_back(id);
        // Only whether data is null counts: non-null means that no install type page was shown
        // before.
        OnStandard(data != nullptr);
        break;
    case SETUP_EVENT_CUSTOM:
        m_handled.push_back(id);
        OnCustom();
        break;
    case SETUP_EVENT_MINIMAL:
        m_handled.push_back(id);
        OnMinimal();
        break;
    case SETUP_EVENT_MODIFY:
        m_handled.push_back(id);
        OnModify();
        break;
    case SETUP_EVENT_UPDATEFROMPATH:
        m_handled.push_back(id);
        OnUpdateFromPath();
        break;
    case SETUP_EVENT_REMOVE:
        m_handled.push_back(id);
        OnRemove();
        break;
    case SETUP_EVENT_REPAIR:
        m_handled.push_back(id);
        OnRepair();
        break;
    case SETUP_EVENT_RUNFRESH:
    {
        m_handled.push_back(id);
        ClosePage();
        const KoInstallation* installation = m_script->GetInstallation();
        // A network install was asked for: network mode. Otherwise a script that is itself in
        // network mode gives a workstation, and any other script, or one without an Installation
        // object, a standalone install.
        const LONG mode = !m_notNetwork                                                ? KO_MODE_NETWORK
                          : installation && installation->GetMode() == KO_MODE_NETWORK ? KO_MODE_WORKSTATION
                                                                                       : KO_MODE_STANDALONE;
        RunInstallation(*m_script, mode, SETUP_RUN_INSTALL, FALSE);
        break;
    }
    case SETUP_EVENT_RUNMODIFY:
        m_handled.push_back(id);
        ClosePage();
        // The mode is passed as 0 here, as it is for remove and repair; the run type tells these
        // runs apart.
        RunInstallation(*m_script, 0, SETUP_RUN_MODIFY, FALSE);
        break;
    case SETUP_EVENT_README:
        m_handled.push_back(id);
        ShowReadme();
        break;
    case SETUP_EVENT_QUIT:
        m_handled.push_back(id);
        OnQuit();
        break;
    case SETUP_EVENT_FINISH:
        m_handled.push_back(id);
        OnFinish(data != nullptr);
        break;
    default:
        break;
    }
}

// For an existing installation it goes straight to the next step. A fresh one must first pass the
// system check, then the search for an installed copy, then the welcome page; failing any of them
// posts the quit event.
void SetupApp::OnStart()
{
    if (m_mainWindow)
        m_mainWindow->Update();
    if (RebootMarkerExists())
        DeleteRebootMarker();
    if (!m_env->IsFreshInstall())
    {
        OnStartNext();
        return;
    }
    if (!CheckSystemRequirements(Application::GetAppWindow()))
    {
        Application::PostUserEvent(SETUP_EVENT_QUIT);
        return;
    }
    KoProfileItem* info = m_script->GetInstallInfo();
    if (m_notNetwork && info)
    {
        const String found = ReadInstallInfoOr(*info, String());
        const KoInstallation* installation = m_script->GetInstallation();
        // An update package whose target is this very key is expected to find the product
        // installed, so it must not be turned away.
        const bool isUpdate = installation && installation->GetUpdateFor() == info->GetKey();
        // The entry alone does not block the install: its path must still exist, so one left
        // behind by a deleted directory is passed over.
        if (found.Len() && KoPathExists(found) && !isUpdate)
        {
            InfoBox(Application::GetAppWindow(),
                    Str(SRID_EXISTING_BEFORE) + String(" ") + found + String(" ") + Str(SRID_EXISTING_AFTER))
                .Execute();
            Application::PostUserEvent(SETUP_EVENT_QUIT);
            return;
        }
    }
    const Point origin = m_mainWindow ? m_mainWindow->GetPageOrigin() : Point();
    const Point pos = m_mainWindow ? m_mainWindow->GetPosPixel() : Point();
    const Size size = m_mainWindow ? m_mainWindow->GetOutputSizePixel() : Size();
    std::unique_ptr<WelcomeDialog> welcome(
        new WelcomeDialog(Application::GetAppWindow(), m_productTitle, origin, pos, size));
    if (welcome->Execute() != 1)
    {
        Application::PostUserEvent(SETUP_EVENT_QUIT);
        return;
    }
    // Deleted before the next step, which may open boxes of its own.
    welcome.reset();
    OnStartNext();
}

// Picks the first page by posting its event. An existing installation wins over what the script
// says. After that the upgrade test comes before the update test, so a script naming both is
// rejected and CheckUpdateTarget, which changes the environment, is not reached.
void SetupApp::OnStartNext()
{
    // A script without an Installation object counts as a fresh standalone package.
    const KoInstallation* installation = m_script->GetInstallation();
    if (!m_env->IsFreshInstall())
    {
        Application::PostUserEvent(SETUP_EVENT_MAINTENANCE);
        return;
    }
    if (installation && installation->GetUpgradeFor().Len())
    {
        RejectUpgrade();
        Application::PostUserEvent(SETUP_EVENT_QUIT);
    }
    else if (installation && installation->GetUpdateFor().Len() && !CheckUpdateTarget())
        Application::PostUserEvent(SETUP_EVENT_QUIT);
    else
        Application::PostUserEvent(SETUP_EVENT_INSTALLTYPE);
}

void SetupApp::RejectUpgrade()
{
    // The text is fixed here, not taken from the resources. 0x81 is the u umlaut in the OS/2 code
    // pages 437 and 850, and the escape ends at the t, which is no hex digit.
    ErrorBox(nullptr, WB_OK, String("Upgrade wird noch nicht unterst\x81tzt")).Execute();
}

// Returns FALSE only after telling the user why; the caller then quits. A target found becomes
// both the install and the work directory, and the update flag set with it lets AskDestination
// replace its dialog with a plain question.
BOOL SetupApp::CheckUpdateTarget()
{
    const KoInstallation* installation = m_script->GetInstallation();
    if (!installation)
        return TRUE;
    // Without an INSTALL_INFO item there is no profile to find the target in.
    KoProfileItem* info = m_script->GetInstallInfo();
    const String found = info ? ReadInstallInfoOr(*info, installation->GetUpdateFor()) : String();
    if (found.Len())
    {
        m_env->SetInstallDir(found);
        m_env->SetWorkDir(found);
        m_update = 1;
        return TRUE;
    }
    // The old version is optional: go on without the update flag, and the destination is asked for
    // as in an ordinary install.
    if (!installation->IsOldVersionRequired())
        return TRUE;
    String text = Str(SRID_UPDATETARGETMISSING);
    text.SearchAndReplace(String("%1"), installation->GetUpdateFor());
    ErrorBox(Application::GetAppWindow(), WB_OK, text).Execute();
    return FALSE;
}

// Shows the page only where there is something to choose. A package with neither submodules nor
// network mode goes on to the standard install, and the workstation switch on a network script
// leads to the module page.
void SetupApp::ShowInstallTypePage()
{
    KoModule* root = m_script->GetRootModule();
    const KoInstallation* installation = m_script->GetInstallation();
    const bool server = installation && installation->GetMode() == KO_MODE_NETWORK;
    const bool choices = HasSubmodules(root);
    if (!choices && !server)
    {
        // The data pointer tells OnStandard that no page was shown. Without it, a cancelled
        // destination would post the install type event, which would lead back here and ask again
        // without end.
        Application::PostUserEvent(SETUP_EVENT_STANDARD, &g_withData);
        return;
    }
    if (server && m_notNetwork && m_workstation)
    {
        if (root)
            root->Select(KO_SELECT_ALL_TREE);
        ShowModulePage(FALSE, TRUE);
        return;
    }
    // Without a root module the sizes are 0. The third argument of GetSize asks for the
    // workstation's share, as in AskDestination.
    const ULONG minimal = root ? root->GetSize(1, false, false) : 0;
    const ULONG standard = root ? root->GetSize(2, false, false) : 0;
    const ULONG workstation = root ? root->GetSize(2, false, true) : 0;
    // The minimal choice needs submodules and a minimal size other than 0.
    ShowPage(new InstallTypePage(Application::GetAppWindow(), m_productTitle, choices,
                                 choices && minimal != 0, server, minimal, standard, workstation,
                                 SETUP_RESERVE));
}

// Without an Installation object the page is told standalone. Its last argument is true when there
// are no submodules to pick from.
void SetupApp::ShowMaintenancePage()
{
    const KoInstallation* installation = m_script->GetInstallation();
    ShowPage(new MaintenancePage(Application::GetAppWindow(), m_productTitle,
                                 installation ? installation->GetMode() : KO_MODE_STANDALONE,
                                 m_env->GetWorkDir(), !HasSubmodules(m_script->GetRootModule())));
}

// Selects the default modules and starts the run from here once the destination is settled. A
// refusal returns to the install type page, or quits if that page was skipped.
void SetupApp::OnStandard(BOOL withoutPage)
{
    if (KoModule* root = m_script->GetRootModule())
        root->Select(KO_SELECT_DEFAULT);
    if (AskDestination(FALSE))
        RunInstallation(*m_script, m_notNetwork ? KO_MODE_STANDALONE : KO_MODE_NETWORK, SETUP_RUN_INSTALL,
                        FALSE);
    else
        Application::PostUserEvent(withoutPage ? SETUP_EVENT_QUIT : SETUP_EVENT_INSTALLTYPE);
}

void SetupApp::OnCustom()
{
    if (KoModule* root = m_script->GetRootModule())
        root->Select(KO_SELECT_DEFAULT);
    // The default selection is only the starting point; the run itself is not started here.
    ShowModulePage(FALSE, FALSE);
}

void SetupApp::OnMinimal()
{
    // Starts the module page from the minimal selection, with the note switched on, unlike
    // OnCustom.
    if (KoModule* root = m_script->GetRootModule())
        root->Select(KO_SELECT_MINIMAL);
    ShowModulePage(TRUE, FALSE);
}

// Selects the whole tree and has the sizes worked out for a workstation. A refusal goes back to
// the install type page.
void SetupApp::OnWorkstation()
{
    if (KoModule* root = m_script->GetRootModule())
        root->Select(KO_SELECT_ALL_TREE);
    if (AskDestination(TRUE))
        RunInstallation(*m_script, KO_MODE_WORKSTATION, SETUP_RUN_INSTALL, FALSE);
    else
        Application::PostUserEvent(SETUP_EVENT_INSTALLTYPE);
}

void SetupApp::OnRemove()
{
    if (QueryBox(m_mainWindow, ResId(SRID_BOX_CONFIRMREMOVE)).Execute() == RET_YES)
    {
        // Only the button goes; the cancel key's accelerator stays installed.
        HideExitButton();
        RunInstallation(*m_script, 0, SETUP_RUN_REMOVE, FALSE);
    }
    else
        Application::PostUserEvent(SETUP_EVENT_MAINTENANCE);
}

void SetupApp::OnRepair()
{
    RunInstallation(*m_script, 0, SETUP_RUN_REPAIR, FALSE);
}

void SetupApp::ShowReadme()
{
    std::unique_ptr<ReadmeDialog> readme(
        new ReadmeDialog(Application::GetAppWindow(), m_productTitle, m_env->GetInstallDir()));
    readme->Execute();
}

// Ends the flow. The lock comes first, so an event delivered during the following calls is already
// dropped. OnFinish calls this directly, so a finished run ends without a quit event in the
// handled list.
void SetupApp::OnQuit()
{
    // Whatever is still queued behind the end is dropped.
    m_quitLock = 1;
    if (Window* app = Application::GetAppWindow())
        app->Hide();
    Application::Quit();
    ClosePage();
}

void SetupApp::OnFinish(BOOL offerReboot)
{
    // Hidden before the readme and the reboot question, so the button does not offer another exit
    // while they are open.
    HideExitButton();
    // The environment's flag: a medium update counts as fresh here too.
    if (m_env->IsFreshInstall())
        ShowReadme();
    if (offerReboot)
    {
        QueryBox box(Application::GetAppWindow(), WB_YES_NO, Str(SRID_ASKREBOOT));
        if (box.Execute() == RET_YES)
            RebootSystem();
    }
    // Reached whatever the reboot question's answer, so the application is told to quit in either
    // case.
    OnQuit();
}

// Returns TRUE when the run may start. An update that must overwrite keeps the directory already
// found and only has it confirmed; other runs get the dialog, which works on the environment
// itself. The current page is closed first, so a caller that gets FALSE has to post an event for a
// new one.
BOOL SetupApp::AskDestination(BOOL workstationOnly)
{
    ClosePage();
    const KoInstallation* installation = m_script->GetInstallation();
    if (m_update && installation && installation->IsForceOverwrite())
    {
        String text = Str(SRID_INSTALLINTOEXISTING);
        text.SearchAndReplace(String("%1"), m_env->GetInstallDir());
        return QueryBox(Application::GetAppWindow(), WB_YES_NO, text).Execute() == RET_YES;
    }
    KoModule* root = m_script->GetRootModule();
    // The two sizes cover the same tree and differ only in the second argument, which is set for
    // the system part. Without a root module both are 0.
    const ULONG size = root ? root->GetSize(KO_SELECT_ALL_TREE, false, workstationOnly != FALSE) : 0;
    const ULONG system = root ? root->GetSize(KO_SELECT_ALL_TREE, true, workstationOnly != FALSE) : 0;
    DestPathDialog dialog(Application::GetAppWindow(), *m_env, m_productTitle, size, SETUP_RESERVE, system,
                          m_removable);
    return dialog.Execute() == 1;
}

// Lets an installed product take an upgrade script from another place. A cancel, an unreadable
// script or one that is no upgrade leads back to the maintenance page; only an upgrade is run.
void SetupApp::OnUpdateFromPath()
{
    const KoInstallation* installation = m_script->GetInstallation();
    const Point origin = m_mainWindow ? m_mainWindow->GetPageOrigin() : Point();
    SHORT result = 0;
    String path;
    {
        PathEntryDialog entry(Application::GetAppWindow(), origin, m_productTitle, Str(SRID_UPDATEPROMPT),
                              installation ? installation->GetSourcePath() : String());
        // The same dialog comes up again until the path holds a file with the script's name or the
        // user leaves it. The path is read after a cancel too, but then not used.
        do
        {
            result = entry.Execute();
            path = entry.GetResultPath();
        } while (result == PATHENTRY_OK && !KoPathExists(KoJoinPath(path, Str(SRID_SCRIPTNAME))));
    }
    if (Window* app = Application::GetAppWindow())
        app->Update();
    if (result != PATHENTRY_OK)
    {
        Application::PostUserEvent(SETUP_EVENT_MAINTENANCE);
        return;
    }
    const String file = KoJoinPath(path, Str(SRID_SCRIPTNAME));
    // Lives on this handler's stack, so the run started below must be done with it when
    // RunInstallation returns.
    KoScript update;
    if (!ParseScriptFile(file, update))
    {
        ErrorBox(Application::GetAppWindow(), WB_OK, Str(SRID_BADSCRIPT)).Execute();
        Application::PostUserEvent(SETUP_EVENT_MAINTENANCE);
        return;
    }
    const KoInstallation* upgrade = update.GetInstallation();
    // The reverse of OnStartNext: there a script naming an upgrade is turned away, here it is the
    // only kind accepted.
    if (upgrade && upgrade->GetUpgradeFor().Len())
    {
        DirEntry dir(file);
        // Made absolute before the directory is taken, so that the source path no longer depends
        // on the current directory.
        dir.ToAbs();
        m_env->SetSourcePath(dir.GetPath().GetFull());
        // No module page is shown on this way, so the whole tree is selected.
        if (KoModule* root = update.GetRootModule())
            root->Select(KO_SELECT_ALL_TREE);
        RunInstallation(update, m_notNetwork ? KO_MODE_STANDALONE : KO_MODE_NETWORK, SETUP_RUN_INSTALL, TRUE);
    }
    else
    {
        ErrorBox(Application::GetAppWindow(), WB_OK, Str(SRID_NOUPGRADE)).Execute();
        Application::PostUserEvent(SETUP_EVENT_MAINTENANCE);
    }
}
