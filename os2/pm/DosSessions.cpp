/*
 * Starts programs as sessions and tells an executable's type from its first bytes. A start checks
 * the request, resolves the path and then either spawns the host program or, with running switched
 * off, only makes up a process id; both ways end in a record added to a list. The list, the run
 * switch and the id counter form one shared object guarded by a mutex, which is not held during
 * the spawn. The window manager clears the list and switches running back on through a registered
 * reset.
 */
#include "os2/pm/DosSessions.h"
#include "os2/pm/PmServices.h"

#include "os2/Os2Errors.h"
#include "os2/PathMap.h"
#include "os2/pm/PmState.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <thread>

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the child this
// process's environment.
extern char** environ;

namespace
{
struct Sessions
{
    std::mutex mutex;
    std::vector<os2::SessionRecord> started;
    bool run = true;
    // Lies far above the process ids Linux hands out, so a made-up id does not collide with a real
    // one.
    PID nextFake = 0x7F000000;
};

Sessions& S()
{
    // Allocated once and never deleted, so it stays usable while other static objects are being
    // destroyed at exit.
    static Sessions* s = new Sessions;
    return *s;
}

std::vector<std::string> SplitArgs(const char* text)
{
    std::vector<std::string> out;
    if (!text)
        return out;
    std::string cur;
    // have records that an argument has begun even if it is empty. The input a "b c" "" gives
    // three arguments: a, b c and an empty one. Quotes are dropped, and an unclosed one runs to
    // the end of the text.
    bool inQuote = false, have = false;
    for (const char* p = text; *p; ++p)
    {
        if (*p == '"')
        {
            inQuote = !inQuote;
            have = true;
        }
        else if ((*p == ' ' || *p == '\t') && !inQuote)
        {
            if (have)
                out.push_back(cur);
            cur.clear();
            have = false;
        }
        else
        {
            cur += *p;
            have = true;
        }
    }
    if (have)
        out.push_back(cur);
    return out;
}

bool ValidLength(USHORT length)
{
    return length == 24 || length == 30 || length == 32 || length == 50 || length == 60;
}
} // namespace

namespace os2::pm
{
void ResetSessions()
{
    std::lock_guard lock(S().mutex);
    // nextFake is left alone, so made-up ids don't repeat after a reset.
    S().started.clear();
    S().run = true;
}
} // namespace os2::pm

