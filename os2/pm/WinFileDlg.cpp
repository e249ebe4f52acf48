/*
 * Runs the modal open and save-as dialog: it turns the caller's record into a starting directory,
 * pattern and name, builds the window, fills its lists and writes the outcome back into the
 * record. The state of a running dialog is kept in a registry under its window handle, where both
 * window procedures look it up. A control's notification first updates that state, then goes to
 * the caller's procedure or, without one, to the default procedure. Once the dialog is up, the
 * directory changes through one function, which publishes it in the record and refills the lists.
 * While the lists are refilled, a flag keeps the dialog from reacting to its own notifications.
 */
#include "os2/pm/WinFileDlg.h"

#include "os2/DosDisk.h"
#include "os2/DosFind.h"
#include "os2/DosPathInfo.h"
#include "os2/Drives.h"
#include "os2/ExtAttr.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinStdDlgFrame.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr PCSZ kAllFiles = "<All Files>";

struct FileDlgState
{
    // Borrowed from the caller and written to while the dialog runs, so the record must stay valid
    // until WinFileDlg returns.
    PFILEDLG fd = nullptr;
    std::string dir;                   // the current directory, "C:\" or "C:\A\B"
    std::string pattern;               // of the file list
    std::vector<std::string> dirPaths; // the directory list's items
    bool filling = false; // the lists are being refilled: their notifications are the dialog's own
};

os2::pm::StdDialogRegistry<FileDlgState>& Registry()
{
    // Created on first use and not destroyed at program exit, so no static destructor can remove
    // it while something still looks a window up.
    static auto* registry = new os2::pm::StdDialogRegistry<FileDlgState>;
    return *registry;
}

FileDlgState* StateOf(HWND hwnd)
{
    return Registry().Find(hwnd);
}

