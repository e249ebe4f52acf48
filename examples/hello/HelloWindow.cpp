/*
 * Shows a main window that greets a stored name over a stored background colour, and lets a menu
 * change both. Menu picks arrive in MenuSelect, which runs the modal dialog or the quit question,
 * and each of these hands one line to the report callback when it ends. Painting reads just the
 * stored name and colour index, so a change appears once the window is invalidated. Exit and the
 * frame's own close share one path, which ends the event loop only after a Yes.
 */
#include "examples/hello/HelloWindow.h"

#include "gui/app/Application.h"
#include "gui/app/MessBox.h"
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Pen.h"

namespace hello
{
namespace
{
Color RgbColor(ULONG rgb)
{
    // Multiplying by 0x101 repeats the byte in both halves of the 16-bit channel: 0x80 becomes
    // 0x8080 and 0xFF the full 0xFFFF, where a shift by 8 would stop at 0xFF00.
    return Color(static_cast<USHORT>((rgb >> 16 & 0xFF) * 0x101),
                 static_cast<USHORT>((rgb >> 8 & 0xFF) * 0x101), static_cast<USHORT>((rgb & 0xFF) * 0x101));
}
} // namespace

NameDialog::NameDialog(Window* parent, const String& name, USHORT colour)
    : ModalDialog(parent, WB_MOVEABLE | WB_CLOSEABLE), m_label(this), m_name(this), m_colours(this),
      m_ok(this, WB_DEFBUTTON), m_cancel(this)
{
    SetText("Greeting");
    SetSizePixel(Size(300, 230));
    m_label.SetPosSizePixel(Point(10, 12), Size(60, 20));
    m_label.SetText("~Name:");
    m_name.SetPosSizePixel(Point(75, 10), Size(205, 24));
    m_name.SetText(name);
    m_colours.SetPosSizePixel(Point(10, 44), Size(270, 110));
    // The entries go in in table order, so a list position doubles as an index into kChoices;
    // GetColour and HelloWindow rely on that.
    for (const Choice& c : kChoices)
        m_colours.InsertEntry(String(c.name));
    m_colours.SelectEntryPos(colour);
    m_ok.SetPosSizePixel(Point(10, 166), Size(90, 26));
    m_cancel.SetPosSizePixel(Point(110, 166), Size(90, 26));
    for (Window* w : std::initializer_list<Window*>{&m_label, &m_name, &m_colours, &m_ok, &m_cancel})
        w->Show();
}

NameDialog::~NameDialog() = default;

HelloWindow::HelloWindow(Report report)
    : WorkWindow(nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE | WB_CLOSEABLE | WB_MINABLE | WB_MAXABLE),
      m_report(std::move(report))
{
    SetText("Hello");
    m_bar.InsertItem(MID_FILE, String("~File"));
    m_file.InsertItem(MID_NAME, String("~Name..."));
    m_file.InsertItem(MID_ASK, String("~Ask..."));
    m_file.InsertSeparator();
    m_file.InsertItem(MID_EXIT, String("E~xit"));
    m_bar.SetPopupMenu(MID_FILE, &m_file);
    m_file.PushSelectHdl(Link::Create<&HelloWindow::MenuSelect>(this));
    Application::SetAppMenu(&m_bar);
    SetPosSizePixel(Point(40, 40), Size(520, 360));
}

HelloWindow::~HelloWindow()
{
    // The menu bar is a member of this window, so the application must let go of it before the
    // members are destroyed.
    Application::SetAppMenu(nullptr);
}

void HelloWindow::Paint(const Rectangle&)
{
    const Size size = GetOutputSizePixel();
    SetPen(Pen(PEN_NULL));
    SetFillInBrush(Brush(RgbColor(GetRgb())));
    DrawRect(Rectangle(Point(0, 0), size));
    SetFillInBrush(Brush(RgbColor(0xFFFFFF)));
    DrawRect(Rectangle(Point(20, 20), Size(size.Width() - 40, 40)));
    DrawText(Point(30, 30), String("Hello, ") + m_nameText + String("!"));
}

BOOL HelloWindow::Close()
{
    if (!AskQuit())
        return FALSE;
    Application::Quit();
    return TRUE;
}

void HelloWindow::AskName()
{
    NameDialog dialog(this, m_nameText, m_colour);
    const SHORT result = dialog.Execute();
    if (result)
    {
        m_nameText = dialog.GetName();
        // A position outside the table keeps the old colour, because m_colour indexes kChoices
        // unchecked below and in GetRgb. With ten entries, 0 to 9 pass.
        if (dialog.GetColour() < sizeof kChoices / sizeof kChoices[0])
            m_colour = dialog.GetColour();
        Invalidate();
    }
    // Cancel is reported too, with the values kept from before, as in "dialog cancel name=World
    // colour=Teal".
    m_report(std::string("dialog ") + (result ? "ok" : "cancel") + " name=" + m_nameText.GetStr() +
             " colour=" + kChoices[m_colour].name);
}

BOOL HelloWindow::AskQuit()
{
    QueryBox box(this, WB_YES_NO | WB_DEF_YES, String("Quit the program?"));
    const SHORT result = box.Execute();
    m_report(std::string("question ") + (result == RET_YES ? "yes" : result == RET_NO ? "no" : "other"));
    return result == RET_YES;
}

LONG HelloWindow::MenuSelect(Menu* menu)
{
    switch (menu->GetCurItemId())
    {
    case MID_NAME:
        AskName();
        break;
    case MID_ASK:
        AskQuit();
        break;
    case MID_EXIT:
        Close();
        break;
    default:
        break;
    }
    return 0;
}
} // namespace hello
