// A counted byte store with positioned reads and writes, running on a stream. A LuStream can use
// one as its device.
#pragma once

#include "tools/Types.h"
#include "tools/error/ErrCode.h"
#include "tools/persist/LuRefBase.h"

class LuStream;

struct LuLockBytesStat
{
    ULONG size;
};

enum LuLockBytesStatFlag : ULONG
{
    LULOCKBYTES_STATFLAG_DEFAULT = 0
};

enum LockType : ULONG
{
    LOCKTYPE_WRITE = 1,
    LOCKTYPE_EXCLUSIVE = 2
};

class LuLockBytes : public virtual LuRefBase
{
public:
    LuLockBytes();
    LuLockBytes(LuStream* stream, BYTE owner);
    LuLockBytes(const LuLockBytes&) = delete;
    LuLockBytes& operator=(const LuLockBytes&) = delete;

    ~LuLockBytes() override;
    // Each returns the error word of the stream (0: success).
    virtual ErrCode ReadAt(ULONG pos, void* data, ULONG count, ULONG* read);
    virtual ErrCode WriteAt(ULONG pos, const void* data, ULONG count, ULONG* written);
    virtual ErrCode Flush();
    virtual ErrCode SetSize(ULONG size);
    // The store does no locking.
    virtual ErrCode LockRegion(ULONG pos, ULONG count, LockType type);
    virtual ErrCode UnlockRegion(ULONG pos, ULONG count, LockType type);
    virtual ErrCode Stat(LuLockBytesStat* stat, LuLockBytesStatFlag flag);

    LuStream* GetStream() const { return m_stream; }
    // Stored for the users of the store; the store itself does not use it.
    void SetSynchronMode(BYTE mode) { *m_synchronMode = mode; }
    BYTE IsSynchronMode() const { return *m_synchronMode; }

private:
    BYTE* m_synchronMode; // a cell of its own
    LuStream* m_stream;
    BYTE m_owner; // delete the stream with the store
};