std::string Join(const std::string& dir, const std::string& name)
{
    // "C:\" with "A" gives "C:\A", and "C:\A" with "B" gives "C:\A\B". An empty name yields the
    // directory with a closing backslash, which PublishDir relies on.
    return dir.empty() || dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

bool HasWildcard(const std::string& s)
{
    return s.find_first_of("*?") != std::string::npos;
}

// The full form of a path (the file need not exist); empty when it has none or is too long.
std::string FullName(const std::string& path)
{
    char buf[CCHMAXPATH] = {};
    if (path.size() >= CCHMAXPATH ||
        DosQueryPathInfo(path.c_str(), FIL_QUERYFULLNAME, buf, sizeof buf) != NO_ERROR)
        return {};
    buf[CCHMAXPATH - 1] = 0;
    return buf;
}

bool IsDirectory(const std::string& dir)
{
    if (dir.empty())
        return false;
    // Only a directory can be searched: its own "." is found, a plain name that reads no
    // listing; a root has none, and the search of all its subdirectories answers there.
    const bool root = dir.size() == 3 && dir[1] == ':' && dir[2] == '\\';
    // A root is searched as "C:\*", another directory as "C:\A\.".
    const std::string search = Join(dir, root ? "*" : ".");
    if (search.size() >= CCHMAXPATH)
        return false;
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 buf{};
    ULONG count = 1;
    // MUST_HAVE_DIRECTORY keeps plain files out of the match. The remaining bits admit hidden,
    // system and read-only directories, so one that the list leaves out can still be typed.
    const APIRET rc = DosFindFirst(search.c_str(), &h,
                                   MUST_HAVE_DIRECTORY | FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM |
                                       FILE_READONLY | FILE_ARCHIVED,
                                   &buf, sizeof buf, &count, FIL_STANDARD);
    if (rc == NO_ERROR)
        DosFindClose(h);
    // A root with no subdirectories reports that nothing was found, yet the search itself worked,
    // so it still counts as a directory.
    return rc == NO_ERROR || (root && rc == ERROR_NO_MORE_FILES);
}

void CopyBounded(char* to, std::size_t size, const std::string& from)
{
    // The size must be at least 1, because size - 1 would wrap around for 0. Longer text is cut: a
    // field of 260 bytes takes at most 259 characters and the terminating zero.
    const std::size_t n = std::min(from.size(), size - 1);
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

// Keeps szFullFile at the current directory while the dialog runs.
void PublishDir(FileDlgState& s)
{
    CopyBounded(s.fd->szFullFile, sizeof s.fd->szFullFile, Join(s.dir, ""));
}

std::string WindowText(HWND hwnd)
{
    // Twice the path limit, so a text moderately over the limit arrives at its real length and
    // OnOk can reject it instead of working with a shortened path.
    char buf[CCHMAXPATH * 2] = {};
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
}

// Asks for the file's .TYPE extended attribute alone and lets ParseTypeEa split its value. A
// failed query and a missing or malformed attribute all give an empty list.
std::vector<std::string> TypesOf(const std::string& file)
{
    std::vector<std::string> types;
    // Laid out like a GEA2LIST holding one entry: the offset of 0 marks it as the last, and the
    // name length of 5 leaves out the terminating zero that szName stores.
    struct
    {
        ULONG cbList;
        ULONG oNextEntryOffset;
        BYTE cbName;
        CHAR szName[6];
    } gea{sizeof gea, 0, 5, ".TYPE"};
    std::vector<BYTE> fea(65536 + 64);
    auto* list = reinterpret_cast<FEA2LIST*>(fea.data());
    // On input cbList tells the call how large the buffer is; on return it holds the size of the
    // list, which the check below uses.
    list->cbList = static_cast<ULONG>(fea.size());
    EAOP2 eaop{reinterpret_cast<PGEA2LIST>(&gea), list, 0};
    if (DosQueryPathInfo(file.c_str(), FIL_QUERYEASFROMLIST, &eaop, sizeof eaop) != NO_ERROR)
        return types;
    const FEA2& e = list->list[0];
    // The value follows the name and its terminating zero: with 4 bytes before the entry, 8 before
    // the name and 5 characters in ".TYPE", it starts at 4 + 8 + 5 + 1 = 18.
    const std::size_t valueAt = offsetof(FEA2LIST, list) + offsetof(FEA2, szName) + e.cbName + 1;
    // The list must lie within the buffer and the value within the list before it is parsed. A
    // value length of 0 is how an attribute the file lacks comes back.
    if (list->cbList <= fea.size() && valueAt + e.cbValue <= list->cbList && e.cbValue > 0)
        os2::pm::ParseTypeEa(fea.data() + valueAt, e.cbValue, types);
    return types;
}

// Tells whether types are needed even with no type selected. FillFiles otherwise skips the
// attribute query, which costs one call per file.
bool ReadsTypes(const FILEDLG& fd)
{
    return (fd.fl & FDS_INCLUDE_EAS) || (fd.papszITypeList && fd.papszITypeList[0]);
}

std::string SelectedType(HWND hwnd)
{
    const HWND cb = WinWindowFromID(hwnd, DID_FILTER_CB);
    const SHORT sel = SHORT1FROMMR(WinSendMsg(cb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
    // Item 0 is the entry for all files and a negative answer means no selection; both come back
    // as an empty type, which FillFiles takes as no type filter.
    if (sel <= 0)
        return {};
    char buf[256] = {};
    WinSendMsg(cb, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(sel), sizeof buf), buf);
    return buf;
}

// One pass over a directory with DosFindFirst: its listable subdirectories and files. Names and
// the directory bit are all it reads, so it asks for no entry's status.
struct Listing
{
    std::vector<std::string> dirs;
    std::vector<std::string> files;
};

// Reads the directory in blocks and returns the names in the order the search delivers them. A
// directory that can't be searched gives an empty listing, not an error.
Listing ScanDir(const std::string& dir)
{
    Listing out;
    const std::string search = Join(dir, "*");
    HDIR h = HDIR_CREATE;
    std::vector<BYTE> buf(64 * 1024);
    ULONG count = 4096;
    // Hidden and system entries are not among the attributes asked for, so they stay out of both
    // lists.
    APIRET rc = search.size() < CCHMAXPATH
                    ? DosFindFirst(search.c_str(), &h, FILE_DIRECTORY | FILE_READONLY | FILE_ARCHIVED,
                                   buf.data(), static_cast<ULONG>(buf.size()), &count, FIL_EXT_NAMES)
                    : ERROR_FILENAME_EXCED_RANGE;
    while (rc == NO_ERROR)
    {
        const BYTE* at = buf.data();
        // The entries vary in length and are chained by offsets relative to each entry; an offset
        // of 0 ends the block even if count has not been reached.
        for (ULONG i = 0; i < count; ++i)
        {
            const auto* f = reinterpret_cast<const FILEFINDBUF3*>(at);
            // The length test below leaves a joined path at most CCHMAXPATH - 2 characters, which
            // is 258 of 260. That leaves room for the backslash PublishDir appends to a directory
            // and for the terminating zero.
            std::string name(f->achName, f->cchName);
            // Every name passed on must fit a full path of the field together with its directory.
            if (os2::pm::IsListableName(name.data(), name.size()) && Join(dir, name).size() < CCHMAXPATH - 1)
            {
                if (!(f->attrFile & FILE_DIRECTORY))
                    out.files.push_back(std::move(name));
                else if (name != "." && name != "..")
                    out.dirs.push_back(std::move(name));
            }
            if (!f->oNextEntryOffset)
                break;
            at += f->oNextEntryOffset;
        }
        // The previous call replaced count with the number of entries it returned, so the limit
        // has to be set again before each further call.
        count = 4096;
        rc = DosFindNext(h, buf.data(), static_cast<ULONG>(buf.size()), &count);
    }
    if (rc == ERROR_NO_MORE_FILES || rc == NO_ERROR)
        DosFindClose(h);
    return out;
}

// Rebuilds the file list from a finished scan, using the pattern in the state and the type
// selected in the combo box, so both must be up to date first. It clears the filling flag at the
// end instead of restoring it, so a caller can't count on the flag staying set across this call.
void FillFiles(HWND hwnd, FileDlgState& s, const std::vector<std::string>& names)
{
    const HWND lb = WinWindowFromID(hwnd, DID_FILES_LB);
    s.filling = true;
    WinSendMsg(lb, LM_DELETEALL, nullptr, nullptr);
    const std::string type = SelectedType(hwnd);
    const bool union_ = (s.fd->fl & FDS_FILTERUNION) != 0;
    const bool readTypes = ReadsTypes(*s.fd) || !type.empty();
    for (const std::string& name : names)
    {
        const std::string full = Join(s.dir, name);
        const bool patternOk = os2::MatchOs2Pattern(s.pattern.c_str(), name.c_str());
        std::vector<std::string> types;
        if (readTypes)
            types = TypesOf(full);
        const bool typeOk = type.empty() || std::find(types.begin(), types.end(), type) != types.end();
        // With "*.TXT" and a type selected, a file A.DOC of that type passes only under the union.
        // With no type selected typeOk is true for each file, so the union would let everything
        // through; the pattern alone decides then.
        const bool pass = union_ && !type.empty() ? (patternOk || typeOk) : (patternOk && typeOk);
        if (!pass)
            continue;
        // The dialog's procedure has the last word on each remaining name: a zero reply to
        // FDM_FILTER drops it. It gets the full path and the first type, which is an empty string
        // when the file has none or types were not read.
        const std::string first = types.empty() ? std::string() : types.front();
        if (WinSendMsg(hwnd, FDM_FILTER, const_cast<char*>(full.c_str()), const_cast<char*>(first.c_str())))
            WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                       const_cast<char*>(name.c_str()));
    }
    s.filling = false;
}

// The directory list: the root, the way down to the current directory, then its subdirectories.
void FillDirs(HWND hwnd, FileDlgState& s, const std::vector<std::string>& names)
{
    const HWND lb = WinWindowFromID(hwnd, DID_DIRECTORY_LB);
    s.filling = true;
    WinSendMsg(lb, LM_DELETEALL, nullptr, nullptr);
    s.dirPaths.clear();
    // The item handle is the path's index in dirPaths, taken before the path is appended.
    // SelectedDirPath follows it back, so the text shown can be a bare name.
    auto add = [&](const std::string& text, const std::string& path)
    {
        const SHORT at = SHORT1FROMMR(WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                                                 const_cast<char*>(text.c_str())));
        WinSendMsg(lb, LM_SETITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(at)),
                   MPFROMLONG(static_cast<ULONG>(s.dirPaths.size())));
        s.dirPaths.push_back(path);
    };
    // For "C:\A\B" the items are "C:\", then "A" with path "C:\A", then "B" with path "C:\A\B".
    // The root takes exactly three characters, so the directory must begin with a drive and a
    // backslash.
    const std::string root = s.dir.substr(0, 3);
    add(root, root);
    std::size_t from = 3;
    while (from < s.dir.size())
    {
        const std::size_t end = std::min(s.dir.find('\\', from), s.dir.size());
        add(s.dir.substr(from, end - from), s.dir.substr(0, end));
        from = end + 1;
    }
    // The last item added so far is the current directory: index 2 for "C:\A\B", 0 for a root. It
    // must be taken before the subdirectories are added.
    const SHORT current = static_cast<SHORT>(s.dirPaths.size() - 1);
    for (const std::string& name : names)
        add(name, Join(s.dir, name));
    // Selecting raises a notification like a user's click would, so the filling flag is cleared
    // only afterwards.
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(current)), MPFROMSHORT(TRUE));
    s.filling = false;
}

