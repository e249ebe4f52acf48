// The plug-in's own items and lists: three column attribute choices, a shared list of numbers
// (row and column selections that travel to targets) with its item, and a list of strings.
#pragma once

#include "dqa/host/fw/FwItem.h"
#include "tools/containers/Container.h"
#include "tools/persist/LuRefBase.h"

// Which-ids of the choices in the "Table" pool.
inline constexpr USHORT DQA_WHICH_COLUMN_KIND = 232;
inline constexpr USHORT DQA_WHICH_COLUMN_OPTION = 249;
inline constexpr USHORT DQA_WHICH_COLUMN_FORMAT = 256;

// A choice whose value texts are the ';'-separated entries of a resource string.
class DqaResEnumItem : public FwEnumItem
{
public:
    DqaResEnumItem(USHORT which, USHORT value, USHORT textId, USHORT count)
        : FwEnumItem(which, value), m_textId(textId), m_count(count)
    {
    }
    USHORT GetValueCount() const override { return m_count; }
    String GetValueTextByPos(USHORT pos) const override;
    USHORT GetVersion() const override { return 256; }

private:
    USHORT m_textId;
    USHORT m_count;
};

// The entry at index of a ';'-separated text; empty past the last.
String GetDqaListEntry(const String& text, USHORT index);

#define DQA_DECLARE_ENUM_ITEM(Class)                                                                         \
    class Class : public DqaResEnumItem                                                                      \
    {                                                                                                        \
    public:                                                                                                  \
        explicit Class(USHORT which, USHORT value = 0);                                                      \
        static void* CreateType();                                                                           \
        TypeId Type() const override;                                                                        \
        BOOL IsOf(TypeId type) const override;                                                               \
        FwItem* Clone() const override { return new Class(*this); }                                          \
        FwItem* Create(LuStream& stream, USHORT version) const override;                                     \
    };

DQA_DECLARE_ENUM_ITEM(DqaColumnKindItem)
DQA_DECLARE_ENUM_ITEM(DqaColumnOptionItem)
DQA_DECLARE_ENUM_ITEM(DqaColumnFormatItem)
#undef DQA_DECLARE_ENUM_ITEM

// Owned strings; Append copies.
class DqaStringList
{
public:
    DqaStringList() : m_list(1024, 16, 16) {}
    DqaStringList(const DqaStringList&) = delete;
    DqaStringList& operator=(const DqaStringList&) = delete;
    ~DqaStringList() { Clear(); }

    void Append(const String& text) { m_list.Insert(new String(text), ULONG(0xFFFFFFFF)); }
    void Clear();
    ULONG Count() const { return m_list.Count(); }
    const String* GetObject(ULONG index) const { return static_cast<const String*>(m_list.GetObject(index)); }

private:
    Container m_list;
};

// 32-bit numbers held as the element values, with a reference count: whoever holds it counts
// one reference, and the last release deletes it.
class DqaNumberList : public LuRefBase
{
public:
    DqaNumberList() : m_list(16368, 100, 100) {}

    void Append(ULONG number);
    void Clear() { m_list.Clear(); }
    ULONG Count() const { return m_list.Count(); }
    ULONG Get(ULONG index) const;
    BOOL IsEqual(const DqaNumberList& other) const;

private:
    Container m_list;
};

class DqaStringListItem : public FwItem
{
public:
    DqaStringListItem(USHORT which, DqaNumberList* list);
    DqaStringListItem(const DqaStringListItem& other);
    DqaStringListItem& operator=(const DqaStringListItem&) = delete;
    ~DqaStringListItem() override;

    static void* CreateType();
    TypeId Type() const override;
    BOOL IsOf(TypeId type) const override;
    BOOL IsEqual(const FwItem& other) const override;
    FwItem* Clone() const override { return new DqaStringListItem(*this); }
    USHORT GetVersion() const override { return 256; }
    // The numbers in decimal joined by ';'.
    String GetValueText() const override;

    DqaNumberList* GetList() const { return m_list; }
    void SetList(DqaNumberList* list);

private:
    DqaNumberList* m_list = nullptr;
};
