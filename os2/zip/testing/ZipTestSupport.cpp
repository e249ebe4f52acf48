/*
 * Builds ZIP archives in memory and unpacks or lists them through the kit under a controlled
 * current directory. Raw bytes go through one of the encoders, PackedMember pairs the result with
 * the CRC and size of the original, and BuildArchive lays the members out as a file image for
 * WriteFile. Shrink, reduce and implode share BitWriter for their output; reduce and implode also
 * share one match finder, which sees only positions already passed to Remember. ExtractTo and
 * ListNames then hand the archive's host path to the kit as a drive Z: name. TempDir and
 * CurrentDir undo their effects in their destructors, so they must outlive the work that relies on
 * them.
 */
#include "os2/zip/testing/ZipTestSupport.h"

#include "os2/DosDisk.h"
#include "os2/PathMap.h"
#include "os2/zip/Unzip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <zlib.h>

namespace ziptest
{
// Works bit by bit with the reflected CRC-32 polynomial, without a table. Empty input gives 0,
// since the initial all-ones value is inverted on return.
std::uint32_t Crc32(const Bytes& data)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t b : data)
    {
        crc ^= b;
        // The subtraction turns the low bit into a mask: 1 becomes all ones and applies the
        // polynomial, 0 becomes 0 and leaves only the shift.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A linear congruential generator, wrapping modulo 2^32, picks either a noise byte or a word at
// each step. The same size and seed therefore give the same bytes on every run.
Bytes SampleData(std::size_t size, std::uint32_t seed)
{
    static const char* const words[] = {"setup ",     "install ", "OS/2 ", "archive ", "member ",
                                        "directory ", "\r\n",     "the ",  "of ",      "Presentation "};
    Bytes out;
    std::uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size)
    {
        x = x * 1103515245u + 12345u;
        if ((x >> 16) % 7 == 0)
        {
            out.push_back(std::uint8_t(x >> 8)); // noise, DLE bytes included
        }
        else
        {
            const char* w = words[(x >> 12) % 10];
            // The size test cuts the last word short, so the result is exactly size bytes long.
            while (*w && out.size() < size)
                out.push_back(std::uint8_t(*w++));
        }
    }
    return out;
}

