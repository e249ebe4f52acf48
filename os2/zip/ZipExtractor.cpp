/*
 * Walks the central directory once per run, picks the members whose cleaned name matches the
 * pattern, and sends each through lookup, decoding and checking to a file, to standard output or
 * to nowhere. Each member's outcome is folded into one result, so a bad member does not stop the
 * later ones, while an unreadable directory entry does. A file is written through the run's
 * target, which must reserve room first, then begin the file, then commit or abandon it, and last
 * give back the room no longer taken. The input and output buffers are shared by all members, so
 * only one can be in progress at a time.
 */
#include "os2/zip/ZipExtractor.h"

#include "os2/FileInfo.h"

#include "os2/zip/ZipDecoders.h"
#include "os2/zip/ZipNames.h"
#include "os2/zip/ZipResult.h"
#include "os2/zip/ZipTarget.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace os2::zip
{
namespace
{
// Writes to a descriptor in the blocks the output hands over, reporting the running size.
class ZipFileSink : public ZipSink
{
public:
    // The descriptor is borrowed and is not closed here. The callbacks are held by reference and
    // must outlive the sink.
    ZipFileSink(int fd, const UnzipCallbacks& callbacks) : m_fd(fd), m_callbacks(callbacks) {}

    LONG Write(const BYTE* data, std::size_t size) override
    {
        // A write may take only part of the block, so the loop goes on with the rest; an
        // interrupted call is simply repeated.
        while (size > 0)
        {
            ssize_t done = ::write(m_fd, data, size);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                return errno == ENOSPC || errno == EDQUOT ? UNZIP_DISK_FULL : UNZIP_ERROR;
            data += done;
            size -= std::size_t(done);
            m_written += std::uint64_t(done);
        }
        if (m_callbacks.progress)
        {
            // The callback takes a LONG, so a running size beyond its maximum is reported as that
            // maximum instead of wrapping to a negative number.
            constexpr LONG most = std::numeric_limits<LONG>::max();
            m_callbacks.progress(m_written > std::uint64_t(most) ? most : LONG(m_written),
                                 m_callbacks.userData);
        }
        return UNZIP_OK;
    }

private:
    int m_fd;
    const UnzipCallbacks& m_callbacks;
    std::uint64_t m_written = 0;
};

// DOS date and time fields in local time.
// A member's stamp is local time: it is read in the stand-in clock's zone, like every file stamp.
std::time_t DosTimeToHost(USHORT date, USHORT time)
{
    // The date packs day in bits 0 to 4, month in 5 to 8 and year from bit 9: 0x5A21 gives day 1,
    // month 1, year 45, counted from 1980. The time packs its fields likewise, with seconds
    // halved.
    FDATE d;
    d.day = date & 0x1F;
    d.month = (date >> 5) & 0x0F;
    d.year = (date >> 9) & 0x7F;
    FTIME t;
    t.twosecs = time & 0x1F;
    t.minutes = (time >> 5) & 0x3F;
    t.hours = (time >> 11) & 0x1F;
    std::time_t when = 0;
    if (!os2::UnpackFileTime(d, t, when))
    {
        // An impossible date (day or month 0) falls back on the earliest stamp.
        d.day = 1;
        d.month = 1;
        t = FTIME{};
        os2::UnpackFileTime(d, t, when);
    }
    return when;
}

// Gives "c.txt" for "a/b/c.txt", and the whole path when it has no slash.
std::string LastComponent(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

UnzipOptions UnzipOptions::Parse(const char* letters)
{
    UnzipOptions o;
    // A null string counts as no options at all.
    for (const char* p = letters ? letters : ""; *p; ++p)
    {
        switch (*p)
        {
        case 'c':
            o.toScreen = true;
            break;
        case 'd':
        case 'j':
            o.junkPaths = true;
            break;
        case 'f':
            // Both are needed: WantMember tests freshen for a file that does not exist and update
            // for one that does.
            o.freshen = o.update = true;
            break;
        case 'n':
            o.never = true;
            break;
        case 'o':
            o.overwrite = true;
            break;
        case 'q':
            // Counted rather than set, because Report still prints at one q and falls silent from
            // two on.
            ++o.quiet;
            break;
        case 't':
            o.test = true;
            break;
        case 'u':
            o.update = true;
            break;
        case 'v':
            o.list = true;
            break;
        default:
            break;
        }
    }
    return o;
}

ZipExtractor::ZipExtractor(ZipArchive& archive, const UnzipOptions& options, const UnzipCallbacks& callbacks,
                           ZipBuffer& inputBuffer, ZipBuffer& outputBuffer)
    : m_archive(archive), m_options(options), m_callbacks(callbacks), m_inputBuffer(inputBuffer),
      m_outputBuffer(outputBuffer)
{
}

void ZipExtractor::Report(const std::string& name, const char* what) const
{
    if (m_options.quiet < 2)
        std::fprintf(stderr, "unzip: %s: %s\n", name.c_str(), what);
}

void ZipExtractor::Written(const std::string& name) const
{
    if (m_callbacks.written)
        m_callbacks.written(name.c_str(), m_callbacks.userData);
}

LONG ZipExtractor::Run(const std::string& pattern, const ZipDirectory& targetDirectory, bool asListed)
{
    ZipTarget target;
    // Testing and screen output touch no directory, so the target stays unopened and ExtractMember
    // must not use it then.
    if (!m_options.test && !m_options.toScreen && !target.Open(targetDirectory.host, targetDirectory.drive))
        return UNZIP_ERROR;
    m_target = &target;
    LONG result = UNZIP_OK;
    bool matched = false;
    // The read position belongs to the archive, so an earlier run or listing would otherwise leave
    // this one starting in the middle.
    m_archive.Rewind();
    for (std::uint64_t i = 0; i < m_archive.EntryCount(); ++i)
    {
        ZipEntry entry;
        LONG rc = m_archive.NextEntry(entry);
        // A failed read does not advance the position, so there is no way to reach the entries
        // behind it; members already extracted stay.
        if (rc != UNZIP_OK)
        {
            result = WorseResult(result, rc);
            break;
        }
        std::string name;
        bool isDirectory = false;
        if (!CleanMemberName(entry.name, name, isDirectory))
        {
            // Refused even when it would not match: such an archive is not to be trusted.
            if (MatchPattern(pattern, entry.name))
            {
                Report(entry.name, "unsafe name, skipped");
                result = WorseResult(result, UNZIP_ERROR);
            }
            continue;
        }
        if (!MatchPattern(pattern, name))
            continue;
        matched = true;
        if (asListed)
        {
            // The cleaned name carries no trailing slash for a directory, so it is put back before
            // the prefix is cut. The shortened name is then cleaned again, because cutting can
            // leave nothing usable.
            std::string listed = isDirectory ? name + '/' : name;
            bool listedDirectory = false;
            if (!CutListedPrefix(pattern, listed) || !CleanMemberName(listed, name, listedDirectory))
                continue; // the directory the pattern names: the target itself
        }
        result = WorseResult(result, ExtractMember(entry, name, isDirectory));
    }
    m_target = nullptr;
    // An empty archive or an empty pattern is not reported as a failed match, and an earlier error
    // takes precedence.
    if (!matched && result == UNZIP_OK && m_archive.EntryCount() > 0 && !pattern.empty())
        return UNZIP_NO_MATCH;
    return result;
}

// Decides whether a member may be written at its place. On false, result stays as the caller set
// it for an ordinary skip and becomes an error only when a directory is in the way.
bool ZipExtractor::WantMember(const ZipEntry& entry, const ZipPlace& place, LONG& result)
{
    if (!place.exists)
        return !m_options.freshen;
    if (place.isDirectory)
    {
        result = UNZIP_ERROR;
        return false;
    }
    if (m_options.update)
    {
        // DOS times have a resolution of two seconds.
        return DosTimeToHost(entry.dosDate, entry.dosTime) > place.modified + 1;
    }
    // With neither letter given, an existing file is kept.
    return m_options.overwrite && !m_options.never;
}

LONG ZipExtractor::ExtractMember(const ZipEntry& entry, const std::string& cleanName, bool isDirectory)
{
    std::string name = m_options.junkPaths ? LastComponent(cleanName) : cleanName;
    bool writeFile = !m_options.test && !m_options.toScreen;
    if (isDirectory)
    {
        // With paths junked no member needs its directory, so there is nothing to make.
        if (!writeFile || m_options.junkPaths)
            return UNZIP_OK;
        LONG rc = m_target->MakeDirectories(name);
        if (rc != UNZIP_OK)
            Report(name, "cannot make the directory");
        else
            Written(name + '/');
        return rc;
    }
    if (entry.flags & ZIP_FLAG_ENCRYPTED)
    {
        Report(name, "encrypted, skipped");
        return UNZIP_UNSUPPORTED;
    }
    if (!IsSupportedMethod(entry.method))
    {
        Report(name, "compression method not supported, skipped");
        return UNZIP_UNSUPPORTED;
    }
    std::uint64_t dataOffset = 0;
    const BYTE* loaded = nullptr; // the whole compressed data, read with the local header
    // A memory image needs no copy, so only the offset is asked for. From a file, the header read
    // may bring a small member's data along into the input buffer.
    LONG rc = m_archive.Memory() ? m_archive.LocateData(entry, dataOffset)
                                 : m_archive.LocateData(entry, dataOffset, m_inputBuffer.data(),
                                                        m_inputBuffer.size(), loaded);
    if (rc != UNZIP_OK)
    {
        Report(name, "bad local header");
        return rc;
    }

    LONG result = UNZIP_OK;
    int fd = -1;
    ZipPlace place;
    if (writeFile)
    {
        rc = m_target->Find(name, false, place);
        // Asked before the second lookup and before any room is reserved, so a member that is not
        // wanted leaves through here with nothing to undo.
        if (rc == UNZIP_OK && !WantMember(entry, place, result))
        {
            if (result != UNZIP_OK)
                Report(name, "a directory of that name exists");
            return result;
        }
        if (rc == UNZIP_OK && place.parent < 0)
            rc = m_target->Find(name, true, place);
        // The new file takes its whole size while the one it replaces is still there.
        if (rc == UNZIP_OK)
        {
            if (!m_target->Reserve(entry.size))
            {
                Report(name, "the drive is full");
                return UNZIP_DISK_FULL;
            }
            // On failure rc receives the reason, and the reservation must be returned at once
            // because the cleanup at the end runs only for an open file.
            fd = m_target->BeginFile(place, rc);
            if (fd < 0)
                m_target->Release(entry.size);
        }
        if (fd < 0)
        {
            Report(name, "cannot create the file");
            return rc;
        }
    }
    ZipNullSink nullSink;
    ZipFileSink fileSink(m_options.toScreen ? STDOUT_FILENO : fd, m_callbacks);
    // Screen output wins over testing when both are set; a pure test still decodes everything, but
    // into the null sink.
    ZipSink& sink = writeFile || m_options.toScreen ? static_cast<ZipSink&>(fileSink) : nullSink;
    if (m_archive.Memory())
        loaded = m_archive.Memory() + dataOffset;
    // Data that is already loaded may lie inside the input buffer itself, so it is read in place
    // and the buffer is not handed over for refilling.
    ZipInput input = loaded
                         ? ZipInput(loaded, std::size_t(entry.compressedSize))
                         : ZipInput(m_archive.Descriptor(), dataOffset, entry.compressedSize, m_inputBuffer);
    ZipOutput output(sink, entry.size, m_outputBuffer);
    rc = DecodeMember(entry.method, entry.flags, input, output);
    // Finish is called even after a decoder error, but its result counts only when decoding
    // succeeded, so the first error is the one kept.
    LONG finished = output.Finish();
    if (rc == UNZIP_OK)
        rc = finished;
    // Size is compared before the CRC, so a member of the wrong length is reported as bad data
    // rather than as a bad CRC.
    if (rc == UNZIP_OK && output.Total() != entry.size)
        rc = UNZIP_ERROR;
    if (rc == UNZIP_OK && output.Crc() != entry.crc)
    {
        Report(name, "bad CRC");
        rc = UNZIP_ERROR;
    }
    else if (rc != UNZIP_OK)
    {
        Report(name, "bad compressed data");
    }
    if (fd >= 0)
    {
        // Only a checked member takes the name: a damaged one leaves the file that was there.
        if (rc == UNZIP_OK)
        {
            rc = m_target->CommitFile(DosTimeToHost(entry.dosDate, entry.dosTime),
                                      (entry.externalAttributes & ZIP_DOS_READONLY) != 0);
            if (rc != UNZIP_OK)
                Report(name, "cannot write the file");
            else
                Written(name);
        }
        else
        {
            m_target->AbandonFile();
        }
        // Replacing a 300-byte file with 1000 bytes reserves 1000 and gives back 300 on success, a
        // net 700. After any failure, a failed commit included, all 1000 go back.
        m_target->Release(rc == UNZIP_OK ? (place.exists ? place.size : 0) : entry.size);
    }
    return rc;
}
} // namespace os2::zip
