// The two pages on which the user chooses what the installer does: the installation type of a
// fresh installation, and the maintenance of an installed one. Each choice posts a user event.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/FixedImage.h"
#include "gui/controls/ImageButton.h"
#include "setup/ui/SetupRecord.h"
#include "tools/text/String.h"

class KeyEvent;

// Megabytes with one truncated decimal and a decimal comma: "1,5".
String FormatMegabytes(ULONG bytes);

// Escape without Shift, Ctrl or Alt, or Ctrl+period: the keys that close a page.
BOOL IsPageCloseKey(const KeyEvent& event);

class InstallTypePage : private SetupRecord, public ModelessDialog
{
public:
    InstallTypePage(Window* parent, const String& title, BOOL choices, BOOL minimalPossible, BOOL server,
                    ULONG minimalSize, ULONG defaultSize, ULONG workstationSize, ULONG reserve);
    ~InstallTypePage() override;

    BOOL Close() override;
    void KeyInput(const KeyEvent& event) override;

    FixedIcon m_icon;
    FixedText m_head1, m_head2;
    ImageButton m_standard;
    FixedText m_standardLabel, m_standardText, m_standardSize;
    ImageButton m_custom;
    FixedText m_customLabel, m_customText1, m_customText2, m_customText3;
    ImageButton m_minimal;
    FixedText m_minimalLabel, m_minimalText1, m_minimalText2, m_minimalSize;
    ImageButton m_workstation;
    FixedText m_workstationLabel, m_workstationText1, m_workstationText2, m_workstationSize;

private:
    LONG ChoiceHdl(Button* button);
};

class MaintenancePage : private SetupRecord, public ModelessDialog
{
public:
    MaintenancePage(Window* parent, const String& title, LONG mode, const String& scriptDir,
                    BOOL noSubmodules);
    ~MaintenancePage() override;

    BOOL Close() override;
    void KeyInput(const KeyEvent& event) override;

    FixedIcon m_icon;
    FixedText m_head1, m_head2, m_head3, m_head4;
    ImageButton m_modify;
    FixedText m_modify1, m_modify2, m_modify3;
    ImageButton m_update;
    FixedText m_update1, m_update2, m_update3;
    ImageButton m_remove;
    FixedText m_remove1, m_remove2, m_remove3;
    ImageButton m_repair;
    FixedText m_repair1, m_repair2, m_repair3;

private:
    LONG ChoiceHdl(Button* button);
};
