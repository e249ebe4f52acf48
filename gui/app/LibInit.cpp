/*
 * Builds and tears down the per-program state that the rest of the GUI library reads through
 * GetLUData(). InitLU registers the native window classes first, then fills in the tables, fonts,
 * menus and timers, installs the message filter hook, and brings in the system settings and screen
 * metrics last. DeInitLU takes that state apart again through the same structure and shuts down
 * the tools library as its final step. Two small callbacks let the resource manager report errors
 * and ask for the language.
 */
#include "gui/app/LibInit.h"

#include "gui/app/Accelerator.h"
#include "gui/app/AppEvents.h"
#include "gui/app/Application.h"
#include "gui/app/DragStore.h"
#include "gui/app/Exchange.h"
#include "gui/app/HandlerChain.h"
#include "gui/app/Help.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/MDI.h"
#include "gui/app/Menu.h"
#include "gui/app/Pointer.h"
#include "gui/app/Sound.h"
#include "gui/app/SysWin.h"
#include "gui/app/Timer.h"
#include "gui/app/WndProc.h"
#include "gui/base/PSCache.h"
#include "gui/base/ResMgr.h"
#include "gui/base/System.h"
#include "os2/pm/WinHooks.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "tools/containers/Container.h"
#include "tools/containers/UniqueIndex.h"
#include "tools/intl/International.h"
#include "tools/memory/AppData.h"

#include <memory>

namespace
{
// Setting and releasing a hook must name the same procedure, so InitLU and DeInitLU both get its
// address here.
PVOID FilterHook()
{
    return reinterpret_cast<PVOID>(&MsgFilterHook);
}

template <class T, class D> void DeleteField(std::unique_ptr<T, D>& field)
{
    field.reset();
}

// The resource manager reaches the application through these (gui/base cannot see it).
void ReportResourceException(SHORT code)
{
    // Without an Application object there is nobody to handle the code, so the program is aborted.
    if (Application* app = GetpApp())
        app->Exception(code);
    else
        Application::Abort(String());
}

USHORT ApplicationLanguage()
{
    return Application::GetAppInternational().GetLanguage();
}
} // namespace

BOOL InitLU()
{
    LUDATA* d = GetLUData();
    // The last argument reserves four bytes in each window; MDI.cpp reads the pointer to the
    // Window object from there, at offset 0.
    if (!WinRegisterClass(d->hab, "LUWORK", &WndProc, CS_HITTEST | CS_MOVENOTIFY, 4))
        return FALSE;
    if (!WinRegisterClass(d->hab, "LUFRAME", &FrameProc, 0, 4))
        return FALSE;
    // Only an MDI program gets a document list. Elsewhere mdiWindows stays null, which the list
    // code in MDI.cpp tests for.
    if (d->mdiApp)
    {
        if (!WinRegisterClass(d->hab, "LUMDI", &MdiClientProc, CS_CLIPSIBLINGS, 4))
            return FALSE;
        d->mdi.mdiWindows.reset(new Container(1024, 16, 8));
        // Document windows cascade by a title bar and a sizing border.
        d->mdi.cascadeStep =
            WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    }
    d->appLanguage = 0;
    d->roots = CreateResMgrData();
    d->resExceptionHook = &ReportResourceException;
    d->resLanguageHook = &ApplicationLanguage;
    d->psCache.reset(new PSCache);
    d->fonts.fontGeneration = 1;
    d->menus.menuItemIndex.reset(new UniqueIndex(1000, 64, 16));
    d->menus.menuIndex.reset(new UniqueIndex(0, 16, 8));
    d->menus.openMenus.reset(new Container(16368, 8, 16));
    d->windows.windowIndex.reset(new UniqueIndex(500, 64, 32));
    d->fonts.proportionalFaceName.reset(new String("System Proportional"));
    d->appFont.reset(CreateStandardAppFont());
    d->menus.menuAccelEnabled = 1;
    d->menus.appAccelerators.reset(new AppAccelList);
    WinSetHook(d->hab, d->hmq, HK_MSGFILTER, FilterHook(), 0);
    InstallMenuHelpRoutes();
    d->idleScheduler.reset(new IdleScheduler);
    d->activeWindowTimer.reset(new Timer);
    d->activeWindowTimer->SetTimeout(30);
    UpdateSystemSettings(TRUE, FALSE);
    InitScreenMetrics(TRUE);
    return TRUE;
}

void DeInitLU()
{
    LUDATA* d = GetLUData();
    if (d->menus.resMenuBar)
    {
        d->appMenu = nullptr;
        MenuAccelTable::Delete();
        d->menus.resMenuBar.reset();
    }
    DeleteField(d->activeWindowTimer);
    Pointer::ImplReleaseTable();
    Help::ImplDeInit();
    Sound::ImplDeInit();
    if (d->helpState.helpFilterOn)
        d->helpState.helpFilterOn = 0;
    DeleteField(d->fonts.proportionalFaceName);
    d->appFont.reset();
    DeleteField(d->appInternational);
    DeleteField(d->appName);
    if (d->uniqueIds)
    {
        d->uniqueIds->Clear(TRUE);
        DeleteField(d->uniqueIds);
    }
    DeleteField(d->windows.floatingWindows);
    // From here on the list pointer is null, and an MDIWindow destroyed later skips its own
    // removal.
    DeleteField(d->mdi.mdiWindows);
    DeleteField(d->idleScheduler);
    DeleteField(d->timerManager);
    WinReleaseHook(d->hab, d->hmq, HK_MSGFILTER, FilterHook(), 0);
    AppAccelList::Delete();
    MenuAccelTable::Delete();
    DeleteField(d->windows.windowIndex);
    DeleteField(d->menus.menuItemIndex);
    DeleteField(d->menus.menuIndex);
    DeleteField(d->menus.openMenus);
    DeleteDragStore();
    Exchange::ImplDeleteTable();
    DeleteField(d->clipboard.clipboardObjects);
    DeleteField(d->drag.dragServers);
    FreePendingUserEvents();
    FreePrinterQueueList();
    FreeSystemObjects();
    DeleteField(d->psCache);
    DestroyResMgrData(d->roots);
    d->roots = nullptr;
    // Comes last because the containers and indexes released above belong to the tools library.
    DeInitTools();
}
