// The standard file dialog: WinFileDlg builds a dialog of real controls (a file name field, the
// drive and type combo boxes, the directory and file lists, OK, Cancel and Help) over the drive
// map, lists a directory with DosFindFirst and each file's .TYPE attribute, and runs it modally
// under the caller's dialog procedure, which hands what it does not handle to
// WinDefFileDlgProc.
//
// The dialog asks its procedure about every file it would list (FDM_FILTER, mp1 the full name,
// mp2 the first .TYPE value or "", nonzero lists it), about the name it is about to return
// (FDM_VALIDATE, mp1 the full name, mp2 the field id and 1; zero keeps the dialog open) and
// before each error message of its own (FDM_ERROR, mp1 the FDS_ERR_ code; zero shows the
// message, any MBID_ answer stands for it). While it runs, szFullFile holds its current
// directory with a trailing "\"; after OK the chosen name. Every copy into szFullFile is
// bounded: a name of CCHMAXPATH characters or more is refused with FDS_ERR_PATH_TOO_LONG.
// Host names the code page cannot hold (text of several-byte characters) or holding '\', ':'
// or control characters are left out of the lists.
#pragma once

#include "os2/FileInfo.h"
#include "os2/pm/PmDefs.h"

#include <cstddef>
#include <string>
#include <vector>

inline constexpr ULONG FDS_CENTER = 0x00000001;
inline constexpr ULONG FDS_CUSTOM = 0x00000002;
inline constexpr ULONG FDS_FILTERUNION = 0x00000004;
inline constexpr ULONG FDS_HELPBUTTON = 0x00000008;
inline constexpr ULONG FDS_APPLYBUTTON = 0x00000010;
inline constexpr ULONG FDS_PRELOAD_VOLINFO = 0x00000020;
inline constexpr ULONG FDS_MODELESS = 0x00000040;
inline constexpr ULONG FDS_INCLUDE_EAS = 0x00000080;
inline constexpr ULONG FDS_OPEN_DIALOG = 0x00000100;
inline constexpr ULONG FDS_SAVEAS_DIALOG = 0x00000200;
inline constexpr ULONG FDS_MULTIPLESEL = 0x00000400;
inline constexpr ULONG FDS_ENABLEFILELB = 0x00000800;

inline constexpr ULONG FDM_FILTER = WM_USER + 40;
inline constexpr ULONG FDM_VALIDATE = WM_USER + 41;
inline constexpr ULONG FDM_ERROR = WM_USER + 42;

inline constexpr LONG FDS_SUCCESSFUL = 0;
inline constexpr LONG FDS_ERR_INVALID_DIALOG = 3;
inline constexpr LONG FDS_ERR_INVALID_DRIVE = 4;
inline constexpr LONG FDS_ERR_INVALID_PATHFILE = 6;
inline constexpr LONG FDS_ERR_PATH_TOO_LONG = 8;
inline constexpr LONG FDS_ERR_DRIVE_ERROR = 13;

inline constexpr USHORT DID_FILE_DIALOG = 256;
inline constexpr USHORT DID_FILENAME_TXT = 257;
inline constexpr USHORT DID_FILENAME_ED = 258;
inline constexpr USHORT DID_DRIVE_TXT = 259;
inline constexpr USHORT DID_DRIVE_CB = 260;
inline constexpr USHORT DID_FILTER_TXT = 261;
inline constexpr USHORT DID_FILTER_CB = 262;
inline constexpr USHORT DID_DIRECTORY_TXT = 263;
inline constexpr USHORT DID_DIRECTORY_LB = 264;
inline constexpr USHORT DID_FILES_TXT = 265;
inline constexpr USHORT DID_FILES_LB = 266;
inline constexpr USHORT DID_HELP_PB = 267;
inline constexpr USHORT DID_OK_PB = DID_OK;
inline constexpr USHORT DID_CANCEL_PB = DID_CANCEL;

struct FILEDLG
{
    ULONG cbSize; // sizeof(FILEDLG)
    ULONG fl;     // FDS_ flags
    ULONG ulUser;
    LONG lReturn; // DID_OK or DID_CANCEL
    LONG lSRC;    // FDS_SUCCESSFUL or an FDS_ERR_ code
    PSZ pszTitle;
    PSZ pszOKButton;
    PFNWP pfnDlgProc;
    PSZ pszIType;        // the initial type, one of the list's
    PSZ* papszITypeList; // the types offered, ending with a null entry
    PSZ pszIDrive;       // the initial drive ("D:") or directory ("D:\\WORK"), or null
    PSZ* papszIDriveList;
    HMODULE hMod;
    CHAR szFullFile[CCHMAXPATH];
    PSZ* papszFQFilename;
    ULONG ulFQFCount;
    USHORT usDlgId;
    SHORT x;
    SHORT y;
    SHORT sEAType;
};
using PFILEDLG = FILEDLG*;

// Runs the dialog (it is always modal here). The dialog's handle (no longer valid once it
// returns) when it ran, with lReturn set; 0 when it could not start: a record of another size
// (FDS_ERR_INVALID_DIALOG), an szFullFile without an end inside its field
// (FDS_ERR_PATH_TOO_LONG), or an initial directory or drive that does not exist
// (FDS_ERR_INVALID_PATHFILE, FDS_ERR_INVALID_DRIVE).
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);
MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

namespace os2::pm
{
// The strings of a .TYPE value (EAT_MVMT of EAT_ASCII entries, or one EAT_ASCII); false for
// data whose lengths or kinds do not check out, with nothing added.
bool ParseTypeEa(const BYTE* data, std::size_t size, std::vector<std::string>& types);
// Whether a host file name can be shown and passed on as it is.
bool IsListableName(const char* name, std::size_t length);
// The file dialog running on this thread, or 0.
HWND RunningFileDialog();
} // namespace os2::pm
