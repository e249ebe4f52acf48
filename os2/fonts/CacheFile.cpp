/*
 * Frames a byte buffer as a checked file and reads it back. The writer starts with 28 zero bytes
 * for the header, fields are appended behind them, and Seal comes last because it hashes what is
 * there at that moment. Reading loads the whole file, then compares each header field, with a
 * CacheReader held to those 28 bytes. Numbers are copied in the machine's own byte order.
 */
#include "os2/fonts/CacheFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os2::fonts
{
namespace
{
// Mixes eight bytes at a time, then the rest singly: 20 bytes take two words and four single
// steps. The size seeds the hash.
std::uint64_t Checksum(const char* data, std::size_t size)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ size;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        std::uint64_t word;
        // Copied because the body begins at offset 28, which need not be aligned for a 64-bit
        // load.
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 0x100000001B3ULL;
        h ^= h >> 29;
    }
    for (; i < size; ++i)
        h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001B3ULL;
    return h;
}

bool ReadWhole(const std::string& path, CacheBytes& data)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // The lower bound keeps the header reads inside the buffer and the later size minus header
    // from wrapping.
    bool read = ::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(CACHE_HEADER_SIZE) &&
                st.st_size < (off_t(1) << 30);
    if (read)
    {
        data.count = static_cast<std::size_t>(st.st_size);
        data.bytes.reset(new char[data.count]);
        std::size_t done = 0;
        while (read && done < data.size())
        {
            const ssize_t n = ::read(fd, data.bytes.get() + done, data.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the file ended before the size fstat gave; it fails here instead of
            // looping forever.
            read = n > 0;
            done += read ? static_cast<std::size_t>(n) : 0;
        }
    }
    ::close(fd);
    return read;
}
} // namespace

CacheWriter::CacheWriter() : m_data(CACHE_HEADER_SIZE, '\0') {}

CacheIdentity CacheWriter::Seal(const char (&magic)[8], std::uint32_t version)
{
    const CacheIdentity identity{
        m_data.size(), Checksum(m_data.data() + CACHE_HEADER_SIZE, m_data.size() - CACHE_HEADER_SIZE)};
    std::memcpy(m_data.data(), magic, 8);
    std::memcpy(m_data.data() + 8, &version, 4);
    std::memcpy(m_data.data() + 12, &identity.size, 8);
    std::memcpy(m_data.data() + 20, &identity.checksum, 8);
    return identity;
}

bool CacheReader::GetString(std::string& s)
{
    std::uint32_t size = 0;
    if (!Get(size) || size > m_left)
    {
        m_failed = true;
        return false;
    }
    s.assign(m_data, size);
    m_data += size;
    m_left -= size;
    return true;
}

const char* CacheReader::Take(std::size_t size)
{
    if (m_failed || size > m_left)
    {
        m_failed = true;
        return nullptr;
    }
    const char* at = m_data;
    m_data += size;
    m_left -= size;
    return at;
}

bool CacheReader::GetCount(std::uint32_t& count, std::size_t itemSize)
{
    // Dividing avoids the overflow a product could have: with 100 bytes left and 12-byte items, 8
    // passes and 9 fails. itemSize must not be zero.
    if (!Get(count) || count > m_left / itemSize)
    {
        m_failed = true;
        return false;
    }
    return true;
}

bool ReadCacheFile(const std::string& path, const char (&magic)[8], std::uint32_t version, CacheBytes& data,
                   CacheIdentity* identity)
{
    if (!ReadWhole(path, data))
        return false;
    char mark[8];
    std::uint32_t readVersion = 0;
    CacheIdentity read;
    CacheReader header(data.data(), CACHE_HEADER_SIZE);
    // The checksum comes last, as it alone walks the whole body.
    if (!header.Get(mark) || std::memcmp(mark, magic, 8) != 0 || !header.Get(readVersion) ||
        readVersion != version || !header.Get(read.size) || read.size != data.size() ||
        !header.Get(read.checksum) ||
        read.checksum != Checksum(data.data() + CACHE_HEADER_SIZE, data.size() - CACHE_HEADER_SIZE))
        return false;
    if (identity)
        *identity = read;
    return true;
}
} // namespace os2::fonts
