#include "tools/memory/HeapPools.h"

#include "os2/DosMemory.h"
#include "os2/Os2Extensions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

struct HeapPools::Block
{
    std::uint32_t place; // free blocks: the place in the free list; in use: 1 after a free block
    USHORT size;         // bit 15: in use
    USHORT prevSize;
};

// Largest and smallest sizes below 16 entries of the level beneath (0 and kNoSize: none).
struct alignas(64) HeapPools::Node
{
    USHORT max[HeapPools::kFanOut];
    USHORT min[HeapPools::kFanOut];
};

namespace
{
constexpr USHORT kInUse = 0x8000;
constexpr USHORT kSizeMask = 0x7FFF;
constexpr USHORT kMarker = 0xFFFF;
constexpr USHORT kNoSize = 0x7FFF; // the smallest size of an empty node: above every block
constexpr ULONG kNone = ~ULONG(0);
constexpr ULONG kFanOut = 16;
// Best fit takes a block at once when its slack is below the smallest block.
constexpr USHORT kTight = 2 * HeapPools::kMinBlock - HeapPools::kAlignment;
// The most free blocks a pool can hold: free blocks never lie side by side.
constexpr ULONG kFreePerPool = (HeapPools::kPoolSpan + HeapPools::kMinBlock) / (2 * HeapPools::kMinBlock);
constexpr ULONG kLeastActive = 256;

using Block = HeapPools::Block;

static_assert(sizeof(Block) <= HeapPools::kMinBlock);
static_assert(HeapPools::kFirstBlock % HeapPools::kAlignment == HeapPools::kAlignment - HeapPools::kTagSize);
static_assert(HeapPools::kPoolSpan % HeapPools::kAlignment == 0);
static_assert(HeapPools::BlockSize(HeapPools::kLargeRequest - 1) + HeapPools::kMinBlock <=
              HeapPools::kPoolSpan);
static_assert(HeapPools::kPoolSpan < kNoSize);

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

ULONG CeilDiv(ULONG a, ULONG b)
{
    return (a + b - 1) / b;
}

// Tree levels over n places, the sizes included: the top level has at most 16 entries.
ULONG LevelsFor(ULONG places)
{
    ULONG levels = 1;
    for (ULONG entries = places; entries > kFanOut; entries = CeilDiv(entries, kFanOut))
        ++levels;
    return levels;
}

// Entries of level k over n places (level 0: the places).
ULONG EntriesAt(ULONG places, ULONG level)
{
    ULONG entries = places;
    for (ULONG k = 0; k < level; ++k)
        entries = CeilDiv(entries, kFanOut);
    return entries;
}

// Sixteen sizes at a time (all below 0x8000, so signed lanes compare them). Changed lanes are
// stored as whole rows, so that the next row read finds them at once.
#ifdef __SSE2__
struct Row
{
    __m128i lo, hi;
};

inline Row Load(const USHORT* v)
{
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(v)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(v) + 1)};
}

inline void Store(USHORT* v, Row r)
{
    _mm_store_si128(reinterpret_cast<__m128i*>(v), r.lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(v) + 1, r.hi);
}

// One lane set in each row.
alignas(16) constexpr std::array<std::array<USHORT, kFanOut>, kFanOut> kLanes = []
{
    std::array<std::array<USHORT, kFanOut>, kFanOut> lanes{};
    for (ULONG i = 0; i < kFanOut; ++i)
        lanes[i][i] = 0xFFFF;
    return lanes;
}();

inline Row Put(Row r, ULONG lane, __m128i x)
{
    const Row at = Load(kLanes[lane].data());
    return {_mm_or_si128(_mm_andnot_si128(at.lo, r.lo), _mm_and_si128(at.lo, x)),
            _mm_or_si128(_mm_andnot_si128(at.hi, r.hi), _mm_and_si128(at.hi, x))};
}

inline __m128i Splat(USHORT value)
{
    return _mm_set1_epi16(static_cast<short>(value));
}

inline unsigned Mask(__m128i lo, __m128i hi)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
}

