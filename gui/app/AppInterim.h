// What the window, menu, help, clipboard, drag-and-drop and message-box layers will provide, in
// the least form the loop, events and timers need until they exist. Each piece is replaced here.
#pragma once

#include "gui/base/LuData.h"
#include "tools/text/String.h"

class HelpEvent;
class ResId;
class OutputDevice;
class Size;
using WinBits = USHORT;

// The embedding key pre-translation: none yet.
BOOL InterimEmbeddingPreTranslate(QMSG* qmsg);
// Closes a clipboard left open.
void InterimCloseOpenClipboard();
// The window translations of messages the loop layer does not handle itself: no event is made
// and the system default runs.
MRESULT InterimWindowMessage(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, BOOL& runDefault);
// The MDI client procedure.
MRESULT InterimMdiClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Menu accelerator table of the application menu, and the menu bar itself (the menus').
void InterimBuildMenuAccelTable();
void InterimDeleteMenuAccelTable();
void InterimDeleteMenuBar(MenuBar* menu);
// A popup menu running or a menu open.
BOOL InterimIsMenuRunning();

// --- windows ---------------------------------------------------------------------------------
// The document-frame and floating-frame creators; the tab pages: reported as not created.
void InterimCreateOtherFrame(Window* window, Window* parent, WinBits winBits, SHORT type);
// The application-window layout of an MDI application (WM_USER+190).
void InterimLayoutAppWindow();
// Invalidations during a drag are held back by the drag code until the drop target returns.
void InterimPostDeferredInvalidate(Window* window, const class Rectangle* pixelRect);
void InterimFlushDeferredPaints();
// The application menu in a new application frame (menus later) and the system-menu subclass.
void InterimAttachAppMenu(HWND frame);
void InterimSubclassSysMenu(HWND frame);
// Application::SetAppMenu(nullptr) of a dying application window.
void InterimSetAppMenuNone();
