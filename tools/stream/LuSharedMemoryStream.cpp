#include "tools/stream/LuSharedMemoryStream.h"

#include "os2/DosMemory.h"
#include "os2/Os2Errors.h"

namespace
{
constexpr ULONG DEFAULT_SHARED_SIZE = 1024;
constexpr ULONG SHARED_FLAGS = OBJ_GIVEABLE | OBJ_GETTABLE | PAG_COMMIT | PAG_WRITE | PAG_READ; // 0x313
} // namespace

LuSharedMemoryStream::LuSharedMemoryStream(void* block, ULONG size, StreamMode mode)
    : LuMemoryStream(static_cast<char*>(block), size, mode), m_handle(0)
{
}

// The base allocates nothing (initial size 0), so that the block comes from shared memory.
LuSharedMemoryStream::LuSharedMemoryStream(ULONG initialSize, ULONG resizeStep)
    : LuMemoryStream(0, resizeStep), m_handle(0)
{
    ULONG size = initialSize ? initialSize : DEFAULT_SHARED_SIZE;
    if (AllocateMemory(size))
        SetAllocated(size);
    else
        SetError(ERRCODE_OUT_OF_MEMORY);
}

LuSharedMemoryStream::~LuSharedMemoryStream()
{
    // The memory stream's destructor would free the block with the heap: free it here and forget it.
    if (GetBlock())
    {
        if (IsOwner())
        {
            FreeMemory();
            ForgetBlock();
        }
        else
            Flush();
    }
}

ULONG LuSharedMemoryStream::SetHandle(ULONG)
{
    return m_handle;
}

USHORT LuSharedMemoryStream::IsA() const
{
    return ID_SHAREDMEMORYSTREAM;
}

BOOL LuSharedMemoryStream::AllocateMemory(ULONG size)
{
    PVOID block = nullptr;
    APIRET rc = DosAllocSharedMem(&block, nullptr, size, SHARED_FLAGS);
    SetBlock(rc == NO_ERROR ? static_cast<char*>(block) : nullptr);
    return rc == NO_ERROR;
}

void LuSharedMemoryStream::FreeMemory()
{
    DosFreeMem(GetBlock());
}
