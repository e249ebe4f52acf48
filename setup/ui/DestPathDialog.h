// The installation directory: the drives with their free space, the directory below the
// drive's root, and the space the chosen modules need. Only a path that passes the checks
// becomes the environment's installation directory.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/app/KeyEvent.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/FixedImage.h"
#include "gui/controls/ListBox.h"
#include "setup/ui/SetupRecord.h"
#include "tools/text/String.h"

class KoEnvironment;

// A letter selects the drive of that letter; a letter without a drive is swallowed.
class DriveListBox : public ListBox
{
public:
    DriveListBox(Window* parent, const ResId& id) : ListBox(parent, id) {}
    void KeyInput(const KeyEvent& event) override;
};

class DestPathDialog : private SetupRecord, public ModalDialog
{
public:
    DestPathDialog(Window* parent, KoEnvironment& env, const String& title, ULONG selectedSize, ULONG reserve,
                   ULONG systemSize, BOOL removable);
    ~DestPathDialog() override;

    // Lists the drives again, choosing one with room for the selection.
    void FillDrives();
    // The handler of OK: the path checked; the dialog ends with 1 when it passed.
    LONG CheckPath(Button*);
    // The handler of the browse button: the directory chooser from the drive and entry.
    LONG Browse(Button*);
    LONG OnDriveSelect(ListBox*);
    char GetDriveLetter() const { return m_drive; }

    FixedText m_head;
    DriveListBox m_drives;

private:
    char m_drive = 0;

public:
    FixedText m_dirLabel;
    Edit m_dir;
    PushButton m_browse;
    OKButton m_ok;
    CancelButton m_cancel;
    FixedText m_needLabel, m_need, m_withReserveLabel, m_withReserve, m_systemLabel, m_system;

private:
    // The entry and the drive letter from the environment's installation directory.
    void ShowInstallDir();
    BOOL Check();
    KoEnvironment& m_env;
    BYTE m_removable;
    ULONG m_selectedSize;
    ULONG m_reserve;
    ULONG m_systemSize;
};
