// Help: the default help file, the Help Manager requests of Start, the mode switches and the
// tip window's lifetime, and where ShowQuickHelp anchors its tip.
#include "gui/app/tests/HelpTestSupport.h"
#include "os2/pm/WinHooks.h"
#include "tools/containers/Container.h"

namespace
{
using helptest::HelpTest;
using os2::testing::HelpRequests;

TEST(HelpFileTest, DefaultFileReplacesAThreeLetterExtensionOrAppendsOne)
{
    // Only the last path component counts: the dot in lu.d belongs to a directory, so setup gets
    // .HLP appended. TOOLONG has seven letters, so it stays and .HLP follows it. An empty path
    // yields the bare extension.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\APP\\SETUP.EXE", "C:\\APP\\SETUP.HLP"},
        {"Z:\\opt\\lu\\setup", "Z:\\opt\\lu\\setup.HLP"},
        {"Z:\\opt\\lu.d\\setup", "Z:\\opt\\lu.d\\setup.HLP"},
        {"Z:/opt/lu/setup.bin", "Z:/opt/lu/setup.HLP"},
        {"C:\\A\\X.TOOLONG", "C:\\A\\X.TOOLONG.HLP"},
        {"", ".HLP"},
    };
    for (const auto& [program, file] : cases)
        EXPECT_STREQ(Help::DefaultHelpFile(program).GetStr(), file) << program;
}

TEST(HelpFileTest, NameWithoutDirectoryCutsAtTheLastSeparator)
{
    // The names carry their quotes, and the cut keeps both the opening quote and the separator.
    // The result therefore points at the root of the current drive. A name with no separator comes
    // back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"\"C:\\APP\\SETUP.HLP\"", "\"\\SETUP.HLP\""},
        {"\"Z:\\opt\\lu/setup.HLP\"", "\"/setup.HLP\""},
        {"\"SETUP.HLP\"", "\"SETUP.HLP\""},
    };
    for (const auto& [name, bare] : cases)
        EXPECT_STREQ(Help::WithoutDirectory(name).GetStr(), bare) << name;
}

TEST_F(HelpTest, DefaultFileComesFromTheProgramPath)
{
    d->programFileName = "C:\\APP\\SETUP.EXE";
    Help fromProgram;
    EXPECT_STREQ(fromProgram.GetHelpFile().GetStr(), "C:\\APP\\SETUP.HLP");
    // Cleared so that teardown does not run with this path still in the application data.
    d->programFileName = nullptr;
}

TEST_F(HelpTest, StartSendsLibraryAndTitleOnlyWhenTheyChange)
{
    MakeAppWindow();
    m_appWindow->SetText("Setup");
    ASSERT_TRUE(help.Start(42));
    ASSERT_TRUE(help.Start(43));
    m_appWindow->SetText("Setup 2");
    ASSERT_TRUE(help.Start(HELP_INDEX));
    ASSERT_TRUE(help.Start(String("Intro")));
    ASSERT_TRUE(help.Start(String("HelpOnHelp")));
    ASSERT_TRUE(help.Start(String("Index")));
    // Six starts make eight requests. Kind 0 is the creation of the help instance, which carries
    // the library, so 42 costs two and 43 one. The changed title goes out just before the index
    // request. HELP_INDEX and the string "Index" end in the same message.
    EXPECT_EQ(Kinds(), (std::vector<ULONG>{0, HM_DISPLAY_HELP, HM_DISPLAY_HELP, HM_SET_HELP_WINDOW_TITLE,
                                           HM_HELP_INDEX, HM_DISPLAY_HELP, HM_DISPLAY_HELP, HM_HELP_INDEX}));
    const auto r = HelpRequests();
    EXPECT_EQ(r[0].text, "\"C:\\APP\\SETUP.HLP\"");
    EXPECT_EQ(r[1].value, 42u);
    EXPECT_EQ(r[3].text, "Setup 2");
    EXPECT_EQ(r[5].text, "Intro");
    EXPECT_EQ(r[5].form, HM_PANELNAME);
    EXPECT_EQ(r[6].value, 0u); // help for help
    EXPECT_EQ(r[6].form, HM_RESOURCEID);
    EXPECT_STREQ(d->helpState.helpWindowTitle, "Setup 2");
}

