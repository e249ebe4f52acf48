// Shared values of the file system classes: path styles, the kinds of path levels, the kind bits
// of file status records and listings, the sort criteria of listings, and their error codes.
#pragma once

#include "tools/Types.h"
#include "tools/error/ErrCode.h"

enum FSysPathStyle : ULONG
{
    FSYS_STYLE_HOST = 0,
    FSYS_STYLE_FAT = 1,  // 8.3 names, lower-cased
    FSYS_STYLE_HPFS = 2, // the host's style
    FSYS_STYLE_DOS = 3,  // long DOS-like names
    FSYS_STYLE_NWFS = 4,
    FSYS_STYLE_SYSV = 5, // short Unix-like names
    FSYS_STYLE_BSD = 6,  // Unix-like
    FSYS_STYLE_MAC = 7,
    FSYS_STYLE_DETECT = 8,
    FSYS_STYLE_UNKNOWN = 9,
};

enum DirEntryFlag : ULONG
{
    FSYS_FLAG_NORMAL = 0,  // a file or directory name
    FSYS_FLAG_VOLUME = 1,  // a drive or device name with its colon
    FSYS_FLAG_ABSROOT = 2, // a root: of the current drive, of a drive, a server or a scheme
    FSYS_FLAG_RELROOT = 3, // the current directory (of a drive when named)
    FSYS_FLAG_PARENT = 4,
    FSYS_FLAG_INVALID = 5,
};

// Kind bits of FileStat, also what a Dir lists.
inline constexpr ULONG FSYS_KIND_NONE = 0x0;
inline constexpr ULONG FSYS_KIND_FILE = 0x1;
inline constexpr ULONG FSYS_KIND_DIR = 0x2;
inline constexpr ULONG FSYS_KIND_DEV = 0x4;
inline constexpr ULONG FSYS_KIND_BLOCK = 0x8;
inline constexpr ULONG FSYS_KIND_CHAR = 0x10;
inline constexpr ULONG FSYS_KIND_WILD = 0x20;
inline constexpr ULONG FSYS_KIND_REMOVEABLE = 0x80;
inline constexpr ULONG FSYS_KIND_FIXED = 0x100;
inline constexpr ULONG FSYS_KIND_REMOTE = 0x200;
inline constexpr ULONG FSYS_KIND_MAYBEMISSING = 0x800;
inline constexpr ULONG FSYS_KIND_ALL = 0xFFF;

// Sort criteria of Dir: a key, optionally an order, and FSYS_SORT_END on the last of a list.
inline constexpr ULONG FSYS_SORT_SIZE = 0x1;
inline constexpr ULONG FSYS_SORT_CREATED = 0x2;
inline constexpr ULONG FSYS_SORT_MODIFYED = 0x4;
inline constexpr ULONG FSYS_SORT_ACCESSED = 0x8;
inline constexpr ULONG FSYS_SORT_ASCENDING = 0x10;
inline constexpr ULONG FSYS_SORT_DESCENDING = 0x20;
inline constexpr ULONG FSYS_SORT_EXT = 0x40;
inline constexpr ULONG FSYS_SORT_NAME = 0x80;
inline constexpr ULONG FSYS_SORT_KIND = 0x100;
inline constexpr ULONG FSYS_SORT_END = 0x400;

// Actions of DirEntry::CopyTo.
inline constexpr ULONG FSYS_ACTION_COPYFILE = 0x2;

inline constexpr ErrCode ERRCODE_FSYS_MISPLACEDCHAR = 0x801; // FAT style: more than one '.'
inline constexpr ErrCode ERRCODE_FSYS_NAMETOOLONG = ERRCODE_WARNING_MASK | 0x801; // a name was cut
inline constexpr ErrCode ERRCODE_NOT_SUPPORTED = 0xA0C;

inline constexpr USHORT FSYS_MAXFULL = 65530;
