// A handler chain is a stack of Links offered an event from the newest down until one takes it;
// a notification list holds registered objects that may unregister while it is being walked.
#pragma once

#include "tools/containers/Link.h"

class HandlerChain
{
public:
    HandlerChain() = default;
    HandlerChain(const HandlerChain& other);
    HandlerChain& operator=(const HandlerChain& other);
    ~HandlerChain() { Destroy(); }

    void Destroy();
    void Push(const Link& link);
    // The head's Link, removed; an empty Link when the chain is empty.
    Link Pop();
    // TRUE when a handler returned non-zero; handlers without a function are skipped.
    BOOL Call(void* argument) const;
    BOOL IsEmpty() const { return m_head == nullptr; }

private:
    struct Node
    {
        Node* next;
        Link link;
    };
    void CopyFrom(const HandlerChain& other);
    Node* m_head = nullptr;
};

// What the clipboard and drag servers register: render requested data, hear of a clear.
class NotifyClient
{
public:
    virtual void Request() = 0;
    virtual void Cleared() = 0;

protected:
    ~NotifyClient() = default;
};

class NotifyList
{
public:
    NotifyList() = default;
    NotifyList(const NotifyList&) = delete;
    NotifyList& operator=(const NotifyList&) = delete;
    ~NotifyList() { Destroy(); }

    void Destroy();
    void Insert(NotifyClient* object);
    // Forgets the object; its node goes at the next compaction.
    void Remove(NotifyClient* object);
    void Compact();
    void CallRequest();
    void CallCleared();
    ULONG NodeCount() const;

private:
    struct Node
    {
        Node* next;
        NotifyClient* object;
    };
    Node* m_head = nullptr;
};
