/*
 * Moves bytes between callers and a device through one buffer that mirrors the device from
 * m_bufferStart on. The logical position is m_bufferStart plus the offset of the cursor, and
 * m_validLen tells how much of the buffer holds data. Quick number transfers move only m_cursor,
 * so the larger operations call Settle before they use the other fields. Changed bytes are written
 * back before the buffer is reused for another range. The buffer holds plain bytes; with a key
 * set, they are scrambled on the way to the device and restored after a device read.
 */
#include "tools/stream/LuStream.h"

#include <algorithm>
#include <bit>
#include <new>
#include <typeinfo>

#include "tools/persist/LuLockBytes.h"
#include "tools/stream/MemoryDevice.h"
#include "tools/stream/StreamCopy.h"

static_assert(std::endian::native == std::endian::little,
              "the stream forms take float and double in little-endian memory order");

namespace
{
// Key byte for a non-empty key whose bytes XOR to 0: such a key must still scramble.
constexpr BYTE KEY_BYTE_FALLBACK = 0xA5;
constexpr ULONG CRYPT_SCRATCH_SIZE = 1024;

// Towards the device: the nibbles of (b XOR k) exchanged. From the device: the exact inverse.
inline BYTE ScrambleByte(BYTE b, BYTE key)
{
    // With key 0x03 the byte 0x41 becomes 0x42 by the XOR and 0x24 by the exchange.
    BYTE x = static_cast<BYTE>(b ^ key);
    return static_cast<BYTE>((x << 4) | (x >> 4));
}
inline BYTE UnscrambleByte(BYTE b, BYTE key)
{
    // The exchange has to come before the XOR: 0x24 becomes 0x42, and XOR 0x03 gives 0x41 again.
    return static_cast<BYTE>(((b << 4) | (b >> 4)) ^ key);
}
} // namespace

LuStream::LuStream() : m_lockBytes(nullptr), m_buffer(nullptr)
{
    ResetState();
}

LuStream::LuStream(LuLockBytes* lockBytes) : m_lockBytes(nullptr), m_buffer(nullptr)
{
    // Must precede the lines below, because it clears m_error, which may then take over the error
    // of the stream beneath the byte store.
    ResetState();
    if (lockBytes)
    {
        lockBytes->AddRef();
        m_lockBytes = lockBytes;
        if (m_error == 0 && lockBytes->GetStream())
            m_error = lockBytes->GetStream()->m_error;
    }
    SetBufferSize(256);
}

LuStream::~LuStream()
{
    // A plain stream does not write its own dirty buffer back: derived streams flush in their
    // destructors, users of a plain stream call Flush first.
    if (m_lockBytes)
        m_lockBytes->Flush();
    delete[] m_buffer;
    if (m_lockBytes)
        m_lockBytes->ReleaseRef();
}

// Sets m_buffer to null without freeing it, so this suits only an object that has no buffer yet.
void LuStream::ResetState()
{
    m_devicePos = 0;
    m_compressMode = 0;
    m_streamCharSet = CHARSET_SYSTEM;
    m_targetCharSet = CHARSET_SYSTEM;
    m_deviceConverts = 0;
    m_keyByte = 0;
    m_eof = 0;
    m_lineEnd = LINEEND_CRLF;
    SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);
    m_bufferStart = 0;
    m_bufferPos = 0;
    m_dirty = FALSE;
    m_consistent = TRUE;
    m_writable = 1;
    m_buffer = nullptr;
    m_cursor = nullptr;
    m_bufferSize = 0;
    m_validLen = 0;
    m_ioMode = STREAM_IO_NONE;
    m_fastEnd = nullptr;
    m_radix = 10;
    m_precision = 0;
    m_width = 0;
    m_filler = ' ';
    m_justifyLeft = 0;
    m_streamMode = 0;
    CreateFormatString();
    m_eof = 0;
    m_error = 0;
    ArmFastTransfers();
}

