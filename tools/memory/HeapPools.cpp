#include "tools/memory/HeapPools.h"

#include "os2/DosMemory.h"
#include "os2/Os2Extensions.h"

#include <algorithm>
#include <bit>

struct HeapPools::Block
{
    std::int32_t order; // free blocks: the place in the free list; in use: 1 after a free block
    USHORT size;        // bit 15: in use
    USHORT prevSize;
    // Free blocks only, the heap of their size: the first child, the next sibling, and the
    // previous sibling (the parent for a first child, null for the root).
    Block* child;
    Block* sibling;
    Block* prev;
};

namespace
{
constexpr USHORT kInUse = 0x8000;
constexpr USHORT kSizeMask = 0x7FFF;
constexpr USHORT kMarker = 0xFFFF;

using Block = HeapPools::Block;

static_assert(sizeof(Block) <= HeapPools::kMinBlock);
static_assert(HeapPools::kFirstBlock % HeapPools::kAlignment == HeapPools::kAlignment - HeapPools::kTagSize);
static_assert(HeapPools::kPoolSpan % HeapPools::kAlignment == 0);
static_assert(HeapPools::BlockSize(HeapPools::kLargeRequest - 1) + HeapPools::kMinBlock <=
              HeapPools::kPoolSpan);

Block* At(void* base, std::size_t offset)
{
    return reinterpret_cast<Block*>(static_cast<char*>(base) + offset);
}

Block* After(Block* b)
{
    return At(b, b->size & kSizeMask);
}

Block* Before(Block* b)
{
    return reinterpret_cast<Block*>(reinterpret_cast<char*>(b) - b->prevSize);
}

bool IsFree(const Block* b)
{
    return (b->size & kInUse) == 0;
}

Block* FromUser(const void* p)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(p)) - HeapPools::kTagSize);
}

// Tree keys: the order number shifted left by kClassBits, the class in the low bits.
constexpr int kClassBits = 11;
static_assert(HeapPools::kPoolSize / HeapPools::kAlignment <= 1 << kClassBits);

USHORT ClassOf(ULONG size)
{
    return static_cast<USHORT>(size / HeapPools::kAlignment);
}
} // namespace

namespace
{
// Pairing heaps on the order number. Link takes two roots and gives the root of both.
inline Block* Link(Block* a, Block* b)
{
    if (b->order < a->order)
        std::swap(a, b);
    b->sibling = a->child;
    if (a->child)
        a->child->prev = b;
    b->prev = a;
    a->child = b;
    return a;
}

// The root of the heap made of a list of siblings (first, its siblings), all detached from
// their parent: pairs from the left, then the pairs melded from the right.
inline Block* MergeSiblings(Block* first)
{
    if (!first)
        return nullptr;
    if (!first->sibling)
    {
        first->prev = nullptr;
        return first;
    }
    Block* pairs = nullptr; // melded pairs, the last first, chained through prev
    Block* a = first;
    while (a)
    {
        Block* b = a->sibling;
        a->prev = nullptr;
        a->sibling = nullptr;
        if (!b)
        {
            a->prev = pairs;
            pairs = a;
            break;
        }
        Block* rest = b->sibling;
        b->prev = nullptr;
        b->sibling = nullptr;
        Block* pair = Link(a, b);
        pair->prev = pairs;
        pairs = pair;
        a = rest;
    }
    Block* root = pairs;
    pairs = pairs->prev;
    root->prev = nullptr;
    while (pairs)
    {
        Block* next = pairs->prev;
        pairs->prev = nullptr;
        root = Link(root, pairs);
        pairs = next;
    }
    return root;
}
} // namespace

// The helpers below are inline so that they are not called through the library's symbol table.
[[gnu::always_inline]] inline std::int64_t HeapPools::KeyOf(USHORT size) const
{
    return m_roots[size] ? std::int64_t(m_roots[size]->order) * (1 << kClassBits) + size : 0;
}

