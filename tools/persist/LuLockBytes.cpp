/*
 * Forwards positioned reads and writes, flushes and size changes to a LuStream and returns that
 * stream's error word. Without a stream these calls fail with ERRCODE_GENERAL, while the region
 * locks and Stat return 0 in every case.
 */
#include "tools/persist/LuLockBytes.h"

#include "tools/stream/LuStream.h"

LuLockBytes::LuLockBytes() : m_synchronMode(new BYTE(0)), m_stream(nullptr), m_owner(0) {}

LuLockBytes::LuLockBytes(LuStream* stream, BYTE owner)
    : m_synchronMode(new BYTE(0)), m_stream(stream), m_owner(owner)
{
}

LuLockBytes::~LuLockBytes()
{
    // A non-zero m_owner means the stream was handed over and dies with the store.
    if (m_owner)
        delete m_stream;
    delete m_synchronMode;
}

ErrCode LuLockBytes::ReadAt(ULONG pos, void* data, ULONG count, ULONG* read)
{
    if (!m_stream)
    {
        if (read)
            *read = 0;
        return ERRCODE_GENERAL;
    }
    // The stream's own position moves and is not put back, unlike in Stat.
    m_stream->Seek(pos);
    ULONG n = m_stream->Read(data, count);
    if (read)
        *read = n;
    // The error word is not reset here, so an error already set on the stream can show up in this
    // result.
    return m_stream->m_error;
}

ErrCode LuLockBytes::WriteAt(ULONG pos, const void* data, ULONG count, ULONG* written)
{
    if (!m_stream)
    {
        if (written)
            *written = 0;
        return ERRCODE_GENERAL;
    }
    m_stream->Seek(pos);
    ULONG n = m_stream->Write(data, count);
    if (written)
        *written = n;
    return m_stream->m_error;
}

ErrCode LuLockBytes::Flush()
{
    if (!m_stream)
        return ERRCODE_GENERAL;
    m_stream->Flush();
    return m_stream->m_error;
}

ErrCode LuLockBytes::SetSize(ULONG size)
{
    if (!m_stream)
        return ERRCODE_GENERAL;
    m_stream->SetStreamSize(size);
    return m_stream->m_error;
}

ErrCode LuLockBytes::LockRegion(ULONG, ULONG, LockType)
{
    return 0;
}

ErrCode LuLockBytes::UnlockRegion(ULONG, ULONG, LockType)
{
    return 0;
}

ErrCode LuLockBytes::Stat(LuLockBytesStat* stat, LuLockBytesStatFlag)
{
    if (!stat)
        return 0;
    stat->size = 0;
    if (m_stream)
    {
        // The size is found by seeking to the end, so the position is saved and restored.
        ULONG pos = m_stream->Tell();
        stat->size = m_stream->Seek(STREAM_SEEK_TO_END);
        m_stream->Seek(pos);
    }
    return 0;
}
