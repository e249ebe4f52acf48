/*
 * Lets the user pick a printer from the system's list and edit its job settings, and applies both
 * to the dialog's printer when the dialog ends with 1. Execute fills the list, places windows
 * added by the application and runs the dialog; it needs m_printer to be set and idle. List
 * entries carry the printer's index, because the text shown may differ from the real name. The
 * Options button works on a separate printer, kept between clicks, so its changes reach m_printer
 * after confirmation and are dropped on cancel.
 */
#include "gui/dialogs/PrinterSetupDialog.h"

#include "gui/base/System.h"
#include "gui/controls/Button.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ListBox.h"
#include "gui/dialogs/Printer.h"
#include "os2/pm/WinGeometry.h"

#include <algorithm>
#include <cstdint>

// Turns each line break into one space so that the name fits on one line: "A\r\nB" becomes "A B",
// with the pair counted as a single break.
String PrinterDisplayName(const String& name)
{
    String out;
    for (USHORT i = 0; i < name.Len(); ++i)
    {
        const char c = name[i];
        if (c == '\r' || c == '\n')
        {
            if (c == '\r' && i + 1 < name.Len() && name[i + 1] == '\n')
                ++i;
            out += ' ';
        }
        else
            out += c;
    }
    return out;
}

void PlaceAddedChildren(Window& dialog, Window* const (&buttons)[4], const Window& last)
{
    const USHORT children = dialog.GetChildCount();
    if (!children)
        return;
    LONG width = 0;
    // Hidden children count towards the width too, although they get no place below.
    for (USHORT i = 0; i < children; ++i)
        width = std::max(width, dialog.GetTextSize(dialog.GetChild(i)->GetText()).Width() + 12);
    const Size button = buttons[0]->GetSizePixel();
    if (width > button.Width())
    {
        const Size size = dialog.GetOutputSizePixel();
        // The dialog grows by as much as the buttons: with buttons of 100 and a widest text of
        // 120, the width is 132 and the dialog gains 32. On a later run the buttons are already
        // that wide, so nothing is added again.
        dialog.SetOutputSizePixel(Size(size.Width() + width - button.Width(), size.Height()));
        for (Window* b : buttons)
            b->SetSizePixel(Size(width, button.Height()));
    }
    // The distance from the first button to the second is reused, so the added windows continue
    // the column at the same spacing. Hidden ones leave no gap.
    const LONG step = buttons[1]->GetPosPixel().Y() - buttons[0]->GetPosPixel().Y();
    Point pos = last.GetPosPixel();
    const Size size = buttons[0]->GetSizePixel();
    for (USHORT i = 0; i < children; ++i)
    {
        Window* child = dialog.GetChild(i);
        if (!child->IsVisible())
            continue;
        pos.Y() += step;
        child->SetPosSizePixel(pos, size);
    }
}

PrinterSetupDialog::PrinterSetupDialog(Window* parent, WinBits style)
    : SystemDialog(WINDOW_PRINTERSETUPDIALOG, parent, style)
{
    Build();
}

PrinterSetupDialog::PrinterSetupDialog(Window* parent, const ResId& id)
    : SystemDialog(parent, WithClassType(id, WINDOW_PRINTERSETUPDIALOG))
{
    Build();
}

PrinterSetupDialog::~PrinterSetupDialog()
{
    delete m_optionsPrinter;
    delete m_help;
    delete m_options;
    delete m_cancel;
    delete m_ok;
    delete m_group;
    delete m_list;
}