APIRET DosStartSession(const STARTDATA* psd, PULONG pidSession, PID* ppid)
{
    // The order matters: the pointer is tested before Length is read, and Length before any other
    // field.
    if (!psd || !ValidLength(psd->Length) || !psd->PgmName || !*psd->PgmName)
        return ERROR_INVALID_PARAMETER;
    if (psd->Related > SSF_RELATED_CHILD || psd->FgBg > SSF_FGBG_BACK)
        return ERROR_INVALID_PARAMETER;
    os2::ResolvedPath path;
    if (APIRET rc = os2::ResolvePath(psd->PgmName, os2::PathUse::Lookup, path))
        return rc;
    if (!path.exists || path.st.IsDir())
        return ERROR_FILE_NOT_FOUND;
    os2::SessionRecord rec;
    rec.program = path.host;
    rec.args = SplitArgs(reinterpret_cast<const char*>(psd->PgmInputs));
    rec.related = psd->Related;
    rec.fgbg = psd->FgBg;
    // The caller's structure may be a shorter one, so these fields are read only when Length
    // covers them and count as 0 otherwise.
    rec.type = psd->Length >= 32 ? psd->SessionType : 0;
    rec.control = psd->Length >= 50 ? psd->PgmControl : 0;
    bool run;
    {
        std::lock_guard lock(S().mutex);
        // Copied once, so the spawn runs without the lock and this start keeps to one choice even
        // if another thread flips the switch meanwhile.
        run = S().run;
    }
    if (run)
    {
        if (::access(path.host.c_str(), X_OK) != 0)
            return ERROR_ACCESS_DENIED;
        // The entries point into the strings of rec, which therefore must not change until
        // posix_spawn has returned. The program itself comes first and a null pointer ends the
        // list.
        std::vector<char*> argv;
        argv.push_back(rec.program.data());
        for (std::string& a : rec.args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        if (::posix_spawn(&child, rec.program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return ERROR_FILE_NOT_FOUND;
        // Nobody waits for a session's end here; a thread reaps it so that none stays a zombie.
        std::thread(
            [child]
            {
                int status = 0;
                ::waitpid(child, &status, 0);
            })
            .detach();
        rec.pid = static_cast<PID>(child);
    }
    {
        std::lock_guard lock(S().mutex);
        if (!run)
            rec.pid = S().nextFake++;
        S().started.push_back(rec);
    }
    // Session and process share one number here; either output pointer may be null.
    if (pidSession)
        *pidSession = rec.pid;
    if (ppid)
        *ppid = rec.pid;
    return NO_ERROR;
}

APIRET DosQueryAppType(PCSZ pszName, PULONG pFlags)
{
    if (!pszName || !pFlags)
        return ERROR_INVALID_PARAMETER;
    os2::ResolvedPath path;
    if (APIRET rc = os2::ResolvePath(pszName, os2::PathUse::Lookup, path))
        return rc;
    if (!path.exists || path.st.IsDir())
        return ERROR_FILE_NOT_FOUND;
    const int fd = ::open(path.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ERROR_ACCESS_DENIED;
    unsigned char head[64] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    ULONG flags = 0;
    APIRET rc = NO_ERROR;
    // The literal is split because "E" is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    if (got >= 4 && std::memcmp(head,
                                "\x7f"
                                "ELF",
                                4) == 0)
        flags = FAPPTYP_WINDOWAPI | FAPPTYP_32BIT;
    else if (got >= 2 && head[0] == '#' && head[1] == '!')
        flags = FAPPTYP_WINDOWCOMPAT;
    else if (got >= 2 && head[0] == 'M' && head[1] == 'Z')
    {
        // Stands unless a newer header is found below. The offset of that header fills bytes 60 to
        // 63, so all 64 bytes must have been read.
        flags = FAPPTYP_DOS;
        if (got >= 64)
        {
            // The new header's offset sits at 0x3C; check it against the file before reading.
            const ULONG off = static_cast<ULONG>(head[0x3C]) | (static_cast<ULONG>(head[0x3D]) << 8) |
                              (static_cast<ULONG>(head[0x3E]) << 16) | (static_cast<ULONG>(head[0x3F]) << 24);
            unsigned char sig[2] = {};
            // Subtracting from the size, once off is known to be smaller, avoids the wraparound
            // that off + 2 could suffer near the top of the range.
            if (off >= 64 && off < path.st.size && path.st.size - off >= 2 && ::pread(fd, sig, 2, off) == 2)
            {
                if (sig[0] == 'N' && sig[1] == 'E')
                    flags = FAPPTYP_WINDOWSPROT;
                else if ((sig[0] == 'L' && sig[1] == 'X') || (sig[0] == 'L' && sig[1] == 'E'))
                    flags = FAPPTYP_WINDOWAPI | FAPPTYP_32BIT;
            }
        }
    }
    else
        rc = ERROR_BAD_EXE_FORMAT;
    ::close(fd);
    // On an unknown format the caller's flags are left untouched.
    if (rc == NO_ERROR)
        *pFlags = flags;
    return rc;
}

namespace os2
{
std::vector<SessionRecord> StartedSessions()
{
    std::lock_guard lock(S().mutex);
    // The copy is made under the lock, so the caller can walk it while other threads start
    // sessions.
    return S().started;
}

void SetSessionsRun(bool run)
{
    std::lock_guard lock(S().mutex);
    // Affects starts that read the switch from now on; one already past that point keeps its
    // choice.
    S().run = run;
}
} // namespace os2

namespace
{
// Started and reset with the window manager (os2/pm/PmServices.h).
const bool g_service =
    os2::pm::RegisterService({os2::pm::RANK_SESSIONS, nullptr, &os2::pm::ResetSessions, nullptr});
} // namespace
