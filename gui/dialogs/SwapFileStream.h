// The graphic's swap files: host temporary files made exclusively and readable by their owner
// only, reached through a stream.
#pragma once

#include "tools/stream/LuStream.h"

#include <string>

class SwapFileStream : public LuStream
{
public:
    // A new file (O_EXCL, 0600) in the temporary folder; IsOpen() FALSE when none can be made.
    SwapFileStream();
    // An existing swap file, for reading.
    explicit SwapFileStream(const std::string& path);
    ~SwapFileStream() override;
    SwapFileStream(const SwapFileStream&) = delete;
    SwapFileStream& operator=(const SwapFileStream&) = delete;

    BOOL IsOpen() const { return m_fd >= 0; }
    const std::string& GetPath() const { return m_path; }
    void Close();

    // The temporary folder: TEMP, TMPDIR, else /tmp.
    static std::string TempFolder();

protected:
    ULONG GetData(char* data, ULONG size) override;
    ULONG PutData(const char* data, ULONG size) override;
    ULONG SeekPos(ULONG pos) override;
    void FlushData() override;

private:
    int m_fd = -1;
    std::string m_path;
};
