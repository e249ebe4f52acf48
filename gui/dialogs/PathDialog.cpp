/*
 * Runs the system file dialog as a directory chooser or as an open or save dialog, and decides
 * which answers count. Execute fills a FILEDLG from the path, title and filters, runs WinFileDlg
 * and takes over the result; meanwhile FileDlgProc handles the dialog's messages. In directory
 * mode the check in ImplCheckDirectory decides the result, in the file modes the FILEDLG's return
 * value does. m_sysDlg and m_sysHwnd are set only during the run; by them SetPath and GetPath
 * choose between the live dialog and m_path.
 */
#include "gui/dialogs/PathDialog.h"

#include "gui/app/Application.h"
#include "gui/app/ControlHooks.h"
#include "gui/app/Help.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/controls/Edit.h"
#include "gui/dialogs/FileDialog.h"
#include "gui/dialogs/FileDlgAdapter.h"
#include "os2/DosFind.h"
#include "os2/Os2Errors.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "tools/containers/Container.h"

#include <cstring>

namespace
{
constexpr WinBits kPassedStyle = WB_3DLOOK;

USHORT ModeOf(SHORT type, WinBits style)
{
    if (type == WINDOW_PATHDIALOG)
        return PATHDIALOG_DIRECTORY;
    return (style & WB_OPEN) ? PATHDIALOG_OPEN : PATHDIALOG_SAVE;
}

const ResId& PathResId(const ResId& id)
{
    return WithClassType(id, WINDOW_FILEDIALOG);
}

String FieldText(HWND sysDialog, LONG limit)
{
    char buf[CCHMAXPATH + 2] = {};
    const LONG size = limit + 1 < static_cast<LONG>(sizeof buf) ? limit + 1 : static_cast<LONG>(sizeof buf);
    WinQueryWindowText(WinWindowFromID(sysDialog, DID_FILENAME_ED), size, buf);
    return String(buf);
}

bool FocusInside(HWND control)
{
    // Climbs from the focus window through its parents, so that the focus on a child of the
    // control counts as well.
    for (HWND h = WinQueryFocus(HWND_DESKTOP); h; h = WinQueryWindow(h, QW_PARENT))
        if (h == control)
            return true;
    return false;
}

// The running dialog over the system file dialog, or null.
PathDialog* RunningPathDialog()
{
    LUDATA* d = GetLUData();
    if (!d || !d->windows.systemDialog)
        return nullptr;
    const SHORT type = d->windows.systemDialog->GetType();
    return type == WINDOW_PATHDIALOG || type == WINDOW_FILEDIALOG
               ? static_cast<PathDialog*>(d->windows.systemDialog)
               : nullptr;
}
} // namespace

namespace
{
APIRET SearchAnyEntry(const String& path)
{
    // Asks for anything at all below the path: C:\DOCS is searched as C:\DOCS\*.*. An empty path
    // becomes \*.*, the root of the current drive.
    String search = path;
    if (search.Len() == 0 || search.GetStr()[search.Len() - 1] != '\\')
        search += "\\";
    search += "*.*";
    if (search.Len() >= CCHMAXPATH)
        return ERROR_FILENAME_EXCED_RANGE;
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 buf{};
    ULONG count = 1;
    const APIRET rc = DosFindFirst(search.GetStr(), &h,
                                   FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY | FILE_ARCHIVED,
                                   &buf, sizeof buf, &count, FIL_STANDARD);
    if (rc == NO_ERROR)
        DosFindClose(h);
    return rc;
}
} // namespace

BOOL HasAnyEntry(const String& path)
{
    return SearchAnyEntry(path) == NO_ERROR;
}

BOOL HasAnyEntryOrNone(const String& path)
{
    const APIRET rc = SearchAnyEntry(path);
    // ERROR_NO_MORE_FILES says that the search ran and found nothing, so an empty directory still
    // counts as one. A path to a file fails with another code, which is how Execute tells the two
    // apart.
    return rc == NO_ERROR || rc == ERROR_NO_MORE_FILES;
}

PathDialog::PathDialog(Window* parent, WinBits style)
    : SystemDialog(WINDOW_PATHDIALOG, parent, static_cast<WinBits>(style & kPassedStyle))
{
    ImplInit(style);
}

PathDialog::PathDialog(SHORT type, Window* parent, WinBits style)
    : SystemDialog(type, parent, static_cast<WinBits>(style & kPassedStyle))
{
    ImplInit(style);
}

PathDialog::PathDialog(Window* parent, const ResId& id) : SystemDialog(parent, PathResId(id))
{
    ImplInit(GetStyle());
}

