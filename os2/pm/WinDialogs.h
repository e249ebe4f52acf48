// The dialog manager: dialogs built from a binary template, their modal loop, the default
// dialog procedure with its keyboard navigation, and walking a dialog's items.
//
// Template (all numbers little-endian; every offset counts from the template's start and every
// offset and length is checked against cbTemplate, a template that breaks one is refused):
//   header, 14 bytes: cbTemplate, type (0), code page, offadlgti (the first item), status,
//   iItemFocus (index of the item to get the focus, 0xFFFF none), coffPresParams (unused);
//   items, 30 bytes each, in a row from offadlgti, each followed by its cChildren
//   descendants: fsItemStatus, cChildren, cchClassName, offClassName, cchText, offText,
//   flStyle (32 bits), x, y, cx, cy (pixels, relative to the parent), id, offPresParams
//   (unused), offCtlData (0 or 0xFFFF for none).
// A class name of length 0 names a system class by number: offClassName 1 is "#1", and so on.
// The first item is the dialog window; for the frame class its control data is the 32-bit
// FCF_ flags of its frame controls. Other items' control data start with their 16-bit length.
#pragma once

#include "os2/pm/PmDefs.h"

#include <string>
#include <vector>

inline constexpr ULONG FS_NOBYTEALIGN = 0x00000010;
inline constexpr ULONG FS_DLGBORDER = 0x00000080;
inline constexpr ULONG FS_SCREENALIGN = 0x00000200;
inline constexpr ULONG FS_NOMOVEWITHOWNER = 0x00000020;
inline constexpr ULONG FS_SYSMODAL = 0x00000040;
inline constexpr USHORT DID_ERROR = 0xFFFF;

inline constexpr ULONG EDI_FIRSTTABITEM = 0;
inline constexpr ULONG EDI_LASTTABITEM = 1;
inline constexpr ULONG EDI_NEXTTABITEM = 2;
inline constexpr ULONG EDI_PREVTABITEM = 3;
inline constexpr ULONG EDI_FIRSTGROUPITEM = 4;
inline constexpr ULONG EDI_LASTGROUPITEM = 5;
inline constexpr ULONG EDI_NEXTGROUPITEM = 6;
inline constexpr ULONG EDI_PREVGROUPITEM = 7;

struct DLGTEMPLATE; // the bytes described above
using PDLGTEMPLATE = DLGTEMPLATE*;

// Creates the dialog window and its items (hidden unless the first item has WS_VISIBLE),
// subclasses the dialog with pfnDlgProc and sends it WM_INITDLG (mp1 the focus item, mp2
// pCreateParams); an answer TRUE means the dialog set the focus itself. Items are owned by the
// dialog. 0 for a template that does not check out or a window that cannot be made.
HWND WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, PDLGTEMPLATE pdlgt, PVOID pCreateParams);
// Shows the dialog, gives the focus to its focus item or first tab item (unless WM_INITDLG
// took care of it or the focus already lies inside), disables its owner, and runs its messages
// until it is dismissed; each message first goes to the HK_MSGFILTER hooks (MSGF_DIALOGBOX),
// and one they take is not dispatched. WM_QUIT dismisses the dialog and is posted again for the
// loop outside. The owner is enabled again and the dialog hidden; the result is QWS_RESULT
// (DID_ERROR when the dialog went away).
ULONG WinProcessDlg(HWND hwndDlg);
// Sets FF_DLGDISMISSED in QWS_FLAGS and the result in QWS_RESULT, and hides the dialog.
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
// WM_COMMAND dismisses with its id; WM_CLOSE sends WM_COMMAND DID_CANCEL; keys: Tab and
// Back Tab move through the tab items, the arrows through the group (clicking an automatic
// radio button reached), Return and Enter click the focus push button or else the default one
// (QWL_DEFBUTTON, else the first BS_DEFAULT button), Escape posts WM_COMMAND DID_CANCEL from a
// push button, and a character moves to the item whose mnemonic it is (a static hands on to
// the next tab item; a button is clicked). The rest goes to the frame's procedure.
MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Visible and enabled children of the dialog, in order; tab items have WS_TABSTOP, a group
// runs from a WS_GROUP item to the next. hwnd may be any descendant of a child.
HWND WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code);

namespace os2::pm
{
struct DlgItem
{
    USHORT status = 0;
    USHORT children = 0;
    std::string className;
    std::string text;
    ULONG style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    USHORT id = 0;
    ULONG offCtlData = 0; // 0: none
    ULONG ctlDataLength = 0;
};
struct DlgTemplate
{
    USHORT focusItem = 0xFFFF;
    std::vector<DlgItem> items; // depth first
};
// Reads a template of `size` bytes at most (less when cbTemplate says so); false when any
// offset, length or child count does not fit.
bool ReadDlgTemplate(const BYTE* data, std::size_t size, DlgTemplate& out);
} // namespace os2::pm
