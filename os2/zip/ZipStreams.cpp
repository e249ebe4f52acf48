/*
 * Moves a member's bytes from the archive through a decoder's window to a sink. ZipInput hands out
 * blocks from memory or a file, and ZipBitReader takes bits from them. ZipOutput collects decoded
 * bytes in a borrowed buffer; when it is full, Flush adds the new bytes to the CRC, writes them
 * and slides the last HISTORY bytes to the front for later back references. Finish has to come
 * before Crc is read, since bytes still in the buffer are not yet counted.
 */
#include "os2/zip/ZipStreams.h"

#include "os2/zip/ZipResult.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>
#include <zlib.h>

namespace os2::zip
{
bool ZipBuffer::Allocate(std::size_t size) noexcept
{
    // The old block is freed first, so that both are not held at once.
    m_data.reset();
    m_size = 0;
    m_data.reset(new (std::nothrow) BYTE[size]);
    if (!m_data)
        return false;
    m_size = size;
    return true;
}

ZipInput::ZipInput(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

ZipInput::ZipInput(int fd, std::uint64_t offset, std::uint64_t size, ZipBuffer& buffer)
    : m_fd(fd), m_offset(offset), m_remaining(size), m_buffer(&buffer)
{
}

bool ZipInput::Next(const BYTE*& data, std::size_t& size)
{
    if (m_fd < 0)
    {
        if (m_size == 0)
            return false;
        data = m_data;
        size = m_size;
        // Memory input is one single block; the next call reports the end.
        m_size = 0;
        return true;
    }
    if (m_remaining == 0 || m_failed)
        return false;
    std::size_t want = std::size_t(std::min<std::uint64_t>(m_buffer->size(), m_remaining));
    ssize_t got;
    do
        got = ::pread(m_fd, m_buffer->data(), want, off_t(m_offset));
    while (got < 0 && errno == EINTR);
    // Zero bytes with some still due means the file is shorter than the member claims, which
    // counts as a read failure.
    if (got <= 0)
    {
        m_failed = true;
        return false;
    }
    m_offset += std::uint64_t(got);
    m_remaining -= std::uint64_t(got);
    data = m_buffer->data();
    size = std::size_t(got);
    return true;
}

ZipOutput::ZipOutput(ZipSink& sink, std::uint64_t expected, ZipBuffer& buffer)
    : m_sink(sink), m_expected(expected), m_base(buffer.data()), m_capacity(buffer.size())
{
}

void ZipOutput::Flush(bool keepHistory)
{
    if (m_pos > m_flushed)
    {
        m_crc = ULONG(crc32_z(m_crc, m_base + m_flushed, m_pos - m_flushed));
        // After the first error the sink gets nothing more, and that error is the one kept.
        if (m_result == 0)
            m_result = m_sink.Write(m_base + m_flushed, m_pos - m_flushed);
    }
    m_flushed = m_pos;
    // With 96K in the buffer, the bytes from 64K on move to 0 and writing resumes at 32K. The
    // capacity must exceed HISTORY, or a full buffer would stay full.
    if (keepHistory && m_pos > HISTORY)
    {
        std::memmove(m_base, m_base + m_pos - HISTORY, HISTORY);
        m_pos = m_flushed = HISTORY;
    }
    else if (!keepHistory)
    {
        m_pos = m_flushed = 0;
    }
}

void ZipOutput::Copy(std::size_t distance, std::size_t length)
{
    if (distance == 0 || distance > HISTORY)
    {
        m_result = UNZIP_ERROR;
        return;
    }
    // The inner min keeps the subtraction from wrapping when the total has passed the declared
    // size.
    length = std::size_t(std::min<std::uint64_t>(length, m_expected - std::min(m_total, m_expected)));
    while (length > 0)
    {
        if (m_pos == m_capacity)
            Flush(true);
        std::size_t room = std::min(length, m_capacity - m_pos);
        // With "AB" written, distance 5 and length 4 give three zeros, then the 'A' five bytes
        // back.
        if (distance > m_total)
        {
            // Before the member's first byte: zeros, then the real history.
            std::size_t zeros = std::min<std::uint64_t>(room, distance - m_total);
            std::memset(m_base + m_pos, 0, zeros);
            m_pos += zeros;
            m_total += zeros;
            length -= zeros;
            continue;
        }
        // distance <= HISTORY is kept in the buffer; overlapping copies repeat bytes, so go
        // byte by byte when the source runs into what is being written.
        BYTE* dst = m_base + m_pos;
        const BYTE* src = dst - distance;
        if (distance >= room)
            std::memcpy(dst, src, room);
        else
            for (std::size_t i = 0; i < room; ++i)
                dst[i] = src[i];
        m_pos += room;
        m_total += room;
        length -= room;
    }
}

BYTE* ZipOutput::Space(std::size_t& size)
{
    if (m_pos == m_capacity)
        Flush(true);
    size =
        std::size_t(std::min<std::uint64_t>(m_capacity - m_pos, m_expected - std::min(m_total, m_expected)));
    return m_base + m_pos;
}

// size must not exceed what Space offered; nothing is checked here.
void ZipOutput::Commit(std::size_t size)
{
    m_pos += size;
    m_total += size;
}

LONG ZipOutput::Finish()
{
    Flush(false);
    return m_result;
}
bool ZipBitReader::Need(unsigned count)
{
    while (m_count < count)
    {
        if (m_next == m_end)
        {
            std::size_t size = 0;
            if (!m_input.Next(m_next, size))
            {
                // Bits already held stay, so a later, smaller Get can still succeed.
                m_overrun = true;
                m_next = m_end = nullptr;
                return false;
            }
            m_end = m_next + size;
        }
        // New bytes go above the bits held. For counts up to 32 at most 39 bits are in use, well
        // within the 64.
        m_bits |= std::uint64_t(*m_next++) << m_count;
        m_count += 8;
    }
    return true;
}
} // namespace os2::zip