// Format 0 turns byte swapping on; any other value leaves numbers in the little-endian order of
// memory.
void LuStream::SetNumberFormatInt(USHORT format)
{
    m_numberFormat = format;
    m_swap = (format == 0) ? TRUE : FALSE;
    ArmNumberTransfers();
}

// Base device operations: positioned transfers on the byte store.

ULONG LuStream::GetData(char* data, ULONG size)
{
    if (GetError() != 0 || !m_lockBytes)
        return 0;
    ULONG read = 0;
    m_error = m_lockBytes->ReadAt(m_devicePos, data, size, &read);
    // The position advances by the count the byte store reports, held to the size asked for, so a
    // partial transfer moves it only by what arrived.
    read = std::min(read, size);
    m_devicePos += read;
    return read;
}

ULONG LuStream::PutData(const char* data, ULONG size)
{
    if (GetError() != 0 || !m_lockBytes)
        return 0;
    ULONG written = 0;
    m_error = m_lockBytes->WriteAt(m_devicePos, data, size, &written);
    written = std::min(written, size);
    m_devicePos += written;
    return written;
}

// STREAM_SEEK_TO_END becomes the size of the byte store only while there is a store and no error.
// Other positions are taken as given, without a check against the size.
ULONG LuStream::SeekPos(ULONG pos)
{
    if (GetError() != 0 || pos != STREAM_SEEK_TO_END || !m_lockBytes)
        m_devicePos = pos;
    else
    {
        LuLockBytesStat stat{0};
        m_lockBytes->Stat(&stat, LULOCKBYTES_STATFLAG_DEFAULT);
        m_devicePos = stat.size;
    }
    return m_devicePos;
}

void LuStream::FlushData()
{
    if (GetError() == 0 && m_lockBytes)
        m_error = m_lockBytes->Flush();
}

void LuStream::SetSize(ULONG size)
{
    if (m_lockBytes)
        m_error = m_lockBytes->SetSize(size);
}

void LuStream::ResetError()
{
    m_error = 0;
    m_eof = 0;
}

USHORT LuStream::IsA() const
{
    return ID_STREAM;
}

// Buffer protocol.

LuMemoryStream* LuStream::PlainMemoryDevice()
{
    // The answer is kept after the first device call. While a base constructor runs, typeid names
    // the base class, so a constructor must make no device call, or a derived stream would be
    // taken for a plain memory stream for good. SetBufferSize respects this: on a stream without a
    // buffer it does not seek.
    if (m_deviceKind == DEVICE_NOT_ASKED)
        m_deviceKind = typeid(*this) == typeid(LuMemoryStream) ? DEVICE_PLAIN_MEMORY : DEVICE_OTHER;
    return m_deviceKind == DEVICE_PLAIN_MEMORY ? static_cast<LuMemoryStream*>(this) : nullptr;
}

// With a key set, the bytes come back still scrambled; the caller passes them to EncryptBuffer.
inline ULONG LuStream::DeviceGet(char* data, ULONG size)
{
    if (LuMemoryStream* memory = PlainMemoryDevice())
        return memory->GetBytes<true>(data, size);
    return GetData(data, size);
}

inline ULONG LuStream::DevicePut(const char* data, ULONG size)
{
    if (LuMemoryStream* memory = PlainMemoryDevice())
        return memory->PutBytes<true>(data, size);
    return PutData(data, size);
}

inline ULONG LuStream::DeviceSeek(ULONG pos)
{
    if (LuMemoryStream* memory = PlainMemoryDevice())
        return memory->SeekBytes<true>(pos);
    return SeekPos(pos);
}

inline void LuStream::DeviceFlush()
{
    // The memory stream's FlushData does nothing.
    if (!PlainMemoryDevice())
        FlushData();
}

ULONG LuStream::PutToDevice(const void* data, ULONG size)
{
    if (m_keyByte)
        return CryptAndWriteBuffer(data, size);
    return DevicePut(static_cast<const char*>(data), size);
}

