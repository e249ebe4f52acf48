// The byte stream of the whole system: a read/write buffer in front of a device, an error word
// (first error wins), an end-of-file flag, an optional byte scrambler, and the settings of the
// typed encodings (byte order, character sets, line end, number text).
//
// A device is reached only through the five protected virtual operations GetData, PutData,
// SeekPos, FlushData and SetSize. The base class runs them on a LuLockBytes byte store; the file,
// memory, shared-memory and cache streams override them. On a stream that is exactly a
// LuMemoryStream the buffer runs that class's own device code without the virtual calls: the
// same operations at the same moments, which no derived class is there to see.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "tools/Types.h"
#include "tools/error/ErrCode.h"
#include "tools/stream/StreamMode.h"
#include "tools/text/String.h"

class LuLockBytes;
class LuMemoryStream;

// Number formats: byte order of 16- and 32-bit numbers on the device.
inline constexpr USHORT NUMBERFORMAT_INT_LITTLEENDIAN = 0xFFFF;
inline constexpr USHORT NUMBERFORMAT_INT_BIGENDIAN = 0;

// Stream kinds returned by LuStream::IsA.
inline constexpr USHORT ID_STREAM = 1;
inline constexpr USHORT ID_FILESTREAM = 2;
inline constexpr USHORT ID_MEMORYSTREAM = 3;
inline constexpr USHORT ID_SHAREDMEMORYSTREAM = 4;
inline constexpr USHORT ID_PERSISTSTREAM = 6;

inline constexpr ULONG STREAM_SEEK_TO_END = 0xFFFFFFFF;

class LuStream
{
public:
    LuStream();
    explicit LuStream(LuLockBytes* lockBytes);
    LuStream(const LuStream&) = delete;
    LuStream& operator=(const LuStream&) = delete;

protected:
    // Device operations, in this slot order. GetData and PutData return the bytes moved, SeekPos
    // the new device position (STREAM_SEEK_TO_END asks for the end).
    virtual ULONG GetData(char* data, ULONG size);
    virtual ULONG PutData(const char* data, ULONG size);
    virtual ULONG SeekPos(ULONG pos);
    virtual void FlushData();
    virtual void SetSize(ULONG size);

public:
    virtual ~LuStream();
    virtual void ResetError();
    virtual USHORT IsA() const;

    // Error word: GetError ignores warnings and hides the warning and top slot bit.
    ErrCode GetError() const
    {
        return (m_error & ERRCODE_WARNING_MASK) ? 0 : (m_error & ~(ERRCODE_WARNING_MASK | 0x40000000));
    }
    void SetError(ErrCode code)
    {
        if (m_error == 0)
            m_error = code;
    }
    BOOL IsEof() const { return m_eof != 0; }
    ULONG Tell() const { return m_bufferStart + ULONG(m_cursor - m_buffer); }

    void SetNumberFormatInt(USHORT format);
    USHORT GetNumberFormatInt() const { return m_numberFormat; }
    USHORT GetCompressMode() const { return m_compressMode; }
    void SetCompressMode(USHORT mode) { m_compressMode = mode; }
    void SetStreamCharSet(CharSet charSet) { m_streamCharSet = charSet; }
    CharSet GetStreamCharSet() const { return m_streamCharSet; }
    void SetTargetCharSet(CharSet charSet) { m_targetCharSet = charSet; }
    CharSet GetTargetCharSet() const { return m_targetCharSet; }
    void SetLineDelimiter(LineEnd lineEnd) { m_lineEnd = lineEnd; }
    LineEnd GetLineDelimiter() const { return m_lineEnd; }
    USHORT GetBufferSize() const { return m_bufferSize; }
    StreamMode GetStreamMode() const { return m_streamMode; }
    BOOL IsWritable() const { return m_writable != 0; }

