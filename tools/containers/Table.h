// Key/object pairs sorted by an unsigned 32-bit key, stored as key, object, key, object ... in a
// Container. Keys are unique; the current position rests on a pair's key.
#pragma once

#include "tools/containers/Container.h"

inline constexpr ULONG TABLE_ENTRY_NOTFOUND = CONTAINER_ENTRY_NOTFOUND;

class Table : private Container
{
public:
    explicit Table(USHORT initSize = 16, USHORT reSize = 16);

    BOOL Insert(ULONG key, void* object);
    void* Remove(ULONG key);
    void* Replace(ULONG key, void* object);
    void Clear();

    ULONG Count() const { return m_pairCount; }
    void* Get(ULONG key) const;
    BOOL IsKeyValid(ULONG key) const { return SearchKey(key) != TABLE_ENTRY_NOTFOUND; }
    ULONG GetKey(const void* object) const;

    void* GetCurObject() const { return PeekNext(); }
    ULONG GetCurKey() const;

    void* Seek(ULONG key);
    template <class T>
    requires std::is_pointer_v<T>
    void* Seek(T object) { return SeekObject(object); }
    void* First();
    void* Last();
    void* Next();
    void* Prev();

    bool operator==(const Table& other) const { return Container::operator==(other); }

private:
    // Container position of the key, or TABLE_ENTRY_NOTFOUND with the pair index where it would go.
    void* SeekObject(const void* object);
    ULONG SearchKey(ULONG key, ULONG* insertPair = nullptr) const;
    ULONG KeyAt(ULONG pair) const;
    // After a removal the current position may rest on an object; move it back onto its key.
    void OntoKey();

    ULONG m_pairCount = 0;
};
