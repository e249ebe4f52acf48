// Accelerators: items and keys, the application list's dispatch with its events, key sequences,
// accelerators destroyed while they run, resource records, and keys inside a message box.
#include "gui/app/Accelerator.h"
#include "gui/app/Menu.h"
#include "gui/app/WindowImpl.h"
#include "gui/app/tests/AppTestSupport.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinMessageBox.h"

#include <string>

using namespace apptest;

namespace
{
// Letter codes count up from 512 for A: 530 is 512 + 18, so S, 522 is K, 513 is B and 535 is X.
const KeyCode kCtrlS(static_cast<USHORT>(KEY_MOD1 | 530));
const KeyCode kCtrlK(static_cast<USHORT>(KEY_MOD1 | 522));
const KeyCode kB(static_cast<USHORT>(513));
const KeyCode kX(static_cast<USHORT>(535));

// Records every event as "name:Event" with the accelerator it was about, and may act on one.
struct Log
{
    std::vector<std::string> events;
    std::vector<std::pair<Accelerator*, std::string>> names;
    // Runs after the event has been stored, so it may even delete the accelerator it is given.
    std::function<void(Accelerator*, const char*)> onEvent;

    // Compares addresses and does not look into the accelerator; the first entry with that address
    // wins, and an unwatched one gives "?".
    std::string Name(Accelerator* a) const
    {
        for (const auto& [p, n] : names)
            if (p == a)
                return n;
        return "?";
    }
    // Builds texts such as "a:Select#2r4" for item 2 with repeat count 4. A "!" follows the event
    // name when the accelerator reports itself cancelled at that moment.
    void Record(Accelerator* a, const char* what)
    {
        std::string e = Name(a) + ":" + what;
        if (a->IsCancelled())
            e += "!";
        // Item id and repeat count are added for Select alone, because the current item is valid
        // only inside that handler.
        if (std::string(what) == "Select")
            e += "#" + std::to_string(a->GetCurItemId()) + "r" + std::to_string(a->GetCurRepeat());
        events.push_back(e);
        // Has to stay the last step: the callback may have freed the accelerator, so nothing here
        // may touch it afterwards.
        if (onEvent)
            onEvent(a, what);
    }
    LONG Act(Accelerator* a)
    {
        Record(a, "Activate");
        return 1;
    }
    LONG Deact(Accelerator* a)
    {
        Record(a, "Deactivate");
        return 1;
    }
    LONG Sel(Accelerator* a)
    {
        Record(a, "Select");
        return 1;
    }
    // The links point at this Log, so it has to outlive the events of the accelerators it watches.
    void Watch(Accelerator* a, const std::string& name)
    {
        names.emplace_back(a, name);
        a->PushActivateHdl(Link::Create<&Log::Act>(this));
        a->PushDeactivateHdl(Link::Create<&Log::Deact>(this));
        a->PushSelectHdl(Link::Create<&Log::Sel>(this));
    }
};

class AccelTest : public AppTest
{
protected:
    AppAccelList& List() { return *AppAccelList::Get(); }
    Log log;
};

// Little-endian words of a record: id, type, total size, own size, then the body.
std::vector<BYTE> Record(USHORT id, USHORT type, const std::vector<BYTE>& body)
{
    std::vector<BYTE> r;
    // Writes the low byte first and keeps 16 bits, so 522 (0x020A) becomes 0A 02.
    auto word = [&r](std::size_t v)
    {
        r.push_back(static_cast<BYTE>(v & 0xFF));
        r.push_back(static_cast<BYTE>(v >> 8));
    };
    word(id);
    word(type);
    // Both sizes count the four header words, which make 8 bytes. A key body of three words
    // therefore gives a record of 14 bytes.
    word(8 + body.size());
    word(8 + body.size());
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

// Appends bare words without a header; Record wraps the finished body later.
void Words(std::vector<BYTE>& out, std::initializer_list<USHORT> words)
{
    for (USHORT w : words)
    {
        out.push_back(static_cast<BYTE>(w & 0xFF));
        out.push_back(static_cast<BYTE>(w >> 8));
    }
}
} // namespace

TEST_F(AccelTest, ItemsKeysAndFunctions)
{
    Accelerator a;
    a.InsertItem(3, KeyCode(static_cast<USHORT>(0x2202))); // Ctrl+C
    a.InsertItem(1, KeyCode(KEYFUNC_PASTE));
    a.InsertItem(2, kCtrlS);
    a.InsertItem(2, kB) /* id taken */;
    a.InsertItem(4, kCtrlS) /* key taken */;
    // Five inserts leave three items, because the two that reuse an id or a key are dropped.
    EXPECT_EQ(a.GetItemCount(), 3u);
    EXPECT_EQ(a.GetItemId(0), 1u) << "positions follow the ids";
    EXPECT_EQ(a.GetItemId(2), 3u);
    EXPECT_EQ(a.GetItemId(3), 0u) << "a position equal to the count";
    // A key item answers for its function, a function item for every key of it.
    EXPECT_EQ(a.GetItemId(KeyCode(KEYFUNC_COPY)), 3u);
    EXPECT_EQ(a.GetItemId(KeyCode(static_cast<USHORT>(0x1505))), 1u) << "Shift+Insert means paste";
    EXPECT_EQ(a.GetItemId(kX), 0u);
    // Moving to a taken key keeps the old one.
    a.SetKeyCode(2, KeyCode(static_cast<USHORT>(0x2202)));
    // Ctrl+C already belongs to item 3, so item 2 stays on Ctrl+S.
    EXPECT_EQ(a.GetKeyCode(2), kCtrlS);
    a.SetKeyCode(2, kX);
    EXPECT_EQ(a.GetItemId(kX), 2u);
    EXPECT_EQ(a.GetItemId(kCtrlS), 0u);
    // A disabled item is not called and calls nothing.
    log.Watch(&a, "a");
    a.EnableItem(2, FALSE);
    // The refused call must leave no trace: the log compared below holds just the event of the
    // second call. Call on the accelerator itself gives Select without the Activate and Deactivate
    // that the list's dispatch adds.
    EXPECT_FALSE(a.Call(kX, 0));
    a.EnableItem(2, TRUE);
    EXPECT_TRUE(a.Call(kX, 4));
    EXPECT_EQ(log.events, (std::vector<std::string>{"a:Select#2r4"}));
    EXPECT_EQ(a.GetCurItemId(), 0u) << "valid inside Select only";
    a.RemoveItem(2);
    // An id that does not exist is ignored, so the count falls from three to two and not further.
    a.RemoveItem(99);
    EXPECT_EQ(a.GetItemCount(), 2u);
    EXPECT_FALSE(a.IsIdValid(2));
}

TEST_F(AccelTest, DispatchChoosesByRegistrationModeAndEnabledState)
{
    // One row for a pair of accelerators that both hold Ctrl+S as item 7. The types go to
    // InsertAccel, the mode goes to HandleKey, and used and events are what the key press must
    // give.
    struct Case
    {
        const char* what;
        AccelType firstType, secondType;
        bool secondEnabled;
        USHORT mode;
        bool used;
        std::vector<std::string> events;
    };
    // Second is registered after first, so it is asked first. In the fourth row its disabled item
    // ends the search, and first stays silent although its own item is enabled. In the second row
    // second has type 0 and is passed over in mode 1, which lets first answer.
    const Case cases[] = {
        {"the last registered wins",
         0,
         0,
         true,
         0,
         true,
         {"second:Activate", "second:Deactivate", "second:Select#7r2"}},
        {"type 0 is skipped in mode 1",
         1,
         0,
         true,
         1,
         true,
         {"first:Activate", "first:Deactivate", "first:Select#7r2"}},
        {"type 1 answers in mode 1",
         0,
         1,
         true,
         1,
         true,
         {"second:Activate", "second:Deactivate", "second:Select#7r2"}},
        {"a disabled item blocks earlier ones", 0, 0, false, 0, false, {}},
        {"nothing in mode 1", 0, 0, true, 1, false, {}},
    };
    for (const Case& c : cases)
    {
        // Declared before the accelerators so that it is destroyed after them, as their links
        // point into it. A new log per row also keeps the rows' events apart.
        Log caseLog;
        Accelerator first, second;
        first.InsertItem(7, kCtrlS);
        second.InsertItem(7, kCtrlS);
        second.EnableItem(7, c.secondEnabled);
        caseLog.Watch(&first, "first");
        caseLog.Watch(&second, "second");
        ASSERT_TRUE(Application::InsertAccel(&first, c.firstType));
        ASSERT_TRUE(Application::InsertAccel(&second, c.secondType));
        EXPECT_FALSE(Application::InsertAccel(&second, 0)) << "registered once";
        EXPECT_EQ(List().HandleKey(c.mode, kCtrlS, 2), c.used ? TRUE : FALSE) << c.what;
        EXPECT_EQ(caseLog.events, c.events) << c.what;
        Application::RemoveAccel(&first);
        Application::RemoveAccel(&second);
        // With both removed the key is unused again, so no registration carries over into the next
        // row.
        EXPECT_FALSE(List().HandleKey(0, kCtrlS, 0)) << c.what;
    }
}

TEST_F(AccelTest, TwoKeySequenceCompletesOrAborts)
{
    Accelerator root, inner;
    root.InsertItem(1, kCtrlK);
    // Item 1 leads on to the inner accelerator instead of selecting. The inner one is reached
    // through the root and is not registered itself.
    root.SetAccel(1, &inner);
    inner.InsertItem(5, kB);
    log.Watch(&root, "root");
    log.Watch(&inner, "inner");
    Application::InsertAccel(&root, 0);

    EXPECT_TRUE(List().HandleKey(0, kCtrlK, 0));
    EXPECT_TRUE(List().IsInSequence(&inner));
    EXPECT_TRUE(List().HandleKey(0, kB, 0));
    // The log covers both keys. Ctrl+K gives the first entry; B ends the sequence, and both
    // accelerators are deactivated before Select arrives. The root has no Activate of its own
    // here.
    EXPECT_EQ(log.events, (std::vector<std::string>{"inner:Activate", "inner:Deactivate", "root:Deactivate",
                                                    "inner:Select#5r0"}));
    EXPECT_FALSE(List().IsInSequence(&inner));

    log.events.clear();
    EXPECT_TRUE(List().HandleKey(0, kCtrlK, 0));
    EXPECT_FALSE(List().HandleKey(0, kX, 0)) << "a key the inner one does not know is not used";
    // The "!" tells an abort from a completion: both are deactivated as cancelled and no Select
    // follows.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"inner:Activate", "inner:Deactivate!", "root:Deactivate!"}));

    log.events.clear();
    EXPECT_TRUE(List().HandleKey(0, kCtrlK, 0));
    // Flushing in the middle of a sequence must look to the handlers just like an unknown key.
    Application::FlushAccel();
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"inner:Activate", "inner:Deactivate!", "root:Deactivate!"}));
    // The cancelled state lasts for the Deactivate handler and is gone once the flush returns.
    EXPECT_FALSE(root.IsCancelled());
    Application::RemoveAccel(&root);
}

