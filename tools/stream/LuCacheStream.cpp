/*
 * Forwards reads, writes, seeks and size changes to m_current, which is first the memory block and
 * later the swap file. m_memory is set only until the data has moved, so the methods test it to
 * learn where the data is. A write past the limit, or a flush that finds the block too large,
 * calls SwapOut, which keeps the stream position across the move.
 */
#include "tools/stream/LuCacheStream.h"

#include "tools/fs/DirEntry.h"
#include "tools/stream/LuFileStream.h"
#include "tools/stream/LuMemoryStream.h"

LuCacheStream::LuCacheStream(ULONG limit) : m_limit(limit ? limit : 20480), m_keepFile(0)
{
    m_memory = new LuMemoryStream(m_limit, 64);
    m_current = m_memory;
    SetBufferSize(0);
    SetWritable(TRUE);
}

LuCacheStream::LuCacheStream(const String& fileName, ULONG initialSize, ULONG limit)
    : m_fileName(fileName), m_limit(limit ? limit : 20480), m_keepFile(1)
{
    if (initialSize > m_limit)
        initialSize = m_limit;
    // Comes after the cap: with a limit of 20480, a size of 30000 becomes 20480 and 0 becomes
    // 4096.
    if (initialSize == 0)
        initialSize = 4096;
    m_memory = new LuMemoryStream(initialSize, 64);
    m_current = m_memory;
    SetBufferSize(0);
    SetWritable(TRUE);
}

LuCacheStream::~LuCacheStream()
{
    // After a failed swap the file stream and the memory stream both exist and both must go; after
    // a successful one m_current is the file stream.
    if (m_swapFile != m_current)
        delete m_swapFile;
    delete m_current;
    if (m_swapFile && !m_keepFile && m_fileName.Len())
        DirEntry(m_fileName, FSYS_STYLE_HOST).Kill();
}

void LuCacheStream::SwapOut()
{
    if (m_current == m_swapFile && m_swapFile)
        return;
    if (!m_swapFile && !m_fileName.Len())
    {
        if (m_filenameHdl.GetFunction())
            m_filenameHdl.Call(this);
        else
        {
            DirEntry temp = DirEntry(FSYS_FLAG_RELROOT).TempName();
            m_fileName = temp.GetFull(FSYS_STYLE_HOST, FALSE, FSYS_MAXFULL);
        }
    }
    const ULONG pos = m_memory->Tell();
    m_memory->Seek(0);
    if (!m_swapFile)
        m_swapFile = new LuFileStream(m_fileName, StreamReadWrite | StreamTruncate);
    // On failure the data stays in memory at its old position, and PutData learns from m_memory
    // that nothing moved.
    if (m_swapFile->GetError())
    {
        SetError(m_swapFile->GetError());
        m_memory->Seek(pos);
        return;
    }
    *m_swapFile << *m_memory;
    m_swapFile->Flush();
    delete m_memory;
    m_memory = nullptr;
    m_current = m_swapFile;
    m_current->Seek(pos);
}

const char* LuCacheStream::GetStr()
{
    Flush();
    return m_memory ? m_memory->GetData() : nullptr;
}

ULONG LuCacheStream::GetSize()
{
    Flush();
    const ULONG pos = m_current->Tell();
    const ULONG end = m_current->Seek(STREAM_SEEK_TO_END);
    m_current->Seek(pos);
    return end;
}

ULONG LuCacheStream::GetData(char* data, ULONG size)
{
    const ULONG got = m_current->Read(data, size);
    if (m_current->GetError())
        SetError(m_current->GetError());
    return got;
}

ULONG LuCacheStream::PutData(const char* data, ULONG size)
{
    // With a limit of 20480 and the position at 20000, 480 more bytes stay in memory, while 481
    // move the data out first.
    if (m_memory && m_limit < m_memory->Tell() + size)
    {
        SwapOut();
        if (m_memory)
            return 0;
    }
    const ULONG put = m_current->Write(data, size);
    if (m_current->GetError())
        SetError(m_current->GetError());
    return put;
}

ULONG LuCacheStream::SeekPos(ULONG pos)
{
    return m_current->Seek(pos);
}

void LuCacheStream::FlushData()
{
    m_current->Flush();
    if (m_memory && m_memory->GetAllocatedSize() > m_limit)
        SwapOut();
}

void LuCacheStream::SetSize(ULONG size)
{
    m_current->SetStreamSize(size);
}
