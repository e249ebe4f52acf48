/*
 * Keeps the two sides of a many-to-many link in step: each listener lists its broadcasters and
 * each broadcaster its listeners. Starting, ending and both destructors change the two lists
 * together, so neither side keeps a pointer to a destroyed one.
 */
#include "dqa/host/fw/FwBroadcaster.h"

#include <algorithm>

void* FwHint::CreateType()
{
    return nullptr;
}

FwListener::~FwListener()
{
    for (FwBroadcaster* broadcaster : m_broadcasters)
        std::erase(broadcaster->m_listeners, this);
}

void FwListener::Notify(FwBroadcaster&, const FwHint&) {}

BOOL FwListener::StartListening(FwBroadcaster& broadcaster)
{
    if (IsListening(broadcaster))
        return FALSE;
    m_broadcasters.push_back(&broadcaster);
    broadcaster.m_listeners.push_back(this);
    return TRUE;
}

BOOL FwListener::EndListening(FwBroadcaster& broadcaster)
{
    if (!IsListening(broadcaster))
        return FALSE;
    std::erase(m_broadcasters, &broadcaster);
    std::erase(broadcaster.m_listeners, this);
    return TRUE;
}

BOOL FwListener::IsListening(const FwBroadcaster& broadcaster) const
{
    return std::find(m_broadcasters.begin(), m_broadcasters.end(), &broadcaster) != m_broadcasters.end();
}

FwBroadcaster::~FwBroadcaster()
{
    for (FwListener* listener : m_listeners)
        std::erase(listener->m_broadcasters, this);
}

void FwBroadcaster::Broadcast(const FwHint& hint)
{
    // Notify may start or end listening and so change m_listeners; the loop runs over a copy and
    // checks the live list before each call.
    const std::vector<FwListener*> listeners = m_listeners;
    for (FwListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->Notify(*this, hint);
}