TEST_F(AccelTest, DestroyedAcceleratorsLeaveTheListAndTheSequence)
{
    // By its own Select: the dispatcher leaves it alone afterwards.
    auto* self = new Accelerator;
    self->InsertItem(2, kCtrlS);
    log.Watch(self, "self");
    log.onEvent = [&](Accelerator* a, const char* what)
    {
        // Select comes after Activate and Deactivate, so the object is freed in the last event of
        // its dispatch.
        if (a == self && std::string(what) == "Select")
            delete self;
    };
    Application::InsertAccel(self, 0);
    EXPECT_TRUE(List().HandleKey(0, kCtrlS, 0));
    // The object is gone by now; self serves just as an address to look for in the list.
    EXPECT_FALSE(List().IsRegistered(self));
    EXPECT_FALSE(List().HandleKey(0, kCtrlS, 0)) << "the freed one is not asked again";
    // The callback still compares against the freed address in self, so it is taken out before the
    // log is used again.
    log.onEvent = nullptr;

    // While registered, by its owner.
    auto* owned = new Accelerator;
    owned->InsertItem(2, kCtrlS);
    Application::InsertAccel(owned, 0);
    // There is no RemoveAccel before this: the destructor itself has to take the accelerator off
    // the list.
    delete owned;
    EXPECT_FALSE(List().HandleKey(0, kCtrlS, 0));

    // The inner one of a running sequence: the sequence ends for the root, without it.
    Accelerator root;
    // Left unwatched, so the log below holds the root's events alone.
    auto* inner = new Accelerator;
    root.InsertItem(1, kCtrlK);
    root.SetAccel(1, inner);
    inner->InsertItem(5, kB);
    log.events.clear();
    log.Watch(&root, "root");
    Application::InsertAccel(&root, 0);
    ASSERT_TRUE(List().HandleKey(0, kCtrlK, 0));
    // Item 1 gives up its link before inner is freed, so the root keeps no stale address.
    root.SetAccel(1, nullptr);
    delete inner;
    // Ctrl+K logged nothing for the root, so the single entry comes from ending the sequence, and
    // it is marked as cancelled.
    EXPECT_EQ(log.events, (std::vector<std::string>{"root:Deactivate!"}));
    EXPECT_FALSE(List().HandleKey(0, kB, 0)) << "no sequence runs any more";
    Application::RemoveAccel(&root);
}

