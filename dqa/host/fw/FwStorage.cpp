/*
 * Reads and writes a compound file as a flat list of named byte streams held in memory. The
 * constructor loads the file, and Parse lets Reader turn the image into entries. OpenStream gives
 * out memory streams over copies of those entries; Commit copies them back, has Compose build a
 * complete new image and writes that to the file, so changes reach the file only through Commit.
 * These steps share m_error: once it is set, OpenStream gives no stream and Commit refuses. Only
 * streams directly under the root storage are read.
 */
#include "dqa/host/fw/FwStorage.h"

#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"
#include "tools/stream/LuFileStream.h"
#include "tools/stream/LuMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// A FAT entry normally names the next sector of a chain; these values at the top of the range are
// marks instead, so a bounds check against the table size rejects them as sector numbers.
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kSector = 512;
constexpr std::size_t kMiniSector = 64;
constexpr std::uint32_t kMiniCutoff = 4096;
constexpr std::size_t kHeaderFat = 109;
constexpr std::size_t kEntry = 128;
constexpr std::size_t kMaxName = 31;
constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

std::uint32_t Get32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::size_t Ceil(std::size_t n, std::size_t unit)
{
    return (n + unit - 1) / unit;
}

// Directory order: shorter names first, then by upper-cased characters.
bool NameLess(const std::string& a, const std::string& b)
{
    // Length decides before any character, so "b" sorts before "AA"; a plain alphabetical order
    // would give a tree that other readers of the format cannot search.
    if (a.size() != b.size())
        return a.size() < b.size();
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return false;
}

bool NameEqual(const std::string& a, const std::string& b)
{
    return !NameLess(a, b) && !NameLess(b, a);
}

