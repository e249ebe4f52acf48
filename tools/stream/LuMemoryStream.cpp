/*
 * Keeps the memory block that a stream uses as its device: obtains it, borrows it, swaps it,
 * resizes it and frees it. The buffer of the base stream moves bytes to and from the block through
 * GetBytes, PutBytes and SeekBytes. SetBuffer and SwitchBuffer write that buffer out before they
 * change blocks, because its bytes belong to the old one. Blocks come and go through the virtual
 * AllocateMemory and FreeMemory, which work on m_buf, so a derived stream can supply another kind
 * of memory.
 */
#include "tools/stream/LuMemoryStream.h"

#include <algorithm>
#include <cstring>

#include "tools/memory/Heap.h"
#include "tools/stream/MemoryDevice.h"

namespace
{
constexpr USHORT MEMORY_STREAM_BUFFER = 64;
} // namespace

LuMemoryStream::LuMemoryStream(char* block, ULONG size, StreamMode mode)
    : m_size(size), m_resizeStep(0), m_pos(0), m_endOfData(size), m_buf(block), m_own(0), m_capacity(size)
{
    SetWritable((mode & StreamWrite) != 0);
    SetBufferSize(0);
}

LuMemoryStream::LuMemoryStream(ULONG initialSize, ULONG resizeStep)
    : m_size(0), m_resizeStep(NormalizeStep(resizeStep)), m_pos(0), m_endOfData(0), m_buf(nullptr), m_own(1),
      m_capacity(0)
{
    SetWritable(TRUE);
    if (initialSize)
    {
        if (AllocateMemory(initialSize))
            SetAllocated(initialSize);
        else
            SetError(ERRCODE_OUT_OF_MEMORY);
    }
    SetBufferSize(MEMORY_STREAM_BUFFER);
}

// An owned block is freed without a flush, since the buffered bytes would die with it; a lent
// block outlives the stream and must receive them.
LuMemoryStream::~LuMemoryStream()
{
    if (m_buf)
    {
        if (m_own)
            FreeMemory();
        else
            Flush();
    }
}

char* LuMemoryStream::SetBuffer(char* block, ULONG size, BYTE own, ULONG endOfData)
{
    SetBufferSize(0);
    Seek(0);
    char* previous = m_own ? nullptr : m_buf;
    // The comparison lets a caller pass the stream's own block back, for instance with another
    // size, without losing it.
    if (m_own && m_buf && m_buf != block)
        FreeMemory();
    m_buf = block;
    m_size = size;
    m_capacity = size;
    m_pos = 0;
    m_resizeStep = 0;
    m_own = own;
    m_endOfData = std::min(size, endOfData);
    ResetError();
    return previous;
}

char* LuMemoryStream::SwitchBuffer(ULONG initialSize, ULONG resizeStep)
{
    // The bytes still buffered must reach the old block before its pointer goes to the caller.
    // ForgetBlock then drops the pointer without freeing it.
    Flush();
    char* previous = m_own ? m_buf : nullptr;
    // The stream and its buffer start over at position 0 on no block.
    SetBufferSize(0);
    ForgetBlock();
    SyncLuStream(0);
    m_resizeStep = NormalizeStep(resizeStep);
    m_own = 1;
    SetWritable(TRUE);
    ResetError();
    if (initialSize)
    {
        if (AllocateMemory(initialSize))
            SetAllocated(initialSize);
        else
            SetError(ERRCODE_OUT_OF_MEMORY);
    }
    SetBufferSize(MEMORY_STREAM_BUFFER);
    return previous;
}

const char* LuMemoryStream::GetData()
{
    Flush();
    return m_buf;
}

ULONG LuMemoryStream::GetData(char* data, ULONG size)
{
    return GetBytes<false>(data, size);
}

ULONG LuMemoryStream::PutData(const char* data, ULONG size)
{
    return PutBytes<false>(data, size);
}

ULONG LuMemoryStream::SeekPos(ULONG pos)
{
    return SeekBytes<false>(pos);
}

void LuMemoryStream::WriteBackSlowly(ULONG pos, const char* data, ULONG size)
{
    SeekBytes<true>(pos);
    PutBytes<true>(data, size);
}

ULONG LuMemoryStream::RefillSlowly(ULONG pos, char* data, ULONG size)
{
    SeekBytes<true>(pos);
    return GetBytes<true>(data, size);
}

void LuMemoryStream::FlushData() {}

void LuMemoryStream::SetSize(ULONG size)
{
    // The difference is taken in 64 bits and must fit a LONG: growing from 0 to 3000000000 in one
    // step is refused with the error.
    long long delta = (long long)size - m_size;
    if (delta < INT32_MIN || delta > INT32_MAX || !ReAllocateMemory(static_cast<LONG>(delta)))
        SetError(ERRCODE_OUT_OF_MEMORY);
}

USHORT LuMemoryStream::IsA() const
{
    return ID_MEMORYSTREAM;
}

// No new-handler retry: a failed allocation is the stream's error, not the process's.
BOOL LuMemoryStream::AllocateMemory(ULONG size)
{
    SetBlock(static_cast<char*>(LuMemAlloc(size, LU_MEM_NOHANDLER)));
    return m_buf != nullptr;
}

void LuMemoryStream::FreeMemory()
{
    LuMemFree(m_buf);
}

// Changes the reported size by delta. Growth within the capacity only moves m_size; other changes
// copy into a new block, so pointers from GetData go stale. On failure the old block and sizes
// stay.
BOOL LuMemoryStream::ReAllocateMemory(LONG delta)
{
    long long wanted = (long long)m_size + delta;
    if (wanted < 0 || wanted > 0xFFFFFFFFll)
        return FALSE;
    ULONG newSize = static_cast<ULONG>(wanted);
    if (newSize == 0)
    {
        if (m_own && m_buf)
            FreeMemory();
        ForgetBlock();
        return TRUE;
    }
    if (newSize > m_size && newSize <= m_capacity)
    {
        m_size = newSize;
        return TRUE;
    }

    ULONG newCapacity = newSize;
    if (newSize > m_size)
    {
        // With size and capacity 1000, a delta of 24 gives size 1024 and capacity 2000. The 64-bit
        // product cannot wrap and is capped at the largest ULONG.
        unsigned long long doubled = (unsigned long long)m_capacity * 2;
        newCapacity =
            static_cast<ULONG>(std::max<unsigned long long>(newSize, std::min(doubled, 0xFFFFFFFFull)));
    }
    char* old = m_buf;
    BYTE ownedOld = m_own;
    if (!AllocateMemory(newCapacity))
    {
        // Doubling may ask for more than there is; the exact size may still be there.
        if (newCapacity == newSize || !AllocateMemory(newSize))
        {
            m_buf = old;
            return FALSE;
        }
        newCapacity = newSize;
    }
    char* fresh = m_buf;
    if (old)
        std::memcpy(fresh, old, std::min(m_size, newSize));
    if (newSize < m_size)
    {
        if (m_pos > newSize)
            m_pos = 0;
        if (m_endOfData > newSize)
            m_endOfData = newSize;
    }
    if (old && ownedOld)
    {
        // FreeMemory frees what m_buf points to, so the old block is put back there for the call.
        m_buf = old;
        FreeMemory();
    }
    m_buf = fresh;
    // A block the stream allocated is its own, also when it replaces a lent one.
    m_own = 1;
    m_size = newSize;
    m_capacity = newCapacity;
    return TRUE;
}
