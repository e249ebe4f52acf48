#include "os2/zip/Unzip.h"

#include "os2/zip/ZipArchive.h"
#include "os2/zip/ZipExtractor.h"
#include "os2/zip/ZipHostPaths.h"
#include "os2/zip/ZipNames.h"
#include "os2/zip/ZipResult.h"
#include "os2/zip/ZipStreams.h"

#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace os2::zip;

namespace
{
constexpr std::size_t INPUT_BLOCK = 256 * 1024;
constexpr std::size_t OUTPUT_BLOCK = 1024 * 1024;

// The kit's state for one call. Entry points hold the lock for the whole call and start from a
// fresh state, so calls never overlap and never inherit each other's options.
struct KitState
{
    std::string pattern;
    UnzipOptions options;
    UnzipProgress progress = nullptr;
    UnzipNameCallback nameCallback = nullptr;
    void* nameUserData = nullptr;
};

std::mutex& KitLock()
{
    static std::mutex lock;
    return lock;
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

LONG RunKit(const char* zipFile, KitState& state)
{
    std::string path = ZipHostPath(zipFile ? zipFile : "");
    if (!IsFile(path))
        path += ".zip";
    if (!IsFile(path))
        return UNZIP_NO_ZIPFILE;

    ZipArchive archive;
    LONG rc = archive.Open(path);
    if (rc != UNZIP_OK)
        return rc;
    if (state.options.list)
        return UnzipListMembers(archive, state.pattern.c_str(), state.nameCallback, state.nameUserData);

    std::vector<BYTE> input, output;
    try
    {
        input.resize(INPUT_BLOCK);
        output.resize(ZipOutput::HISTORY + OUTPUT_BLOCK);
    }
    catch (const std::bad_alloc&)
    {
        return UNZIP_NO_BUFFERS;
    }
    ZipExtractor extractor(archive, state.options, state.progress, input, output);
    return extractor.Run(state.pattern, ZipTargetDirectory());
}

LONG RunGuarded(const char* zipFile, KitState& state)
{
    try
    {
        return RunKit(zipFile, state);
    }
    catch (const std::bad_alloc&)
    {
        return UNZIP_NO_MEMORY;
    }
    catch (...)
    {
        return UNZIP_ERROR;
    }
}
} // namespace

LONG Unzip(const char* zipFile, const char* pattern, const char* options, UnzipProgress progress)
{
    std::lock_guard lock(KitLock());
    KitState state;
    state.pattern = pattern ? pattern : "";
    state.options = UnzipOptions::Parse(options);
    state.progress = progress;
    return RunGuarded(zipFile, state);
}

LONG UnzipList(const char* zipFile, const char* pattern, UnzipNameCallback callback, void* userData)
{
    std::lock_guard lock(KitLock());
    KitState state;
    state.pattern = pattern ? pattern : "";
    state.options = UnzipOptions::Parse("v");
    state.nameCallback = callback;
    state.nameUserData = userData;
    return RunGuarded(zipFile, state);
}

LONG UnzipListMembers(ZipArchive& archive, const char* pattern, UnzipNameCallback callback, void* userData)
{
    std::string_view pat = pattern ? pattern : "";
    // The part before the first '*' is the archive directory the caller asked for.
    std::size_t star = pat.find('*');
    std::size_t prefix = star == std::string_view::npos ? 0 : star;
    LONG warning = UNZIP_OK;
    archive.Rewind();
    std::string name;
    for (std::uint64_t i = 0; i < archive.EntryCount(); ++i)
    {
        ZipEntry entry;
        LONG rc = archive.NextEntry(entry);
        if (rc != UNZIP_OK)
            return rc;
        bool isDirectory = false;
        if (!CleanMemberName(entry.name, name, isDirectory))
        {
            // Uninstall deletes what is listed: an unsafe name is never handed out.
            warning = WorseResult(warning, UNZIP_ERROR);
            continue;
        }
        if (isDirectory)
            name += '/';
        if (prefix > 0)
        {
            if (!MatchPattern(pat, name) || name.size() <= prefix)
                continue;
            name.erase(0, prefix);
        }
        if (callback)
            callback(name.c_str(), userData);
    }
    LONG end = archive.CheckEndSignature();
    return end != UNZIP_OK ? end : warning;
}