Bytes DeflateEncode(const Bytes& data, int level)
{
    z_stream z{};
    // Negative window bits make zlib write raw deflate without its own header and trailer, which
    // is the form a ZIP member holds.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    // With room for the worst case, a single Z_FINISH call must reach the end of the stream; any
    // other result aborts.
    Bytes out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Appends the low count bits of value above those still pending. Fewer than 8 bits are pending
// between calls, so the 64-bit accumulator has ample room; count must stay below 32 for the mask's
// shift to be defined. Put(5, 3) followed by Put(1, 1) leaves 1101 in binary pending, the first
// value lowest.
void BitWriter::Put(std::uint32_t value, unsigned count)
{
    m_bits |= std::uint64_t(value & ((1u << count) - 1)) << m_count;
    m_count += count;
    while (m_count >= 8)
    {
        m_out.push_back(std::uint8_t(m_bits));
        m_bits >>= 8;
        m_count -= 8;
    }
}

// Pads the last partial byte with zero bits at the top. The bytes gathered stay in the writer, so
// one writer serves one stream.
Bytes BitWriter::Finish()
{
    if (m_count > 0)
        m_out.push_back(std::uint8_t(m_bits));
    m_bits = 0;
    m_count = 0;
    return m_out;
}

// ---- shrink: an encoder that keeps exactly the table the decoder keeps ----
namespace
{
// Codes 0 to 255 are the literal bytes, 256 is reserved for control sequences, and strings start
// at 257. Each string is a link to its parent code plus one suffix byte. The children map is the
// reverse index for matching and must agree with the parent links of the used codes.
struct ShrinkCoder
{
    static constexpr unsigned CODES = 8192;
    // One past the last code, so it can never be mistaken for a real one.
    static constexpr unsigned NONE = CODES;
    std::uint16_t parent[CODES];
    std::uint8_t suffix[CODES];
    std::uint8_t first[CODES];
    bool used[CODES] = {};
    unsigned nextFree = 257;
    std::map<std::uint32_t, unsigned> children; // parent << 8 | byte -> code

    ShrinkCoder()
    {
        for (unsigned c = 0; c < 256; ++c)
        {
            used[c] = true;
            first[c] = std::uint8_t(c);
            suffix[c] = std::uint8_t(c);
            parent[c] = 0xFFFF;
        }
        used[256] = true;
    }
    // Ends with nextFree equal to CODES when nothing is free, which the other methods take as a
    // full table.
    void FindFree(unsigned from)
    {
        nextFree = from;
        while (nextFree < CODES && used[nextFree])
            ++nextFree;
    }
    // Defines the next free code as the string of prefix followed by byte. A full table is left
    // unchanged.
    void Add(unsigned prefix, std::uint8_t byte)
    {
        if (nextFree >= CODES)
            return;
        unsigned code = nextFree;
        parent[code] = std::uint16_t(prefix);
        suffix[code] = byte;
        first[code] = first[prefix];
        used[code] = true;
        // After a partial clear the previous code may itself have been freed, and its number can
        // be the next one handed out. The entry is then its own parent; indexing it as a child
        // would let the match loop follow it round and round.
        if (prefix != code)
            children[prefix << 8 | byte] = code;
        FindFree(code + 1);
    }
    // Frees the codes that no other code extends. With 257 = "ab" and 258 = 257 + "c", 258 goes
    // and 257 stays, although it has no child left afterwards.
    void PartialClear()
    {
        // All parents are marked before any code is freed. Freeing in the same pass would let a
        // whole chain collapse, and the table would no longer match the decoder's.
        bool hasChild[CODES] = {};
        for (unsigned c = 257; c < CODES; ++c)
            if (used[c] && parent[c] >= 257)
                hasChild[parent[c]] = true;
        for (unsigned c = 257; c < CODES; ++c)
            if (used[c] && !hasChild[c])
                used[c] = false;
        children.clear();
        for (unsigned c = 257; c < CODES; ++c)
            if (used[c] && parent[c] != c)
                children[unsigned(parent[c]) << 8 | suffix[c]] = c;
        FindFree(257);
    }
    // Follows the parent links down to a literal, collecting suffixes last byte first, then
    // reverses them. The length limit ends the walk when a code is its own parent.
    Bytes String(unsigned code) const
    {
        Bytes s;
        while (code >= 257 && s.size() < CODES)
        {
            s.push_back(suffix[code]);
            code = parent[code];
        }
        s.push_back(std::uint8_t(code));
        std::reverse(s.begin(), s.end());
        return s;
    }
};
} // namespace

Bytes ShrinkEncode(const Bytes& data, unsigned clearAt)
{
    auto coder = std::make_unique<ShrinkCoder>();
    BitWriter out;
    unsigned width = 9;
    auto emit = [&](unsigned code)
    {
        // A code too large for the current width is preceded by 256 and 1, still in the old width,
        // for each bit added. Code 600 at width 9 sends 256 and 1 in 9 bits, then 600 in 10. The
        // width never goes down again, even after a partial clear.
        while (code >= (1u << width))
        {
            out.Put(256, width);
            out.Put(1, width);
            ++width;
        }
        out.Put(code, width);
    };
    unsigned previous = ShrinkCoder::NONE;
    std::size_t pos = 0;
    while (pos < data.size())
    {
        unsigned code = data[pos];
        std::size_t length = 1;
        // Greedy search: extend the string for as long as the table has a child for the next byte.
        while (pos + length < data.size())
        {
            auto it = coder->children.find(code << 8 | data[pos + length]);
            if (it == coder->children.end())
                break;
            code = it->second;
            ++length;
        }
        // The code the decoder is about to define: previous string plus its first byte.
        if (previous != ShrinkCoder::NONE && coder->nextFree < ShrinkCoder::CODES)
        {
            Bytes s = coder->String(previous);
            s.push_back(s[0]);
            // The code about to be defined may be sent before the decoder has it, because the
            // decoder can infer it. For "aaa" the output is 97, then 257: the second code stands
            // for "aa", which is defined only by being used here. The length test comes before the
            // comparison to keep it inside data.
            if (s.size() > length && pos + s.size() <= data.size() &&
                std::equal(s.begin(), s.end(), data.begin() + std::ptrdiff_t(pos)))
            {
                code = coder->nextFree;
                length = s.size();
            }
        }
        emit(code);
        // The decoder learns the last byte of a new entry from the first byte of the following
        // string, so entries are added one code late, and only after the code is sent.
        if (previous != ShrinkCoder::NONE)
            coder->Add(previous, data[pos]);
        previous = code;
        pos += length;
        // The clear is announced in the current width and then applied here too, keeping both
        // tables equal. The previous code is kept across it, even if its number has just been
        // freed.
        if (coder->nextFree >= clearAt)
        {
            out.Put(256, width);
            out.Put(2, width);
            coder->PartialClear();
        }
    }
    return out.Finish();
}

// ---- reduce ----
namespace
{
// The smallest width, at least 1, that can number n entries: 1 for n = 1, 3 for 8, 4 for 9.
unsigned IndexBits(unsigned n)
{
    unsigned bits = 1;
    while ((1u << bits) < n)
        ++bits;
    return bits;
}

// Longest earlier match at pos within window, by brute force over hash-chained candidates.
void FindMatch(const Bytes& data, std::size_t pos, std::size_t window, std::size_t maxLength,
               const std::map<std::uint32_t, std::vector<std::size_t>>& chains, std::size_t& bestLength,
               std::size_t& bestDistance)
{
    bestLength = 0;
    bestDistance = 0;
    // Candidates are found by their first three bytes, so the last two positions have no match and
    // report length 0.
    if (pos + 3 > data.size())
        return;
    std::uint32_t key = std::uint32_t(data[pos]) << 16 | std::uint32_t(data[pos + 1]) << 8 | data[pos + 2];
    auto it = chains.find(key);
    if (it == chains.end())
        return;
    const auto& list = it->second;
    int tries = 0;
    // Positions were added in rising order, so walking backwards meets the nearest first. The
    // first one outside the window ends the search, and at most 64 are tried.
    for (auto p = list.rbegin(); p != list.rend() && tries < 64; ++p, ++tries)
    {
        std::size_t distance = pos - *p;
        if (distance > window)
            break;
        std::size_t length = 0;
        // The earlier copy may run past pos into the bytes being matched, so a run of one byte
        // matches itself at distance 1.
        while (length < maxLength && pos + length < data.size() && data[*p + length] == data[pos + length])
            ++length;
        // The strict comparison keeps the nearest of equally long matches.
        if (length > bestLength)
        {
            bestLength = length;
            bestDistance = distance;
        }
    }
}

// Makes pos available to later searches. Callers must add positions in rising order, including
// those inside a match, or FindMatch would stop too early or miss candidates.
void Remember(const Bytes& data, std::size_t pos, std::map<std::uint32_t, std::vector<std::size_t>>& chains)
{
    if (pos + 3 <= data.size())
        chains[std::uint32_t(data[pos]) << 16 | std::uint32_t(data[pos + 1]) << 8 | data[pos + 2]].push_back(
            pos);
}
} // namespace

// Works in two stages: matches and escaped literals go into a byte stream first, and that stream
// is then coded with sets of likely successors for each byte.
Bytes ReduceEncode(const Bytes& data, int factor, unsigned followers)
{
    const std::uint8_t dle = 144;
    // The byte after the marker is split between length and distance: factor 1 leaves 7 bits for
    // the length and 1 for the distance, factor 4 leaves 4 and 4. The window doubles with each
    // factor, from 512 to 4096 bytes.
    const unsigned mask = 0x7Fu >> (factor - 1);
    const std::size_t window = std::size_t(256) << factor;
    const std::size_t maxLength = mask + 255 + 3;
    Bytes stage;
    std::map<std::uint32_t, std::vector<std::size_t>> chains;
    std::size_t pos = 0;
    while (pos < data.size())
    {
        std::size_t length, distance;
        FindMatch(data, pos, window, maxLength, chains, length, distance);
        unsigned high = unsigned((distance - 1) >> 8);
        // Length 3 with a zero high distance would put a 0 after the marker, which is how a
        // literal 144 is escaped, so such a match is sent as literals. With no match, distance is
        // 0 and high is meaningless, but the length test rejects it first.
        if (length >= 3 && !(length == 3 && high == 0))
        {
            // With factor 4, length 20 and distance 300 give l = 17 and high = 1. The bytes are
            // 144, 31 (1 << 4 | 15), 2 for the rest of the length, and 43 for the low part of 299.
            // A length field equal to the mask is always followed by the extra byte, even when
            // that is 0.
            unsigned l = unsigned(length - 3);
            stage.push_back(dle);
            stage.push_back(std::uint8_t(high << (8 - factor) | std::min(l, mask)));
            if (l >= mask)
                stage.push_back(std::uint8_t(l - mask));
            stage.push_back(std::uint8_t((distance - 1) & 0xFF));
            for (std::size_t k = 0; k < length; ++k)
                Remember(data, pos + k, chains);
            pos += length;
        }
        else
        {
            stage.push_back(data[pos]);
            if (data[pos] == dle)
                stage.push_back(0);
            Remember(data, pos, chains);
            ++pos;
        }
    }
    // Follower sets: the most frequent successors of each byte.
    std::vector<std::vector<std::uint8_t>> sets(256);
    {
        std::vector<std::map<std::uint8_t, unsigned>> counts(256);
        // The first byte counts as following a 0. The coding loop below starts from the same
        // value, so both use the same sets.
        std::uint8_t last = 0;
        for (std::uint8_t c : stage)
        {
            ++counts[last][c];
            last = c;
        }
        for (unsigned i = 0; i < 256; ++i)
        {
            std::vector<std::pair<unsigned, std::uint8_t>> ranked;
            for (auto [c, n] : counts[i])
                ranked.push_back({n, c});
            // The map yields bytes in rising order and the sort is stable, so ties go to the lower
            // byte and the output is reproducible.
            std::stable_sort(ranked.begin(), ranked.end(), [](auto a, auto b) { return a.first > b.first; });
            for (std::size_t k = 0; k < ranked.size() && k < followers; ++k)
                sets[i].push_back(ranked[k].second);
        }
    }
    BitWriter out;
    // The sets come first in the stream, from byte 255 down to 0, each as a 6-bit count and its
    // members.
    for (int i = 255; i >= 0; --i)
    {
        out.Put(unsigned(sets[i].size()), 6);
        for (std::uint8_t c : sets[i])
            out.Put(c, 8);
    }
    std::uint8_t last = 0;
    for (std::uint8_t c : stage)
    {
        const auto& set = sets[last];
        // Without followers there is no flag bit, just the plain byte. Otherwise 0 introduces an
        // index into the set and 1 a plain byte: with 8 followers a hit costs 4 bits and a miss 9.
        if (set.empty())
        {
            out.Put(c, 8);
        }
        else
        {
            auto it = std::find(set.begin(), set.end(), c);
            if (it == set.end())
            {
                out.Put(1, 1);
                out.Put(c, 8);
            }
            else
            {
                out.Put(0, 1);
                out.Put(unsigned(it - set.begin()), IndexBits(unsigned(set.size())));
            }
        }
        last = c;
    }
    return out.Finish();
}

// ---- implode ----
namespace
{
// A Shannon-Fano code given by its bit lengths alone. The lengths must be filled in and lie
// between 1 and 16 before Build derives the codes; Write needs those codes, while WriteTable
// stores only the lengths.
struct SfCode
{
    std::vector<std::uint8_t> lengths;
    std::vector<std::uint32_t> codes; // the top length bits of the 16-bit code

    void Build()
    {
        std::size_t n = lengths.size();
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return lengths[a] < lengths[b]; });
        codes.assign(n, 0);
        std::uint32_t code = 0, increment = 0;
        unsigned lastLength = 0;
        // Codes are handed out from the longest length to the shortest, and from the highest value
        // down among equal lengths. The step of one entry is added only when the next is reached.
        // Lengths 1, 2, 2 give 00 to value 2, 01 to value 1 and 1 to value 0.
        for (std::size_t i = n; i-- > 0;)
        {
            code += increment;
            unsigned length = lengths[order[i]];
            if (length != lastLength)
            {
                lastLength = length;
                increment = 1u << (16 - length);
            }
            codes[order[i]] = code >> (16 - length);
        }
    }
    void WriteTable(BitWriter& out) const
    {
        Bytes runs;
        for (std::size_t i = 0; i < lengths.size();)
        {
            std::size_t run = 1;
            while (run < 16 && i + run < lengths.size() && lengths[i + run] == lengths[i])
                ++run;
            // The upper four bits hold the run less one and the lower four the length less one:
            // five values of length 6 become 0x45. This is why a run stops at 16.
            runs.push_back(std::uint8_t((run - 1) << 4 | (lengths[i] - 1)));
            i += run;
        }
        // The count is stored less one, so 256 runs still fit in the byte.
        out.Put(unsigned(runs.size() - 1), 8);
        for (std::uint8_t b : runs)
            out.Put(b, 8);
    }
    void Write(BitWriter& out, unsigned value) const
    {
        // Code bits go out highest first. BitWriter stores the lowest bit first, so they must be
        // put singly; one Put of the whole code would reverse it.
        for (unsigned b = lengths[value]; b-- > 0;)
            out.Put((codes[value] >> b) & 1, 1);
    }
};