    // Number text settings; CreateFormatString must follow a change.
    void SetRadix(BYTE radix) { m_radix = radix; }
    void SetWidth(BYTE width) { m_width = width; }
    void SetPrecision(BYTE precision) { m_precision = precision; }
    void SetFiller(char filler) { m_filler = filler; }
    void SetJustifyLeft(BYTE left) { m_justifyLeft = left; }
    BYTE GetRadix() const { return m_radix; }
    BYTE GetWidth() const { return m_width; }
    BYTE GetPrecision() const { return m_precision; }
    char GetFiller() const { return m_filler; }
    BYTE IsJustifyLeft() const { return m_justifyLeft; }
    const String& GetFormatString() const { return m_formatText; }

    // Transfers; each returns the count actually moved.
    ULONG Read(void* data, ULONG size);
    ULONG Write(const void* data, ULONG size);
    ULONG Seek(ULONG pos);
    ULONG SeekRel(LONG delta) { return Seek(Tell() + static_cast<ULONG>(delta)); }
    void Flush();
    void SetBufferSize(USHORT size);
    void ClearBuffer();
    void RefreshBuffer();
    void SyncLuStream(ULONG pos);
    void SyncSysStream();
    BOOL SetStreamSize(ULONG size);
    void PutBack(char ch);

    // Scrambler: an obfuscation of the stored bytes, not a cipher.
    void SetKey(const String& key);
    const String& GetKey() const { return m_key; }
    ULONG CryptAndWriteBuffer(const void* data, ULONG size);
    BOOL EncryptBuffer(void* data, ULONG size);

    // Byte forms: numbers in the stream's byte order, float and
    // double in little-endian memory order, a String as a 16-bit length and its bytes.
    LuStream& operator>>(USHORT& value) { return ReadInteger(value); }
    LuStream& operator>>(SHORT& value) { return ReadInteger(value); }
    LuStream& operator>>(ULONG& value) { return ReadInteger(value); }
    LuStream& operator>>(LONG& value) { return ReadInteger(value); }
    LuStream& operator>>(char& value);
    LuStream& operator>>(unsigned char& value);
    LuStream& operator>>(float& value);
    LuStream& operator>>(double& value);
    LuStream& operator>>(String& value);
    LuStream& operator>>(LuStream& target);

    LuStream& operator<<(USHORT value) { return WriteInteger(value); }
    LuStream& operator<<(SHORT value) { return WriteInteger(value); }
    LuStream& operator<<(ULONG value) { return WriteInteger(value); }
    LuStream& operator<<(LONG value) { return WriteInteger(value); }
    LuStream& operator<<(char value);
    LuStream& operator<<(unsigned char value);
    LuStream& operator<<(float value);
    LuStream& operator<<(const double& value);
    LuStream& operator<<(const char* text);
    LuStream& operator<<(const unsigned char* text);
    LuStream& operator<<(const String& value);
    LuStream& operator<<(LuStream& source);
    LuStream& operator<<(LuStream& (*manipulator)(LuStream&)) { return manipulator(*this); }

    // Text lines and number text.
    BOOL ReadLine(String& line);
    BOOL WriteLine(const String& line);
    BOOL WriteLines(const String& text);
    void CreateFormatString();
    LuStream& WriteNumber(LONG value);
    LuStream& WriteNumber(ULONG value);
    LuStream& WriteNumber(const double& value);
    LuStream& ReadNumber(LONG& value);
    LuStream& ReadNumber(ULONG& value);
    LuStream& ReadNumber(double& value);
    LuStream& EatWhite();

protected:
    enum : ULONG
    {
        STREAM_IO_NONE = 0,
        STREAM_IO_READ = 1,
        STREAM_IO_WRITE = 2
    };

    void ResetState();
    // Derived streams set these two directly: the writable flag and the open mode.
    void SetWritable(BOOL writable) { m_writable = writable ? 1 : 0; }
    void SetStreamMode(StreamMode mode) { m_streamMode = mode; }
    void ClearError() { m_error = 0; }
    void SetEof(BOOL eof) { m_eof = eof ? 1 : 0; }
    // Set by a stream whose device hooks convert between the two character sets themselves, so
    // that the text forms above them do not convert a second time.
    void SetDeviceConverts(BOOL converts) { m_deviceConverts = converts ? 1 : 0; }
    LuLockBytes* GetLockBytes() const { return m_lockBytes; }

private:
    friend class LuLockBytes;

