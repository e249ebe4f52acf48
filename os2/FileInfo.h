// File information records shared by the path, handle and directory-search calls, the file
// attribute bits and the packed FAT-style date and time words.
#pragma once

#include "os2/Os2Types.h"

#include <ctime>

inline constexpr ULONG CCHMAXPATH = 260;
inline constexpr ULONG CCHMAXPATHCOMP = 256;

inline constexpr ULONG FILE_NORMAL = 0x0000;
inline constexpr ULONG FILE_READONLY = 0x0001;
inline constexpr ULONG FILE_HIDDEN = 0x0002;
inline constexpr ULONG FILE_SYSTEM = 0x0004;
inline constexpr ULONG FILE_DIRECTORY = 0x0010;
inline constexpr ULONG FILE_ARCHIVED = 0x0020;
// Search attributes: the high byte names bits an entry must have.
inline constexpr ULONG MUST_HAVE_READONLY = FILE_READONLY << 8;
inline constexpr ULONG MUST_HAVE_HIDDEN = FILE_HIDDEN << 8;
inline constexpr ULONG MUST_HAVE_SYSTEM = FILE_SYSTEM << 8;
inline constexpr ULONG MUST_HAVE_DIRECTORY = FILE_DIRECTORY << 8;
inline constexpr ULONG MUST_HAVE_ARCHIVED = FILE_ARCHIVED << 8;

// Information levels.
inline constexpr ULONG FIL_STANDARD = 1;
inline constexpr ULONG FIL_QUERYEASIZE = 2;
inline constexpr ULONG FIL_QUERYEASFROMLIST = 3;
inline constexpr ULONG FIL_QUERYFULLNAME = 5;

// Options of DosSetPathInfo.
inline constexpr ULONG DSPI_WRTTHRU = 0x10;

// Date word: day 1-31, month 1-12, year counted from 1980. Time word: seconds in units of two.
struct FDATE
{
    USHORT day : 5;
    USHORT month : 4;
    USHORT year : 7;
};
struct FTIME
{
    USHORT twosecs : 5;
    USHORT minutes : 6;
    USHORT hours : 5;
};
static_assert(sizeof(FDATE) == 2 && sizeof(FTIME) == 2);
using PFDATE = FDATE*;
using PFTIME = FTIME*;

struct FILESTATUS3
{
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
};
static_assert(sizeof(FILESTATUS3) == 24);
using PFILESTATUS3 = FILESTATUS3*;

struct FILESTATUS4
{
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    ULONG cbList; // size of the file's extended attributes as an FEA2LIST
};
static_assert(sizeof(FILESTATUS4) == 28);
using PFILESTATUS4 = FILESTATUS4*;

#pragma pack(push, 1)
struct FILEFINDBUF3
{
    ULONG oNextEntryOffset; // 0 for the last entry of a buffer
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    UCHAR cchName;
    CHAR achName[CCHMAXPATHCOMP + 1];
};
static_assert(sizeof(FILEFINDBUF3) == 286);
using PFILEFINDBUF3 = FILEFINDBUF3*;

struct FILEFINDBUF4
{
    ULONG oNextEntryOffset;
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    ULONG cbList;
    UCHAR cchName;
    CHAR achName[CCHMAXPATHCOMP + 1];
};
#pragma pack(pop)
using PFILEFINDBUF4 = FILEFINDBUF4*;

namespace os2
{
// Local time of a host time stamp in the stand-in clock's zone, to the two-second resolution of
// the words; times before 1980 give 1 January 1980, times after 2107 the last representable
// moment.
void PackFileTime(std::time_t when, FDATE& date, FTIME& time);
// The host time stamp of packed words (local time in the clock's zone); false for an
// impossible date.
bool UnpackFileTime(FDATE date, FTIME time, std::time_t& when);
inline bool IsZeroStamp(FDATE date, FTIME time)
{
    return date.day == 0 && date.month == 0 && date.year == 0 && time.twosecs == 0 && time.minutes == 0 &&
           time.hours == 0;
}
} // namespace os2
