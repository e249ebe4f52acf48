/*
 * Asks for the user's name, initials and address and hands them out converted to code page 850.
 * The constructor builds the controls from the dialog's resource and picks one of two address
 * layouts; while names are typed, a handler keeps the initials in step. The getters read the
 * controls directly, so the dialog object must still exist when they are called. The constructor
 * and AddressField each ask for the layout, and both have to get the same answer for the visible
 * fields to be the ones read.
 */
#include "setup/ui/UserDataDialog.h"

#include "gui/app/MessBox.h"
#include "gui/base/ResReaders.h"
#include "setup/ui/SetupIds.h"
#include "tools/intl/NationalSettings.h"

namespace
{
inline constexpr USHORT kLanguageUs = 1033;
inline constexpr USHORT SRID_US_LINE1 = 94;
inline constexpr USHORT SRID_US_LINE2 = 95;
inline constexpr int kAddressFields = 12;

bool IsUsLayout()
{
    return GetSystemFormatLanguage(0xFFFF) == kLanguageUs;
}

// Takes its text by value, so the conversion works on a copy.
String ToPc850(String text)
{
    text.Convert(CHARSET_SYSTEM, CHARSET_IBMPC_850);
    return text;
}
} // namespace

String EscapeAddressField(const String& text)
{
    String escaped;
    const char* s = text.GetStr();
    for (USHORT i = 0; i < text.Len(); ++i)
    {
        // For example, A#1\B becomes A\#1\\B, so a '#' without a backslash before it can only be a
        // separator.
        if (s[i] == '\\' || s[i] == '#')
            escaped += '\\';
        escaped += s[i];
    }
    return escaped;
}

// SetupRecord is the first base, so the record is open before ModalDialog and the controls look
// for theirs. Members are built in the order the header declares them, whatever the order of this
// list.
UserDataDialog::UserDataDialog(Window* parent, const String& title)
    : SetupRecord(SRID_DLG_USERDATA, WINDOW_MODALDIALOG), ModalDialog(parent, ResId(SRID_DLG_USERDATA)),
      m_label10(this, ResId(10)), m_edit11(this, ResId(11)), m_label12(this, ResId(12)),
      m_firstName(this, ResId(13)), m_name(this, ResId(14)), m_userId(this, ResId(15)),
      m_label16(this, ResId(16)), m_edit17(this, ResId(17)), m_label18(this, ResId(18)),
      m_edit19(this, ResId(19)), m_edit20(this, ResId(20)), m_edit21(this, ResId(21)),
      m_edit90(this, ResId(90)), m_label22(this, ResId(22)), m_edit23(this, ResId(23)),
      m_edit91(this, ResId(91)), m_edit92(this, ResId(92)), m_edit93(this, ResId(93)),
      m_label24(this, ResId(24)), m_edit25(this, ResId(25)), m_edit26(this, ResId(26)),
      m_label27(this, ResId(27)), m_edit28(this, ResId(28)), m_label29(this, ResId(29)),
      m_edit30(this, ResId(30)), m_label31(this, ResId(31)), m_edit32(this, ResId(32)),
      m_label33(this, ResId(33)), m_edit34(this, ResId(34)), m_frame(this, ResId(35)), m_ok(this, ResId(40)),
      m_cancel(this, ResId(41)), m_info(this, ResId(42))
{
    // Four fields give way to four others and two labels change. The label texts are read before
    // ReleaseRecord, while the dialog's record is still open.
    if (IsUsLayout())
    {
        for (Edit* edit : {&m_edit21, &m_edit19, &m_edit20, &m_edit23})
            edit->Hide();
        for (Edit* edit : {&m_edit90, &m_edit93, &m_edit92, &m_edit91})
            edit->Show();
        m_label18.SetText(ResString(ResId(SRID_US_LINE1)));
        m_label22.SetText(ResString(ResId(SRID_US_LINE2)));
    }
    ReleaseRecord();
    m_edit11.GrabFocus();
    m_firstName.SetModifyHdl(Link::Create<&UserDataDialog::NameModifyHdl>(this));
    m_name.SetModifyHdl(Link::Create<&UserDataDialog::NameModifyHdl>(this));
    m_info.SetClickHdl(Link::Create<&UserDataDialog::InfoHdl>(this));
    SetText(title + ResString(ResId(SRID_TITLESUFFIX)));

    // Centred over the parent; a dialog larger than its parent keeps the parent's edge.
    if (parent)
    {
        const Size parentSize = parent->GetSizePixel();
        const Size size = GetSizePixel();
        // With a parent 800 wide, a dialog of 500 moves right by 150; one of 900 gives -50, which
        // is skipped, so it starts at the parent's left edge.
        const LONG dx = (parentSize.Width() - size.Width()) / 2;
        const LONG dy = (parentSize.Height() - size.Height()) / 2;
        Point pos = parent->GetPosPixel();
        if (dx > 0)
            pos.X() += dx;
        if (dy > 0)
            pos.Y() += dy;
        SetPosPixel(pos);
    }
}

// Puts the first letter of the changed name into its place in the id: position 0 for the first
// name, 1 for the other. The id is padded to two characters first, so that both positions exist.
// From an empty id, "Anna" gives "A " and then "Berg" gives "AB"; characters after the second are
// kept.
LONG UserDataDialog::NameModifyHdl(Edit* edit)
{
    String id = m_userId.GetText();
    if (id.Len() == 0)
        id = String("  ");
    else if (id.Len() == 1)
        id += ' ';
    const USHORT index = edit == &m_firstName ? 0 : 1;
    const String name = edit->GetText();
    // An emptied name leaves a blank, not a cut in the id.
    const char initial = name.Len() ? name.GetStr()[0] : ' ';
    id[index] = initial;
    m_userId.SetText(id);
    return 0;
}

LONG UserDataDialog::InfoHdl(Button*)
{
    InfoBox(this, ResId(SRID_BOX_USERDATAINFO)).Execute();
    m_edit11.GrabFocus();
    return 0;
}

// The index must be 0 to 11; it is not checked. The order is that of the address line, not of the
// screen: the field at index 11 stands among the earlier controls in the dialog.
const Edit* UserDataDialog::AddressField(int index) const
{
    const bool us = IsUsLayout();
    const Edit* const fields[kAddressFields] = {&m_edit11,
                                                &m_edit17,
                                                us ? &m_edit93 : &m_edit19,
                                                us ? &m_edit92 : &m_edit20,
                                                us ? &m_edit90 : &m_edit21,
                                                &m_edit25,
                                                &m_edit26,
                                                &m_edit28,
                                                &m_edit30,
                                                &m_edit32,
                                                &m_edit34,
                                                us ? &m_edit91 : &m_edit23};
    return fields[index];
}

// Empty fields keep their place, so the line always has eleven separators and a reader can tell a
// field by its position. Escaping comes before joining, or the separators would be escaped as
// well.
String UserDataDialog::GetAddress() const
{
    String line;
    for (int i = 0; i < kAddressFields; ++i)
    {
        if (i)
            line += '#';
        line += EscapeAddressField(AddressField(i)->GetText());
    }
    return ToPc850(line);
}

String UserDataDialog::GetFirstName() const
{
    return ToPc850(m_firstName.GetText());
}

String UserDataDialog::GetName() const
{
    return ToPc850(m_name.GetText());
}

String UserDataDialog::GetUserId() const
{
    return ToPc850(m_userId.GetText());
}