// A complete code over n values with the given (count, length) groups, spread over the values
// in a scrambled order so that equal lengths are not contiguous.
SfCode MakeCode(std::size_t n, std::vector<std::pair<unsigned, unsigned>> groups)
{
    SfCode code;
    code.lengths.assign(n, 0);
    std::vector<std::size_t> slots(n);
    for (std::size_t i = 0; i < n; ++i)
        slots[i] = (i * 37 + 11) % n; // 37 is prime to 64 and 256
    std::size_t k = 0;
    // The counts must add up to n: more would run past slots, and fewer would leave zero lengths
    // that the table cannot store.
    for (auto [count, length] : groups)
        for (unsigned i = 0; i < count; ++i)
            code.lengths[slots[k++]] = std::uint8_t(length);
    code.Build();
    return code;
}
} // namespace

// Both trees have fixed shapes regardless of the data, so this exercises the format rather than
// compressing well.
Bytes ImplodeEncode(const Bytes& data, bool window8k, bool literalTree)
{
    // The distance is split so that its upper part always fits the 64 values of the distance tree:
    // 4096 >> 6 and 8192 >> 7 are both 64.
    const unsigned lowBits = window8k ? 7 : 6;
    const std::size_t window = window8k ? 8192 : 4096;
    const std::size_t minimum = literalTree ? 3 : 2;
    const std::size_t maxLength = minimum + 63 + 255;
    // The groups fill the code space exactly: 8/16 + 8/256 + 240/512 = 1 here, and 2/8 + 34/64 +
    // 28/128 = 1 for the two smaller trees.
    SfCode literals = MakeCode(256, {{8, 4}, {8, 8}, {240, 9}});
    SfCode lengths = MakeCode(64, {{2, 3}, {34, 6}, {28, 7}});
    SfCode distances = MakeCode(64, {{2, 3}, {34, 6}, {28, 7}});
    BitWriter out;
    if (literalTree)
        literals.WriteTable(out);
    lengths.WriteTable(out);
    distances.WriteTable(out);
    std::map<std::uint32_t, std::vector<std::size_t>> chains;
    std::size_t pos = 0;
    while (pos < data.size())
    {
        std::size_t length, distance;
        FindMatch(data, pos, window, maxLength, chains, length, distance);
        // FindMatch finds nothing shorter than 3 bytes, so the minimum of 2 used with two trees
        // affects only how the length is stored.
        if (length >= std::max<std::size_t>(minimum, 3))
        {
            // With the 4 KB window, distance 200 gives d = 199, sent as low bits 7 and tree value
            // 3. With two trees, length 70 gives l = 68, sent as tree value 63 and an extra byte
            // of 5.
            std::size_t d = distance - 1;
            out.Put(0, 1);
            out.Put(unsigned(d & ((1u << lowBits) - 1)), lowBits);
            distances.Write(out, unsigned(d >> lowBits));
            std::size_t l = length - minimum;
            if (l >= 63)
            {
                lengths.Write(out, 63);
                out.Put(unsigned(l - 63), 8);
            }
            else
            {
                lengths.Write(out, unsigned(l));
            }
            for (std::size_t k = 0; k < length; ++k)
                Remember(data, pos + k, chains);
            pos += length;
        }
        else
        {
            out.Put(1, 1);
            if (literalTree)
                literals.Write(out, data[pos]);
            else
                out.Put(data[pos], 8);
            Remember(data, pos, chains);
            ++pos;
        }
    }
    return out.Finish();
}

