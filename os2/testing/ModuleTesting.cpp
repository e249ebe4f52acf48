/*
 * Builds resource bundles in memory and writes bytes to a host file. A bundle is a header, one
 * fixed-size entry per record, then the record bytes in the same order, so the entries can hold
 * offsets worked out before any data is appended.
 */
#include "os2/testing/ModuleTesting.h"

#include "os2/ResourceBundle.h"

#include <fstream>

namespace os2::testing
{
namespace
{
// Low byte first, and only the low 16 bits: 0x1234 gives 34 12.
void PutWord(std::vector<BYTE>& out, std::uint32_t v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
} // namespace

std::vector<BYTE> MakeBundle(const std::vector<BundleRecord>& records)
{
    std::vector<BYTE> out(bundle::kMagic, bundle::kMagic + 4);
    PutWord(out, bundle::kVersion);
    PutWord(out, static_cast<std::uint32_t>(records.size()));
    // Offsets count from the start of the bundle. If the first record has 10 bytes, the second
    // entry's offset is 10 higher.
    std::uint32_t offset =
        static_cast<std::uint32_t>(bundle::kHeaderSize + records.size() * bundle::kEntrySize);
    for (const BundleRecord& r : records)
    {
        PutWord(out, r.type);
        PutWord(out, r.name);
        PutWord(out, offset & 0xFFFF);
        PutWord(out, offset >> 16);
        const auto size = static_cast<std::uint32_t>(r.bytes.size());
        PutWord(out, size & 0xFFFF);
        PutWord(out, size >> 16);
        offset += size;
    }
    for (const BundleRecord& r : records)
        out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    return out;
}

void WriteHostFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
} // namespace os2::testing