TEST_F(HelpTest, MissingFileIsTriedOnceWithoutItsDirectory)
{
    struct Case
    {
        const char* file;
        bool rootCopy; // the file exists at the root of the current drive
        BOOL started;
        size_t creations;
    };
    // Row by row: found at once; found at the root on the second try; missing in both places, so
    // Start fails after two tries; and no directory to cut off, so a second try would repeat the
    // first and is left out.
    const Case cases[] = {
        {"C:\\APP\\SETUP.HLP", false, TRUE, 1},
        {"C:\\APP\\GONE.HLP", true, TRUE, 2},
        {"C:\\APP\\GONE.HLP", false, FALSE, 2},
        {"GONE.HLP", false, FALSE, 1},
    };
    for (const Case& c : cases)
    {
        // Each row sets the root copy itself, because the one made for the second row would
        // otherwise let the third succeed.
        if (c.rootCopy)
            helptest::MakeHostFile("C:\\GONE.HLP");
        else
            DosDelete("C:\\GONE.HLP");
        // Without dropping the instance, a later Start would send it a new library name instead of
        // creating one, and there would be no creations to count. The record is cleared
        // afterwards, so it holds just this row's requests.
        Help::ImplDeInit();
        os2::testing::ClearHelpRequests();
        help.SetHelpFile(c.file);
        EXPECT_EQ(help.Start(1), c.started) << c.file;
        const auto r = HelpRequests();
        size_t creations = 0;
        for (const auto& q : r)
            creations += q.kind == 0;
        EXPECT_EQ(creations, c.creations) << c.file;
        if (c.creations == 2)
        {
            EXPECT_EQ(r[1].text, "\"\\GONE.HLP\"") << c.file;
        }
    }
}

TEST_F(HelpTest, AnInstanceRefusingTheNewLibraryGetsItWithoutDirectory)
{
    ASSERT_TRUE(help.Start(1));
    // The file exists at the root but not in \APP, so the full name is refused with a nonzero
    // answer and the shortened one is accepted with 0.
    helptest::MakeHostFile("C:\\OTHER.HLP");
    help.SetHelpFile("C:\\APP\\OTHER.HLP");
    os2::testing::ClearHelpRequests();
    EXPECT_TRUE(help.Start(2));
    const auto r = HelpRequests();
    // Stops the test here on a wrong count, since the lines below index three entries.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, HM_SET_HELP_LIBRARY_NAME);
    EXPECT_NE(r[0].answer, 0u);
    EXPECT_EQ(r[1].kind, HM_SET_HELP_LIBRARY_NAME);
    EXPECT_EQ(r[1].text, "\"\\OTHER.HLP\"");
    EXPECT_EQ(r[1].answer, 0u);
    EXPECT_EQ(r[2].kind, HM_DISPLAY_HELP);
    // The same file again: nothing but the panel.
    os2::testing::ClearHelpRequests();
    EXPECT_TRUE(help.Start(3));
    EXPECT_EQ(Kinds(), (std::vector<ULONG>{HM_DISPLAY_HELP}));
}

