// The destination dialog over a drive map of its own: the drives listed, the one chosen at the
// start, and what OK accepts against the free space.
#include "setup/ui/DestPathDialog.h"

#include "setup/engine/KoEnvironment.h"
#include "setup/services/Os2Services.h"
#include "setup/ui/tests/SetupFlowSupport.h"

using namespace setuptest;

namespace
{
// D: 11 MB, E: 12288 KB, R: removable, A: a fixed disk that is never offered.
const char kDrives[] = "[C]\npath=c\nboot=1\nfreelimit=1073741824\n"
                       "[A]\npath=a\n"
                       "[D]\npath=d\nfreelimit=11534336\n"
                       "[E]\npath=e\nfreelimit=12582912\n"
                       "[R]\npath=r\nremovable=1\nfreelimit=104857600\n";
constexpr ULONG kMB = 1048576;

class DestPathDialogTest : public DriveMapFlowTest
{
public:
    DestPathDialogTest() : DriveMapFlowTest(kDrives) {}
    static std::vector<std::string> Drives(const DestPathDialog& dialog)
    {
        std::vector<std::string> letters;
        for (USHORT i = 0; i < dialog.m_drives.GetEntryCount(); ++i)
            letters.push_back(dialog.m_drives.GetEntry(i).Copy(1, 2).GetStr());
        return letters;
    }
    static USHORT EntryOf(const DestPathDialog& dialog, char letter)
    {
        for (USHORT i = 0; i < dialog.m_drives.GetEntryCount(); ++i)
            if (dialog.m_drives.GetEntry(i)[1] == letter)
                return i;
        return LISTBOX_ENTRY_NOTFOUND;
    }
    std::string Selected(const DestPathDialog& dialog) const
    {
        return dialog.m_drives.GetSelectEntryCount() ? dialog.m_drives.GetSelectEntry().Copy(1, 2).GetStr()
                                                     : "";
    }
};
} // namespace

TEST_F(DestPathDialogTest, TheDriveListAndItsFirstChoice)
{
    KoEnvironment& env = app.GetEnvironment();
    const struct
    {
        const char* installDir;
        BOOL removable;
        ULONG size;
        std::vector<std::string> drives;
        const char* selected;
        const char* entry;
    } cases[] = {
        {"E:\\APPS\\PROG", FALSE, 10 * kMB, {"C:", "D:", "E:"}, "E:", "APPS\\PROG"},
        {"E:\\", TRUE, 10 * kMB, {"C:", "D:", "E:", "R:"}, "E:", ""},
        // E: has no room for 20 MB: the first drive that has is chosen.
        {"E:\\APPS", FALSE, 20 * kMB, {"C:", "D:", "E:"}, "C:", "APPS"},
        {"D:\\APPS", TRUE, 50 * kMB, {"C:", "D:", "E:", "R:"}, "C:", "APPS"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.installDir);
        env.SetInstallDir(String(c.installDir));
        DestPathDialog dialog(nullptr, env, String("Pkg "), c.size, 2 * kMB, 0, c.removable);
        EXPECT_EQ(Drives(dialog), c.drives);
        EXPECT_EQ(Selected(dialog), c.selected);
        EXPECT_EQ(std::string(dialog.m_dir.GetText().GetStr()), c.entry);
        EXPECT_EQ(std::string(dialog.m_withReserve.GetText().GetStr()),
                  std::to_string((c.size + 2 * kMB) >> 10) + " KB");
    }
}

// OK with a drive and an entry: accepted (the installation directory set, the dialog ended
// with 1) or refused with a box while the dialog stays.
TEST_F(DestPathDialogTest, OkChecksThePathAndTheFreeSpace)
{
    KoEnvironment& env = app.GetEnvironment();
    const struct
    {
        char drive;
        const char* entry;
        ULONG system;    // of the 10 MB, for the system drive C:
        const char* box; // nullptr: accepted
        const char* installDir;
    } cases[] = {
        {'D', "APP", 0, "There is not enough free space on the target drive.", "C:\\DEST"},
        {'D', "APP", kMB, nullptr, "D:\\APP"}, // 11 MB here, 1 MB on C:
        {'E', "APP", 0, nullptr, "E:\\APP"},
        {'E', "A?P", 0, "The path A?P is not valid.", "C:\\DEST"},
        {'E', "A*", 0, "The path A* is not valid.", "C:\\DEST"},
        {'E', "", 0, nullptr, "E:\\"}, // the root, after Yes to the question
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entry);
        env.SetInstallDir(String("C:\\DEST"));
        const std::size_t before = BoxTexts().size();
        DestPathDialog dialog(nullptr, env, String("Pkg "), 10 * kMB, 2 * kMB, c.system, FALSE);
        Then("choose",
             [&]
             {
                 dialog.m_drives.SelectEntryPos(EntryOf(dialog, c.drive));
                 dialog.OnDriveSelect(&dialog.m_drives);
                 dialog.m_dir.SetText(String(c.entry));
                 return true;
             });
        Click("OK");
        if (!*c.entry)
            Answer(MBID_YES);
        if (c.box)
        {
            Answer(MBID_OK);
            Click("Cancel");
        }
        EXPECT_EQ(dialog.Execute(), c.box ? 0 : 1);
        EXPECT_EQ(std::string(env.GetInstallDir().GetStr()), c.installDir);
        std::vector<std::string> boxes = BoxTexts();
        boxes.erase(boxes.begin(),
                    boxes.begin() + long(before + (*c.entry ? 0 : 1))); // and the root question
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
}

