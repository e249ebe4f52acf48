// Reader of the ZIP container: the end record (with comment and Zip64 records), the central
// directory entries one by one, and the local header in front of each member's data. Every
// offset and length read from the file is checked against the file before it is used.
#pragma once

#include "os2/Os2Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace os2::zip
{
// Bits of the general purpose flag word.
inline constexpr USHORT ZIP_FLAG_ENCRYPTED = 0x0001;
inline constexpr USHORT ZIP_FLAG_IMPLODE_8K = 0x0002;
inline constexpr USHORT ZIP_FLAG_IMPLODE_3_TREES = 0x0004;
inline constexpr USHORT ZIP_FLAG_DATA_DESCRIPTOR = 0x0008;
// The DOS attribute in the low byte of a member's external attributes: read-only.
inline constexpr ULONG ZIP_DOS_READONLY = 0x01;
inline constexpr USHORT ZIP_FLAG_UTF8 = 0x0800;

struct ZipEntry
{
    std::string name; // raw bytes as stored
    USHORT versionMadeBy = 0;
    USHORT flags = 0;
    USHORT method = 0;
    USHORT dosTime = 0;
    USHORT dosDate = 0;
    ULONG crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localOffset = 0; // as stored, before the archive's prefix adjustment
    ULONG externalAttributes = 0;
};

class ZipArchive
{
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens the file and reads its end record. Results: UNZIP_OK, UNZIP_NO_ZIPFILE (cannot be
    // opened), UNZIP_NOT_ZIP (no end record), UNZIP_BAD_FORMAT (inconsistent end records).
    LONG Open(const std::string& hostPath);
    // Reads from memory instead of a file (fuzzing and tests); the bytes must outlive this.
    LONG OpenMemory(const BYTE* data, std::size_t size);

    std::uint64_t EntryCount() const { return m_entryCount; }
    const std::string& Comment() const { return m_comment; }

    // Starts over at the first central directory entry.
    void Rewind();
    // Reads the next central directory entry: UNZIP_OK, UNZIP_BAD_FORMAT (wrong signature) or
    // UNZIP_EARLY_EOF (the entry runs past the end of the file).
    LONG NextEntry(ZipEntry& entry);
    // After the last entry: UNZIP_OK when an end record (Zip64 or classic) follows, else
    // UNZIP_WARNING.
    LONG CheckEndSignature();

    // Reads the local header of an entry and gives the offset and size of its compressed data,
    // checked to lie inside the file: UNZIP_OK, UNZIP_BAD_FORMAT or UNZIP_EARLY_EOF.
    LONG LocateData(const ZipEntry& entry, std::uint64_t& dataOffset) const;
    // As LocateData, reading the local header and as much of the data as fits into scratch in
    // one go (a small member then needs no further read): data points at the member's data in
    // scratch when all of it came along, else is null.
    LONG LocateData(const ZipEntry& entry, std::uint64_t& dataOffset, BYTE* scratch, std::size_t scratchSize,
                    const BYTE*& data) const;

    std::uint64_t FileSize() const { return m_fileSize; }
    // Reads exactly size bytes at offset; false at the end of the file or on an error.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;
    // The memory image when opened with OpenMemory, else null.
    const BYTE* Memory() const { return m_memory; }
    int Descriptor() const { return m_fd; }

private:
    LONG ReadEndRecords();
    bool Fill(std::size_t need);

    int m_fd = -1;
    const BYTE* m_memory = nullptr;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_entryCount = 0;
    std::uint64_t m_centralOffset = 0; // where the directory really starts
    std::uint64_t m_centralEnd = 0;
    std::uint64_t m_prefix = 0; // bytes in front of the archive proper (self-extractors)
    std::string m_comment;

    // Buffered sequential reading of the central directory.
    std::vector<BYTE> m_buffer;
    std::uint64_t m_bufferOffset = 0;
    std::size_t m_bufferFill = 0;
    std::size_t m_bufferPos = 0;
    std::uint64_t m_position = 0;
};
} // namespace os2::zip
