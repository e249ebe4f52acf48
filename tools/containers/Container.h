// A sequence of untyped pointers with a current position, kept as a chain of blocks so that an
// insert or a removal moves at most one block's entries. The container never owns its objects.
#pragma once

#include "tools/Types.h"

#include <type_traits>

inline constexpr ULONG CONTAINER_ENTRY_NOTFOUND = 0xFFFFFFFF;
inline constexpr USHORT CONTAINER_MAXBLOCKSIZE = 16368;

class ContainerBlock;

class Container
{
public:
    Container(USHORT blockSize, USHORT initSize, USHORT reSize);
    // n null entries in full blocks of the largest size; the current position is the first entry.
    explicit Container(ULONG n);
    Container(const Container& other);
    Container& operator=(const Container& other);
    ~Container();

    void Insert(void* object);
    void Insert(void* object, ULONG pos);
    // Before the given object (nothing when it is absent). A template so that a literal 0 position
    // is not taken for a null object.
    template <class T>
    requires std::is_pointer_v<T>
    void Insert(void* object, T before) { InsertBefore(object, before); }

    void* Remove();
    void* Remove(ULONG pos);

    void* Replace(void* object);
    void* Replace(void* object, ULONG pos);

    void SetSize(ULONG n);
    void Clear();

    ULONG Count() const { return m_count; }

    void* GetCurObject() const;
    ULONG GetCurPos() const;
    void* GetObject(ULONG pos) const;
    void** GetObjectPtr(ULONG pos) const;

    ULONG GetPos(const void* object) const;
    ULONG GetPos(const void* object, ULONG startPos, BOOL forward = TRUE) const;

    void* Seek(ULONG pos);
    void* First();
    void* Last();
    void* Next();
    void* Prev();

    USHORT GetBlockSize() const { return m_blockSize; }
    USHORT GetInitSize() const { return m_initSize; }
    USHORT GetReSize() const { return m_reSize; }

    bool operator==(const Container& other) const;
    bool operator!=(const Container& other) const { return !(*this == other); }

private:
    friend class Table;

    // Entry after the current one, null when there is none.
    void* PeekNext() const;
    // First position at or after start, going in steps, whose entry is the object.
    ULONG FindEntry(const void* object, ULONG start, ULONG step) const;
    // Walks the blocks in order: the entries of one block and the position of its first entry.
    struct Run
    {
        const ContainerBlock* m_block = nullptr;
        void** m_entries = nullptr;
        ULONG m_start = 0;
        ULONG m_count = 0;
    };
    bool FirstRun(Run& run) const;
    bool NextRun(Run& run) const;
    void InsertBefore(void* object, const void* before);
    void InsertAt(void* object, ContainerBlock* block, USHORT index);
    void* RemoveAt(ContainerBlock* block, USHORT index);
    // Block and index of a position; false when out of range.
    bool Locate(ULONG pos, ContainerBlock*& block, USHORT& index) const;
    void AppendNulls(ULONG n);
    void CopyFrom(const Container& other);
    void FreeBlocks();

    ContainerBlock* m_first = nullptr;
    ContainerBlock* m_cur = nullptr;
    ContainerBlock* m_last = nullptr;
    USHORT m_curIndex = 0;
    USHORT m_blockSize;
    USHORT m_initSize;
    USHORT m_reSize;
    ULONG m_count = 0;
};
