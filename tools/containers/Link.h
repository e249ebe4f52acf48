// A handler binding: an instance and a function that receives the instance and the caller's
// argument. Every callback of the libraries is a Link.
#pragma once

#include "tools/Types.h"

using PSTUB = LONG (*)(void* instance, void* caller);

class Link
{
public:
    Link() = default;
    Link(void* instance, PSTUB function) : m_instance(instance), m_function(function) {}

    // Binds a member function LONG T::Handler(Arg*) (or taking void*) of an instance:
    // Link::Create<&Dialog::OkHdl>(this).
    template <auto Handler, class T> static Link Create(T* instance)
    {
        return Link(instance, &MemberStub<Handler, T>);
    }

    // An empty Link does nothing and gives 0.
    LONG Call(void* caller) const { return m_function ? m_function(m_instance, caller) : 0; }

    BOOL IsSet() const { return m_function != nullptr; }
    bool operator!() const { return m_function == nullptr; }

    void* GetInstance() const { return m_instance; }
    PSTUB GetFunction() const { return m_function; }

    // Two empty Links are equal whatever their instances.
    bool operator==(const Link& other) const
    {
        return m_function == other.m_function && (!m_function || m_instance == other.m_instance);
    }
    bool operator!=(const Link& other) const { return !(*this == other); }

private:
    template <class M> struct HandlerArg;
    template <class C, class R, class A> struct HandlerArg<R (C::*)(A)>
    {
        using Type = A;
    };
    template <class C, class R, class A> struct HandlerArg<R (C::*)(A) const>
    {
        using Type = A;
    };

    template <auto Handler, class T> static LONG MemberStub(void* instance, void* caller)
    {
        using Arg = typename HandlerArg<decltype(Handler)>::Type;
        return static_cast<LONG>((static_cast<T*>(instance)->*Handler)(static_cast<Arg>(caller)));
    }

    void* m_instance = nullptr;
    PSTUB m_function = nullptr;
};