// A file image being read: sectors are checked against its size; a last sector cut short reads
// as if padded with zeros.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // The order of steps matters: the FAT is needed to follow the directory's chain, the
    // directory's root entry tells where the mini stream lies, and mini FAT and mini stream must
    // both be loaded before a small stream can be read. On false, streams may hold part of the
    // entries; Parse clears it.
    bool Run(std::vector<FwStorageEntry>& streams)
    {
        if (m_size < kSector || std::memcmp(m_data, kSignature, 8) != 0)
            return false;
        const std::uint8_t* h = m_data;
        // Only the 512-byte sector layout is read: the shifts 9 and 6 stand for 1 << 9 = 512 and 1
        // << 6 = 64, matching kSector and kMiniSector, on which the offsets below rest.
        if (Get16(h + 26) != 3 || Get16(h + 28) != 0xFFFE || Get16(h + 30) != 9 || Get16(h + 32) != 6 ||
            Get32(h + 56) != kMiniCutoff)
            return false;
        // The header takes the first 512 bytes and a partial last sector counts: 1300 bytes leave
        // 788, which makes 2 sectors, the second padded by Sector.
        m_sectorCount = (m_size - kSector + kSector - 1) / kSector;
        if (!ReadFat(h))
            return false;
        Bytes directory;
        if (!ReadChain(Get32(h + 48), m_fat, directory, kSector, std::size_t(-1)))
            return false;
        const std::size_t entries = directory.size() / kEntry;
        if (entries == 0 || directory[66] != 5)
            return false;
        const std::uint8_t* root = directory.data();
        const std::uint32_t miniStart = Get32(root + 116);
        const std::uint32_t miniSize = Get32(root + 120);
        Bytes miniFatBytes;
        if (Get32(h + 64) > 0 && !ReadChain(Get32(h + 60), m_fat, miniFatBytes, kSector, std::size_t(-1)))
            return false;
        for (std::size_t i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            m_miniFat.push_back(Get32(miniFatBytes.data() + i));
        if (miniSize > 0 && !ReadChain(miniStart, m_fat, m_miniStream, kSector, miniSize))
            return false;
        // ReadChain also succeeds when a chain ends early, so the length has to be checked here
        // and again for each stream.
        if (m_miniStream.size() < miniSize)
            return false;

        // The entries of the root storage: its child and the siblings below it, each once.
        std::set<std::uint32_t> seen;
        // A stack of ids instead of recursion, so a lopsided sibling tree cannot use up the call
        // stack. An entry is taken before its siblings, and the sibling from offset 72 before the
        // one from 68, so streams do not come out in name order; Compose sorts them itself.
        std::vector<std::uint32_t> pending{Get32(root + 76)};
        while (!pending.empty())
        {
            const std::uint32_t id = pending.back();
            pending.pop_back();
            if (id == kNoStream)
                continue;
            if (id == 0 || id >= entries || !seen.insert(id).second)
                return false;
            const std::uint8_t* e = directory.data() + id * kEntry;
            pending.push_back(Get32(e + 68));
            pending.push_back(Get32(e + 72));
            // The siblings are already queued, so skipping an entry that is no stream loses
            // nothing beside it; its own children are not visited.
            if (e[66] != 2)
                continue;
            FwStorageEntry stream;
            if (!ReadName(e, stream.name))
                return false;
            const std::uint32_t size = Get32(e + 120);
            if (Get32(e + 124) != 0 || size > m_size)
                return false;
            // The size alone decides where the data lies: 4095 bytes are in the mini stream, 4096
            // in sectors of their own. Compose draws the line at the same place.
            const bool mini = size < kMiniCutoff;
            if (size > 0)
            {
                if (mini ? !ReadMini(Get32(e + 116), size, stream.data)
                         : !ReadChain(Get32(e + 116), m_fat, stream.data, kSector, size))
                    return false;
                if (stream.data.size() < size)
                    return false;
                stream.data.resize(size);
            }
            for (const FwStorageEntry& other : streams)
                if (NameEqual(other.name, stream.name))
                    return false;
            streams.push_back(std::move(stream));
        }
        return true;
    }

private:
    // s must be below m_sectorCount; otherwise at may pass the end of the image and m_size - at
    // wrap around. Sector 0 begins right after the header, hence the + 1.
    void Sector(std::uint32_t s, Bytes& out) const
    {
        const std::size_t at = (std::size_t(s) + 1) * kSector;
        const std::size_t n = std::min(kSector, m_size - at);
        out.insert(out.end(), m_data + at, m_data + at + n);
        out.resize(out.size() + (kSector - n), 0);
    }

    bool ReadFat(const std::uint8_t* h)
    {
        const std::uint32_t fatCount = Get32(h + 44);
        if (fatCount == 0 || fatCount > m_sectorCount)
            return false;
        std::vector<std::uint32_t> fatSectors;
        for (std::size_t i = 0; i < kHeaderFat && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Get32(h + 76 + 4 * i));
        // Further FAT sector numbers sit in the DIFAT chain, 127 to a sector and the next last.
        std::uint32_t difat = Get32(h + 68);
        std::set<std::uint32_t> seenDifat;
        while (fatSectors.size() < fatCount)
        {
            if (difat >= m_sectorCount || !seenDifat.insert(difat).second)
                return false;
            Bytes sector;
            Sector(difat, sector);
            for (std::size_t i = 0; i < 127 && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(Get32(sector.data() + 4 * i));
            difat = Get32(sector.data() + 508);
        }
        for (std::uint32_t s : fatSectors)
        {
            if (s >= m_sectorCount)
                return false;
            Bytes sector;
            Sector(s, sector);
            // Sectors are appended in the listed order, so index n of m_fat belongs to sector n:
            // sector 300 is entry 44 of the third FAT sector.
            for (std::size_t i = 0; i < kSector; i += 4)
                m_fat.push_back(Get32(sector.data() + i));
        }
        return true;
    }

    // Follows a chain of the FAT (or the mini FAT with unit 64) until its end, or until limit
    // bytes are in; a chain that loops or leaves the table is malformed.
    bool ReadChain(std::uint32_t start, const std::vector<std::uint32_t>& fat, Bytes& out, std::size_t unit,
                   std::size_t limit)
    {
        std::uint32_t s = start;
        std::size_t steps = 0;
        // The limit is tested before each step, so a chain may be longer than its stream needs,
        // and an end mark as start gives an empty result. Whole units are appended; the caller
        // trims.
        while (s != kEndOfChain && out.size() < limit)
        {
            // A chain without a loop visits each table entry at most once, so more steps than
            // entries prove a loop. Free marks fail the first test, being larger than the table.
            if (s >= fat.size() || ++steps > fat.size())
                return false;
            if (unit == kSector)
            {
                if (s >= m_sectorCount)
                    return false;
                Sector(s, out);
            }
            else
            {
                const std::size_t at = std::size_t(s) * kMiniSector;
                if (at + kMiniSector > m_miniStream.size())
                    return false;
                out.insert(out.end(), m_miniStream.begin() + at, m_miniStream.begin() + at + kMiniSector);
            }
            s = fat[s];
        }
        return true;
    }

    bool ReadMini(std::uint32_t start, std::uint32_t size, Bytes& out)
    {
        return ReadChain(start, m_miniFat, out, kMiniSector, size);
    }

    static bool ReadName(const std::uint8_t* e, std::string& name)
    {
        // The length is in bytes and includes the closing zero: "Root Entry" has 22, and the loop
        // stops before the last two.
        const std::uint16_t bytes = Get16(e + 64);
        if (bytes < 2 || bytes > 64 || bytes % 2)
            return false;
        for (std::size_t i = 0; i + 2 < bytes; i += 2)
        {
            const std::uint16_t c = Get16(e + i);
            if (c == 0)
                return false;
            // The names of this storage are 8-bit text: a character beyond is kept as '?'.
            name.push_back(c < 0x100 ? static_cast<char>(c) : '?');
        }
        return true;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_sectorCount = 0;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    Bytes m_miniStream;
};

// The directory of n streams (ids 1..n in name order) as a balanced tree; its root id.
std::uint32_t BuildTree(std::uint32_t low, std::uint32_t high, std::vector<std::uint32_t>& left,
                        std::vector<std::uint32_t>& right)
{
    if (low > high)
        return kNoStream;
    // The middle id tops its part: of ids 1 to 4, 2 is the root with 1 on its left and 3 on its
    // right, and 4 hangs right of 3. As ids follow name order, this is a valid search tree.
    const std::uint32_t mid = low + (high - low) / 2;
    left[mid] = mid > low ? BuildTree(low, mid - 1, left, right) : kNoStream;
    right[mid] = BuildTree(mid + 1, high, left, right);
    return mid;
}
} // namespace

BOOL FwStorage::Parse(const std::uint8_t* data, std::size_t size, std::vector<FwStorageEntry>& streams)
{
    streams.clear();
    Reader reader(data, size);
    if (reader.Run(streams))
        return TRUE;
    streams.clear();
    return FALSE;
}

// Sectors are laid out as FAT, directory, mini FAT, mini stream, then the large streams in name
// order. Sizes are worked out first so that file and FAT are allocated once; these sums and the
// chain calls below must agree. An empty result means refusal, as even an empty list gives 1536
// bytes: the header, one FAT sector and one directory sector.
std::vector<std::uint8_t> FwStorage::Compose(const std::vector<FwStorageEntry>& input)
{
    std::vector<const FwStorageEntry*> streams;
    for (const FwStorageEntry& entry : input)
    {
        if (entry.name.empty() || entry.name.size() > kMaxName || entry.data.size() > 0x7FFFFFFF)
            return {};
        streams.push_back(&entry);
    }
    // Sorting gives the id order BuildTree needs and brings equal names next to each other, so
    // comparing neighbours finds duplicates.
    std::sort(streams.begin(), streams.end(),
              [](const FwStorageEntry* a, const FwStorageEntry* b) { return NameLess(a->name, b->name); });
    for (std::size_t i = 1; i < streams.size(); ++i)
        if (NameEqual(streams[i - 1]->name, streams[i]->name))
            return {};

    // Small streams go to the mini stream, the others to sectors of their own.
    std::size_t miniSectors = 0;
    std::size_t bigSectors = 0;
    for (const FwStorageEntry* s : streams)
    {
        if (s->data.size() < kMiniCutoff)
            miniSectors += Ceil(s->data.size(), kMiniSector);
        else
            bigSectors += Ceil(s->data.size(), kSector);
    }
    const std::size_t miniStreamSectors = Ceil(miniSectors * kMiniSector, kSector);
    const std::size_t miniFatSectors = Ceil(miniSectors * 4, kSector);
    const std::size_t dirSectors = Ceil((streams.size() + 1) * kEntry, kSector);
    const std::size_t others = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
    std::size_t fatSectors = 1;
    // The FAT must also cover its own sectors, hence the search: with 127 others, 1 FAT sector
    // covers all 128; with 128 others, 129 exceeds 128 and 2 are needed.
    while ((others + fatSectors) > fatSectors * (kSector / 4))
        ++fatSectors;
    // Only the header's list of FAT sectors is written, no DIFAT chain, so 109 FAT sectors of 128
    // entries cap the image at 13952 sectors.
    if (fatSectors > kHeaderFat)
        return {};
    const std::size_t total = fatSectors + others;

    // Zero-filled, so the unused tail of a stream's last sector needs no writing.
    Bytes file((total + 1) * kSector, 0);
    std::vector<std::uint32_t> fat(fatSectors * (kSector / 4), kFreeSect);
    std::uint32_t next = 0;
    // Takes the next count sectors and links them in a row. Because they are adjacent, one memcpy
    // can fill a whole chain.
    auto chain = [&](std::size_t count) -> std::uint32_t
    {
        if (count == 0)
            return kEndOfChain;
        const std::uint32_t first = next;
        for (std::size_t i = 0; i < count; ++i, ++next)
            fat[next] = i + 1 < count ? next + 1 : kEndOfChain;
        return first;
    };
    auto sectorAt = [&](std::uint32_t s) { return file.data() + (std::size_t(s) + 1) * kSector; };

    // FAT sectors come first, so FAT sector i is sector i; the header list and the final FAT write
    // rely on that.
    for (std::size_t i = 0; i < fatSectors; ++i)
        fat[next++] = kFatSect;
    const std::uint32_t dirStart = chain(dirSectors);
    const std::uint32_t miniFatStart = chain(miniFatSectors);
    const std::uint32_t miniStreamStart = chain(miniStreamSectors);

    // Mini stream and mini FAT.
    std::vector<std::uint32_t> miniFat(miniFatSectors * (kSector / 4), kFreeSect);
    Bytes miniStream(miniStreamSectors * kSector, 0);
    std::vector<std::uint32_t> starts(streams.size(), kEndOfChain);
    std::uint32_t nextMini = 0;
    for (std::size_t i = 0; i < streams.size(); ++i)
    {
        const Bytes& data = streams[i]->data;
        if (data.size() >= kMiniCutoff)
        {
            const std::uint32_t first = chain(Ceil(data.size(), kSector));
            starts[i] = first;
            std::memcpy(sectorAt(first), data.data(), data.size());
            continue;
        }
        const std::size_t count = Ceil(data.size(), kMiniSector);
        if (count == 0)
            continue;
        starts[i] = nextMini;
        for (std::size_t k = 0; k < count; ++k, ++nextMini)
            miniFat[nextMini] = k + 1 < count ? nextMini + 1 : kEndOfChain;
        std::memcpy(miniStream.data() + std::size_t(starts[i]) * kMiniSector, data.data(), data.size());
    }
    // Without mini sectors, miniStreamStart is kEndOfChain, which is no place in the file.
    if (miniStreamSectors)
        std::memcpy(sectorAt(miniStreamStart), miniStream.data(), miniStream.size());
    for (std::size_t i = 0; i < miniFat.size(); ++i)
        Put32(sectorAt(miniFatStart) + 4 * i, miniFat[i]);

    // Directory: the root entry, then the streams.
    std::vector<std::uint32_t> left(streams.size() + 1, kNoStream);
    std::vector<std::uint32_t> right(streams.size() + 1, kNoStream);
    const std::uint32_t top =
        streams.empty() ? kNoStream : BuildTree(1, std::uint32_t(streams.size()), left, right);
    std::uint8_t* dir = sectorAt(dirStart);
    auto entry = [&](std::size_t id, const std::string& name, std::uint8_t type, std::uint32_t child,
                     std::uint32_t start, std::uint32_t size)
    {
        std::uint8_t* e = dir + id * kEntry;
        for (std::size_t k = 0; k < name.size(); ++k)
            Put16(e + 2 * k, static_cast<unsigned char>(name[k]));
        Put16(e + 64, static_cast<std::uint16_t>(2 * (name.size() + 1)));
        e[66] = type;
        e[67] = 1; // black
        Put32(e + 68, id ? left[id] : kNoStream);
        Put32(e + 72, id ? right[id] : kNoStream);
        Put32(e + 76, child);
        Put32(e + 116, start);
        Put32(e + 120, size);
    };
    // The root's size counts the used mini sectors, not the full sectors holding them: 2 give 128,
    // not 512.
    entry(0, "Root Entry", 5, top, miniStreamSectors ? miniStreamStart : kEndOfChain,
          std::uint32_t(miniSectors * kMiniSector));
    for (std::size_t i = 0; i < streams.size(); ++i)
        entry(i + 1, streams[i]->name, 2, kNoStream, starts[i], std::uint32_t(streams[i]->data.size()));
    // Unused slots in the last directory sector must not keep zero links, as 0 is the id of the
    // root.
    for (std::size_t id = streams.size() + 1; id < dirSectors * (kSector / kEntry); ++id)
    {
        std::uint8_t* e = dir + id * kEntry;
        Put32(e + 68, kNoStream);
        Put32(e + 72, kNoStream);
        Put32(e + 76, kNoStream);
    }

    // Written only now, since the large streams were still adding chains to fat in the loop above.
    for (std::size_t i = 0; i < fatSectors; ++i)
        for (std::size_t k = 0; k < kSector / 4; ++k)
            Put32(sectorAt(std::uint32_t(i)) + 4 * k, fat[i * (kSector / 4) + k]);

    std::uint8_t* h = file.data();
    std::memcpy(h, kSignature, 8);
    Put16(h + 24, 0x3E);
    Put16(h + 26, 3);
    Put16(h + 28, 0xFFFE);
    Put16(h + 30, 9);
    Put16(h + 32, 6);
    Put32(h + 44, std::uint32_t(fatSectors));
    Put32(h + 48, dirStart);
    Put32(h + 56, kMiniCutoff);
    Put32(h + 60, miniFatSectors ? miniFatStart : kEndOfChain);
    Put32(h + 64, std::uint32_t(miniFatSectors));
    Put32(h + 68, kEndOfChain);
    for (std::size_t i = 0; i < kHeaderFat; ++i)
        Put32(h + 76 + 4 * i, i < fatSectors ? std::uint32_t(i) : kFreeSect);
    return file;
}

// An open stream: the storage's memory stream over the entry's bytes.
struct FwStorage::Open
{
    // Kept by name, not by a pointer into m_entries, which Commit may move when it appends.
    std::string name;
    std::unique_ptr<LuMemoryStream> stream;
};

FwStorage::FwStorage(const String& file, StreamMode mode) : m_file(file), m_mode(mode)
{
    LuFileStream in(file, StreamRead | StreamNoCreate);
    if (in.GetError())
    {
        if (!(mode & StreamWrite))
            m_error = ERRCODE_FILE_NOT_FOUND;
        return;
    }
    Bytes bytes;
    char block[4096];
    for (;;)
    {
        const ULONG n = in.Read(block, sizeof block);
        bytes.insert(bytes.end(), block, block + n);
        if (n < sizeof block)
            break;
    }
    if (in.GetError())
        m_error = in.GetError();
    else if (!Parse(bytes.data(), bytes.size(), m_entries))
        m_error = ERRCODE_BAD_FORMAT;
}

FwStorage::~FwStorage() = default;

BOOL FwStorage::IsStream(const String& name) const
{
    for (const FwStorageEntry& entry : m_entries)
        if (NameEqual(entry.name, name.GetStr()))
            return TRUE;
    return FALSE;
}

LuStream* FwStorage::OpenStream(const String& name)
{
    if (m_error || name.Len() == 0 || name.Len() > kMaxName)
        return nullptr;
    // Opening a name twice gives the same stream, so Commit finds one version of the data for each
    // name. The storage owns it; callers must not delete it.
    for (auto& open : m_open)
        if (NameEqual(open->name, name.GetStr()))
            return open->stream.get();
    const FwStorageEntry* found = nullptr;
    for (const FwStorageEntry& entry : m_entries)
        if (NameEqual(entry.name, name.GetStr()))
            found = &entry;
    if (!found && !(m_mode & StreamWrite))
        return nullptr;
    auto open = std::make_unique<Open>();
    open->name = found ? found->name : std::string(name.GetStr());
    open->stream = std::make_unique<LuMemoryStream>(512, 4096);
    if (found && !found->data.empty())
    {
        open->stream->Write(found->data.data(), ULONG(found->data.size()));
        open->stream->Seek(0);
    }
    m_open.push_back(std::move(open));
    return m_open.back()->stream.get();
}

BOOL FwStorage::Commit()
{
    if (m_error)
        return FALSE;
    if (!(m_mode & StreamWrite))
    {
        m_error = ERRCODE_ACCESS_DENIED;
        return FALSE;
    }
    for (auto& open : m_open)
    {
        if (open->stream->GetError())
        {
            m_error = open->stream->GetError();
            return FALSE;
        }
        const char* data = open->stream->GetData();
        const ULONG size = open->stream->GetEndOfData();
        FwStorageEntry* target = nullptr;
        for (FwStorageEntry& entry : m_entries)
            if (NameEqual(entry.name, open->name))
                target = &entry;
        if (!target)
        {
            m_entries.push_back({open->name, {}});
            target = &m_entries.back();
        }
        target->data.assign(data, data + size);
    }
    const Bytes image = Compose(m_entries);
    if (image.empty())
    {
        m_error = ERRCODE_WRITE_REFUSED;
        return FALSE;
    }
    LHANDLE turn = 0;
    APIRET rc = ExtTakeWriterTurn(m_file.GetStr(), 5000, &turn);
    if (rc == NO_ERROR)
    {
        rc = ExtWriteWholeFile(turn, image.data(), ULONG(image.size()));
        // A turn that was obtained is ended whether or not the write worked.
        ExtEndWriterTurn(turn);
    }
    if (rc != NO_ERROR)
    {
        m_error = ERRCODE_CANNOT_MAKE;
        return FALSE;
    }
    return TRUE;
}
