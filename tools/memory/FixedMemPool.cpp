#include "tools/memory/FixedMemPool.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

// A block header followed by its elements. A free element's first 16 bits hold the index of the next
// free element of its block; the index equal to the element count ends the list.
struct FixedMemPool::PoolBlock
{
    ULONG m_areaSize;
    USHORT m_elementCount;
    USHORT m_freeCount;
    USHORT m_firstFree;
    PoolBlock* m_next;

    BYTE* Area() { return reinterpret_cast<BYTE*>(this) + kHeaderSize; }
    static const std::size_t kHeaderSize;
};

// Elements start on a 16-byte boundary after the header.
const std::size_t FixedMemPool::PoolBlock::kHeaderSize = (sizeof(PoolBlock) + 15) & ~std::size_t(15);

namespace
{

USHORT ElementSize(USHORT size)
{
    if (size <= 2)
        return 2;
    if (size <= 4)
        return 4;
    // Sizes near the top of the range stay the largest multiple of 4 that fits.
    ULONG rounded = (ULONG(size) + 3) & ~ULONG(3);
    return static_cast<USHORT>(rounded > 0xFFFC ? 0xFFFC : rounded);
}

USHORT GetLink(const BYTE* element)
{
    USHORT link;
    std::memcpy(&link, element, sizeof link);
    return link;
}

void SetLink(BYTE* element, USHORT link)
{
    std::memcpy(element, &link, sizeof link);
}

} // namespace

FixedMemPool::FixedMemPool(USHORT elementSize, USHORT firstCount, USHORT growCount)
    : m_elementSize(ElementSize(elementSize)), m_firstCount(firstCount ? firstCount : 1),
      m_growCount(growCount)
{
}

FixedMemPool::~FixedMemPool()
{
    for (PoolBlock* block = m_first; block;)
    {
        PoolBlock* next = block->m_next;
        ::operator delete(block);
        block = next;
    }
}

FixedMemPool::PoolBlock* FixedMemPool::NewBlock(USHORT count)
{
    ULONG area = ULONG(m_elementSize) * count;
    void* memory = ::operator new(PoolBlock::kHeaderSize + area, std::nothrow);
    if (!memory)
        return nullptr;
    auto* block = new (memory) PoolBlock{area, count, static_cast<USHORT>(count - 1), 1, nullptr};
    BYTE* element = block->Area();
    for (ULONG i = 0; i < count; ++i, element += m_elementSize)
        SetLink(element, static_cast<USHORT>(i + 1));
    return block;
}

void* FixedMemPool::Alloc()
{
    if (!m_first)
    {
        m_first = NewBlock(m_firstCount);
        return m_first ? m_first->Area() : nullptr;
    }
    for (PoolBlock* block = m_first; block; block = block->m_next)
    {
        if (block->m_freeCount)
        {
            BYTE* element = block->Area() + ULONG(block->m_firstFree) * m_elementSize;
            block->m_firstFree = GetLink(element);
            --block->m_freeCount;
            return element;
        }
    }
    if (!m_growCount)
        return nullptr;
    PoolBlock* block = NewBlock(m_growCount);
    if (!block)
        return nullptr;
    block->m_next = m_first->m_next;
    m_first->m_next = block;
    return block->Area();
}

void FixedMemPool::Free(void* element)
{
    if (!element)
        return;
    auto address = reinterpret_cast<std::uintptr_t>(element);
    PoolBlock* prev = nullptr;
    for (PoolBlock* block = m_first; block; prev = block, block = block->m_next)
    {
        auto area = reinterpret_cast<std::uintptr_t>(block->Area());
        if (address < area || address >= area + block->m_areaSize)
            continue;
        if ((address - area) % m_elementSize || block->m_freeCount == block->m_elementCount)
            return;
        USHORT index = static_cast<USHORT>((address - area) / m_elementSize);
        SetLink(static_cast<BYTE*>(element), block->m_firstFree);
        block->m_firstFree = index;
        ++block->m_freeCount;
        if (block == m_first)
            return;
        // Unlink; a block with room goes to the second place so that the next allocation finds it early.
        prev->m_next = block->m_next;
        if (block->m_freeCount == block->m_elementCount)
            ::operator delete(block);
        else
        {
            block->m_next = m_first->m_next;
            m_first->m_next = block;
        }
        return;
    }
}
