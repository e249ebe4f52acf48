// The two ends of a member's decoder: the compressed bytes (ZipInput, bounded by the member's
// compressed size) and the output (ZipOutput: a window kept for back references, the CRC and the
// byte count, flushed in large blocks to a ZipSink).
#pragma once

#include "os2/Os2Types.h"

#include <cstdint>
#include <memory>

namespace os2::zip
{
// A work buffer whose bytes are never cleared: a call touches (and the host faults in) only
// what its members need.
class ZipBuffer
{
public:
    // False when the memory cannot be had; the old contents are gone either way.
    bool Allocate(std::size_t size) noexcept;
    BYTE* data() { return m_data.get(); }
    std::size_t size() const { return m_size; }

private:
    std::unique_ptr<BYTE[]> m_data;
    std::size_t m_size = 0;
};

class ZipInput
{
public:
    // Compressed data in memory.
    ZipInput(const BYTE* data, std::size_t size);
    // size bytes at offset of a file, read through buffer.
    ZipInput(int fd, std::uint64_t offset, std::uint64_t size, ZipBuffer& buffer);

    // The next block of input; false at the end (or on a read error, see ReadFailed).
    bool Next(const BYTE*& data, std::size_t& size);
    bool ReadFailed() const { return m_failed; }

private:
    const BYTE* m_data = nullptr;
    std::size_t m_size = 0;
    int m_fd = -1;
    std::uint64_t m_offset = 0;
    std::uint64_t m_remaining = 0;
    ZipBuffer* m_buffer = nullptr;
    bool m_failed = false;
};

// Where decoded bytes go: a file, the screen, or nowhere (test mode). A nonzero result of Write
// is a kit result code and stops the member.
class ZipSink
{
public:
    virtual ~ZipSink() = default;
    virtual LONG Write(const BYTE* data, std::size_t size) = 0;
};

class ZipNullSink : public ZipSink
{
public:
    LONG Write(const BYTE*, std::size_t) override { return 0; }
};

class ZipOutput
{
public:
    // Back references reach at most this far.
    static constexpr std::size_t HISTORY = 32 * 1024;

    // expected: the member's declared size; nothing beyond it is produced. buffer is reused
    // between members (at least HISTORY plus one block).
    ZipOutput(ZipSink& sink, std::uint64_t expected, ZipBuffer& buffer);

    bool Full() const { return m_total >= m_expected; }
    bool Failed() const { return m_result != 0; }
    std::uint64_t Total() const { return m_total; }
    std::uint64_t Expected() const { return m_expected; }

    void Put(BYTE value)
    {
        if (m_pos == m_capacity)
            Flush(true);
        m_base[m_pos++] = value;
        ++m_total;
    }
    // Copies length bytes from distance bytes back (1 = the last byte), clipped to the declared
    // size. Bytes before the start of the member read as zero.
    void Copy(std::size_t distance, std::size_t length);

    // Free space to decode into directly (never empty unless Full), then Commit what was used.
    BYTE* Space(std::size_t& size);
    void Commit(std::size_t size);

    // Writes what is left; gives the first error of the sink (0 when none).
    LONG Finish();
    ULONG Crc() const { return m_crc; }

private:
    void Flush(bool keepHistory);

    ZipSink& m_sink;
    std::uint64_t m_expected;
    std::uint64_t m_total = 0;
    BYTE* m_base;
    std::size_t m_capacity;
    std::size_t m_pos = 0;
    std::size_t m_flushed = 0; // bytes before this index have gone to the sink
    ULONG m_crc = 0;
    LONG m_result = 0;
};

// Reads bits least significant first, as every ZIP method stores them. Reading past the end of
// the input gives zeros and sets Overrun.
class ZipBitReader
{
public:
    explicit ZipBitReader(ZipInput& input) : m_input(input) {}

    ULONG Get(unsigned count)
    {
        if (m_count < count && !Need(count))
            return 0;
        ULONG value = ULONG(m_bits & ((std::uint64_t(1) << count) - 1));
        m_bits >>= count;
        m_count -= count;
        return value;
    }
    bool Overrun() const { return m_overrun; }
    bool ReadFailed() const { return m_input.ReadFailed(); }

private:
    bool Need(unsigned count);

    ZipInput& m_input;
    const BYTE* m_next = nullptr;
    const BYTE* m_end = nullptr;
    std::uint64_t m_bits = 0;
    unsigned m_count = 0;
    bool m_overrun = false;
};
} // namespace os2::zip
