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

protected:
    // The running system dialog's registration in the library's state, so that EndDialog from
    // outside reaches it; undone by EndRunning.
    void BeginRunning();
    void EndRunning();

    SHORT m_sysResult = 0;
    USHORT m_language = 0;
    BYTE m_inSystemDialog = 0;
};