// Writes the whole valid range, not just the changed part. The seek is needed because filling the
// buffer left the device behind that range.
void LuStream::WriteBackBuffer()
{
    DeviceSeek(m_bufferStart);
    PutToDevice(m_buffer, m_validLen);
    m_dirty = FALSE;
}

// The state Write's buffered path meets with a count that the room left cannot take and the
// buffer can: the buffer is written back and starts empty at the logical position, still writing.
// Copying the count to the buffer start then leaves what Write leaves.
inline bool LuStream::TurnOverForWrite(ULONG count)
{
    // Any state outside the plain case goes to Write, including a device kind not asked for yet;
    // Write's own device calls settle that.
    if (m_deviceKind != DEVICE_PLAIN_MEMORY || m_ioMode != STREAM_IO_WRITE || m_keyByte || !m_writable ||
        !m_consistent || count > m_bufferSize)
        return false;
    // The device reads none of the buffer's fields: they are set first, from what Settle would
    // have made of them.
    BYTE* const buffer = m_buffer;
    // With 64 buffer bytes, start 100 and cursor offset 62, a 4-byte number does not fit: 62 bytes
    // go back to position 100 and the buffer starts anew at 162.
    const USHORT used = static_cast<USHORT>(m_cursor - buffer);
    const USHORT valid = std::max(m_validLen, used);
    // Quick writes move the cursor without setting m_dirty, so a cursor away from m_bufferPos also
    // means changed bytes.
    const bool dirty = m_dirty || used != m_bufferPos;
    const ULONG start = m_bufferStart;
    m_bufferStart = start + used;
    m_bufferPos = 0;
    m_validLen = 0;
    m_dirty = FALSE;
    m_cursor = buffer;
    m_fastEnd = buffer + m_bufferSize;
    ArmFastTransfers();
    if (dirty)
        static_cast<LuMemoryStream*>(this)->WriteBackAt(start, reinterpret_cast<const char*>(buffer), valid);
    return true;
}

// The same for Read: the buffer is refilled at the logical position. A transfer that it then
// holds whole leaves what Read leaves; a shorter one is left to Read, which refills once more
// from the same position, to the same bytes and the same device state.
inline bool LuStream::TurnOverForRead(ULONG count)
{
    if (m_deviceKind != DEVICE_PLAIN_MEMORY || m_ioMode != STREAM_IO_READ || m_keyByte || !m_consistent ||
        count > m_bufferSize)
        return false;
    LuMemoryStream* const memory = static_cast<LuMemoryStream*>(this);
    BYTE* const buffer = m_buffer;
    const ULONG start = m_bufferStart;
    // Unread bytes too few for the number are fetched again: with start 0 and offset 62 of 64, a
    // 4-byte read refills from 62.
    const ULONG next = start + ULONG(m_cursor - buffer);
    const USHORT size = m_bufferSize;
    // The buffer can be dirty in read mode, because Read serves bytes from a changed buffer
    // without writing it back.
    if (m_dirty)
        memory->WriteBackAt(start, reinterpret_cast<const char*>(buffer), m_validLen);
    const USHORT got = static_cast<USHORT>(memory->RefillFrom(next, reinterpret_cast<char*>(buffer), size));
    m_bufferStart = next;
    m_validLen = got;
    m_bufferPos = 0;
    m_dirty = FALSE;
    m_cursor = buffer;
    m_eof = 0;
    m_fastEnd = buffer + got;
    ArmFastTransfers();
    return true;
}

