// Menus: the menu bar tracked by mouse and keys with the library's events in order, item cases
// (columns, key texts, radio items, positions, shared keys, auto-check), resource records, and
// PopupMenu::Execute.
#include "gui/app/Menu.h"
#include "gui/app/WindowImpl.h"
#include "gui/app/tests/AppTestSupport.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinSysValues.h"

#include <string>

using namespace apptest;

namespace
{
// The expected event lists spell these ids out as numbers (File is 1000, Exit is 1002), so a
// changed value means changing those strings too. The value after kPaste, 1013, is taken by the
// Toggle item of the accelerator test.
constexpr USHORT kFile = 1000, kOpen = 1001, kExit = 1002, kEdit = 1010, kCopy = 1011, kPaste = 1012;

// "name:Event#item" for every menu event.
struct MenuLog
{
    std::vector<std::string> events;
    // Menus are recognised by address, so an entry means something only while its menu lives.
    std::vector<std::pair<Menu*, std::string>> names;
    // Optional hook, run inside the menu's handler. A test can use it to look at the menu's state
    // at that moment or to call back into the menu.
    std::function<void(Menu*, const char*)> onEvent;

    void Record(Menu* m, const char* what)
    {
        std::string name = "?";
        // There is no break, so the last name given to a menu wins. A menu that was not registered
        // is logged as "?".
        for (const auto& [p, n] : names)
            if (p == m)
                name = n;
        std::string e = name + ":" + what;
        // An id of 0 means no current item and leaves the suffix off, which is why the expected
        // lists have "bar:Activate" but "bar:Highlight#1000".
        if (m->GetCurItemId())
            e += "#" + std::to_string(m->GetCurItemId());
        // Stored before the hook runs, so events raised by the hook itself are logged after the
        // one that caused them.
        events.push_back(e);
        if (onEvent)
            onEvent(m, what);
    }
    LONG Act(Menu* m)
    {
        Record(m, "Activate");
        return 1;
    }
    LONG Deact(Menu* m)
    {
        Record(m, "Deactivate");
        return 1;
    }
    LONG High(Menu* m)
    {
        Record(m, "Highlight");
        return 1;
    }
    LONG Sel(Menu* m)
    {
        Record(m, "Select");
        return 1;
    }
    // The links keep a pointer to this log, so it must stay where it is for as long as a watched
    // menu can still raise events.
    void Watch(Menu* m, const std::string& name)
    {
        names.emplace_back(m, name);
        m->PushActivateHdl(Link::Create<&MenuLog::Act>(this));
        m->PushDeactivateHdl(Link::Create<&MenuLog::Deact>(this));
        m->PushHighlightHdl(Link::Create<&MenuLog::High>(this));
        m->PushSelectHdl(Link::Create<&MenuLog::Sel>(this));
    }
};

// Puts the application window at a known place and gives it the focus, then drives real menus with
// injected input. Mouse and Keys hand input to the driver and call Pump, which passes the queued
// messages to the library's dispatch; the handlers set by Watch then fill the log that the tests
// compare. NativeStyle and NativeText ask the system menu directly, past the library's own
// records.
class MenuTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_client = MakeAppWindow();
        // PM counts from the lower left corner of the screen, so 100, 200 is the frame's bottom
        // left. The flags only move and size it; without SWP_ZORDER the second argument has no
        // effect.
        WinSetWindowPos(m_appWindow->Impl().GetFrameHandle(), 0, 100, 200, 500, 400, SWP_MOVE | SWP_SIZE);
        m_appWindow->Show();
        // Key input goes to the window with the focus, so F10 and the Ctrl keys reach the
        // application window from here.
        WinSetFocus(HWND_DESKTOP, m_client);
    }
    void TearDown() override
    {
        // The order matters: the bar stops being the application menu before it is destroyed, the
        // bar goes before the popups linked to it, and all of them go before the base class takes
        // the library down.
        Application::SetAppMenu(nullptr);
        m_bar.reset();
        m_filePtr.reset();
        m_editPtr.reset();
        AppTest::TearDown();
    }
    // File (Open Ctrl+O, separator, Exit) and Edit (Copy, Paste) as the application menu.
    void MakeBar()
    {
        // The popups are filled and linked first and the bar is installed after that. File is
        // built before Edit, which the shared-key test relies on.
        m_bar = std::make_unique<MenuBar>();
        m_filePtr = std::make_unique<PopupMenu>();
        m_editPtr = std::make_unique<PopupMenu>();
        m_bar->InsertItem(kFile, String("~File"));
        m_bar->InsertItem(kEdit, String("~Edit"));
        File().InsertItem(kOpen, String("~Open"));
        File().SetAccelKey(kOpen, KeyCode(static_cast<USHORT>(KEY_MOD1 | 526)));
        File().InsertSeparator();
        File().InsertItem(kExit, String("E~xit"));
        Edit().InsertItem(kCopy, String("~Copy"));
        Edit().InsertItem(kPaste, String("~Paste"));
        m_bar->SetPopupMenu(kFile, &File());
        m_bar->SetPopupMenu(kEdit, &Edit());
        Application::SetAppMenu(m_bar.get());
        log.Watch(m_bar.get(), "bar");
        log.Watch(&File(), "file");
        log.Watch(&Edit(), "edit");
        // Handles what installing the bar put in the queue, so that a test starts with its own
        // input.
        Pump();
    }
    void Pump()
    {
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    // Gives the middle of an item in screen coordinates, as mouse injection needs them. The system
    // menu knows the item by its native id, so the library's id is translated first; the item must
    // exist, since the lookup result is used unchecked. A rectangle from 0 to 60 and 0 to 20 gives
    // (30, 10), which is then mapped from the menu window to the desktop.
    POINTL Centre(Menu& menu, USHORT id)
    {
        RECTL r{};
        WinSendMsg(menu.ImplGetHandle(), MM_QUERYITEMRECT,
                   MPFROM2SHORT(menu.ImplGetItem(id)->nativeId, FALSE), MPFROMP(&r));
        POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
        WinMapWindowPoints(menu.ImplGetHandle(), HWND_DESKTOP, &p, 1);
        return p;
    }
    // The place is worked out anew on each call, so a popup opened by the previous call is hit
    // where it now stands.
    void Mouse(Menu& menu, USHORT id, ULONG msg)
    {
        const POINTL p = Centre(menu, id);
        driver.InjectMouse(p.x, p.y, msg);
        Pump();
    }
    // Each key is handled completely before the next is sent, so a popup opened by one key is
    // there for the following one. This does not suit Execute, which blocks; those tests send keys
    // from a driver step.
    void Keys(std::initializer_list<USHORT> keys)
    {
        for (USHORT vk : keys)
        {
            driver.Key(vk);
            Pump();
        }
    }
    // Takes a position and not an id, because it looks at items purely by their place in the
    // column layout. The position is turned into the native id, and that into the item's style
    // bits.
    USHORT NativeStyle(Menu& menu, USHORT pos)
    {
        MENUITEM mi{};
        const USHORT nid =
            SHORT1FROMMR(WinSendMsg(menu.ImplGetHandle(), MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos), nullptr));
        WinSendMsg(menu.ImplGetHandle(), MM_QUERYITEM, MPFROM2SHORT(nid, FALSE), MPFROMP(&mi));
        return mi.afStyle;
    }
    // Returns the text as the system menu holds it, including a tab and the key text if there is
    // one. The buffer takes 79 characters and the terminator.
    std::string NativeText(Menu& menu, USHORT id)
    {
        char text[80] = {};
        WinSendMsg(menu.ImplGetHandle(), MM_QUERYITEMTEXT,
                   MPFROM2SHORT(menu.ImplGetItem(id)->nativeId, sizeof text), MPFROMP(text));
        return text;
    }

    HWND m_client = 0;
    std::unique_ptr<MenuBar> m_bar;
    // Made after the library starts, gone before it ends.
    std::unique_ptr<PopupMenu> m_filePtr, m_editPtr;
    // Usable only between MakeBar and TearDown; before and after that the pointer is null.
    PopupMenu& File() { return *m_filePtr; }
    PopupMenu& Edit() { return *m_editPtr; }
    // Being declared last, the log is destroyed before the menu pointers would be. TearDown has
    // already released the menus by then, so their links do not outlive it.
    MenuLog log;
};
} // namespace

