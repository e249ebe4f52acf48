/*
 * Backs a stream with a POSIX file descriptor: one constructor makes a new temporary file to write
 * and read back, the other opens an existing one for reading. All operations share m_fd; at -1 the
 * transfers and seeks do nothing and return 0. Nothing here deletes the file, so it outlives the
 * stream and can be reopened by its path.
 */
#include "gui/dialogs/SwapFileStream.h"

#include "tools/error/ErrCode.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

std::string SwapFileStream::TempFolder()
{
    // TEMP wins over TMPDIR; a variable set to an empty text counts as unset.
    for (const char* name : {"TEMP", "TMPDIR"})
        if (const char* v = std::getenv(name); v && *v)
            return v;
    return "/tmp";
}

SwapFileStream::SwapFileStream()
{
    // mkstemp overwrites the six X in place, so the pattern goes into a writable, zero-terminated
    // buffer from which the final path is read back.
    std::string pattern = TempFolder() + "/luswapXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    // mkstemp creates the file exclusively with mode 0600.
    m_fd = ::mkstemp(name.data());
    if (m_fd < 0)
    {
        SetError(ERRCODE_GENERAL);
        return;
    }
    m_path = name.data();
    SetWritable(TRUE);
    SetStreamMode(StreamReadWrite);
}

SwapFileStream::SwapFileStream(const std::string& path) : m_path(path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        SetError(ERRCODE_GENERAL);
    SetStreamMode(StreamRead);
}

SwapFileStream::~SwapFileStream()
{
    // Closed here because the base destructor can no longer reach this class's PutData.
    Close();
}

void SwapFileStream::Close()
{
    if (m_fd < 0)
        return;
    // The flush must come while m_fd is still valid, as PutData writes nothing once it is -1.
    Flush();
    ::close(m_fd);
    m_fd = -1;
}

ULONG SwapFileStream::GetData(char* data, ULONG size)
{
    ULONG done = 0;
    while (m_fd >= 0 && done < size)
    {
        const ssize_t n = ::read(m_fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file: a short count without an error.
        if (n <= 0)
        {
            if (n < 0)
                SetError(ERRCODE_GENERAL);
            break;
        }
        done += static_cast<ULONG>(n);
    }
    return done;
}

ULONG SwapFileStream::PutData(const char* data, ULONG size)
{
    ULONG done = 0;
    while (m_fd >= 0 && done < size)
    {
        const ssize_t n = ::write(m_fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            SetError(ERRCODE_GENERAL);
            break;
        }
        done += static_cast<ULONG>(n);
    }
    return done;
}

ULONG SwapFileStream::SeekPos(ULONG pos)
{
    if (m_fd < 0)
        return 0;
    const off_t at = pos == STREAM_SEEK_TO_END ? ::lseek(m_fd, 0, SEEK_END) : ::lseek(m_fd, pos, SEEK_SET);
    return at < 0 ? 0 : static_cast<ULONG>(at);
}

void SwapFileStream::FlushData() {}