// The number is the return value. The parameter is touched only by the fallback to Read, and then
// holds the bytes in stream order, not yet swapped.
template <typename T> T LuStream::ReadNumberSlowly(T& value)
{
    const BOOL swap = m_swap;
    T read;
    if (std::ptrdiff_t(sizeof(T)) <= m_readEnd - m_cursor ||
        (TurnOverForRead(sizeof(T)) && std::ptrdiff_t(sizeof(T)) <= m_readEnd - m_cursor))
    {
        std::memcpy(&read, m_cursor, sizeof(T));
        m_cursor += sizeof(T);
    }
    else
    {
        // A short read leaves the bytes it did not reach as they were.
        Read(&value, sizeof(T));
        read = value;
    }
    return swap ? SwapBytes(read) : read;
}

// Swaps before choosing a path, so the buffer and Write get the same bytes. The copy uses memcpy
// because the cursor may stand at any alignment.
template <typename T> void LuStream::WriteNumberSlowly(T value)
{
    if (m_swap)
        value = SwapBytes(value);
    if (std::ptrdiff_t(sizeof(T)) <= m_writeEnd - m_cursor ||
        (TurnOverForWrite(sizeof(T)) && std::ptrdiff_t(sizeof(T)) <= m_writeEnd - m_cursor))
    {
        std::memcpy(m_cursor, &value, sizeof(T));
        m_cursor += sizeof(T);
    }
    else
        Write(&value, sizeof(T));
}

// The template bodies are in this source, so other sources can link only the types instantiated
// here; another number type needs its own pair of lines.
template USHORT LuStream::ReadNumberSlowly(USHORT&);
template SHORT LuStream::ReadNumberSlowly(SHORT&);
template ULONG LuStream::ReadNumberSlowly(ULONG&);
template LONG LuStream::ReadNumberSlowly(LONG&);
template void LuStream::WriteNumberSlowly(USHORT);
template void LuStream::WriteNumberSlowly(SHORT);
template void LuStream::WriteNumberSlowly(ULONG);
template void LuStream::WriteNumberSlowly(LONG);

// A request is served in one of three ways. With 10 unread bytes in a 256-byte buffer, 8 bytes are
// copied out, 100 bytes refill the buffer at the logical position, and 300 bytes go from the
// device straight to the caller.
ULONG LuStream::Read(void* data, ULONG count)
{
    char* dst = static_cast<char*>(data);
    Settle();
    if (!m_consistent)
        RefreshBuffer();

    ULONG n;
    if (!m_buffer)
    {
        // Without a buffer there is no seek: the device already stands at the logical position,
        // and m_bufferStart just follows it.
        n = std::min(DeviceGet(dst, count), count);
        if (m_keyByte)
            EncryptBuffer(dst, n);
        m_bufferStart += n;
    }
    else
    {
        m_ioMode = STREAM_IO_READ;
        if (count <= AvailableInBuffer())
        {
            // A count of 0 may come with no memory at all.
            if (count)
                tools::detail::CopyStreamBytes(dst, m_cursor, count);
            m_bufferPos = static_cast<USHORT>(m_bufferPos + count);
            m_cursor += count;
            n = count;
        }
        else
        {
            // The changes must reach the device first, since the read below may cover the same
            // range and the buffer is about to be reused.
            if (m_dirty)
                WriteBackBuffer();
            // Bytes still unread in the old buffer are not used: the request is served from the
            // device at the logical position.
            if (count > m_bufferSize)
            {
                m_ioMode = STREAM_IO_NONE;
                DeviceSeek(m_bufferStart + m_bufferPos);
                m_validLen = 0;
                m_cursor = m_buffer;
                n = std::min(DeviceGet(dst, count), count);
                if (m_keyByte)
                    EncryptBuffer(dst, n);
                m_bufferStart += m_bufferPos + n;
                m_bufferPos = 0;
            }
            else
            {
                m_bufferStart += m_bufferPos;
                DeviceSeek(m_bufferStart);
                ULONG got =
                    std::min(DeviceGet(reinterpret_cast<char*>(m_buffer), m_bufferSize), ULONG(m_bufferSize));
                m_validLen = static_cast<USHORT>(got);
                if (m_keyByte)
                    EncryptBuffer(m_buffer, m_validLen);
                n = std::min(ULONG(m_validLen), count);
                tools::detail::CopyStreamBytes(dst, m_buffer, n);
                m_bufferPos = static_cast<USHORT>(n);
                m_cursor = m_buffer + n;
            }
        }
    }
    m_eof = 0;
    SetFreeCount(AvailableInBuffer());
    ArmFastTransfers();
    // A short transfer counts as the end of the data, except while the error is ERRCODE_PENDING.
    if (n != count && m_error != ERRCODE_PENDING)
        m_eof = 1;
    return n;
}

