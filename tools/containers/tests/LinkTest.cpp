/*
 * Tests Link, which holds an instance pointer and a function and calls the function with both the
 * instance and one untyped argument. Links are built either from a member function through Create
 * or directly from a plain function. An empty link can be called too and gives 0.
 */
#include "tools/containers/Link.h"

#include <gtest/gtest.h>

namespace
{

// The three methods differ in argument type and constness, so Create has to adapt each of them to
// the untyped call.
struct Counter
{
    LONG m_calls = 0;
    LONG Add(LONG* step)
    {
        m_calls += *step;
        return m_calls;
    }
    LONG Touch(void*) { return ++m_calls; }
    LONG Peek(const char* text) const { return m_calls + (text ? text[0] : 0); }
};

// Mixes both pointers into the result: caller 7 gives 7 without an instance and 107 with one.
LONG StaticHandler(void* instance, void* caller)
{
    return static_cast<LONG>(reinterpret_cast<std::intptr_t>(caller)) + (instance ? 100 : 0);
}

TEST(LinkTest, CallsTheBoundFunctionWithInstanceAndArgument)
{
    Counter counter;
    LONG step = 5;
    Link add = Link::Create<&Counter::Add>(&counter);
    EXPECT_EQ(add.Call(&step), 5);
    EXPECT_EQ(add.Call(&step), 10);
    // The counter carries over from the calls above: 10 becomes 11 here, and Peek then adds the
    // character value 1 to give 12.
    EXPECT_EQ(Link::Create<&Counter::Touch>(&counter).Call(nullptr), 11);
    char text[] = "\x01";
    EXPECT_EQ(Link::Create<&Counter::Peek>(&counter).Call(text), 12);

    Link plain(nullptr, &StaticHandler);
    EXPECT_EQ(plain.Call(reinterpret_cast<void*>(7)), 7);
    EXPECT_EQ(Link(&counter, &StaticHandler).Call(reinterpret_cast<void*>(7)), 107);
}

TEST(LinkTest, EmptyLinkGivesZeroAndIsNotSet)
{
    Link empty;
    EXPECT_EQ(empty.Call(nullptr), 0);
    EXPECT_FALSE(empty.IsSet());
    EXPECT_TRUE(!empty);
}

TEST(LinkTest, EqualityIgnoresTheInstanceOfEmptyLinks)
{
    int a = 0, b = 0;
    struct Case
    {
        Link left, right;
        bool equal;
    } cases[] = {
        {Link(), Link(), true},
        {Link(&a, nullptr), Link(&b, nullptr), true},
        {Link(&a, &StaticHandler), Link(&a, &StaticHandler), true},
        {Link(&a, &StaticHandler), Link(&b, &StaticHandler), false},
        {Link(&a, &StaticHandler), Link(&a, nullptr), false},
        {Link(nullptr, &StaticHandler), Link(), false},
    };
    // Checks both operators, as != could disagree with ==.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.left != c.right, !c.equal);
    }
}

} // namespace