// Leaves the selection alone when the drive is not listed. The search respects case and the items
// are capitals. Selecting sends a notification, so callers set the filling flag around this call.
void SelectDrive(HWND hwnd, char letter)
{
    const HWND cb = WinWindowFromID(hwnd, DID_DRIVE_CB);
    const char text[3] = {letter, ':', 0};
    const SHORT at = SHORT1FROMMR(
        WinSendMsg(cb, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, LIT_FIRST), const_cast<char*>(text)));
    if (at >= 0)
        WinSendMsg(cb, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMSHORT(TRUE));
}

// Scans once for both lists. The directory must not be empty, as its first character is taken as
// the drive. Without rebuildDirs the directory list and dirPaths stay as they are, which a click
// in that list needs.
void ChangeDir(HWND hwnd, FileDlgState& s, const std::string& dir, bool rebuildDirs)
{
    // Has to be worked out before the directory is replaced. An empty old directory counts as a
    // change, which WinFileDlg uses to get the first drive selected.
    const bool driveChanged = s.dir.empty() || s.dir[0] != dir[0];
    s.dir = dir;
    PublishDir(s);
    s.filling = true;
    if (driveChanged)
        SelectDrive(hwnd, dir[0]);
    s.filling = false;
    const Listing listing = ScanDir(dir);
    if (rebuildDirs)
        FillDirs(hwnd, s, listing.dirs);
    FillFiles(hwnd, s, listing.files);
}

