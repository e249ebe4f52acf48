/*
 * Gives the item kinds their type identity, equality and stream form. An item doubles as the model
 * for reading others: Create ignores the model's value, reads into locals, tests the stream once
 * and builds a new item under the model's which-id, so a failed read gives null instead of a
 * half-filled item. FwItemSet::Load uses the pool's defaults this way.
 */
#include "dqa/host/fw/FwItem.h"

#include "tools/stream/LuStream.h"

#include <type_traits>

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

// Ends the chain that each kind's IsOf climbs through its base.
BOOL FwItem::IsOf(TypeId type) const
{
    return type == &FwItem::CreateType;
}

BOOL FwItem::IsEqual(const FwItem& other) const
{
    return other.Type() == Type();
}

// Reads nothing and copies the model, which suits only kinds that also keep the empty Store. A
// kind that writes bytes must override both, or FwItemSet::Load refuses its record for bytes left
// unread.
FwItem* FwItem::Create(LuStream&, USHORT) const
{
    return Clone();
}

LuStream& FwItem::Store(LuStream& stream) const
{
    return stream;
}

FW_DEFINE_ITEM_TYPE(FwVoidItem, FwItem)

FwItem* FwVoidItem::Create(LuStream& stream, USHORT) const
{
    return Failed(stream) ? nullptr : new FwVoidItem(Which());
}

FW_DEFINE_ITEM_TYPE(FwStringItem, FwItem)

BOOL FwStringItem::IsEqual(const FwItem& other) const
{
    // The type test comes first because it is what makes the cast valid.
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

namespace
{
// The stream form of a value: a bool travels as one byte.
template <class T> struct StreamForm
{
    using Type = T;
};
template <> struct StreamForm<bool>
{
    using Type = unsigned char;
};
} // namespace

template <class T> void* FwValueItem<T>::CreateType()
{
    return nullptr;
}

template <class T> FwItem* FwValueItem<T>::Create(LuStream& stream, USHORT) const
{
    typename StreamForm<T>::Type value{};
    stream >> value;
    // For a bool the cast turns a nonzero byte into true, so 2 reads as true and is stored again
    // as 1.
    return Failed(stream) ? nullptr : new FwValueItem(Which(), static_cast<T>(value));
}

template <class T> LuStream& FwValueItem<T>::Store(LuStream& stream) const
{
    return stream << static_cast<typename StreamForm<T>::Type>(m_value);
}

template <class T> String FwValueItem<T>::GetValueText() const
{
    if constexpr (std::is_same_v<T, bool>)
        return String(m_value ? "TRUE" : "FALSE");
    else
        return String(m_value);
}

// The member templates are defined here only, so a new value type needs a line here and its extern
// counterpart in the header; otherwise users fail to link.
template class FwValueItem<bool>;
template class FwValueItem<USHORT>;
template class FwValueItem<ULONG>;

FW_DEFINE_ITEM_TYPE(FwTwoNumberItem, FwItem)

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
    // If the stream ends after the first number, no item is made.
    return Failed(stream) ? nullptr : new FwTwoNumberItem(Which(), first, second);
}

LuStream& FwTwoNumberItem::Store(LuStream& stream) const
{
    return stream << m_first << m_second;
}

FW_DEFINE_ITEM_TYPE(FwEnumItem, FwItem)

BOOL FwEnumItem::IsEqual(const FwItem& other) const
{
    return other.Type() == Type() && static_cast<const FwEnumItem&>(other).m_value == m_value;
}

LuStream& FwEnumItem::Store(LuStream& stream) const
{
    return stream << m_value;
}
