// The native buttons: push buttons with the OK, Cancel and Help variants, radio buttons, check
// boxes and three-state boxes. Each reports a click through Click.
#pragma once

#include "gui/controls/Control.h"

// A push button made with this bit is its dialog's default button (Return presses it).
inline constexpr WinBits WB_DEFBUTTON = 0x0100;

// The numeric order matters: a click on a three-state box adds 1 to the current value and takes
// the remainder, so with all three states on it runs 0, 1, 2 and back to 0.
enum TriState : USHORT
{
    STATE_NOCHECK = 0,
    STATE_CHECK = 1,
    STATE_DONTKNOW = 2
};

// The notification code calls Click through this base, so an override in a derived button is
// reached without knowing its type. One handler is held at a time, and setting another replaces
// it.
class Button : public Control
{
public:
    Button(SHORT type, Window* parent, WinBits winBits) : Control(type, parent, winBits) {}
    Button(Window* parent, const ResId& id) : Control(parent, id) {}
    ~Button() override;

    virtual void Click();
    void SetClickHdl(const Link& link) { m_clickHdl = link; }
    const Link& GetClickHdl() const { return m_clickHdl; }

private:
    Link m_clickHdl;
};

class PushButton : public Button
{
public:
    // Goes through the constructor that takes a type, which also lets a derived button pass its
    // own type.
    PushButton(Window* parent, WinBits winBits = 0) : PushButton(WINDOW_PUSHBUTTON, parent, winBits) {}
    PushButton(Window* parent, const ResId& id);
    PushButton(SHORT type, Window* parent, WinBits winBits);
    ~PushButton() override;
};

class OKButton : public PushButton
{
public:
    OKButton(Window* parent, WinBits winBits = 0);
    OKButton(Window* parent, const ResId& id);
    ~OKButton() override;
    void Click() override;
};

class CancelButton : public PushButton
{
public:
    CancelButton(Window* parent, WinBits winBits = 0);
    CancelButton(Window* parent, const ResId& id);
    ~CancelButton() override;
    void Click() override;
};

class HelpButton : public PushButton
{
public:
    HelpButton(Window* parent, WinBits winBits = 0);
    HelpButton(Window* parent, const ResId& id);
    ~HelpButton() override;
    void Click() override;
};

class RadioButton : public Button
{
public:
    RadioButton(Window* parent, WinBits winBits = 0) : Button(WINDOW_RADIOBUTTON, parent, winBits) {}
    RadioButton(Window* parent, const ResId& id);
    ~RadioButton() override;
    void Check(BOOL check = TRUE);
    BOOL IsChecked() const;
};

class CheckBox : public Button
{
public:
    CheckBox(Window* parent, WinBits winBits = 0) : Button(WINDOW_CHECKBOX, parent, winBits) {}
    CheckBox(Window* parent, const ResId& id);
    ~CheckBox() override;
    void Check(BOOL check = TRUE);
    BOOL IsChecked() const;
};

class TriStateBox : public Button
{
public:
    TriStateBox(Window* parent, WinBits winBits = 0) : Button(WINDOW_TRISTATEBOX, parent, winBits) {}
    TriStateBox(Window* parent, const ResId& id);
    ~TriStateBox() override;
    void SetState(TriState state);
    TriState GetState() const;
    void EnableTriState(BOOL enable = TRUE);
    BOOL IsTriStateEnabled() const { return m_triStateEnabled != 0; }

private:
    // Initialised here so that both constructors start with three states. While it is 0, a click
    // steps through two values, and a box standing at STATE_DONTKNOW goes to STATE_CHECK, since (2
    // + 1) % 2 is 1.
    BYTE m_triStateEnabled = 1;
};
