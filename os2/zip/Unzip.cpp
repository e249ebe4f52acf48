#include "os2/zip/Unzip.h"

#include "os2/zip/ZipArchive.h"
#include "os2/zip/ZipExtractor.h"
#include "os2/zip/ZipHostPaths.h"
#include "os2/zip/ZipNames.h"
#include "os2/zip/ZipResult.h"
#include "os2/zip/ZipStreams.h"

#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <thread>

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
    bool asListed = false;
    // Null: the current directory of the current disk.
    const char* targetDir = nullptr;
    UnzipCallbacks callbacks;
    UnzipProgress plainProgress = nullptr;
    UnzipNameCallback nameCallback = nullptr;
    void* nameUserData = nullptr;
};

// The work buffers, made on first use and kept: only what a call's members touch is ever
// faulted in, and no call clears them.
struct KitBuffers
{
    ZipBuffer input;
    ZipBuffer output;
};

class KitCall
{
public:
    // Waits for a call of another thread; a call made from within a call of this thread (from
    // a callback) is refused instead of waiting for itself.
    KitCall()
    {
        if (Owner() == std::this_thread::get_id())
            return;
        m_lock = std::unique_lock(Lock());
        Owner() = std::this_thread::get_id();
    }
    ~KitCall()
    {
        if (m_lock.owns_lock())
            Owner() = std::thread::id();
    }
    KitCall(const KitCall&) = delete;
    KitCall& operator=(const KitCall&) = delete;

    bool Refused() const { return !m_lock.owns_lock(); }
    static KitBuffers& Buffers()
    {
        static KitBuffers buffers;
        return buffers;
    }

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::atomic<std::thread::id>& Owner()
    {
        static std::atomic<std::thread::id> owner;
        return owner;
    }

    std::unique_lock<std::mutex> m_lock;
};

// The archive as named, else with ".zip" appended; empty when neither is a file.
std::string ArchiveHostPath(const char* zipFile)
{
    std::string name = zipFile ? zipFile : "";
    std::string path = ZipHostPath(name);
    if (path.empty())
        path = ZipHostPath(name + ".zip");
    return path;
}

LONG RunKit(const char* zipFile, KitState& state)
{
    std::string path = ArchiveHostPath(zipFile);
    if (path.empty())
        return UNZIP_NO_ZIPFILE;

    ZipArchive archive;
    LONG rc = archive.Open(path);
    if (rc != UNZIP_OK)
        return rc;
    if (state.options.list)
        return UnzipListMembers(archive, state.pattern.c_str(), state.nameCallback, state.nameUserData);

    KitBuffers& buffers = KitCall::Buffers();
    if (buffers.input.size() == 0 || buffers.output.size() == 0)
    {
        if (!buffers.input.Allocate(INPUT_BLOCK) ||
            !buffers.output.Allocate(ZipOutput::HISTORY + OUTPUT_BLOCK))
        {
            buffers = KitBuffers();
            return UNZIP_NO_BUFFERS;
        }
    }
    ZipDirectory target;
    bool writes = !state.options.test && !state.options.toScreen;
    if (writes &&
        !(state.targetDir ? ZipTargetDirectory(state.targetDir, target) : ZipTargetDirectory(target)))
        return UNZIP_ERROR;
    ZipExtractor extractor(archive, state.options, state.callbacks, buffers.input, buffers.output);
    return extractor.Run(state.pattern, target, state.asListed);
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

void CallPlainProgress(LONG position, void* userData)
{
    static_cast<KitState*>(userData)->plainProgress(position);
}

// One call of an entry point: its pattern and options, and what fill adds to its fresh state.
template <class Fill> LONG Call(const char* zipFile, const char* pattern, const char* options, Fill fill)
{
    KitCall call;
    if (call.Refused())
        return UNZIP_ERROR;
    KitState state;
    state.pattern = pattern ? pattern : "";
    state.options = UnzipOptions::Parse(options);
    fill(state);
    return RunGuarded(zipFile, state);
}

LONG Extract(const char* zipFile, const char* pattern, const char* options, UnzipProgress progress,
             bool asListed)
{
    return Call(zipFile, pattern, options,
                [&](KitState& state)
                {
                    state.asListed = asListed;
                    state.plainProgress = progress;
                    if (progress)
                    {
                        state.callbacks.progress = &CallPlainProgress;
                        state.callbacks.userData = &state;
                    }
                });
}
} // namespace

LONG Unzip(const char* zipFile, const char* pattern, const char* options, UnzipProgress progress)
{
    return Extract(zipFile, pattern, options, progress, false);
}

LONG UnzipAsListed(const char* zipFile, const char* pattern, const char* options, UnzipProgress progress)
{
    return Extract(zipFile, pattern, options, progress, true);
}

LONG UnzipInto(const char* zipFile, const char* pattern, const char* options, const char* targetDir,
               const UnzipCallbacks& callbacks)
{
    if (!targetDir)
        return UNZIP_ERROR;
    return Call(zipFile, pattern, options,
                [&](KitState& state)
                {
                    state.asListed = true;
                    state.targetDir = targetDir;
                    state.callbacks = callbacks;
                });
}

LONG UnzipList(const char* zipFile, const char* pattern, UnzipNameCallback callback, void* userData)
{
    return Call(zipFile, pattern, "v",
                [&](KitState& state)
                {
                    state.nameCallback = callback;
                    state.nameUserData = userData;
                });
}

LONG UnzipListMembers(ZipArchive& archive, const char* pattern, UnzipNameCallback callback, void* userData)
{
    std::string_view pat = pattern ? pattern : "";
    // Only a '*' after an archive directory makes the listing choose and cut names.
    std::size_t star = pat.find('*');
    bool cut = star != std::string_view::npos && star > 0;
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
        if (cut && (!MatchPattern(pat, name) || !CutListedPrefix(pat, name)))
            continue;
        if (callback)
            callback(name.c_str(), userData);
    }
    LONG end = archive.CheckEndSignature();
    return end != UNZIP_OK ? end : warning;
}
