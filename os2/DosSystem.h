// System information, date and time, environment, hard-error pop-ups, sleeping, ending and beeps.
#pragma once

#include "os2/Os2Types.h"

// DosQuerySysInfo indexes.
inline constexpr ULONG QSV_MAX_PATH_LENGTH = 1;
inline constexpr ULONG QSV_MAX_TEXT_SESSIONS = 2;
inline constexpr ULONG QSV_MAX_PM_SESSIONS = 3;
inline constexpr ULONG QSV_MAX_VDM_SESSIONS = 4;
inline constexpr ULONG QSV_BOOT_DRIVE = 5; // 1 = A:, 3 = C:
inline constexpr ULONG QSV_DYN_PRI_VARIATION = 6;
inline constexpr ULONG QSV_MAX_WAIT = 7;  // seconds
inline constexpr ULONG QSV_MIN_SLICE = 8; // milliseconds
inline constexpr ULONG QSV_MAX_SLICE = 9;
inline constexpr ULONG QSV_PAGE_SIZE = 10;
inline constexpr ULONG QSV_VERSION_MAJOR = 11;
inline constexpr ULONG QSV_VERSION_MINOR = 12;
inline constexpr ULONG QSV_VERSION_REVISION = 13;
inline constexpr ULONG QSV_MS_COUNT = 14;
inline constexpr ULONG QSV_TIME_LOW = 15; // seconds since 1970 of the (local) system clock
inline constexpr ULONG QSV_TIME_HIGH = 16;
inline constexpr ULONG QSV_TOTPHYSMEM = 17;
inline constexpr ULONG QSV_TOTRESMEM = 18;
inline constexpr ULONG QSV_TOTAVAILMEM = 19;
inline constexpr ULONG QSV_MAXPRMEM = 20;
inline constexpr ULONG QSV_MAXSHMEM = 21;
inline constexpr ULONG QSV_TIMER_INTERVAL = 22; // tenths of a millisecond
inline constexpr ULONG QSV_MAX_COMP_LENGTH = 23;
inline constexpr ULONG QSV_FOREGROUND_FS_SESSION = 24;
inline constexpr ULONG QSV_FOREGROUND_PROCESS = 25;
inline constexpr ULONG QSV_MAX = QSV_FOREGROUND_PROCESS;

// The stand-in reports OS/2 version 20.45 (Warp 4.5); the boot drive is the drive map's.
inline constexpr ULONG kOs2VersionMajor = 20;
inline constexpr ULONG kOs2VersionMinor = 45;

// Writes the values iStart..iLast as ULONGs; ERROR_BUFFER_OVERFLOW when cbBuf cannot hold them.
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

struct DATETIME
{
    UCHAR hours;
    UCHAR minutes;
    UCHAR seconds;
    UCHAR hundredths;
    UCHAR day;
    UCHAR month;
    USHORT year;
    SHORT timezone; // minutes west of UTC
    UCHAR weekday;  // 0 = Sunday
};
using PDATETIME = DATETIME*;

// Local date and time of the stand-in's clock.
APIRET DosGetDateTime(PDATETIME pdt);

// Value of an environment variable (names are case-sensitive); ERROR_ENVVAR_NOT_FOUND. The
// environment is the machine's: the SET lines of the boot drive's CONFIG.SYS, not the host's.
APIRET DosScanEnv(PCSZ pszName, PCSZ* ppszValue);

inline constexpr ULONG FERR_DISABLEHARDERR = 0x00000000;
inline constexpr ULONG FERR_ENABLEHARDERR = 0x00000001;
inline constexpr ULONG FERR_ENABLEEXCEPTION = 0x00000000;
inline constexpr ULONG FERR_DISABLEEXCEPTION = 0x00000002;

// Switches the hard-error and exception pop-ups; the stand-in shows neither, it records the state.
APIRET DosError(ULONG error);

// Real clock: sleeps; virtual clock: advances it by msec.
APIRET DosSleep(ULONG msec);

inline constexpr ULONG EXIT_THREAD = 0;
inline constexpr ULONG EXIT_PROCESS = 1;

// EXIT_THREAD ends the calling thread (thread 1 ends the process); EXIT_PROCESS ends the process
// at once with the host exit status result & 0xFF, after flushing the C streams.
[[noreturn]] void DosExit(ULONG action, ULONG result);

// Records the beep (frequency 37 to 32767 Hz, else ERROR_INVALID_FREQUENCY); makes no sound.
APIRET DosBeep(ULONG frequency, ULONG duration);

namespace os2
{
struct BeepRecord
{
    ULONG frequency;
    ULONG duration;
};

// The state that DosError and DosBeep record, for os2/testing.
bool HardErrorPopupsEnabled();
bool ExceptionPopupsEnabled();
ULONG BeepCount();
BeepRecord BeepAt(ULONG index);
// Also reads the environment from CONFIG.SYS again on its next use.
void ResetSystemState();
} // namespace os2
