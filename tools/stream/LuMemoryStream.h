// A stream over a memory block: either a block of its own that grows by a resize step, or a
// block that the caller lends.
//
// The allocated size it reports grows exactly by the resize step (or by what a write needs
// beyond it); the block underneath grows geometrically, so that a long run of small writes costs
// time in proportion to the data and not to its square.
#pragma once

#include "tools/Types.h"
#include "tools/stream/LuStream.h"

class LuMemoryStream : public LuStream
{
public:
    // Lends the caller's block: the whole block is data; unbuffered; writable exactly when the
    // mode has StreamWrite.
    LuMemoryStream(char* block, ULONG size, StreamMode mode);
    // A growable block of its own; a resize step of 0 makes its size fixed.
    LuMemoryStream(ULONG initialSize, ULONG resizeStep);
    ~LuMemoryStream() override;

    // Switches to the given block; returns the previous block when the stream did not own it.
    char* SetBuffer(char* block, ULONG size, BYTE own, ULONG endOfData);
    // Hands the owned block over to the caller (none when the block was lent) and starts empty.
    char* SwitchBuffer(ULONG initialSize, ULONG resizeStep);

    // The block, after the buffer was written into it.
    const char* GetData();
    operator const char*() { return GetData(); }

    ULONG GetAllocatedSize() const { return m_size; }
    ULONG GetEndOfData() const { return m_endOfData; }
    ULONG GetResizeStep() const { return m_resizeStep; }
    BYTE IsOwner() const { return m_own; }

protected:
    ULONG GetData(char* data, ULONG size) override;
    ULONG PutData(const char* data, ULONG size) override;
    ULONG SeekPos(ULONG pos) override;
    void FlushData() override;
    void SetSize(ULONG size) override;

public:
    USHORT IsA() const override;

protected:
    // AllocateMemory replaces the block pointer with a new block of n bytes (none on failure);
    // FreeMemory frees the block the pointer holds.
    virtual BOOL AllocateMemory(ULONG size);
    virtual BOOL ReAllocateMemory(LONG delta);
    virtual void FreeMemory();

    // For derived streams that allocate their own kind of block after construction.
    void SetAllocated(ULONG size)
    {
        m_size = size;
        m_capacity = size;
    }
    void ForgetBlock()
    {
        m_buf = nullptr;
        m_size = 0;
        m_capacity = 0;
        m_endOfData = 0;
        m_pos = 0;
    }
    char* GetBlock() const { return m_buf; }
    void SetBlock(char* block) { m_buf = block; }

private:
    friend class LuStream;

    static ULONG NormalizeStep(ULONG step) { return (step >= 1 && step < 16) ? 16 : step; }
    void ZeroSkipped(ULONG newEnd);

    // The device operations themselves (tools/stream/MemoryDevice.h). The virtual ones run them
    // with Exact false; the buffer protocol runs them directly, with Exact true, on a stream whose
    // type is exactly LuMemoryStream, where every virtual call would land on this class anyway.
    template <bool Exact> ULONG GetBytes(char* data, ULONG size);
    template <bool Exact> ULONG PutBytes(const char* data, ULONG size);
    template <bool Exact> ULONG SeekBytes(ULONG pos);
    template <bool Exact> BOOL Resize(LONG delta);
    // SeekBytes(pos) and then PutBytes or GetBytes: the buffer's write-back and refill.
    void WriteBackAt(ULONG pos, const char* data, ULONG size);
    ULONG RefillFrom(ULONG pos, char* data, ULONG size);
    [[gnu::noinline]] void WriteBackSlowly(ULONG pos, const char* data, ULONG size);
    [[gnu::noinline]] ULONG RefillSlowly(ULONG pos, char* data, ULONG size);

    ULONG m_size;       // allocated size as the stream reports it
    ULONG m_resizeStep; // 0: fixed size
    ULONG m_pos;
    ULONG m_endOfData;
    char* m_buf;
    BYTE m_own;
    ULONG m_capacity; // bytes the block really holds, at least m_size
};
