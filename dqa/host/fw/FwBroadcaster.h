// Listeners and broadcasters: a listener starts listening to any number of broadcasters and
// receives their hints; whichever side goes first unhooks itself from the other.
#pragma once

#include "tools/TypeId.h"
#include "tools/Types.h"

#include <vector>

class FwBroadcaster;

class FwHint
{
public:
    explicit FwHint(ULONG code = 0) : m_code(code) {}
    virtual ~FwHint() = default;
    static void* CreateType();
    virtual TypeId Type() const { return &FwHint::CreateType; }
    ULONG GetCode() const { return m_code; }

private:
    ULONG m_code;
};

class FwListener
{
public:
    FwListener() = default;
    FwListener(const FwListener&) = delete;
    FwListener& operator=(const FwListener&) = delete;
    virtual ~FwListener();
    virtual void Notify(FwBroadcaster& broadcaster, const FwHint& hint);

    BOOL StartListening(FwBroadcaster& broadcaster);
    BOOL EndListening(FwBroadcaster& broadcaster);
    BOOL IsListening(const FwBroadcaster& broadcaster) const;

private:
    friend class FwBroadcaster;
    std::vector<FwBroadcaster*> m_broadcasters;
};

class FwBroadcaster
{
public:
    FwBroadcaster() = default;
    FwBroadcaster(const FwBroadcaster&) = delete;
    FwBroadcaster& operator=(const FwBroadcaster&) = delete;
    virtual ~FwBroadcaster();

    // Every listener registered when the broadcast starts and still registered when its turn
    // comes receives the hint, in registration order.
    void Broadcast(const FwHint& hint);
    std::size_t GetListenerCount() const { return m_listeners.size(); }

private:
    friend class FwListener;
    std::vector<FwListener*> m_listeners;
};
