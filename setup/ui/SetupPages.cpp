/*
 * Builds the two choice pages from their dialog resources and turns clicks and close keys into
 * user events. Each constructor reads its controls while the SetupRecord base holds the dialog's
 * record open, gives the record back, then fills the placeholders in the texts and disables the
 * choices that do not apply. After that a page only reports: a button posts its own event, and
 * closing posts SETUP_EVENT_QUIT. Acting on the choice is left to whoever receives the event.
 */
#include "setup/ui/SetupPages.h"

#include "gui/app/Application.h"
#include "gui/app/KeyEvent.h"
#include "gui/base/ResReaders.h"
#include "setup/ui/SetupIds.h"

#include <initializer_list>

namespace
{
constexpr USHORT kEscape = 1281;
constexpr USHORT kPeriod = 1291;

void ReplaceFirst(FixedText& text, const char* search, const String& by)
{
    String s = text.GetText();
    s.SearchAndReplace(String(search), by);
    text.SetText(s);
}

// The four image buttons take one size: the image of the first plus 8 pixels each way.
void SizeButtons(std::initializer_list<ImageButton*> buttons)
{
    // The first button is read without a test, so the list must not be empty.
    const Size image = (*buttons.begin())->GetImage().GetSizePixel();
    for (ImageButton* b : buttons)
        b->SetOutputSizePixel(Size(image.Width() + 8, image.Height() + 8));
}

void EnableAll(BOOL enable, std::initializer_list<Window*> windows)
{
    for (Window* w : windows)
        w->Enable(enable);
}
} // namespace

// The divisor 1048570 is ten times 104857, so the whole part and the decimal step together.
// 1572864 bytes give 1 and 15 % 10 = 5, hence "1,5". With 1048576 as the divisor, 1048570 bytes
// would show as "0,0".
String FormatMegabytes(ULONG bytes)
{
    String text(ULONG(bytes / 1048570));
    text += ",";
    text += ULONG((bytes / 104857) % 10);
    return text;
}

BOOL IsPageCloseKey(const KeyEvent& event)
{
    const KeyCode& key = event.GetKeyCode();
    if (key.GetCode() == kEscape && !key.IsShift() && !key.IsMod1() && !key.IsMod2())
        return TRUE;
    // Shift and Mod2 are not looked at here, unlike for Escape, so Ctrl+Shift+period closes a page
    // as well.
    return key.GetCode() == kPeriod && key.IsMod1();
}

InstallTypePage::InstallTypePage(Window* parent, const String& title, BOOL choices, BOOL minimalPossible,
                                 BOOL server, ULONG minimalSize, ULONG defaultSize, ULONG workstationSize,
                                 ULONG reserve)
    : SetupRecord(SRID_DLG_INSTALLTYPE, WINDOW_MODELESSDIALOG),
      ModelessDialog(parent, ResId(SRID_DLG_INSTALLTYPE)), m_icon(this, ResId(10)), m_head1(this, ResId(11)),
      m_head2(this, ResId(12)), m_standard(this, ResId(13)), m_standardLabel(this, ResId(16)),
      m_standardText(this, ResId(19)), m_standardSize(this, ResId(20)), m_custom(this, ResId(14)),
      m_customLabel(this, ResId(17)), m_customText1(this, ResId(26)), m_customText2(this, ResId(27)),
      m_customText3(this, ResId(28)), m_minimal(this, ResId(15)), m_minimalLabel(this, ResId(18)),
      m_minimalText1(this, ResId(22)), m_minimalText2(this, ResId(23)), m_minimalSize(this, ResId(24)),
      m_workstation(this, ResId(29)), m_workstationLabel(this, ResId(30)),
      m_workstationText1(this, ResId(31)), m_workstationText2(this, ResId(32)),
      m_workstationSize(this, ResId(33))
{
    // The control ids count only inside the dialog's record: 30 is a label here and a button on
    // the maintenance page. So the record stays open until the last member is built.
    ReleaseRecord();
    SizeButtons({&m_standard, &m_custom, &m_minimal, &m_workstation});
    for (ImageButton* b : {&m_standard, &m_custom, &m_minimal, &m_workstation})
        b->SetClickHdl(Link::Create<&InstallTypePage::ChoiceHdl>(this));
    for (FixedText* t : {&m_standardText, &m_standardSize, &m_customText1, &m_customText2, &m_minimalText1,
                         &m_minimalText2, &m_workstationText1, &m_workstationText2})
        ReplaceFirst(*t, "%s", title);
    // With a reserve of 2097152, a defaultSize of 73400320 puts "70,0" for %1 and "72,0" for %2.
    ReplaceFirst(m_standardSize, "%1", FormatMegabytes(defaultSize));
    ReplaceFirst(m_standardSize, "%2", FormatMegabytes(defaultSize + reserve));
    ReplaceFirst(m_minimalSize, "%1", FormatMegabytes(minimalSize));
    ReplaceFirst(m_minimalSize, "%2", FormatMegabytes(minimalSize + reserve));
    ReplaceFirst(m_workstationSize, "%1", FormatMegabytes(workstationSize));
    // No EnableAll call below takes m_standard, so the focus stays on a usable button whatever the
    // flags are.
    m_standard.GrabFocus();
    EnableAll(choices, {&m_custom, &m_customLabel, &m_customText1, &m_customText2, &m_customText3});
    EnableAll(minimalPossible,
              {&m_minimal, &m_minimalLabel, &m_minimalText1, &m_minimalText2, &m_minimalSize});
    EnableAll(server, {&m_workstation, &m_workstationLabel, &m_workstationText1, &m_workstationText2,
                       &m_workstationSize});
    SetText(title + ResString(ResId(SRID_TITLESUFFIX)));
}

