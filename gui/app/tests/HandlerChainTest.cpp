/*
 * Checks two kinds of callback list by the order in which they call. A chain of Links runs newest
 * first and stops at the first non-zero answer, while a list of clients has to survive a client
 * that leaves during the walk. Handlers and clients write their ids to a log shared within the
 * test, which is then compared with the expected sequence.
 */
#include "gui/app/HandlerChain.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Handler
{
    int id;
    LONG answer;
    std::vector<int>* log;
    LONG Call(void*)
    {
        log->push_back(id);
        return answer;
    }
};

struct Client : NotifyClient
{
    NotifyList* list;
    std::vector<int>* log;
    int id;
    bool leaveOnRequest = false;
    void Request() override
    {
        log->push_back(id);
        if (leaveOnRequest)
            list->Remove(this);
    }
    void Cleared() override { log->push_back(-id); }
};
} // namespace

TEST(HandlerChain, NewestFirstUntilOneTakesIt)
{
    std::vector<int> log;
    Handler a{1, 0, &log}, b{2, 0, &log}, c{3, 1, &log};
    HandlerChain chain;
    chain.Push(Link::Create<&Handler::Call>(&a));
    // An unset Link adds no call: the log below still holds just 2 and 1.
    chain.Push(Link());
    chain.Push(Link::Create<&Handler::Call>(&b));
    EXPECT_FALSE(chain.Call(nullptr));
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    chain.Push(Link::Create<&Handler::Call>(&c));
    log.clear();
    EXPECT_TRUE(chain.Call(nullptr));
    EXPECT_EQ(log, (std::vector<int>{3}));

    HandlerChain copy;
    copy.Push(Link::Create<&Handler::Call>(&a));
    copy = chain; // drops its own, keeps the order
    log.clear();
    // Takes off c, the newest, which would have ended the call at 3.
    copy.Pop();
    copy.Call(nullptr);
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    HandlerChain empty;
    EXPECT_FALSE(empty.Pop().IsSet());
}

TEST(NotifyList, UnregisteringDuringTheWalk)
{
    std::vector<int> log;
    NotifyList list;
    Client a, b, c;
    for (auto [client, id] : {std::pair{&a, 1}, std::pair{&b, 2}, std::pair{&c, 3}})
    {
        client->list = &list;
        client->log = &log;
        client->id = id;
        list.Insert(client);
    }
    // b takes itself out inside its own Request, yet a, next in the walk, must still be called.
    b.leaveOnRequest = true;
    list.CallRequest();
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.NodeCount(), 2u) << "the node went after the walk";
    log.clear();
    list.CallCleared();
    EXPECT_EQ(log, (std::vector<int>{-3, -1}));
}
