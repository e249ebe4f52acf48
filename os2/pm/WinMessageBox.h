// Message boxes: a dialog frame (window id idWindow) on the desktop with the text, an icon and
// "#3" push buttons whose ids are the MBID_ answers, centred on the screen and run modally
// (each message first to the HK_MSGFILTER hooks, MSGF_MESSAGEBOX). Pressing a button ends it
// with the button's id; WM_CLOSE with MBID_CANCEL; WM_QUIT with MBID_ERROR, and WM_QUIT is
// posted again. The Help button (MB_HELP) calls the help hooks and leaves the box open.
//
// With the X11 presenter (os2/pm/Display.h) the box shows and waits for the person at the
// display, answered by the mouse or the keys. There is no one to see a box on a headless
// screen: without a test driver and without answers set by AnswerMessageBoxes, the box is
// written to the error output and answered MBID_ERROR at once. Under the driver the box runs; when it waits
// for input, the next answer given to AnswerMessageBoxes presses its button; with none, and no scripted step
// or timer left that could end it, it is written out and answered MBID_ERROR as well. Every box is recorded.
#pragma once

#include "os2/pm/PmDefs.h"

#include <string>
#include <vector>

inline constexpr ULONG MB_OK = 0x0000;
inline constexpr ULONG MB_OKCANCEL = 0x0001;
inline constexpr ULONG MB_RETRYCANCEL = 0x0002;
inline constexpr ULONG MB_ABORTRETRYIGNORE = 0x0003;
inline constexpr ULONG MB_YESNO = 0x0004;
inline constexpr ULONG MB_YESNOCANCEL = 0x0005;
inline constexpr ULONG MB_CANCEL = 0x0006;
inline constexpr ULONG MB_ENTER = 0x0007;
inline constexpr ULONG MB_ENTERCANCEL = 0x0008;
inline constexpr ULONG MB_NOICON = 0x0000;
inline constexpr ULONG MB_ICONQUESTION = 0x0010;
inline constexpr ULONG MB_ICONEXCLAMATION = 0x0020;
inline constexpr ULONG MB_ICONASTERISK = 0x0030;
inline constexpr ULONG MB_ICONHAND = 0x0040;
inline constexpr ULONG MB_ERROR = MB_ICONHAND;
inline constexpr ULONG MB_QUERY = MB_ICONQUESTION;
inline constexpr ULONG MB_WARNING = MB_ICONEXCLAMATION;
inline constexpr ULONG MB_INFORMATION = MB_ICONASTERISK;
inline constexpr ULONG MB_CRITICAL = MB_ICONHAND;
inline constexpr ULONG MB_DEFBUTTON1 = 0x0000;
inline constexpr ULONG MB_DEFBUTTON2 = 0x0100;
inline constexpr ULONG MB_DEFBUTTON3 = 0x0200;
inline constexpr ULONG MB_APPLMODAL = 0x0000;
inline constexpr ULONG MB_SYSTEMMODAL = 0x1000;
inline constexpr ULONG MB_HELP = 0x2000;
inline constexpr ULONG MB_MOVEABLE = 0x4000;

inline constexpr ULONG MBID_OK = 1;
inline constexpr ULONG MBID_CANCEL = 2;
inline constexpr ULONG MBID_ABORT = 3;
inline constexpr ULONG MBID_RETRY = 4;
inline constexpr ULONG MBID_IGNORE = 5;
inline constexpr ULONG MBID_YES = 6;
inline constexpr ULONG MBID_NO = 7;
inline constexpr ULONG MBID_HELP = 8;
inline constexpr ULONG MBID_ENTER = 9;
inline constexpr ULONG MBID_ERROR = 0xFFFF;

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

namespace os2
{
struct MessageBoxRecord
{
    HWND parent;
    HWND owner;
    std::string text;
    std::string caption; // empty for no caption
    ULONG id;
    ULONG style;
    ULONG answer;
};
// Ids of the box's text and icon statics.
inline constexpr USHORT MB_TEXT_ID = 0x7FF0;
inline constexpr USHORT MB_ICON_ID = 0x7FF1;
std::vector<MessageBoxRecord> ShownMessageBoxes();
// The answers of the next boxes, in order: each presses its button when the box waits.
void AnswerMessageBoxes(const std::vector<ULONG>& answers);
// The innermost message box running on any thread, or 0.
HWND RunningMessageBox();
} // namespace os2
