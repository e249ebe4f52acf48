// A stream that keeps its data in memory up to a limit and then moves it, once, to a file: a
// temporary one that goes with the stream, or the file the caller named, which stays.
#pragma once

#include "tools/Types.h"
#include "tools/containers/Link.h"
#include "tools/stream/LuStream.h"
#include "tools/text/String.h"

class LuFileStream;
class LuMemoryStream;

class LuCacheStream : public LuStream
{
public:
    explicit LuCacheStream(ULONG limit = 20480);
    LuCacheStream(const String& fileName, ULONG initialSize, ULONG limit);
    ~LuCacheStream() override;

    void SwapOut();
    // The memory block while the data is in memory; none once it is on the file.
    const char* GetStr();
    ULONG GetSize();

    void SetFilenameHdl(const Link& link) { m_filenameHdl = link; }
    const Link& GetFilenameHdl() const { return m_filenameHdl; }

protected:
    ULONG GetData(char* data, ULONG size) override;
    ULONG PutData(const char* data, ULONG size) override;
    ULONG SeekPos(ULONG pos) override;
    void FlushData() override;
    void SetSize(ULONG size) override;

    // The name of the swap file; a file-name handler sets it from a derived class.
    String m_fileName;

private:
    ULONG m_limit;
    ULONG m_keepFile; // 1: the caller named the file, which is never deleted
    LuFileStream* m_swapFile = nullptr;
    LuStream* m_current;
    LuMemoryStream* m_memory; // the current stream while in memory
    Link m_filenameHdl;
};
