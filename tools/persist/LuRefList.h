// Lists of counted references: every element in the list holds one reference of its object.
#pragma once

#include "tools/containers/Container.h"
#include "tools/persist/LuRefBase.h"

#include <type_traits>

// The declaration is enough here: template members are compiled where they are used, and there the
// full class must be known for the cast to LuRefBase.
class LuPersistBase;

// The container holds plain pointers, so each change of m_list is paired with Ref or Unref. Null
// is allowed as an element and counts no reference.
template <class T> class LuRefList
{
public:
    explicit LuRefList(USHORT blockSize = 1024, USHORT initSize = 16, USHORT reSize = 16)
        : m_list(blockSize, initSize, reSize)
    {
    }
    // Copying the container copies pointers only; the new list then takes its own references.
    LuRefList(const LuRefList& other) : m_list(other.m_list) { AddRefAll(); }
    LuRefList& operator=(const LuRefList& other)
    {
        if (this != &other)
        {
            // The new references come first, so that Clear cannot bring a shared object to 0: held
            // by just these two lists, its count goes from 2 to 3 and back to 2.
            other.AddRefAll();
            Clear();
            m_list = other.m_list;
        }
        return *this;
    }
    ~LuRefList() { Clear(); }

    // Takes a reference on the object.
    void Insert(T* object, ULONG pos = CONTAINER_ENTRY_NOTFOUND)
    {
        Ref(object);
        m_list.Insert(object, pos);
    }
    void Append(const LuRefList& other)
    {
        for (ULONG i = 0; i < other.Count(); ++i)
            Insert(other.GetObject(i));
    }
    // Removes every element from the end, dropping its reference.
    void Clear()
    {
        while (m_list.Count())
            Unref(static_cast<T*>(m_list.Remove(m_list.Count() - 1)));
    }

    // The removed element, whose reference is dropped (it may be gone when nobody else held it).
    T* Remove() { return Unref(static_cast<T*>(m_list.Remove())); }
    T* Remove(ULONG pos) { return Unref(static_cast<T*>(m_list.Remove(pos))); }
    // Limited to pointers so that Remove(0) means position 0 and is not ambiguous with a null
    // pointer.
    template <class P>
    requires std::is_pointer_v<P> && std::is_convertible_v<P, T*> T* Remove(P object)
    {
        // Converted before the search, because a base class pointer can differ in address from the
        // derived one.
        ULONG pos = m_list.GetPos(static_cast<T*>(object));
        return pos == CONTAINER_ENTRY_NOTFOUND ? nullptr : Remove(pos);
    }

    // The replaced element: a reference is taken on the new one and the replaced one's dropped.
    T* Replace(T* object) { return Count() ? Swap(object, m_list.GetCurPos()) : nullptr; }
    // A position past the end returns nullptr and takes no reference on the new object, which
    // stays with the caller.
    T* Replace(T* object, ULONG pos) { return pos < Count() ? Swap(object, pos) : nullptr; }
    template <class P>
    requires std::is_pointer_v<P> && std::is_convertible_v<P, T*> T* Replace(T* object, P old)
    {
        ULONG pos = m_list.GetPos(static_cast<T*>(old));
        return pos == CONTAINER_ENTRY_NOTFOUND ? nullptr : Swap(object, pos);
    }

    ULONG Count() const { return m_list.Count(); }
    T* GetObject(ULONG pos) const { return static_cast<T*>(m_list.GetObject(pos)); }
    T* GetCurObject() const { return static_cast<T*>(m_list.GetCurObject()); }
    ULONG GetCurPos() const { return m_list.GetCurPos(); }
    ULONG GetPos(const T* object) const { return m_list.GetPos(object); }
    T* Seek(ULONG pos) { return static_cast<T*>(m_list.Seek(pos)); }
    T* First() { return static_cast<T*>(m_list.First()); }
    T* Last() { return static_cast<T*>(m_list.Last()); }
    T* Next() { return static_cast<T*>(m_list.Next()); }
    T* Prev() { return static_cast<T*>(m_list.Prev()); }

private:
    static void Ref(T* object)
    {
        if (object)
            static_cast<LuRefBase*>(object)->AddRef();
    }
    static T* Unref(T* object)
    {
        if (object)
            static_cast<LuRefBase*>(object)->ReleaseRef();
        return object;
    }
    T* Swap(T* object, ULONG pos)
    {
        // The new reference is taken before the old one is dropped: replacing an object by itself
        // goes from 1 to 2 to 1 and never reaches 0.
        Ref(object);
        return Unref(static_cast<T*>(m_list.Replace(object, pos)));
    }
    // Const because only the counts of the objects change, which lets the assignment call it on
    // its source.
    void AddRefAll() const
    {
        for (ULONG i = 0; i < Count(); ++i)
            Ref(GetObject(i));
    }

    Container m_list;
};

class LuRefBaseMemberList : public LuRefList<LuRefBase>
{
public:
    using LuRefList<LuRefBase>::LuRefList;
};

class SuperLuPersistBaseMemberList : public LuRefList<LuPersistBase>
{
public:
    using LuRefList<LuPersistBase>::LuRefList;
};
