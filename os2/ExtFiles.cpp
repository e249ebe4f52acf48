// The file extensions of the stand-in: exact stamps, atomic replaces, host paths as OS/2 names.
#include "os2/Os2Extensions.h"

#include "os2/Drives.h"
#include "os2/Os2Errors.h"
#include "os2/PathMap.h"
#include "os2/WriterLock.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

// Device and inode are compared as well as time and size, so a file renamed into place over the
// old one compares unequal even when its length and modification time match.
bool operator==(const EXTFILESTAMP& a, const EXTFILESTAMP& b)
{
    return a.mtimeNs == b.mtimeNs && a.size == b.size && a.device == b.device && a.inode == b.inode;
}

APIRET ExtQueryPathStamp(PCSZ pszPathName, EXTFILESTAMP* pStamp)
{
    if (!pszPathName || !pStamp)
        return ERROR_INVALID_PARAMETER;
    os2::ResolvedPath path;
    if (APIRET rc = os2::ResolvePath(pszPathName, os2::PathUse::Lookup, path))
        return rc;
    struct stat st
    {
    };
    if (!path.exists || ::stat(path.host.c_str(), &st) != 0)
        return ERROR_FILE_NOT_FOUND;
    // Widened to 64 bits before the multiplication; 5 s and 20 ns give 5000000020.
    pStamp->mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    pStamp->size = static_cast<std::uint64_t>(st.st_size);
    pStamp->device = static_cast<std::uint64_t>(st.st_dev);
    pStamp->inode = static_cast<std::uint64_t>(st.st_ino);
    return NO_ERROR;
}

APIRET ExtReplaceFile(PCSZ pszSource, PCSZ pszTarget)
{
    if (!pszSource || !pszTarget)
        return ERROR_INVALID_PARAMETER;
    os2::ResolvedPath from, to;
    if (APIRET rc = os2::ResolvePath(pszSource, os2::PathUse::Lookup, from))
        return rc;
    if (APIRET rc = os2::ResolvePath(pszTarget, os2::PathUse::Create, to))
        return rc;
    if (!from.exists)
        return ERROR_FILE_NOT_FOUND;
    // Drive letters are compared, not host devices: a rename the host refuses between two of its
    // file systems passes here and ends as ERROR_ACCESS_DENIED below.
    if (from.drive.letter != to.drive.letter)
        return ERROR_NOT_SAME_DEVICE;
    if (to.exists && to.st.IsDir())
        return ERROR_ACCESS_DENIED;
    // The rename swaps the target in one step, so a reader opens either the old file or the new
    // one, never a partial one.
    if (std::rename(from.host.c_str(), to.host.c_str()) != 0)
        return errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    return NO_ERROR;
}

namespace
{
struct WriterTurn
{
    os2::WriterLock lock;
    std::string host;
};

// The table behind the LHANDLEs. The mutex guards both the map and the counter; each entry owns
// its WriterTurn until ExtEndWriterTurn erases it.
struct WriterTurns
{
    std::mutex mutex;
    std::map<LHANDLE, std::unique_ptr<WriterTurn>> held;
    LHANDLE next = 1; // never reused within a process
};

WriterTurns& Turns()
{
    static WriterTurns turns;
    return turns;
}
} // namespace

APIRET ExtTakeWriterTurn(PCSZ pszPathName, ULONG msTimeout, LHANDLE* phTurn)
{
    if (!pszPathName || !phTurn)
        return ERROR_INVALID_PARAMETER;
    os2::ResolvedPath path;
    if (APIRET rc = os2::ResolvePath(pszPathName, os2::PathUse::Create, path))
        return rc;
    if (path.IsRoot() || (path.exists && path.st.IsDir()))
        return ERROR_ACCESS_DENIED;
    auto turn = std::make_unique<WriterTurn>();
    turn->host = path.host;
    // Waits before the table's mutex is taken, so a caller waiting up to msTimeout doesn't keep
    // other turns from being written or ended. On a timeout *phTurn stays untouched.
    if (!turn->lock.Take(path.host, msTimeout))
        return ERROR_TIMEOUT;
    WriterTurns& turns = Turns();
    std::lock_guard guard(turns.mutex);
    *phTurn = turns.next++;
    turns.held.emplace(*phTurn, std::move(turn));
    return NO_ERROR;
}

APIRET ExtWriteWholeFile(LHANDLE hTurn, const void* pData, ULONG cb)
{
    if (!pData && cb)
        return ERROR_INVALID_PARAMETER;
    WriterTurns& turns = Turns();
    // Held through the whole replace, so ExtEndWriterTurn can't destroy the turn while its lock is
    // in use; writes under other handles wait meanwhile.
    std::lock_guard guard(turns.mutex);
    const auto it = turns.held.find(hTurn);
    if (it == turns.held.end())
        return ERROR_INVALID_HANDLE;
    // The explicit length keeps NUL bytes in the data, and cb 0 writes an empty file. Of the
    // descriptor returned only the sign matters here.
    const int fd =
        it->second->lock.Replace(std::string(static_cast<const char*>(pData), cb), it->second->host);
    if (fd < 0)
        return errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    ::close(fd);
    return NO_ERROR;
}

APIRET ExtEndWriterTurn(LHANDLE hTurn)
{
    WriterTurns& turns = Turns();
    std::lock_guard guard(turns.mutex);
    // Erasing destroys the WriterTurn together with its lock. Ending the same handle twice gives
    // ERROR_INVALID_HANDLE the second time.
    return turns.held.erase(hTurn) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

// Picks the drive whose host root is the longest prefix of the path, then turns the remainder into
// backslash form. With C: at /srv/c and D: at /srv/c/data, /srv/c/data/x becomes D:\x.
APIRET ExtHostPathToOs2(const char* hostPath, PSZ pszBuffer, ULONG cbBuffer)
{
    if (!hostPath || hostPath[0] != '/' || !pszBuffer || cbBuffer == 0)
        return ERROR_INVALID_PARAMETER;
    const std::string host(hostPath);
    char best = 0;
    std::size_t bestLen = 0;
    const ULONG drives = os2::DriveBitmap();
    for (char letter = 'A'; letter <= 'Z'; ++letter)
    {
        if (!(drives & (1u << (letter - 'A'))))
            continue;
        std::string root = os2::DriveHostRoot(letter);
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        // The prefix must end at a component boundary: /srv/c holds /srv/c/x but not /srv/c2.
        const bool inside = root == "/" || (host.compare(0, root.size(), root) == 0 &&
                                            (host.size() == root.size() || host[root.size()] == '/'));
        if (inside && (!best || root.size() > bestLen))
        {
            best = letter;
            // A root of "/" counts as length 0, so any deeper root beats it and the path's leading
            // slash survives the substr below.
            bestLen = root == "/" ? 0 : root.size();
        }
    }
    if (!best)
        return ERROR_PATH_NOT_FOUND;
    std::string out(1, best);
    out += ':';
    std::string rest = host.substr(bestLen);
    if (rest.empty())
        rest = "/";
    for (char& c : rest)
        if (c == '/')
            c = '\\';
    out += rest;
    // The extra byte is the terminating NUL; a buffer too small is left unwritten.
    if (out.size() + 1 > cbBuffer)
        return ERROR_BUFFER_OVERFLOW;
    std::memcpy(pszBuffer, out.c_str(), out.size() + 1);
    return NO_ERROR;
}
