/*
 * Keeps a list of controls and moves the focus through it with two application-wide accelerators.
 * Controls enter the list when constructed and leave it when destroyed, so the window must outlive
 * them. Their focus events set m_current, and the accelerators are installed only while m_current
 * is set, so Tab keeps its usual meaning elsewhere. Derived windows can override the three Control
 * methods to follow focus and changes.
 */
#include "dqa/DqaCycleWindow.h"

#include "gui/app/Application.h"
#include "gui/app/KeyEvent.h"

#include <algorithm>
#include <cctype>

DqaCycleWindow::DqaCycleWindow(Window* parent, WinBits winBits) : FloatingWindow(parent, winBits)
{
    m_tab.InsertItem(1, KeyCode(DQA_KEY_TAB));
    m_backTab.InsertItem(1, KeyCode(DQA_KEY_BACKTAB));
    m_tab.PushSelectHdl(Link::Create<&DqaCycleWindow::TabSelected>(this));
    m_backTab.PushSelectHdl(Link::Create<&DqaCycleWindow::TabSelected>(this));
}

DqaCycleWindow::~DqaCycleWindow()
{
    // The application holds pointers to the two accelerator members, so they must be taken out
    // before the members die.
    InstallAccels(FALSE);
}

void DqaCycleWindow::InstallAccels(BOOL on)
{
    // Keeps insertions and removals paired: moving from one control to the next reports focus
    // repeatedly but inserts the accelerators once.
    if (on == m_installed)
        return;
    m_installed = on;
    if (on)
    {
        Application::InsertAccel(&m_tab);
        Application::InsertAccel(&m_backTab);
    }
    else
    {
        Application::RemoveAccel(&m_tab);
        Application::RemoveAccel(&m_backTab);
    }
}

void DqaCycleWindow::Unregister(Control* control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
    // A control that goes while it has the focus would otherwise leave m_current pointing at a
    // dead object and the accelerators installed.
    if (m_current == control)
        ControlLostFocus(control);
}

void DqaCycleWindow::ControlGotFocus(Control* control)
{
    m_current = control;
    InstallAccels(TRUE);
}

void DqaCycleWindow::ControlLostFocus(Control* control)
{
    // The next control may have told of its focus first: then the keys stay.
    if (m_current != control)
        return;
    m_current = nullptr;
    InstallAccels(FALSE);
}

void DqaCycleWindow::ControlModified(Control*) {}

void DqaCycleWindow::FocusNext(BOOL backward)
{
    if (m_controls.empty())
        return;
    const auto it = std::find(m_controls.begin(), m_controls.end(), m_current);
    const std::size_t count = m_controls.size();
    // A control not in the list counts as before the first.
    std::size_t at = it == m_controls.end() ? count : static_cast<std::size_t>(it - m_controls.begin());
    // A disabled control cannot take the focus: it is passed over.
    for (std::size_t step = 0; step < count; ++step)
    {
        // Adding count before subtracting 1 keeps the unsigned index from wrapping below zero.
        // With three controls, forward from index 2 gives 0 and backward from index 0 gives 2.
        // After count steps the search ends, so a window with no usable control leaves the focus
        // alone.
        at = backward ? (at + count - 1) % count : (at + 1) % count;
        if (m_controls[at]->IsEnabled() && m_controls[at]->IsVisible())
        {
            m_controls[at]->GrabFocus();
            return;
        }
    }
}

LONG DqaCycleWindow::TabSelected(Accelerator* accel)
{
    // Both accelerators use item id 1 and this handler, so only the address tells the direction.
    FocusNext(accel == &m_backTab);
    return 0;
}

// Registration appends to the list, so the order in which the controls are constructed is their
// Tab order.
DqaCycleEdit::DqaCycleEdit(DqaCycleWindow* window) : Edit(window), m_window(window)
{
    window->Register(this);
}
DqaCycleEdit::~DqaCycleEdit()
{
    m_window->Unregister(this);
}
void DqaCycleEdit::GetFocus()
{
    Edit::GetFocus();
    m_window->ControlGotFocus(this);
}
void DqaCycleEdit::LoseFocus()
{
    Edit::LoseFocus();
    m_window->ControlLostFocus(this);
}
void DqaCycleEdit::Modify()
{
    Edit::Modify();
    m_window->ControlModified(this);
}

DqaCycleComboBox::DqaCycleComboBox(DqaCycleWindow* window)
    : ComboBox(window, WB_BORDER | WB_DROPDOWN), m_window(window)
{
    window->Register(this);
}
DqaCycleComboBox::~DqaCycleComboBox()
{
    m_window->Unregister(this);
}
void DqaCycleComboBox::GetFocus()
{
    ComboBox::GetFocus();
    m_window->ControlGotFocus(this);
}
void DqaCycleComboBox::LoseFocus()
{
    ComboBox::LoseFocus();
    m_window->ControlLostFocus(this);
}
void DqaCycleComboBox::Modify()
{
    ComboBox::Modify();
    m_window->ControlModified(this);
}

DqaCyclePushButton::DqaCyclePushButton(DqaCycleWindow* window) : PushButton(window), m_window(window)
{
    window->Register(this);
}
DqaCyclePushButton::~DqaCyclePushButton()
{
    m_window->Unregister(this);
}
void DqaCyclePushButton::GetFocus()
{
    PushButton::GetFocus();
    m_window->ControlGotFocus(this);
}
void DqaCyclePushButton::LoseFocus()
{
    PushButton::LoseFocus();
    m_window->ControlLostFocus(this);
}

DqaCycleImageButton::DqaCycleImageButton(DqaCycleWindow* window) : ImageButton(window), m_window(window)
{
    window->Register(this);
}
DqaCycleImageButton::~DqaCycleImageButton()
{
    m_window->Unregister(this);
}
void DqaCycleImageButton::GetFocus()
{
    ImageButton::GetFocus();
    m_window->ControlGotFocus(this);
}
void DqaCycleImageButton::LoseFocus()
{
    ImageButton::LoseFocus();
    m_window->ControlLostFocus(this);
}

// Plain Return goes to the handler and never reaches the edit; Return with a modifier is treated
// like other keys. The movement keys and Delete are passed on before the letter test, whatever
// character code they carry. Digits and punctuation pass too, so the text need not be a number.
void DqaRecordNumberEdit::KeyInput(const KeyEvent& event)
{
    const KeyCode& key = event.GetKeyCode();
    if (key.GetCode() == KEY_RETURN && !key.GetModifier())
    {
        m_returnHdl.Call(this);
        return;
    }
    switch (key.GetCode())
    {
    case 0x402: // Left, Right, Home, End, Delete
    case 0x403:
    case 0x404:
    case 0x405:
    case 0x506:
        DqaCycleEdit::KeyInput(event);
        return;
    default:
        break;
    }
    // The cast matters because isalpha is undefined for negative values, which a plain char above
    // 0x7F can have.
    if (std::isalpha(static_cast<unsigned char>(event.GetCharCode())))
        return;
    DqaCycleEdit::KeyInput(event);
}
