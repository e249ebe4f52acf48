/*
 * Replaces a file as a whole: the data goes to a temporary beside it, is flushed, and is then
 * renamed over the target, so opening the path gives either the old or the new contents. A failure
 * before or at the rename removes the temporary and returns false. After a success, temporaries
 * left by ended processes are cleared away.
 */
#include "os2/WholeFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace os2
{
namespace
{
// Between the file's name and the writer's process id in a temporary's name.
const char kTempMark[] = ".tmp";

// Removes the temporaries of `name` in `directory` whose writers have ended (a kill).
void RemoveStaleTemporaries(const std::string& directory, const std::string& name)
{
    const std::string prefix = name + kTempMark;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string found = entry->d_name;
        if (found.compare(0, prefix.size(), prefix) != 0)
            continue;
        // Parsing stops at the '-', so "A.INI.tmp1234-0" gives 1234. Without digits the result is
        // 0, which is skipped because kill would take it as the caller's process group.
        const unsigned long pid = std::strtoul(found.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 only tests for existence. Just ESRCH proves the writer gone; EPERM means it is
        // running under another user.
        if (pid != 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir), found.c_str(), 0);
    }
    ::closedir(dir);
}
} // namespace

bool WriteWholeFile(const std::string& path, const std::string& data, void (*step)())
{
    static std::atomic<unsigned> counter{0};
    const std::string temp =
        path + kTempMark + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < data.size())
    {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write continues from `done`; a write of 0 bytes counts as failure, or the loop
        // might never end.
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so that the final name does not reach the disk ahead of its data.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok && step)
        step();
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0)
    {
        ::unlink(temp.c_str());
        return false;
    }
    if (step)
        step();
    // "/a/b" gives "/a" and "b", "/b" gives "/" and "b", and a bare "b" is looked for in ".".
    const std::size_t slash = path.rfind('/');
    RemoveStaleTemporaries(slash == std::string::npos ? std::string(".")
                                                      : path.substr(0, std::max<std::size_t>(slash, 1)),
                           path.substr(slash == std::string::npos ? 0 : slash + 1));
    return true;
}
} // namespace os2