PCSZ ErrorText(LONG code)
{
    switch (code)
    {
    case FDS_ERR_PATH_TOO_LONG:
        return "The path and file name are too long.";
    case FDS_ERR_INVALID_DRIVE:
    case FDS_ERR_DRIVE_ERROR:
        return "The drive cannot be used.";
    default:
        return "The path or file name is not valid.";
    }
}

// The dialog's procedure hears of the error first; a nonzero reply means it has dealt with it and
// suppresses the message box.
void ReportError(HWND hwnd, LONG code)
{
    if (!WinSendMsg(hwnd, FDM_ERROR, MPFROMSHORT(static_cast<USHORT>(code)), nullptr))
        WinMessageBox(HWND_DESKTOP, hwnd, ErrorText(code), nullptr, 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

std::string SelectedDirPath(HWND hwnd, const FileDlgState& s)
{
    const HWND lb = WinWindowFromID(hwnd, DID_DIRECTORY_LB);
    const SHORT sel = SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
    if (sel < 0)
        return {};
    // The handle is checked against dirPaths before use, so a handle that does not match an entry
    // gives an empty path, which callers treat as nothing selected.
    const ULONG index =
        LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(sel)), nullptr));
    return index < s.dirPaths.size() ? s.dirPaths[index] : std::string();
}

// Climbs from the focus window through its parents, so focus in a child window of the control
// counts as well.
bool FocusIn(HWND control)
{
    for (HWND h = WinQueryFocus(HWND_DESKTOP); h; h = WinQueryWindow(h, QW_PARENT))
        if (h == control)
            return true;
    return false;
}

// OK: a directory or pattern typed changes the listing; a name is validated and returned.
void OnOk(HWND hwnd, FileDlgState& s)
{
    // With the focus in the directory list, OK opens the selected directory and the name field is
    // not looked at.
    const HWND dirs = WinWindowFromID(hwnd, DID_DIRECTORY_LB);
    if (FocusIn(dirs))
    {
        const std::string path = SelectedDirPath(hwnd, s);
        if (!path.empty())
            ChangeDir(hwnd, s, path, true);
        return;
    }
    const HWND field = WinWindowFromID(hwnd, DID_FILENAME_ED);
    std::string text = WindowText(field);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    // An empty or blank name leaves the dialog open without a message.
    if (text.empty())
        return;
    if (text.size() >= CCHMAXPATH)
    {
        ReportError(hwnd, FDS_ERR_PATH_TOO_LONG);
        return;
    }
    std::string typed = text;
    std::replace(typed.begin(), typed.end(), '/', '\\');
    // "C:FOO" and "\FOO" are not put behind the current directory; FullName completes them. The
    // first character can be read because empty text has already returned.
    const bool absolute = (typed.size() >= 2 && typed[1] == ':') || typed[0] == '\\';
    const std::string joined = absolute ? typed : Join(s.dir, typed);
    if (joined.size() >= CCHMAXPATH)
    {
        ReportError(hwnd, FDS_ERR_PATH_TOO_LONG);
        return;
    }
    if (HasWildcard(typed))
    {
        // "C:\A\*.TXT" splits after the backslash at index 4 into "C:\A\" and "*.TXT". The colon
        // is a separator too, so "D:*.C" splits into "D:" and "*.C".
        const std::size_t cut = joined.find_last_of("\\:");
        const std::string dirPart = cut == std::string::npos ? s.dir : FullName(joined.substr(0, cut + 1));
        const std::string leaf = cut == std::string::npos ? joined : joined.substr(cut + 1);
        if (!IsDirectory(dirPart))
        {
            ReportError(hwnd, FDS_ERR_INVALID_PATHFILE);
            return;
        }
        // Must be set before ChangeDir, which refills the file list with the pattern from the
        // state. If the directory stays the same, only the files are refilled.
        s.pattern = leaf;
        WinSetWindowText(field, leaf.c_str());
        ChangeDir(hwnd, s, dirPart, dirPart != s.dir);
        return;
    }
    const std::string full = FullName(joined);
    if (full.empty() || full.size() >= CCHMAXPATH)
    {
        ReportError(hwnd, full.empty() ? FDS_ERR_INVALID_PATHFILE : FDS_ERR_PATH_TOO_LONG);
        return;
    }
    // A typed directory is opened rather than returned, so the field is emptied for the next name.
    if (IsDirectory(full))
    {
        WinSetWindowText(field, "");
        ChangeDir(hwnd, s, full, true);
        return;
    }
    // A zero reply keeps the dialog open, and no message is shown here. Whether the file exists
    // has not been checked, so a procedure that cares must do it now.
    if (!WinSendMsg(hwnd, FDM_VALIDATE, const_cast<char*>(full.c_str()), MPFROM2SHORT(DID_FILENAME_ED, 1)))
        return;
    // Replaces the directory that PublishDir kept there; WinFileDlg leaves the field alone when
    // the result is DID_OK.
    CopyBounded(s.fd->szFullFile, sizeof s.fd->szFullFile, full);
    s.fd->ulFQFCount = 1;
    WinDismissDlg(hwnd, DID_OK);
}

