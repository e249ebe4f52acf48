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

// The help filter (no help mode exists yet: nothing is taken).
BOOL InterimHelpFilter(QMSG* qmsg);
// The accelerator pre-translation of the queue dispatch, until the keyboard translation takes
// it over; the embedding key pre-translation: none yet.
BOOL InterimTranslateAccelerators(QMSG* qmsg);
BOOL InterimEmbeddingPreTranslate(QMSG* qmsg);
// Closes a clipboard left open (no clipboard yet: only the flag).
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
// The message-filter hook of key translation: application accelerators inside native dialog
// and message-box loops, until the keyboard translation takes it over.
BOOL InterimMsgFilterHook(HAB hab, QMSG* qmsg, ULONG msgf);
// A popup menu running or a menu open.
BOOL InterimIsMenuRunning();

// --- windows ---------------------------------------------------------------------------------
// The control classes of the child-window factory (Control and the controls): none yet, so
// such a child record builds no window.
Window* InterimCreateControlFromRes(Window* parent, SHORT type, const ResId& id);
// The native control rows of the child creator (buttons, entry fields, lists, statics, scroll
// bars, notebooks): not created yet; reported as a window that could not be created.
void InterimCreateControlWindow(Window* window, Window* parent, WinBits winBits, SHORT type, HWND pmParent,
                                HWND owner, ULONG style);
// The inner entry field of a spin form: comes with the spin field.
Window* InterimCreateSpinInner(Window* window, Window* parent, WinBits winBits, SHORT type);
// The MDI, floating-window and dialog creators: reported as not created.
void InterimCreateOtherFrame(Window* window, Window* parent, WinBits winBits, SHORT type);
// The application-window layout of an MDI application (WM_USER+190): none yet.
void InterimLayoutAppWindow();
// The stand-in has no native reparenting or owner change yet: the tree follows, the native
// windows stay where they are.
void InterimReparent(HWND frame, HWND parent, HWND owner);
void InterimSetOwner(HWND hwnd, HWND owner);
// The stand-in has no window flashing and no task-list title change yet.
void InterimFlashWindow(HWND frame);
void InterimSetTaskListTitle(HWND frame, const String& title);
// The system menu's Close item, disabled.
void InterimDisableCloseItem(HWND frame);
// Help for a menu item: no help component yet.
void InterimMenuRequestHelp(class Menu* menu, const HelpEvent& event);
// Help requests and help texts: no help component yet.
void InterimRequestHelp(Window* window, const HelpEvent& event);
String InterimHelpText(ULONG helpId);
BOOL InterimHelpFilterMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Invalidations during a drag are deferred by the drag code; without one they happen at once.
void InterimPostDeferredInvalidate(Window* window, const class Rectangle* pixelRect);
void InterimFlushDeferredPaints();
// The text extent the fonts layer will give the output device: measured with the window's PS.
Size InterimTextSize(const OutputDevice& device, const String& text);
// The application menu in a new application frame (the menus'), and the system-menu subclass:
// the drag source later.
void InterimAttachAppMenu(HWND frame);
void InterimSubclassSysMenu(HWND frame);
// Application::SetAppMenu(nullptr) of a dying application window.
void InterimSetAppMenuNone();
// The look handler of library-drawn controls: only their paint is done (as a plain window).
void InterimControlDraw(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// A dialog's cancel request: dialogs later.
void InterimDialogCancel(Window* window);
// The first control in tab order under a window with dialog navigation: navigation later.
Window* InterimFirstTabControl(Window* window);
