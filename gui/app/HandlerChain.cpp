/*
 * Two singly linked lists that take new nodes at the head, so calls run from the newest entry to
 * the oldest. The handler chain stores Links by value and can be copied; the notification list
 * stores bare pointers and never deletes the objects. Its removals only blank a node, and the node
 * is freed by a later compaction.
 */
#include "gui/app/HandlerChain.h"

#include "gui/base/LuOwned.h"

HandlerChain::HandlerChain(const HandlerChain& other)
{
    CopyFrom(other);
}

HandlerChain& HandlerChain::operator=(const HandlerChain& other)
{
    // On self-assignment, Destroy would free the nodes about to be copied.
    if (this != &other)
    {
        Destroy();
        CopyFrom(other);
    }
    return *this;
}

void HandlerChain::CopyFrom(const HandlerChain& other)
{
    // Appends through a pointer to the last next field, which keeps the order; Push would reverse
    // it.
    Node** tail = &m_head;
    for (const Node* n = other.m_head; n; n = n->next)
    {
        *tail = new Node{nullptr, n->link};
        tail = &(*tail)->next;
    }
}

void HandlerChain::Destroy()
{
    while (m_head)
    {
        Node* next = m_head->next;
        delete m_head;
        m_head = next;
    }
}

void HandlerChain::Push(const Link& link)
{
    m_head = new Node{m_head, link};
}

Link HandlerChain::Pop()
{
    if (!m_head)
        return Link();
    Node* head = m_head;
    m_head = head->next;
    // Copied out before the node holding it is deleted.
    Link link = head->link;
    delete head;
    return link;
}

BOOL HandlerChain::Call(void* argument) const
{
    for (const Node* n = m_head; n; n = n->next)
        if (n->link.IsSet() && n->link.Call(argument))
            return TRUE;
    return FALSE;
}

void NotifyList::Destroy()
{
    while (m_head)
    {
        Node* next = m_head->next;
        delete m_head;
        m_head = next;
    }
}

void NotifyList::Insert(NotifyClient* object)
{
    m_head = new Node{m_head, object};
}

// Blanks the first match only, so an object inserted twice needs two removals.
void NotifyList::Remove(NotifyClient* object)
{
    for (Node* n = m_head; n; n = n->next)
        if (n->object == object)
        {
            n->object = nullptr;
            return;
        }
}

void NotifyList::Compact()
{
    // Points at whichever pointer leads to the current node, so removing the head needs no special
    // case.
    Node** link = &m_head;
    while (*link)
    {
        Node* n = *link;
        if (!n->object)
        {
            *link = n->next;
            delete n;
        }
        else
            link = &n->next;
    }
}

// Nodes are freed only by the compaction after the walk, so an object may unregister itself (or
// another) while it is being called.
void NotifyList::CallRequest()
{
    // An object inserted during the walk goes before the head and is not called this time.
    for (Node* n = m_head; n; n = n->next)
        if (n->object)
            n->object->Request();
    Compact();
}

void NotifyList::CallCleared()
{
    for (Node* n = m_head; n; n = n->next)
        if (n->object)
            n->object->Cleared();
    Compact();
}

ULONG NotifyList::NodeCount() const
{
    ULONG count = 0;
    // Blanked nodes count too until they are compacted.
    for (Node* n = m_head; n; n = n->next)
        ++count;
    return count;
}

void LuDeleter::operator()(NotifyList* p) const
{
    delete p;
}
