// The user's name and address, asked for once in a run when a path names one of the user
// macros. The answers come out as the installed files receive them: in IBM PC 850, the address
// as one line of twelve escaped fields.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "setup/ui/SetupRecord.h"
#include "tools/text/String.h"

// The text with a backslash before every backslash and every '#'.
String EscapeAddressField(const String& text);

class UserDataDialog : private SetupRecord, public ModalDialog
{
public:
    UserDataDialog(Window* parent, const String& title);

    String GetAddress() const;
    String GetFirstName() const;
    String GetName() const;
    String GetUserId() const;

    LONG NameModifyHdl(Edit* edit);
    LONG InfoHdl(Button*);

    FixedText m_label10;
    Edit m_edit11;
    FixedText m_label12;
    Edit m_firstName;
    Edit m_name;
    Edit m_userId;
    FixedText m_label16;
    Edit m_edit17;
    FixedText m_label18;
    Edit m_edit19, m_edit20, m_edit21, m_edit90;
    FixedText m_label22;
    Edit m_edit23, m_edit91, m_edit92, m_edit93;
    FixedText m_label24;
    Edit m_edit25, m_edit26;
    FixedText m_label27;
    Edit m_edit28;
    FixedText m_label29;
    Edit m_edit30;
    FixedText m_label31;
    Edit m_edit32;
    FixedText m_label33;
    Edit m_edit34;
    GroupBox m_frame;
    OKButton m_ok;
    CancelButton m_cancel;
    PushButton m_info;

private:
    // The address fields 1 to 12 in the layout the system's format language asks for.
    const Edit* AddressField(int index) const;
};