// Neither OK nor Browse can read an entry that no drive was chosen for.
TEST_F(DestPathDialogTest, WithNoDriveThatHasRoomOkSaysSo)
{
    KoEnvironment& env = app.GetEnvironment();
    env.SetInstallDir(String("E:\\APP"));
    DestPathDialog dialog(nullptr, env, String("Pkg "), 4000 * kMB, 0, 0, FALSE);
    EXPECT_EQ(Selected(dialog), "");
    Click("~Browse...");
    Answer(MBID_OK);
    Click("OK");
    Answer(MBID_OK);
    Click("Cancel");
    EXPECT_EQ(dialog.Execute(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(2, "There is not enough free space on the target drive."));
    EXPECT_EQ(std::string(env.GetInstallDir().GetStr()), "E:\\APP");
}

TEST_F(DestPathDialogTest, ALetterKeySelectsItsDrive)
{
    KoEnvironment& env = app.GetEnvironment();
    env.SetInstallDir(String("C:\\APP"));
    DestPathDialog dialog(nullptr, env, String("Pkg "), kMB, 0, 0, FALSE);
    const struct
    {
        USHORT key;
        const char* selected;
        char drive;
    } cases[] = {
        {KEY_A + ('e' - 'a'), "E:", 'E'}, {KEY_A + ('q' - 'a'), "E:", 'E'}, {KEY_A + ('d' - 'a'), "D:", 'D'}};
    for (const auto& c : cases)
    {
        dialog.m_drives.KeyInput(KeyEvent(char('a' + (c.key - KEY_A)), KeyCode(c.key)));
        EXPECT_EQ(Selected(dialog), c.selected) << c.key;
        EXPECT_EQ(dialog.GetDriveLetter(), c.drive);
    }
}

// The drive images are no taller than a line of text: the rows keep the height of their text.
TEST_F(DestPathDialogTest, TheDriveRowsAreAsTallAsTheirText)
{
    DestPathDialog dialog(nullptr, app.GetEnvironment(), String("Pkg "), kMB, 0, 0, TRUE);
    ASSERT_EQ(Drives(dialog), (std::vector<std::string>{"C:", "D:", "E:", "R:"}));
    EXPECT_EQ(dialog.m_drives.GetEntryHeight(), dialog.m_drives.GetTextSize(String()).Height());
}

// Browse starts the chooser at the chosen drive and the entry; what it chose selects its drive
// and fills the entry below the root; a cancelled chooser changes nothing.
TEST_F(DestPathDialogTest, BrowseChoosesDriveAndDirectory)
{
    fs::create_directories(m_root.parent_path() / "e/APPS/SUB");
    fs::create_directories(m_root.parent_path() / "d/DATA");
    KoEnvironment& env = app.GetEnvironment();
    const struct
    {
        const char* installDir;
        const char* action;
        const char* start;
        const char* selected;
        const char* entry;
    } cases[] = {
        {"E:\\APPS", "select SUB", "E:\\APPS", "E:", "APPS\\SUB"},
        {"E:\\APPS", "type D:\\DATA", "E:\\APPS", "D:", "DATA"},
        {"E:\\APPS", "cancel", "E:\\APPS", "E:", "APPS"},
        {"D:\\", "ok", "D:\\", "D:", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.action);
        env.SetInstallDir(String(c.installDir));
        DestPathDialog dialog(nullptr, env, String("Pkg "), kMB, 0, 0, FALSE);
        std::string start, selected, entry;
        Click("~Browse...");
        InChooser(c.action, &start);
        Then("the dialog again",
             [&]
             {
                 if (os2::pm::RunningFileDialog())
                     return false;
                 selected = Selected(dialog);
                 entry = dialog.m_dir.GetText().GetStr();
                 dialog.m_cancel.Click();
                 return true;
             });
        EXPECT_EQ(dialog.Execute(), 0);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(entry, c.entry);
        EXPECT_EQ(dialog.GetDriveLetter(), c.selected[0]);
    }
}
