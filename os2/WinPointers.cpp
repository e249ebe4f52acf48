/*
 * Checks OS/2 colour pointer records and keeps those loaded from resource modules in one table for
 * the process, keyed by handle. A load fetches the record's bytes and has them parsed before it
 * takes the mutex, so a bad record uses up no handle. Shape and raw record then go into two maps
 * that gain and lose a handle together. The queries copy out under the same mutex, so a caller
 * holds nothing that a later destroy could pull away.
 */
#include "os2/WinPointers.h"

#include "os2/DosModules.h"
#include "os2/ModuleState.h"
#include "os2/Os2Root.h"

#include <map>
#include <mutex>
#include <vector>

namespace os2
{
namespace
{
// The counter is ORed in below these bits: the first handle is 0x1D000001, so a loaded pointer's
// handle differs from the 0 that means failure.
constexpr HPOINTER kPointerTag = static_cast<HPOINTER>(0x1D0) << 20;
constexpr std::size_t kArrayHeaderSize = 14; // "BA", size, next, display cx, cy
constexpr std::size_t kFileHeaderSize = 14;  // "CP", size, hot spot, bits offset
constexpr std::size_t kInfoHeaderSize = 12;  // cbFix, cx, cy, planes, bit count

struct Pointers
{
    std::mutex mutex;
    std::map<HPOINTER, PointerShape> loaded;
    std::map<HPOINTER, std::vector<BYTE>> records;
    HPOINTER next = 1;
};

Pointers& P()
{
    // Not deleted, so the mutex and maps still stand for code that runs during static destruction.
    static Pointers* pointers = new Pointers;
    return *pointers;
}

USHORT Word(const BYTE* p)
{
    return static_cast<USHORT>(p[0] | (p[1] << 8));
}

ULONG Long(const BYTE* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<ULONG>(p[0]) | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[2]) << 16) |
           (static_cast<ULONG>(p[3]) << 24);
}

struct Image
{
    SHORT hotX, hotY;
    USHORT cx, cy, bitCount;
};

// One "CP" file header with its bitmap header at `at`, its colour table and its bits inside
// [data, data + size).
bool ReadImage(const BYTE* data, std::size_t size, std::size_t at, Image& image)
{
    // The first test keeps `size - at` from wrapping when `at` lies past the end.
    if (at > size || size - at < kFileHeaderSize + kInfoHeaderSize)
        return false;
    const BYTE* h = data + at;
    if (h[0] != 'C' || h[1] != 'P' || Long(h + 14) != kInfoHeaderSize)
        return false;
    image.hotX = static_cast<SHORT>(Word(h + 6));
    image.hotY = static_cast<SHORT>(Word(h + 8));
    // Counted from the start of the whole record, not from this header, hence the comparison with
    // `size` below.
    const ULONG bits = Long(h + 10);
    image.cx = Word(h + 18);
    image.cy = Word(h + 20);
    image.bitCount = Word(h + 24);
    if (Word(h + 22) != 1 || image.cx == 0 || image.cy == 0)
        return false;
    if (image.bitCount != 1 && image.bitCount != 4 && image.bitCount != 8 && image.bitCount != 24)
        return false;
    // Three bytes for each colour: 6 at 1 bit, 48 at 4, 768 at 8, and no table at 24.
    const std::size_t table = image.bitCount == 24 ? 0 : (std::size_t{1} << image.bitCount) * 3;
    if (size - at - kFileHeaderSize - kInfoHeaderSize < table)
        return false;
    // Rows are padded to 32 bits: 33 pels at 1 bit take (33 + 31) / 32 * 4 = 8 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(image.cx) * image.bitCount + 31) / 32 * 4;
    return bits <= size && rowBytes * image.cy <= size - bits;
}
} // namespace

BOOL ParseColorPointer(const BYTE* data, ULONG size, PointerShape& shape)
{
    if (!data)
        return FALSE;
    std::size_t at = 0;
    if (size >= 2 && data[0] == 'B' && data[1] == 'A')
    {
        if (size < kArrayHeaderSize)
            return FALSE;
        at = kArrayHeaderSize; // the first image serves: it is the one for this display
    }
    Image mask{}, color{};
    if (!ReadImage(data, size, at, mask) || mask.bitCount != 1 || mask.cy % 2 != 0)
        return FALSE;
    // The colour header follows the mask's header and two-entry table, 32 bytes on: at 46 when an
    // array header comes first.
    const std::size_t next = at + kFileHeaderSize + kInfoHeaderSize + 2 * 3;
    if (!ReadImage(data, size, next, color) || color.cx != mask.cx || color.cy != mask.cy / 2)
        return FALSE;
    if (mask.hotX < 0 || mask.hotY < 0 || mask.hotX >= color.cx || mask.hotY >= color.cy)
        return FALSE;
    // Filled in only after the last check, so a refused record leaves the caller's shape as it
    // was.
    shape.hotX = mask.hotX;
    shape.hotY = mask.hotY;
    shape.width = color.cx;
    shape.height = color.cy;
    shape.bitCount = color.bitCount;
    return TRUE;
}

bool QueryLoadedPointer(HPOINTER hptr, PointerShape& shape)
{
    Pointers& p = P();
    std::lock_guard<std::mutex> lock(p.mutex);
    const auto it = p.loaded.find(hptr);
    if (it == p.loaded.end())
        return false;
    shape = it->second;
    return true;
}

bool QueryLoadedPointerRecord(HPOINTER hptr, std::vector<BYTE>& record)
{
    Pointers& p = P();
    std::lock_guard<std::mutex> lock(p.mutex);
    const auto it = p.records.find(hptr);
    if (it == p.records.end())
        return false;
    record = it->second;
    return true;
}

ULONG LoadedPointerCount()
{
    Pointers& p = P();
    std::lock_guard<std::mutex> lock(p.mutex);
    return static_cast<ULONG>(p.loaded.size());
}
} // namespace os2

HPOINTER WinLoadPointer(HWND, HMODULE hmod, ULONG idres)
{
    using namespace os2;
    std::vector<BYTE> bytes;
    PointerShape shape;
    // Tested before the cast, which would turn id 0x10001 into 1.
    if (idres > 0xFFFF || !ResourceBytes(hmod, RT_POINTER, static_cast<USHORT>(idres), bytes) ||
        !ParseColorPointer(bytes.data(), static_cast<ULONG>(bytes.size()), shape))
        return 0;
    Pointers& p = P();
    std::lock_guard<std::mutex> lock(p.mutex);
    const HPOINTER handle = kPointerTag | p.next++;
    p.loaded.emplace(handle, shape);
    p.records.emplace(handle, std::move(bytes));
    return handle;
}

BOOL WinDestroyPointer(HPOINTER hptr)
{
    using namespace os2;
    Pointers& p = P();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.records.erase(hptr);
    // The shape's removal decides the result, so destroying a handle twice gives FALSE the second
    // time.
    return p.loaded.erase(hptr) ? TRUE : FALSE;
}
