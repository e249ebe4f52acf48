// A stream over an OS/2 file: open modes with sharing, byte-range locks, and the mapping of the
// system's return codes to stream error codes that every file operation of the library uses.
#pragma once

#include "tools/Types.h"
#include "tools/stream/LuStream.h"
#include "tools/text/String.h"

// OS/2 return code -> stream error code (0x20D for every code not in the table).
ErrCode GetLuError(APIRET rc);

class LuFileStream : public LuStream
{
public:
    LuFileStream();
    LuFileStream(const String& name, StreamMode mode);
    ~LuFileStream() override;

    void Open(const String& name, StreamMode mode);
    void ReOpen();
    void Close();
    BOOL IsOpen() const { return m_open != 0; }
    HFILE GetFileHandle() const { return m_handle->handle; }
    const String& GetFileName() const { return m_name; }

    BOOL LockRange(ULONG offset, ULONG length);
    BOOL UnlockRange(ULONG offset, ULONG length);
    BOOL LockFile();
    BOOL UnlockFile();

    void ResetError() override;
    USHORT IsA() const override;

protected:
    ULONG GetData(char* data, ULONG size) override;
    ULONG PutData(const char* data, ULONG size) override;
    ULONG SeekPos(ULONG pos) override;
    void FlushData() override;
    void SetSize(ULONG size) override;

private:
    struct HandleRecord
    {
        HFILE handle = 0;
        BYTE closed = 1;
    };

    HandleRecord* m_handle;
    String m_name;
    USHORT m_lockCount = 0;
    BYTE m_open = 0;
};
