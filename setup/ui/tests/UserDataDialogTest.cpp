// The user data dialog on its own (the initials, the address line, the US layout, where it
// opens) and in a run whose profile entries ask for the user macros.
#include "setup/ui/UserDataDialog.h"

#include "gui/app/Config.h"
#include "gui/app/SysWin.h"
#include "os2/Prf.h"
#include "setup/ui/tests/SetupFlowSupport.h"
#include "tools/intl/NationalSettings.h"

using namespace setuptest;

namespace
{
std::string Text(const String& s)
{
    return s.GetStr();
}

class UserDataDialogTest : public SetupTest
{
public:
    void SetUp() override
    {
        SetupTest::SetUp();
        m_main = std::make_unique<WorkWindow>(nullptr, WB_MOVEABLE);
        m_main->SetPosSizePixel(Point(10, 20), Size(1024, 768));
    }
    void TearDown() override
    {
        m_main.reset();
        SetCountry(nullptr);
        SetupTest::TearDown();
    }
    static void SetCountry(const char* code)
    {
        PrfWriteProfileString(HINI_PROFILE, "PM_National", "iCountry", code);
        UpdateSystemLanguageTable(0, nullptr);
    }
    std::unique_ptr<WorkWindow> m_main;
};

// The fields of the other layouts' address, in field order.
std::vector<Edit*> AddressEdits(UserDataDialog& d)
{
    return {&d.m_edit11, &d.m_edit17, &d.m_edit19, &d.m_edit20, &d.m_edit21, &d.m_edit25,
            &d.m_edit26, &d.m_edit28, &d.m_edit30, &d.m_edit32, &d.m_edit34, &d.m_edit23};
}
} // namespace

// A name's change writes only its own initial into the user id, padding a short id with
// blanks; an emptied name leaves a blank there rather than cutting the id.
TEST_F(UserDataDialogTest, ANameChangeWritesItsInitialIntoTheUserId)
{
    const struct
    {
        const char* id;
        bool first;
        const char* name;
        const char* result;
    } cases[] = {{"", true, "John", "J "},  {"J ", false, "Smith", "JS"}, {"", false, "Smith", " S"},
                 {"X", true, "John", "J "}, {"ABC", true, "Xa", "XBC"},   {"ABC", false, "Yb", "AYC"},
                 {"JS", true, "", " S"},    {"JS", false, "", "J "},      {"JSX", true, "", " SX"}};
    UserDataDialog dialog(m_main.get(), String("Pkg "));
    for (const auto& c : cases)
    {
        dialog.m_userId.SetText(String(c.id));
        Edit& changed = c.first ? dialog.m_firstName : dialog.m_name;
        changed.SetText(String(c.name));
        changed.Modify();
        EXPECT_EQ(Text(dialog.m_userId.GetText()), c.result) << c.id << " with " << c.name;
    }
}

// Twelve places joined by '#', each field's '#' and backslash escaped; the names and the id
// come unescaped; all of it in IBM PC 850.
TEST_F(UserDataDialogTest, TheAddressIsTwelveEscapedFieldsInPc850)
{
    UserDataDialog dialog(m_main.get(), String("Pkg "));
    EXPECT_EQ(Text(dialog.GetAddress()), "###########");
    EXPECT_EQ(Text(dialog.GetText()), "Pkg Installation");

    std::vector<Edit*> edits = AddressEdits(dialog);
    for (std::size_t i = 0; i < edits.size(); ++i)
        edits[i]->SetText(String(std::to_string(i + 1).c_str()));
    dialog.m_edit20.SetText(String("a#b\\c"));
    dialog.m_edit34.SetText(String("\\#"));
    EXPECT_EQ(Text(dialog.GetAddress()), "1#2#3#a\\#b\\\\c#5#6#7#8#9#10#\\\\\\##12");

    dialog.m_firstName.SetText(String("#J\\"));
    EXPECT_EQ(Text(dialog.GetFirstName()), "#J\\");
    // a-umlaut in the system's own character set is 0x84 in IBM PC 850.
    String umlaut("\xE4");
    umlaut.Convert(CHARSET_ANSI, CHARSET_SYSTEM);
    dialog.m_name.SetText(umlaut);
    dialog.m_userId.SetText(umlaut);
    dialog.m_edit11.SetText(umlaut);
    EXPECT_EQ(Text(dialog.GetName()), "\x84");
    EXPECT_EQ(Text(dialog.GetUserId()), "\x84");
    EXPECT_EQ(Text(dialog.GetAddress()).substr(0, 2), "\x84#");
}

// The US layout shows its own edits for fields 3, 4, 5 and 12 and reads only those.
TEST_F(UserDataDialogTest, TheUsLayoutReadsItsOwnFields)
{
    SetCountry("1");
    ASSERT_EQ(GetSystemFormatLanguage(0xFFFF), 1033);
    UserDataDialog dialog(m_main.get(), String("Pkg "));
    for (Edit* hidden : {&dialog.m_edit19, &dialog.m_edit20, &dialog.m_edit21, &dialog.m_edit23})
        EXPECT_FALSE(hidden->IsVisible());
    for (Edit* shown : {&dialog.m_edit90, &dialog.m_edit91, &dialog.m_edit92, &dialog.m_edit93})
        EXPECT_TRUE(shown->IsVisible());
    EXPECT_EQ(Text(dialog.m_label18.GetText()), "City, state, ZIP code:");
    EXPECT_EQ(Text(dialog.m_label22.GetText()), "Country:");
    for (Edit* other : {&dialog.m_edit19, &dialog.m_edit20, &dialog.m_edit21, &dialog.m_edit23})
        other->SetText(String("no"));
    dialog.m_edit93.SetText(String("c3"));
    dialog.m_edit92.SetText(String("c4"));
    dialog.m_edit90.SetText(String("c5"));
    dialog.m_edit91.SetText(String("c12"));
    EXPECT_EQ(Text(dialog.GetAddress()), "##c3#c4#c5#######c12");

    // The layout is asked again when the address is read.
    SetCountry("49");
    EXPECT_EQ(Text(dialog.GetAddress()), "##no#no#no#######no");
}