// A class's key went down (a new root, or a class no longer empty): the nodes above take it
// as far as it is the least.
[[gnu::always_inline]] inline void HeapPools::LowerKey(USHORT size)
{
    const std::int64_t key = KeyOf(size);
    if (size < kSmallClasses)
    {
        m_smallKeys[size] = key;
        return;
    }
    ULONG i = kSizes + size;
    m_tree[i] = key;
    for (i >>= 1; i != 0 && m_tree[i] > key; i >>= 1)
        m_tree[i] = key;
}

// A class's key went up (its root left): the nodes that held the old key take the lesser of
// their children.
[[gnu::always_inline]] inline void HeapPools::RaiseKey(USHORT size)
{
    if (size < kSmallClasses)
    {
        m_smallKeys[size] = KeyOf(size);
        return;
    }
    ULONG i = kSizes + size;
    const std::int64_t oldKey = m_tree[i];
    std::int64_t key = KeyOf(size);
    m_tree[i] = key;
    for (; i > 1; i >>= 1)
    {
        key = std::min(key, m_tree[i ^ 1]);
        if (m_tree[i >> 1] != oldKey)
            break;
        m_tree[i >> 1] = key;
    }
}

// The class whose root comes first in list order among the classes from size up; 0 for none:
// the least of the small classes' keys from size up, of the tree's leaf and of the right
// siblings on the path up from it.
[[gnu::always_inline]] inline USHORT HeapPools::FirstFrom(USHORT size) const
{
    constexpr std::int64_t kClassMask = (1 << kClassBits) - 1;
    std::int64_t best;
    if (size < kSmallClasses)
    {
        // Only the classes that have a block, in two chains of minima.
        static_assert(kSmallClasses == 64);
        std::uint64_t bits = m_nonEmpty[0] & (~std::uint64_t(0) << size);
        std::int64_t a = m_tree[1];
        std::int64_t b = 0;
        while (bits)
        {
            a = std::min(a, m_smallKeys[std::countr_zero(bits)]);
            bits &= bits - 1;
            if (!bits)
                break;
            b = std::min(b, m_smallKeys[std::countr_zero(bits)]);
            bits &= bits - 1;
        }
        best = std::min(a, b);
    }
    else if (m_tree[1] < 0 && (m_tree[1] & kClassMask) >= size)
        best = m_tree[1]; // mostly the earliest of the larger heads is large enough
    else
    {
        ULONG i = kSizes + size;
        best = m_tree[i];
        for (; i > 1; i >>= 1)
        {
            const std::int64_t right = (i & 1) ? 0 : m_tree[i + 1];
            best = std::min(best, right);
        }
    }
    return best < 0 ? static_cast<USHORT>(best & kClassMask) : 0;
}

// The smallest class from size up that has a free block; 0 for none.
[[gnu::always_inline]] inline USHORT HeapPools::SmallestFrom(USHORT size) const
{
    const ULONG word = size / 64u;
    const std::uint64_t bits = m_nonEmpty[word] & (~std::uint64_t(0) << (size % 64));
    if (bits)
        return static_cast<USHORT>(word * 64 + static_cast<ULONG>(std::countr_zero(bits)));
    const std::uint32_t words = word + 1 < 32 ? m_nonEmptyWords & (~std::uint32_t(0) << (word + 1)) : 0;
    if (!words)
        return 0;
    const ULONG w = static_cast<ULONG>(std::countr_zero(words));
    return static_cast<USHORT>(w * 64 + static_cast<ULONG>(std::countr_zero(m_nonEmpty[w])));
}

// The order number of a block going to the head of the list.
inline std::int32_t HeapPools::NextFrontOrder()
{
    if (m_frontOrder <= kOrderFloor)
        Renumber();
    return --m_frontOrder;
}