    // The device operations as the buffer protocol runs them: on a stream that is exactly a
    // LuMemoryStream straight on its block, else through the virtual operations.
    LuMemoryStream* PlainMemoryDevice();
    ULONG DeviceGet(char* data, ULONG size);
    ULONG DevicePut(const char* data, ULONG size);
    ULONG DeviceSeek(ULONG pos);
    void DeviceFlush();

    void WriteBackBuffer();
    ULONG PutToDevice(const void* data, ULONG size);
    ULONG AvailableInBuffer() const { return m_bufferPos < m_validLen ? ULONG(m_validLen - m_bufferPos) : 0; }
    bool ConvertsText() const { return m_deviceConverts == 0 && m_streamCharSet != m_targetCharSet; }
    void ReadScan(char* text, ULONG size, bool& found, char& terminator, String& line);

    template <typename T> static T SwapBytes(T value)
    {
        using U = std::make_unsigned_t<T>;
        static_assert(sizeof(T) == 2 || sizeof(T) == 4);
        const U u = static_cast<U>(value);
        if constexpr (sizeof(T) == 2)
            return static_cast<T>(static_cast<U>((u << 8) | (u >> 8)));
        else
            return static_cast<T>(__builtin_bswap32(u));
    }

    // Typed transfers go straight to the buffer when the I/O mode and the free count allow. They
    // move only the cursor: the byte copy goes through a byte pointer and so may alias every
    // field, and each field stored per value would be loaded again for the next. Settle brings
    // the buffer position, valid length and dirty flag up to the cursor; every out-of-line
    // operation on the buffer calls it first.
    void ReadRaw(void* data, ULONG size)
    {
        BYTE* cursor = m_cursor;
        if (std::ptrdiff_t(size) <= m_readEnd - cursor)
        {
            m_cursor = cursor + size;
            std::memcpy(data, cursor, size);
        }
        else
            Read(data, size);
    }
    void WriteRaw(const void* data, ULONG size)
    {
        BYTE* cursor = m_cursor;
        if (std::ptrdiff_t(size) <= m_writeEnd - cursor)
        {
            m_cursor = cursor + size;
            std::memcpy(cursor, data, size);
        }
        else
            Write(data, size);
    }
    void Settle()
    {
        USHORT pos = static_cast<USHORT>(m_cursor - m_buffer);
        if (pos != m_bufferPos)
        {
            m_bufferPos = pos;
            if (m_ioMode == STREAM_IO_WRITE)
            {
                if (pos > m_validLen)
                    m_validLen = pos;
                m_dirty = TRUE;
            }
        }
    }
    void SetFreeCount(ULONG count) { m_fastEnd = m_cursor + count; }
    // Every out-of-line operation that changes the I/O mode or the free count ends with this: a
    // typed transfer then tests one limit instead of the mode and the count.
    void ArmFastTransfers()
    {
        m_readEnd = m_ioMode == STREAM_IO_READ ? m_fastEnd : m_buffer;
        m_writeEnd = m_ioMode == STREAM_IO_WRITE ? m_fastEnd : m_buffer;
        ArmNumberTransfers();
    }
    // Numbers in the stream's byte order move inline only when no swap is needed, so that the
    // inline half tests one limit and nothing else.
    void ArmNumberTransfers()
    {
        m_numberReadEnd = m_swap ? m_buffer : m_readEnd;
        m_numberWriteEnd = m_swap ? m_buffer : m_writeEnd;
    }
    // The out-of-line halves of the number transfers: the byte swap, then the buffer or Read and
    // Write. The value written goes in a register, so that the inline half need not keep it in
    // memory. Defined for USHORT, SHORT, ULONG and LONG.
    template <typename T> T ReadNumberSlowly(T& value);
    template <typename T> void WriteNumberSlowly(T value);
    // What Read and Write do when a typed transfer meets the end of the buffer of a plain memory
    // stream: the write-back, the refill, and the state they leave, without the general cases.
    // False, having changed nothing, where those cases apply.
    bool TurnOverForWrite(ULONG count);
    bool TurnOverForRead(ULONG count);
    template <typename T> LuStream& ReadInteger(T& value)
    {
        BYTE* cursor = m_cursor;
        if (std::ptrdiff_t(sizeof(T)) <= m_numberReadEnd - cursor)
        {
            m_cursor = cursor + sizeof(T);
            std::memcpy(&value, cursor, sizeof(T));
        }
        else
            value = ReadNumberSlowly(value);
        return *this;
    }
    template <typename T> LuStream& WriteInteger(T value)
    {
        BYTE* cursor = m_cursor;
        if (std::ptrdiff_t(sizeof(T)) <= m_numberWriteEnd - cursor)
        {
            m_cursor = cursor + sizeof(T);
            std::memcpy(cursor, &value, sizeof(T));
        }
        else
            WriteNumberSlowly(value);
        return *this;
    }

