// Profile services: the user profile C:\OS2\OS2.INI, the system profile C:\OS2\OS2SYS.INI and any
// other profile file opened by name. Applications and keys are case-sensitive names; a NULL
// application (or key) in a query enumerates the applications (or the application's keys) as a
// list of zero-terminated names closed by one more zero.
#pragma once

#include "os2/Os2Types.h"

// Queries search the user profile first, then the system profile; writes go to the user profile.
inline constexpr HINI HINI_PROFILE = static_cast<HINI>(0);
inline constexpr HINI HINI_USERPROFILE = static_cast<HINI>(-1);
inline constexpr HINI HINI_SYSTEMPROFILE = static_cast<HINI>(-2);
inline constexpr HINI HINI_USER = HINI_USERPROFILE;
inline constexpr HINI HINI_SYSTEM = HINI_SYSTEMPROFILE;

// Opens (creating it empty when absent) a profile file "X:\dir\name.INI"; 0 on failure.
HINI PrfOpenProfile(HAB hab, PCSZ fileName);
// Only handles from PrfOpenProfile can be closed.
BOOL PrfCloseProfile(HINI hini);

// The value as a decimal number (optional sign, digits up to the first other character; no
// digits give 0); the default when the key is absent.
LONG PrfQueryProfileInt(HINI hini, PCSZ app, PCSZ key, LONG defaultValue);
// Copies the value (or the default, or the enumeration) into the buffer, cut to the buffer and
// always zero-terminated; returns the bytes copied with the terminator, 0 when nothing was found
// and no default was given.
ULONG PrfQueryProfileString(HINI hini, PCSZ app, PCSZ key, PCSZ defaultText, PVOID buffer, ULONG bufferMax);
// Size in bytes of the value (a string counts its terminator) or of the enumeration.
BOOL PrfQueryProfileSize(HINI hini, PCSZ app, PCSZ key, PULONG requiredLength);
// Copies the value bytes; *bufferLength is the buffer size on entry and the bytes copied on
// return. FALSE when absent, or when the value was longer than the buffer (then cut).
BOOL PrfQueryProfileData(HINI hini, PCSZ app, PCSZ key, PVOID buffer, PULONG bufferLength);

// A NULL key deletes the whole application; a NULL or empty text deletes the key. A string is
// stored with its terminator.
BOOL PrfWriteProfileString(HINI hini, PCSZ app, PCSZ key, PCSZ text);
// A NULL key deletes the application; NULL data or a length of 0 deletes the key.
BOOL PrfWriteProfileData(HINI hini, PCSZ app, PCSZ key, PVOID data, ULONG dataLength);

struct PRFPROFILE
{
    ULONG cchUserName; // buffer size on entry, name length with its terminator on return
    PSZ pszUserName;
    ULONG cchSysName;
    PSZ pszSysName;
};
using PPRFPROFILE = PRFPROFILE*;

// The OS/2 file names of the user and system profiles ("C:\OS2\OS2.INI", "C:\OS2\OS2SYS.INI" on
// the boot drive). Both lengths are always set to what the names need; FALSE, with nothing
// copied, when a buffer is missing or too small.
BOOL PrfQueryProfile(HAB hab, PPRFPROFILE profile);