TEST_F(AccelTest, CopiesAreDeepAndResourceRecordsRead)
{
    // accelerator "keys": item 1 (Ctrl+K) leading to a nested accelerator with item 9 (B, disabled).
    std::vector<BYTE> keyK, keyB;
    // Records are built from the inside out, because a header needs the finished size of its body.
    // The inner key takes 14 bytes, its item 28 and the inner accelerator 40; the outer item then
    // takes 68 and the whole record 84.
    Words(keyK, {522, KEY_MOD1, 0});
    Words(keyB, {513, 0, 0});
    std::vector<BYTE> innerItem;
    // The three words come before the nested records: 0x0002 goes with a key record alone, 0x0003
    // further down with a key record and an accelerator. The second word is the item id, and the 1
    // at the end makes item 9 disabled.
    Words(innerItem, {0x0002, 9, 1});
    const auto kb = Record(0, RSC_KEYCODE, keyB);
    innerItem.insert(innerItem.end(), kb.begin(), kb.end());
    // An empty text is its terminating zero and a filler byte. The name "keys" below takes six
    // bytes in the same way, and the word after the text is the number of items.
    std::vector<BYTE> innerBody = {0, 0};
    Words(innerBody, {1});
    const auto ii = Record(0, RSC_ACCELITEM, innerItem);
    innerBody.insert(innerBody.end(), ii.begin(), ii.end());
    std::vector<BYTE> outerItem;
    Words(outerItem, {0x0003, 1, 0});
    const auto kk = Record(0, RSC_KEYCODE, keyK);
    outerItem.insert(outerItem.end(), kk.begin(), kk.end());
    const auto inner = Record(0, RSC_ACCEL, innerBody);
    outerItem.insert(outerItem.end(), inner.begin(), inner.end());
    std::vector<BYTE> body = {'k', 'e', 'y', 's', 0, 0};
    Words(body, {1});
    const auto oi = Record(0, RSC_ACCELITEM, outerItem);
    body.insert(body.end(), oi.begin(), oi.end());
    const auto record = Record(1, RSC_ACCEL, body);

    // The accelerator is read straight from these bytes, so the vector has to stay alive during
    // the construction.
    Accelerator fromRes{ResId(record.data())};
    EXPECT_EQ(std::string(fromRes.GetText().GetStr()), "keys");
    ASSERT_EQ(fromRes.GetItemCount(), 1u);
    EXPECT_EQ(fromRes.GetKeyCode(1), kCtrlK);
    Accelerator* nested = fromRes.GetAccel(1);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetItemId(kB), 9u);
    EXPECT_FALSE(nested->IsItemEnabled(9));

    Accelerator copy(fromRes);
    ASSERT_NE(copy.GetAccel(1), nullptr);
    EXPECT_NE(copy.GetAccel(1), nested) << "the linked accelerator is copied";
    EXPECT_EQ(copy.GetAccel(1)->GetItemId(kB), 9u);
    EXPECT_EQ(std::string(copy.GetText().GetStr()), "keys");
    // Assigning to itself must not clear the items before they are copied.
    copy = copy;
    EXPECT_EQ(copy.GetItemCount(), 1u);
    // Assigning an empty accelerator replaces the old items rather than adding to them.
    copy = Accelerator();
    EXPECT_EQ(copy.GetItemCount(), 0u);

    // A second item record with the same id and key, bringing a nested accelerator, changes
    // nothing (and leaks nothing).
    std::vector<BYTE> twice = {0, 0};
    // Two item records are announced: first has id 1 and Ctrl+K without a nested accelerator, then
    // oi repeats both and brings one along.
    Words(twice, {2});
    std::vector<BYTE> plain;
    Words(plain, {0x0002, 1, 0});
    plain.insert(plain.end(), kk.begin(), kk.end());
    const auto first = Record(0, RSC_ACCELITEM, plain);
    twice.insert(twice.end(), first.begin(), first.end());
    twice.insert(twice.end(), oi.begin(), oi.end());
    const auto twiceRecord = Record(2, RSC_ACCEL, twice);
    Accelerator dup{ResId(twiceRecord.data())};
    EXPECT_EQ(dup.GetItemCount(), 1u);
    // Null shows that the nested accelerator of the rejected record was not attached to the item
    // that was already there.
    EXPECT_EQ(dup.GetAccel(1), nullptr);
    EXPECT_EQ(dup.GetKeyCode(1), kCtrlK);
}