// The cases share one bar and run in order, each starting from a cleared log. The whole list is
// compared, so an extra or repeated event fails as well as a missing one.
TEST_F(MenuTest, BarTrackedByMouseAndKeysGivesTheEventsInOrder)
{
    MakeBar();
    struct Case
    {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"opened and chosen with the mouse",
         [&]
         {
             // Press and release on File leave its popup open; the later steps need it open to
             // find Exit on the screen. Select comes after both Deactivate events, so a Select
             // handler runs when the menus are already closed.
             Mouse(*m_bar, kFile, WM_BUTTON1DOWN);
             Mouse(*m_bar, kFile, WM_BUTTON1UP);
             Mouse(File(), kExit, WM_MOUSEMOVE);
             Mouse(File(), kExit, WM_BUTTON1DOWN);
             Mouse(File(), kExit, WM_BUTTON1UP);
         },
         {"bar:Activate", "bar:Highlight#1000", "file:Activate", "file:Highlight#1002", "file:Highlight#1002",
          "file:Deactivate", "bar:Deactivate", "file:Select#1002"}},
        {"F10, Down, Esc, Esc",
         [&] {
             // Down opens the File popup on its first item, and the two Esc keys leave the popup
             // and the bar. Nothing is chosen, so no Select follows.
             Keys({VK_F10, VK_DOWN, VK_ESC, VK_ESC});
         },
         {"bar:Activate", "bar:Highlight#1000", "file:Activate", "file:Highlight#1001", "file:Deactivate",
          "bar:Deactivate"}},
        {"F10, Right, Down, Down, Enter",
         [&] {
             // F10 highlights File, Right moves to Edit, the first Down opens its popup on Copy
             // (1011) and the second goes to Paste (1012). Enter highlights 1012 once more before
             // the menus close, hence the repeated entry.
             Keys({VK_F10, VK_RIGHT, VK_DOWN, VK_DOWN, VK_NEWLINE});
         },
         {"bar:Activate", "bar:Highlight#1000", "bar:Highlight#1010", "edit:Activate", "edit:Highlight#1011",
          "edit:Highlight#1012", "edit:Highlight#1012", "edit:Deactivate", "bar:Deactivate",
          "edit:Select#1012"}},
    };
    for (const Case& c : cases)
    {
        log.events.clear();
        c.run();
        EXPECT_EQ(log.events, c.events) << c.what;
        // An entry left here would mean that a menu was opened without being taken off the list
        // again.
        EXPECT_EQ(d->menus.openMenus->Count(), 0u) << c.what;
    }
    // Paste was the choice of the last case that ran.
    EXPECT_EQ(d->menus.lastMenuItem, kPaste);
}

