/*
 * Builds the controls once, in the constructor, and reuses them for each run. Execute loads the
 * stored answers and offers into the controls, runs the modal loop and, for a result of 1, reads
 * the controls back and applies the printer choices. Meanwhile ClickHdl and ModifyHdl keep the
 * entry fields and the OK button in step with the chosen radio buttons. Setup changes go to a
 * temporary printer that lives at most until Execute returns. A printer must be set before
 * Execute, and it must be idle.
 */
#include "gui/dialogs/PrintDialog.h"

#include "gui/base/System.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/format/NumericField.h"
#include "gui/dialogs/Printer.h"
#include "gui/dialogs/PrinterSetupDialog.h"
#include "os2/pm/WinGeometry.h"

#include <algorithm>

namespace
{
// Sets the limits twice, as Min/Max and as First/Last, so that both pairs agree. Execute repeats
// this for the page fields when it narrows them to the caller's page limits.
void SetUpNumber(NumericField* f, LONG min, LONG max)
{
    f->SetStrictFormat(TRUE);
    f->SetDecimalDigits(0);
    f->SetMin(min);
    f->SetMax(max);
    f->SetFirst(min);
    f->SetLast(max);
}
} // namespace

PrintDialog::PrintDialog(Window* parent, WinBits style) : SystemDialog(WINDOW_PRINTDIALOG, parent, style)
{
    Build();
}

PrintDialog::PrintDialog(Window* parent, const ResId& id)
    : SystemDialog(parent, WithClassType(id, WINDOW_PRINTDIALOG))
{
    Build();
}

// The printer and a setup dialog handed in by the caller are not deleted here; only the controls
// made in Build and a leftover setup copy are.
PrintDialog::~PrintDialog()
{
    delete m_optionsPrinter;
    for (Window* w : std::initializer_list<Window*>{
             m_all,          m_selection, m_rangeButton, m_rangeEdit,   m_fromLabel,
             m_from,         m_toLabel,   m_to,          m_rangeGroup,  m_printerChoice,
             m_fileChoice,   m_fileEdit,  m_copiesLabel, m_copiesField, m_collateBox,
             m_optionsGroup, m_ok,        m_cancel,      m_setup,       m_help})
        delete w;
}

