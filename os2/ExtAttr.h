// Extended attributes: the FEA2LIST / GEA2LIST records of the file calls, DosEnumAttribute, and
// the store behind them. Each attribute is a host user xattr ("user.os2." and the upper-cased
// name, holding the flag byte and the value); where the host refuses one (no xattr support, a
// value too large, a drive marked eas=sidecar) it goes to a sidecar file beside the file
// (<dir>/.os2ea/<name>). The same store keeps what a host file has no place for: the hidden,
// system and archived bits and a creation stamp that was set explicitly.
#pragma once

#include "os2/FileInfo.h"
#include "os2/Os2Types.h"

#include <string>
#include <vector>

inline constexpr BYTE FEA_NEEDEA = 0x80;

inline constexpr USHORT EAT_BINARY = 0xFFFE;
inline constexpr USHORT EAT_ASCII = 0xFFFD;
inline constexpr USHORT EAT_BITMAP = 0xFFFB;
inline constexpr USHORT EAT_METAFILE = 0xFFFA;
inline constexpr USHORT EAT_ICON = 0xFFF9;
inline constexpr USHORT EAT_EA = 0xFFEE;
inline constexpr USHORT EAT_MVMT = 0xFFDF;
inline constexpr USHORT EAT_MVST = 0xFFDE;
inline constexpr USHORT EAT_ASN1 = 0xFFDD;

inline constexpr ULONG ENUMEA_LEVEL_NO_VALUE = 1;
inline constexpr ULONG ENUMEA_REFTYPE_FHANDLE = 0;
inline constexpr ULONG ENUMEA_REFTYPE_PATH = 1;

// One attribute: the name (cbName characters and a NUL) follows the fixed part directly, the
// value (cbValue bytes) follows the NUL. Entries of a list start on 4-byte boundaries;
// oNextEntryOffset is 0 for the last one.
struct FEA2
{
    ULONG oNextEntryOffset;
    BYTE fEA;
    BYTE cbName;
    USHORT cbValue;
    CHAR szName[1];
};
using PFEA2 = FEA2*;
using DENA2 = FEA2; // DosEnumAttribute's records: an FEA2 without the value
using PDENA2 = DENA2*;

struct FEA2LIST
{
    ULONG cbList; // bytes of the whole list, this field included
    FEA2 list[1];
};
using PFEA2LIST = FEA2LIST*;

struct GEA2
{
    ULONG oNextEntryOffset;
    BYTE cbName;
    CHAR szName[1];
};
using PGEA2 = GEA2*;

struct GEA2LIST
{
    ULONG cbList;
    GEA2 list[1];
};
using PGEA2LIST = GEA2LIST*;

struct EAOP2
{
    PGEA2LIST fpGEA2List; // names to query
    PFEA2LIST fpFEA2List; // attributes to set, or the buffer a query fills (cbList = its size)
    ULONG oError;         // offset of the entry in error
};
using PEAOP2 = EAOP2*;

// pvFile: the path text (ENUMEA_REFTYPE_PATH) or a pointer to an HFILE (ENUMEA_REFTYPE_FHANDLE).
// ulEntry counts from 1; *pulCount asks for that many (0xFFFFFFFF: all) and returns how many came.
APIRET DosEnumAttribute(ULONG ulRefType, PVOID pvFile, ULONG ulEntry, PVOID pvBuf, ULONG cbBuf,
                        PULONG pulCount, ULONG ulInfoLevel);

namespace os2
{
// Where one file's attributes live.
struct EaTarget
{
    std::string host;    // the file itself
    std::string sidecar; // its sidecar file
    bool sidecarOnly = false;
    int dirFd = -1; // if open, the directory holding the file, which is leaf in it
    std::string leaf;
};
struct ResolvedPath;
EaTarget EaTargetOf(const ResolvedPath& path);

struct EaEntry
{
    std::string name; // upper case
    BYTE flags = 0;
    std::vector<BYTE> value;
};

// The stand-in's extra status of a file.
struct FileExtraInfo
{
    ULONG attrs = FILE_ARCHIVED; // hidden, system and archived bits only
    bool hasCreation = false;
    FDATE creationDate{};
    FTIME creationTime{};
};

// Every attribute of the file, sorted by name.
APIRET EaReadAll(const EaTarget& target, std::vector<EaEntry>& out);
// Sets (cbValue > 0) or deletes (cbValue 0) every entry of the list; checks the whole list first
// (ERROR_EA_LIST_INCONSISTENT, ERROR_INVALID_EA_NAME with *oError at the entry).
APIRET EaApplyList(const EaTarget& target, const FEA2LIST* list, ULONG* oError);
APIRET EaRemoveAll(const EaTarget& target);
// Fills eaop.fpFEA2List with the attributes eaop.fpGEA2List names (absent ones with no value).
APIRET EaQueryList(const EaTarget& target, EAOP2& eaop);
// Size of the whole attribute set as an FEA2LIST.
ULONG EaListSize(const std::vector<EaEntry>& entries);

FileExtraInfo ReadExtraInfo(const EaTarget& target);
APIRET WriteExtraInfo(const EaTarget& target, const FileExtraInfo& info);

// Housekeeping when files go away, move or are copied: the sidecar record follows the file
// (host xattrs travel by themselves on a rename).
void EaForget(const EaTarget& target);
void EaMoved(const EaTarget& from, const EaTarget& to);
APIRET EaCopy(const EaTarget& from, const EaTarget& to);

// The stand-in's own files beside a directory's files (temporaries, locks) live in the
// directory's sidecar store under names that start with ':', which no file name holds: they are
// never the store of a file and never listed. Opens the store of host directory `dir` (made
// when `create`); -1 when there is none or a link stands in its place.
int OpenPrivateDir(const std::string& dir, bool create);
// Creates a new file in the private directory named ":<stem>:<random>" (O_EXCL, so a name
// another writer holds is never reused) and returns its descriptor, or -1 with errno set.
int CreatePrivateTemp(int privateDir, const std::string& stem, std::string& name);
} // namespace os2