// ---- archives ----
Member StoredMember(const std::string& name, const Bytes& data)
{
    return PackedMember(name, 0, 0, data, data);
}

// The CRC and size describe the original bytes, while the compressed size is taken later from the
// packed data. The flags must already hold any bits the method needs.
Member PackedMember(const std::string& name, std::uint16_t method, std::uint16_t flags, const Bytes& packed,
                    const Bytes& original)
{
    Member m;
    m.name = name;
    m.method = method;
    m.flags = flags;
    m.data = packed;
    m.crc = Crc32(original);
    m.size = original.size();
    return m;
}

namespace
{
// Writes the low bytes of value, lowest first; anything above the given width is dropped.
void Le(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}
} // namespace

// Local headers with data and the central directory grow side by side in one pass, and the
// directory is appended once its offset is known. The end record has only the classic 16-bit
// counts and 32-bit sizes, whatever Zip64 fields the members use.
Bytes BuildArchive(const std::vector<Member>& members, const std::string& comment)
{
    Bytes out, central;
    for (const Member& m : members)
    {
        // Taken before the local header is written, since the central entry must point to its
        // first byte.
        std::uint64_t offset = out.size();
        std::uint16_t flags = std::uint16_t(m.flags | (m.descriptor ? 8 : 0));
        const unsigned fields = m.zip64Fields ? m.zip64Fields : m.zip64 ? ZIP64_SIZE | ZIP64_COMPRESSED : 0;
        const bool bigSizes = (fields & (ZIP64_SIZE | ZIP64_COMPRESSED)) != 0;
        // The local header carries both sizes whenever either is saturated.
        Bytes extra;
        if (bigSizes)
        {
            Le(extra, 1, 2);
            Le(extra, 16, 2);
            Le(extra, m.size, 8);
            Le(extra, m.data.size(), 8);
        }
        Bytes centralExtra;
        if (fields)
        {
            Bytes values;
            if (fields & ZIP64_SIZE)
                Le(values, m.size, 8);
            if (fields & ZIP64_COMPRESSED)
                Le(values, m.data.size(), 8);
            if (fields & ZIP64_OFFSET)
                Le(values, offset, 8);
            if (fields & ZIP64_DISK)
                Le(values, 0, 4);
            // The padding is added before the field's length is written, so it counts as part of
            // the field.
            values.resize(values.size() + m.zip64Padding);
            Le(centralExtra, 1, 2);
            Le(centralExtra, values.size(), 2);
            centralExtra.insert(centralExtra.end(), values.begin(), values.end());
        }
        std::uint32_t localSize32 = bigSizes ? 0xFFFFFFFF : std::uint32_t(m.size);
        std::uint32_t localPacked32 = bigSizes ? 0xFFFFFFFF : std::uint32_t(m.data.size());
        std::uint32_t size32 = fields & ZIP64_SIZE ? 0xFFFFFFFF : std::uint32_t(m.size);
        std::uint32_t packed32 = fields & ZIP64_COMPRESSED ? 0xFFFFFFFF : std::uint32_t(m.data.size());
        Le(out, 0x04034b50, 4);
        Le(out, fields ? 45 : 20, 2);
        Le(out, flags, 2);
        Le(out, m.method, 2);
        Le(out, m.dosTime, 2);
        Le(out, m.dosDate, 2);
        // With a descriptor the local header has zeros here, and the real values follow the data.
        // The central entry below holds the CRC in either case.
        Le(out, m.descriptor ? 0 : m.crc, 4);
        Le(out, m.descriptor ? 0 : localPacked32, 4);
        Le(out, m.descriptor ? 0 : localSize32, 4);
        Le(out, m.name.size(), 2);
        Le(out, extra.size(), 2);
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), extra.begin(), extra.end());
        out.insert(out.end(), m.data.begin(), m.data.end());
        if (m.descriptor)
        {
            Le(out, 0x08074b50, 4);
            Le(out, m.crc, 4);
            Le(out, m.data.size(), 4);
            Le(out, m.size, 4);
        }
        Le(central, 0x02014b50, 4);
        // The high byte of this version field is 0, which marks the attributes further down as DOS
        // ones.
        Le(central, 20, 2);
        Le(central, fields ? 45 : 20, 2);
        Le(central, flags, 2);
        Le(central, m.method, 2);
        Le(central, m.dosTime, 2);
        Le(central, m.dosDate, 2);
        Le(central, m.crc, 4);
        Le(central, packed32, 4);
        Le(central, size32, 4);
        Le(central, m.name.size(), 2);
        Le(central, centralExtra.size(), 2);
        Le(central, 0, 2);                                // comment
        Le(central, fields & ZIP64_DISK ? 0xFFFF : 0, 2); // disk
        Le(central, 0, 2);                                // internal attributes
        Le(central, m.externalAttributes, 4);
        Le(central, fields & ZIP64_OFFSET ? 0xFFFFFFFF : offset, 4);
        central.insert(central.end(), m.name.begin(), m.name.end());
        central.insert(central.end(), centralExtra.begin(), centralExtra.end());
    }
    std::uint64_t centralOffset = out.size();
    out.insert(out.end(), central.begin(), central.end());
    Le(out, 0x06054b50, 4);
    Le(out, 0, 2);
    Le(out, 0, 2);
    Le(out, members.size(), 2);
    Le(out, members.size(), 2);
    Le(out, central.size(), 4);
    Le(out, centralOffset, 4);
    Le(out, comment.size(), 2);
    out.insert(out.end(), comment.begin(), comment.end());
    return out;
}

