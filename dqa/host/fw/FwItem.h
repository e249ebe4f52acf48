// Items: values tagged with a 16-bit which-id, the currency of slots, pools and item sets. Each
// kind has a type identity, an equality, a clone and a stream form.
#pragma once

#include "tools/TypeId.h"
#include "tools/Types.h"
#include "tools/text/String.h"

class LuStream;

// The type identity of an item kind: its CreateType and the membership that asks the base.
#define FW_DEFINE_ITEM_TYPE(Class, Base)                                                                     \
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

class FwItem
{
public:
    explicit FwItem(USHORT which = 0) : m_which(which) {}
    virtual ~FwItem();

    static void* CreateType();
    virtual TypeId Type() const;
    virtual BOOL IsOf(TypeId type) const;
    // Same kind and same value; the which-ids are not compared.
    virtual BOOL IsEqual(const FwItem& other) const;
    virtual FwItem* Clone() const = 0;
    // A new item of this kind read from the stream (none when the stream failed), and the
    // matching writer.
    virtual FwItem* Create(LuStream& stream, USHORT version) const;
    virtual LuStream& Store(LuStream& stream) const;
    virtual USHORT GetVersion() const { return 0; }
    virtual String GetValueText() const { return String(); }

    USHORT Which() const { return m_which; }
    void SetWhich(USHORT which) { m_which = which; }

private:
    USHORT m_which;
};

class FwVoidItem : public FwItem
{
public:
    explicit FwVoidItem(USHORT which = 0) : FwItem(which) {}
    static void* CreateType();
    TypeId Type() const override;
    BOOL IsOf(TypeId type) const override;
    FwItem* Clone() const override { return new FwVoidItem(*this); }
    FwItem* Create(LuStream& stream, USHORT version) const override;
};

class FwStringItem : public FwItem
{
public:
    FwStringItem(USHORT which = 0, const String& value = String()) : FwItem(which), m_value(value) {}
    static void* CreateType();
    TypeId Type() const override;
    BOOL IsOf(TypeId type) const override;
    BOOL IsEqual(const FwItem& other) const override;
    FwItem* Clone() const override { return new FwStringItem(*this); }
    FwItem* Create(LuStream& stream, USHORT version) const override;
    LuStream& Store(LuStream& stream) const override;
    String GetValueText() const override { return m_value; }

    const String& GetValue() const { return m_value; }
    void SetValue(const String& value) { m_value = value; }

private:
    String m_value;
};

// A single value stored in its stream form (a bool as one byte); each value type is a kind of
// its own, instantiated once in the framework library so that its identity is one per process.
template <class T> class FwValueItem : public FwItem
{
public:
    FwValueItem(USHORT which = 0, T value = T()) : FwItem(which), m_value(value) {}
    static void* CreateType();
    TypeId Type() const override { return &FwValueItem::CreateType; }
    BOOL IsOf(TypeId type) const override { return type == &FwValueItem::CreateType || FwItem::IsOf(type); }
    BOOL IsEqual(const FwItem& other) const override
    {
        return other.Type() == Type() && static_cast<const FwValueItem&>(other).m_value == m_value;
    }
    FwItem* Clone() const override { return new FwValueItem(*this); }
    FwItem* Create(LuStream& stream, USHORT version) const override;
    LuStream& Store(LuStream& stream) const override;
    String GetValueText() const override;

    T GetValue() const { return m_value; }
    void SetValue(T value) { m_value = value; }

private:
    T m_value;
};

extern template class FwValueItem<bool>;
extern template class FwValueItem<USHORT>;
extern template class FwValueItem<ULONG>;

using FwBoolItem = FwValueItem<bool>;
using FwUInt16Item = FwValueItem<USHORT>;
using FwUInt32Item = FwValueItem<ULONG>;

// Two 16-bit numbers (a pair of which-ids, a height and a proportion, ...).
class FwTwoNumberItem : public FwItem
{
public:
    FwTwoNumberItem(USHORT which = 0, USHORT first = 0, USHORT second = 0)
        : FwItem(which), m_first(first), m_second(second)
    {
    }
    static void* CreateType();
    TypeId Type() const override;
    BOOL IsOf(TypeId type) const override;
    BOOL IsEqual(const FwItem& other) const override;
    FwItem* Clone() const override { return new FwTwoNumberItem(*this); }
    FwItem* Create(LuStream& stream, USHORT version) const override;
    LuStream& Store(LuStream& stream) const override;

    USHORT GetFirst() const { return m_first; }
    USHORT GetSecond() const { return m_second; }

private:
    USHORT m_first;
    USHORT m_second;
};

// A 16-bit choice among values whose count and texts a subclass supplies.
class FwEnumItem : public FwItem
{
public:
    FwEnumItem(USHORT which = 0, USHORT value = 0) : FwItem(which), m_value(value) {}
    static void* CreateType();
    TypeId Type() const override;
    BOOL IsOf(TypeId type) const override;
    BOOL IsEqual(const FwItem& other) const override;
    LuStream& Store(LuStream& stream) const override;
    String GetValueText() const override { return GetValueTextByPos(m_value); }

    virtual USHORT GetValueCount() const = 0;
    virtual String GetValueTextByPos(USHORT pos) const = 0;
    virtual USHORT GetValueByPos(USHORT pos) const { return pos; }

    USHORT GetValue() const { return m_value; }
    void SetValue(USHORT value) { m_value = value; }

private:
    USHORT m_value;
};