TEST_F(MenuTest, ItemCases)
{
    MakeBar();
    // Key texts: in popups only, and none for an item with a linked popup.
    const KeyCode ctrlF4(static_cast<USHORT>(KEY_MOD1 | 771));
    // The key's name is put behind the item text after a tab. The bar item below accepts the same
    // key, but its text stays as it was.
    File().SetAccelKey(kExit, ctrlF4);
    EXPECT_EQ(NativeText(File(), kExit), std::string("E~xit\t") + ctrlF4.GetName().GetStr());
    m_bar->SetAccelKey(kEdit, ctrlF4);
    EXPECT_EQ(NativeText(*m_bar, kEdit), "~Edit");
    PopupMenu loose;
    loose.InsertItem(1, String("Sub"));
    // The key is set before a popup is linked. Linking hides the key text and unlinking brings it
    // back, so the item must keep the key in the meantime.
    loose.SetAccelKey(1, ctrlF4);
    PopupMenu inner;
    inner.InsertItem(2, String("x"));
    loose.SetPopupMenu(1, &inner);
    EXPECT_EQ(NativeText(loose, 1), "Sub");
    loose.SetPopupMenu(1, nullptr);
    EXPECT_EQ(NativeText(loose, 1), std::string("Sub\t") + ctrlF4.GetName().GetStr());

    // A radio item unchecks the checked one upwards first: 11 above and 14 below are checked.
    PopupMenu radio;
    for (USHORT id : {11, 12, 13, 14})
        radio.InsertItem(id, String("r"), MIB_RADIOCHECK | MIB_AUTOCHECK);
    // CheckItem would clear 11 while checking 14, so the two marks are set in the system menu
    // itself. That IsItemChecked still sees 14 shows that the state is read from there.
    for (USHORT id : {11, 14})
        WinSendMsg(radio.ImplGetHandle(), MM_SETITEMATTR,
                   MPFROM2SHORT(radio.ImplGetItem(id)->nativeId, FALSE),
                   MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
    // Going up from 13, item 12 is unchecked and 11 is checked, so 11 is cleared and the search
    // ends. It does not go on downwards, and 14 keeps its mark.
    radio.CheckItem(13);
    EXPECT_FALSE(radio.IsItemChecked(11));
    EXPECT_TRUE(radio.IsItemChecked(13));
    EXPECT_TRUE(radio.IsItemChecked(14)) << "only one is unchecked";
    // Going down, 13 is met first and cleared; the search stops there, so 14 is still checked.
    radio.CheckItem(12); // nothing checked above: downwards
    EXPECT_TRUE(radio.IsItemChecked(12));
    EXPECT_FALSE(radio.IsItemChecked(13));
    EXPECT_TRUE(radio.IsItemChecked(14));

    // RemoveItem takes a position.
    PopupMenu sep;
    // A separator reports id 0, so an id could not single it out for removal. Once position 0 is
    // gone, item 5 moves up from position 1 to 0.
    sep.InsertSeparator();
    sep.InsertItem(5, String("five"));
    EXPECT_EQ(sep.GetItemType(0), MENUITEM_SEPARATOR);
    EXPECT_EQ(sep.GetItemId(0), 0u);
    sep.RemoveItem(0);
    EXPECT_EQ(sep.GetItemCount(), 1u);
    EXPECT_EQ(sep.GetItemType(0), MENUITEM_STRING);
    EXPECT_EQ(sep.GetItemPos(5), 0u);
    // An unknown id is answered with harmless values: not found, not checked, empty text.
    EXPECT_EQ(sep.GetItemPos(6), MENU_ITEM_NOTFOUND);
    EXPECT_FALSE(sep.IsItemChecked(6));
    EXPECT_EQ(sep.GetItemText(6).Len(), 0u);
}

TEST_F(MenuTest, ColumnsEveryItemsPerColumnUntilTheFirstSeparator)
{
    // 768 / 40 + 1 = 20 items per column.
    WinSetSysValue(HWND_DESKTOP, SV_CYMENU, 40);
    // Zero makes the library work out the count again from the height just set; a count kept from
    // earlier would put the breaks elsewhere.
    d->menus.menuItemsPerColumn = 0;
    PopupMenu m;
    for (USHORT i = 0; i < 45; ++i)
        m.InsertItem(static_cast<USHORT>(100 + i), String("item"));
    // The columns hold positions 0 to 19, 20 to 39 and 40 to 44, so the first item of the second
    // and third carries the break.
    for (USHORT pos = 0; pos < 45; ++pos)
        EXPECT_EQ((NativeStyle(m, pos) & MIS_BREAKSEPARATOR) != 0, pos == 20 || pos == 40) << pos;
    // The separator takes position 45 and the new items 46 to 65. Position 60 would start the next
    // column, but after a separator no more breaks are set.
    m.InsertSeparator();
    for (USHORT i = 0; i < 20; ++i)
        m.InsertItem(static_cast<USHORT>(200 + i), String("more"));
    EXPECT_EQ(NativeStyle(m, 60) & MIS_BREAKSEPARATOR, 0);
    PopupMenu withSeparator;
    // With the separator at position 0, the items fill 1 to 25 and position 20 gets no break
    // either.
    withSeparator.InsertSeparator();
    for (USHORT i = 0; i < 25; ++i)
        withSeparator.InsertItem(static_cast<USHORT>(300 + i), String("x"));
    EXPECT_EQ(NativeStyle(withSeparator, 20) & MIS_BREAKSEPARATOR, 0);
}

TEST_F(MenuTest, MenuAcceleratorsSharedKeysAndAutoCheckBeforeSelect)
{
    MakeBar();
    // Letter codes run with the alphabet: O is 526, so Q is 528 and T is 531.
    const KeyCode ctrlQ(static_cast<USHORT>(KEY_MOD1 | 528));
    File().SetAccelKey(kExit, ctrlQ);
    Edit().SetAccelKey(kPaste, ctrlQ);
    Edit().InsertItem(kPaste + 1, String("Toggle"), MIB_AUTOCHECK);
    Edit().SetAccelKey(kPaste + 1, KeyCode(static_cast<USHORT>(KEY_MOD1 | 531))); // Ctrl+T
    bool checkedInSelect = false;
    // Reads the check mark while the Select handler is running. Looking only afterwards could not
    // tell whether the mark was set before or after Select.
    log.onEvent = [&](Menu* m, const char* what)
    {
        if (std::string(what) == "Select" && m->GetCurItemId() == kPaste + 1)
            checkedInSelect = m->IsItemChecked(kPaste + 1);
    };
    ASSERT_NE(MenuAccelTable::Get(), nullptr);
    struct Case
    {
        const char* what;
        char key;
        std::function<void()> before;
        std::string selected;
    };
    // The cases build on each other. Exit and Paste share Ctrl+Q and Exit wins, as File comes
    // first; the second case disables Exit, and the same key then falls to Paste.
    const Case cases[] = {
        {"the first in build order", 'q', [] {}, "file:Select#1002"},
        {"a disabled one is passed over", 'q', [&] { File().EnableItem(kExit, FALSE); }, "edit:Select#1012"},
        {"auto-check before Select", 't', [] {}, "edit:Select#1013"},
    };
    for (const Case& c : cases)
    {
        c.before();
        log.events.clear();
        driver.Char(c.key, KC_CTRL);
        Pump();
        // Select is the only event expected: a menu accelerator chooses the item without opening
        // or highlighting a menu.
        EXPECT_EQ(log.events, (std::vector<std::string>{c.selected})) << c.what;
    }
    EXPECT_TRUE(checkedInSelect);
    // Ctrl+T has been pressed once so far, so the toggled mark is on.
    EXPECT_TRUE(Edit().IsItemChecked(kPaste + 1));
    // Disabled menu accelerators: the key goes on.
    Application::DisableMenuAccel();
    log.events.clear();
    driver.Char('t', KC_CTRL);
    Pump();
    EXPECT_TRUE(log.events.empty());
    Application::EnableMenuAccel();
    EXPECT_NE(MenuAccelTable::Get(), nullptr);
}

TEST_F(MenuTest, ResourceRecordAndDeepCopy)
{
    // Resource words are stored low byte first.
    auto word = [](std::vector<BYTE>& v, USHORT w)
    {
        v.push_back(static_cast<BYTE>(w & 0xFF));
        v.push_back(static_cast<BYTE>(w >> 8));
    };
    // Wraps a body in a header of four words: 0, the type, and the size twice. The size counts the
    // 8 header bytes, so the 10-byte body of the inner item gives 18.
    auto record = [&](USHORT type, const std::vector<BYTE>& body)
    {
        std::vector<BYTE> r;
        word(r, 0);
        word(r, type);
        word(r, static_cast<USHORT>(8 + body.size()));
        word(r, static_cast<USHORT>(8 + body.size()));
        r.insert(r.end(), body.begin(), body.end());
        return r;
    };
    // Ends the text with a zero and pads to an even length, so that the next word starts on a word
    // boundary. "Open" would take 5 bytes and a pad byte; "Sub" fills 4 and needs none.
    auto text = [](std::vector<BYTE>& v, const char* s)
    {
        for (const char* p = s; *p; ++p)
            v.push_back(static_cast<BYTE>(*p));
        v.push_back(0);
        if (v.size() % 2)
            v.push_back(0);
    };
    // Popup "Sub" with one item 2001 "Inner".
    std::vector<BYTE> innerItem;
    word(innerItem, 0x0002 | 0x0008);
    word(innerItem, 2001);
    text(innerItem, "Inner");
    std::vector<BYTE> popupBody;
    // The first word of a body says which fields follow. Here they are the items, with their count
    // in front, and after them the popup's text.
    word(popupBody, 0x0001 | 0x0002);
    word(popupBody, 1);
    const auto ii = record(RSC_MENUITEM, innerItem);
    popupBody.insert(popupBody.end(), ii.begin(), ii.end());
    text(popupBody, "Sub");
    // Bar: a separator item, then item 2000 "Top" with help id 0x00010002, checked, disabled,
    // with the popup.
    std::vector<BYTE> sepItem;
    word(sepItem, 0x0001 | 0x0008);
    word(sepItem, 1);
    text(sepItem, "ignored");
    std::vector<BYTE> topItem;
    // The announced fields are id, text, help id as two words with the high half first, two words
    // of 1 for checked and disabled, and last the popup as a complete record.
    word(topItem, 0x0002 | 0x0008 | 0x0040 | 0x0200 | 0x0400 | 0x0100);
    word(topItem, 2000);
    text(topItem, "Top");
    word(topItem, 1);
    word(topItem, 2);
    word(topItem, 1);
    word(topItem, 1);
    const auto pr = record(RSC_MENU, popupBody);
    topItem.insert(topItem.end(), pr.begin(), pr.end());
    std::vector<BYTE> barBody;
    word(barBody, 0x0001 | 0x0004);
    word(barBody, 2);
    for (const auto& item : {record(RSC_MENUITEM, sepItem), record(RSC_MENUITEM, topItem)})
        barBody.insert(barBody.end(), item.begin(), item.end());
    word(barBody, 2000);
    // Nested records must be finished before the outer one, whose size includes them: the popup
    // record has 34 bytes, item "Top" 58, the separator 20, and the whole bar 84 + 8 = 92.
    const auto bytes = record(RSC_MENU, barBody);

    PopupMenu menu{ResId(bytes.data())};
    ASSERT_EQ(menu.GetItemCount(), 2u);
    EXPECT_EQ(menu.GetItemType(0), MENUITEM_SEPARATOR);
    EXPECT_EQ(menu.GetItemId(1), 2000u);
    EXPECT_EQ(menu.GetHelpId(2000), 0x00010002u);
    EXPECT_TRUE(menu.IsItemChecked(2000));
    EXPECT_FALSE(menu.IsItemEnabled(2000));
    // The default item comes from the id written after the bar's items.
    EXPECT_EQ(menu.GetDefaultItem(), 2000u);
    PopupMenu* sub = menu.GetPopupMenu(2000);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(std::string(sub->GetText().GetStr()), "Sub");
    EXPECT_EQ(std::string(sub->GetItemText(2001).GetStr()), "Inner");

    PopupMenu copy(menu);
    ASSERT_NE(copy.GetPopupMenu(2000), nullptr);
    EXPECT_NE(copy.GetPopupMenu(2000), sub) << "deep: a popup of its own";
    EXPECT_TRUE(copy.IsItemChecked(2000));
    EXPECT_FALSE(copy.IsItemEnabled(2000));
    PopupMenu shallow;
    // The second argument is a position in the source menu; position 1 is item 2000, behind the
    // separator.
    shallow.CopyItem(menu, 1);
    EXPECT_EQ(shallow.GetPopupMenu(2000), sub) << "shallow: shared";
}

// Execute blocks until the popup is closed, so the input has to be arranged beforehand as a driver
// step that runs while the popup is being tracked.
TEST_F(MenuTest, ExecuteReturnsTheChoiceAfterSelect)
{
    PopupMenu popup;
    popup.InsertItem(1, String("One"));
    popup.InsertItem(2, String("Two"));
    log.Watch(&popup, "popup");
    const Point at(300, 300);
    struct Case
    {
        const char* what;
        std::vector<USHORT> keys;
        USHORT result;
        bool selected;
    };
    const Case cases[] = {
        {"chosen", {VK_DOWN, VK_DOWN, VK_NEWLINE}, 2, true},
        {"dismissed", {VK_DOWN, VK_ESC}, 0, false},
    };
    for (const Case& c : cases)
    {
        log.events.clear();
        driver.AddStep(
            [&]
            {
                // The keys are queued together without Pump, because the popup's own loop takes
                // them. The first Down reaches item 1 and the second item 2, which Enter chooses.
                for (USHORT vk : c.keys)
                    driver.Key(vk);
            });
        EXPECT_EQ(popup.Execute(at), c.result) << c.what;
        // Select as the last logged event when Execute returns shows that the handler has run
        // before the caller gets the result.
        EXPECT_EQ(!log.events.empty() && log.events.back() == "popup:Select#2", c.selected) << c.what;
        EXPECT_FALSE(PopupMenu::IsInExecute());
        EXPECT_FALSE(WinIsWindowVisible(popup.ImplGetHandle()));
        EXPECT_FALSE(d->quitSeen);
    }
    // No step is queued to close this one, so Execute has to return by itself when there are no
    // items.
    PopupMenu empty;
    EXPECT_EQ(empty.Execute(at), 0u);
    // Nested: an Execute from a handler of the running one answers 0.
    USHORT nested = 99;
    log.onEvent = [&](Menu*, const char* what)
    {
        // 99 stands for "not asked yet" and cannot be confused with a result. The test on it lets
        // just the first Activate make the inner call.
        if (std::string(what) == "Activate" && nested == 99)
            nested = popup.Execute(at);
    };
    // Closes the outer popup; the inner call returns without needing a key.
    driver.AddStep([&] { driver.Key(VK_ESC); });
    popup.Execute(at);
    EXPECT_EQ(nested, 0u);
}

TEST_F(MenuTest, ExecuteKeepsTheTopEdgeAtThePoint)
{
    // Items 18 high: 1 + 3 * 18 + 18 / 3 + 1 = 62 expected; the real menu is smaller and moves.
    WinSetSysValue(HWND_DESKTOP, SV_CYMENU, 18);
    PopupMenu popup;
    for (USHORT id : {1, 2, 3})
        popup.InsertItem(id, String("Item"));
    popup.InsertSeparator();
    LONG expected = 0;
    // Reads the expected height while Activate runs. The link takes a plain function, so the
    // lambda captures nothing and gets the variable's address as its data.
    popup.PushActivateHdl(Link(&expected,
                               [](void* e, void*) -> LONG
                               {
                                   *static_cast<LONG*>(e) = GetLUData()->menus.popupPos[0];
                                   return 0;
                               }));
    SWP swp{};
    // The position is taken while the popup is up, and Esc then lets Execute return.
    driver.AddStep(
        [&]
        {
            WinQueryWindowPos(popup.ImplGetHandle(), &swp);
            driver.Key(VK_ESC);
        });
    const LONG screenY = 300; // library screen y of the point, downwards
    popup.Execute(Point(200, screenY));
    EXPECT_EQ(expected, 62);
    const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // PM counts y upwards, so the point is turned over: on a screen 768 high, the top edge belongs
    // at 768 - 300 = 468. Placed by the expected 62 alone, a lower menu would hang below that.
    EXPECT_EQ(swp.y + swp.cy, cy - screenY) << "top edge at the point";
    // Near the bottom right of the screen the menu stays on it.
    const ULONG text = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUTEXT, 0)) & 0xFFFFFF;
    bool drawn = false;
    driver.AddStep(
        [&]
        {
            WinQueryWindowPos(popup.ImplGetHandle(), &swp);
            // One pixel in the menu text colour is enough, and both loops stop at the first.
            for (LONG y = swp.y; y < swp.y + swp.cy && !drawn; ++y)
                for (LONG x = swp.x + 16; x < swp.x + swp.cx && !drawn; ++x)
                    drawn = driver.Pixel(x, y) == text;
            driver.Screenshot(::testing::TempDir() + "menu-popup-corner.png");
            driver.Key(VK_ESC);
        });
    // On a screen 768 high this leaves 8 pixels below the point, too few for the popup, so it has
    // to be moved.
    popup.Execute(Point(1020, 760));
    EXPECT_GE(swp.y, 0);
    EXPECT_LE(swp.x + swp.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
    EXPECT_TRUE(drawn) << "its texts are on the screen";
}

