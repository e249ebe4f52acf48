/*
 * Provides run-time type checks, a map from class ids to create functions, and the storing and
 * loading of object lists. The address of a class's CreateType serves as its type id, and IsOf
 * compares it before asking the base class. A list is stored as a mark byte, a length, a count and
 * then its elements, and loading follows the same order.
 */
#include "tools/persist/LuPersistBase.h"

#include "tools/persist/LuPersistStream.h"

void* LuRttiBase::CreateType()
{
    return nullptr;
}

TypeId LuRttiBase::Type() const
{
    return &LuRttiBase::CreateType;
}

BOOL LuRttiBase::IsA(TypeId type) const
{
    return IsOf(type);
}

BOOL LuRttiBase::IsOf(TypeId type)
{
    return type == &LuRttiBase::CreateType;
}

void* LuPersistBase::CreateType()
{
    return nullptr;
}

TypeId LuPersistBase::Type() const
{
    return &LuPersistBase::CreateType;
}

BOOL LuPersistBase::IsA(TypeId type) const
{
    return IsOf(type);
}

BOOL LuPersistBase::IsOf(TypeId type)
{
    return type == &LuPersistBase::CreateType || LuRttiBase::IsOf(type);
}

BOOL LuClassManager::Register(USHORT classId, LuCreateFunction create)
{
    // A null create function is refused, so none is ever stored under an id.
    return create ? m_classes.Insert(classId, reinterpret_cast<void*>(create)) : FALSE;
}

LuCreateFunction LuClassManager::Get(USHORT classId) const
{
    return reinterpret_cast<LuCreateFunction>(m_classes.Get(classId));
}

namespace
{

constexpr BYTE kListMark = 0x80;

} // namespace

void LuPersistBaseMemberList::WriteObjects(LuPersistStream& stream, BOOL onlyKnown) const
{
    stream << static_cast<unsigned char>(kListMark);
    ULONG countPos = stream.WriteDummyLen();
    ULONG count = Count();
    // Provisional: with onlyKnown set, elements without an index in the stream are skipped. If 2
    // of 5 are, the 5 is overwritten with 3 below.
    stream << count;
    ULONG written = 0;
    for (ULONG i = 0; i < count; ++i)
    {
        LuPersistBase* element = GetObject(i);
        if (!onlyKnown || stream.GetIndex(element))
        {
            stream.WritePointer(element);
            ++written;
        }
    }
    if (written != count)
    {
        ULONG end = stream.Tell();
        stream.Seek(countPos);
        stream << written;
        // Back to the end, so that writing goes on behind the elements.
        stream.Seek(end);
    }
    stream.WriteLen(countPos);
}

LuPersistStream& operator<<(LuPersistStream& stream, const LuPersistBaseMemberList& list)
{
    list.WriteObjects(stream, FALSE);
    return stream;
}

LuPersistStream& operator>>(LuPersistStream& stream, LuPersistBaseMemberList& list)
{
    unsigned char flags = 0;
    stream >> flags;
    // Any bit besides 0x80 is an error: 0x81 leaves 0x01.
    if (flags & ~kListMark)
        stream.SetError(ERRCODE_GENERAL);
    if (flags & kListMark)
        stream.ReadLen(nullptr);
    ULONG count = 0;
    stream >> count;
    if (stream.IsEof())
        stream.SetError(ERRCODE_BAD_FORMAT);
    // Every element takes at least one byte.
    if (!stream.GetError() && count > stream.Remaining())
        stream.SetError(ERRCODE_BAD_FORMAT);
    // The first error ends the loop, and objects read before it stay in the list. Null pointers
    // are skipped, so the list may gain fewer than count.
    for (ULONG i = 0; i < count && !stream.GetError(); ++i)
    {
        LuPersistBase* object = nullptr;
        stream.ReadPointer(object);
        if (object)
            list.Insert(object);
    }
    return stream;
}