void PrinterSetupDialog::Build()
{
    const MapMode appFont(MAP_APPFONT);
    auto px = [&](LONG x, LONG y) { return LogicToPixel(Size(x, y), appFont); };
    auto at = [&](LONG x, LONG y)
    {
        const Size s = px(x, y);
        return Point(s.Width(), s.Height());
    };
    SetOutputSizePixel(px(225, 105));
    // The dialog's own controls stay out of its child list.
    ImplSetNoChildList(TRUE);
    m_list = new ListBox(this, static_cast<WinBits>(0x0101));
    m_group = new GroupBox(this);
    m_ok = new OKButton(this, WB_GROUP | WB_TABSTOP | WB_DEFBUTTON);
    m_cancel = new CancelButton(this);
    m_options = new PushButton(this);
    m_help = new HelpButton(this);
    ImplSetNoChildList(FALSE);
    // Group boxes are drawn under the controls they hold (their place in the z-order, not in
    // the tab order, which only the tab stops make).
    WinSetWindowPos(Sysdepen::GethWnd(*m_group), HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    m_group->SetPosSizePixel(at(5, 5), px(155, 95));
    m_list->SetPosSizePixel(at(10, 15), px(145, 80));
    m_ok->SetPosSizePixel(at(170, 8), px(50, 15));
    m_cancel->SetPosSizePixel(at(170, 26), px(50, 15));
    m_options->SetPosSizePixel(at(170, 44), px(50, 15));
    m_help->SetPosSizePixel(at(170, 62), px(50, 15));
    SetText(String(GetLanguageText(SYSDLG_TEXT_PRINTEROPTIONS)));
    m_group->SetText(String(GetLanguageText(SYSDLG_TEXT_PRINTER)));
    m_options->SetText(String(GetLanguageText(SYSDLG_TEXT_OPTIONS)));
    m_list->SetDoubleClickHdl(Link::Create<&PrinterSetupDialog::DoubleClickHdl>(this));
    m_options->SetClickHdl(Link::Create<&PrinterSetupDialog::OptionsHdl>(this));
    m_list->Show();
    m_group->Show();
    m_ok->Show();
    m_cancel->Show();
    m_options->Show();
    m_help->Show();
}

String PrinterSetupDialog::ChosenName() const
{
    const USHORT pos = m_list->GetSelectEntryPos();
    if (pos == LISTBOX_ENTRY_NOTFOUND)
        return String();
    // The stored index leads back to the real name, whatever the entry's text or position. Without
    // a selection the result is an empty string.
    const auto index = static_cast<USHORT>(reinterpret_cast<std::uintptr_t>(m_list->GetEntryData(pos)));
    return System::GetPrinterName(index);
}

LONG PrinterSetupDialog::DoubleClickHdl(void*)
{
    // Ends with 1, the result that Execute treats as confirmed.
    EndDialog(1);
    return 0;
}

LONG PrinterSetupDialog::OptionsHdl(void*)
{
    if (!m_printer)
        return 0;
    const String chosen = ChosenName();
    if (!m_optionsPrinter)
    {
        if (chosen == m_printer->GetName())
        {
            // The driver's dialog starts from the printer's present settings.
            m_optionsPrinter = new Printer(chosen);
            m_optionsPrinter->SetJobSetup(m_printer->GetJobSetup());
        }
        else
            m_optionsPrinter = new Printer(chosen);
    }
    else if (m_optionsPrinter->GetName() != chosen)
        m_optionsPrinter->SelectPrinter(chosen);
    m_optionsPrinter->Setup();
    return 0;
}

SHORT PrinterSetupDialog::Execute()
{
    if (!m_printer || m_printer->IsJobActive() || m_printer->IsPrinting())
        return 0;
    // With at most one printer and no added windows there is nothing to choose, so the driver's
    // dialog opens directly and the result is 1 whatever Setup answers.
    if (System::GetPrinterCount() < 2 && GetChildCount() == 0)
    {
        m_printer->Setup();
        return 1;
    }
    m_list->Clear();
    const USHORT count = System::GetPrinterCount();
    for (USHORT i = 0; i < count; ++i)
    {
        const String name = System::GetPrinterName(i);
        const USHORT pos = m_list->InsertEntry(PrinterDisplayName(name));
        // Uses the position InsertEntry returned, not i, so the index stays with its entry
        // wherever the list puts it.
        m_list->SetEntryData(pos, reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)));
        if (name == m_printer->GetName())
            m_list->SelectEntryPos(pos);
    }
    if (GetHelpId())
        m_help->Show();
    else
        m_help->Hide();
    // The application's own windows go under the buttons, as wide as the widest of their texts.
    Window* const buttons[4] = {m_ok, m_cancel, m_options, m_help};
    // Must follow the showing or hiding of the Help button, whose visibility decides where the
    // added windows begin.
    PlaceAddedChildren(*this, buttons, m_help->IsVisible() ? static_cast<Window&>(*m_help) : *m_options);
    const SHORT result = ModalDialog::Execute();
    if (result == 1)
    {
        const String chosen = ChosenName();
        // The printer is selected before the job setup is set, so that the edited settings go to
        // the newly chosen printer.
        if (chosen.Len() && chosen != m_printer->GetName())
            m_printer->SelectPrinter(chosen);
        // Options edited for one printer are ignored if another was chosen afterwards.
        if (m_optionsPrinter && m_optionsPrinter->GetName() == chosen)
            m_printer->SetJobSetup(m_optionsPrinter->GetJobSetup());
    }
    delete m_optionsPrinter;
    m_optionsPrinter = nullptr;
    return result;
}