// The dialog's own reaction to its controls, before its procedure hears of them, so that the
// procedure sees the state the selection made.
void BeforeControl(HWND hwnd, FileDlgState& s, USHORT id, USHORT code)
{
    if (s.filling)
        return;
    if (id == DID_DIRECTORY_LB && code == LN_SELECT)
    {
        const std::string path = SelectedDirPath(hwnd, s);
        // The list is not rebuilt here, since that would clear it during the user's click; a
        // double click rebuilds it in WinDefFileDlgProc.
        if (!path.empty() && path != s.dir)
            ChangeDir(hwnd, s, path, false);
    }
    else if (id == DID_DRIVE_CB && code == CBN_LBSELECT)
    {
        const std::string text = WindowText(WinWindowFromID(hwnd, DID_DRIVE_CB));
        // The first character alone is compared, so choosing the drive already shown keeps its
        // current directory instead of jumping to the root.
        if (text.size() >= 2 && (s.dir.empty() || text[0] != s.dir[0]))
        {
            const std::string root = text.substr(0, 2) + "\\";
            if (IsDirectory(root))
                ChangeDir(hwnd, s, root, true);
            else
            {
                // The directory has not changed, so the drive box is set back to it, with the flag
                // up so that this selection does not start another change.
                ReportError(hwnd, FDS_ERR_DRIVE_ERROR);
                s.filling = true;
                SelectDrive(hwnd, s.dir[0]);
                s.filling = false;
            }
        }
    }
}

MRESULT FileFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    FileDlgState* s = StateOf(hwnd);
    // Done even if the caller's procedure then swallows the message, so the state follows the
    // selection either way.
    if (s && msg == WM_CONTROL)
        BeforeControl(hwnd, *s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    // Without registered state the default procedure is used, which in turn treats the window as a
    // plain dialog.
    const PFNWP proc = s && s->fd->pfnDlgProc ? s->fd->pfnDlgProc : &WinDefFileDlgProc;
    return proc(hwnd, msg, mp1, mp2);
}

HWND MakeDialog(HWND parent, HWND owner, const FILEDLG& fd)
{
    const bool save = (fd.fl & FDS_SAVEAS_DIALOG) != 0;
    const char* title = fd.pszTitle && *fd.pszTitle ? fd.pszTitle : save ? "Save As" : "Open";
    POINTL origin{};
    const HWND dlg =
        os2::pm::MakeStdDialogFrame(parent, owner, title, fd.usDlgId ? fd.usDlgId : DID_FILE_DIALOG, 460, 330,
                                    (fd.fl & FDS_CENTER) != 0, fd.x, fd.y, origin);
    if (!dlg)
        return 0;
    // Positions count from the lower left corner upwards, offset by the origin the frame reports.
    // Two columns of 210 start at 10 and 240, which leaves a margin of 10 on the right of the 460
    // width.
    const LONG l = origin.x, b = origin.y;
    os2::pm::StdDialogControl(dlg, WC_STATIC,
                              save ? "Save as filename:" : "Open filename:", SS_TEXT | DT_LEFT | DT_VCENTER,
                              l + 10, b + 304, 440, 16, DID_FILENAME_TXT);
    const HWND field =
        os2::pm::StdDialogControl(dlg, WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_GROUP,
                                  l + 10, b + 280, 440, 22, DID_FILENAME_ED);
    WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXPATH - 1), nullptr);
    os2::pm::StdDialogControl(dlg, WC_STATIC, "Type of file:", SS_TEXT | DT_LEFT | DT_VCENTER, l + 10,
                              b + 252, 210, 16, DID_FILTER_TXT);
    // The height of a combo box includes its drop-down list, so this rectangle reaches over the
    // file label and list below, which the list covers only while it is open.
    os2::pm::StdDialogControl(dlg, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, l + 10, b + 130,
                              210, 120, DID_FILTER_CB);
    os2::pm::StdDialogControl(dlg, WC_STATIC, "Drive:", SS_TEXT | DT_LEFT | DT_VCENTER, l + 240, b + 252, 210,
                              16, DID_DRIVE_TXT);
    os2::pm::StdDialogControl(dlg, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, l + 240,
                              b + 130, 210, 120, DID_DRIVE_CB);
    os2::pm::StdDialogControl(dlg, WC_STATIC, "File:", SS_TEXT | DT_LEFT | DT_VCENTER, l + 10, b + 204, 210,
                              16, DID_FILES_TXT);
    const HWND files = os2::pm::StdDialogControl(dlg, WC_LISTBOX, "", LS_HORZSCROLL | WS_TABSTOP | WS_GROUP,
                                                 l + 10, b + 44, 210, 156, DID_FILES_LB);
    // The list is filled in a save-as dialog too, but can't be used unless the record asks for it.
    if (save && !(fd.fl & FDS_ENABLEFILELB))
        WinEnableWindow(files, FALSE);
    os2::pm::StdDialogControl(dlg, WC_STATIC, "Directory:", SS_TEXT | DT_LEFT | DT_VCENTER, l + 240, b + 204,
                              210, 16, DID_DIRECTORY_TXT);
    os2::pm::StdDialogControl(dlg, WC_LISTBOX, "", LS_HORZSCROLL | WS_TABSTOP | WS_GROUP, l + 240, b + 44,
                              210, 156, DID_DIRECTORY_LB);
    const char* okText = fd.pszOKButton && *fd.pszOKButton ? fd.pszOKButton : "OK";
    os2::pm::StdDialogButtons(dlg, l, b, okText, DID_OK_PB, DID_CANCEL_PB, (fd.fl & FDS_HELPBUTTON) != 0,
                              DID_HELP_PB);
    return dlg;
}

