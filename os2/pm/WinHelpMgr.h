// The help manager: a help instance is an object window bound to a help library file; the
// HM_ messages sent to it show panels, the index or help for help, and change the library or
// the window title. The stand-in shows no panels: it checks the library file through the file
// layer and records every request in order (os2/testing/HelpTesting.h reads them).
#pragma once

#include "os2/pm/PmDefs.h"

#include <string>
#include <vector>

// Help-hook modes (HK_HELP, the mode argument as a 16-bit value).
inline constexpr USHORT HLPM_FRAME = 0xFFFF;
inline constexpr USHORT HLPM_WINDOW = 0xFFFE;
inline constexpr USHORT HLPM_MENU = 0xFFFD;

// Messages of a help instance.
inline constexpr ULONG HM_MSG_BASE = 0x0220;
inline constexpr ULONG HM_DISPLAY_HELP = 0x0222;
inline constexpr ULONG HM_SET_HELP_WINDOW_TITLE = 0x0227;
inline constexpr ULONG HM_HELP_INDEX = 0x022A;
inline constexpr ULONG HM_SET_HELP_LIBRARY_NAME = 0x022D;
inline constexpr ULONG HM_FIRST = 0x0222;
inline constexpr ULONG HM_LAST = 0x022D;

// HM_DISPLAY_HELP: the second parameter says what the first is.
inline constexpr USHORT HM_RESOURCEID = 0;
inline constexpr USHORT HM_PANELNAME = 1;

// Answers of a help instance: 0 success, else the error.
inline constexpr ULONG HMERR_LOAD_DLL = 0x0000100E;
inline constexpr ULONG HMERR_NO_MEMORY = 0x00001001;
inline constexpr ULONG HMERR_OPEN_LIB_FILE = 0x00001002;

struct HELPINIT
{
    ULONG cb;
    ULONG ulReturnCode;
    PSZ pszTutorialName;
    void* phtHelpTable;
    HMODULE hmodHelpTableModule;
    HMODULE hmodAccelActionBarModule;
    ULONG idAccelTable;
    ULONG idActionBar;
    PSZ pszHelpWindowTitle;
    ULONG fShowPanelId;
    PSZ pszHelpLibraryName;
};
using PHELPINIT = HELPINIT*;

// 0 (and ulReturnCode set) when the library named does not exist or the record is bad. The
// library name may stand in double quotes.
HWND WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);

namespace os2::pm
{
// What a help instance was asked, in order. kind: the HM_ message, or 0 for a creation and 1
// for a destruction. value: a panel id; text: a name (panel, library or title); answer: what
// the message answered, or the return code of a creation.
struct HelpRequest
{
    ULONG kind = 0;
    HWND instance = 0; // 0: a creation that failed
    ULONG value = 0;
    USHORT form = 0; // HM_DISPLAY_HELP: HM_RESOURCEID or HM_PANELNAME
    std::string text;
    ULONG answer = 0;
};
std::vector<HelpRequest> HelpRequests();
void ClearHelpRequests();
// When the last anchor block goes (the instances went with their windows).
void ResetHelpManager();
} // namespace os2::pm