// A count of 0 returns before the check for a writable stream and so sets no error. Otherwise the
// data joins the buffer, starts a new one, or, when larger than the buffer, goes directly to the
// device.
ULONG LuStream::Write(const void* data, ULONG count)
{
    const char* src = static_cast<const char*>(data);
    Settle();
    if (count == 0)
        return 0;
    if (!m_writable)
    {
        SetError(ERRCODE_WRITE_REFUSED);
        return 0;
    }
    if (!m_consistent)
        RefreshBuffer();

    if (!m_buffer)
    {
        ULONG n = PutToDevice(src, count);
        m_bufferStart += n;
        return n;
    }

    ULONG n;
    m_ioMode = STREAM_IO_WRITE;
    if (count <= ULONG(m_bufferSize - m_bufferPos))
    {
        tools::detail::CopyStreamBytes(m_cursor, src, count);
        m_bufferPos = static_cast<USHORT>(m_bufferPos + count);
        // Overwriting in the middle keeps the valid bytes behind the write; only a write past the
        // old end extends the range.
        m_validLen = std::max(m_validLen, m_bufferPos);
        m_cursor += count;
        m_dirty = TRUE;
        n = count;
    }
    else
    {
        if (m_dirty)
            WriteBackBuffer();
        if (count > m_bufferSize)
        {
            m_ioMode = STREAM_IO_NONE;
            m_bufferStart += m_bufferPos;
            m_validLen = 0;
            m_bufferPos = 0;
            m_cursor = m_buffer;
            DeviceSeek(m_bufferStart);
            n = PutToDevice(src, count);
            m_bufferStart += n;
        }
        else
        {
            // The buffer is not filled from the device first. Only the new bytes count as valid,
            // so a later write-back leaves the device bytes after them alone. With 256 buffer
            // bytes, start 0 and offset 250, a write of 10 gives start 250 and offset 10.
            tools::detail::CopyStreamBytes(m_buffer, src, count);
            m_bufferStart += m_bufferPos;
            m_bufferPos = static_cast<USHORT>(count);
            m_cursor = m_buffer + count;
            m_validLen = static_cast<USHORT>(count);
            m_dirty = TRUE;
            n = count;
        }
    }
    SetFreeCount(ULONG(m_bufferSize - m_bufferPos));
    ArmFastTransfers();
    return n;
}

ULONG LuStream::Seek(ULONG pos)
{
    Settle();
    m_ioMode = STREAM_IO_NONE;
    ArmFastTransfers();
    m_eof = 0;
    if (!m_buffer)
    {
        m_bufferStart = DeviceSeek(pos);
        return m_bufferStart;
    }
    // A target inside the buffered range (its end included) costs no device call.
    if (pos >= m_bufferStart && pos - m_bufferStart <= m_validLen)
    {
        // With start 100 and 50 valid bytes, 150 is still reached here, while 151 needs the
        // device.
        m_bufferPos = static_cast<USHORT>(pos - m_bufferStart);
        m_cursor = m_buffer + m_bufferPos;
        SetFreeCount(ULONG(m_validLen - m_bufferPos));
        return Tell();
    }
    // An inconsistent buffer holds characters from PutBack that do not belong on the device, so it
    // is dropped instead.
    if (m_dirty && m_consistent)
        WriteBackBuffer();
    m_validLen = 0;
    m_bufferPos = 0;
    m_cursor = m_buffer;
    m_fastEnd = m_cursor;
    // The device's answer is kept rather than pos, because the two differ for a seek to the end.
    m_bufferStart = DeviceSeek(pos);
    return m_bufferStart;
}

