// Dialogs: system windows on a native dialog frame whose controls are children of the frame.
// ModalDialog::Execute runs one application-modal (the native dialog loop, all other top-level
// windows disabled) or parent-modal (the library's own loop, only the frame parent disabled).
#pragma once

#include "gui/app/SysWin.h"

class Dialog : public SystemWindow
{
public:
    Dialog(SHORT type, Window* parent, WinBits winBits);
    Dialog(Window* parent, const ResId& id);
    ~Dialog() override;

    // Centres the dialog over its owner (only while its position was never set).
    void CenterOverParent();
    // Puts the focus on the first tab stop unless a direct tab-stop child has it already.
    void SetInitialFocus();

    Window* ImplGetOKButton() const { return m_okButton; }
    Window* ImplGetCancelButton() const { return m_cancelButton; }
    void ImplSetOKButton(Window* button) { m_okButton = button; }
    void ImplSetCancelButton(Window* button) { m_cancelButton = button; }

private:
    Window* m_okButton = nullptr;
    Window* m_cancelButton = nullptr;
};

class ModelessDialog : public Dialog
{
public:
    ModelessDialog(Window* parent, WinBits winBits = WB_MOVEABLE | WB_CLOSEABLE);
    ModelessDialog(Window* parent, const ResId& id);
    ~ModelessDialog() override;
};

class ModalDialog : public Dialog
{
public:
    ModalDialog(SHORT type, Window* parent, WinBits winBits);
    ModalDialog(Window* parent, WinBits winBits = WB_MOVEABLE | WB_CLOSEABLE);
    ModalDialog(Window* parent, const ResId& id);
    ~ModalDialog() override;

    BOOL Close() override;
    virtual SHORT Execute();
    void EndDialog(SHORT result = 0);
    BOOL IsInExecute() const { return m_inExecute != 0; }
    BOOL IsParentModal() const { return m_parentModal != 0; }

protected:
    SHORT m_result = 0;
    BYTE m_inExecute = 0;
    BYTE m_parentModal = 0;

private:
    SHORT ImplExecuteParentModal(SystemWindow* frameParent);
};

// The dialog procedure of library dialogs.
MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The dialog procedure of tab pages: the dialog's messages go on to the dialog holding the page.
MRESULT TabPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The library dialog whose native frame this is, or null.
Window* GetDialogOfFrame(HWND frame);
// Disables every other visible top-level window around a modal run (nesting: only the first
// call disables) and enables what it disabled when the last run ends.
void DisableOtherWindows(Window* dialog);
void EnableOtherWindows();
// The cancel request of a dialog: its Cancel button is clicked, else its OK button, else it is
// closed when closing is allowed.
void DialogCancelRequest(Window* dialog);