TEST_F(HelpTest, TheHookStaysWhileAnyModeIsOnAndTheTipWindowWhileATipModeIs)
{
    EXPECT_FALSE(d->helpState.helpFilterOn);
    Help::EnableContextHelp();
    Help::EnableBalloonHelp();
    EXPECT_TRUE(d->helpState.helpFilterOn);
    ASSERT_NE(d->helpState.tipWindow, nullptr);
    // Kept for comparing addresses only; the window is gone once quick help is switched off below.
    Window* tip = d->helpState.tipWindow;
    Help::EnableQuickHelp();
    EXPECT_EQ(d->helpState.tipWindow, tip);
    Help::DisableBalloonHelp();
    EXPECT_EQ(d->helpState.tipWindow, tip); // quick help still wants it
    // The window still exists for quick help, so the refusal comes from the balloon mode being
    // off, not from a missing window.
    EXPECT_FALSE(Help::ShowBalloon(Point(10, 10), String("x")));
    Help::DisableQuickHelp();
    EXPECT_EQ(d->helpState.tipWindow, nullptr);
    EXPECT_FALSE(Help::ShowQuickHelp(Rectangle(0, 0, 9, 9), String("x"), String(), 0));
    // Context help is the last mode still on and needs the hook, though no tip window.
    EXPECT_TRUE(d->helpState.helpFilterOn);
    Help::DisableContextHelp();
    EXPECT_FALSE(d->helpState.helpFilterOn);
}

TEST_F(HelpTest, QuickHelpAnchorsAtTheCornerItsFlagsName)
{
    MakeAppWindow();
    d->appActive = 1;
    Help::EnableQuickHelp();
    auto* tip = static_cast<HelpTipWindow*>(d->helpState.tipWindow);
    struct Case
    {
        Rectangle rect;
        USHORT flags;
        Point expectTopLeft;
    };
    // The edges are inclusive: 100 to 139 is 40 pixels wide, and the integer centre is (100 + 139)
    // / 2 = 119, likewise 209 down.
    const Rectangle r(100, 200, 139, 219);
    const Size text = [&]
    {
        // The font must be set before measuring, or the expected size would come from whatever
        // font the tip had.
        tip->SetFont(Font(String("Helv"), Size(0, 12)));
        return tip->GetTextSize(String("Tip"));
    }();
    const LONG w = text.Width() + 8, h = text.Height() + 8;
    // Left and top put the tip 4 pixels outside the corner (100, 200). With no flags it starts at
    // the opposite corner, (139, 219).
    const Case cases[] = {
        {r, QUICKHELP_LEFT | QUICKHELP_TOP, Point(100 - 4, 200 - 4)},
        {r, QUICKHELP_RIGHT | QUICKHELP_BOTTOM, Point(139 - w - 8, 219 - h - 8)},
        {r, QUICKHELP_CENTER | QUICKHELP_VCENTER, Point(119 - w / 2, 209 - h / 2)},
        {r, 0, Point(139, 219)},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Help::ShowQuickHelp(c.rect, String("Tip"), String(), c.flags));
        EXPECT_EQ(tip->GetPosPixel(), c.expectTopLeft) << c.flags;
        EXPECT_TRUE(tip->IsVisible());
        // Hidden after each row, so the visibility check proves that this row's call showed the
        // tip.
        tip->HideTip(TRUE);
        EXPECT_FALSE(tip->IsVisible());
    }
}

TEST_F(HelpTest, ContextHelpGoesToTheFocusWindowUnlessAMenuIsOpen)
{
    MakeAppWindow();
    helptest::HelpWindow child(m_appWindow.get());
    child.Show();
    m_appWindow->Show();
    child.GrabFocus();
    driver.Pump();
    EXPECT_FALSE(Help::StartContextHelp()); // not enabled
    Help::EnableContextHelp();
    int marker = 0;
    // An entry in the list is enough to refuse the request. It is the address of a local, so it
    // must come out again before the test ends.
    d->menus.openMenus->Insert(&marker);
    EXPECT_FALSE(Help::StartContextHelp());
    d->menus.openMenus->Remove(d->menus.openMenus->GetPos(&marker));
    EXPECT_TRUE(Help::StartContextHelp());
    // Exactly one request shows that the two refused calls did not reach the window.
    ASSERT_EQ(child.asked.size(), 1u);
    EXPECT_EQ(child.asked[0].mode, HELPMODE_CONTEXT);
    EXPECT_TRUE(child.asked[0].running);
    // The flag was set while the window handled the request and is cleared again once the call
    // returns.
    EXPECT_FALSE(d->helpState.helpRequestRunning);
}
} // namespace