// A file that cannot be opened reads as empty.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Looks at the link itself, so a dangling symbolic link counts as existing. A path that cannot be
// examined counts as missing.
bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

// Gives -1 when the shell did not exit normally, for example when a signal ended it.
int RunCommand(const std::string& command)
{
    int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool HaveTool(const char* name)
{
    return RunCommand(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

TempDir::TempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one. mkdtemp replaces the X characters in place, so
    // the pattern has to be a writable string.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ziptest-XXXXXX";
    if (char* made = ::mkdtemp(pattern.data()))
        m_path = made;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The path is empty when no directory could be made, and nothing is removed then. The error
    // code overload keeps a failed removal from throwing out of the destructor.
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

std::string OnHostDrive(const std::string& hostPath)
{
    return "Z:" + hostPath;
}

long ExtractTo(const std::string& directory, const std::string& archive, const char* pattern,
               const char* options, UnzipProgress progress)
{
    // Lives until Unzip has returned, then puts the previous disk and directory back.
    CurrentDir current(directory);
    return Unzip(OnHostDrive(archive).c_str(), pattern, options, progress);
}

namespace
{
// The callback for UnzipList; user must point to a vector of strings, as ListNames passes it. Each
// name is copied into the vector.
void Collect(const char* name, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(name);
}
} // namespace

long ListNames(const std::string& archive, const char* pattern, std::vector<std::string>& names)
{
    names.clear();
    return UnzipList(OnHostDrive(archive).c_str(), pattern, Collect, &names);
}

// The old disk and the old directory of Z: are saved in the initializers, before the body changes
// either. Nested objects must end in reverse order for the outermost state to return.
CurrentDir::CurrentDir(const std::string& hostPath)
    : m_disk(os2::CurrentDisk()), m_hostDriveDir(os2::CurrentDirOf('Z'))
{
    os2::SetCurrentDisk('Z');
    // A directory that cannot be made current must not leave extraction going elsewhere.
    if (hostPath.empty() || DosSetCurrentDir(OnHostDrive(hostPath).c_str()) != 0)
        os2::SetCurrentDirOf('Z', {"no such directory", "of the test"});
}

CurrentDir::~CurrentDir()
{
    os2::SetCurrentDirOf('Z', m_hostDriveDir);
    os2::SetCurrentDisk(m_disk);
}
} // namespace ziptest
