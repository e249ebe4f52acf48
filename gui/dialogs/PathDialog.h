// The directory chooser, and the machinery the file dialog shares: both run the system's file
// dialog under the library's procedure FileDlgProc, which adapts it to the library and checks
// what the user chose. Only one dialog over a system file dialog runs at a time.
#pragma once

#include "gui/dialogs/SystemDialog.h"
#include "os2/pm/WinFileDlg.h"
#include "tools/containers/Link.h"

class Container;
class Edit;

inline constexpr SHORT WINDOW_PATHDIALOG = 318;
inline constexpr SHORT WINDOW_FILEDIALOG = 319;
inline constexpr WinBits WB_OPEN = 0x1000;

inline constexpr USHORT PATHDIALOG_DIRECTORY = 3;
inline constexpr USHORT PATHDIALOG_OPEN = 1;
inline constexpr USHORT PATHDIALOG_SAVE = 2;

// The private messages of the procedure: a selection to report, and the double-click guard.
inline constexpr ULONG WM_FILEDLG_SELECT = WM_USER + 200;
inline constexpr ULONG WM_FILEDLG_GUARD = WM_USER + 201;

class PathDialog : public SystemDialog
{
public:
    PathDialog(Window* parent, WinBits style = 0);
    PathDialog(SHORT type, Window* parent, WinBits style);
    PathDialog(Window* parent, const ResId& id);
    ~PathDialog() override;

    void SetOKHdl(const Link& link) { m_okHdl = link; }
    const Link& GetOKHdl() const { return m_okHdl; }
    void SetPath(const String& path);
    void SetPath(const Edit& edit);
    String GetPath() const;
    USHORT GetMode() const { return m_mode; }

    virtual LONG OK();
    SHORT Execute() override;

protected:
    friend MRESULT FileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    friend class FileDlgAdapter;

    // File-mode hooks of the procedure; the directory dialog has none.
    virtual void ImplSelectFilterByName() {}
    virtual BOOL ImplFilterFile(const String&, const String&) { return TRUE; }
    virtual BOOL ImplValidateFileName(const String&) { return TRUE; }
    virtual void ImplFileSelected() {}
    virtual void ImplFilterSelected() {}

    // The directory check of OK in directory mode: TRUE when the dialog was ended.
    BOOL ImplCheckDirectory(HWND sysDialog);
    // The dialog's current directory as the system dialog shows it, with its "\".
    String ImplCurrentFullPath() const;

    FILEDLG* m_sysDlg = nullptr;
    HWND m_sysHwnd = 0; // the running system dialog, from its first message on
    HWND m_savedFrame = 0;
    HWND m_savedClient = 0;
    Container* m_filterList = nullptr;
    String m_path;
    String m_candidate;
    String m_curFilterMask;
    String m_curFilterTypes;
    String m_curFilterName;
    String m_addedExt;
    USHORT m_mode = PATHDIALOG_DIRECTORY;
    USHORT m_curFilter = 0xFFFF;
    BYTE m_inOK = 0;
    Link m_okHdl;
    String m_defaultExt;
    USHORT m_guard = 0; // the double-click guard's counter

private:
    void ImplInit(WinBits style);
};

MRESULT FileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