// Gives the free blocks the order numbers -n to -1 in their list order (n free blocks), so that
// 2^31 - n more blocks can go to the head. The blocks are taken out in list order, chained
// through their sibling links, and put back.
void HeapPools::Renumber()
{
    Block* first = nullptr;
    Block* last = nullptr;
    const auto count = static_cast<std::int32_t>(m_freeBlocks);
    std::int32_t order = -count;
    for (USHORT size; (size = FirstFrom(0)) != 0;)
    {
        Block* b = m_roots[size];
        RemoveRoot(size);
        b->order = order++;
        b->sibling = nullptr;
        if (last)
            last->sibling = b;
        else
            first = b;
        last = b;
    }
    m_frontOrder = -count;
    while (first)
    {
        Block* next = first->sibling;
        Insert(first, first->order);
        first = next;
    }
}

void HeapPools::SkipOrdersForTests(ULONG count)
{
    m_frontOrder = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t(m_frontOrder) - count, kOrderFloor));
}

// Puts a free block into the heap of its size.
[[gnu::always_inline]] inline void HeapPools::Insert(Block* b, std::int32_t order)
{
    const USHORT size = ClassOf(b->size);
    b->order = order;
    b->child = nullptr;
    b->sibling = nullptr;
    b->prev = nullptr;
    ++m_freeBlocks;
    Block* root = m_roots[size];
    if (!root)
    {
        m_roots[size] = b;
        m_nonEmpty[size / 64] |= std::uint64_t(1) << (size % 64);
        m_nonEmptyWords |= std::uint32_t(1) << (size / 64);
        LowerKey(size);
        return;
    }
    if (order < root->order)
    {
        Link(b, root);
        m_roots[size] = b;
        LowerKey(size);
        return;
    }
    Link(root, b);
}

// Takes the root out of the heap of a size.
[[gnu::always_inline]] inline void HeapPools::RemoveRoot(USHORT size)
{
    Block* root = m_roots[size];
    --m_freeBlocks;
    Block* next = MergeSiblings(root->child);
    m_roots[size] = next;
    if (!next)
    {
        m_nonEmpty[size / 64] &= ~(std::uint64_t(1) << (size % 64));
        if (!m_nonEmpty[size / 64])
            m_nonEmptyWords &= ~(std::uint32_t(1) << (size / 64));
    }
    RaiseKey(size);
}

// Takes a free block out of the heap of its size (its size word must still be the one it was
// inserted with).
[[gnu::always_inline]] inline void HeapPools::Remove(Block* b)
{
    if (!b->prev)
    {
        RemoveRoot(ClassOf(b->size));
        return;
    }
    --m_freeBlocks;
    // Cut b out of its sibling list; its children become a heap of their own under the root.
    if (b->prev->child == b)
        b->prev->child = b->sibling;
    else
        b->prev->sibling = b->sibling;
    if (b->sibling)
        b->sibling->prev = b->prev;
    if (Block* rest = MergeSiblings(b->child))
        Link(m_roots[ClassOf(b->size)], rest);
}

void* HeapPools::Alloc(ULONG blockSize)
{
    return AllocDirect(blockSize);
}

void HeapPools::Free(void* p)
{
    FreeDirect(p);
}

// A block going to the head of the list becomes the front; the front before it goes into the
// heap of its size.
inline void HeapPools::PushFront(Block* b)
{
    if (m_front)
        Insert(m_front, m_front->order);
    b->order = NextFrontOrder();
    m_front = b;
}