InstallTypePage::~InstallTypePage() = default;

LONG InstallTypePage::ChoiceHdl(Button* button)
{
    // The sender's address picks the event, and the last branch takes whatever is left, so a fifth
    // button would need a test of its own.
    const ULONG event = button == &m_standard  ? SETUP_EVENT_STANDARD
                        : button == &m_custom  ? SETUP_EVENT_CUSTOM
                        : button == &m_minimal ? SETUP_EVENT_MINIMAL
                                               : SETUP_EVENT_WORKSTATION;
    Application::PostUserEvent(event);
    return 0;
}

BOOL InstallTypePage::Close()
{
    // Only posts the event; the page does not hide or destroy itself here.
    Application::PostUserEvent(SETUP_EVENT_QUIT);
    return TRUE;
}

void InstallTypePage::KeyInput(const KeyEvent& event)
{
    if (IsPageCloseKey(event))
        Close();
    else
        Window::KeyInput(event);
}

MaintenancePage::MaintenancePage(Window* parent, const String& title, LONG mode, const String& scriptDir,
                                 BOOL noSubmodules)
    : SetupRecord(SRID_DLG_MAINTENANCE, WINDOW_MODELESSDIALOG),
      ModelessDialog(parent, ResId(SRID_DLG_MAINTENANCE)), m_icon(this, ResId(10)), m_head1(this, ResId(11)),
      m_head2(this, ResId(12)), m_head3(this, ResId(13)), m_head4(this, ResId(14)), m_modify(this, ResId(20)),
      m_modify1(this, ResId(21)), m_modify2(this, ResId(22)), m_modify3(this, ResId(23)),
      m_update(this, ResId(30)), m_update1(this, ResId(31)), m_update2(this, ResId(32)),
      m_update3(this, ResId(33)), m_remove(this, ResId(40)), m_remove1(this, ResId(41)),
      m_remove2(this, ResId(42)), m_remove3(this, ResId(43)), m_repair(this, ResId(50)),
      m_repair1(this, ResId(51)), m_repair2(this, ResId(52)), m_repair3(this, ResId(53))
{
    ReleaseRecord();
    SizeButtons({&m_modify, &m_update, &m_remove, &m_repair});
    for (ImageButton* b : {&m_modify, &m_update, &m_remove, &m_repair})
        b->SetClickHdl(Link::Create<&MaintenancePage::ChoiceHdl>(this));
    if (noSubmodules)
        m_modify.Enable(FALSE);
    // Mode 3 offers no update: two of the heading lines are hidden and the update button is
    // disabled.
    if (mode == 3)
    {
        m_head3.Hide();
        m_head4.Hide();
        m_update.Enable(FALSE);
    }
    ReplaceFirst(m_head2, "%1", scriptDir);
    // Without a focused choice the keyboard could choose none.
    for (ImageButton* b : {&m_modify, &m_update, &m_remove, &m_repair})
        if (b->IsEnabled())
        {
            // The search has to follow the Enable calls above. With noSubmodules and mode 3 the
            // first two buttons are off and m_remove takes the focus; nothing here disables that
            // one, so a button is always found.
            b->GrabFocus();
            break;
        }
    SetText(title + ResString(ResId(SRID_TITLESUFFIX)));
}

MaintenancePage::~MaintenancePage() = default;

LONG MaintenancePage::ChoiceHdl(Button* button)
{
    const ULONG event = button == &m_modify   ? SETUP_EVENT_MODIFY
                        : button == &m_update ? SETUP_EVENT_UPDATEFROMPATH
                        : button == &m_remove ? SETUP_EVENT_REMOVE
                                              : SETUP_EVENT_REPAIR;
    // Posted rather than called, so the click handler returns before the event is handled.
    Application::PostUserEvent(event);
    return 0;
}

BOOL MaintenancePage::Close()
{
    Application::PostUserEvent(SETUP_EVENT_QUIT);
    return TRUE;
}

void MaintenancePage::KeyInput(const KeyEvent& event)
{
    // The close keys go through Close, so they end in the same SETUP_EVENT_QUIT as closing the
    // page.
    if (IsPageCloseKey(event))
        Close();
    else
        Window::KeyInput(event);
}
