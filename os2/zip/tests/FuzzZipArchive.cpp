// Fuzz target: the container reader on arbitrary files (end records, central directory, local
// headers, Zip64), listing every name and testing every member with a modest declared size.
#include "os2/zip/Unzip.h"
#include "os2/zip/ZipArchive.h"
#include "os2/zip/ZipExtractor.h"
#include "os2/zip/ZipHostPaths.h"
#include "os2/zip/ZipStreams.h"

#include <cstdint>
#include <string>

namespace
{
void Ignore(const char* name, void*)
{
    if (!name)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace os2::zip;
    ZipArchive archive;
    if (archive.OpenMemory(data, size) != 0)
        return 0;
    UnzipListMembers(archive, "", Ignore, nullptr);
    UnzipListMembers(archive, "dir\\*.*", Ignore, nullptr);

    // Decoding is only bounded by the declared sizes; keep a run short.
    std::uint64_t total = 0;
    archive.Rewind();
    for (std::uint64_t i = 0; i < archive.EntryCount(); ++i)
    {
        ZipEntry entry;
        if (archive.NextEntry(entry) != 0)
            break;
        total += entry.size;
        if (total > (std::uint64_t(8) << 20))
            return 0;
    }
    static ZipBuffer input, output;
    if (input.size() == 0 && !(input.Allocate(64 * 1024) && output.Allocate(ZipOutput::HISTORY + 64 * 1024)))
        return 0;
    ZipExtractor extractor(archive, UnzipOptions::Parse("qqt"), UnzipCallbacks(), input, output);
    extractor.Run("", ZipDirectory());
    return 0;
}
