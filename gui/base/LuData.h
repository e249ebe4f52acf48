// LUDATA: every piece of the GUI library's process-wide state, in one record owned by the
// program. The program clears it and registers it with SetLUData before the library runs; the
// library reaches it only through GetLUData.
#pragma once

#include "os2/pm/PmDefs.h"
#include "tools/Types.h"

#include <unordered_set>

class Application;
class Window;
class MessBox;
class MenuBar;
class IdleScheduler;
class TimerManager;
class International;
class Help;
class String;
class Font;
class Brush;
class Timer;
class UniqueIndex;
class UniqueIdContainer;
class Container;
class PSCache;
class NotifyList;

// Window-procedure hook: (hwnd, msg, mp1, mp2, result slot); non-zero when it took the message.
using LuWndProcHook = LONG (*)(HWND, ULONG, MPARAM, MPARAM, MRESULT*);
// Dispatch hook: replaces WinDispatchMsg in the message loop.
using LuDispatchHook = void (*)(QMSG*);
// The system-menu document drag: fills the document window's file name; TRUE starts the drag.
using LuDragHandler = BOOL (*)(Window* document, String& fileName);

// The resource manager's record that InitLU creates (gui/base/ResMgr.h): the tool box's two
// slots, then the module list and the default and current managers.
struct ResMgrData;
// Where the resource manager reports a missing module or record (the application's Exception),
// and where it asks the application's language; set by InitLU.
using LuResExceptionHook = void (*)(SHORT code);
using LuResLanguageHook = USHORT (*)();

struct LUDATA
{
    HAB hab;
    HMQ hmq;
    Application* application;
    Window* windowUnderCreation;
    Window* focusWindow;
    MessBox* messBoxInExecution;
    void* stdDialogInExecution;
    Window* firstSystemWindow;
    Window* popupFloatingWindow;
    LuWndProcHook wndProcHook;
    LuDispatchHook dispatchHook;
    LuDragHandler sysMenuDragHandler;
    PFNWP savedMdiFrameProc;
    PFNWP savedWorkFrameProc;
    PFNWP savedComboEntryProc;
    PFNWP savedSysMenuProc;
    USHORT clickCount;
    USHORT lastPressCode;
    LONG lastPressX, lastPressY;
    ULONG lastPressTime;
    ULONG lastInputTime;
    Window* tipWindow;
    HPOINTER helpPointer;
    HWND balloonTarget;
    HWND showingComboBox;
    USHORT tipDelay;
    USHORT tipPlacement;
    BYTE extHelpActive, extHelpEnding;
    BYTE contextHelpOn, extendedHelpOn, balloonHelpOn, quickHelpOn;
    BYTE helpRequestRunning;
    BYTE openMenuLevel;
    BYTE helpFilterOn;
    BYTE balloonAtFrameCreation;
    BYTE tempBalloonState[2];
    BYTE menuHighlightPending;
    BYTE geometryChangeRunning;
    BYTE layoutRunning;
    BYTE resizeRunning;
    BYTE menuFocus;
    BYTE focusChangeRunning;
    BYTE clickRunning;
    BYTE focusToFloatingWindow;
    BYTE dropKeyReleases;
    BYTE focusFrameMinimized;
    BYTE contextCommandRunning;
    void* stdFontCache[2];
    Window* appWindow; // the WorkWindow created as application window
    MenuBar* appMenu;
    IdleScheduler* idleScheduler;
    International* appInternational;
    Help* help;
    Window* defModalParent;
    String* appName;
    const char* programFileName;
    Font* appFont;
    MenuBar* resMenuBar;
    void* appAccelerators;
    void* menuAccelTable;
    Timer* activeWindowTimer;
    UniqueIdContainer* uniqueIds;
    ULONG helpInstance;
    char helpLibraryName[257];
    char helpWindowTitle[257];
    SWP savedFramePos;
    Window* presentationWindow;
    BYTE fullScreenMode, presentationMode;
    BYTE menuAccelEnabled;
    BYTE inMain;
    BYTE inExecute;
    BYTE quitSeen;
    BYTE quitCalled;
    BYTE inQueryExit;
    BYTE mdiApp;
    BYTE appActive, appWindowActive;
    BYTE accelBlockingWindowActive;
    BYTE parentModal;
    BYTE waitState; // 1 shown, 2 wanted, 4 disabled
    USHORT waitCount;
    USHORT appLanguage;
    USHORT languageTextCache[2];
    USHORT modalCount;
    HWND mdiClient;
    void* mdiWindowMenu;
    Container* mdiWindows;
    Window* activeMdiWindow;
    HWND deferredMdiDeactivation;
    LONG mdiClientWidth, mdiClientHeight;
    USHORT cascadeCounter, cascadeRows;
    LONG cascadeStep;
    LONG appBorder[4];
    ULONG printerJobState[2];
    HWND ddePartner;
    char eventSender[32];
    void* realizedFonts;
    void* deviceFonts;
    USHORT fontGeneration;
    LONG avgCharWidth, charHeight;
    LONG resolution[11];
    PSCache* psCache;
    UniqueIndex* windowIndex;
    void* entryInInsertion;
    Container* floatingWindows;
    UniqueIndex* menuItemIndex;
    UniqueIndex* menuIndex;
    Container* openMenus;
    void* popupState[2];
    HWND popupHwnd;
    USHORT popupWord[2];
    LONG popupPos[2];
    BYTE popupFlag[2];
    TimerManager* timerManager;
    BYTE cursorState;
    void* printerQueueList;
    USHORT printerQueueCount;
    void* soundData;
    NotifyList* clipboardObjects;
    NotifyList* dragServers;
    void* exchangeTable;
    ULONG requestedNativeFormat;
    ULONG rendering;
    ULONG clipboardState;
    BYTE clipboardState2;
    BYTE clipboardOpen;
    BYTE dragRunning;
    BYTE dragSourceFlag;
    ULONG dragSourceState[2];
    void* dragSourcePtr;
    Window* dropTarget;
    void* currentDragInfo;
    USHORT dropResult, dropEnd;
    String* printTargetName;
    void* embeddingObject;
    HWND externalWindow; // the native window the next library window adopts
    BYTE lookOn3D;
    Brush* sysBrushes[3];
    Font* sysFonts[4];
    String* proportionalFaceName;
    ResMgrData* roots;
    LuResExceptionHook resExceptionHook;
    LuResLanguageHook resLanguageHook;
    // Fields the later window parts use beyond the list above.
    BYTE relayoutPending;
    Window* modelessDialog;
    BYTE floatReactivation;
    void* clipboardPrivate; // the pointer of CopyPrivateData, while the private flag is set
    // Menus: the menu and item of a running Highlight or Select, the last item chosen, the menu
    // procedure saved under a popup's height correction, items per popup column.
    class Menu* curMenu;
    USHORT curMenuItem;
    USHORT lastMenuItem;
    PFNWP savedMenuProc;
    USHORT menuItemsPerColumn;
    // The user-event records still in the queue, so that a stale handle is recognised.
    std::unordered_set<void*>* pendingUserEvents;
    // Floating windows: their title bars show active while the flag is set; the window the frames
    // re-activate with the application's title; the procedure their frames had before.
    BYTE floatingWindowsActive;
    HWND floatReactivationWindow;
    PFNWP savedFloatFrameProc;
};

void SetLUData(LUDATA* data);
LUDATA* GetLUData();

// The system millisecond counter.
ULONG GetSystemTicks();
