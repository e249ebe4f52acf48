// A copy job for one file: the data in blocks through file streams, with a progress hook before
// every block through which the caller can watch or cancel.
#pragma once

#include "tools/Types.h"
#include "tools/containers/Link.h"
#include "tools/fs/DirEntry.h"

class FileCopier
{
public:
    FileCopier();
    FileCopier(const DirEntry& source, const DirEntry& target);
    FileCopier(const FileCopier& other);
    FileCopier& operator=(const FileCopier& other);
    virtual ~FileCopier();

    // No handler: TRUE. Otherwise the handler's result (called with this job); FALSE cancels.
    virtual BOOL Progress();
    ErrCode Execute(ULONG action = 0);

    void SetProgressHdl(const Link& link) { m_progressHdl = link; }
    const Link& GetProgressHdl() const { return m_progressHdl; }
    ULONG GetBytesTotal() const { return m_total; }
    ULONG GetBytesCopied() const { return m_copied; }
    const DirEntry& GetSource() const { return m_source; }
    const DirEntry& GetTarget() const { return m_target; }
    USHORT GetBlockSize() const { return m_blockSize; }

private:
    DirEntry m_source;
    DirEntry m_target;
    ULONG m_total = 0;
    ULONG m_copied = 0;
    Link m_progressHdl;
    USHORT m_blockSize = 4096;
};
