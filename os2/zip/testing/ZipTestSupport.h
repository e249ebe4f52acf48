// Test support for the ZIP kit: an in-memory archive builder, small encoders for the classic
// methods (shrink, reduce, implode; written for the tests only, from the format description),
// temporary directories, the stand-in's current directory and host tools.
#pragma once

#include "os2/zip/Unzip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ziptest
{
using Bytes = std::vector<std::uint8_t>;

std::uint32_t Crc32(const Bytes& data);
Bytes ToBytes(const std::string& text);
// Deterministic data that compresses somewhat: words from a small vocabulary, with noise.
Bytes SampleData(std::size_t size, std::uint32_t seed);

// Bits least significant first, as ZIP streams store them.
class BitWriter
{
public:
    void Put(std::uint32_t value, unsigned count);
    Bytes Finish();

private:
    Bytes m_out;
    std::uint64_t m_bits = 0;
    unsigned m_count = 0;
};

// Raw deflate (method 8) at the given zlib level.
Bytes DeflateEncode(const Bytes& data, int level = 6);
// Shrinking; a partial clear is emitted whenever the next free code reaches clearAt (8192 =
// only when the table is full).
Bytes ShrinkEncode(const Bytes& data, unsigned clearAt = 8192);
// Reducing with factor 1 to 4; followers: the size of the follower sets (0 to 32).
Bytes ReduceEncode(const Bytes& data, int factor, unsigned followers = 8);
// Imploding with a 4 or 8 KB window and two or three trees. The general purpose flags to store
// are 2 for the 8 KB window and 4 for three trees.
Bytes ImplodeEncode(const Bytes& data, bool window8k, bool literalTree);

inline constexpr unsigned ZIP64_SIZE = 1;
inline constexpr unsigned ZIP64_COMPRESSED = 2;
inline constexpr unsigned ZIP64_OFFSET = 4;
inline constexpr unsigned ZIP64_DISK = 8;

struct Member
{
    std::string name;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    Bytes data; // compressed as stored
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    bool descriptor = false; // zero sizes and CRC in the local header, a data descriptor after
    bool zip64 = false;      // saturated 32-bit sizes with a Zip64 extra field
    // When nonzero, in place of zip64: the central fields stored saturated (ZIP64_* bits), their
    // values in the Zip64 field in the format's order, followed by zip64Padding zero bytes.
    unsigned zip64Fields = 0;
    std::size_t zip64Padding = 0;
    std::uint16_t dosTime = 0x6000;
    std::uint16_t dosDate = 0x5A21;
    std::uint32_t externalAttributes = 0; // the low byte DOS attributes
};
// A member whose stored bytes are data itself (method 0).
Member StoredMember(const std::string& name, const Bytes& data);
// A member with already compressed bytes.
Member PackedMember(const std::string& name, std::uint16_t method, std::uint16_t flags, const Bytes& packed,
                    const Bytes& original);

// Lays out local headers, data, the central directory and the end record (with comment).
Bytes BuildArchive(const std::vector<Member>& members, const std::string& comment = std::string());

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& data);
bool Exists(const std::string& path);
// Runs a shell command; its exit status.
int RunCommand(const std::string& command);
bool HaveTool(const char* name);

// A fresh temporary directory, removed afterwards.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The stand-in's name of a host path: on drive Z:, which holds the whole host.
std::string OnHostDrive(const std::string& hostPath);

// Makes a host directory the stand-in's current disk and directory for its lifetime (the kit
// extracts below them).
class CurrentDir
{
public:
    explicit CurrentDir(const std::string& hostPath);
    ~CurrentDir();
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    char m_disk;
    std::vector<std::string> m_hostDriveDir;
};
// Unzip with the host directory made current; the kit's result. The archive is a host path.
long ExtractTo(const std::string& directory, const std::string& archive, const char* pattern = "",
               const char* options = "qqo", UnzipProgress progress = nullptr);
// UnzipList of a host path collecting the names.
long ListNames(const std::string& archive, const char* pattern, std::vector<std::string>& names);
} // namespace ziptest
