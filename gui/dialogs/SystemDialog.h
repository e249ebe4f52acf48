// The common base of the standard dialogs: the language of their built-in texts, a result word,
// and the marker of a dialog that runs inside one of the system's own standard dialogs (the
// file and font dialogs), with the message box and the window adoption those dialogs share.
#pragma once

#include "gui/app/Dialog.h"
#include "tools/text/String.h"

inline constexpr SHORT WINDOW_SYSTEMDIALOG = 317;

// The built-in texts the dialogs use, by their place in the table.
inline constexpr USHORT SYSDLG_TEXT_FILENOTFOUND = 18;
inline constexpr USHORT SYSDLG_TEXT_CANTCREATE = 19;
inline constexpr USHORT SYSDLG_TEXT_OVERWRITE = 20;
inline constexpr USHORT SYSDLG_TEXT_NODIRECTORY = 21;
inline constexpr USHORT SYSDLG_TEXT_SELECTDIR = 22;

class SystemDialog : public ModalDialog
{
public:
    SystemDialog(SHORT type, Window* parent, WinBits style);
    SystemDialog(Window* parent, const ResId& id);
    ~SystemDialog() override;

    SHORT GetResult() const { return m_sysResult; }
    USHORT GetLanguage() const { return m_language; }
    BOOL IsInSystemDialog() const { return m_inSystemDialog != 0; }
    // Entry n of the built-in texts in the dialog's language (looked up afresh each time).
    const char* GetLanguageText(USHORT entry) const;

    // A system message box owned by `owner`, titled with the application window's text (none
    // without one), always movable; the button pressed.
    static ULONG ShowMessage(const String& text, HWND owner, ULONG style);
    // While a system dialog starts: unless the dialog is to be centred, it takes the system
    // dialog's size and the system dialog moves to the dialog's place.
    static void AdoptPMPosSize(HWND sysDialog, SystemDialog& dialog);
    // While a system dialog goes: the dialog's children that were moved into it come back, and
    // the dialog takes the place the system dialog had.
    static void RestoreChildren(HWND sysDialog, SystemDialog& dialog);
    // While a system dialog starts: with an application font of "Helv" below height 16, every
    // child control of a standard class takes the font "8.Helv" and each combo box is made one
    // pixel lower and back, so that it lays itself out again; whether the font was set.
    static BOOL UseSmallFont(HWND sysDialog);

protected:
    // The running system dialog's registration in the library's state, so that EndDialog from
    // outside reaches it; undone by EndRunning.
    void BeginRunning();
    void EndRunning();
    // The start and end of a run over a system dialog: the registration, the wait pointer, the in-execute
    // flag and the other windows disabled; ImplEndRun undoes it all.
    void ImplBeginRun();
    void ImplEndRun();
    // The owner of the system dialog: the nearest frame above the dialog, the desktop without.
    HWND ImplOwner() const;
    // While the system dialog runs, the dialog's own handles give way to it and come back.
    void ImplAdopt(HWND sysDialog);
    void ImplGiveBack(HWND sysDialog);
    // WM_HELP of the system dialog: the dialog's help at the mouse position.
    void ImplHelpRequest();
    // WM_CONTROLPOINTER: the wait pointer while the library waits, else 0 for the default.
    static HPOINTER ImplControlPointer();

    HWND m_savedFrame = 0;
    HWND m_savedClient = 0;
    USHORT m_waitCount = 0;

    SHORT m_sysResult = 0;
    USHORT m_language = 0;
    BYTE m_inSystemDialog = 0;
};