// Writes changed bytes back but keeps the buffer and the logical position. The device is left
// behind the written range, not at the logical position.
void LuStream::Flush()
{
    Settle();
    if (m_dirty && m_consistent)
    {
        DeviceSeek(m_bufferStart);
        if (m_keyByte)
            CryptAndWriteBuffer(m_buffer, m_validLen);
        else if (DevicePut(reinterpret_cast<const char*>(m_buffer), m_validLen) < m_validLen)
            SetError(ERRCODE_WRITE_REFUSED);
        m_dirty = FALSE;
    }
    if (m_writable)
        DeviceFlush();
}

void LuStream::SetBufferSize(USHORT size)
{
    Settle();
    // Taken before the fields change. The device usually stands ahead of the logical position, and
    // unbuffered transfers do not seek, so the old position is restored at the end.
    ULONG pos = Tell();
    bool hadBuffer = m_buffer != nullptr;
    if (m_dirty && m_consistent && m_writable)
        Flush();
    if (hadBuffer)
    {
        delete[] m_buffer;
        m_bufferStart += m_bufferPos;
    }
    m_buffer = nullptr;
    m_validLen = 0;
    m_bufferPos = 0;
    m_bufferSize = 0;
    m_dirty = FALSE;
    if (size)
    {
        // Without memory for a buffer the stream works unbuffered.
        m_buffer = new (std::nothrow) BYTE[size];
        if (m_buffer)
            m_bufferSize = size;
    }
    m_consistent = TRUE;
    m_cursor = m_buffer;
    m_fastEnd = m_cursor;
    m_ioMode = STREAM_IO_NONE;
    ArmFastTransfers();
    if (hadBuffer)
        DeviceSeek(pos);
}

// Drops the contents, unwritten changes included, and moves nothing on the device; what must
// survive has to be flushed before.
void LuStream::ClearBuffer()
{
    m_validLen = 0;
    m_bufferPos = 0;
    m_bufferStart = 0;
    m_cursor = m_buffer;
    m_fastEnd = m_cursor;
    m_dirty = FALSE;
    m_consistent = TRUE;
    m_ioMode = STREAM_IO_NONE;
    ArmFastTransfers();
    m_eof = 0;
}

// Reloads the buffer from the same start and leaves the offset alone, so the logical position
// holds. This is how characters from PutBack give way to the device's own bytes before a Read or
// Write.
void LuStream::RefreshBuffer()
{
    Settle();
    if (m_dirty && m_consistent)
        WriteBackBuffer();
    if (m_buffer)
    {
        DeviceSeek(m_bufferStart);
        ULONG got = std::min(DeviceGet(reinterpret_cast<char*>(m_buffer), m_bufferSize), ULONG(m_bufferSize));
        m_validLen = static_cast<USHORT>(got);
        if (m_keyByte)
            EncryptBuffer(m_buffer, m_validLen);
        SetFreeCount(AvailableInBuffer());
    }
    m_dirty = FALSE;
    m_consistent = TRUE;
    m_ioMode = STREAM_IO_NONE;
    ArmFastTransfers();
}

// Tells the stream where its device now stands, without a device call. SyncSysStream works the
// other way and moves the device to the logical position.
void LuStream::SyncLuStream(ULONG pos)
{
    ClearBuffer();
    m_bufferStart = pos;
}

void LuStream::SyncSysStream()
{
    Flush();
    DeviceSeek(Tell());
}

BOOL LuStream::SetStreamSize(ULONG size)
{
    // Going unbuffered writes changes back before the resize and leaves no buffered bytes from
    // beyond a new, smaller end.
    USHORT kept = m_bufferSize;
    SetBufferSize(0);
    SetSize(size);
    SetBufferSize(kept);
    return m_error == 0;
}

