// The pool heap written as the plain walk over one doubly linked free list: the model the
// indexed free list of HeapPools must agree with, block for block.
#pragma once

#include "tools/memory/HeapPools.h"

class ReferencePools
{
public:
    static constexpr ULONG kTagSize = HeapPools::kTagSize;
    static constexpr ULONG kMinBlock = HeapPools::kMinBlock;
    static constexpr ULONG kPoolSize = HeapPools::kPoolSize;
    static constexpr ULONG kFirstBlock = HeapPools::kFirstBlock;
    static constexpr ULONG kEndMarker = HeapPools::kEndMarker;
    static constexpr ULONG kPoolSpan = HeapPools::kPoolSpan;

    struct Block;

    void* Alloc(ULONG blockSize);
    void Free(void* p);
    ULONG PoolCount() const { return m_pools; }

private:
    void Unlink(Block* b);
    void Replace(Block* old, Block* b);
    void PushFront(Block* b);

    Block* m_freeList = nullptr;
    ULONG m_pools = 0;
};
