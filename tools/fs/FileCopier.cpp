#include "tools/fs/FileCopier.h"

#include "os2/DosFile.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"
#include "tools/fs/FileStat.h"
#include "tools/stream/LuFileStream.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Two names of one file (another spelling, a link), told apart from two files. The target
// first: mostly it does not exist yet.
bool SameFile(const DirEntry& source, const DirEntry& target)
{
    EXTFILEIDENTITY is, it;
    return ExtQueryFileIdentity(target.GetFull().GetStr(), &it) == NO_ERROR &&
           ExtQueryFileIdentity(source.GetFull().GetStr(), &is) == NO_ERROR && is == it;
}

// The size of a file just opened, whose pointer is left at the start; 0 when it cannot be asked.
// Asked of the file pointer rather than the file's status, which would read its attributes as
// well.
ULONG SizeOf(HFILE file)
{
    ULONG end = 0;
    const bool known = DosSetFilePtr(file, 0, FILE_END, &end) == NO_ERROR;
    DosSetFilePtr(file, 0, FILE_BEGIN, nullptr);
    return known ? end : 0;
}

// The target's handle: the data goes to it straight from the source's, with no stream buffer
// between.
class TargetFile
{
public:
    TargetFile() = default;
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;
    ~TargetFile() { Close(); }

    // A new file only, or a new one or the existing one emptied (with its attributes).
    bool Open(const String& name, bool replace)
    {
        const ULONG action = OPEN_ACTION_CREATE_IF_NEW |
                             (replace ? OPEN_ACTION_REPLACE_IF_EXISTS : OPEN_ACTION_FAIL_IF_EXISTS);
        auto open = [&]
        {
            ULONG result = 0;
            return DosOpen(name.GetStr(), &m_handle, &result, 0, FILE_NORMAL, action,
                           OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE | OPEN_FLAGS_NOINHERIT, nullptr);
        };
        APIRET rc = open();
        if (rc == ERROR_TOO_MANY_OPEN_FILES)
        {
            LONG more = 10;
            ULONG now;
            DosSetRelMaxFH(&more, &now);
            rc = open();
        }
        m_open = rc == NO_ERROR;
        return m_open;
    }

    HFILE Handle() const { return m_handle; }

    // Drops what lies past `size` bytes.
    void CutTo(ULONG size) { DosSetFileSize(m_handle, size); }

    void Close()
    {
        if (m_open)
            DosClose(m_handle);
        m_open = false;
    }

private:
    HFILE m_handle = 0;
    bool m_open = false;
};

// Data moves in chunks of this many bytes, a whole number of blocks, copied ahead of the blocks
// handed to Progress().
constexpr ULONG kChunkBytes = ULONG(1) << 20;
} // namespace

FileCopier::FileCopier() : m_source(FSYS_FLAG_RELROOT), m_target(FSYS_FLAG_RELROOT) {}

FileCopier::FileCopier(const DirEntry& source, const DirEntry& target) : m_source(source), m_target(target) {}

FileCopier::FileCopier(const FileCopier& other)
    : m_source(other.m_source), m_target(other.m_target), m_progressHdl(other.m_progressHdl)
{
}

FileCopier& FileCopier::operator=(const FileCopier& other)
{
    m_source = other.m_source;
    m_target = other.m_target;
    m_total = other.m_total;
    m_copied = other.m_copied;
    m_blockSize = other.m_blockSize;
    m_progressHdl = other.m_progressHdl;
    return *this;
}

FileCopier::~FileCopier() = default;

BOOL FileCopier::Progress()
{
    if (!m_progressHdl.GetFunction())
        return TRUE;
    return m_progressHdl.Call(this) ? TRUE : FALSE;
}

ErrCode FileCopier::Execute(ULONG)
{
    // A path in error (it did not parse, or an assignment to it failed) is no place to copy from
    // or to.
    DirEntry source(m_source), target(m_target);
    if (source.GetError() || target.GetError() || !source.ToAbs() || !target.ToAbs() || source == target)
        return ERRCODE_ACCESS_DENIED;

    m_copied = 0;
    LuFileStream in(source.GetFull(), StreamRead | StreamNoCreate | StreamShareDenyNone);
    if (in.GetError())
    {
        m_total = FileStat(source).GetSize();
        return ERRCODE_INVALID_PATH;
    }
    const HFILE from = in.GetFileHandle();
    m_total = SizeOf(from);
    // Mostly the target is a new file, which cannot be the source: made at once, it needs no look
    // beforehand. Otherwise the target is looked at first, so that copying a file onto itself
    // truncates nothing.
    TargetFile out;
    if (!out.Open(target.GetFull(), false))
    {
        const FileStat targetStat(target);
        // A target that is not there (and no directory to copy into) cannot be the source.
        bool mayBeSource = !targetStat.GetError();
        if (targetStat.IsKind(FSYS_KIND_DIR))
            target += DirEntry(source.GetName(), FSYS_STYLE_HOST);
        // The final target may name the source by another spelling or through a link: copying a
        // file onto itself would truncate it before reading.
        if (source == target || (mayBeSource && SameFile(source, target)))
            return ERRCODE_ACCESS_DENIED;
        if (!out.Open(target.GetFull(), true))
            return ERRCODE_INVALID_PATH;
    }

    // The job is seen block by block: Progress() before every block, the counts after it. The
    // data moves a chunk at a time from file to file without passing through here (inside the
    // host's kernel where it can), ahead of the blocks handed to Progress(); whatever ends the
    // job, the target is cut back to what was counted, so that it holds exactly the blocks copied.
    const ULONG block = m_blockSize ? m_blockSize : 1;
    // A small file needs a chunk only as large as itself and the block that finds its end.
    const ULONG fullChunk = kChunkBytes / block * block;
    const std::uint64_t needed = (std::uint64_t(m_total) / block + 1) * block;
    const ULONG chunk = needed < fullChunk ? ULONG(needed) : fullChunk;
    ULONG ahead = 0;           // bytes of the current chunk not yet handed out
    ULONG unwritten = 0;       // of those, the bytes at their end that the target did not take
    bool atEnd = false;        // the last chunk has been copied
    APIRET readError = 0;      // met at the end of the current chunk
    std::uint64_t written = 0; // bytes in the target
    ErrCode error = 0;
    ULONG lastRead = 0;
    bool first = true;
    while (Progress())
    {
        if ((!first && lastRead < block) || error)
            break;
        first = false;
        if (ahead == 0 && !atEnd)
        {
            ULONG read = 0, put = 0;
            readError = ExtCopyFileData(from, out.Handle(), chunk, &read, &put);
            written += put;
            ahead = read;
            unwritten = read - put;
            if (put < read)
                readError = 0; // the write failed first: the read went on only after it
            atEnd = read < chunk || readError || unwritten;
        }
        lastRead = std::min(block, ahead);
        if (readError && lastRead < block)
        {
            // The block the read failed in: no end of file, or the target would be a silent
            // torso.
            error = GetLuError(readError);
            break;
        }
        ahead -= lastRead;
        m_copied += lastRead;
        if (m_copied > m_total)
            m_total = m_copied;
        // The block some of whose bytes the target did not take.
        if (unwritten && ahead < unwritten)
            error = ERRCODE_NOTHING_WRITTEN;
    }
    if (written > m_copied)
        out.CutTo(m_copied);
    in.Close();
    out.Close();
    return error;
}
