// What the window, menu, help, clipboard, drag-and-drop and message-box layers will provide, in
// the least form the loop, events and timers need until they exist. Each piece is replaced here.
#pragma once

#include "gui/base/LuData.h"
#include "tools/text/String.h"

// Native handles of a library window. Until Window carries them, they are bound here.
void InterimBindWindow(Window* window, HWND frame, HWND client);
HWND InterimFrameOf(Window* window);
HWND InterimClientOf(Window* window);
void InterimClearNativeHandles(Window* window);

// The help filter (no help mode exists yet: nothing is taken).
BOOL InterimHelpFilter(QMSG* qmsg);
// Application and menu accelerators and the embedding key pre-translation: none yet.
BOOL InterimTranslateAccelerators(QMSG* qmsg);
BOOL InterimEmbeddingPreTranslate(QMSG* qmsg);
// Closes a clipboard left open (no clipboard yet: only the flag).
void InterimCloseOpenClipboard();
// The window translations of messages the loop layer does not handle itself: no event is made
// and the system default runs.
MRESULT InterimWindowMessage(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, BOOL& runDefault);
// The application window's Close: with no window class yet, closing is allowed.
BOOL InterimCloseAppWindow();
// The frame and MDI client procedures.
MRESULT InterimFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT InterimMdiClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Menu accelerator table of the application menu, and the menu bar itself.
void InterimBuildMenuAccelTable();
void InterimDeleteMenuAccelTable();
void InterimDeleteMenuBar(MenuBar* menu);
// The message-filter hook of key translation: passes everything on.
BOOL InterimMsgFilterHook(HAB hab, QMSG* qmsg, ULONG msgf);
// A popup menu running or a menu open: no menus exist yet.
BOOL InterimIsMenuRunning();