TEST_F(MenuTest, QuitEndsExecuteAndTheMainLoopAVanishedPopupOnlyItself)
{
    PopupMenu popup;
    popup.InsertItem(1, String("One"));
    driver.AddStep(
        [&]
        {
            // Hides the popup behind the loop's back. The empty message that follows wakes the
            // loop, which would otherwise go on waiting and not notice.
            WinShowWindow(popup.ImplGetHandle(), FALSE);
            WinPostMsg(m_client, WM_NULL, nullptr, nullptr);
        });
    EXPECT_EQ(popup.Execute(Point(100, 100)), 0u);
    EXPECT_FALSE(d->quitSeen) << "a vanished popup does not end the program";

    // Runs from within the main loop, so the popup's loop is nested in Run. The step is added here
    // so that the quit arrives while Execute is waiting.
    app.onUserEvent = [&](ULONG, void*)
    {
        driver.AddStep([&] { WinPostQueueMsg(d->hmq, WM_QUIT, nullptr, nullptr); });
        EXPECT_EQ(popup.Execute(Point(100, 100)), 0u);
        // The popup's loop has taken WM_QUIT off the queue, so this flag is what tells the outer
        // loop to end.
        EXPECT_TRUE(d->quitSeen);
    };
    Application::PostUserEvent(1);
    Run(); // ends: the quit seen by the popup's loop ends this one too
    EXPECT_EQ(app.userEvents, (std::vector<ULONG>{1}));
}

