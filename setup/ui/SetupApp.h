// The installer's application object: start-up (resources, setup.ini and switches, finding and
// loading the script), the page flow driven by user events, the exit controls and the cancel
// question. One object per program; the windows reach it through SetupApp::Get.
#pragma once

#include "gui/app/Application.h"
#include "setup/ui/SetupIds.h"
#include "tools/Types.h"
#include "tools/text/String.h"

#include <vector>

class Accelerator;
class Dialog;
class ImageButton;
class KoEnvironment;
class KoEngine;
class KoProfileItem;
class KoScript;
class ResMgr;
class SetupMainWindow;
class Window;

class SetupApp : public Application
{
public:
    SetupApp();
    ~SetupApp();

    static SetupApp* Get();

    void Main(int argc, char** argv) override;
    void UserEvent(ULONG id, void* data) override;

    // Start-up.
    ResMgr* InitResources();
    void ReadOptions(int argc, char** argv);
    BOOL FindScript();
    BOOL LoadScript(const String& path);
    static BOOL ParseScriptFile(const String& path, KoScript& script);
    // The value an INSTALL_INFO item points to: its profile, its section, its key (or `key`
    // when given). The first falls back to the default, the second to "".
    static String ReadInstallInfo(const KoProfileItem& item, const String& defaultValue);
    static String ReadInstallInfoOr(const KoProfileItem& item, const String& key);

    // Exit controls and the cancel question.
    void CreateExitControls();
    void DestroyExitControls();
    LONG CancelHdl(void*);
    void QueryCancel();
    void PlaceExitButton(Window& window);
    void HideExitButton();

    // Pages.
    void ShowPage(Dialog* page);
    void ClosePage();

    // The page flow's handlers.
    void OnStart();
    void OnStartNext();
    void RejectUpgrade();
    BOOL CheckUpdateTarget();
    void ShowInstallTypePage();
    void ShowMaintenancePage();
    BOOL AskDestination(BOOL workstationOnly);
    void OnStandard(BOOL withoutPage);
    void OnCustom();
    void OnMinimal();
    void OnWorkstation();
    void ShowModulePage(BOOL showNote, BOOL returnOnBack);
    void OnModify();
    void OnUpdateFromPath();
    void OnRemove();
    void OnRepair();
    void ShowReadme();
    void OnQuit();
    void OnFinish(BOOL offerReboot);
    void RunInstallation(KoScript& script, LONG mode, LONG type, BOOL fromMedium);
    void EndRunUnstarted();

    // The run's state, as the cancel question and the engine read it.
    BOOL IsBusy() const { return m_busy != 0; }
    void SetBusy(BOOL busy) { m_busy = busy ? 1 : 0; }
    KoEngine* GetRunningEngine() const { return m_engine; }
    void SetRunningEngine(KoEngine* engine) { m_engine = engine; }
    // The window to parent the run's questions: the progress page while one is shown.
    void SetRunWindow(Window* window) { m_runWindow = window; }
    BOOL IsCancelPending() const { return m_cancelPending != 0; }
    BOOL IsQuitLocked() const { return m_quitLock != 0; }

    SetupMainWindow* GetMainWindow() const { return m_mainWindow; }
    void SetMainWindow(SetupMainWindow* window) { m_mainWindow = window; }
    const String& GetProductTitle() const { return m_productTitle; }
    KoEnvironment& GetEnvironment() { return *m_env; }
    KoScript& GetScript() { return *m_script; }
    Dialog* GetCurrentPage() const { return m_page; }
    ImageButton* GetExitButton() const { return m_exitButton; }

    // The switches and setup.ini.
    BOOL IsNotNetwork() const { return m_notNetwork != 0; }
    BOOL IsSlideshow() const { return m_slideshow != 0; }
    BOOL IsRemovableMedia() const { return m_removable != 0; }
    BOOL IsUpdate() const { return m_update != 0; }
    BOOL IsWorkstationSwitch() const { return m_workstation != 0; }
    const String& GetIniSourcePath() const { return m_iniSourcePath; }
    const String& GetDestinationSwitch() const { return m_destSwitch; }
    const String& GetFSwitch() const { return m_fSwitch; }
    ULONG GetSSwitch() const { return m_sSwitch; }

    // Every event the dispatcher acted on, in order (the quit lock drops the rest).
    const std::vector<ULONG>& GetHandledEvents() const { return m_handled; }

private:
    // A string of the resource module.
    static String Str(USHORT id);

    SetupMainWindow* m_mainWindow = nullptr;
    String m_productTitle;
    KoEnvironment* m_env = nullptr;
    KoScript* m_script = nullptr;
    KoEngine* m_engine = nullptr;
    BYTE m_busy = 0;
    BYTE m_notNetwork = 1;
    BYTE m_slideshow = 1;
    BYTE m_removable = 0;
    BYTE m_update = 0;
    String m_iniSourcePath;
    Dialog* m_page = nullptr;
    BYTE m_workstation = 0;
    String m_destSwitch;
    String m_fSwitch;
    ULONG m_sSwitch = 0;
    Accelerator* m_accel = nullptr;
    ImageButton* m_exitButton = nullptr;
    ResMgr* m_resMgr = nullptr;
    Window* m_runWindow = nullptr;
    // Yes was answered to the cancel question of this run: further requests are ignored.
    BYTE m_cancelPending = 0;
    // Event 42 was handled: every later event is dropped.
    BYTE m_quitLock = 0;
    std::vector<ULONG> m_handled;
};
