#include "dqa/host/fw/FwItem.h"

#include "tools/stream/LuStream.h"

// The kinds' type identities and memberships: each is its own kind or one of its base's.
#define FW_ITEM_TYPE(Class, Base)                                                                            \
    void* Class::CreateType()                                                                                \
    {                                                                                                        \
        return nullptr;                                                                                      \
    }                                                                                                        \
    TypeId Class::Type() const                                                                               \
    {                                                                                                        \
        return &Class::CreateType;                                                                           \
    }                                                                                                        \
    BOOL Class::IsOf(TypeId type) const                                                                      \
    {                                                                                                        \
        return type == &Class::CreateType || Base::IsOf(type);                                               \
    }

namespace
{
// A value read short (the end came first) is no value.
bool Failed(const LuStream& stream)
{
    return stream.GetError() != 0 || stream.IsEof();
}
} // namespace

FwItem::~FwItem() = default;

void* FwItem::CreateType()
{
    return nullptr;
}

TypeId FwItem::Type() const
{
    return &FwItem::CreateType;
}

BOOL FwItem::IsOf(TypeId type) const
{
    return type == &FwItem::CreateType;
}

BOOL FwItem::IsEqual(const FwItem& other) const
{
    return other.Type() == Type();
}

FwItem* FwItem::Create(LuStream&, USHORT) const
{
    return Clone();
}

LuStream& FwItem::Store(LuStream& stream) const
{
    return stream;
}

FW_ITEM_TYPE(FwVoidItem, FwItem)

FwItem* FwVoidItem::Create(LuStream& stream, USHORT) const
{
    return Failed(stream) ? nullptr : new FwVoidItem(Which());
}

FW_ITEM_TYPE(FwStringItem, FwItem)

BOOL FwStringItem::IsEqual(const FwItem& other) const
{
    return other.Type() == Type() && static_cast<const FwStringItem&>(other).m_value == m_value;
}

FwItem* FwStringItem::Create(LuStream& stream, USHORT) const
{
    String value;
    stream >> value;
    return Failed(stream) ? nullptr : new FwStringItem(Which(), value);
}

LuStream& FwStringItem::Store(LuStream& stream) const
{
    return stream << m_value;
}

FW_ITEM_TYPE(FwBoolItem, FwItem)

BOOL FwBoolItem::IsEqual(const FwItem& other) const
{
    return other.Type() == Type() && static_cast<const FwBoolItem&>(other).m_value == m_value;
}

FwItem* FwBoolItem::Create(LuStream& stream, USHORT) const
{
    unsigned char value = 0;
    stream >> value;
    return Failed(stream) ? nullptr : new FwBoolItem(Which(), value != 0);
}

LuStream& FwBoolItem::Store(LuStream& stream) const
{
    return stream << static_cast<unsigned char>(m_value ? 1 : 0);
}

FW_ITEM_TYPE(FwUInt16Item, FwItem)

BOOL FwUInt16Item::IsEqual(const FwItem& other) const
{
    return other.Type() == Type() && static_cast<const FwUInt16Item&>(other).m_value == m_value;
}

FwItem* FwUInt16Item::Create(LuStream& stream, USHORT) const
{
    USHORT value = 0;
    stream >> value;
    return Failed(stream) ? nullptr : new FwUInt16Item(Which(), value);
}

LuStream& FwUInt16Item::Store(LuStream& stream) const
{
    return stream << m_value;
}

FW_ITEM_TYPE(FwUInt32Item, FwItem)

BOOL FwUInt32Item::IsEqual(const FwItem& other) const
{
    return other.Type() == Type() && static_cast<const FwUInt32Item&>(other).m_value == m_value;
}

FwItem* FwUInt32Item::Create(LuStream& stream, USHORT) const
{
    ULONG value = 0;
    stream >> value;
    return Failed(stream) ? nullptr : new FwUInt32Item(Which(), value);
}

LuStream& FwUInt32Item::Store(LuStream& stream) const
{
    return stream << m_value;
}

FW_ITEM_TYPE(FwTwoNumberItem, FwItem)

BOOL FwTwoNumberItem::IsEqual(const FwItem& other) const
{
    if (other.Type() != Type())
        return FALSE;
    const auto& o = static_cast<const FwTwoNumberItem&>(other);
    return o.m_first == m_first && o.m_second == m_second;
}

FwItem* FwTwoNumberItem::Create(LuStream& stream, USHORT) const
{
    USHORT first = 0;
    USHORT second = 0;
    stream >> first >> second;
    return Failed(stream) ? nullptr : new FwTwoNumberItem(Which(), first, second);
}

LuStream& FwTwoNumberItem::Store(LuStream& stream) const
{
    return stream << m_first << m_second;
}

FW_ITEM_TYPE(FwEnumItem, FwItem)

BOOL FwEnumItem::IsEqual(const FwItem& other) const
{
    return other.Type() == Type() && static_cast<const FwEnumItem&>(other).m_value == m_value;
}

LuStream& FwEnumItem::Store(LuStream& stream) const
{
    return stream << m_value;
}
