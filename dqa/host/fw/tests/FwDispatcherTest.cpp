/*
 * Checks how a dispatcher finds the shell that runs a slot, how bindings carry slot states to
 * controllers, and how listeners and broadcasters part. The slots' functions write their calls to
 * the shared list g_calls, so a test that compares it must empty it first. Controllers and
 * listeners record in members of their own. Shells are pushed on the dispatcher before requests go
 * out, and Update on the bindings brings the states to the controllers.
 */
#include "dqa/host/fw/FwDispatcher.h"
#include "dqa/host/fw/FwController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_calls;

class TestShell : public FwShell
{
public:
    TestShell(const char* name, FwInterface* iface) : m_name(name), m_interface(iface) {}
    FwInterface* GetInterface() const override { return m_interface; }
    std::string m_name;
    FwInterface* m_interface;
};

// The cast holds because these tests push TestShells alone. Logs "shell:slot:argument", with "-"
// when the request has no string argument under the slot's own id.
void Exec(FwShell* shell, FwRequest& request)
{
    const auto* arg = dynamic_cast<const FwStringItem*>(request.GetArg(request.GetSlotId()));
    g_calls.push_back(static_cast<TestShell*>(shell)->m_name + ":" + std::to_string(request.GetSlotId()) +
                      ":" + (arg ? arg->GetValue().GetStr() : "-"));
}

// Slot 2 is disabled and the others answer with the shell's name, so one function gives both kinds
// of state.
void State(FwShell* shell, FwSlotStateSet& states)
{
    for (USHORT slot : states.GetAsked())
        if (slot == 2)
            states.DisableItem(slot);
        else
            states.Put(FwStringItem(slot, String(static_cast<TestShell*>(shell)->m_name.c_str())));
}

FwSlot MakeSlot(USHORT id)
{
    return FwSlot{id, 0,  0,       0xFFFF,  0,       &Exec, &State, &FwVoidItem::CreateType,
                  "", "", nullptr, nullptr, nullptr, 0};
}

class RecordingController : public FwController
{
public:
    using FwController::FwController;
    // The item is null for a disabled slot and shows as "-", giving "2=0:-" beside "1=3:doc".
    void StateChanged(USHORT slot, USHORT state, const FwItem* item) override
    {
        seen.push_back(std::to_string(slot) + "=" + std::to_string(state) + ":" +
                       (item ? item->GetValueText().GetStr() : "-"));
    }
    std::vector<std::string> seen;
};
} // namespace

TEST(FwDispatcherTest, TheTopmostShellWithTheSlotRunsIt)
{
    g_calls.clear();
    FwSlot baseSlots[] = {MakeSlot(1), MakeSlot(2)};
    FwSlot viewSlots[] = {MakeSlot(3)};
    FwInterface base("Base", 0, 100, nullptr, 0, baseSlots, 2);
    // Has no slots of its own, so slot 1 can be found only through its parent interface.
    FwInterface derived("Derived", 0, 101, &base, 0, nullptr, 0);
    FwInterface view("View", 0, 102, nullptr, 0, viewSlots, 1);
    TestShell document("doc", &derived);
    TestShell shown("view", &view);
    FwDispatcher dispatcher;
    dispatcher.Push(document);
    dispatcher.Push(shown);

    const FwStringItem arg(1, String("x"));
    // The argument list ends with a null pointer.
    const FwItem* args[] = {&arg, nullptr};
    EXPECT_TRUE(dispatcher.Execute(1, 0, 2, args)) << "found through the parent interface";
    EXPECT_TRUE(dispatcher.Execute(3, 0, 2, nullptr));
    EXPECT_FALSE(dispatcher.Execute(9, 0, 2, nullptr));
    dispatcher.Pop(shown);
    // With its shell popped, slot 3 is unknown again; the failed calls leave no entry in g_calls.
    EXPECT_FALSE(dispatcher.Execute(3, 0, 2, nullptr));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"doc:1:x", "view:3:-"}));
}

TEST(FwDispatcherTest, BindingsHandTheDirtyStatesToTheirControllers)
{
    FwSlot slots[] = {MakeSlot(1), MakeSlot(2)};
    FwInterface iface("Doc", 0, 100, nullptr, 0, slots, 2);
    TestShell document("doc", &iface);
    FwDispatcher dispatcher;
    dispatcher.Push(document);
    FwBindings bindings(dispatcher);
    RecordingController first(1, 10, bindings);
    first.AddSlot(2);
    RecordingController unknown(7, 11, bindings);
    bindings.Update();
    EXPECT_EQ(first.seen, (std::vector<std::string>{"1=3:doc", "2=0:-"}));
    EXPECT_EQ(unknown.seen, (std::vector<std::string>{"7=0:-"})) << "a slot no shell has is disabled";
    // Emptied so that the next Update shows whether it hands on anything new.
    first.seen.clear();
    bindings.Update();
    EXPECT_TRUE(first.seen.empty()) << "nothing dirty, nothing handed on";
    dispatcher.Invalidate(2);
    bindings.Update();
    // Invalidating slot 2 brings that state alone; slot 1 is not reported again.
    EXPECT_EQ(first.seen, (std::vector<std::string>{"2=0:-"}));
}

TEST(FwDispatcherTest, ListenersAndBroadcastersUnhookWhicheverGoesFirst)
{
    struct Recorder : FwListener
    {
        void Notify(FwBroadcaster&, const FwHint& hint) override { codes.push_back(hint.GetCode()); }
        std::vector<ULONG> codes;
    };
    Recorder stays;
    {
        FwBroadcaster broadcaster;
        auto* goes = new Recorder;
        EXPECT_TRUE(stays.StartListening(broadcaster));
        // A second hook to the same broadcaster is refused, so each hint arrives once.
        EXPECT_FALSE(stays.StartListening(broadcaster));
        goes->StartListening(broadcaster);
        broadcaster.Broadcast(FwHint(8));
        // The listener goes first here and must unhook itself, or the next Broadcast would call a
        // deleted object. At the end of the block the broadcaster goes first instead.
        delete goes;
        EXPECT_EQ(broadcaster.GetListenerCount(), 1u);
        broadcaster.Broadcast(FwHint(16));
    }
    EXPECT_EQ(stays.codes, (std::vector<ULONG>{8, 16}));
    FwBroadcaster later;
    EXPECT_FALSE(stays.EndListening(later)) << "the gone broadcaster left no trace";
}
