/*
 * Runs a buffered stream on an OS/2 file handle. Open turns the mode flags into DosOpen arguments
 * and, once it succeeds, sets m_open, which the transfer, seek and lock methods check before they
 * touch the handle. Failing system calls there pass through GetLuError into the stream's error
 * state. Whole-file locks are counted, and Close releases them, flushes and resets the state, so
 * one object can serve several files in turn.
 */
#include "tools/stream/LuFileStream.h"

#include "os2/DosFile.h"
#include "os2/Os2Errors.h"

ErrCode GetLuError(APIRET rc)
{
    switch (rc)
    {
    case ERROR_FILE_NOT_FOUND:
        return ERRCODE_FILE_NOT_FOUND;
    case ERROR_PATH_NOT_FOUND:
        return ERRCODE_PATH_NOT_FOUND;
    case ERROR_TOO_MANY_OPEN_FILES:
        return ERRCODE_TOO_MANY_OPEN_FILES;
    case ERROR_ACCESS_DENIED:
        return ERRCODE_ACCESS_DENIED;
    case ERROR_INVALID_ACCESS:
        return ERRCODE_INVALID_ACCESS;
    // Sharing, lock and locked-drive failures become one code, so callers cannot tell them apart.
    case ERROR_SHARING_VIOLATION:
    case ERROR_SHARING_BUFFER_EXCEEDED:
    case ERROR_DRIVE_LOCKED:
    case ERROR_LOCK_VIOLATION:
        return ERRCODE_SHARING;
    case ERROR_CANNOT_MAKE:
        return ERRCODE_CANNOT_MAKE;
    case ERROR_INVALID_PARAMETER:
    case ERROR_FILENAME_EXCED_RANGE:
    case 174: // time-out or invalid parameter of a drive request
    case 175:
        return ERRCODE_INVALID_PARAMETER;
    default:
        return ERRCODE_GENERAL;
    }
}

LuFileStream::LuFileStream() : m_handle(new HandleRecord)
{
    SetBufferSize(1024);
    SetWritable(FALSE);
}

LuFileStream::LuFileStream(const String& name, StreamMode mode) : LuFileStream()
{
    Open(name, mode);
}

LuFileStream::~LuFileStream()
{
    // Close still uses the handle record, so the record is freed after it.
    Close();
    delete m_handle;
}

void LuFileStream::Open(const String& name, StreamMode mode)
{
    // Also clears the old error and end-of-file state, so an error seen after Open belongs to the
    // new file.
    Close();
    ClearBuffer();
    // Truncation is left out of the stored mode because ReOpen passes that mode back in, and would
    // otherwise empty the file.
    SetStreamMode(mode & ~StreamTruncate);
    m_name = name;

    ULONG share = OPEN_SHARE_DENYNONE;
    // The tests run in rising order of precedence: if several deny flags are set, the last match
    // wins, so StreamShareDenyAll beats the others.
    if (mode & StreamShareDenyRead)
        share = OPEN_SHARE_DENYREAD;
    if (mode & StreamShareDenyWrite)
        share = OPEN_SHARE_DENYWRITE;
    if (mode & StreamShareDenyAll)
        share = OPEN_SHARE_DENYREADWRITE;
    ULONG access;
    bool noCreate = (mode & StreamNoCreate) != 0;
    // Reading alone never creates a file. A mode with neither read nor write ends up as
    // write-only.
    if ((mode & StreamRead) && !(mode & StreamWrite))
    {
        access = OPEN_ACCESS_READONLY;
        noCreate = true;
    }
    else
        access = (mode & StreamRead) ? OPEN_ACCESS_READWRITE : OPEN_ACCESS_WRITEONLY;
    // StreamReadWrite with StreamTruncate creates a missing file and replaces an existing one;
    // with StreamNoCreate added, truncation has no effect and a missing file is an error.
    const ULONG action =
        noCreate ? (OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW)
                 : (OPEN_ACTION_CREATE_IF_NEW |
                    ((mode & StreamTruncate) ? OPEN_ACTION_REPLACE_IF_EXISTS : OPEN_ACTION_OPEN_IF_EXISTS));
    HFILE h = 0;
    ULONG result;
    auto open = [&](ULONG acc)
    {
        return DosOpen(name.GetStr(), &h, &result, 0, FILE_NORMAL, action, acc | share | OPEN_FLAGS_NOINHERIT,
                       nullptr);
    };
    APIRET rc = open(access);
    // Raises the process's limit of file handles by 10 and tries once more.
    if (rc == ERROR_TOO_MANY_OPEN_FILES)
    {
        LONG more = 10;
        ULONG now;
        DosSetRelMaxFH(&more, &now);
        rc = open(access);
    }
    // A file that cannot be had for writing is opened for reading instead. The open then counts as
    // successful, and only the writable state set at the end tells the caller.
    if (rc == ERROR_ACCESS_DENIED || rc == ERROR_SHARING_VIOLATION)
    {
        access = OPEN_ACCESS_READONLY;
        rc = open(access);
    }
    if (rc != NO_ERROR)
    {
        m_open = 0;
        SetError(GetLuError(rc));
        return;
    }
    m_open = 1;
    m_handle->handle = h;
    m_handle->closed = 0;
    SetWritable(access != OPEN_ACCESS_READONLY);
}