TEST_F(MenuTest, InitAppResMakesTheResourceMenuBarTheApplicationMenu)
{
    // Words pushed one by one; a record's sizes are patched in when it is closed.
    std::vector<BYTE> app;
    auto word = [&app](USHORT w)
    {
        app.push_back(static_cast<BYTE>(w & 0xFF));
        app.push_back(static_cast<BYTE>(w >> 8));
    };
    // Writes a header with both sizes still 0 and returns its offset. A pointer would not do,
    // since the vector may move as it grows.
    auto open = [&](USHORT type)
    {
        const std::size_t at = app.size();
        for (USHORT w : {USHORT(0), type, USHORT(0), USHORT(0)})
            word(w);
        return at;
    };
    // Writes the size, header included, into bytes 4 to 7 of the record. Inner records are closed
    // first: the item comes to 16 bytes, the bar to 8 + 4 + 16 = 28 and the application to 40.
    auto close = [&app](std::size_t at)
    {
        const auto size = static_cast<USHORT>(app.size() - at);
        for (std::size_t i : {std::size_t{4}, std::size_t{6}})
        {
            app[at + i] = static_cast<BYTE>(size & 0xFF);
            app[at + i + 1] = static_cast<BYTE>(size >> 8);
        }
    };
    const std::size_t appAt = open(RSC_APPLICATION);
    word(0x0014); // a menu bar and the look word
    const std::size_t barAt = open(RSC_MENU);
    word(0x0001);
    word(1);
    const std::size_t itemAt = open(RSC_MENUITEM);
    word(0x000A); // id 2000, text "Top"
    word(2000);
    // The low byte is stored first, so this gives "To"; the next word adds "p" and the terminating
    // zero.
    word('T' | ('o' << 8));
    word('p');
    close(itemAt);
    close(barAt);
    word(0); // the look: off
    close(appAt);
    // Switched on beforehand, so that finding it off at the end can only come from the resource.
    Application::EnableLULook();
    Application::InitAppRes(ResId(app.data()));
    ASSERT_NE(Application::GetAppMenu(), nullptr);
    // The bar made from the resource is held by the library's own data, not by the test.
    EXPECT_EQ(Application::GetAppMenu(), d->menus.resMenuBar.get());
    EXPECT_EQ(Application::GetAppMenu()->GetItemId(0), 2000u);
    EXPECT_EQ(WinQueryWindow(Application::GetAppMenu()->ImplGetHandle(), QW_PARENT),
              m_appWindow->Impl().GetFrameHandle())
        << "the bar sits in the application frame";
    EXPECT_FALSE(Application::IsLULookEnabled());
}