void FillCombos(HWND dlg, const FILEDLG& fd)
{
    const HWND types = WinWindowFromID(dlg, DID_FILTER_CB);
    // Has to be the first item, because SelectedType reads index 0 as no type filter.
    WinSendMsg(types, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), const_cast<char*>(kAllFiles));
    SHORT initial = 0;
    for (std::size_t i = 0; fd.papszITypeList && fd.papszITypeList[i] && i < 1000; ++i)
    {
        // Cut to 255 characters, which fits the buffer SelectedType reads it back into, so the
        // comparison with a file's types uses the same text.
        const std::string type(fd.papszITypeList[i], strnlen(fd.papszITypeList[i], 255));
        const SHORT at =
            SHORT1FROMMR(WinSendMsg(types, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                                    const_cast<char*>(type.c_str())));
        // Without a match the selection stays on all files; if the same type is listed twice, the
        // later one is selected.
        if (fd.pszIType && type == std::string(fd.pszIType, strnlen(fd.pszIType, 255)))
            initial = at;
    }
    WinSendMsg(types, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(initial)), MPFROMSHORT(TRUE));
    const HWND drives = WinWindowFromID(dlg, DID_DRIVE_CB);
    const ULONG map = os2::DriveBitmap();
    // Bit 0 stands for A:, so a map of 4 lists only "C:". No drive is selected here; the first
    // ChangeDir does that.
    for (int i = 0; i < 26; ++i)
        if (map & (1u << i))
        {
            const char text[3] = {static_cast<char>('A' + i), ':', 0};
            WinSendMsg(drives, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                       const_cast<char*>(text));
        }
}

// The drive's current directory, "C:\" form; empty for a drive that does not exist.
std::string CurrentDirOf(char letter)
{
    if (!os2::DriveHostRoot(letter).size())
        return {};
    BYTE buf[CCHMAXPATH] = {};
    ULONG size = sizeof buf;
    // Clearing bit 0x20 makes the letter a capital: 'c' becomes 'C', and 'C' - 'A' + 1 is drive
    // number 3.
    const ULONG disk = static_cast<ULONG>((letter & ~0x20) - 'A' + 1);
    std::string out = std::string(1, static_cast<char>(letter & ~0x20)) + ":\\";
    // The call returns the path without drive or leading backslash, so "A\B" is appended to "C:\".
    // If it fails, the drive's root is the answer.
    if (DosQueryCurrentDir(disk, buf, &size) == NO_ERROR)
        out += reinterpret_cast<const char*>(buf);
    return out;
}