void LuFileStream::ReOpen()
{
    if (!m_open && m_name.Len())
        Open(m_name, GetStreamMode());
}

void LuFileStream::Close()
{
    if (m_open)
    {
        if (m_lockCount)
        {
            // Collapses nested locks, so that a single UnlockFile reaches the system call even if
            // LockFile ran three times.
            m_lockCount = 1;
            UnlockFile();
        }
        // Must come before m_open is reset, since PutData writes nothing once the file counts as
        // closed.
        Flush();
        DosClose(m_handle->handle);
    }
    m_open = 0;
    m_lockCount = 0;
    SetWritable(FALSE);
    m_handle->closed = 1;
    ClearBuffer();
    SetEof(FALSE);
    ClearError();
}

BOOL LuFileStream::LockRange(ULONG offset, ULONG length)
{
    if (!m_open)
        return FALSE;
    const FILELOCK lock{static_cast<LONG>(offset), static_cast<LONG>(length)};
    // The unlock range is the second argument and the lock range the third; the wait for a
    // conflicting lock ends after 1000 milliseconds.
    const APIRET rc = DosSetFileLocks(m_handle->handle, nullptr, &lock, 1000, 0);
    if (rc != NO_ERROR)
    {
        SetError(GetLuError(rc));
        return FALSE;
    }
    return TRUE;
}

BOOL LuFileStream::UnlockRange(ULONG offset, ULONG length)
{
    if (!m_open)
        return FALSE;
    const FILELOCK lock{static_cast<LONG>(offset), static_cast<LONG>(length)};
    const APIRET rc = DosSetFileLocks(m_handle->handle, &lock, nullptr, 1000, 0);
    if (rc != NO_ERROR)
    {
        SetError(GetLuError(rc));
        return FALSE;
    }
    return TRUE;
}

BOOL LuFileStream::LockFile()
{
    if (m_lockCount)
    {
        ++m_lockCount;
        return TRUE;
    }
    // The length is the largest value a signed 32-bit LONG can hold, so the lock starts at 0 and
    // spans all offsets that type can express.
    if (!LockRange(0, 0x7FFFFFFF))
        return FALSE;
    m_lockCount = 1;
    return TRUE;
}

BOOL LuFileStream::UnlockFile()
{
    if (m_lockCount == 0)
        return FALSE;
    if (m_lockCount > 1)
    {
        --m_lockCount;
        return TRUE;
    }
    // If the system call fails the count stays at 1, so the file still counts as locked and the
    // call can be repeated.
    if (!UnlockRange(0, 0x7FFFFFFF))
        return FALSE;
    m_lockCount = 0;
    return TRUE;
}

void LuFileStream::ResetError()
{
    ClearError();
    SetEof(FALSE);
}

USHORT LuFileStream::IsA() const
{
    return ID_FILESTREAM;
}

ULONG LuFileStream::GetData(char* data, ULONG size)
{
    if (!m_open)
        return 0;
    ULONG got = 0;
    const APIRET rc = DosRead(m_handle->handle, data, size, &got);
    if (rc != NO_ERROR)
        SetError(GetLuError(rc));
    return got;
}

ULONG LuFileStream::PutData(const char* data, ULONG size)
{
    if (!m_open)
        return 0;
    ULONG put = 0;
    const APIRET rc = DosWrite(m_handle->handle, data, size, &put);
    if (rc != NO_ERROR)
        SetError(GetLuError(rc));
    else if (put == 0 && size)
        SetError(ERRCODE_NOTHING_WRITTEN);
    return put;
}

ULONG LuFileStream::SeekPos(ULONG pos)
{
    if (!m_open)
    {
        SetError(ERRCODE_GENERAL);
        return 0;
    }
    ULONG now = 0;
    // STREAM_SEEK_TO_END is a marker, not an offset. The position returned for it is the file's
    // size, which LuCacheStream::GetSize relies on.
    const APIRET rc = pos == STREAM_SEEK_TO_END
                          ? DosSetFilePtr(m_handle->handle, 0, FILE_END, &now)
                          : DosSetFilePtr(m_handle->handle, static_cast<LONG>(pos), FILE_BEGIN, &now);
    if (rc != NO_ERROR)
        SetError(GetLuError(rc));
    return now;
}

void LuFileStream::FlushData()
{
    if (!m_open)
        return;
    const APIRET rc = DosResetBuffer(m_handle->handle);
    if (rc != NO_ERROR)
        SetError(GetLuError(rc));
}

void LuFileStream::SetSize(ULONG size)
{
    if (!m_open)
        return;
    const APIRET rc = DosSetFileSize(m_handle->handle, size);
    if (rc != NO_ERROR)
        SetError(GetLuError(rc));
}
