/*
 * Gives one writer at a time the turn on a file and replaces that file by renaming a synced
 * temporary over it. Take must succeed before Replace, which makes its temporary through the
 * directory descriptor Take opened. The turn lasts until the object is destroyed.
 */
#include "os2/WriterLock.h"

#include "os2/ExtAttr.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace os2
{
WriterLock::~WriterLock()
{
    // Closing the descriptor drops the lock; after a Take that failed halfway, only what was
    // opened is closed.
    if (m_lock >= 0)
        ::close(m_lock);
    if (m_store >= 0)
        ::close(m_store);
}

bool WriterLock::Take(const std::string& path, ULONG waitMs)
{
    const size_t slash = path.rfind('/');
    m_leaf = path.substr(slash + 1);
    m_store = OpenPrivateDir(path.substr(0, slash), true);
    if (m_store < 0)
        return false;
    const std::string name = ":prf-lock:" + m_leaf;
    m_lock = ::openat(m_store, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (m_lock < 0)
        return false;
    // Zeroed because open-file-description locks demand l_pid 0; start and length 0 cover the
    // whole file.
    struct flock fl
    {
    };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::microseconds(200);
    // Tries without blocking, pausing 200, 400, 800 microseconds and so on up to 20 ms; a `waitMs`
    // of 0 gives a single try.
    while (::fcntl(m_lock, F_OFD_SETLK, &fl) != 0)
    {
        if ((errno != EAGAIN && errno != EACCES && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    RemoveStaleTemporaries();
    return true;
}

int WriterLock::Replace(const std::string& text, const std::string& path)
{
    std::string temp;
    const int fd = CreatePrivateTemp(m_store, TempStem(), temp);
    if (fd < 0)
        return -1;
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();)
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // The sync comes before the rename, so the name does not pass to data still unwritten.
    if (!ok || ::fsync(fd) != 0 || ::renameat(m_store, temp.c_str(), AT_FDCWD, path.c_str()) != 0)
    {
        ::unlinkat(m_store, temp.c_str(), 0);
        ::close(fd);
        return -1;
    }
    return fd;
}

void WriterLock::RemoveStaleTemporaries()
{
    // closedir closes the descriptor it was given, so it gets a duplicate and m_store stays open.
    DIR* d = ::fdopendir(::dup(m_store));
    if (!d)
        return;
    std::string prefix(1, ':');
    // The closing ':' keeps the temporaries of "a.ini2" out when the leaf is "a.ini".
    prefix.append(TempStem()).push_back(':');
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d))
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
            stale.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : stale)
        ::unlinkat(m_store, name.c_str(), 0);
}
} // namespace os2
