// Extensions of the stand-in: calls that OS/2 itself does not have, for what the libraries above
// need of the machine beyond the system's own interface. They are ours, named "Ext" so that no
// reader takes them for system calls, and this header is their one home. They follow the
// conventions of the system calls (OS/2 return codes, no exceptions).
#pragma once

#include "os2/Os2Types.h"

#include <cstdint>

// The identity of a file: two names give equal identities exactly when they name one file (by
// another spelling, a link or a second hard link). Valid while the file exists.
struct EXTFILEIDENTITY
{
    std::uint64_t volume;
    std::uint64_t file;

    bool operator==(const EXTFILEIDENTITY&) const = default;
};
using PEXTFILEIDENTITY = EXTFILEIDENTITY*;

// An information level of DosFindFirst for listings that need only names: FILEFINDBUF3 records
// whose name and FILE_DIRECTORY bit are filled and whose stamps, sizes and other attributes are
// zero, read without the status of each entry. An attribute filter that looks at hidden or
// system bits selects the entries FIL_STANDARD would, from their stored attributes (and their
// status where it requires read-only ones); the records stay those of names.
inline constexpr ULONG FIL_EXT_NAMES = 0x8001;

// Resolved like every path call: ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND for a missing
// file, ERROR_ACCESS_DENIED for a link that leads out of its drive.
APIRET ExtQueryFileIdentity(PCSZ pszPathName, PEXTFILEIDENTITY pIdentity);

// Registers a function that runs whenever the stand-in's machine is replaced (a new root under
// test: other drives, profiles and settings), so that what a library keeps of the old one is
// dropped. Register once, at static initialisation.
void ExtRegisterMachineResetHook(void (*hook)());

// The processor type that the system layer's instruction probe finds on OS/2: 2, 3 or 4. The
// stand-in's machine answers 4 unless a test set another.
APIRET ExtQueryProcessorType(PULONG type);

// What tells two versions of a file apart where the 2-second FDATE/FTIME cannot: the
// modification time in nanoseconds, the size and the file's identity on its device.
struct EXTFILESTAMP
{
    std::int64_t mtimeNs;
    std::uint64_t size;
    std::uint64_t device;
    std::uint64_t inode;
};

bool operator==(const EXTFILESTAMP& a, const EXTFILESTAMP& b);

// The stamp of the file named by an OS/2 path (beside DosQueryPathInfo); ERROR_FILE_NOT_FOUND
// and the other DosQueryPathInfo errors.
APIRET ExtQueryPathStamp(PCSZ pszPathName, EXTFILESTAMP* pStamp);
// Replaces pszTarget by pszSource in one step (the host's rename); both on the same drive.
APIRET ExtReplaceFile(PCSZ pszSource, PCSZ pszTarget);
// Writers that replace a file whole take turns across processes, as the profile calls do on a
// profile: ExtTakeWriterTurn waits up to msTimeout for the turn on the file (ERROR_TIMEOUT when
// another writer keeps it; ERROR_ACCESS_DENIED for a directory; the path errors), which the
// stand-in keeps in its private store beside the file, never listed, and which the system gives
// up however its holder ends. While the turn is held, ExtWriteWholeFile puts cb bytes into a new
// file renamed over the named one in one step, so that readers find the old file or the new,
// never part of one, and a writer that dies leaves nothing behind. ExtEndWriterTurn gives it up.
APIRET ExtTakeWriterTurn(PCSZ pszPathName, ULONG msTimeout, LHANDLE* phTurn);
APIRET ExtWriteWholeFile(LHANDLE hTurn, const void* pData, ULONG cb);
APIRET ExtEndWriterTurn(LHANDLE hTurn);
// Copies up to cb bytes from where hfFrom's pointer stands to where hfTo's stands and moves
// each pointer past what it gave or took, as DosRead on hfFrom followed by DosWrite on hfTo
// would, with the same checks; between two files of the host the data moves inside the host's
// kernel and never passes through the caller. *pcbRead is what came from the source (fewer than
// cb only at its end or when a read failed), *pcbWritten what went to the target (fewer than
// *pcbRead only when the target's drive is full or a write failed). Returns the error of the
// failing call, or NO_ERROR.
APIRET ExtCopyFileData(HFILE hfFrom, HFILE hfTo, ULONG cb, PULONG pcbRead, PULONG pcbWritten);
// The OS/2 name ("Z:\usr\bin\x") of an absolute host path, on the drive whose root holds it
// (the longest matching root wins; Z: maps the host's root).
APIRET ExtHostPathToOs2(const char* hostPath, PSZ pszBuffer, ULONG cbBuffer);

// Registers a resource bundle (os2/ResourceBundle.h) as a module of the given name, held for the
// life of the process: DosQueryModuleHandle answers it, DosLoadModule counts it and freeing never
// unloads it. ERROR_BAD_FORMAT for a bundle that is not sound, ERROR_DUPLICATE_NAME when a module
// of that name exists. A library registers its own resources at load.
APIRET ExtRegisterModule(PCSZ pszModName, const void* bundle, ULONG size);

// An allocation flag of DosAllocMem for private objects whose caller overwrites what it uses
// (the tools heap's pools): a reused spare mapping comes back as it was left, not cleared. Fresh
// pages still read as zero.
inline constexpr ULONG PAG_EXT_UNCLEARED = 0x00400000;
// An allocation flag of DosAllocMem for readable and writable private objects that nothing
// touches once released (the tools heap's pools and large blocks): a released one may be kept as
// a spare without first being made inaccessible, as two protection changes cost more than the
// object's whole use. Released objects without the flag still fault on every access.
inline constexpr ULONG PAG_EXT_UNGUARDED = 0x00800000;
