// Starting programs as sessions (over posix_spawn) and the kind of an executable file. Every
// start is recorded for tests; a test can also have starts recorded without running anything.
#pragma once

#include "os2/Os2Types.h"

#include <string>
#include <vector>

struct STARTDATA
{
    USHORT Length; // 24, 30, 32, 50 or 60: how much of the record the caller filled
    USHORT Related;
    USHORT FgBg;
    USHORT TraceOpt;
    PSZ PgmTitle;
    PSZ PgmName;
    PBYTE PgmInputs;
    PBYTE TermQ;
    PBYTE Environment;
    USHORT InheritOpt;
    USHORT SessionType;
    PSZ IconFile;
    ULONG PgmHandle;
    USHORT PgmControl;
    USHORT InitXPos;
    USHORT InitYPos;
    USHORT InitXSize;
    USHORT InitYSize;
    USHORT Reserved;
    PSZ ObjectBuffer;
    ULONG ObjectBuffLen;
};
using PSTARTDATA = STARTDATA*;

inline constexpr USHORT SSF_RELATED_INDEPENDENT = 0;
inline constexpr USHORT SSF_RELATED_CHILD = 1;
inline constexpr USHORT SSF_FGBG_FORE = 0;
inline constexpr USHORT SSF_FGBG_BACK = 1;
inline constexpr USHORT SSF_TYPE_DEFAULT = 0;
inline constexpr USHORT SSF_TYPE_FULLSCREEN = 1;
inline constexpr USHORT SSF_TYPE_WINDOWABLEVIO = 2;
inline constexpr USHORT SSF_TYPE_PM = 3;
inline constexpr USHORT SSF_TYPE_VDM = 4;
inline constexpr USHORT SSF_TYPE_WINDOWEDVDM = 7;
inline constexpr USHORT PROG_31_ENHSEAMLESSCOMMON = 15;
inline constexpr USHORT SSF_CONTROL_VISIBLE = 0;
inline constexpr USHORT SSF_CONTROL_INVISIBLE = 1;
inline constexpr USHORT SSF_CONTROL_MAXIMIZE = 2;
inline constexpr USHORT SSF_CONTROL_MINIMIZE = 4;

inline constexpr ULONG FAPPTYP_NOTSPEC = 0x0000;
inline constexpr ULONG FAPPTYP_NOTWINDOWCOMPAT = 0x0001;
inline constexpr ULONG FAPPTYP_WINDOWCOMPAT = 0x0002;
inline constexpr ULONG FAPPTYP_WINDOWAPI = 0x0003;
inline constexpr ULONG FAPPTYP_DLL = 0x0010;
inline constexpr ULONG FAPPTYP_DOS = 0x0020;
inline constexpr ULONG FAPPTYP_WINDOWSREAL = 0x0200;
inline constexpr ULONG FAPPTYP_WINDOWSPROT = 0x0400;
inline constexpr ULONG FAPPTYP_WINDOWSPROT31 = 0x1000;
inline constexpr ULONG FAPPTYP_32BIT = 0x4000;

// PgmName is an OS/2 path; PgmInputs the argument text (split at blanks, double quotes group).
// *pidSession and *ppid receive the process id.
APIRET DosStartSession(const STARTDATA* psd, PULONG pidSession, PID* ppid);
// From the file's first bytes: ELF and LX programs are PM programs (FAPPTYP_WINDOWAPI), scripts
// run in a window (FAPPTYP_WINDOWCOMPAT), MZ files are DOS programs unless an NE header marks a
// Windows program; ERROR_BAD_EXE_FORMAT for anything else.
APIRET DosQueryAppType(PCSZ pszName, PULONG pFlags);

namespace os2
{
struct SessionRecord
{
    std::string program; // host path
    std::vector<std::string> args;
    USHORT related = 0;
    USHORT fgbg = 0;
    USHORT type = 0;
    USHORT control = 0;
    PID pid = 0;
};
std::vector<SessionRecord> StartedSessions();
// false: starts are recorded and given invented process ids, nothing runs.
void SetSessionsRun(bool run);
} // namespace os2