TEST_F(AccelTest, ApplicationAcceleratorFiresInsideAMessageBoxAMenuAcceleratorDoesNot)
{
    const HWND client = MakeAppWindow();
    m_appWindow->Show();
    // The typed keys go to the window with the focus, so the client needs it before the first
    // Char.
    WinSetFocus(HWND_DESKTOP, client);
    MenuBar bar;
    bar.InsertItem(1001, String("~Mark"));
    bar.SetAccelKey(1001, KeyCode(static_cast<USHORT>(KEY_MOD1 | 524))); // Ctrl+M
    int menuSelects = 0;
    struct Count
    {
        int* n;
        LONG Hit(Menu*)
        {
            ++*n;
            return 1;
        }
    } counter{&menuSelects};
    bar.PushSelectHdl(Link::Create<&Count::Hit>(&counter));
    Application::SetAppMenu(&bar);
    Accelerator app;
    app.InsertItem(2, kCtrlS);
    log.Watch(&app, "app");
    // Type 1 is the type that answers in mode 1 in the dispatch test above.
    Application::InsertAccel(&app, 1);

    // Outside a box both fire.
    driver.Char('m', KC_CTRL);
    // Pumping through DispatchQueueMessage gives the application the chance to turn the key into a
    // menu selection.
    driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    EXPECT_EQ(menuSelects, 1);

    // The steps are queued beforehand because WinMessageBox returns only once the box is answered.
    // The first types both keys into the running box, and the second presses OK to end it.
    driver.AddStep(
        [&]
        {
            driver.Char('s', KC_CTRL);
            driver.Char('m', KC_CTRL);
        });
    driver.AddStep([&] { driver.PressButton(os2::RunningMessageBox(), MBID_OK); });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, m_appWindow->Impl().GetClientHandle(), "Text", "Box", 1, MB_OK),
              MBID_OK);
    EXPECT_EQ(log.events, (std::vector<std::string>{"app:Activate", "app:Deactivate", "app:Select#2r0"}));
    // The count is still the 1 from before the box; a second hit would have made it 2.
    EXPECT_EQ(menuSelects, 1) << "no menu accelerator inside the box";
    // Both objects are locals, so the application has to let go of them before they leave scope.
    Application::RemoveAccel(&app);
    Application::SetAppMenu(nullptr);
}