void* HeapPools::AllocDirect(ULONG blockSize)
{
    // The front comes first in list order: first fit takes it whenever it is large enough, best
    // fit when it is tight or no heap has a block as small.
    Block* const front = m_front;
    bool fromFront;
    USHORT size = 0;
    if (blockSize == kMinBlock)
    {
        // A block whose slack is below the smallest block (32 or 48 bytes) is taken at once when
        // the walk meets it; otherwise the least slack, the first on ties.
        fromFront = front && front->size < 2 * kMinBlock;
        if (!fromFront)
        {
            const USHORT tight = ClassOf(kMinBlock);
            const Block* a = m_roots[tight];
            const Block* b = m_roots[tight + 1];
            size = !a && !b ? 0 : !a || (b && b->order < a->order) ? tight + 1 : tight;
            if (!size)
            {
                size = SmallestFrom(ClassOf(kMinBlock + 2 * kAlignment));
                fromFront = front && (!size || ClassOf(front->size) <= size);
            }
        }
    }
    else
    {
        fromFront = front && front->size >= blockSize;
        if (!fromFront)
            size = FirstFrom(ClassOf(blockSize));
    }

    if (fromFront || size)
    {
        Block* found = fromFront ? front : m_roots[size];
        const ULONG slack = found->size - blockSize;
        const std::int32_t order = found->order;
        if (!fromFront)
            RemoveRoot(size);
        if (slack >= kMinBlock)
        {
            Block* tail = At(found, blockSize);
            tail->size = static_cast<USHORT>(slack);
            tail->prevSize = static_cast<USHORT>(blockSize);
            After(tail)->prevSize = static_cast<USHORT>(slack);
            // The tail takes the found block's place: the front's stays the front.
            if (fromFront)
            {
                tail->order = order;
                m_front = tail;
            }
            else
                Insert(tail, order);
            found->size = static_cast<USHORT>(blockSize | kInUse);
        }
        else
        {
            if (fromFront)
                m_front = nullptr;
            found->size |= kInUse;
            After(found)->order = 0; // (the end marker's word is not read)
        }
        found->order = 0; // a free block has no free neighbour
        return reinterpret_cast<char*>(found) + kTagSize;
    }

    void* pool = nullptr;
    if (DosAllocMem(&pool, kPoolSize,
                    PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_EXT_UNCLEARED | PAG_EXT_UNGUARDED) != 0)
        return nullptr;
    ++m_pools;
    Block* first = At(pool, kFirstBlock);
    first->order = 0;
    first->size = static_cast<USHORT>(blockSize | kInUse);
    first->prevSize = 0;
    Block* rest = At(first, blockSize);
    rest->size = static_cast<USHORT>(kPoolSpan - blockSize);
    rest->prevSize = static_cast<USHORT>(blockSize);
    Block* end = At(pool, kEndMarker);
    end->size = kMarker;
    end->prevSize = rest->size;
    PushFront(rest);
    return reinterpret_cast<char*>(first) + kTagSize;
}

void HeapPools::FreeDirect(void* p)
{
    Block* b = FromUser(p);
    b->size &= kSizeMask;
    bool merged = false;
    bool atFront = false; // the result takes the front's place
    std::int32_t order = 0;
    // A block merged into the one before it keeps that block's place in the list.
    if (b->order != 0)
    {
        Block* before = Before(b);
        {
            order = before->order;
            if (before == m_front)
            {
                m_front = nullptr;
                atFront = true;
            }
            else
                Remove(before);
            before->size = static_cast<USHORT>(before->size + b->size);
            b = before;
            merged = true;
        }
    }
    // Merged with the block after it, the result takes that block's place. (When that block
    // was the merged block's next in the list, both places are the same.)
    Block* next = After(b);
    if (next->size != kMarker && IsFree(next))
    {
        order = next->order;
        atFront = next == m_front;
        if (atFront)
            m_front = nullptr;
        else
            Remove(next);
        b->size = static_cast<USHORT>(b->size + next->size);
        merged = true;
    }

    if (!merged)
    {
        next->order = 1;
        PushFront(b);
        return;
    }
    if (b->size >= kPoolSpan)
    {
        --m_pools;
        DosFreeMem(reinterpret_cast<char*>(b) - kFirstBlock);
        return;
    }
    if (atFront)
    {
        b->order = order;
        m_front = b;
    }
    else
        Insert(b, order);
    Block* after = After(b);
    after->prevSize = b->size;
    after->order = 1;
}

ULONG HeapPools::BlockSizeOf(const void* p)
{
    return FromUser(p)->size & kSizeMask;
}

bool HeapPools::IsInUse(const void* p)
{
    const Block* b = FromUser(p);
    return b->size != kMarker && (b->size & kInUse) != 0;
}

ULONG HeapPools::PoolOffsetOf(const void* p)
{
    ULONG offset = kFirstBlock;
    for (Block* b = FromUser(p); b->prevSize != 0; b = Before(b))
        offset += b->prevSize;
    return offset;
}

