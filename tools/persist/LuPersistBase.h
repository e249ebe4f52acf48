// Persistent objects: counted objects with a class id and a run-time type, created on reading by
// the create function that a LuClassManager holds for their class id.
#pragma once

#include "tools/TypeId.h"
#include "tools/containers/Table.h"
#include "tools/persist/LuRefBase.h"
#include "tools/persist/LuRefList.h"

class LuPersistStream;

class LuRttiBase
{
public:
    virtual ~LuRttiBase() = default;
    virtual TypeId Type() const;
    virtual BOOL IsA(TypeId type) const;

    static void* CreateType();
    static BOOL IsOf(TypeId type);
};

class LuPersistBase : public LuRefBase, public LuRttiBase
{
public:
    TypeId Type() const override;
    BOOL IsA(TypeId type) const override;
    virtual USHORT GetClassId() const = 0;
    virtual void Load(LuPersistStream& stream) = 0;
    virtual void Save(LuPersistStream& stream) = 0;

    static void* CreateType();
    // True for its own id and for LuRttiBase's.
    static BOOL IsOf(TypeId type);
};

// Creates an object and stores it through its argument.
using LuCreateFunction = void* (*)(LuPersistBase** object);

class LuClassManager
{
public:
    LuClassManager() : m_classes(16, 16) {}

    // FALSE when the class id is taken.
    BOOL Register(USHORT classId, LuCreateFunction create);
    LuCreateFunction Get(USHORT classId) const;

private:
    Table m_classes;
};

// A list of counted persistent objects with its stream form: byte 0x80, a 32-bit length of the
// rest, a 32-bit count, then each element as an object reference.
class LuPersistBaseMemberList : public SuperLuPersistBaseMemberList
{
public:
    using SuperLuPersistBaseMemberList::SuperLuPersistBaseMemberList;

    // With onlyKnown, only elements that already have an index in the stream are written.
    void WriteObjects(LuPersistStream& stream, BOOL onlyKnown) const;
};

LuPersistStream& operator<<(LuPersistStream& stream, const LuPersistBaseMemberList& list);
LuPersistStream& operator>>(LuPersistStream& stream, LuPersistBaseMemberList& list);
