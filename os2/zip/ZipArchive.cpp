#include "os2/zip/ZipArchive.h"

#include "os2/zip/ZipLittleEndian.h"
#include "os2/zip/ZipResult.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os2::zip
{
namespace
{
constexpr ULONG SIG_LOCAL = 0x04034b50;
constexpr ULONG SIG_CENTRAL = 0x02014b50;
constexpr ULONG SIG_END = 0x06054b50;
constexpr ULONG SIG_END64 = 0x06064b50;
constexpr ULONG SIG_LOCATOR64 = 0x07064b50;
constexpr std::size_t END_SIZE = 22;
constexpr std::size_t END64_SIZE = 56;
constexpr std::size_t LOCATOR64_SIZE = 20;
constexpr std::size_t CENTRAL_SIZE = 46;
constexpr std::size_t LOCAL_SIZE = 30;
constexpr std::size_t MAX_COMMENT = 0xFFFF;
constexpr std::size_t BUFFER_SIZE = 64 * 1024;

// Applies the Zip64 extended information field of a central entry. It holds a value for each
// 32-bit field that is saturated, and only for those, in the order size, compressed size,
// offset (then the disk number, which the kit does not use). A field too short for a value
// leaves that value saturated, and the member then fails its checks.
void ApplyZip64(const BYTE* extra, std::size_t length, ZipEntry& entry, bool bigSize, bool bigCompressed,
                bool bigOffset)
{
    std::size_t pos = 0;
    while (pos + 4 <= length)
    {
        USHORT id = Le16(extra + pos);
        USHORT size = Le16(extra + pos + 2);
        pos += 4;
        if (size > length - pos)
            return;
        if (id == 0x0001)
        {
            const BYTE* field = extra + pos;
            std::size_t at = 0;
            auto take = [&](std::uint64_t& value)
            {
                if (at + 8 <= size)
                {
                    value = Le64(field + at);
                    at += 8;
                }
            };
            if (bigSize)
                take(entry.size);
            if (bigCompressed)
                take(entry.compressedSize);
            if (bigOffset)
                take(entry.localOffset);
            return;
        }
        pos += size;
    }
}
} // namespace

ZipArchive::~ZipArchive()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

LONG ZipArchive::Open(const std::string& hostPath)
{
    m_fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return UNZIP_NO_ZIPFILE;
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return UNZIP_NO_ZIPFILE;
    m_fileSize = std::uint64_t(st.st_size);
    return ReadEndRecords();
}

LONG ZipArchive::OpenMemory(const BYTE* data, std::size_t size)
{
    m_memory = data;
    m_fileSize = size;
    return ReadEndRecords();
}

bool ZipArchive::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const
{
    if (offset > m_fileSize || size > m_fileSize - offset)
        return false;
    if (m_memory)
    {
        std::memcpy(buffer, m_memory + offset, size);
        return true;
    }
    auto* out = static_cast<BYTE*>(buffer);
    while (size > 0)
    {
        ssize_t got = ::pread(m_fd, out, size, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        offset += std::uint64_t(got);
        size -= std::size_t(got);
    }
    return true;
}

LONG ZipArchive::ReadEndRecords()
{
    if (m_fileSize < END_SIZE)
        return UNZIP_NOT_ZIP;
    std::size_t tailSize = std::size_t(std::min<std::uint64_t>(m_fileSize, END_SIZE + MAX_COMMENT));
    std::vector<BYTE> tail(tailSize);
    std::uint64_t tailStart = m_fileSize - tailSize;
    if (!ReadAt(tailStart, tail.data(), tailSize))
        return UNZIP_NOT_ZIP;

    // The last end signature whose comment fits in what follows it.
    std::size_t at = tailSize - END_SIZE + 1;
    bool found = false;
    while (at-- > 0)
    {
        if (Le32(&tail[at]) == SIG_END && Le16(&tail[at + 20]) <= tailSize - at - END_SIZE)
        {
            found = true;
            break;
        }
    }
    if (!found)
        return UNZIP_NOT_ZIP;
    const BYTE* end = &tail[at];
    std::uint64_t endPos = tailStart + at;
    m_entryCount = Le16(end + 10);
    std::uint64_t centralSize = Le32(end + 12);
    std::uint64_t centralOffset = Le32(end + 16);
    m_comment.assign(reinterpret_cast<const char*>(end + END_SIZE), Le16(end + 20));
    std::uint64_t centralEnd = endPos;

    if (endPos >= LOCATOR64_SIZE)
    {
        BYTE locator[LOCATOR64_SIZE];
        if (ReadAt(endPos - LOCATOR64_SIZE, locator, LOCATOR64_SIZE) && Le32(locator) == SIG_LOCATOR64)
        {
            // The record where the locator says, else right in front of the locator (an
            // archive with bytes prepended).
            BYTE record[END64_SIZE];
            std::uint64_t recordPos = Le64(locator + 8);
            bool ok = ReadAt(recordPos, record, END64_SIZE) && Le32(record) == SIG_END64;
            if (!ok && endPos >= LOCATOR64_SIZE + END64_SIZE)
            {
                recordPos = endPos - LOCATOR64_SIZE - END64_SIZE;
                ok = ReadAt(recordPos, record, END64_SIZE) && Le32(record) == SIG_END64;
            }
            // Without its record the locator only counts when the classic fields need it;
            // otherwise the bytes merely look like one.
            bool saturated =
                m_entryCount == 0xFFFF || centralSize == 0xFFFFFFFF || centralOffset == 0xFFFFFFFF;
            if (!ok && saturated)
                return UNZIP_BAD_FORMAT;
            if (ok)
            {
                m_entryCount = Le64(record + 32);
                centralSize = Le64(record + 40);
                centralOffset = Le64(record + 48);
                centralEnd = recordPos;
            }
        }
    }
    if (centralSize > centralEnd)
        return UNZIP_BAD_FORMAT;

    // Where the directory really is tells how many bytes were put in front of the archive;
    // trust the stated offset when a directory entry starts there. A stated offset beyond the
    // real one leaves the member offsets as they are (they are checked one by one).
    std::uint64_t actualStart = centralEnd - centralSize;
    m_prefix = 0;
    if (centralOffset != actualStart)
    {
        BYTE sig[4];
        if (centralOffset <= m_fileSize && ReadAt(centralOffset, sig, 4) && Le32(sig) == SIG_CENTRAL)
            actualStart = centralOffset;
        else if (centralOffset < actualStart)
            m_prefix = actualStart - centralOffset;
    }
    m_centralOffset = actualStart;
    m_centralEnd = centralEnd;
    if (!m_memory)
        m_buffer.resize(std::size_t(std::min<std::uint64_t>(BUFFER_SIZE, m_fileSize - m_centralOffset)));
    Rewind();
    return UNZIP_OK;
}

void ZipArchive::Rewind()
{
    m_position = m_centralOffset;
    m_bufferOffset = m_centralOffset;
    m_bufferFill = 0;
    m_bufferPos = 0;
}

bool ZipArchive::Fill(std::size_t need)
{
    if (m_position > m_fileSize || need > m_fileSize - m_position)
        return false;
    if (m_memory)
        return true;
    if (m_position >= m_bufferOffset && m_position + need <= m_bufferOffset + m_bufferFill)
    {
        m_bufferPos = std::size_t(m_position - m_bufferOffset);
        return true;
    }
    if (need > m_buffer.size())
        m_buffer.resize(need);
    std::size_t amount = std::size_t(std::min<std::uint64_t>(m_buffer.size(), m_fileSize - m_position));
    if (!ReadAt(m_position, m_buffer.data(), amount))
        return false;
    m_bufferOffset = m_position;
    m_bufferFill = amount;
    m_bufferPos = 0;
    return true;
}

LONG ZipArchive::NextEntry(ZipEntry& entry)
{
    if (!Fill(4))
        return UNZIP_EARLY_EOF;
    const BYTE* p = m_memory ? m_memory + m_position : &m_buffer[m_bufferPos];
    if (Le32(p) != SIG_CENTRAL)
        return UNZIP_BAD_FORMAT;
    if (!Fill(CENTRAL_SIZE))
        return UNZIP_EARLY_EOF;
    p = m_memory ? m_memory + m_position : &m_buffer[m_bufferPos];
    std::size_t nameLength = Le16(p + 28);
    std::size_t extraLength = Le16(p + 30);
    std::size_t commentLength = Le16(p + 32);
    std::size_t total = CENTRAL_SIZE + nameLength + extraLength + commentLength;
    if (!Fill(total))
        return UNZIP_EARLY_EOF;
    p = m_memory ? m_memory + m_position : &m_buffer[m_bufferPos];

    entry.versionMadeBy = Le16(p + 4);
    entry.flags = Le16(p + 8);
    entry.method = Le16(p + 10);
    entry.dosTime = Le16(p + 12);
    entry.dosDate = Le16(p + 14);
    entry.crc = Le32(p + 16);
    entry.compressedSize = Le32(p + 20);
    entry.size = Le32(p + 24);
    entry.externalAttributes = Le32(p + 38);
    entry.localOffset = Le32(p + 42);
    entry.name.assign(reinterpret_cast<const char*>(p + CENTRAL_SIZE), nameLength);
    ApplyZip64(p + CENTRAL_SIZE + nameLength, extraLength, entry, entry.size == 0xFFFFFFFF,
               entry.compressedSize == 0xFFFFFFFF, entry.localOffset == 0xFFFFFFFF);
    m_position += total;
    return UNZIP_OK;
}

LONG ZipArchive::CheckEndSignature()
{
    if (!Fill(4))
        return UNZIP_WARNING;
    const BYTE* p = m_memory ? m_memory + m_position : &m_buffer[m_bufferPos];
    ULONG sig = Le32(p);
    return sig == SIG_END || sig == SIG_END64 ? UNZIP_OK : UNZIP_WARNING;
}

LONG ZipArchive::LocateData(const ZipEntry& entry, std::uint64_t& dataOffset) const
{
    const BYTE* data = nullptr;
    BYTE header[LOCAL_SIZE];
    return LocateData(entry, dataOffset, header, sizeof header, data);
}

LONG ZipArchive::LocateData(const ZipEntry& entry, std::uint64_t& dataOffset, BYTE* scratch,
                            std::size_t scratchSize, const BYTE*& data) const
{
    data = nullptr;
    // Both terms are at most the file size, so the sum cannot wrap.
    if (entry.localOffset > m_fileSize)
        return UNZIP_BAD_FORMAT;
    std::uint64_t offset = entry.localOffset + m_prefix;
    if (offset > m_fileSize || m_fileSize - offset < LOCAL_SIZE || scratchSize < LOCAL_SIZE)
        return UNZIP_EARLY_EOF;
    // The local name is the central one as a rule; some room is left for an extra field.
    std::uint64_t want = std::uint64_t(LOCAL_SIZE) + entry.name.size() + 256 + entry.compressedSize;
    std::size_t got = std::size_t(std::min<std::uint64_t>({want, scratchSize, m_fileSize - offset}));
    if (!ReadAt(offset, scratch, got))
        return UNZIP_EARLY_EOF;
    if (Le32(scratch) != SIG_LOCAL)
        return UNZIP_BAD_FORMAT;
    std::uint64_t start = offset + LOCAL_SIZE + Le16(scratch + 26) + Le16(scratch + 28);
    if (start > m_fileSize || entry.compressedSize > m_fileSize - start)
        return UNZIP_EARLY_EOF;
    dataOffset = start;
    if (start + entry.compressedSize <= offset + got)
        data = scratch + (start - offset);
    return UNZIP_OK;
}
} // namespace os2::zip