    LuLockBytes* m_lockBytes;
    ULONG m_devicePos;
    BYTE* m_buffer;
    BYTE* m_cursor;
    USHORT m_bufferSize;
    USHORT m_validLen;
    USHORT m_bufferPos; // behind the cursor until Settle
    ULONG m_ioMode;
    // The free count as the end of the fast transfers: reading, the end of the bytes left in the
    // buffer; writing, the end of the room left.
    BYTE* m_fastEnd;
    // The free count's end in the matching I/O mode, else the buffer start, which no transfer
    // of at least one byte fits before.
    BYTE* m_readEnd = nullptr;
    BYTE* m_writeEnd = nullptr;
    // The same for numbers: the buffer start while the number format swaps bytes.
    BYTE* m_numberReadEnd = nullptr;
    BYTE* m_numberWriteEnd = nullptr;
    ErrCode m_error;
    BOOL m_dirty;
    BOOL m_consistent; // FALSE after PutBack: the next Read or Write refills the buffer first
    BOOL m_swap;       // always (m_numberFormat == 0)
    USHORT m_numberFormat;
    USHORT m_compressMode;
    LineEnd m_lineEnd;
    CharSet m_streamCharSet;
    CharSet m_targetCharSet;
    BYTE m_eof;
    String m_key;
    BYTE m_keyByte; // 0: no scrambling
    String m_formatText;
    char m_filler;
    BYTE m_radix;
    BYTE m_precision;
    BYTE m_width;
    BYTE m_formatArgKind; // 0 none, 1 width, 2 precision, 3 width then precision
    BYTE m_justifyLeft;
    ULONG m_bufferStart; // device position of the first buffer byte
    StreamMode m_streamMode;
    BYTE m_writable;
    BYTE m_deviceConverts;
    // Whether the dynamic type is exactly LuMemoryStream, asked at the first device operation; no
    // constructor of the memory stream makes one, so the answer is never taken from a stream
    // whose derived part is still being built.
    enum : BYTE
    {
        DEVICE_NOT_ASKED,
        DEVICE_PLAIN_MEMORY,
        DEVICE_OTHER
    };
    BYTE m_deviceKind = DEVICE_NOT_ASKED;
};

LuStream& endl(LuStream& stream);
LuStream& wendl(LuStream& stream);

// Keeps a stream's number format for a scope: formats with a fixed byte order set theirs and are
// sure to give the caller's back on every path.
class LuNumberFormatScope
{
public:
    LuNumberFormatScope(LuStream& stream, USHORT format)
        : m_stream(stream), m_saved(stream.GetNumberFormatInt())
    {
        stream.SetNumberFormatInt(format);
    }
    ~LuNumberFormatScope() { m_stream.SetNumberFormatInt(m_saved); }
    LuNumberFormatScope(const LuNumberFormatScope&) = delete;
    LuNumberFormatScope& operator=(const LuNumberFormatScope&) = delete;

private:
    LuStream& m_stream;
    USHORT m_saved;
};
