// The device operations of LuMemoryStream, inline for the buffer protocol of LuStream; internal
// to the tools library.
#pragma once

#include <algorithm>
#include <cstring>

#include "tools/stream/LuMemoryStream.h"
#include "tools/stream/StreamCopy.h"

template <bool Exact> inline BOOL LuMemoryStream::Resize(LONG delta)
{
    if constexpr (Exact)
    {
        // Growth within the block is the common case of a run of small writes.
        if (delta > 0 && ULONG(delta) <= m_capacity - m_size)
        {
            m_size += ULONG(delta);
            return TRUE;
        }
        return LuMemoryStream::ReAllocateMemory(delta);
    }
    else
        return ReAllocateMemory(delta);
}

template <bool Exact> inline ULONG LuMemoryStream::GetBytes(char* data, ULONG size)
{
    if (m_pos >= m_endOfData)
        return 0;
    ULONG n = std::min(size, m_endOfData - m_pos);
    if (n)
        tools::detail::CopyStreamBytes(data, m_buf + m_pos, n);
    m_pos += n;
    return n;
}

template <bool Exact> inline ULONG LuMemoryStream::PutBytes(const char* data, ULONG size)
{
    if (GetError() != 0)
        return 0;
    ULONG room = m_size - m_pos; // m_pos never passes m_size
    if (size > room)
    {
        if (m_resizeStep == 0)
        {
            SetError(ERRCODE_OUT_OF_MEMORY);
            size = room;
        }
        else
        {
            ULONG overflow = size - room;
            unsigned long long grow =
                overflow >= m_resizeStep ? (unsigned long long)overflow + m_resizeStep : m_resizeStep;
            if (grow > 0x7FFFFFFFull || !Resize<Exact>(static_cast<LONG>(grow)))
            {
                SetError(ERRCODE_WRITE_REFUSED);
                size = 0;
            }
        }
    }
    if (size)
        tools::detail::CopyStreamBytes(m_buf + m_pos, data, size);
    m_pos += size;
    m_endOfData = std::max(m_endOfData, m_pos);
    return size;
}

template <bool Exact> inline ULONG LuMemoryStream::SeekBytes(ULONG pos)
{
    if (pos < m_endOfData)
        m_pos = pos;
    else if (pos == STREAM_SEEK_TO_END)
        m_pos = m_endOfData;
    else if (pos >= m_size)
    {
        unsigned long long grow = (unsigned long long)pos - m_size + 1 + m_resizeStep;
        // A stream that cannot grow stays at its end of data, so no write lands outside the block.
        if (m_resizeStep && grow <= 0x7FFFFFFFull && Resize<Exact>(static_cast<LONG>(grow)))
        {
            ZeroSkipped(pos);
            m_pos = m_endOfData = pos;
        }
        else
            m_pos = m_endOfData;
    }
    else
    {
        ZeroSkipped(pos);
        m_pos = m_endOfData = pos;
    }
    return m_pos;
}

[[gnu::always_inline]] inline void LuMemoryStream::WriteBackAt(ULONG pos, const char* data, ULONG size)
{
    // A buffer written inside the data or at its end, where the seek neither grows nor zeroes,
    // and the write needs at most a growth within the block: the two in one.
    const ULONG end = m_endOfData;
    ULONG allocated = m_size;
    if (pos <= end && pos < allocated && GetError() == 0)
    {
        const ULONG room = allocated - pos;
        if (size > room)
        {
            const ULONG overflow = size - room;
            const unsigned long long grow =
                overflow >= m_resizeStep ? (unsigned long long)overflow + m_resizeStep : m_resizeStep;
            if (m_resizeStep == 0 || grow > 0x7FFFFFFFull || grow > m_capacity - allocated)
                return WriteBackSlowly(pos, data, size);
            m_size = allocated + ULONG(grow);
        }
        m_pos = pos + size;
        m_endOfData = std::max(end, pos + size);
        if (size)
            tools::detail::CopyStreamBytes(m_buf + pos, data, size);
        return;
    }
    WriteBackSlowly(pos, data, size);
}

[[gnu::always_inline]] inline ULONG LuMemoryStream::RefillFrom(ULONG pos, char* data, ULONG size)
{
    if (pos < m_endOfData)
    {
        const ULONG n = std::min(size, m_endOfData - pos);
        m_pos = pos + n;
        tools::detail::CopyStreamBytes(data, m_buf + pos, n);
        return n;
    }
    return RefillSlowly(pos, data, size);
}

inline void LuMemoryStream::ZeroSkipped(ULONG newEnd)
{
    // Bytes a seek skips read as zero; a block lent for reading only is never written.
    if (newEnd > m_endOfData && IsWritable())
        std::memset(m_buf + m_endOfData, 0, newEnd - m_endOfData);
}