// Lanes of at least size.
inline unsigned AtLeast(Row r, USHORT size)
{
    const __m128i t = _mm_set1_epi16(static_cast<short>(size - 1));
    return Mask(_mm_cmpgt_epi16(r.lo, t), _mm_cmpgt_epi16(r.hi, t));
}

// Lanes of at most size; of sizes: lanes of 0 are empty places, not sizes.
inline unsigned AtMost(Row r, USHORT size)
{
    const __m128i t = _mm_set1_epi16(static_cast<short>(size + 1));
    return Mask(_mm_cmpgt_epi16(t, r.lo), _mm_cmpgt_epi16(t, r.hi));
}

inline unsigned AtMostOfSizes(Row r, USHORT size)
{
    const __m128i t = _mm_set1_epi16(static_cast<short>(size + 1));
    const __m128i zero = _mm_setzero_si128();
    return Mask(_mm_and_si128(_mm_cmpgt_epi16(t, r.lo), _mm_cmpgt_epi16(r.lo, zero)),
                _mm_and_si128(_mm_cmpgt_epi16(t, r.hi), _mm_cmpgt_epi16(r.hi, zero)));
}

// The largest lane of one row and the smallest of another, together: the smallest is taken as
// the largest of 0x7FFF - value.
inline void LargestAndSmallest(Row big, Row small, USHORT& largest, USHORT& smallest)
{
    const __m128i a = _mm_max_epi16(big.lo, big.hi);
    const __m128i b = _mm_xor_si128(_mm_min_epi16(small.lo, small.hi), Splat(kNoSize));
    __m128i m = _mm_max_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    m = _mm_max_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    m = _mm_max_epi16(m, _mm_srli_epi32(m, 16));
    largest = static_cast<USHORT>(_mm_cvtsi128_si32(m));
    smallest = static_cast<USHORT>(kNoSize ^ _mm_extract_epi16(m, 4));
}

// The same over places: empty ones (0) are no smallest size.
inline void LargestAndSmallestOfSizes(Row r, USHORT& largest, USHORT& smallest)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i none = Splat(kNoSize);
    const Row small{_mm_or_si128(r.lo, _mm_and_si128(_mm_cmpeq_epi16(r.lo, zero), none)),
                    _mm_or_si128(r.hi, _mm_and_si128(_mm_cmpeq_epi16(r.hi, zero), none))};
    LargestAndSmallest(r, small, largest, smallest);
}

