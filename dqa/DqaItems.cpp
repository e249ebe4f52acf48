/*
 * Picks entries out of ';'-separated resource texts for the choice items, and keeps the numbers
 * and strings of the two lists in pointer containers. The number list stores its values in the
 * pointers themselves, while the string list stores owned heap copies. The list item shares one
 * number list by reference count, and SetList is where its references are taken and dropped.
 */
#include "dqa/DqaItems.h"

#include "dqa/DqaResMgr.h"
#include "tools/stream/LuStream.h"

#include <cstdint>

// Walks the entries from the front. For "a;b" and index 1, the first pass ends at 1 and moves
// start to 2, and the second returns "b". A trailing ';' counts as an empty last entry, which is
// why the loop condition lets start equal the length.
String GetDqaListEntry(const String& text, USHORT index)
{
    USHORT start = 0;
    for (USHORT entry = 0; start <= text.Len(); ++entry)
    {
        USHORT end = start;
        while (end < text.Len() && text.GetStr()[end] != ';')
            ++end;
        if (entry == index)
            return text.Copy(start, static_cast<USHORT>(end - start));
        if (end >= text.Len())
            break;
        start = static_cast<USHORT>(end + 1);
    }
    return String();
}

String DqaResEnumItem::GetValueTextByPos(USHORT pos) const
{
    return GetDqaListEntry(DqaResString(m_textId), pos);
}

// Create reads one USHORT and returns null when the stream is in error or at its end, so callers
// must check.
#define DQA_DEFINE_ENUM_ITEM(Class, TextId, Count)                                                           \
    Class::Class(USHORT which, USHORT value) : DqaResEnumItem(which, value, TextId, Count) {}                \
    FW_DEFINE_ITEM_TYPE(Class, FwEnumItem)                                                                   \
    FwItem* Class::Create(LuStream& stream, USHORT) const                                                    \
    {                                                                                                        \
        USHORT value = 0;                                                                                    \
        stream >> value;                                                                                     \
        return stream.GetError() || stream.IsEof() ? nullptr : new Class(Which(), value);                    \
    }

// The count is independent of the resource text: a position beyond the text's entries gives an
// empty string.
DQA_DEFINE_ENUM_ITEM(DqaColumnKindItem, 15537, 8)
DQA_DEFINE_ENUM_ITEM(DqaColumnOptionItem, 15538, 3)
DQA_DEFINE_ENUM_ITEM(DqaColumnFormatItem, 15539, 5)
#undef DQA_DEFINE_ENUM_ITEM

void DqaStringList::Clear()
{
    // The container holds bare pointers, so the strings are deleted before it is emptied.
    for (ULONG i = 0; i < m_list.Count(); ++i)
        delete static_cast<String*>(m_list.GetObject(i));
    m_list.Clear();
}

void DqaNumberList::Append(ULONG number)
{
    // The number is widened to pointer size and stored as the pointer, so no element needs
    // deleting.
    m_list.Insert(reinterpret_cast<void*>(std::uintptr_t(number)), ULONG(0xFFFFFFFF));
}

ULONG DqaNumberList::Get(ULONG index) const
{
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(m_list.GetObject(index)));
}

BOOL DqaNumberList::IsEqual(const DqaNumberList& other) const
{
    if (Count() != other.Count())
        return FALSE;
    for (ULONG i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i))
            return FALSE;
    return TRUE;
}

DqaStringListItem::DqaStringListItem(USHORT which, DqaNumberList* list) : FwItem(which)
{
    SetList(list);
}

// The copy shares the list: a number appended through one item shows in both.
DqaStringListItem::DqaStringListItem(const DqaStringListItem& other) : FwItem(other.Which())
{
    SetList(other.m_list);
}

DqaStringListItem::~DqaStringListItem()
{
    SetList(nullptr);
}

void DqaStringListItem::SetList(DqaNumberList* list)
{
    // The new list gains its reference before the old one loses its own: they may be the same.
    if (list)
        list->AddRef();
    if (m_list)
        m_list->ReleaseRef();
    m_list = list;
}

FW_DEFINE_ITEM_TYPE(DqaStringListItem, FwItem)

BOOL DqaStringListItem::IsEqual(const FwItem& other) const
{
    // The type test must precede the cast below.
    if (other.Type() != Type())
        return FALSE;
    const DqaNumberList* theirs = static_cast<const DqaStringListItem&>(other).m_list;
    // Two missing lists are equal, but a missing one differs from an empty one.
    if (!m_list || !theirs)
        return !m_list && !theirs;
    return m_list->IsEqual(*theirs);
}

String DqaStringListItem::GetValueText() const
{
    String text;
    for (ULONG i = 0; m_list && i < m_list->Count(); ++i)
    {
        text += m_list->Get(i);
        text += ';';
    }
    // The numbers 3 and 7 give "3;7;" and then "3;7".
    text.EraseTrailingChars(';');
    return text;
}
