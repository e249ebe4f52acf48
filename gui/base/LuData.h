// LUDATA: every piece of the GUI library's process-wide state, in one record owned by the
// program: the application's own state here, each subsystem's in its sub-record. The program
// resets it and registers it with SetLUData before the library runs; the library reaches it
// only through GetLUData.
#pragma once

#include "gui/base/LuClipboardData.h"
#include "gui/base/LuDragData.h"
#include "gui/base/LuFontData.h"
#include "gui/base/LuHelpData.h"
#include "gui/base/LuInputData.h"
#include "gui/base/LuMdiData.h"
#include "gui/base/LuMenuData.h"
#include "gui/base/LuOwned.h"
#include "gui/base/LuWindowData.h"
#include "gui/base/PSCache.h"
#include "os2/pm/PmDefs.h"
#include "tools/Types.h"
#include "tools/containers/UniqueIndex.h"
#include "tools/intl/International.h"
#include "tools/text/String.h"

#include <memory>
#include <unordered_set>

class Application;
class LuEB;
class MenuBar;
class MessBox;
class Window;

// The resource manager's record that InitLU creates (gui/base/ResMgr.h): the tool box's two
// slots, then the module list and the default and current managers.
struct ResMgrData;
// Where the resource manager reports a missing module or record (the application's Exception),
// and where it asks the application's language; set by InitLU.
using LuResExceptionHook = void (*)(SHORT code);
using LuResLanguageHook = USHORT (*)();

struct LUDATA
{
    HAB hab = 0;
    HMQ hmq = 0;
    Application* application = nullptr;
    Window* appWindow = nullptr; // the WorkWindow created as application window
    MenuBar* appMenu = nullptr;
    MessBox* messBoxInExecution = nullptr;
    Window* defModalParent = nullptr;
    Window* modelessDialog = nullptr;
    LuOwned<IdleScheduler> idleScheduler;
    LuOwned<TimerManager> timerManager; // made by the first Timer::Start
    LuOwned<Timer> activeWindowTimer;
    std::unique_ptr<International> appInternational;
    std::unique_ptr<String> appName;
    const char* programFileName = nullptr; // written by the program
    std::unique_ptr<Font> appFont;
    LONG avgCharWidth = 0, charHeight = 0; // of the application font
    std::unique_ptr<UniqueIdContainer> uniqueIds;
    SWP savedFramePos = {}; // before full-screen mode
    Window* presentationWindow = nullptr;
    BYTE fullScreenMode = 0, presentationMode = 0;
    BYTE inMain = 0; // written by the program around Main
    BYTE inExecute = 0;
    BYTE quitSeen = 0;
    BYTE quitCalled = 0;
    BYTE inQueryExit = 0;
    BYTE mdiApp = 0; // written by the MDIApplication constructor
    BYTE appActive = 0, appWindowActive = 0;
    BYTE accelBlockingWindowActive = 0;
    BYTE parentModal = 0;
    BYTE waitState = 0; // 1 shown, 2 wanted, 4 disabled
    USHORT waitCount = 0;
    USHORT appLanguage = 0;
    USHORT languageTextCache[2] = {};
    USHORT modalCount = 0;
    LONG appBorder[4] = {};
    HWND ddePartner = 0;
    char eventSender[32] = {};
    // The user-event records still in the queue, so that a stale handle is recognised.
    std::unique_ptr<std::unordered_set<void*>> pendingUserEvents;
    std::unique_ptr<PSCache> psCache;
    LuOwned<PrinterQueueEntry> printerQueueList;
    USHORT printerQueueCount = 0;
    LuOwned<MciModule> soundData;
    LuEB* embeddingObject = nullptr;
    BYTE lookOn3D = 0;
    ResMgrData* roots = nullptr;
    LuResExceptionHook resExceptionHook = nullptr;
    LuResLanguageHook resLanguageHook = nullptr;

    LuWindowData windows;
    LuInputData input;
    LuMenuData menus;
    LuHelpData helpState;
    LuMdiData mdi;
    LuClipboardData clipboard;
    LuDragData drag;
    LuFontData fonts;
};

void SetLUData(LUDATA* data);
LUDATA* GetLUData();

// The system millisecond counter.
ULONG GetSystemTicks();
