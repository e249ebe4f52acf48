// Keyboard input of the library: the key event, the conversion of WM_CHAR into key codes, the
// key translation of windows and controls, the accelerator pre-translation and the dialog
// navigation (tab order, groups, default and cancel buttons, mnemonics).
#pragma once

#include "gui/app/KeyCode.h"
#include "os2/pm/PmDefs.h"

class Window;

// Key values (the low 12 bits of a key code).
inline constexpr USHORT KEY_0 = 256;
inline constexpr USHORT KEY_A = 512;
inline constexpr USHORT KEY_F1 = 768;
inline constexpr USHORT KEY_DOWN = 1024;
inline constexpr USHORT KEY_UP = 1025;
inline constexpr USHORT KEY_LEFT = 1026;
inline constexpr USHORT KEY_RIGHT = 1027;
inline constexpr USHORT KEY_HOME = 1028;
inline constexpr USHORT KEY_END = 1029;
inline constexpr USHORT KEY_PAGEUP = 1030;
inline constexpr USHORT KEY_PAGEDOWN = 1031;
inline constexpr USHORT KEY_RETURN = 1280;
inline constexpr USHORT KEY_ESCAPE = 1281;
inline constexpr USHORT KEY_TAB = 1282;
inline constexpr USHORT KEY_BACKSPACE = 1283;
inline constexpr USHORT KEY_SPACE = 1284;
inline constexpr USHORT KEY_INSERT = 1285;
inline constexpr USHORT KEY_DELETE = 1286;
inline constexpr USHORT KEY_ADD = 1287;
inline constexpr USHORT KEY_SUBTRACT = 1288;
inline constexpr USHORT KEY_MULTIPLY = 1289;
inline constexpr USHORT KEY_DIVIDE = 1290;
inline constexpr USHORT KEY_POINT = 1291;
inline constexpr USHORT KEY_COMMA = 1292;
inline constexpr USHORT KEY_LESS = 1293;
inline constexpr USHORT KEY_GREATER = 1294;
inline constexpr USHORT KEY_EQUAL = 1295;

class KeyEvent
{
public:
    KeyEvent() = default;
    KeyEvent(char ch, const KeyCode& key, USHORT repeat = 0) : m_key(key), m_char(ch), m_repeat(repeat) {}
    const KeyCode& GetKeyCode() const { return m_key; }
    char GetCharCode() const { return m_char; }
    // The native repeat count - 1: 0 for a single press.
    USHORT GetRepeat() const { return m_repeat; }

private:
    KeyCode m_key;
    char m_char = 0;
    USHORT m_repeat = 0;
};

// WM_CHAR's flags and second parameter: TRUE when the key has a code; the character in any case.
BOOL CharMsgToKeyCode(USHORT flags, MPARAM mp2, KeyCode& key, char& ch);
// The key translation of own windows and controls: TRUE when the system default is to run.
BOOL HandleKeyInput(Window* window, MPARAM mp1, MPARAM mp2);
// The accelerator pre-translation: TRUE when the message is consumed.
BOOL PreTranslateKey(QMSG* qmsg, BOOL onlyAppAccel);
// The HK_MSGFILTER hook of the native modal loops.
BOOL MsgFilterHook(HAB hab, QMSG* qmsg, ULONG filter);
// The dialog key input: TRUE when the key was handled.
BOOL HandleDialogKey(Window* dialog, USHORT flags, MPARAM mp1, MPARAM mp2);

// Tab order of a window that uses the dialog navigation.
Window* GetTabChild(Window* dialog, USHORT index);
Window* GetNextTabWindow(Window* dialog, Window* current, BOOL forward);
// The first window of a dialog's tab order that has WS_TABSTOP (the first control to focus).
Window* GetFirstTabWindow(Window* dialog);
// Whether the window keeps its children in the dialog navigation (dialogs, tab pages and
// containers with the control-navigation state).
BOOL UsesDialogNavigation(const Window* window);
