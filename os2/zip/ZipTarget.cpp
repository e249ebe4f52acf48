#include "os2/zip/ZipTarget.h"

#include "os2/zip/ZipResult.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os2::zip
{
namespace
{
LONG WriteErrorCode(int error)
{
    return error == ENOSPC || error == EDQUOT ? UNZIP_DISK_FULL : UNZIP_ERROR;
}
} // namespace

ZipTarget::~ZipTarget()
{
    if (m_cachedFd >= 0)
        ::close(m_cachedFd);
    if (m_root >= 0)
        ::close(m_root);
}

bool ZipTarget::Open(const std::string& hostDirectory)
{
    m_root = ::open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_root >= 0;
}

int ZipTarget::OpenParent(const std::string& path, bool create, std::string& leaf)
{
    std::size_t slash = path.rfind('/');
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (parent.empty())
        return m_root;
    if (m_cachedFd >= 0 && parent == m_cachedPath)
        return m_cachedFd;

    int fd = m_root;
    std::size_t pos = 0;
    while (pos <= parent.size())
    {
        std::size_t end = parent.find('/', pos);
        if (end == std::string::npos)
            end = parent.size();
        std::string part = parent.substr(pos, end - pos);
        pos = end + 1;
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create)
        {
            if (::mkdirat(fd, part.c_str(), 0777) != 0 && errno != EEXIST)
            {
                int saved = errno;
                if (fd != m_root)
                    ::close(fd);
                errno = saved;
                return -1;
            }
            next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        int saved = errno;
        if (fd != m_root)
            ::close(fd);
        if (next < 0)
        {
            errno = saved;
            return -1;
        }
        fd = next;
    }
    if (m_cachedFd >= 0)
        ::close(m_cachedFd);
    m_cachedFd = fd;
    m_cachedPath = parent;
    return fd;
}

LONG ZipTarget::MakeDirectories(const std::string& path)
{
    std::string leaf;
    int parent = OpenParent(path, true, leaf);
    if (parent < 0)
        return WriteErrorCode(errno);
    if (::mkdirat(parent, leaf.c_str(), 0777) == 0)
        return UNZIP_OK;
    struct stat st;
    if (errno == EEXIST && ::fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode))
        return UNZIP_OK;
    return WriteErrorCode(errno);
}

bool ZipTarget::Exists(const std::string& path, bool& isDirectory, std::time_t& modified)
{
    std::string leaf;
    int parent = OpenParent(path, false, leaf);
    struct stat st;
    if (parent < 0 || ::fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    isDirectory = S_ISDIR(st.st_mode);
    modified = st.st_mtime;
    return true;
}

int ZipTarget::CreateFile(const std::string& path, LONG& error)
{
    std::string leaf;
    int parent = OpenParent(path, true, leaf);
    if (parent < 0)
    {
        error = WriteErrorCode(errno);
        return -1;
    }
    // Unlinking first replaces a link (symbolic or hard) instead of writing through it.
    if (::unlinkat(parent, leaf.c_str(), 0) != 0 && errno != ENOENT)
    {
        error = UNZIP_ERROR;
        return -1;
    }
    int fd = ::openat(parent, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        error = WriteErrorCode(errno);
    return fd;
}

void ZipTarget::RemoveFile(const std::string& path)
{
    std::string leaf;
    int parent = OpenParent(path, false, leaf);
    if (parent >= 0)
        ::unlinkat(parent, leaf.c_str(), 0);
}
} // namespace os2::zip