// The largest lane but one (all lanes at least 0).
inline USHORT LargestOfOthers(Row r, ULONG lane)
{
    const Row at = Load(kLanes[lane].data());
    __m128i m = _mm_max_epi16(_mm_andnot_si128(at.lo, r.lo), _mm_andnot_si128(at.hi, r.hi));
    m = _mm_max_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_max_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    m = _mm_max_epi16(m, _mm_shufflelo_epi16(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<USHORT>(_mm_cvtsi128_si32(m));
}

inline USHORT Smallest(Row r)
{
    __m128i m = _mm_min_epi16(r.lo, r.hi);
    m = _mm_min_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_min_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    m = _mm_min_epi16(m, _mm_shufflelo_epi16(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<USHORT>(_mm_cvtsi128_si32(m));
}

// The smallest size of a row of places: empty ones (0) are none (kNoSize when all are).
inline USHORT SmallestOfSizes(Row r)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i none = Splat(kNoSize);
    return Smallest({_mm_or_si128(r.lo, _mm_and_si128(_mm_cmpeq_epi16(r.lo, zero), none)),
                     _mm_or_si128(r.hi, _mm_and_si128(_mm_cmpeq_epi16(r.hi, zero), none))});
}
#else
struct Row
{
    USHORT v[kFanOut];
};

inline Row Load(const USHORT* v)
{
    Row r;
    std::copy(v, v + kFanOut, r.v);
    return r;
}

inline void Store(USHORT* v, const Row& r)
{
    std::copy(r.v, r.v + kFanOut, v);
}

inline USHORT Splat(USHORT value)
{
    return value;
}

inline Row Put(Row r, ULONG lane, USHORT value)
{
    r.v[lane] = value;
    return r;
}

inline unsigned AtLeast(const Row& r, USHORT size)
{
    unsigned mask = 0;
    for (ULONG i = 0; i < kFanOut; ++i)
        mask |= unsigned(r.v[i] >= size) << i;
    return mask;
}

inline unsigned AtMost(const Row& r, USHORT size)
{
    unsigned mask = 0;
    for (ULONG i = 0; i < kFanOut; ++i)
        mask |= unsigned(r.v[i] <= size) << i;
    return mask;
}

inline unsigned AtMostOfSizes(const Row& r, USHORT size)
{
    unsigned mask = 0;
    for (ULONG i = 0; i < kFanOut; ++i)
        mask |= unsigned(r.v[i] <= size && r.v[i] != 0) << i;
    return mask;
}

inline USHORT Smallest(const Row& r)
{
    return *std::min_element(r.v, r.v + kFanOut);
}

inline USHORT LargestOfOthers(Row r, ULONG lane)
{
    r.v[lane] = 0;
    return *std::max_element(r.v, r.v + kFanOut);
}

inline void LargestAndSmallest(const Row& big, const Row& small, USHORT& largest, USHORT& smallest)
{
    largest = *std::max_element(big.v, big.v + kFanOut);
    smallest = Smallest(small);
}

inline void LargestAndSmallestOfSizes(const Row& r, USHORT& largest, USHORT& smallest)
{
    largest = *std::max_element(r.v, r.v + kFanOut);
    smallest = kNoSize;
    for (USHORT v : r.v)
        smallest = std::min<USHORT>(smallest, v == 0 ? kNoSize : v);
}

inline USHORT SmallestOfSizes(const Row& r)
{
    USHORT largest;
    USHORT smallest;
    LargestAndSmallestOfSizes(r, largest, smallest);
    return smallest;
}
#endif
} // namespace

// A place's block became smaller, or left (size 0). Every level holds the largest size below
// each entry exactly: each row's largest is worked out again up to the top (without a branch on
// where it stops changing, which is as likely at one level as at another). The first level
// holds the smallest size exactly as well; the levels above it hold bounds of it that take in
// every size that comes but stay as they are when sizes go: a search that finds one out of date
// sets it right.
[[gnu::always_inline]] inline void HeapPools::ShrinkPlace(ULONG place, USHORT size)
{
    ULONG n = place / kFanOut;
    const Row row = Put(Load(m_sizes + n * kFanOut), place % kFanOut, Splat(size));
    Store(m_sizes + n * kFanOut, row);
    USHORT largest;
    USHORT smallest;
    LargestAndSmallestOfSizes(row, largest, smallest);
    Node* node = &m_nodes[1][n / kFanOut];
    ULONG lane = n % kFanOut;
    node->min[lane] = smallest;
    for (ULONG k = 1;;)
    {
        if (k + 1 < m_levels)
        {
            // (From the row as read, without the lane: a read of the stored lane would wait.)
            const USHORT others = LargestOfOthers(Load(node->max), lane);
            node->max[lane] = largest;
            largest = std::max(largest, others);
        }
        else
            node->max[lane] = largest;
        if (++k == m_levels)
            break;
        n /= kFanOut;
        node = &m_nodes[k][n / kFanOut];
        lane = n % kFanOut;
        node->min[lane] = std::min(node->min[lane], smallest);
    }
}

// A place's block became larger (it was not empty): each level takes in the largest; the
// smallest of the first level is worked out again only when the old size was the smallest, and
// the bounds above stay as they are.
[[gnu::always_inline]] inline void HeapPools::GrowPlace(ULONG place, USHORT size)
{
    ULONG n = place / kFanOut;
    const USHORT old = m_sizes[place];
    const Row row = Put(Load(m_sizes + n * kFanOut), place % kFanOut, Splat(size));
    Store(m_sizes + n * kFanOut, row);
    USHORT& smallest = m_nodes[1][n / kFanOut].min[n % kFanOut];
    if (smallest == old)
        smallest = SmallestOfSizes(row);
    for (ULONG k = 1; k < m_levels; ++k, n /= kFanOut)
    {
        USHORT& largest = m_nodes[k][n / kFanOut].max[n % kFanOut];
        largest = std::max(largest, size);
    }
}

// An empty place takes a block of the given size: every level takes it in, exactly, without
// working out a row's largest and smallest again.
[[gnu::always_inline]] inline void HeapPools::FillPlace(ULONG place, USHORT size)
{
    ULONG n = place / kFanOut;
    Store(m_sizes + n * kFanOut, Put(Load(m_sizes + n * kFanOut), place % kFanOut, Splat(size)));
    for (ULONG k = 1; k < m_levels; ++k, n /= kFanOut)
    {
        Node& node = m_nodes[k][n / kFanOut];
        const ULONG lane = n % kFanOut;
        node.max[lane] = std::max(node.max[lane], size);
        node.min[lane] = std::min(node.min[lane], size);
    }
}

// The node n of level k held no size as small as its bound promised: the bound in the level
// above becomes exact.
inline void HeapPools::Tighten(ULONG k, ULONG n)
{
    m_nodes[k + 1][n / kFanOut].min[n % kFanOut] = Smallest(Load(m_nodes[k][n].min));
}

// The first place whose block has at least size bytes; kNone for none. Down from the top, the
// first lane whose largest size admits the size: the largest sizes are exact, so the descent
// never turns back.
[[gnu::always_inline]] inline ULONG HeapPools::FirstAtLeast(USHORT size)
{
    const unsigned mask = AtLeast(Load(m_nodes[m_levels - 1][0].max), size);
    if (!mask)
        return kNone;
    ULONG n = static_cast<ULONG>(std::countr_zero(mask));
    for (ULONG k = m_levels - 1; --k > 0;)
        n = n * kFanOut + static_cast<ULONG>(std::countr_zero(AtLeast(Load(m_nodes[k][n].max), size)));
    return n * kFanOut + static_cast<ULONG>(std::countr_zero(AtLeast(Load(m_sizes + n * kFanOut), size)));
}

// The first place whose block has at most size bytes; kNone for none. Down from the top, the
// first lane whose bound admits the size; a node that holds nothing of it after all has its
// bound set right, and the search goes on with the next lane above.
[[gnu::always_inline]] inline ULONG HeapPools::FirstAtMost(USHORT size)
{
    const ULONG top = m_levels - 1;
    unsigned masks[kMaxLevels];
    ULONG k = top;
    ULONG n = 0;
    unsigned mask = AtMost(Load(m_nodes[k][0].min), size);
    for (;;)
    {
        if (!mask)
        {
            if (k == top)
                return kNone;
            Tighten(k, n);
            ++k;
            n /= kFanOut;
            mask = masks[k] & (masks[k] - 1);
            continue;
        }
        n = n * kFanOut + static_cast<ULONG>(std::countr_zero(mask));
        if (k == 1)
            break;
        masks[k] = mask;
        --k;
        mask = AtMost(Load(m_nodes[k][n].min), size);
    }
    // The first level is exact: row n has such a size.
    return n * kFanOut +
           static_cast<ULONG>(std::countr_zero(AtMostOfSizes(Load(m_sizes + n * kFanOut), size)));
}

// The front goes into the tree at its place.
[[gnu::always_inline]] inline void HeapPools::FlushFront()
{
    if (Block* front = m_front)
    {
        m_front = nullptr;
        m_blocks[front->place] = front;
        FillPlace(front->place, front->size); // the front's place is empty in the tree
    }
}

// A block pushed at the head of the list becomes the front, at the place before the first
// (there is one); the front before it goes into the tree.
[[gnu::always_inline]] inline void HeapPools::PushFrontBefore(Block* b)
{
    FlushFront();
    b->place = --m_first;
    m_front = b;
    ++m_freeBlocks;
}

// The same when the places before the first may have run out.
[[gnu::always_inline]] inline void HeapPools::PushFront(Block* b)
{
    if (m_first == 0)
        LayOut(m_capacity, nullptr);
    PushFrontBefore(b);
}

// Lays the list out again at the end of the active places, in its order, with as many active
// places as suit its length: in the same storage (storage null) or moved into new storage for
// capacity places.
void HeapPools::LayOut(ULONG capacity, void* storage)
{
    if (m_storage)
        FlushFront();
    Block** blocks = m_blocks;
    USHORT* sizes = m_sizes;
    Node* nodes[kMaxLevels] = {};
    if (storage)
    {
        // Places, their sizes, then each level's nodes, each part aligned for the nodes.
        char* p = static_cast<char*>(storage);
        blocks = reinterpret_cast<Block**>(p);
        p += (std::size_t(capacity) * sizeof(Block*) + 63) / 64 * 64;
        sizes = reinterpret_cast<USHORT*>(p);
        p += (std::size_t(capacity) * sizeof(USHORT) + 63) / 64 * 64;
        const ULONG levels = LevelsFor(capacity);
        for (ULONG k = 1; k < levels; ++k)
        {
            nodes[k] = reinterpret_cast<Node*>(p);
            p += CeilDiv(EntriesAt(capacity, k), kFanOut) * sizeof(Node);
        }
    }
    else
        std::copy(std::begin(m_nodes), std::end(m_nodes), nodes);

    // Gather the list at the start (never ahead of where an entry is read in the same storage).
    ULONG count = 0;
    for (ULONG place = m_first; place < m_active; ++place)
        if (m_sizes[place] != 0)
        {
            blocks[count] = m_blocks[place];
            sizes[count] = m_sizes[place];
            ++count;
        }
    ULONG active = kLeastActive;
    while (active < 4 * count && active < capacity)
        active *= 2;
    active = std::min(active, capacity);
    const ULONG first = active - count;
    std::memmove(blocks + first, blocks, count * sizeof(Block*));
    std::memmove(sizes + first, sizes, count * sizeof(USHORT));
    std::fill(sizes, sizes + first, USHORT(0));
    for (ULONG place = first; place < active; ++place)
        blocks[place]->place = place;

    if (storage)
    {
        ReleaseTable();
        m_storage = storage;
        m_capacity = capacity;
    }
    m_blocks = blocks;
    m_sizes = sizes;
    std::copy(std::begin(nodes), std::end(nodes), m_nodes);
    m_active = active;
    m_first = first;
    m_levels = LevelsFor(active);
    for (ULONG k = 1; k < m_levels; ++k)
    {
        const ULONG entries = EntriesAt(active, k);
        for (ULONG n = 0; n < CeilDiv(entries, kFanOut); ++n)
            for (ULONG lane = 0; lane < kFanOut; ++lane)
            {
                const ULONG e = n * kFanOut + lane;
                USHORT largest = 0;
                USHORT smallest = kNoSize;
                if (e < entries && k == 1)
                    LargestAndSmallestOfSizes(Load(m_sizes + e * kFanOut), largest, smallest);
                else if (e < entries)
                    LargestAndSmallest(Load(m_nodes[k - 1][e].max), Load(m_nodes[k - 1][e].min), largest,
                                       smallest);
                m_nodes[k][n].max[lane] = largest;
                m_nodes[k][n].min[lane] = smallest;
            }
    }
}

// Makes the table hold the most free blocks that pools pools can have, and a push more.
bool HeapPools::ReserveForPools(ULONG pools)
{
    const ULONG needed = pools * kFreePerPool + kFanOut;
    if (m_capacity >= needed)
        return true;
    const ULONG capacity =
        (std::max(needed, 2 * m_capacity) + kLeastActive - 1) / kLeastActive * kLeastActive;
    std::size_t bytes = (std::size_t(capacity) * sizeof(Block*) + 63) / 64 * 64 +
                        (std::size_t(capacity) * sizeof(USHORT) + 63) / 64 * 64;
    for (ULONG k = 1; k < LevelsFor(capacity); ++k)
        bytes += CeilDiv(EntriesAt(capacity, k), kFanOut) * sizeof(Node);
    void* storage = nullptr;
    if (bytes > 0xFFFFFFFFu || LevelsFor(capacity) > kMaxLevels ||
        DosAllocMem(&storage, static_cast<ULONG>(bytes),
                    PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_EXT_UNCLEARED | PAG_EXT_UNGUARDED) != 0)
        return false;
    LayOut(capacity, storage);
    return true;
}

void HeapPools::ReleaseTable()
{
    if (m_storage)
        DosFreeMem(m_storage);
    m_storage = nullptr;
    m_capacity = 0;
    m_active = 0;
    m_levels = 0;
    m_first = 0;
    m_blocks = nullptr;
    m_sizes = nullptr;
    std::fill(std::begin(m_nodes), std::end(m_nodes), nullptr);
}

void HeapPools::SkipOrdersForTests(ULONG count)
{
    if (m_storage)
        FlushFront();
    m_first = count >= m_first ? 0 : m_first - count;
}

void* HeapPools::Alloc(ULONG blockSize)
{
    return AllocDirect(blockSize);
}

void HeapPools::Free(void* p)
{
    FreeDirect(p);
}

// Takes blockSize bytes of a free block: the slack becomes a free block of its own (the tail,
// given the place; rest its size) when it holds one, else it stays inside (rest 0) and the
// scratch block takes the tail's writes. (It branches on the slack: each caller's requests
// mostly go one way.)
[[gnu::always_inline]] inline Block* HeapPools::Split(Block* found, ULONG blockSize, ULONG place, ULONG& rest)
{
    const ULONG size = found->size;
    const ULONG slack = size - blockSize;
    const bool split = slack >= kMinBlock;
    Block* next = At(found, size);
    Block* tail = split ? At(found, blockSize) : reinterpret_cast<Block*>(m_scratch);
    tail->size = static_cast<USHORT>(slack);
    tail->prevSize = static_cast<USHORT>(blockSize);
    tail->place = place;
    next->prevSize = static_cast<USHORT>(split ? slack : size); // (the end marker's too)
    next->place = split;                                        // a free block before it
    found->size = static_cast<USHORT>((split ? blockSize : size) | kInUse);
    found->place = 0; // a free block has no free neighbour
    rest = split ? slack : 0;
    return tail;
}

// The front (the head of the list) gives blockSize bytes; the tail takes its place: it is the
// front now.
[[gnu::always_inline]] inline void* HeapPools::TakeFront(ULONG blockSize)
{
    Block* const front = m_front;
    ULONG rest;
    Block* tail = Split(front, blockSize, front->place, rest);
    m_front = rest ? tail : nullptr;
    m_freeBlocks -= !rest;
    return reinterpret_cast<char*>(front) + kTagSize;
}

// The block at a place in the tree gives blockSize bytes; the tail takes its place; without one
// the place is empty.
[[gnu::always_inline]] inline void* HeapPools::TakePlace(ULONG place, ULONG blockSize)
{
    Block* found = m_blocks[place];
    ULONG rest;
    Block* tail = Split(found, blockSize, place, rest);
    m_blocks[place] = tail;
    ShrinkPlace(place, static_cast<USHORT>(rest));
    m_freeBlocks -= !rest;
    return reinterpret_cast<char*>(found) + kTagSize;
}

// Best fit for the smallest block. The front comes first in list order: it is taken when it is
// tight or no block in the tree is smaller.
[[gnu::noinline]] void* HeapPools::AllocSmallest()
{
    Block* const front = m_front;
    if (front && front->size <= kTight)
        return TakeFront(kMinBlock);
    if (m_pools == 0)
        return AllocInNewPool(kMinBlock);
    // The first block whose slack is below the smallest block; otherwise the first of the
    // smallest size (the least bound at the top is never above it: when no block is as small,
    // the search has set the bounds right and the next try starts higher).
    ULONG place = FirstAtMost(kTight);
    if (place == kNone)
    {
        for (;;)
        {
            const USHORT least = Smallest(Load(m_nodes[m_levels - 1][0].min));
            if (least == kNoSize)
                break;
            place = FirstAtMost(least);
            if (place != kNone)
                break;
        }
        if (front && (place == kNone || front->size <= m_sizes[place]))
            return TakeFront(kMinBlock);
    }
    if (place != kNone)
        return TakePlace(place, kMinBlock);
    return AllocInNewPool(kMinBlock);
}

void* HeapPools::AllocDirect(ULONG blockSize)
{
    // The smallest blocks take the best fit, out of line (tail calls), so that neither search
    // saves the registers of the other.
    if (blockSize == kMinBlock)
        return AllocSmallest();
    // First fit: the front comes first in list order.
    if (m_front && m_front->size >= blockSize)
        return TakeFront(blockSize);
    if (m_pools != 0)
        if (const ULONG place = FirstAtLeast(static_cast<USHORT>(blockSize)); place != kNone)
            return TakePlace(place, blockSize);
    return AllocInNewPool(blockSize);
}

// No free block is large enough: a new pool, its first block the request's, the rest free at
// the head of the list. Out of line, so that the searches above save no more registers than
// they use.
[[gnu::noinline]] void* HeapPools::AllocInNewPool(ULONG blockSize)
{
    if (!ReserveForPools(m_pools + 1))
        return nullptr;
    void* pool = nullptr;
    if (DosAllocMem(&pool, kPoolSize,
                    PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_EXT_UNCLEARED | PAG_EXT_UNGUARDED) != 0)
    {
        if (m_pools == 0)
            ReleaseTable();
        return nullptr;
    }
    ++m_pools;
    Block* first = At(pool, kFirstBlock);
    first->place = 0;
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

// A free block leaves the list.
inline void HeapPools::Leave(Block* b)
{
    --m_freeBlocks;
    if (b == m_front)
        m_front = nullptr;
    else
        ShrinkPlace(b->place, 0);
}

// b (its size already set) takes the place of old, a free block it has swallowed.
[[gnu::always_inline]] inline void HeapPools::Replace(Block* old, Block* b, ULONG place)
{
    b->place = place;
    if (old == m_front)
        m_front = b;
    else
    {
        m_blocks[place] = b;
        GrowPlace(place, b->size);
    }
}

// The whole pool of a block is free: its places are empty, it goes back to the system.
inline void HeapPools::ReleasePool(Block* whole)
{
    --m_pools;
    DosFreeMem(reinterpret_cast<char*>(whole) - kFirstBlock);
    if (m_pools == 0)
        ReleaseTable();
}

// Released, b merges into the free block before it (and the one after it when nextFree).
[[gnu::noinline]] void HeapPools::FreeAfterFree(Block* b, Block* next, bool nextFree) noexcept
{
    // Merged into the block before it, the result keeps that block's place; merged with the
    // block after it too, it takes that block's place (when the two were neighbours in the
    // list, both places are the same).
    Block* before = Before(b);
    ULONG size = before->size + b->size;
    if (nextFree)
    {
        size += next->size;
        const ULONG place = next->place;
        if (before == m_front)
            m_front = nullptr;
        else
            ShrinkPlace(before->place, 0);
        --m_freeBlocks;
        if (size >= kPoolSpan)
        {
            Leave(next);
            ReleasePool(before);
            return;
        }
        before->size = static_cast<USHORT>(size);
        Replace(next, before, place);
        After(before)->prevSize = static_cast<USHORT>(size);
        return;
    }
    if (size >= kPoolSpan)
    {
        Leave(before);
        ReleasePool(before);
        return;
    }
    before->size = static_cast<USHORT>(size);
    if (before != m_front)
        GrowPlace(before->place, static_cast<USHORT>(size));
    next->prevSize = static_cast<USHORT>(size);
    next->place = 1;
}

// Released, b (its block before in use) merges with the free block after it, taking its place.
[[gnu::noinline]] void HeapPools::FreeBeforeFree(Block* b, Block* next) noexcept
{
    const ULONG size = b->size + next->size;
    if (size >= kPoolSpan)
    {
        Leave(next);
        ReleasePool(b);
        return;
    }
    b->size = static_cast<USHORT>(size);
    Replace(next, b, next->place);
    After(b)->prevSize = static_cast<USHORT>(size);
}

// Released, b (no neighbour free) is pushed on a list that is first laid out again.
[[gnu::noinline]] void HeapPools::FreeIntoLaidOutList(Block* b, Block* next) noexcept
{
    PushFront(b);
    next->place = 1;
}

void HeapPools::FreeDirect(void* p) noexcept
{
    // The merges are out of line (tail calls), so that the plain push saves few registers.
    Block* b = FromUser(p);
    b->size &= kSizeMask;
    Block* next = After(b); // the end marker counts as in use
    const bool nextFree = IsFree(next);
    if (b->place != 0)
        return FreeAfterFree(b, next, nextFree);
    if (nextFree)
        return FreeBeforeFree(b, next);
    if (m_first == 0) [[unlikely]]
        return FreeIntoLaidOutList(b, next);
    PushFrontBefore(b);
    next->place = 1;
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

// Walks the whole pool of a block: back to the first block, then forward to the end marker;
// every free block on the way must be at its place in the table.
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
        Block* cur = At(reinterpret_cast<void*>(base), offset);
        const ULONG size = cur->size & kSizeMask;
        if (cur->prevSize != prevSize || size < kMinBlock || size % kAlignment != 0 ||
            (prevFree && IsFree(cur)) || (!IsFree(cur) && cur->place != (prevFree ? 1 : 0)))
            return false;
        if (IsFree(cur) && cur != m_front &&
            (cur->place < m_first || cur->place >= m_active || m_blocks[cur->place] != cur ||
             m_sizes[cur->place] != size))
            return false;
        prevFree = IsFree(cur);
        prevSize = static_cast<USHORT>(size);
        offset += size;
    }
    const Block* end = At(reinterpret_cast<void*>(base), kEndMarker);
    return offset == kEndMarker && end->size == kMarker && end->prevSize == prevSize;
}

HeapPools::Census HeapPools::Check() const
{
    Census census{true, 0, 0};
    if (!m_storage)
    {
        census.sound = m_pools == 0 && m_freeBlocks == 0;
        return census;
    }
    if (m_pools == 0 || m_capacity < m_pools * kFreePerPool + kFanOut || m_active > m_capacity ||
        m_active % kFanOut != 0 || m_first > m_active || m_levels != LevelsFor(m_active))
    {
        census.sound = false;
        return census;
    }
    for (ULONG place = 0; place < m_active && census.sound; ++place)
    {
        const USHORT size = m_sizes[place];
        if (size == 0)
            continue;
        const Block* b = m_blocks[place];
        if (place < m_first || !IsFree(b) || b->size != size || b->place != place || !CheckPool(b))
            census.sound = false;
        ++census.freeBlocks;
        census.freeBytes += size;
    }
    if (m_front)
    {
        // The head of the list, outside the tree.
        if (!IsFree(m_front) || m_front->place != m_first || m_sizes[m_first] != 0 || !CheckPool(m_front))
            census.sound = false;
        ++census.freeBlocks;
        census.freeBytes += m_front->size;
    }
    if (census.freeBlocks != m_freeBlocks)
        census.sound = false;
    // Every summary is the largest and smallest size below it; lanes past the end are empty.
    for (ULONG k = 1; k < m_levels && census.sound; ++k)
    {
        const ULONG entries = EntriesAt(m_active, k);
        for (ULONG e = 0; e < CeilDiv(entries, kFanOut) * kFanOut; ++e)
        {
            USHORT largest = 0;
            USHORT smallest = kNoSize;
            for (ULONG i = e * kFanOut; e < entries && i < (e + 1) * kFanOut; ++i)
            {
                const USHORT big = k == 1 ? m_sizes[i] : m_nodes[k - 1][i / kFanOut].max[i % kFanOut];
                const USHORT small = k == 1 ? (m_sizes[i] ? m_sizes[i] : kNoSize)
                                            : m_nodes[k - 1][i / kFanOut].min[i % kFanOut];
                largest = std::max(largest, big);
                smallest = std::min(smallest, small);
            }
            // Above the first level a smallest size may be out of date, but only to the safe side.
            const Node& node = m_nodes[k][e / kFanOut];
            const USHORT big = node.max[e % kFanOut];
            const USHORT small = node.min[e % kFanOut];
            if (big != largest || (k == 1 || e >= entries ? small != smallest : small > smallest))
                census.sound = false;
        }
    }
    return census;
}