// The order of creation matters: WB_GROUP on m_all opens the range choices and WB_GROUP on
// m_printerChoice opens the printer or file choices. A radio button created on the wrong side of
// such a control would join the wrong group.
void PrintDialog::Build()
{
    // All positions below are in MAP_APPFONT units, so the layout grows with the application font.
    const MapMode appFont(MAP_APPFONT);
    auto px = [&](LONG x, LONG y) { return LogicToPixel(Size(x, y), appFont); };
    auto place = [&](Window* w, LONG x, LONG y, LONG cx, LONG cy)
    {
        // px converts extents, so a position passes through it as a Size and becomes a Point
        // afterwards.
        const Size at = px(x, y);
        w->SetPosSizePixel(Point(at.Width(), at.Height()), px(cx, cy));
    };
    SetOutputSizePixel(px(205, 132));
    ImplSetNoChildList(TRUE);
    m_all = new RadioButton(this, WB_GROUP | WB_TABSTOP);
    m_selection = new RadioButton(this);
    m_rangeButton = new RadioButton(this);
    m_rangeEdit = new Edit(this, static_cast<WinBits>(0x0101));
    m_fromLabel = new FixedText(this);
    m_from = new NumericField(this, static_cast<WinBits>(0x4C01));
    m_toLabel = new FixedText(this);
    m_to = new NumericField(this, static_cast<WinBits>(0x4C01));
    m_rangeGroup = new GroupBox(this);
    m_printerChoice = new RadioButton(this, WB_GROUP | WB_TABSTOP);
    m_fileChoice = new RadioButton(this);
    m_fileEdit = new Edit(this, static_cast<WinBits>(0x0101));
    m_copiesLabel = new FixedText(this, WB_GROUP);
    m_copiesField = new NumericField(this, static_cast<WinBits>(0x4C01));
    m_collateBox = new CheckBox(this, WB_GROUP | WB_TABSTOP);
    m_optionsGroup = new GroupBox(this);
    m_ok = new OKButton(this, WB_GROUP | WB_TABSTOP | WB_DEFBUTTON);
    m_cancel = new CancelButton(this);
    m_setup = new PushButton(this);
    m_help = new HelpButton(this);
    ImplSetNoChildList(FALSE);
    // Group boxes are drawn under the controls they hold (their place in the z-order, not in
    // the tab order, which only the tab stops make).
    WinSetWindowPos(Sysdepen::GethWnd(*m_rangeGroup), HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    WinSetWindowPos(Sysdepen::GethWnd(*m_optionsGroup), HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    place(m_all, 10, 15, 50, 11);
    place(m_selection, 10, 27, 50, 11);
    place(m_rangeButton, 10, 39, 50, 11);
    // This edit spans x 61 to 130 at y 38 and so lies over the To field, which spans 85 to 130 at
    // the same height. Execute shows at most one of the two.
    place(m_rangeEdit, 61, 38, 69, 12);
    place(m_fromLabel, 65, 26, 18, 10);
    place(m_from, 85, 23, 45, 12);
    place(m_toLabel, 65, 41, 18, 10);
    place(m_to, 85, 38, 45, 12);
    place(m_rangeGroup, 5, 5, 130, 50);
    place(m_printerChoice, 10, 70, 120, 11);
    place(m_fileChoice, 10, 82, 30, 11);
    place(m_fileEdit, 42, 81, 88, 12);
    place(m_copiesLabel, 10, 100, 30, 10);
    place(m_copiesField, 42, 97, 35, 12);
    place(m_collateBox, 10, 110, 115, 11);
    place(m_optionsGroup, 5, 60, 130, 67);
    place(m_ok, 143, 8, 57, 15);
    place(m_cancel, 143, 26, 57, 15);
    place(m_setup, 143, 44, 57, 15);
    place(m_help, 143, 62, 57, 15);
    // m_printerChoice gets no text in this block, because Execute labels it with the printer's
    // name on each run.
    SetText(String(GetLanguageText(26)));
    m_rangeGroup->SetText(String(GetLanguageText(27)));
    m_all->SetText(String(GetLanguageText(28)));
    m_selection->SetText(String(GetLanguageText(29)));
    m_rangeButton->SetText(String(GetLanguageText(30)));
    m_fromLabel->SetText(String(GetLanguageText(31)));
    m_toLabel->SetText(String(GetLanguageText(32)));
    m_optionsGroup->SetText(String(GetLanguageText(33)));
    m_fileChoice->SetText(String(GetLanguageText(34)));
    m_copiesLabel->SetText(String(GetLanguageText(35)));
    m_collateBox->SetText(String(GetLanguageText(36)));
    m_setup->SetText(String(GetLanguageText(37)));
    // The upper limit is the largest USHORT, so the casts in ReadAnswers lose nothing.
    SetUpNumber(m_from, 1, 0xFFFF);
    SetUpNumber(m_to, 1, 0xFFFF);
    SetUpNumber(m_copiesField, 1, 9999);
    const Link click = Link::Create<&PrintDialog::ClickHdl>(this);
    for (Button* b : std::initializer_list<Button*>{m_all, m_selection, m_rangeButton, m_printerChoice,
                                                    m_fileChoice, m_ok, m_setup})
        b->SetClickHdl(click);
    const Link modify = Link::Create<&PrintDialog::ModifyHdl>(this);
    for (Edit* e : std::initializer_list<Edit*>{m_rangeEdit, m_from, m_to, m_fileEdit})
        e->SetModifyHdl(modify);
    for (Window* w : std::initializer_list<Window*>{
             m_all,          m_selection, m_rangeButton, m_rangeEdit,   m_fromLabel,
             m_from,         m_toLabel,   m_to,          m_rangeGroup,  m_printerChoice,
             m_fileChoice,   m_fileEdit,  m_copiesLabel, m_copiesField, m_collateBox,
             m_optionsGroup, m_ok,        m_cancel,      m_setup,       m_help})
        w->Show();
}

// A result of 0 keeps the dialog open; with no handler set, the click is accepted.
LONG PrintDialog::OK()
{
    return m_okHdl.IsSet() ? m_okHdl.Call(this) : 1;
}

void PrintDialog::SetPageFieldsEnabled(BOOL on)
{
    m_fromLabel->Enable(on);
    m_from->Enable(on);
    m_toLabel->Enable(on);
    m_to->Enable(on);
}

// From and To count as a pair: with "3" in From and nothing in To, OK stays disabled. Any other
// edit is judged by its own text alone.
void PrintDialog::CheckOK(Edit* edit)
{
    if (edit == m_from || edit == m_to)
        m_ok->Enable(m_from->GetText().Len() && m_to->GetText().Len());
    else
        m_ok->Enable(edit->GetText().Len() != 0);
}

LONG PrintDialog::ModifyHdl(Edit* edit)
{
    CheckOK(edit);
    return 0;
}

// Copies the state of the controls into the answer fields. It runs once for the OK hook and again
// in Execute after the dialog has closed. If neither All nor Selection is checked, the range
// button is taken as chosen.
void PrintDialog::ReadAnswers()
{
    if (m_all->IsChecked())
        m_range = PRINT_ALL;
    else if (m_selection->IsChecked())
        m_range = PRINT_SELECTION;
    else if (m_rangeTextOffered)
    {
        // The page numbers keep their earlier values in this case, since the text alone is the
        // answer.
        m_range = PRINT_RANGETEXT;
        m_rangeText = m_rangeEdit->GetText();
    }
    else
    {
        m_range = PRINT_PAGES;
        m_firstPage = static_cast<USHORT>(m_from->GetValue());
        m_lastPage = static_cast<USHORT>(m_to->GetValue());
        // Pages given by number are also stored as text, so 3 and 7 give "3-7" and GetRangeText
        // works for both kinds of range.
        m_rangeText = String();
        m_rangeText += m_firstPage;
        m_rangeText += "-";
        m_rangeText += m_lastPage;
    }
    m_copies = static_cast<USHORT>(m_copiesField->GetValue());
    m_collate = m_collateBox->IsChecked() ? 1 : 0;
}

// One handler serves all the connected buttons and tells them apart by pointer.
LONG PrintDialog::ClickHdl(Window* button)
{
    if (button == m_all || button == m_selection)
    {
        // These choices need no typed entry, so OK is available at once, even if an empty page
        // field had disabled it.
        m_ok->Enable();
        if (m_rangeTextOffered)
            m_rangeEdit->Disable();
        else if (m_pagesOffered)
            SetPageFieldsEnabled(FALSE);
    }
    else if (button == m_rangeButton)
    {
        // Text entry wins over the page fields when both are offered, in the same way as in
        // Execute and ReadAnswers.
        if (m_rangeTextOffered)
        {
            m_rangeEdit->Enable();
            m_rangeEdit->GrabFocus();
            CheckOK(m_rangeEdit);
        }
        else if (m_pagesOffered)
        {
            SetPageFieldsEnabled(TRUE);
            m_from->GrabFocus();
            CheckOK(m_from);
        }
    }
    else if (button == m_printerChoice)
    {
        m_fileEdit->Disable();
        m_ok->Enable();
    }
    else if (button == m_fileChoice)
    {
        m_fileEdit->Enable();
        CheckOK(m_fileEdit);
    }
    else if (button == m_ok)
    {
        // The answers change only when the dialog ends with them.
        const PrintRange range = m_range;
        const String text = m_rangeText;
        const USHORT first = m_firstPage, last = m_lastPage, copies = m_copies;
        const BYTE collate = m_collate;
        // The answers are stored before OK() is called, so that a handler can check them through
        // the getters.
        ReadAnswers();
        if (OK())
            EndDialog(1);
        // The old values return even when the dialog is ending. Execute reads the controls again
        // for a result of 1, so a refused OK followed by Cancel leaves no trace.
        m_range = range;
        m_rangeText = text;
        m_firstPage = first;
        m_lastPage = last;
        m_copies = copies;
        m_collate = collate;
    }
    else if (button == m_setup && m_printer && m_setupDialog)
    {
        // The copy is made on the first click and kept, so a second visit to Setup goes on from
        // the choices of the first.
        if (!m_optionsPrinter)
        {
            m_optionsPrinter = new Printer(m_printer->GetName());
            m_optionsPrinter->SetJobSetup(m_printer->GetJobSetup());
        }
        // The setup dialog may belong to the caller, so it gets its own printer back after the
        // run.
        Printer* before = m_setupDialog->GetPrinter();
        m_setupDialog->SetPrinter(m_optionsPrinter);
        m_setupDialog->SetPosPixel(OutputToScreenPixel(Point(20, 20)));
        m_setupDialog->Execute();
        m_setupDialog->SetPrinter(before);
        m_printerChoice->SetText(PrinterDisplayName(m_optionsPrinter->GetName()));
    }
    return 0;
}

// Returns 0 without showing anything when there is no printer or it is busy with a job. Otherwise
// it returns the result of the modal loop.
SHORT PrintDialog::Execute()
{
    if (!m_printer || m_printer->IsJobActive() || m_printer->IsPrinting())
        return 0;
    // Remembers that the setup dialog was made here, since only then may it be deleted at the end.
    PrinterSetupDialog* own = nullptr;
    if (!m_setupDialog)
        m_setupDialog = own =
            new PrinterSetupDialog(this, static_cast<WinBits>(IsLULook() ? 0x0024 : 0x0020));
    m_all->Enable(m_allOffered);
    m_all->Check(m_range == PRINT_ALL);
    m_selection->Enable(m_selectionOffered);
    m_selection->Check(m_range == PRINT_SELECTION);
    m_rangeButton->Enable(m_pagesOffered || m_rangeTextOffered);
    // Page fields appear only if range text is not offered too, because the two share the same
    // place.
    const bool pages = m_pagesOffered && !m_rangeTextOffered;
    for (Window* w : std::initializer_list<Window*>{m_fromLabel, m_from, m_toLabel, m_to})
        if (pages)
            w->Show();
        else
            w->Hide();
    if (pages)
    {
        for (NumericField* f : {m_from, m_to})
        {
            f->SetMin(m_minPage);
            f->SetMax(m_maxPage);
            f->SetFirst(m_minPage);
            f->SetLast(m_maxPage);
        }
        // Page 0 means that no page is preset. The field is left blank, and while the range is
        // PRINT_PAGES, CheckOK keeps OK disabled until both fields are filled.
        if (m_firstPage)
            m_from->SetValue(m_firstPage);
        else
            m_from->SetText(String());
        if (m_lastPage)
            m_to->SetValue(m_lastPage);
        else
            m_to->SetText(String());
        SetPageFieldsEnabled(m_range == PRINT_PAGES);
        if (m_range == PRINT_PAGES)
        {
            m_rangeButton->Check();
            m_from->GrabFocus();
            CheckOK(m_from);
        }
    }
    if (m_rangeTextOffered)
    {
        m_rangeEdit->Show();
        m_rangeEdit->SetText(m_rangeText);
        // PRINT_PAGES also selects the text edit here: a range read earlier from the number fields
        // left its text in m_rangeText, so it can be shown.
        if (m_range == PRINT_PAGES || m_range == PRINT_RANGETEXT)
        {
            m_rangeButton->Check();
            m_rangeEdit->Enable();
            m_rangeEdit->GrabFocus();
            CheckOK(m_rangeEdit);
        }
        else
            m_rangeEdit->Disable();
    }
    else
        m_rangeEdit->Hide();
    m_printerChoice->SetText(PrinterDisplayName(m_printer->GetName()));
    m_fileEdit->SetText(m_printer->GetPrintFile());
    m_fileEdit->Enable(m_printer->IsPrintFileEnabled());
    m_fileChoice->Check(m_printer->IsPrintFileEnabled());
    m_printerChoice->Check(!m_printer->IsPrintFileEnabled());
    m_copiesField->SetValue(m_copies);
    m_collateBox->Enable(m_collateOffered);
    m_collateBox->Check(m_collate);
    if (GetHelpId())
        m_help->Show();
    else
        m_help->Hide();
    Window* const buttons[4] = {m_ok, m_cancel, m_setup, m_help};
    // The last argument is the lowest button on show: Help if it is visible, otherwise Setup just
    // above it.
    PlaceAddedChildren(*this, buttons, m_help->IsVisible() ? static_cast<Window&>(*m_help) : *m_setup);
    const SHORT result = ModalDialog::Execute();
    if (result == 1)
    {
        if (m_optionsPrinter)
        {
            // The printer has to be switched first, because SetJobSetup refuses a setup whose
            // device or driver name differs from the printer's own.
            if (m_optionsPrinter->GetName() != m_printer->GetName())
                m_printer->SelectPrinter(m_optionsPrinter->GetName());
            m_printer->SetJobSetup(m_optionsPrinter->GetJobSetup());
        }
        // Needed although ClickHdl has already read the controls, since it put the old answers
        // back.
        ReadAnswers();
        // The file name is stored even when the printer is chosen, so the next run shows it again.
        m_printer->SetPrintFile(m_fileEdit->GetText(), m_fileChoice->IsChecked());
    }
    if (own)
    {
        delete own;
        // Cleared so that the next Execute makes a new setup dialog and does not use the deleted
        // one.
        m_setupDialog = nullptr;
    }
    // After Cancel this discards everything chosen in Setup, and the real printer has not been
    // touched.
    delete m_optionsPrinter;
    m_optionsPrinter = nullptr;
    return result;
}