// Walks the whole pool of a block: back to the first block, then forward to the end marker.
bool HeapPools::CheckPool(const Block* anyBlock) const
{
    Block* b = const_cast<Block*>(anyBlock);
    for (ULONG steps = 0; b->prevSize != 0; ++steps)
    {
        if (steps > kPoolSpan / kMinBlock || b->prevSize % kAlignment != 0)
            return false;
        b = Before(b);
    }
    const auto base = reinterpret_cast<std::uintptr_t>(b) - kFirstBlock;
    if (base % 4096 != 0)
        return false;
    ULONG offset = kFirstBlock;
    USHORT prevSize = 0;
    bool prevFree = false;
    while (offset < kEndMarker)
    {
        const Block* cur = At(reinterpret_cast<void*>(base), offset);
        const ULONG size = cur->size & kSizeMask;
        if (cur->prevSize != prevSize || size < kMinBlock || size % kAlignment != 0 ||
            (prevFree && IsFree(cur)) || (!IsFree(cur) && cur->order != (prevFree ? 1 : 0)))
            return false;
        prevFree = IsFree(cur);
        prevSize = static_cast<USHORT>(size);
        offset += size;
    }
    const Block* end = At(reinterpret_cast<void*>(base), kEndMarker);
    return offset == kEndMarker && end->size == kMarker && end->prevSize == prevSize;
}

// Walks the heap of a size without a stack (back up through the prev links): at each block its
// list of children (links, each after the block in list order), its size, order and pool.
bool HeapPools::CheckHeap(USHORT size, ULONG limit, Census& census) const
{
    const Block* b = m_roots[size];
    if (b && (b->prev || b->sibling))
        return false;
    while (b)
    {
        if (census.freeBlocks > limit || !IsFree(b) || ClassOf(b->size) != size || b->order < m_frontOrder ||
            b->order >= 0 || (m_front && b->order <= m_front->order) || b == m_front || !CheckPool(b))
            return false;
        ++census.freeBlocks;
        census.freeBytes += b->size;
        ULONG children = 0;
        for (const Block *c = b->child, *prev = b; c; prev = c, c = c->sibling)
            if (++children > limit || c->prev != prev || c->order <= b->order)
                return false;
        if (b->child)
        {
            b = b->child;
            continue;
        }
        // On to the next sibling of b or of its nearest ancestor that has one.
        while (b && !b->sibling)
        {
            const Block* up = b->prev;
            while (up && up->sibling == b)
            {
                b = up;
                up = b->prev;
            }
            b = up;
        }
        if (b)
            b = b->sibling;
    }
    return true;
}

HeapPools::Census HeapPools::Check() const
{
    Census census{true, 0, 0};
    const ULONG limit = m_pools * (kPoolSpan / kMinBlock);
    for (USHORT size = 0; size < kSizes && census.sound; ++size)
    {
        const bool nonEmpty = (m_nonEmpty[size / 64] >> (size % 64)) & 1;
        const std::int64_t key = size < kSmallClasses ? m_smallKeys[size] : m_tree[kSizes + size];
        if (nonEmpty != (m_roots[size] != nullptr) || key != KeyOf(size) ||
            (size < kSmallClasses && m_tree[kSizes + size] != 0) ||
            ((m_nonEmptyWords >> (size / 64)) & 1) != (m_nonEmpty[size / 64] != 0) ||
            !CheckHeap(size, limit, census))
            census.sound = false;
    }
    if (census.freeBlocks != m_freeBlocks)
        census.sound = false;
    if (m_front)
    {
        if (!IsFree(m_front) || m_front->order < m_frontOrder || m_front->order >= 0 || !CheckPool(m_front))
            census.sound = false;
        ++census.freeBlocks;
        census.freeBytes += m_front->size;
    }
    for (ULONG i = 1; i < kSizes && census.sound; ++i)
        if (m_tree[i] != std::min(m_tree[2 * i], m_tree[2 * i + 1]))
            census.sound = false;
    return census;
}
