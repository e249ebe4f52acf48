// The print dialog: what to print (all, the selection, pages by number or as text), where (the
// printer or a file), how many copies and whether collated; Setup opens the printer setup
// dialog on a temporary copy of the printer, which the printer follows only after OK.
#pragma once

#include "gui/dialogs/SystemDialog.h"

// The setters and getters work on one set of fields, which hold the starting values before Execute
// and the user's answers after it. Execute carries the values and the offers to the controls, so
// both are set before the call. A result of 1 means that the answers are new; after any other
// result they are as the caller left them. The dialog owns its controls, while the printer and a
// setup dialog passed in stay with the caller and must outlive the run.
class CancelButton;
class CheckBox;
class Edit;
class FixedText;
class GroupBox;
class HelpButton;
class NumericField;
class OKButton;
class Printer;
class PrinterSetupDialog;
class PushButton;
class RadioButton;

inline constexpr SHORT WINDOW_PRINTDIALOG = 321;

using PrintRange = ULONG;
inline constexpr PrintRange PRINT_ALL = 0;
inline constexpr PrintRange PRINT_SELECTION = 1;
inline constexpr PrintRange PRINT_PAGES = 2;
// The range button yields this value when range text is offered, and PRINT_PAGES otherwise.
inline constexpr PrintRange PRINT_RANGETEXT = 3;

class PrintDialog : public SystemDialog
{
public:
    PrintDialog(Window* parent, WinBits style = 0);
    PrintDialog(Window* parent, const ResId& id);
    ~PrintDialog() override;

    SHORT Execute() override;
    // Called on a click on OK, with the user's answers readable through the getters. A non-zero
    // result closes the dialog.
    virtual LONG OK();

    void SetPrinter(Printer* printer) { m_printer = printer; }
    Printer* GetPrinter() const { return m_printer; }
    // Optional: with none set, Execute makes one for the run and deletes it afterwards.
    void SetSetupDialog(PrinterSetupDialog* dialog) { m_setupDialog = dialog; }
    void SetOKHdl(const Link& link) { m_okHdl = link; }
    void SetPrintRange(PrintRange range) { m_range = range; }
    PrintRange GetPrintRange() const { return m_range; }
    // Shown only if range text is offered; an answer in page numbers overwrites it.
    void SetRangeText(const String& text) { m_rangeText = text; }
    const String& GetRangeText() const { return m_rangeText; }
    // 0 leaves the From field blank.
    void SetFirstPage(USHORT page) { m_firstPage = page; }
    USHORT GetFirstPage() const { return m_firstPage; }
    void SetLastPage(USHORT page) { m_lastPage = page; }
    USHORT GetLastPage() const { return m_lastPage; }
    void SetMinPage(USHORT page) { m_minPage = page; }
    void SetMaxPage(USHORT page) { m_maxPage = page; }
    // Execute does not pass the copies or the collate choice to the printer; the caller reads them
    // and does so.
    void SetCopyCount(USHORT copies) { m_copies = copies; }
    USHORT GetCopyCount() const { return m_copies; }
    void EnableAll(BYTE on) { m_allOffered = on; }
    void EnableSelection(BYTE on) { m_selectionOffered = on; }
    // Has no visible effect while range text is offered as well.
    void EnablePageFields(BYTE on) { m_pagesOffered = on; }
    void EnableRangeText(BYTE on) { m_rangeTextOffered = on; }
    void EnableCollate(BYTE on) { m_collateOffered = on; }
    void SetCollate(BYTE on) { m_collate = on; }
    BOOL IsCollateChecked() const { return m_collate; }

    // The controls, for the program that drives the dialog.
    RadioButton* GetAllButton() const { return m_all; }
    RadioButton* GetSelectionButton() const { return m_selection; }
    RadioButton* GetRangeButton() const { return m_rangeButton; }
    Edit* GetRangeEdit() const { return m_rangeEdit; }
    NumericField* GetFromField() const { return m_from; }
    NumericField* GetToField() const { return m_to; }
    RadioButton* GetPrinterChoice() const { return m_printerChoice; }
    RadioButton* GetFileChoice() const { return m_fileChoice; }
    Edit* GetFileEdit() const { return m_fileEdit; }
    NumericField* GetCopiesField() const { return m_copiesField; }
    CheckBox* GetCollateBox() const { return m_collateBox; }
    OKButton* GetOKButton() const { return m_ok; }
    PushButton* GetSetupButton() const { return m_setup; }

private:
    void Build();
    void ReadAnswers();
    void CheckOK(Edit* edit);
    LONG ClickHdl(Window* button);
    LONG ModifyHdl(Edit* edit);
    void SetPageFieldsEnabled(BOOL on);

    // Exists only from the first click on Setup to the end of that Execute.
    Printer* m_optionsPrinter = nullptr;
    RadioButton* m_all = nullptr;
    RadioButton* m_selection = nullptr;
    RadioButton* m_rangeButton = nullptr;
    Edit* m_rangeEdit = nullptr;
    FixedText* m_fromLabel = nullptr;
    NumericField* m_from = nullptr;
    FixedText* m_toLabel = nullptr;
    NumericField* m_to = nullptr;
    GroupBox* m_rangeGroup = nullptr;
    RadioButton* m_printerChoice = nullptr;
    RadioButton* m_fileChoice = nullptr;
    Edit* m_fileEdit = nullptr;
    FixedText* m_copiesLabel = nullptr;
    NumericField* m_copiesField = nullptr;
    CheckBox* m_collateBox = nullptr;
    GroupBox* m_optionsGroup = nullptr;
    OKButton* m_ok = nullptr;
    CancelButton* m_cancel = nullptr;
    PushButton* m_setup = nullptr;
    HelpButton* m_help = nullptr;
    // Not deleted by the destructor. During a run it may point to the dialog that Execute made for
    // itself.
    PrinterSetupDialog* m_setupDialog = nullptr;
    Printer* m_printer = nullptr;
    String m_rangeText;
    USHORT m_copies = 1;
    USHORT m_firstPage = 0;
    USHORT m_lastPage = 0;
    // The limits apply to the two number fields only; range text is not checked against them.
    USHORT m_minPage = 1;
    USHORT m_maxPage = 0xFFFF;
    PrintRange m_range = PRINT_ALL;
    // By default only printing everything is offered. Execute enables or shows the matching
    // controls from these flags.
    BYTE m_allOffered = 1;
    BYTE m_selectionOffered = 0;
    BYTE m_pagesOffered = 0;
    BYTE m_rangeTextOffered = 0;
    BYTE m_collateOffered = 0;
    BYTE m_collate = 0;
    Link m_okHdl;
};
