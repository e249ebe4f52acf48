// Writes and reads graphs of persistent objects: each object is written once, later references to
// it as its index; objects are created on reading by the class manager's create functions.
//
// Object header: a flag byte (0x80 null, 0x40 data follows, 0x20 class id follows the index and,
// with 0x40, a 32-bit length precedes the data, 0x10 index follows; the low nibble must be 0),
// then the index and class id as compressed numbers.
#pragma once

#include "tools/containers/UniqueIndex.h"
#include "tools/persist/LuPersistBase.h"
#include "tools/stream/LuStream.h"

#include <type_traits>
#include <unordered_map>

class LuPersistStream : public LuStream
{
public:
    // Indices start at startIndex; 0 stands for "no object", so the start index is at least 1.
    LuPersistStream(LuClassManager& classManager, LuStream* stream, ULONG startIndex = 1);
    // A child whose indices continue after the parent's, with lookups falling back to the parent.
    LuPersistStream(LuClassManager& classManager, LuStream* stream, const LuPersistStream& parent);
    ~LuPersistStream() override;

    void SetStream(LuStream* stream);
    LuStream* GetStream() const { return m_stream; }

    void ResetError() override;
    USHORT IsA() const override;

    // Index of the last used slot (the slot before the start when none is used).
    static ULONG GetCurMaxIndex(const UniqueIndex& index);
    // The object's index here or in the parent chain; 0 when it has none.
    ULONG GetIndex(LuPersistBase* object) const;
    LuPersistBase* GetObject(ULONG index) const;
    ULONG InsertObj(LuPersistBase* object);
    ULONG RemoveObj(LuPersistBase* object);

    static void WriteCompressed(LuStream& stream, ULONG value);
    static ULONG ReadCompressed(LuStream& stream);

    ULONG WriteDummyLen();
    void WriteLen(ULONG pos);
    ULONG ReadLen(ULONG* pos);

    void WriteObj(BYTE flags, LuPersistBase* object);
    void WritePointer(LuPersistBase* object);
    ULONG ReadPointer(LuPersistBase*& object) { return ReadObj(object, TRUE); }
    ULONG ReadObj(LuPersistBase*& object, BOOL registerObject);

    const UniqueIndex& GetIndexTable() const { return m_indexTable; }

    // The whole index table onto or from another stream.
    friend LuStream& operator<<(LuStream& target, LuPersistStream& stream);
    friend LuStream& operator>>(LuStream& source, LuPersistStream& stream);

protected:
    ULONG GetData(char* data, ULONG size) override;
    ULONG PutData(const char* data, ULONG size) override;
    ULONG SeekPos(ULONG pos) override;
    void FlushData() override;

private:
    void WriteHeader(BYTE flags, ULONG index, USHORT classId);
    // FALSE when the stream ran out before the header was complete.
    bool ReadHeader(BYTE& flags, ULONG& index, USHORT& classId);
    void TakeErrorOf(const LuStream& stream);
    // Bytes between the position and the end of the underlying stream.
    ULONG Remaining();
    // Enters an object read from a whole-table stream under the index it was written with.
    bool EnterAt(ULONG index, LuPersistBase* object, ULONG limit);
    // ReadObj that also hands out the header flags.
    ULONG ReadObject(LuPersistBase*& object, BOOL registerObject, BYTE& flags);

    friend class LuPersistBaseMemberList;
    friend LuPersistStream& operator>>(LuPersistStream& stream, LuPersistBaseMemberList& list);

    LuClassManager& m_classManager;
    LuStream* m_stream = nullptr;
    std::unordered_map<const LuPersistBase*, ULONG> m_objectTable;
    UniqueIndex m_indexTable;
    ULONG m_startIndex;
    const LuPersistStream* m_parent = nullptr;
    // Objects being loaded inside one another; damaged data must not nest beyond the stack.
    ULONG m_loadDepth = 0;
};

// A template, so that numbers written to the stream never take this overload.
template <class T>
requires std::is_base_of_v<LuPersistBase, T> LuPersistStream& operator<<(LuPersistStream& stream, T* object)
{
    stream.WritePointer(object);
    return stream;
}
LuPersistStream& operator>>(LuPersistStream& stream, LuPersistBase*& object);
