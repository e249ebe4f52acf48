// The example program's windows: the application window with its menu and painted work area,
// the dialog that asks for a name and a colour, and the question that ends the program.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/app/Menu.h"
#include "gui/app/SysWin.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ListBox.h"

#include <functional>
#include <memory>
#include <string>

namespace hello
{
// Menu item ids.
inline constexpr USHORT MID_FILE = 1, MID_NAME = 11, MID_ASK = 12, MID_EXIT = 13;

// The colours the dialog offers and the work area paints in (0x00RRGGBB).
struct Choice
{
    const char* name;
    ULONG rgb;
};
inline constexpr Choice kChoices[] = {{"Teal", 0x008080},   {"Olive", 0x808000},  {"Navy", 0x000080},
                                      {"Maroon", 0x800000}, {"Purple", 0x800080}, {"Green", 0x008000},
                                      {"Grey", 0x808080},   {"Silver", 0xC0C0C0}, {"Blue", 0x0000FF},
                                      {"Red", 0xFF0000}};

// The dialog: a labelled entry field, a list box of colours, OK and Cancel.
class NameDialog : public ModalDialog
{
public:
    NameDialog(Window* parent, const String& name, USHORT colour);
    ~NameDialog() override;

    String GetName() const { return m_name.GetText(); }
    USHORT GetColour() const { return m_colours.GetSelectEntryPos(); }

    FixedText m_label;
    Edit m_name;
    ListBox m_colours;
    OKButton m_ok;
    CancelButton m_cancel;
};

// What the program reports as it goes (stdout in the program, kept by the tests).
using Report = std::function<void(const std::string&)>;

class HelloWindow : public WorkWindow
{
public:
    explicit HelloWindow(Report report);
    ~HelloWindow() override;

    void Paint(const Rectangle& rect) override;
    BOOL Close() override;

    // The dialog and the question, as the menu runs them.
    void AskName();
    BOOL AskQuit();

    const String& GetName() const { return m_nameText; }
    ULONG GetRgb() const { return kChoices[m_colour].rgb; }
    MenuBar& GetMenuBar() { return m_bar; }
    PopupMenu& GetFileMenu() { return m_file; }

private:
    LONG MenuSelect(Menu* menu);

    Report m_report;
    MenuBar m_bar;
    PopupMenu m_file;
    String m_nameText{"World"};
    USHORT m_colour = 0;
};
} // namespace hello