// The directory, list pattern and name field the record asks to start with; false when the
// directory or drive does not exist.
bool InitialState(const FILEDLG& fd, std::string& dir, std::string& pattern, std::string& name, LONG& error)
{
    error = FDS_ERR_INVALID_PATHFILE;
    const std::string full(fd.szFullFile);
    char drive = 0;
    if (fd.pszIDrive && fd.pszIDrive[0])
        drive = static_cast<char>(fd.pszIDrive[0] & ~0x20);
    if (!drive)
    {
        ULONG disk = 0, logical = 0;
        DosQueryCurrentDisk(&disk, &logical);
        // Drive numbers start at 1, so 3 gives 'C'.
        drive = static_cast<char>('A' + disk - 1);
    }
    std::string base = CurrentDirOf(drive);
    if (base.empty())
    {
        error = FDS_ERR_INVALID_DRIVE;
        return false;
    }
    // A drive given with a directory starts there.
    if (fd.pszIDrive && strnlen(fd.pszIDrive, CCHMAXPATH) > 2)
    {
        // Applies to more than two characters: "D:" alone keeps that drive's current directory,
        // while "D:\X" replaces it.
        base = FullName(std::string(fd.pszIDrive, strnlen(fd.pszIDrive, CCHMAXPATH - 1)));
        if (!IsDirectory(base))
            return false;
    }
    pattern = "*";
    std::string typed = full;
    std::replace(typed.begin(), typed.end(), '/', '\\');
    const std::size_t cut = typed.find_last_of("\\:");
    std::string dirPart = base;
    std::string leaf = typed;
    if (cut != std::string::npos)
    {
        // For "sub\*.C" the head is "sub\", resolved against the base directory, and the leaf is
        // "*.C". A head with a drive or leading backslash is resolved by itself.
        const std::string head = typed.substr(0, cut + 1);
        dirPart = FullName(head[0] == '\\' || (head.size() >= 2 && head[1] == ':') ? head : Join(base, head));
        leaf = typed.substr(cut + 1);
    }
    if (!IsDirectory(dirPart))
        return false;
    dir = dirPart;
    // A pattern filters the list and also appears in the name field. A leaf that names a directory
    // becomes the start and leaves the field empty; anything else is a suggested name.
    if (HasWildcard(leaf))
        pattern = name = leaf;
    else if (!leaf.empty() && IsDirectory(FullName(Join(dir, leaf))))
        dir = FullName(Join(dir, leaf));
    else
        name = leaf;
    // Brings the directory to the form dirPaths uses, so that comparing the two works; a root
    // keeps its backslash.
    if (dir.size() > 3 && dir.back() == '\\')
        dir.pop_back();
    return true;
}

} // namespace

HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild)
{
    if (!pfild)
        return 0;
    // Checked before the other fields are used, since a record of another size may lay them out
    // differently.
    if (pfild->cbSize != sizeof(FILEDLG))
    {
        pfild->lSRC = FDS_ERR_INVALID_DIALOG;
        return 0;
    }
    pfild->lReturn = 0;
    // Ensures the field is terminated, because InitialState reads it as an ordinary string.
    if (strnlen(pfild->szFullFile, CCHMAXPATH) >= CCHMAXPATH)
    {
        pfild->lSRC = FDS_ERR_PATH_TOO_LONG;
        return 0;
    }
    auto state = std::make_unique<FileDlgState>();
    state->fd = pfild;
    std::string name;
    LONG error = 0;
    if (!InitialState(*pfild, state->dir, state->pattern, name, error))
    {
        pfild->lSRC = error;
        return 0;
    }
    const HWND dlg = MakeDialog(hwndParent, hwndOwner, *pfild);
    if (!dlg)
    {
        pfild->lSRC = FDS_ERR_INVALID_DIALOG;
        return 0;
    }
    // Registered before the subclassing, so FileFrameProc finds the state from its first message
    // on.
    Registry().Add(dlg, state.get());
    WinSubclassWindow(dlg, &FileFrameProc);
    state->filling = true;
    FillCombos(dlg, *pfild);
    state->filling = false;
    WinSetWindowText(WinWindowFromID(dlg, DID_FILENAME_ED), name.c_str());
    // From no directory, so that the drive box shows the start's drive.
    const std::string start = std::move(state->dir);
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    state->dir.clear();
    // Runs after the combo boxes are filled, because the file list depends on the selected type.
    // The caller's procedure therefore receives FDM_FILTER before WM_INITDLG.
    ChangeDir(dlg, *state, start, true);
    const HWND field = WinWindowFromID(dlg, DID_FILENAME_ED);
    // The name field has the focus unless the procedure puts it elsewhere while it starts.
    WinSetFocus(HWND_DESKTOP, field);
    WinSendMsg(dlg, WM_INITDLG, reinterpret_cast<MPARAM>(field), pfild);
    pfild->lSRC = FDS_SUCCESSFUL;
    const ULONG result = WinProcessDlg(dlg);
    // A dialog that ended in an error is reported as cancelled.
    pfild->lReturn = result == DID_ERROR ? DID_CANCEL : static_cast<LONG>(result);
    // Without OK the field ends up holding the last directory shown, whatever the procedure may
    // have written there.
    if (pfild->lReturn != DID_OK)
        PublishDir(*state);
    // Destroyed before it is unregistered, so messages sent during destruction still find the
    // state, which lives until this function returns.
    WinDestroyWindow(dlg);
    Registry().Remove(dlg);
    // The window no longer exists; the handle only tells the caller that the dialog ran, and
    // lReturn holds the outcome.
    return dlg;
}

MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    FileDlgState* s = StateOf(hwnd);
    if (!s)
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    switch (msg)
    {
    // By default no file is filtered out and each name is accepted.
    case FDM_FILTER:
    case FDM_VALIDATE:
        return MRFROMLONG(TRUE);
    case FDM_ERROR:
        // A zero reply makes ReportError show its message box.
        return nullptr;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1))
        {
        case DID_OK_PB:
            OnOk(hwnd, *s);
            return nullptr;
        case DID_CANCEL_PB:
            WinDismissDlg(hwnd, DID_CANCEL);
            return nullptr;
        default:
            break;
        }
        break;
    case WM_CONTROL:
    {
        if (s->filling)
            return nullptr;
        const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
        if (id == DID_DIRECTORY_LB && code == LN_ENTER)
        {
            // The click that came first has already made this the current directory, so the path
            // is not compared with it: the list still needs rebuilding around it.
            const std::string path = SelectedDirPath(hwnd, *s);
            if (!path.empty())
                ChangeDir(hwnd, *s, path, true);
        }
        else if (id == DID_FILES_LB && (code == LN_SELECT || code == LN_ENTER))
        {
            const HWND lb = WinWindowFromID(hwnd, DID_FILES_LB);
            const SHORT sel =
                SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
            if (sel >= 0)
            {
                // Holds any listed name in full, since IsListableName limits names to
                // CCHMAXPATHCOMP - 1 bytes.
                char buf[CCHMAXPATHCOMP + 1] = {};
                WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(sel), sizeof buf), buf);
                WinSetWindowText(WinWindowFromID(hwnd, DID_FILENAME_ED), buf);
                // Posted, not sent, so OnOk runs after this notification has been handled, with
                // the name already in the field.
                if (code == LN_ENTER)
                    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK_PB),
                               MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            }
        }
        else if (id == DID_FILTER_CB && code == CBN_LBSELECT)
            FillFiles(hwnd, *s, ScanDir(s->dir).files);
        return nullptr;
    }
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

namespace os2::pm
{
// Accepts a single ASCII value or a multi-value list of them. Values are collected separately and
// appended only when all have parsed, so a failure leaves types unchanged.
bool ParseTypeEa(const BYTE* data, std::size_t size, std::vector<std::string>& types)
{
    // Reads two bytes, low byte first, without a bounds check; each use comes after a test that
    // the bytes are there.
    auto word = [&](std::size_t at) { return static_cast<USHORT>(data[at] | data[at + 1] << 8); };
    std::vector<std::string> out;
    if (!data || size < 4)
        return false;
    std::size_t at = 0;
    std::size_t entries = 1;
    if (word(0) == EAT_MVMT)
    {
        if (size < 6)
            return false;
        // The count follows the type and code page words, and the entries start at byte 6. Two
        // texts of 3 and 4 characters take 6 + 7 + 8 = 21 bytes.
        entries = word(4);
        at = 6;
    }
    for (std::size_t i = 0; i < entries; ++i)
    {
        // The position never passes size, so this subtraction can't wrap: it moves on only after
        // the remaining length has been checked.
        if (size - at < 4 || word(at) != EAT_ASCII)
            return false;
        const std::size_t length = word(at + 2);
        at += 4;
        if (size - at < length)
            return false;
        out.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    types.insert(types.end(), out.begin(), out.end());
    return true;
}

// Refuses names with control characters or path separators, and names whose bytes above 0x7F form
// valid UTF-8 throughout. High bytes that do not are taken as code page text and stay listable.
bool IsListableName(const char* name, std::size_t length)
{
    if (length == 0 || length > CCHMAXPATHCOMP - 1)
        return false;
    bool multiByte = false, validUtf8 = true;
    for (std::size_t i = 0; i < length; ++i)
    {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == '\\' || c == ':' || c == 0x7F)
            return false;
        if (c < 0x80)
            continue;
        // A host text of several-byte characters: the code page has no such bytes for it.
        std::size_t more = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        // A stray byte, or a lead byte with too few bytes after it, rules out UTF-8 for the whole
        // name; the scan goes on because a later character may still be forbidden.
        if (more == 0 || more >= length - i)
        {
            validUtf8 = false;
            continue;
        }
        for (std::size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80)
                validUtf8 = false;
        if (validUtf8)
        {
            multiByte = true;
            // Skips the continuation bytes, which have just been checked. After a mismatch nothing
            // is skipped, so the following bytes are still tested one by one.
            i += more;
        }
    }
    // "caf" with C3 A9 is valid UTF-8 and refused; "caf" with a single 82 is not, and passes. A
    // plain ASCII name passes because multiByte stays false.
    return !(multiByte && validUtf8);
}

// A dialog is registered from just after its creation until just after its destruction, so the
// answer can only come from that span.
HWND RunningFileDialog()
{
    return Registry().Innermost();
}
} // namespace os2::pm
