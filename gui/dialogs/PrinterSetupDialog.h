// The printer setup dialog: a list of the system's printers in a group box and the buttons OK,
// Cancel, Options (the driver's job properties of the chosen printer) and Help, built in code.
// With fewer than two printers and no windows of the application's in it, it shows only the
// driver's dialog.
#pragma once

#include "gui/dialogs/SystemDialog.h"

class CancelButton;
class GroupBox;
class HelpButton;
class ListBox;
class OKButton;
class Printer;
class PushButton;

inline constexpr SHORT WINDOW_PRINTERSETUPDIALOG = 320;

// A printer name on one line: every line end (CR, LF or CR LF) becomes one blank.
String PrinterDisplayName(const String& name);
// The application's windows in a dialog built in code: the widest of their texts plus 12 pixels
// widens the dialog and its column of buttons when needed, and the visible ones are stacked
// below `last` at the buttons' step (from the first to the second button).
void PlaceAddedChildren(Window& dialog, Window* const (&buttons)[4], const Window& last);
inline constexpr USHORT SYSDLG_TEXT_PRINTEROPTIONS = 23;
inline constexpr USHORT SYSDLG_TEXT_PRINTER = 24;
inline constexpr USHORT SYSDLG_TEXT_OPTIONS = 25;

class PrinterSetupDialog : public SystemDialog
{
public:
    PrinterSetupDialog(Window* parent, WinBits style = 0);
    PrinterSetupDialog(Window* parent, const ResId& id);
    ~PrinterSetupDialog() override;

    void SetPrinter(Printer* printer) { m_printer = printer; }
    Printer* GetPrinter() const { return m_printer; }
    SHORT Execute() override;

    ListBox* GetPrinterList() const { return m_list; }
    PushButton* GetOptionsButton() const { return m_options; }
    Printer* GetOptionsPrinter() const { return m_optionsPrinter; }

private:
    void Build();
    String ChosenName() const;
    LONG DoubleClickHdl(void*);
    LONG OptionsHdl(void*);

    Printer* m_optionsPrinter = nullptr;
    ListBox* m_list = nullptr;
    GroupBox* m_group = nullptr;
    OKButton* m_ok = nullptr;
    CancelButton* m_cancel = nullptr;
    PushButton* m_options = nullptr;
    HelpButton* m_help = nullptr;
    Printer* m_printer = nullptr;
};
