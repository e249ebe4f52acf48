// A memory stream on OS/2 shared memory (giveable and gettable), so that the block can be handed
// to another process, for instance through the clipboard.
#pragma once

#include "tools/Types.h"
#include "tools/stream/LuMemoryStream.h"

class LuSharedMemoryStream : public LuMemoryStream
{
public:
    // Lends the caller's block, as the lending memory stream does.
    LuSharedMemoryStream(void* block, ULONG size, StreamMode mode);
    // A growable shared block of its own; an initial size of 0 becomes 1024, so that a block is
    // always there.
    LuSharedMemoryStream(ULONG initialSize, ULONG resizeStep);
    ~LuSharedMemoryStream() override;

    // Kept for the library interface: does nothing.
    ULONG SetHandle(ULONG handle);

    USHORT IsA() const override;

protected:
    BOOL AllocateMemory(ULONG size) override;
    void FreeMemory() override;

private:
    ULONG m_handle; // always 0
};