PathDialog::~PathDialog() = default;

void PathDialog::ImplInit(WinBits style)
{
    m_inSystemDialog = 1;
    m_mode = ModeOf(GetType(), style);
}

void PathDialog::SetPath(const String& path)
{
    m_path = path;
    // With the dialog open, the new path goes into its name field and is followed by an OK
    // command, the same way a typed name takes; the call returns when that command has been
    // handled.
    if (m_sysDlg && m_sysHwnd)
    {
        const HWND sys = m_sysHwnd;
        WinSetWindowText(WinWindowFromID(sys, DID_FILENAME_ED), path.GetStr());
        WinSendMsg(sys, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    }
}

void PathDialog::SetPath(const Edit& edit)
{
    const String text = edit.GetText();
    if (text.Len())
        SetPath(text);
}

String PathDialog::ImplCurrentFullPath() const
{
    return m_sysDlg ? String(m_sysDlg->szFullFile) : String();
}

String PathDialog::GetPath() const
{
    // While OK() runs, the candidate is the answer, so the handler sees the directory it is asked
    // to accept.
    if (m_inOK)
        return m_candidate;
    if (!m_sysDlg || !m_sysHwnd)
        return m_path;
    const HWND sys = m_sysHwnd;
    const String field = FieldText(sys, 258);
    if (m_mode == PATHDIALOG_DIRECTORY)
        return field.Len() ? field : ImplCurrentFullPath();
    String full = ImplCurrentFullPath();
    if (full.Len() == 0 || full.GetStr()[full.Len() - 1] == '\\')
    {
        if (field.Search(':') != STRING_NOTFOUND || field.Search('\\') != STRING_NOTFOUND)
            full = field;
        else
            full += field;
    }
    return full;
}

LONG PathDialog::OK()
{
    // Without a handler the answer is 1, so the choice is accepted; a handler refuses by returning
    // 0.
    return m_okHdl.IsSet() ? m_okHdl.Call(this) : 1;
}

BOOL PathDialog::ImplCheckDirectory(HWND sysDialog)
{
    m_candidate = FieldText(sysDialog, 258);
    if (!HasAnyEntry(m_candidate))
    {
        ShowMessage(String(GetLanguageText(SYSDLG_TEXT_NODIRECTORY)), sysDialog, MB_OK | MB_ERROR);
        m_candidate = String();
        return FALSE;
    }
    if (m_candidate.Len() > 3 && m_candidate.GetStr()[m_candidate.Len() - 1] == '\\')
        m_candidate.Erase(static_cast<USHORT>(m_candidate.Len() - 1));
    m_inOK = 1;
    const LONG ok = OK();
    m_inOK = 0;
    if (!ok)
    {
        m_candidate = String();
        return FALSE;
    }
    // m_candidate stays set on success: Execute reads it once WinFileDlg has returned.
    m_sysResult = 1;
    WinDismissDlg(sysDialog, 1);
    return TRUE;
}

SHORT PathDialog::Execute()
{
    LUDATA& d = *GetLUData();
    // The system dialog slot in the global data is shared, and FileDlgProc finds its dialog there;
    // a second dialog therefore gets 0 at once.
    if (d.windows.systemDialog || m_inExecute)
        return 0;
    const HWND owner = ImplOwner();
    FILEDLG fd{};
    fd.cbSize = sizeof fd;
    fd.pfnDlgProc = &FileDlgProc;
    ImplBeginRun();
    // Points to a local that is valid only until Execute returns, hence the reset to null at the
    // end.
    m_sysDlg = &fd;
    SystemWindow* frameParent = nullptr;
    for (Window* w = GetParent(); w && !frameParent; w = w->GetParent())
        if (w->Impl().IsFrameWindow())
            frameParent = static_cast<SystemWindow*>(w);
    if (frameParent)
        frameParent->ImplSetRunningModal(this);
    m_addedExt = String();

    // The start: the directory mode's path, or the file modes' drive and name.
    String drive;
    const char* path = m_path.GetStr();
    if (m_mode == PATHDIALOG_DIRECTORY)
    {
        String full = m_path;
        // With the backslash the whole text is a directory; without it the system dialog would
        // take the last part for a file name.
        if (full.Len() && path[full.Len() - 1] != '\\')
            full += "\\";
        std::strncpy(fd.szFullFile, full.GetStr(), CCHMAXPATH - 1);
    }
    else if (m_path.Len() && (path[0] == '.' || !std::strpbrk(path, "\\/:")))
    {
        if (path[0] != '.')
            std::strncpy(fd.szFullFile, path, CCHMAXPATH - 1);
    }
    else if (m_path.Len())
    {
        drive = m_path;
        const char last = path[m_path.Len() - 1];
        if (last == '\\' || last == '/')
            drive.Erase(static_cast<USHORT>(drive.Len() - 1));
        else if (last != ':')
        {
            const bool directory = !std::strpbrk(path, "*?") && HasAnyEntryOrNone(m_path);
            if (!directory)
            {
                USHORT cut = STRING_NOTFOUND;
                for (USHORT i = 0; i < m_path.Len(); ++i)
                    if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
                        cut = i;
                std::strncpy(fd.szFullFile, path + cut + 1, CCHMAXPATH - 1);
                drive = m_path.Copy(0, cut);
            }
        }
    }
    fd.szFullFile[CCHMAXPATH - 1] = 0;
    // drive, title and types back the pointers stored in fd, so they must live unchanged until the
    // last WinFileDlg call has returned.
    fd.pszIDrive = drive.Len() ? drive.GetCharStr() : nullptr;

    // The title: the window text, or in directory mode the dialog's own.
    char title[128] = {};
    const String text = GetText();
    if (text.Len())
        std::strncpy(title, text.GetStr(), sizeof title - 1);
    else if (m_mode == PATHDIALOG_DIRECTORY)
        std::strncpy(title, GetLanguageText(SYSDLG_TEXT_SELECTDIR), sizeof title - 1);
    fd.pszTitle = title[0] ? title : nullptr;

    fd.fl = FDS_CENTER;
    std::vector<char*> types;
    if (m_filterList)
    {
        for (ULONG i = 0; i < m_filterList->Count(); ++i)
            types.push_back(static_cast<FileFilter*>(m_filterList->GetObject(i))->name.GetCharStr());
        // The null entry ends the list. data() is taken only after it, because a further push_back
        // could move the array.
        types.push_back(nullptr);
        fd.papszITypeList = types.data();
        fd.fl |= FDS_FILTERUNION;
        if (m_curFilter < m_filterList->Count())
        {
            FileFilter* f = static_cast<FileFilter*>(m_filterList->GetObject(m_curFilter));
            fd.pszIType = f->name.GetCharStr();
            m_curFilterMask = f->type.Upper();
            m_curFilterTypes = f->eaTypes;
            m_curFilterName = f->name;
        }
    }
    if (GetHelpId())
        fd.fl |= FDS_HELPBUTTON;
    // Directory mode runs as an open dialog; FileDlgProc keeps the files out of its list.
    fd.fl |= m_mode == PATHDIALOG_SAVE ? (FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB) : FDS_OPEN_DIALOG;

    m_sysResult = 0;
    m_guard = 0;
    HWND ran = WinFileDlg(HWND_DESKTOP, owner, &fd);
    if (!ran)
    {
        // Once more from the system's own start.
        fd.szFullFile[0] = 0;
        fd.pszIDrive = nullptr;
        ran = WinFileDlg(HWND_DESKTOP, owner, &fd);
    }

    SHORT result = m_sysResult;
    if (m_mode == PATHDIALOG_DIRECTORY)
    {
        // Only a directory that passed the check is taken; a dialog ended from outside keeps
        // the path it had.
        if (result && m_candidate.Len())
            m_path = m_candidate;
    }
    else if (ran && fd.lReturn == DID_OK)
    {
        m_path = String(fd.szFullFile);
        // An extension noted during the run is added to the returned name: a with txt becomes
        // a.txt. m_addedExt was cleared before the run, so one from an earlier run cannot get in.
        if (m_addedExt.Len())
        {
            m_path += ".";
            m_path += m_addedExt;
        }
        if (m_filterList && m_curFilterName.Len())
            if (auto* self = dynamic_cast<FileDialog*>(this))
                self->SetCurFilter(m_curFilterName);
        result = 1;
    }
    m_candidate = String();

    ImplEndRun();
    if (frameParent)
        frameParent->ImplSetRunningModal(nullptr);
    m_sysDlg = nullptr;
    m_sysHwnd = 0;
    return result;
}

MRESULT FileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The system hands over no pointer to the library's object, so it is looked up on each
    // message; with none running, the system's own procedure does the work.
    PathDialog* dlg = RunningPathDialog();
    if (!dlg)
        return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
    dlg->m_sysHwnd = hwnd;
    FileDialog* file = dlg->GetMode() == PATHDIALOG_DIRECTORY ? nullptr : dynamic_cast<FileDialog*>(dlg);
    switch (msg)
    {
    case WM_INITDLG:
        dlg->m_guard = 0;
        FileDlgAdapter(hwnd, *dlg).Adapt();
        break;
    case WM_DESTROY:
        dlg->m_guard = 0;
        dlg->ImplGiveBack(hwnd);
        break;
    case WM_COMMAND:
    {
        const USHORT id = SHORT1FROMMP(mp1);
        // m_guard is above 0 shortly after a double-click in the file list. An OK that arrives
        // then with the focus on the OK button is swallowed once, so the double-click does not
        // count as a press of OK too.
        if (id == DID_OK && dlg->m_guard && FocusInside(WinWindowFromID(hwnd, DID_OK)))
        {
            dlg->m_guard = 0;
            return MRFROMLONG(1);
        }
        // With the focus in the directory list, OK is left to the system dialog and nothing is
        // checked.
        if (dlg->m_mode == PATHDIALOG_DIRECTORY && id == DID_OK &&
            !FocusInside(WinWindowFromID(hwnd, DID_DIRECTORY_LB)))
        {
            // The system dialog then sees the command too; its own acceptance of a name is
            // refused below, so only the check ends the dialog.
            dlg->ImplCheckDirectory(hwnd);
        }
        if (id >= 500 && SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON)
        {
            TranslateControlMessage(WM_COMMAND, mp1, mp2);
            return nullptr;
        }
        break;
    }
    case WM_HELP:
        dlg->ImplHelpRequest();
        return MRFROMLONG(1);
    case WM_CONTROL:
    {
        const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
        if (dlg->m_mode != PATHDIALOG_DIRECTORY)
        {
            if (id == DID_FILTER_CB && code == CBN_LBSELECT && file)
                file->SelectFilterByName();
            if (id >= 500)
                TranslateControlMessage(msg, mp1, mp2);
            // Posted, not called directly: the selection hooks then run after the system dialog
            // has dealt with this notification.
            if ((id == DID_FILES_LB && code == LN_SELECT) || (id == DID_FILTER_CB && code == CBN_LBSELECT))
                WinPostMsg(hwnd, WM_FILEDLG_SELECT, MPFROMSHORT(id), nullptr);
        }
        else if ((id == DID_DRIVE_CB && code == CBN_LBSELECT) ||
                 (id == DID_DIRECTORY_LB && code == LN_SELECT))
        {
            String full = dlg->ImplCurrentFullPath();
            if (full.Len() > 3 && full.GetStr()[full.Len() - 1] == '\\')
                full.Erase(static_cast<USHORT>(full.Len() - 1));
            WinSetWindowText(WinWindowFromID(hwnd, DID_FILENAME_ED), full.GetStr());
        }
        if (id == DID_FILES_LB && code == LN_ENTER)
        {
            // Two rounds of WM_FILEDLG_GUARD bring the 2 back to 0 and a third ends the chain, so
            // the guard wears off by itself when no OK comes.
            dlg->m_guard = static_cast<USHORT>(dlg->m_guard + 2);
            WinPostMsg(hwnd, WM_FILEDLG_GUARD, nullptr, nullptr);
        }
        break;
    }
    case WM_CONTROLPOINTER:
        if (const HPOINTER wait = PathDialog::ImplControlPointer())
            return reinterpret_cast<MRESULT>(wait);
        break;
    case FDM_FILTER:
        dlg->m_guard = 0;
        // Null keeps a file out of the list, so the directory chooser shows none.
        if (dlg->m_mode == PATHDIALOG_DIRECTORY)
            return nullptr;
        if (dlg->m_filterList && file)
            return MRFROMLONG(file->FilterFile(String(static_cast<const char*>(mp1)),
                                               String(mp2 ? static_cast<const char*>(mp2) : "")));
        break;
    case FDM_VALIDATE:
        dlg->m_guard = 0;
        // Null refuses the name and keeps the dialog open. In directory mode this holds for every
        // name, so that the system dialog cannot accept one that ImplCheckDirectory has turned
        // down.
        if (dlg->m_mode == PATHDIALOG_DIRECTORY)
            return nullptr;
        if (file && !file->ValidateFileName(String(static_cast<const char*>(mp1))))
            return nullptr;
        break;
    case WM_FILEDLG_SELECT:
        if (file)
        {
            if (SHORT1FROMMP(mp1) == DID_FILES_LB)
                file->FileSelect();
            else
                file->FilterSelect();
        }
        return MRFROMLONG(1);
    case WM_FILEDLG_GUARD:
        if (dlg->m_guard)
        {
            --dlg->m_guard;
            WinPostMsg(hwnd, WM_FILEDLG_GUARD, nullptr, nullptr);
        }
        return MRFROMLONG(1);
    default:
        break;
    }
    return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}