void LuStream::PutBack(char ch)
{
    Settle();
    // The character needs a buffer with data in it and a position above 0 to step back to.
    if (!m_buffer || m_validLen == 0 || (m_bufferPos == 0 && m_bufferStart == 0))
    {
        SetError(ERRCODE_GENERAL);
        return;
    }
    // Real changes have to go out now, because an inconsistent buffer is never written back.
    if (m_consistent && m_dirty)
        WriteBackBuffer();
    m_consistent = FALSE;
    if (m_bufferPos > 0)
    {
        --m_cursor;
        --m_bufferPos;
        *m_cursor = static_cast<BYTE>(ch);
    }
    else
    {
        // Shift the buffer up by one byte; a full buffer loses its last byte.
        USHORT kept = (m_validLen == m_bufferSize) ? USHORT(m_validLen - 1) : m_validLen;
        // With 256 valid bytes in a 256-byte buffer at start 512, 255 bytes move up, the last is
        // lost, and the start becomes 511.
        std::memmove(m_buffer + 1, m_buffer, kept);
        m_validLen = static_cast<USHORT>(kept + 1);
        --m_bufferStart;
        m_buffer[0] = static_cast<BYTE>(ch);
        m_cursor = m_buffer;
    }
    // The bytes that the character reads may take from the inconsistent buffer: never more than
    // it holds, whichever mode the buffer was in.
    SetFreeCount(AvailableInBuffer());
    m_ioMode = STREAM_IO_NONE;
    ArmFastTransfers();
    m_eof = 0;
}

// Scrambler.

void LuStream::SetKey(const String& key)
{
    // Changed bytes still in the buffer are scrambled with the key that is set when they are
    // written back, not the one set when they were stored.
    m_key = key;
    if (key.Len() == 0)
    {
        m_keyByte = 0;
        return;
    }
    // The key byte is the XOR of all key characters: "AB" gives 0x41 XOR 0x42, which is 0x03. "AA"
    // gives 0, which would mean no key, so the fallback steps in.
    BYTE k = 0;
    const char* text = key.GetStr();
    for (USHORT i = 0; i < key.Len(); ++i)
        k = static_cast<BYTE>(k ^ static_cast<BYTE>(text[i]));
    m_keyByte = k ? k : KEY_BYTE_FALLBACK;
}

// Scrambles into a scratch block because the source is often the stream's own buffer, which must
// stay readable. The pieces follow each other from the current device position: 2500 bytes go out
// as 1024, 1024 and 452.
ULONG LuStream::CryptAndWriteBuffer(const void* data, ULONG size)
{
    const BYTE* src = static_cast<const BYTE*>(data);
    BYTE scratch[CRYPT_SCRATCH_SIZE];
    ULONG total = 0;
    ULONG left = size;
    // An empty count still makes its one device call, with the caller's block: no scrambled
    // bytes exist to pass.
    if (left == 0)
        return DevicePut(static_cast<const char*>(data), 0);
    while (left > 0)
    {
        ULONG n = std::min(left, CRYPT_SCRATCH_SIZE);
        for (ULONG i = 0; i < n; ++i)
            scratch[i] = ScrambleByte(src[i], m_keyByte);
        total += DevicePut(reinterpret_cast<const char*>(scratch), n);
        src += n;
        left -= n;
    }
    return total;
}

// Restores bytes read from the device, in place. Callers test m_keyByte first, because even a key
// byte of 0 would exchange the nibbles.
BOOL LuStream::EncryptBuffer(void* data, ULONG size)
{
    BYTE* p = static_cast<BYTE*>(data);
    for (ULONG i = 0; i < size; ++i)
        p[i] = UnscrambleByte(p[i], m_keyByte);
    return TRUE;
}