// The dialog opens centred over its parent; where it is larger, at the parent's edge.
TEST_F(UserDataDialogTest, TheDialogIsCentredOverItsParent)
{
    const Size size = UserDataDialog(m_main.get(), String()).GetSizePixel();
    const struct
    {
        LONG width, height, x, y;
    } cases[] = {{size.Width() + 100, size.Height() + 40, 60, 40},
                 {size.Width() - 100, size.Height() + 41, 10, 40},
                 {size.Width() + 2, size.Height(), 11, 20}};
    for (const auto& c : cases)
    {
        m_main->SetPosSizePixel(Point(10, 20), Size(c.width, c.height));
        UserDataDialog dialog(m_main.get(), String());
        const Point pos = dialog.GetPosPixel();
        EXPECT_EQ(pos.X(), c.x) << c.width;
        EXPECT_EQ(pos.Y(), c.y) << c.height;
    }
}

namespace
{
// A package whose profile entries ask for every user macro.
const char kUserPackage[] = R"(Module M_ROOT
    Name = "Pkg";
    Default = YES;
    Files = (F_A, F_B);
End
Profile PRF
    ModuleID = M_ROOT;
    Name = "user.ini";
    Dir = PD_PROGDIR;
End
ProfileItem PI_ID
    ModuleID = M_ROOT;
    ProfileID = PRF;
    Section = "User";
    Key = "Id";
    Value = "<userid>";
    Order = 1;
End
ProfileItem PI_NAME
    ModuleID = M_ROOT;
    ProfileID = PRF;
    Section = "User";
    Key = "Name";
    Value = "<userfirstname>/<username>";
    Order = 2;
End
ProfileItem PI_ADDRESS
    ModuleID = M_ROOT;
    ProfileID = PRF;
    Section = "User";
    Key = "Address";
    Value = "[<useraddress>]";
    Order = 3;
End
)";

class UserDataRunTest : public SetupFlowTest
{
public:
    void OnDialog(std::function<void(UserDataDialog&)> step)
    {
        Then("the user data dialog",
             [this, step]
             {
                 SetupEngine* engine = Engine();
                 UserDataDialog* dialog = engine ? engine->GetUserDataDialog() : nullptr;
                 if (!dialog || !dialog->IsVisible())
                     return false;
                 step(*dialog);
                 return true;
             });
    }
    void Focus(Edit UserDataDialog::*edit)
    {
        Then("focus",
             [this, edit]
             {
                 UserDataDialog* dialog = Engine() ? Engine()->GetUserDataDialog() : nullptr;
                 if (!dialog)
                     return false;
                 (dialog->*edit).GrabFocus();
                 return true;
             });
    }
    void Type(const std::string& text)
    {
        Then("type " + text, [this, text] { return driver.Type(text) != FALSE; });
    }
    static std::string Entry(const char* key)
    {
        Config config(String("C:\\DEST\\user.ini"));
        config.SetGroup(String("User"));
        return config.ReadKey(String(key), String("(none)")).GetStr();
    }
};
} // namespace

// Three profile entries with four macros: one dialog for the run (a second would stall the
// steps); the initials typed give the
// id, the empty address its eleven separators, the info button a box over the open dialog.
TEST_F(UserDataRunTest, TheUserMacrosAskOncePerRun)
{
    ASSERT_TRUE(Load(std::string(kInstallation) + kCarrier + kUserPackage));
    Click("~Next");
    Click("OK");
    OnDialog([](UserDataDialog&) {});
    Click("~Info");
    Answer(MBID_OK);
    OnDialog([](UserDataDialog& dialog) { EXPECT_TRUE(dialog.m_edit11.HasFocus()); });
    Focus(&UserDataDialog::m_firstName);
    Type("J");
    Focus(&UserDataDialog::m_name);
    Type("S");
    OnDialog(
        [](UserDataDialog& dialog)
        {
            EXPECT_EQ(Text(dialog.m_userId.GetText()), "JS");
            dialog.m_ok.Click();
        });
    FinishFresh();
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 12, 21, 43}));
    EXPECT_EQ(Entry("Id"), "JS");
    EXPECT_EQ(Entry("Name"), "J/S");
    EXPECT_EQ(Entry("Address"), "[###########]");
    const std::vector<std::string> boxes = BoxTexts();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "Your name and address are written into the installed files that ask for them."),
              boxes.end());
}

// Cancel leaves the four answers empty and the dialog is not opened again in the run.
TEST_F(UserDataRunTest, CancelLeavesTheAnswersEmpty)
{
    ASSERT_TRUE(Load(std::string(kInstallation) + kCarrier + kUserPackage));
    Click("~Next");
    Click("OK");
    OnDialog([](UserDataDialog& dialog) { dialog.m_cancel.Click(); });
    FinishFresh();
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 12, 21, 43}));
    EXPECT_EQ(Entry("Id"), "");
    EXPECT_EQ(Entry("Name"), "/");
    EXPECT_EQ(Entry("Address"), "[]");
}
