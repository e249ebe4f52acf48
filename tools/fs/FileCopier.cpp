#include "tools/fs/FileCopier.h"

#include "os2/PathMap.h"
#include "tools/fs/FSysOs.h"
#include "tools/fs/FileStat.h"
#include "tools/stream/LuFileStream.h"

#include <memory>

namespace
{
// The host file behind an OS/2 path, to tell two names of one file apart from two files.
bool SameHostFile(const DirEntry& a, const DirEntry& b)
{
    os2::ResolvedPath ra, rb;
    if (os2::ResolvePath(a.GetFull().GetStr(), os2::PathUse::Lookup, ra) ||
        os2::ResolvePath(b.GetFull().GetStr(), os2::PathUse::Lookup, rb))
        return false;
    return ra.exists && rb.exists && ra.st.dev == rb.st.dev && ra.st.ino == rb.st.ino;
}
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
    DirEntry source(m_source), target(m_target);
    if (!source.ToAbs() || !target.ToAbs() || source == target)
        return ERRCODE_ACCESS_DENIED;
    if (FileStat(target).IsKind(FSYS_KIND_DIR))
        target += DirEntry(source.GetName(), FSYS_STYLE_HOST);
    // The final target may name the source by another spelling or through a link: copying a
    // file onto itself would truncate it before reading.
    if (source == target || SameHostFile(source, target))
        return ERRCODE_ACCESS_DENIED;

    m_copied = 0;
    m_total = FileStat(source).GetSize();
    LuFileStream in(source.GetFull(), StreamRead | StreamNoCreate | StreamShareDenyNone);
    if (in.GetError())
        return ERRCODE_INVALID_PATH;
    LuFileStream out(target.GetFull(), StreamWrite | StreamTruncate | StreamShareDenyWrite);
    if (out.GetError())
        return ERRCODE_INVALID_PATH;

    ErrCode error = 0;
    std::unique_ptr<char[]> buffer;
    ULONG bufferSize = 0;
    ULONG lastRead = 0;
    bool first = true;
    while (Progress())
    {
        if ((!first && lastRead < bufferSize) || error)
            break;
        first = false;
        if (bufferSize < m_blockSize)
        {
            buffer.reset(new char[m_blockSize]);
            bufferSize = m_blockSize;
        }
        lastRead = in.Read(buffer.get(), bufferSize);
        if (in.GetError())
        {
            // A read that fails is no end of file: the target would be a silent torso.
            error = in.GetError();
            break;
        }
        const ULONG written = out.Write(buffer.get(), lastRead);
        if (written < lastRead)
            error = ERRCODE_NOTHING_WRITTEN;
        m_copied += lastRead;
        if (m_copied > m_total)
            m_total = m_copied;
    }
    buffer.reset();
    out.Flush();
    if (!error && out.GetError())
        error = out.GetError();
    in.Close();
    out.Close();
    return error;
}
