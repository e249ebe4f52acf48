/*
 * Checks that a system dialog keeps the language it was constructed with, how a language number
 * leads to a table of texts, and which title and style a message box gets. The tests work through
 * global application state: they set the application's language or window first and then make the
 * dialog, look up the table or show the box, so the order of these calls decides the result.
 * Message boxes are answered from a list queued beforehand and read back afterwards.
 */
#include "gui/app/tests/AppTestSupport.h"

#include "gui/base/LanguageTexts.h"
#include "gui/base/LuData.h"
#include "gui/base/System.h"
#include "gui/dialogs/SystemDialog.h"
#include "os2/pm/WinMessageBox.h"
#include "tools/intl/NationalSettings.h"

#include <cstring>

using namespace apptest;

namespace
{
class SystemDialogTest : public AppTest
{
};
} // namespace

TEST_F(SystemDialogTest, KeepsTheLanguageItWasMadeWith)
{
    Application::SetAppInternational(International(1031));
    SystemDialog german(WINDOW_MODALDIALOG, nullptr, 0);
    Application::SetAppInternational(International(1036));
    SystemDialog french(WINDOW_MODALDIALOG, nullptr, 0);
    EXPECT_EQ(german.GetLanguage(), 1031);
    // The expected texts are bytes of the OS/2 code pages 437 and 850: \x84 is a-umlaut and octal
    // \202 is e-acute.
    EXPECT_STREQ(german.GetLanguageText(SYSDLG_TEXT_SELECTDIR), "Verzeichnis ausw\x84hlen");
    EXPECT_STREQ(french.GetLanguageText(SYSDLG_TEXT_NODIRECTORY), "Le r\202pertoire n'existe pas");
    EXPECT_EQ(german.GetResult(), 0);
    EXPECT_FALSE(german.IsInSystemDialog());
    // The system's modal processing runs these dialogs, never the library's own loop.
    Application::EnableParentModalDialog(TRUE);
    SystemDialog later(WINDOW_MODALDIALOG, nullptr, 0);
    EXPECT_FALSE(later.IsParentModal());
}

TEST_F(SystemDialogTest, LanguageMapping)
{
    // Italian is set so that 1023, which names no language, visibly takes the application's table,
    // whereas 1049, a language without a table, falls back to English. For the others the low ten
    // bits decide: 2055 and 3079 both leave 7, German.
    Application::SetAppInternational(International(1040));
    const struct
    {
        USHORT language;
        USHORT table;
    } cases[] = {
        {1023, LANGUAGE_ITALIAN},   {2055, LANGUAGE_GERMAN},     {3079, LANGUAGE_GERMAN},
        {2067, LANGUAGE_DUTCH},     {2070, LANGUAGE_PORTUGUESE}, {20, LANGUAGE_NORWEGIAN},
        {1044, LANGUAGE_NORWEGIAN}, {1030, LANGUAGE_DANISH},     {1049, LANGUAGE_ENGLISH},
        {1033, LANGUAGE_ENGLISH},   {2058, LANGUAGE_SPANISH},    {1053, LANGUAGE_SWEDISH},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLanguageTexts(c.language), LanguageTextTable(c.table)) << c.language;
    // 0 is the system's language; a fresh machine names no country, which has no table.
    ASSERT_EQ(GetSystemLanguage(0xFFFF), 1023);
    EXPECT_EQ(GetLanguageTexts(0), LanguageTextTable(LANGUAGE_ENGLISH));
    d->appLanguage = 0;
    SystemDialog plain(WINDOW_MODALDIALOG, nullptr, 0);
    EXPECT_EQ(plain.GetLanguage(), 0);
    EXPECT_STREQ(plain.GetLanguageText(SYSDLG_TEXT_SELECTDIR), "Select Directoy");
}

TEST_F(SystemDialogTest, MessageTitleIsTheApplicationWindowsText)
{
    // The answers are used in order, one for each box.
    os2::AnswerMessageBoxes({MBID_OK, MBID_NO});
    EXPECT_EQ(SystemDialog::ShowMessage(String("none"), HWND_DESKTOP, MB_OK | MB_ERROR), MBID_OK);
    MakeAppWindow();
    m_appWindow->SetText(String("Writer"));
    EXPECT_EQ(SystemDialog::ShowMessage(String("ask"), HWND_DESKTOP, MB_YESNO | MB_QUERY | MB_DEFBUTTON2),
              MBID_NO);
    const auto boxes = os2::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ERROR | MB_MOVEABLE);
    EXPECT_EQ(boxes[1].caption, "Writer");
    EXPECT_EQ(boxes[1].text, "ask");
    EXPECT_EQ(boxes[1].style, MB_YESNO | MB_QUERY | MB_DEFBUTTON2 | MB_MOVEABLE);
}
