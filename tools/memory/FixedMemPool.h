// Small fixed-size elements served from blocks of the pool's own, without a heap call per element.
#pragma once

#include "tools/Types.h"

class FixedMemPool
{
public:
    // firstCount elements in the first block; growCount in each later block (0: the pool does not grow).
    FixedMemPool(USHORT elementSize, USHORT firstCount, USHORT growCount);
    ~FixedMemPool();
    FixedMemPool(const FixedMemPool&) = delete;
    FixedMemPool& operator=(const FixedMemPool&) = delete;

    // Contents are not cleared; null when the pool is exhausted or memory is short.
    void* Alloc();
    // Null and pointers that this pool did not hand out are ignored.
    void Free(void* element);

    USHORT GetElementSize() const { return m_elementSize; }

private:
    struct PoolBlock;

    PoolBlock* NewBlock(USHORT count);

    PoolBlock* m_first = nullptr;
    USHORT m_elementSize;
    USHORT m_firstCount;
    USHORT m_growCount;
};
